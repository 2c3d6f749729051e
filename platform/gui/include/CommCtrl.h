// The standard and common controls: class names, styles, messages and
// notifications with their Windows values, and image lists.
#pragma once

#include "WinUser.h"

// ---------------------------------------------------------------------------
// Control classes
// ---------------------------------------------------------------------------
#define WC_BUTTON "Button"
#define WC_EDIT "Edit"
#define WC_STATIC "Static"
#define WC_LISTBOX "ListBox"
#define WC_SCROLLBAR "ScrollBar"
#define UPDOWN_CLASS "msctls_updown32"
#define TRACKBAR_CLASS "msctls_trackbar32"
#define PROGRESS_CLASS "msctls_progress32"
#define TOOLTIPS_CLASS "tooltips_class32"
// Class names compare without regard to case ("BUTTON" = "Button").

#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_BAR_CLASSES 0x00000004
// Covers the low eight bits, so it already includes ICC_UPDOWN_CLASS, ICC_PROGRESS_CLASS and
// ICC_BAR_CLASSES. ICC_STANDARD_CLASSES (0x4000) lies outside it and has to be added with |.
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_STANDARD_CLASSES 0x00004000
struct INITCOMMONCONTROLSEX {
    // The caller sets this to sizeof(INITCOMMONCONTROLSEX) before the call, as the Windows
    // convention for sized structures requires.
    DWORD dwSize;
    DWORD dwICC;
};
void InitCommonControls();
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);

// Notification codes shared by the common controls (WM_NOTIFY)
#define NM_FIRST (0U - 0U)
// The codes count down from an unsigned zero and wrap: NM_OUTOFMEMORY is 0xFFFFFFFF, NM_CLICK
// 0xFFFFFFFE. Keep them in a UINT such as NMHDR.code; widened to a signed 64-bit value they no
// longer equal -1 or -2.
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)

// ---------------------------------------------------------------------------
// Edit
// ---------------------------------------------------------------------------
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L

#define EM_GETSEL 0x00B0
// A character of two UTF-8 bytes counts as two, so selecting a leading "é" takes (0, 2), not (0,
// 1).
#define EM_SETSEL 0x00B1 // byte offsets in the UTF-8 text; (0, -1) selects all
#define EM_GETRECT 0x00B2
#define EM_SETRECT 0x00B3
#define EM_SCROLL 0x00B5
#define EM_LINESCROLL 0x00B6 // wParam: columns, lParam: lines
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
// The same number as EM_LIMITTEXT, so one switch cannot have a case for both names.
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_LINEFROMCHAR 0x00C9
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EM_SETMARGINS 0x00D3
// Margins of 4 and 6 pixels come back as 0x00060004.
#define EM_GETMARGINS 0x00D4 // LOWORD left, HIWORD right margin in pixels
#define EM_GETLIMITTEXT 0x00D5
#define EM_POSFROMCHAR 0x00D6
#define EM_CHARFROMPOS 0x00D7
#define EC_LEFTMARGIN 0x0001
#define EC_RIGHTMARGIN 0x0002
// Has the bits of EC_LEFTMARGIN and EC_RIGHTMARGIN set too, so compare against the whole value
// before testing those bits one by one.
#define EC_USEFONTINFO 0xFFFF

// Edit codes reach the parent in the high word of WM_COMMAND's wParam. Codes of different classes
// overlap: 1 is BN_PAINT, STN_DBLCLK and LBN_SELCHANGE alike, so a handler has to identify the
// control before it looks at the code.
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602
// The horizontal scroll position of an edit in pixels is GetScrollPos(edit, SB_HORZ),
// with or without a visible scroll bar.

// ---------------------------------------------------------------------------
// Button
// ---------------------------------------------------------------------------
#define BS_PUSHBUTTON 0x00000000L
// The button kinds up to BS_OWNERDRAW are numbers, not flags: BS_AUTOCHECKBOX (3) contains the
// bits of both BS_DEFPUSHBUTTON (1) and BS_CHECKBOX (2). Mask with BS_TYPEMASK and compare for
// equality.
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
// BS_AUTORADIOBUTTON | BS_PUSHLIKE is 0x1009; masked with 0x0F it gives 9, the kind alone.
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BS_TEXT 0x00000000L
#define BS_ICON 0x00000040L
#define BS_BITMAP 0x00000080L
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
// Equals BS_LEFT | BS_RIGHT, so a plain test for the BS_LEFT bit also succeeds on centred text.
// Compare (style & BS_CENTER) with the wanted value; BS_VCENTER relates to BS_TOP and BS_BOTTOM in
// the same way.
#define BS_CENTER 0x00000300L
#define BS_TOP 0x00000400L
#define BS_BOTTOM 0x00000800L
#define BS_VCENTER 0x00000C00L
#define BS_PUSHLIKE 0x00001000L
#define BS_MULTILINE 0x00002000L
#define BS_NOTIFY 0x00004000L
#define BS_FLAT 0x00008000L

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
// BST_PUSHED and BST_FOCUS are bits added to the check state in BM_GETSTATE's answer. A checked
// button with the focus gives 0x0009, and & 0x0003 brings back BST_CHECKED.
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

// A menu choice also arrives as WM_COMMAND with a zero high word; a non-zero lParam, the control's
// window, tells a button click from it.
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// ---------------------------------------------------------------------------
// Static
// ---------------------------------------------------------------------------
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_BITMAP 0x0000000EL
#define SS_ETCHEDHORZ 0x00000010L
#define SS_ETCHEDVERT 0x00000011L
#define SS_ETCHEDFRAME 0x00000012L
// Five bits wide because the etched kinds start at 0x10. With a four-bit mask SS_ETCHEDFRAME
// (0x12) would read as 2, which is SS_RIGHT.
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
// Without this style a static control does not send STN_CLICKED or STN_DBLCLK to its parent.
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_SUNKEN 0x00001000L
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define STN_CLICKED 0
#define STN_DBLCLK 1

// ---------------------------------------------------------------------------
// List box
// ---------------------------------------------------------------------------
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
// Matters for owner-drawn lists: without it the lParam of LB_ADDSTRING is kept as the item's data
// instead of being read as text.
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_MULTICOLUMN 0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
#define LBS_NODATA 0x2000L
#define LBS_NOSEL 0x4000L
// Mixes list box styles with general window styles from WinUser.h, which sit in the high word and
// so do not collide with the LBS_ bits.
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

#define LB_ADDSTRING 0x0180
// Places the string at the given index even with LBS_SORT, whereas LB_ADDSTRING picks the sorted
// position; mixing the two can leave a sorted list out of order.
#define LB_INSERTSTRING 0x0181
// Later items move down by one, so delete several items from the highest index to the lowest.
#define LB_DELETESTRING 0x0182
#define LB_SELITEMRANGEEX 0x0183
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
#define LB_GETSELITEMS 0x0191
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SETCARETINDEX 0x019E
#define LB_GETCARETINDEX 0x019F
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LB_ITEMFROMPOINT 0x01A9
#define LB_OKAY 0
// Also the normal answer of LB_GETCURSEL when nothing is selected. Index 0 is a valid item, so
// test against LB_ERR and not against zero.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

// Carried in the high word of wParam, -2 becomes 0xFFFE; convert that word to a signed short
// before comparing.
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// ---------------------------------------------------------------------------
// Scroll bar control
// ---------------------------------------------------------------------------
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L

// ---------------------------------------------------------------------------
// Up-down
// ---------------------------------------------------------------------------
#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
// The buddy is the window just before the up-down in z-order, so create the buddy first.
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080
#define UDS_HOTTRACK 0x0100

// The largest signed 16-bit value, since UDM_SETRANGE packs both limits into one lParam. Use
// UDM_SETRANGE32 and UDM_SETPOS32 for anything larger.
#define UD_MAXVAL 0x7FFF
#define UD_MINVAL (-UD_MAXVAL)
// The upper limit goes into the low word: 0 to 100 is MAKELONG(100, 0) = 0x00000064. TBM_SETRANGE
// packs the other way round.
#define UDM_SETRANGE (WM_USER + 101) // lParam: MAKELONG(upper, lower)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103) // lParam: position in the low word
// Cast the low word to short for ranges below zero: position -5 arrives as 0xFFFB.
#define UDM_GETPOS (WM_USER + 104) // HIWORD non-zero on error
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETACCEL (WM_USER + 107)
#define UDM_GETACCEL (WM_USER + 108)
#define UDM_SETBASE (WM_USER + 109)
#define UDM_GETBASE (WM_USER + 110)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)

#define UDN_FIRST (0U - 721)
#define UDN_DELTAPOS (UDN_FIRST - 1)
// UDN_DELTAPOS: a non-zero answer refuses the change. The owner then also gets
// WM_VSCROLL (or WM_HSCROLL with UDS_HORZ) with SB_THUMBPOSITION.
struct NMUPDOWN {
    // Has to stay the first member: WM_NOTIFY passes an NMHDR*, which the handler casts to
    // NMUPDOWN* once it has checked the code.
    NMHDR hdr;
    // The position before the change. With iPos 10 and iDelta 1 the proposed position is 11.
    int iPos;
    int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;

// ---------------------------------------------------------------------------
// Track bar
// ---------------------------------------------------------------------------
#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
#define TBS_HORZ 0x0000
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
// Shares its bit with TBS_TOP; TBS_VERT decides which of the two is meant. The zero styles
// (TBS_HORZ, TBS_BOTTOM, TBS_RIGHT) cannot be tested with &, only by the absence of their
// opposites.
#define TBS_LEFT 0x0004
#define TBS_RIGHT 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010
#define TBS_ENABLESELRANGE 0x0020
#define TBS_FIXEDLENGTH 0x0040
#define TBS_NOTHUMB 0x0080
#define TBS_TOOLTIPS 0x0100

#define TBM_GETPOS (WM_USER)
// Messages from WM_USER up have a meaning per class: WM_USER + 1 is also PBM_SETRANGE and
// TTM_ACTIVATE. Sent to the wrong kind of window, it is taken for another request.
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_GETTIC (WM_USER + 3)
#define TBM_SETTIC (WM_USER + 4)
#define TBM_SETPOS (WM_USER + 5)   // wParam: redraw, lParam: position
// A range of 0 to 100 is MAKELONG(0, 100) = 0x00640000.
#define TBM_SETRANGE (WM_USER + 6) // wParam: redraw, lParam: MAKELONG(min, max)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_CLEARTICS (WM_USER + 9)
#define TBM_GETNUMTICS (WM_USER + 16) // ticks drawn, first and last included
// Works together with TBS_AUTOTICKS: a range of 0 to 100 with a frequency of 10 gives 11 ticks,
// both ends included.
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
// Track bar scroll codes (WM_HSCROLL / WM_VSCROLL to the parent)
#define TB_LINEUP 0
// The TB_ scroll codes have the same values as the SB_ codes, so one WM_HSCROLL handler can serve
// both controls. The high word of wParam holds a position only for TB_THUMBPOSITION and
// TB_THUMBTRACK; for the others ask with TBM_GETPOS.
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// ---------------------------------------------------------------------------
// Progress bar
// ---------------------------------------------------------------------------
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04
#define PBM_SETRANGE (WM_USER + 1) // lParam: MAKELPARAM(min, max)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
// Sets the amount that a later PBM_STEPIT adds to the position; PBM_DELTAPOS takes its amount with
// the message instead.
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)

// ---------------------------------------------------------------------------
// Tool tips
// ---------------------------------------------------------------------------
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTF_IDISHWND 0x0001 // uId is the window of the tool
#define TTF_CENTERTIP 0x0002
#define TTF_RTLREADING 0x0004
// Lets the tool tip watch the tool's mouse messages itself. Without it the owner has to pass them
// on with TTM_RELAYEVENT, or the tip does not appear on hovering.
#define TTF_SUBCLASS 0x0010
#define TTF_TRACK 0x0020
#define TTF_ABSOLUTE 0x0080
#define TTF_TRANSPARENT 0x0100
// A marker with all bits set, not an address: compare with it before reading lpszText as a string.
#define LPSTR_TEXTCALLBACK (reinterpret_cast<LPSTR>(static_cast<LONG_PTR>(-1)))
// hwnd and uId together identify a tool, so later messages such as TTM_DELTOOL need the same pair,
// and the same reading of uId, as TTM_ADDTOOL.
struct TOOLINFO {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;    // the window that owns the tool (and gets TTN_GETDISPINFO)
    UINT_PTR uId; // tool id, or with TTF_IDISHWND the tool's window
    RECT rect;    // tool area in hwnd's client coordinates (without TTF_IDISHWND)
    // The module to load the string from, of use when lpszText holds a resource id.
    HINSTANCE hinst;
    LPSTR lpszText; // text, MAKEINTRESOURCE(string id) or LPSTR_TEXTCALLBACK
    LPARAM lParam;
    void* lpReserved;
};
using LPTOOLINFO = TOOLINFO*;
#define TTM_ACTIVATE (WM_USER + 1)
// wParam is one of the TTDT_ values and selects which delay is set; the time is in milliseconds.
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOL (WM_USER + 4)
#define TTM_DELTOOL (WM_USER + 5)
#define TTM_NEWTOOLRECT (WM_USER + 6)
#define TTM_RELAYEVENT (WM_USER + 7) // lParam: MSG* of a mouse message
#define TTM_GETTOOLINFO (WM_USER + 8)
#define TTM_SETTOOLINFO (WM_USER + 9)
#define TTM_HITTEST (WM_USER + 10)
#define TTM_GETTEXT (WM_USER + 11)
#define TTM_UPDATETIPTEXT (WM_USER + 12)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
// Setting a width also lets the text break into several lines.
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_POP (WM_USER + 28)
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

#define TTN_FIRST (0U - 520)
#define TTN_GETDISPINFO (TTN_FIRST - 0)
#define TTN_NEEDTEXT TTN_GETDISPINFO
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)
struct NMTTDISPINFO {
    NMHDR hdr; // idFrom: the tool's uId
    LPSTR lpszText;
    // Room for 79 bytes and the closing zero. For longer text the handler points lpszText at a
    // buffer of its own, which must outlive the handler's return.
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
using LPNMTTDISPINFO = NMTTDISPINFO*;
using TOOLTIPTEXT = NMTTDISPINFO;

// ---------------------------------------------------------------------------
// Image lists
// ---------------------------------------------------------------------------
#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
// The colour values equal the bits per pixel: 0x18 is 24, 0x20 is 32. ILC_COLOR24 contains the
// bits of ILC_COLOR8 and ILC_COLOR16, so mask out the depth and compare it whole.
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020
#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_BLEND25 0x00000002
#define ILD_FOCUS ILD_BLEND25
#define ILD_BLEND50 0x00000004
#define ILD_SELECTED ILD_BLEND50
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020
// A COLORREF keeps its top byte zero for plain RGB colours, so neither CLR_NONE nor CLR_DEFAULT
// can be mistaken for one.
#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L

// cx and cy fix the size of every image in the list. The caller owns the list and releases it with
// ImageList_Destroy.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Adds one image per cx-wide strip of the bitmap; returns the first new index.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// Pixels of maskColor become the transparent part, in place of the separate mask bitmap that
// ImageList_Add takes.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
// index -1 appends; returns the index of the image.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
// The -1 makes the replace call append: on an empty list, successive calls return 0, 1 and 2.
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) {
    return ImageList_ReplaceIcon(list, -1, icon);
}
// Images behind the removed one move down: after removing index 1, the former image 2 is image 1,
// so stored indices need adjusting.
BOOL ImageList_Remove(HIMAGELIST list, int index); // -1: all
// ILD_NORMAL draws over the background colour (none by default: masked);
// ILD_TRANSPARENT always masked.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
// Returns the previous colour; setting CLR_NONE brings back masked drawing for ILD_NORMAL.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
// Creates a new icon, which the caller releases with DestroyIcon.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);

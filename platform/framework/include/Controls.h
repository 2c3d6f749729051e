// Wrappers of the standard controls, menus and image lists: each member sends
// the control's message. A wrapper is bound to a control by Create,
// SubclassDlgItem or DDX_Control.
#pragma once

#include "Wnd.h"

#include <CString.h>

class CButton : public CWnd {
public:
    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* pParent, UINT nID) {
        return CWnd::Create(WC_BUTTON, text, style, rect, pParent, nID);
    }
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
};

class CStatic : public CWnd {
public:
    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* pParent, UINT nID = 0xFFFF) {
        return CWnd::Create(WC_STATIC, text, style, rect, pParent, nID);
    }
    // Returns the icon shown before. This wrapper destroys neither icon, so their lifetime stays
    // with the caller.
    HICON SetIcon(HICON hIcon) {
        return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon)));
    }
};

// Positions are zero-based character offsets, and a selection stops just before its end, so equal
// values mean a bare caret.
class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* pParent, UINT nID) {
        return CWnd::Create(WC_EDIT, nullptr, style, rect, pParent, nID);
    }
    // EM_SETSEL alone does not bring the caret into view, so a second message scrolls to it unless
    // bNoScroll is set. SetSel(0, -1) selects all the text.
    void SetSel(int start, int end, BOOL bNoScroll = FALSE) {
        SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
        if (!bNoScroll)
            SendMessage(EM_SCROLLCARET);
    }
    void GetSel(int& start, int& end) const {
        DWORD s = 0, e = 0;
        // The offsets come back through pointers because the message's own result has only 16 bits
        // for each, too few for long texts.
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        start = static_cast<int>(s), end = static_cast<int>(e);
    }
    // With nothing selected the text is inserted at the caret. Leaving bCanUndo FALSE means the
    // change cannot be undone.
    void ReplaceSel(LPCTSTR text, BOOL bCanUndo = FALSE) {
        SendMessage(EM_REPLACESEL, static_cast<WPARAM>(bCanUndo), reinterpret_cast<LPARAM>(text));
    }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
    // The message takes the horizontal amount first, the reverse of this parameter order.
    void LineScroll(int nLines, int nChars = 0) {
        SendMessage(EM_LINESCROLL, static_cast<WPARAM>(nChars), nLines);
    }
    int GetFirstVisibleLine() const {
        return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE));
    }
    DWORD GetMargins() const { return static_cast<DWORD>(SendMessage(EM_GETMARGINS)); }
    // Both margins travel in one value, the left in the low word and the right in the high word: 4
    // and 8 give 0x00080004.
    void SetMargins(UINT left, UINT right) { SendMessage(EM_SETMARGINS, 3, MAKELONG(left, right)); }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) {
        return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly));
    }
    // Zero asks for the control's largest limit, not for an empty field. The limit applies to what
    // the user enters and does not cut text already present.
    void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }
};

// Indexes are zero-based. Failures arrive as negative values such as LB_ERR, which the int casts
// preserve, so test a result before using it as an index or count.
class CListBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* pParent, UINT nID) {
        return CWnd::Create(WC_LISTBOX, nullptr, style, rect, pParent, nID);
    }
    // Returns where the string ended up, which in a sorted list need not be the end.
    int AddString(LPCTSTR text) {
        return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    // Puts the string exactly at index, without sorting even in a sorted list; -1 appends it.
    int InsertString(int index, LPCTSTR text) {
        return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index),
                                            reinterpret_cast<LPARAM>(text)));
    }
    // Returns the number of strings left. Later items drop by one index, so delete several from
    // the highest index to the lowest.
    int DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    // Passing -1 clears the selection, and LB_ERR is then the normal answer rather than a failure.
    int SetCurSel(int index) {
        return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index)));
    }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int index) {
        return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index)));
    }
    int GetItemHeight(int index) const {
        return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
    }
    int SetItemHeight(int index, UINT height) {
        return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), height));
    }
    int GetItemRect(int index, LPRECT rect) const {
        return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index),
                                            reinterpret_cast<LPARAM>(rect)));
    }
    void GetText(int index, CString& text) const;
};

class CSpinButtonCtrl : public CWnd {
public:
    // This message wants the upper limit in the low word, the opposite of CProgressCtrl::SetRange:
    // 0 to 100 is sent as 0x00000064. Wider limits need SetRange32.
    void SetRange(short lower, short upper) {
        SendMessage(UDM_SETRANGE, 0, MAKELPARAM(upper, lower));
    }
    void SetRange32(int lower, int upper) {
        SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper);
    }
    // Only the low 16 bits of pos are sent, so -1 goes out as 0xFFFF. Returns the previous
    // position.
    int SetPos(int pos) {
        return static_cast<int>(SendMessage(UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(pos), 0)));
    }
    int GetPos() const { return static_cast<int>(SendMessage(UDM_GETPOS)); }
    // pBuddy must not be null, since its window handle is read here. The result wraps the previous
    // buddy.
    CWnd* SetBuddy(CWnd* pBuddy) {
        return FromHandle(reinterpret_cast<HWND>(
            SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(pBuddy->m_hWnd))));
    }
};

class CSliderCtrl : public CWnd {
public:
    // Both limits share one value with the minimum in the low word, so each is cut to 16 bits: 0
    // to 100 becomes 0x00640000.
    void SetRange(int minimum, int maximum, BOOL bRedraw = FALSE) {
        SendMessage(TBM_SETRANGE, static_cast<WPARAM>(bRedraw),
                    MAKELPARAM(static_cast<WORD>(minimum), static_cast<WORD>(maximum)));
    }
    int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
    void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
    // A tick every nFreq positions from the minimum (the control needs TBS_AUTOTICKS).
    void SetTicFreq(int nFreq) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(nFreq)); }
    UINT GetNumTics() const { return static_cast<UINT>(SendMessage(TBM_GETNUMTICS)); }
};

class CProgressCtrl : public CWnd {
public:
    // Here the lower limit goes into the low word. Limits outside -32768 to 32767 need SetRange32.
    void SetRange(short lower, short upper) {
        SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper));
    }
    void SetRange32(int lower, int upper) {
        SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper);
    }
    // Returns the position before the change, not the new one.
    int SetPos(int pos) {
        return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos)));
    }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
};

// A tool tip window with one tool per control window.
class CToolTipCtrl : public CWnd {
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    // The control's window is the tool; text is copied.
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText);
    void RelayEvent(LPMSG lpMsg) {
        SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg));
    }
    void Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(bActivate)); }
    void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd);
};

// An owned menu handle.
class CMenu {
public:
    // Null means nothing is owned; the destructor destroys a handle that is still here.
    HMENU m_hMenu = nullptr;
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    ~CMenu() { DestroyMenu(); }
    operator HMENU() const { return m_hMenu; }
    BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
    BOOL CreateMenu() { return Attach(::CreateMenu()); }
    // The resource is looked up in the main executable, which is the module that a null name
    // stands for.
    BOOL LoadMenu(UINT nID) {
        return Attach(::LoadMenu(::GetModuleHandle(nullptr), MAKEINTRESOURCE(nID)));
    }
    // Takes ownership of hMenu. A null handle, as from a failed create or load, is refused and
    // leaves the member as it was, so the creating members can return this result directly.
    BOOL Attach(HMENU hMenu) {
        if (hMenu == nullptr)
            return FALSE;
        m_hMenu = hMenu;
        return TRUE;
    }
    // Gives up ownership without destroying the menu; the caller must destroy the handle or pass
    // it on.
    HMENU Detach() {
        HMENU h = m_hMenu;
        m_hMenu = nullptr;
        return h;
    }
    // Detach clears the member before the handle is destroyed, so a later call or the destructor
    // finds null and does nothing.
    BOOL DestroyMenu() { return m_hMenu ? ::DestroyMenu(Detach()) : FALSE; }
    // With MF_POPUP, nIDNewItem is a submenu's handle, and that submenu is then destroyed with
    // this menu. Detach it from its own CMenu after appending, or it would be destroyed twice.
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR text = nullptr) {
        return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, text);
    }
    UINT CheckMenuItem(UINT nID, UINT nCheck) {
        return static_cast<UINT>(::CheckMenuItem(m_hMenu, nID, nCheck));
    }
    UINT EnableMenuItem(UINT nID, UINT nEnable) {
        return static_cast<UINT>(::EnableMenuItem(m_hMenu, nID, nEnable));
    }
    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
    // The submenu still belongs to this menu, so a CMenu that it is attached to must detach it
    // before going away.
    HMENU GetSubMenu(int nPos) const { return ::GetSubMenu(m_hMenu, nPos); }
    // With TPM_RETURNCMD in nFlags the result is the chosen command, or 0 for none, instead of a
    // success flag.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pOwner, LPCRECT = nullptr) {
        return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pOwner ? pOwner->m_hWnd : nullptr,
                                nullptr);
    }
};

// An owned image list.
class CImageList {
public:
    HIMAGELIST m_hImageList = nullptr;
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    ~CImageList() { DeleteImageList(); }
    operator HIMAGELIST() const { return m_hImageList; }
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
        m_hImageList = ::ImageList_Create(cx, cy, nFlags, nInitial, nGrow);
        return m_hImageList != nullptr;
    }
    BOOL DeleteImageList() {
        if (m_hImageList == nullptr)
            return FALSE;
        ::ImageList_Destroy(m_hImageList);
        // Clearing the member makes a second call return FALSE and keeps the destructor from
        // destroying the list twice.
        m_hImageList = nullptr;
        return TRUE;
    }
    // The list copies the image, so the caller still owns hIcon. Returns the new index, or -1 on
    // failure.
    int Add(HICON hIcon) { return ::ImageList_AddIcon(m_hImageList, hIcon); }
    // Pixels of colour crMask become transparent. A bitmap can hold several images side by side:
    // with a 16-pixel image width, one 64 pixels wide adds four, and the result is the index of
    // the first.
    int Add(CBitmap* pImage, COLORREF crMask) {
        return ::ImageList_AddMasked(m_hImageList, *pImage, crMask);
    }
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
        return ::ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle);
    }
    int GetImageCount() const { return ::ImageList_GetImageCount(m_hImageList); }
    BOOL GetImageSize(int& cx, int& cy) const {
        return ::ImageList_GetIconSize(m_hImageList, &cx, &cy);
    }
};

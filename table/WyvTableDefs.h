// Records, codes and constants of the table control that its owner sees: the
// format record, the notification record and message, the notification codes
// and the comparison callback used for sorting.
#pragma once

#include "WinTypes.h"

class CWyvTableRow;
class CWyvTableColumn;

// Row and column arguments are physical indexes (bit 31 clear) or display
// positions with bit 31 set; -1 stands for none (or the whole row or column).
#define WYVTABLE_DISPLAY 0x80000000u
constexpr int WyvDisplayIndex(int position) {
    return static_cast<int>(static_cast<unsigned>(position) | WYVTABLE_DISPLAY);
}
constexpr bool WyvIsDisplayIndex(int index) {
    return (static_cast<unsigned>(index) & WYVTABLE_DISPLAY) != 0;
}
constexpr int WyvDisplayPosition(int index) {
    return static_cast<int>(static_cast<unsigned>(index) & ~WYVTABLE_DISPLAY);
}

// Which parts of a format record apply.
#define WYVTF_ALIGN 0x01
#define WYVTF_TEXTCOLOR 0x02
#define WYVTF_BKCOLOR 0x04
#define WYVTF_FONT 0x08
#define WYVTF_CHECKBOX 0x20
#define WYVTF_CHECKCOLOR 0x40

// Alignment codes of the 2-bit fields of `format`.
#define WYVTA_LEFT 0
#define WYVTA_CENTER 1
#define WYVTA_RIGHT 2
#define WYVTA_TOP 0
#define WYVTA_VCENTER 1
#define WYVTA_BOTTOM 2

// Bit offsets of the alignment fields in `format`.
#define WYVTS_TEXT_H 0
#define WYVTS_TEXT_V 2
#define WYVTS_IMAGE_H 4
#define WYVTS_IMAGE_V 6
#define WYVTS_CHECK_H 8
#define WYVTS_CHECK_V 10

// Cell value types used by the built-in comparison.
#define WYVTV_TEXT 0
#define WYVTV_INT 1
#define WYVTV_UINT 2
#define WYVTV_REAL 3

// Check states.
#define WYVTC_UNCHECKED 0
#define WYVTC_CHECKED 1
#define WYVTC_INDETERMINATE 2

struct WYVTABLE_FORMAT {
    BYTE flags = 0;
    DWORD format = 0x444; // everything left-aligned and vertically centred
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF checkColor = RGB(0, 150, 0);
    SHORT font = 0; // 0: the control font; n: extra font n - 1

    int Field(int shift) const { return static_cast<int>((format >> shift) & 3); }
    void SetField(int shift, int value) {
        format = (format & ~(3u << shift)) | ((static_cast<DWORD>(value) & 3u) << shift);
    }
};

// The notification record; its first three fields are laid out like NMHDR.
struct WYVTABLE_NOTIFY {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
    int nCol;
    int nRow;
    int nValue;
};

#define WM_WYVTABLE_NOTIFY (0x0400 + 0x67)

#define WYVTN_CELL_LDOWN 1
#define WYVTN_CELL_CLICK 2
#define WYVTN_CELL_DBLCLK 3
#define WYVTN_CELL_RDOWN 4
#define WYVTN_CELL_RCLICK 5
#define WYVTN_COLHDR_CLICK 7
#define WYVTN_COLHDR_RCLICK 8
#define WYVTN_COLHDR_DBLCLK 9
#define WYVTN_ROWHDR_CLICK 10
#define WYVTN_ROWHDR_RCLICK 11
#define WYVTN_ROWHDR_DBLCLK 12
#define WYVTN_SELCHANGING 30
#define WYVTN_SELCHANGED 31
#define WYVTN_CHECKCHANGING 32
#define WYVTN_CHECKCHANGED 33
#define WYVTN_SORTING 40
#define WYVTN_SORTED 41
#define WYVTN_DELETEKEY 50
#define WYVTN_ROWSDELETED 51

// A positive result means row A must come after row B.
using PFNWYVTABLECOMPARE = int (*)(const CWyvTableRow* pRowA, const CWyvTableRow* pRowB, int nCol,
                                   const CWyvTableColumn* pColumn, BOOL bAscending);

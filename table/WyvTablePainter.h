// Draws the table's picture on a device context (the off-screen bitmap): the
// header row, the header column, the corner and the visible cells with their
// selection, focus, check boxes and hover state, and the drop indicator of a
// header drag. It reads the table and changes nothing in it.
#pragma once

#include "WinGdi.h"
#include "table/WyvTableModel.h"

#include <utility>
#include <vector>

struct WYVTABLE_PAINTRESOURCES {
    HFONT hFont = nullptr;                      // the control font
    const std::vector<HFONT>* pFonts = nullptr; // extra fonts by number - 1
    HPEN hGridPen = nullptr;                    // null: no grid lines
    BOOL bEnabled = TRUE;
    SIZE client{0, 0};
};

class CWyvTablePainter {
public:
    CWyvTablePainter(const CWyvTableModel& table, HDC hdc, const WYVTABLE_PAINTRESOURCES& res);
    ~CWyvTablePainter();
    CWyvTablePainter(const CWyvTablePainter&) = delete;
    CWyvTablePainter& operator=(const CWyvTablePainter&) = delete;

    // The whole picture: white background, header row, header column, corner, cells.
    void DrawPicture();
    // Three red lines where a dragged column or row would land.
    void DrawDropIndicator();

private:
    void DrawHeaderRow();
    void DrawHeaderColumn();
    void DrawCorner();
    void DrawCells();
    void DrawCell(const CWyvTableRow& row, int rowPhysical, int position, int columnPosition,
                  RECT cellRect, int hAlign, int vAlign, COLORREF textColor, COLORREF bkColor,
                  int font, bool selectedLook);
    // The rows between the focus row and the hit row while a range is dragged.
    bool PreviewRange(int& first, int& last) const;
    int LastRow() const;
    int LastColumn() const;

    void Line(int x1, int y1, int x2, int y2, COLORREF color, int width = 1);
    void Fill(const RECT& rc, COLORREF color);
    void Frame(const RECT& rc, COLORREF color);
    // Text at an origin with an alignment mode, clipped to rc, with or without
    // filling rc with bkColor first.
    void Text(int x, int y, UINT align, LPCSTR text, const RECT& rc, COLORREF textColor,
              COLORREF bkColor, bool fill);
    HFONT FontByNumber(int number) const;
    int FontHeight(HFONT font) const;
    HPEN Pen(COLORREF color, int width);
    HBRUSH Brush(COLORREF color);

    const CWyvTableModel& m_table;
    HDC m_hdc;
    WYVTABLE_PAINTRESOURCES m_res;
    int m_hw;
    int m_hh;
    int m_fh;
    COLORREF m_shadow1;
    COLORREF m_shadow2;
    std::vector<std::pair<std::pair<COLORREF, int>, HPEN>> m_pens;
    std::vector<std::pair<COLORREF, HBRUSH>> m_brushes;
};

/*
 * Paints the whole table into a device context from the state the table model holds, without
 * changing the model. DrawPicture sets the font and background mode, then draws header row, header
 * column, corner and cells in that order, because the later parts cover what the earlier ones let
 * run over their edges. The passes start at the model's first visible row and column, so the
 * layout must be computed beforehand. Pens and brushes are created on demand and kept until the
 * painter is destroyed. The drop line of a drag is separate: DrawPicture does not draw it, so it
 * takes a call of its own.
 */
#include "table/WyvTablePainter.h"

#include "CommCtrl.h"
#include "WinUser.h"
#include "table/WyvTableGeometry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A hot header edge is three lines, the middle colour between two outer ones. The focus and check
// box frames use two lines, the second shifted one pixel up and left.
constexpr COLORREF kHotOuter = RGB(255, 100, 0);
constexpr COLORREF kHotMiddle = RGB(255, 140, 0);
constexpr COLORREF kFocusOuter = RGB(255, 100, 0);
constexpr COLORREF kFocusInner = RGB(255, 200, 100);
constexpr COLORREF kBoxHotOuter = RGB(255, 140, 50);
constexpr COLORREF kBoxHotInner = RGB(255, 200, 100);
constexpr COLORREF kTriangleFill = RGB(150, 150, 255);
constexpr COLORREF kTriangleOutline = RGB(0, 0, 255);
constexpr COLORREF kDropLine = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

// Takes the rectangle by value, so the caller's copy stays as it was and the result can be passed
// straight on.
RECT Offset(RECT rc, int dx, int dy) {
    rc.left += dx;
    rc.right += dx;
    rc.top += dy;
    rc.bottom += dy;
    return rc;
}

RECT Deflate(RECT rc, int d) {
    rc.left += d;
    rc.top += d;
    rc.right -= d;
    rc.bottom -= d;
    return rc;
}

// True only when the format itself asks for right alignment. Without the WYVTF_ALIGN flag the
// alignment field is ignored.
bool OwnAlignRight(const WYVTABLE_FORMAT& f) {
    return (f.flags & WYVTF_ALIGN) && f.Field(WYVTS_TEXT_H) == WYVTA_RIGHT;
}

} // namespace

// Header sizes, base font height and the two shadow shades are read once here. A painter kept
// across a change of these would go on drawing with the old values, while the table itself is held
// by reference and read live. The second shadow is shaded from the first, so it lies one step
// further from the header colour.
CWyvTablePainter::CWyvTablePainter(const CWyvTableModel& table, HDC hdc,
                                   const WYVTABLE_PAINTRESOURCES& res)
    : m_table(table), m_hdc(hdc), m_res(res), m_hw(table.HeaderColumnWidth()),
      m_hh(table.HeaderRowHeight()), m_fh(FontHeight(res.hFont)),
      m_shadow1(ShadeColor(table.m_clrHeaderBk, 15)), m_shadow2(ShadeColor(m_shadow1, 15)) {}

// GDI does not delete an object properly while it is selected into a device context. Every drawing
// method therefore selects the previous pen or brush back before it returns, and that must stay so
// for this cleanup to work.
CWyvTablePainter::~CWyvTablePainter() {
    for (auto& pen : m_pens)
        DeleteObject(pen.second);
    for (auto& brush : m_brushes)
        DeleteObject(brush.second);
}

// Looks for a pen of the same colour and width and creates one only on a miss. The painter owns
// the result, so callers must not delete it.
HPEN CWyvTablePainter::Pen(COLORREF color, int width) {
    for (auto& pen : m_pens) {
        if (pen.first == std::make_pair(color, width))
            return pen.second;
    }
    HPEN pen = CreatePen(PS_SOLID, width, color);
    m_pens.push_back({{color, width}, pen});
    return pen;
}

// Same cache as for pens, keyed by colour alone. The brush also serves Fill and Frame, which need
// no selection into the device context.
HBRUSH CWyvTablePainter::Brush(COLORREF color) {
    for (auto& brush : m_brushes) {
        if (brush.first == color)
            return brush.second;
    }
    HBRUSH brush = CreateSolidBrush(color);
    m_brushes.push_back({color, brush});
    return brush;
}

// LineTo leaves out the end point, so a one-pixel line from x 4 to x 54 covers pixels 4 to 53. The
// coordinates passed in by the other methods count on this.
void CWyvTablePainter::Line(int x1, int y1, int x2, int y2, COLORREF color, int width) {
    HGDIOBJ old = SelectObject(m_hdc, Pen(color, width));
    MoveToEx(m_hdc, x1, y1, nullptr);
    LineTo(m_hdc, x2, y2);
    SelectObject(m_hdc, old);
}

void CWyvTablePainter::Fill(const RECT& rc, COLORREF color) {
    FillRect(m_hdc, &rc, Brush(color));
}

// FrameRect draws a border one pixel wide inside the rectangle, so the right and bottom edges lie
// at right - 1 and bottom - 1.
void CWyvTablePainter::Frame(const RECT& rc, COLORREF color) {
    FrameRect(m_hdc, &rc, Brush(color));
}

// Sets alignment and both colours on each call, so no caller depends on what the previous one left
// behind. The text is clipped to rc in either case, but the background is painted only when fill
// is set. With TA_TOP, y is the top of the text. The text must not be null, since its length is
// measured here.
void CWyvTablePainter::Text(int x, int y, UINT align, LPCSTR text, const RECT& rc,
                            COLORREF textColor, COLORREF bkColor, bool fill) {
    SetTextAlign(m_hdc, align | TA_TOP);
    SetTextColor(m_hdc, textColor);
    SetBkColor(m_hdc, bkColor);
    UINT options = ETO_CLIPPED | (fill ? ETO_OPAQUE : 0u);
    ExtTextOut(m_hdc, x, y, options, &rc, text, static_cast<UINT>(std::strlen(text)), nullptr);
}

// Font numbers count from 1, and 0 means the base font. With three fonts in the list, number 3
// gives the entry at index 2, while 4 falls back to the base font like any other number out of
// range.
HFONT CWyvTablePainter::FontByNumber(int number) const {
    if (number >= 1 && m_res.pFonts && static_cast<size_t>(number) <= m_res.pFonts->size())
        return (*m_res.pFonts)[static_cast<size_t>(number - 1)];
    return m_res.hFont;
}

// lfHeight is negative when a font was requested by character height, hence the absolute value. A
// null font or a failed query gives 0.
int CWyvTablePainter::FontHeight(HFONT font) const {
    LOGFONT lf{};
    if (!font || !GetObject(font, sizeof(lf), &lf))
        return 0;
    return std::abs(static_cast<int>(lf.lfHeight));
}

void CWyvTablePainter::DrawPicture() {
    const RECT client{0, 0, m_res.client.cx, m_res.client.cy};
    Fill(client, kWhite);
    HGDIOBJ oldFont = m_res.hFont ? SelectObject(m_hdc, m_res.hFont) : nullptr;
    // Keeps glyph backgrounds clear, so the second text pass of a disabled header does not wipe
    // out the first. ETO_OPAQUE still fills its rectangle in this mode.
    SetBkMode(m_hdc, TRANSPARENT);
    // A column scrolled partly to the left draws its title across the header column, which then
    // paints over it. A row scrolled partly upwards does the same to the header row, and the
    // corner covers that. The cells come last because they clip themselves to the area past both
    // headers.
    DrawHeaderRow();
    DrawHeaderColumn();
    DrawCorner();
    DrawCells();
    if (oldFont)
        SelectObject(m_hdc, oldFont);
}

void CWyvTablePainter::DrawHeaderRow() {
    const CWyvTableModel& t = m_table;
    const int hh = m_hh;
    if (hh <= 0)
        return;
    const int cw = m_res.client.cx;
    // The last two pixel rows of the header are left to the shadow lines below.
    Fill(RECT{0, 0, cw, hh - 2}, t.m_clrHeaderBk);
    Line(m_hw, hh - 1, cw, hh - 1, m_shadow2);
    Line(m_hw, hh - 2, cw, hh - 2, m_shadow1);
    if (t.m_nFirstVisibleColumn < 0)
        return;

    // Converts content to client coordinates. A column at content x 90 with a scroll offset of 40
    // starts at 50, which with a header column 60 wide puts its first 10 pixels beneath that
    // column.
    int x = t.m_nFirstVisibleColumnX - t.m_nScrollX;
    // Display indexes carry bit 31 and are therefore negative as int, so "none" has to be tested
    // as exactly -1 and not as less than zero.
    const int hotPosition = t.m_nHotColumn == -1 ? -1 : WyvDisplayPosition(t.m_nHotColumn);
    for (int p = t.m_nFirstVisibleColumn; p <= LastColumn(); ++p) {
        int physical = t.m_columns.At(p);
        const CWyvTableColumn& column = *t.m_columns.Item(physical);
        int w = column.Extent();
        if (w <= 0)
            continue;
        bool hot = t.m_nHotRow == 0 && p == hotPosition;
        bool pressed = p == hotPosition && t.m_bColumnHeaderPressed;
        if (w > 1) {
            RECT rc{x, 0, x + w, hh - 2};
            bool triangle = t.m_bShowSortMark && physical == t.m_nSortColumn;
            WYVTABLE_TEXTORIGIN o = TextOrigin(column.header.m_format, rc, m_fh, t.m_nCellMargin,
                                               WYVTA_LEFT, WYVTA_VCENTER, nullptr);
            // A title set to the right by its own format moves 12 pixels left to make room for the
            // sort triangle. The default alignment here is left, so other titles need no shift.
            if (triangle && OwnAlignRight(column.header.m_format))
                o.pt.x -= 12;
            LPCSTR title = column.header.text;
            if (m_res.bEnabled) {
                COLORREF bk = hot ? HotColor(t.m_clrHeaderBk) : t.m_clrHeaderBk;
                int d = pressed ? 1 : 0;
                Text(o.pt.x + d, o.pt.y + d, o.align, title, rc, t.m_clrHeaderText, bk, true);
            } else {
                // Disabled titles look engraved: a highlight copy one pixel down and right fills
                // the background, then the grey copy goes on top without filling, so the highlight
                // stays visible around it.
                Text(o.pt.x + 1, o.pt.y + 1, o.align, title, rc, GetSysColor(COLOR_BTNHIGHLIGHT),
                     t.m_clrHeaderBk, true);
                Text(o.pt.x, o.pt.y, o.align, title, rc, GetSysColor(COLOR_GRAYTEXT),
                     t.m_clrHeaderBk, false);
            }
            const LONG R = rc.right;
            const LONG B = rc.bottom;
            if (triangle) {
                POINT points[3];
                SortTrianglePoints(rc, t.m_bSortAscending != FALSE, points);
                HGDIOBJ oldPen = SelectObject(m_hdc, Pen(kTriangleOutline, 1));
                HGDIOBJ oldBrush = SelectObject(m_hdc, Brush(kTriangleFill));
                Polygon(m_hdc, points, 3);
                SelectObject(m_hdc, oldBrush);
                SelectObject(m_hdc, oldPen);
            }
            // The three lines replace the last filled row and both shadow rows. The next column
            // fills only down to hh - 3, so it leaves the lower two lines intact.
            if (hot) {
                Line(x + 1, B - 1, R - 1, B - 1, kHotOuter);
                Line(x - 1, B + 1, R + 1, B + 1, kHotOuter);
                Line(x, B, R, B, kHotMiddle);
            }
            if (!pressed) {
                Line(x, 2, x, hh - 4, kWhite);
                Line(x + w - 1, 2, x + w - 1, hh - 4, m_shadow2);
            }
        } else if (!pressed) {
            // A column one pixel wide has no room for a title, only for its dividing line.
            Line(x + w - 1, 2, x + w - 1, hh - 4, m_shadow2);
        }
        x += w;
    }
}

// The visible range is recomputed with the layout; while redraw is off it may
// still count rows or columns that are gone.
int CWyvTablePainter::LastRow() const {
    // With a recorded last row of 20 and only 15 rows left, the loops end at position 14. With no
    // rows left the result is -1 and they do not run at all.
    return std::min(m_table.m_nLastVisibleRow, m_table.m_rows.Count() - 1);
}

int CWyvTablePainter::LastColumn() const {
    return std::min(m_table.m_nLastVisibleColumn, m_table.m_columns.Count() - 1);
}

// Gives the positions between the focus row and the row under a range drag, in ascending order:
// focus at 7 and hit at 3 yield 3 to 7. On false the outputs are left untouched, so callers start
// them as an empty range. The focus row is a physical index and the hit row a display one, and
// both are turned into positions before they are compared.
bool CWyvTablePainter::PreviewRange(int& first, int& last) const {
    const CWyvTableModel& t = m_table;
    if (!t.m_bRangeDrag || t.m_nFocusRow < 0 || t.m_nHitRow == -1)
        return false;
    int focus = t.m_rows.Position(t.m_nFocusRow);
    int hit = t.m_rows.Position(t.m_nHitRow);
    if (focus < 0 || hit < 0 || focus == hit)
        return false;
    first = std::min(focus, hit);
    last = std::max(focus, hit);
    return true;
}

void CWyvTablePainter::DrawHeaderColumn() {
    const CWyvTableModel& t = m_table;
    const int hw = m_hw;
    const int hh = m_hh;
    if (hw <= 0)
        return;
    const int ch = m_res.client.cy;
    Fill(RECT{0, 0, hw - 2, ch}, t.m_clrHeaderBk);
    Line(hw - 1, hh, hw - 1, ch, m_shadow2);
    Line(hw - 2, hh - 1, hw - 2, ch, m_shadow1);
    if (t.m_nFirstVisibleRow < 0)
        return;

    int previewFirst = 0, previewLast = -1;
    bool preview = PreviewRange(previewFirst, previewLast);
    const int hotPosition = t.m_nHotRow == -1 ? -1 : WyvDisplayPosition(t.m_nHotRow);
    int y = t.m_nFirstVisibleRowY - t.m_nScrollY;
    for (int p = t.m_nFirstVisibleRow; p <= LastRow(); ++p) {
        const CWyvTableRow& row = *t.m_rows.ItemAt(p);
        int h = row.Extent();
        if (h <= 0)
            continue;
        bool previewed = preview && p >= previewFirst && p <= previewLast;
        // Rows in the preview range look selected although their state has not changed yet. Rows
        // that are really selected keep the selection colour, the others get the range colour.
        bool selectedLook = t.m_bRowSelect && t.m_bFullRowSelect && (row.IsSelected() || previewed);
        bool pressedLook = selectedLook || (p == hotPosition && t.m_bRowHeaderPressed);
        bool hot = t.m_nHotColumn == 0 && p == hotPosition;
        if (h > 1) {
            RECT rc{0, y, hw - 2, y + h};
            COLORREF text = t.m_clrHeaderText;
            COLORREF bk = t.m_clrHeaderBk;
            if (selectedLook) {
                text = t.m_clrSelText;
                bk = row.IsSelected() ? t.m_clrSelBk : t.m_clrRangeBk;
            }
            if (hot)
                bk = HotColor(bk);
            const WYVTABLE_FORMAT& f = row.header.m_format;
            bool own = (f.flags & WYVTF_ALIGN) != 0;
            int hAlign = own ? f.Field(WYVTS_TEXT_H) : WYVTA_LEFT;
            int vAlign = own ? f.Field(WYVTS_TEXT_V) : WYVTA_VCENTER;
            int tx = 0;
            UINT align = TA_LEFT;
            if (hAlign == WYVTA_CENTER) {
                tx = (hw - 2) / 2;
                align = TA_CENTER;
            } else if (hAlign == WYVTA_RIGHT) {
                tx = hw - 2;
                align = TA_RIGHT;
            }
            // With y 40, height 20 and font height 12, the text starts at 41 for top, 47 for
            // bottom and 44 for centre.
            int ty = vAlign == WYVTA_TOP      ? y + 1
                     : vAlign == WYVTA_BOTTOM ? y + h - m_fh - 1
                                              : y + (h - m_fh) / 2;
            LPCSTR title = row.header.text;
            if (m_res.bEnabled) {
                int d = pressedLook ? 1 : 0;
                Text(tx + d, ty + d, align, title, rc, text, bk, true);
            } else {
                Text(tx + 1, ty + 1, align, title, rc, GetSysColor(COLOR_BTNHIGHLIGHT),
                     t.m_clrHeaderBk, true);
                Text(tx, ty, align, title, rc, GetSysColor(COLOR_GRAYTEXT), t.m_clrHeaderBk, false);
            }
            if (hot) {
                const int R = hw - 2;
                Line(R - 1, y - 1, R - 1, y + h, kHotOuter);
                Line(R + 1, y + 1, R + 1, y + h - 2, kHotOuter);
                Line(R, y, R, y + h - 1, kHotMiddle);
            }
            // The pressed look swaps the edges, dark above and light below, so the row appears
            // sunken. A row one pixel high keeps just the dark line.
            Line(4, y, hw - 6, y, pressedLook ? m_shadow2 : kWhite);
        }
        Line(4, y + h - 1, hw - 6, y + h - 1, pressedLook && h > 1 ? kWhite : m_shadow2);
        y += h;
    }
}

void CWyvTablePainter::DrawCorner() {
    const CWyvTableModel& t = m_table;
    const int hw = m_hw;
    const int hh = m_hh;
    if (hw <= 0 || hh <= 0)
        return;
    // Fills the full corner, shadow pixels included, and so removes whatever the two header passes
    // drew there. The edge lines are then drawn again on top.
    Text(1, (hh - m_fh) / 2, TA_LEFT, t.m_strTitle, RECT{0, 0, hw, hh}, t.m_clrHeaderText,
         t.m_clrHeaderBk, true);
    Line(hw - 2, 2, hw - 2, hh - 4, m_shadow2);
    Line(2, hh - 2, hw - 4, hh - 2, m_shadow2);
    Line(hw - 1, 2, hw - 1, hh - 4, m_shadow1);
    Line(2, hh - 1, hw - 4, hh - 1, m_shadow1);
}

void CWyvTablePainter::DrawCells() {
    const CWyvTableModel& t = m_table;
    const int hw = m_hw;
    const int hh = m_hh;
    const int cw = m_res.client.cx;
    const int ch = m_res.client.cy;
    if (t.m_nFirstVisibleRow < 0 || t.m_nFirstVisibleColumn < 0)
        return;
    // Saves the clip region along with the rest of the state, because the clipping to the data
    // area must not outlast this method. The early return stands before this call, so each save
    // has its restore.
    int saved = SaveDC(m_hdc);
    IntersectClipRect(m_hdc, hw, hh, hw + cw, hh + ch);

    // Grid lines come before the cells and occupy the last pixel of each column and row. A column
    // starting at 60 with width 50 has its line at 109, and its cells then fill only 60 to 108.
    // Without a grid pen no lines are drawn and cells use their full size.
    if (m_res.hGridPen) {
        HGDIOBJ oldPen = SelectObject(m_hdc, m_res.hGridPen);
        if (t.m_bVertGridLines) {
            int x = t.m_nFirstVisibleColumnX - t.m_nScrollX;
            for (int p = t.m_nFirstVisibleColumn; p <= LastColumn(); ++p) {
                x += t.m_columns.ExtentAt(p);
                MoveToEx(m_hdc, x - 1, hh, nullptr);
                LineTo(m_hdc, x - 1, hh + t.m_nTotalHeight);
            }
        }
        if (t.m_bHorzGridLines) {
            int y = t.m_nFirstVisibleRowY - t.m_nScrollY;
            for (int p = t.m_nFirstVisibleRow; p <= LastRow(); ++p) {
                y += t.m_rows.ExtentAt(p);
                MoveToEx(m_hdc, hw, y - 1, nullptr);
                LineTo(m_hdc, hw + t.m_nTotalWidth, y - 1);
            }
        }
        SelectObject(m_hdc, oldPen);
    }

    int previewFirst = 0, previewLast = -1;
    bool preview = PreviewRange(previewFirst, previewLast);
    int y = t.m_nFirstVisibleRowY - t.m_nScrollY;
    for (int p = t.m_nFirstVisibleRow; p <= LastRow(); ++p) {
        int rowPhysical = t.m_rows.At(p);
        const CWyvTableRow& row = *t.m_rows.Item(rowPhysical);
        int h = row.Extent();
        if (h <= 0)
            continue;

        // Formats are applied from general to specific: table, row, column, then cell, each
        // overriding only what its flags name. A column background therefore beats a row
        // background, and a cell background beats both.
        int hAlign = WYVTA_LEFT, vAlign = WYVTA_VCENTER, font = 0;
        COLORREF textColor = kBlack, bkColor = kWhite;
        auto apply = [&](const WYVTABLE_FORMAT& f) {
            if (f.flags & WYVTF_ALIGN) {
                hAlign = f.Field(WYVTS_TEXT_H);
                vAlign = f.Field(WYVTS_TEXT_V);
            }
            if (f.flags & WYVTF_TEXTCOLOR)
                textColor = f.textColor;
            if (f.flags & WYVTF_BKCOLOR)
                bkColor = f.bkColor;
            if (f.flags & WYVTF_FONT)
                font = f.font;
        };
        apply(t.m_format);
        apply(row.m_format);
        bool previewed = preview && p >= previewFirst && p <= previewLast;
        bool selectedLook = t.m_bRowSelect && t.m_bFullRowSelect && (row.IsSelected() || previewed);
        // Selection colours replace those of table and row, and the column and cell steps then
        // skip their own colours. Alignment and font still follow the formats.
        if (selectedLook) {
            textColor = t.m_clrSelText;
            bkColor = row.IsSelected() ? t.m_clrSelBk : t.m_clrRangeBk;
        }

        int x = t.m_nFirstVisibleColumnX - t.m_nScrollX;
        for (int c = t.m_nFirstVisibleColumn; c <= LastColumn(); ++c) {
            const CWyvTableColumn& column = *t.m_columns.ItemAt(c);
            int w = column.Extent();
            if (w <= 0)
                continue;
            int cellH = hAlign, cellV = vAlign, cellFont = font;
            COLORREF cellText = textColor, cellBk = bkColor;
            const WYVTABLE_FORMAT& cf = column.m_format;
            if (cf.flags & WYVTF_ALIGN) {
                cellH = cf.Field(WYVTS_TEXT_H);
                cellV = cf.Field(WYVTS_TEXT_V);
            }
            if (!selectedLook && (cf.flags & WYVTF_TEXTCOLOR))
                cellText = cf.textColor;
            if (!selectedLook && (cf.flags & WYVTF_BKCOLOR))
                cellBk = cf.bkColor;
            if (cf.flags & WYVTF_FONT)
                cellFont = cf.font;
            DrawCell(row, rowPhysical, p, c, RECT{x, y, x + w, y + h}, cellH, cellV, cellText,
                     cellBk, cellFont, selectedLook);
            x += w;
        }

        // A focus column of -1 means the whole row has the focus. The lines are drawn after the
        // row's cells, which would otherwise cover them, and the one at y - 1 lies on the row
        // above, already finished by then. The clip region cuts off the part left of the cells.
        if (rowPhysical == t.m_nFocusRow && t.m_nFocusColumn == -1) {
            int right = std::min(cw, hw + t.m_nTotalWidth);
            Line(0, y, right, y, kFocusOuter);
            Line(0, y + h - 1, right, y + h - 1, kFocusOuter);
            Line(0, y - 1, right, y - 1, kFocusInner);
            Line(0, y + h - 2, right, y + h - 2, kFocusInner);
        }
        y += h;
    }

    // Merging grey with the picture by OR lightens dark pixels and leaves white ones white: black
    // turns into the grey of the brush. With a null pen Rectangle comes out one pixel smaller on
    // the right and bottom, hence the + 1.
    if (!m_res.bEnabled) {
        int oldRop = SetROP2(m_hdc, R2_MERGEPEN);
        HGDIOBJ oldPen = SelectObject(m_hdc, GetStockObject(NULL_PEN));
        HGDIOBJ oldBrush = SelectObject(m_hdc, GetStockObject(GRAY_BRUSH));
        Rectangle(m_hdc, hw, hh, cw + 1, ch + 1);
        SelectObject(m_hdc, oldBrush);
        SelectObject(m_hdc, oldPen);
        SetROP2(m_hdc, oldRop);
    }
    RestoreDC(m_hdc, saved);
}

void CWyvTablePainter::DrawCell(const CWyvTableRow& row, int rowPhysical, int position,
                                int columnPosition, RECT rc, int hAlign, int vAlign,
                                COLORREF textColor, COLORREF bkColor, int font, bool selectedLook) {
    const CWyvTableModel& t = m_table;
    int columnPhysical = t.m_columns.At(columnPosition);
    const CWyvTableColumn& column = *t.m_columns.Item(columnPhysical);
    const CWyvTableCell* cell = row.Cell(columnPhysical);
    // A row without a cell for this column shows whatever was drawn there before.
    if (!cell)
        return;
    const WYVTABLE_FORMAT& f = cell->m_format;
    const bool grid = m_res.hGridPen != nullptr;
    // Leaves the last pixel column and row to the grid lines. The focus frame at the end adds
    // these pixels back.
    if (grid && t.m_bVertGridLines)
        rc.right -= 1;
    if (grid && t.m_bHorzGridLines)
        rc.bottom -= 1;
    // The margin narrows the area for text, image and check box, while the background still fills
    // the whole cell.
    RECT textRect{rc.left + t.m_nCellMargin, rc.top, rc.right - t.m_nCellMargin, rc.bottom};

    if (f.flags & WYVTF_FONT)
        font = f.font;
    HFONT hFont = FontByNumber(font);
    int fh = m_fh;
    HGDIOBJ oldFont = nullptr;
    // Selects a font only when it differs from the base font, which DrawPicture has already
    // selected. It has to be selected back after the text, because later cells rely on finding the
    // base font in place.
    if (hFont != m_res.hFont && hFont) {
        oldFont = SelectObject(m_hdc, hFont);
        fh = FontHeight(hFont);
    }
    if (!selectedLook) {
        if (f.flags & WYVTF_TEXTCOLOR)
            textColor = f.textColor;
        if (f.flags & WYVTF_BKCOLOR)
            bkColor = f.bkColor;
    }
    // The cell up to its grid pixels, which stay as the grid lines drew them.
    Fill(rc, bkColor);

    const CWyvTableColumn* imageColumn = column.imageList ? &column : nullptr;
    WYVTABLE_TEXTORIGIN o = TextOrigin(f, rc, fh, t.m_nCellMargin, hAlign, vAlign, imageColumn);
    Text(o.pt.x, o.pt.y, o.align, cell->text, textRect, textColor, bkColor, false);
    if (oldFont)
        SelectObject(m_hdc, oldFont);

    // A negative image index means no image. The position comes from the column's format, not the
    // cell's: in a text area from 10 to 60, an image 16 wide starts at 11 on the left, 27 centred
    // and 43 on the right.
    if (column.imageList && cell->image >= 0) {
        int ix, iy;
        switch (column.m_format.Field(WYVTS_IMAGE_H)) {
        case WYVTA_CENTER:
            ix = textRect.left + (textRect.right - textRect.left - column.imageWidth) / 2;
            break;
        case WYVTA_RIGHT:
            ix = textRect.right - column.imageWidth - 1;
            break;
        default:
            ix = textRect.left + 1;
            break;
        }
        switch (column.m_format.Field(WYVTS_IMAGE_V)) {
        case WYVTA_TOP:
            iy = textRect.top + 1;
            break;
        case WYVTA_BOTTOM:
            iy = textRect.bottom - column.imageHeight - 1;
            break;
        default:
            iy = textRect.top + (textRect.bottom - textRect.top - column.imageHeight) / 2;
            break;
        }
        ImageList_Draw(column.imageList, cell->image, m_hdc, ix, iy, ILD_NORMAL);
    }

    if (f.flags & WYVTF_CHECKBOX) {
        RECT box = CheckBoxRect(f, textRect);
        // A two-pixel black frame around a white (or, indeterminate, grey) inside.
        Fill(box, kBlack);
        Fill(Deflate(box, 2), cell->check == WYVTC_INDETERMINATE ? kLightGrey : kWhite);
        bool hotCell = t.m_nHotRow != -1 && t.m_nHotColumn != -1 &&
                       WyvDisplayPosition(t.m_nHotRow) == position &&
                       WyvDisplayPosition(t.m_nHotColumn) == columnPosition;
        // The highlight needs the mouse to be on a check box and this to be the hot cell, since
        // the flag alone does not tell which cell is meant.
        if (t.m_bOnCheckBox && hotCell) {
            RECT inner = Deflate(box, 2);
            Frame(inner, kBoxHotOuter);
            Frame(Offset(inner, -1, -1), kBoxHotInner);
        }
        if (cell->check == WYVTC_CHECKED) {
            COLORREF mark = (f.flags & WYVTF_CHECKCOLOR) ? f.checkColor : t.m_clrCheck;
            // For a box from 0 to 13 the mark runs from (2,5) down to (5,8) and up to (9,3), drawn
            // three pixels wide.
            POINT points[3] = {{box.left + 2, box.top + (box.bottom - box.top) / 2 - 1},
                               {box.left + 5, box.bottom - 5},
                               {box.right - 4, box.top + 3}};
            HGDIOBJ oldPen = SelectObject(m_hdc, Pen(mark, 3));
            Polyline(m_hdc, points, 3);
            SelectObject(m_hdc, oldPen);
        }
    }

    // Drawn last so that no other part of the cell covers it. The second frame reaches one pixel
    // into the cells above and to the left, which works because rows are painted downwards and
    // columns from left to right.
    if (t.m_bShowFocusRect && rowPhysical == t.m_nFocusRow && columnPhysical == t.m_nFocusColumn) {
        RECT frame = rc;
        if (grid && t.m_bVertGridLines)
            frame.right += 1;
        if (grid && t.m_bHorzGridLines)
            frame.bottom += 1;
        Frame(frame, kFocusOuter);
        Frame(Offset(frame, -1, -1), kFocusInner);
    }
}

void CWyvTablePainter::DrawDropIndicator() {
    const CWyvTableModel& t = m_table;
    if (!t.m_bDragging || t.m_nDropPos < 0)
        return;
    // A hot column other than the header column means a column is being dragged, so the mark is
    // vertical. Otherwise a row is being dragged and the mark lies across the header column.
    if (t.m_nHotColumn != 0) {
        int drop = WyvDisplayIndex(t.m_nDropPos);
        // The mark sits on the far edge of the drop column: content x 200, width 50 and scroll
        // offset 30 give 219, and the three lines cover 218 to 220. If that edge is scrolled
        // behind the header column, the mark moves to where the data area begins.
        int x = t.GetColumnX(drop) + t.GetColumnWidth(drop) - t.m_nScrollX - 1;
        if (x < m_hw)
            x = m_hw;
        else if (x > m_hw + t.m_nViewWidth)
            x = m_hw + t.m_nViewWidth - 1;
        for (int dx = -1; dx <= 1; ++dx)
            Line(x + dx, 0, x + dx, m_hh, kDropLine);
    } else if (t.m_nHotRow != 0) {
        int drop = WyvDisplayIndex(t.m_nDropPos);
        // Same calculation for rows, with the lower edge of the drop row and the vertical scroll
        // offset.
        int y = t.GetRowY(drop) + t.GetRowHeight(drop) - t.m_nScrollY - 1;
        if (y < m_hh)
            y = m_hh;
        else if (y > m_hh + t.m_nViewHeight)
            y = m_hh + t.m_nViewHeight - 1;
        for (int dy = -1; dy <= 1; ++dy)
            Line(0, y + dy, m_hw, y + dy, kDropLine);
    }
}

/*
 * Computes positions, sizes and colours for table cells from the format records and rectangles
 * passed in, without drawing or stored state. Text, image and check box alignments come from
 * separate 2-bit fields; the image ones are read from the column, the check box ones from the
 * cell. The two fitting functions use the same fields to work out the room that text, image and
 * check box need together.
 */
#include "table/WyvTableGeometry.h"

#include "WinGdi.h"

#include <algorithm>

WYVTABLE_TEXTORIGIN TextOrigin(const WYVTABLE_FORMAT& f, const RECT& r, int fh, int margin,
                               int defaultHAlign, int defaultVAlign,
                               const CWyvTableColumn* pImageColumn) {
    int leftInset = 0;
    int rightInset = 0;
    if (pImageColumn && pImageColumn->imageList) {
        int imageAlign = pImageColumn->m_format.Field(WYVTS_IMAGE_H);
        if (imageAlign == WYVTA_LEFT)
            leftInset = pImageColumn->imageWidth + 4;
        else if (imageAlign == WYVTA_RIGHT)
            rightInset = pImageColumn->imageWidth + 4;
    }
    if (f.flags & WYVTF_CHECKBOX) {
        int boxAlign = f.Field(WYVTS_CHECK_H);
        // The larger inset wins, not the sum: a 16-pixel image and a box on the left both ask for
        // 20, so the text moves by 20.
        if (boxAlign == WYVTA_LEFT)
            leftInset = std::max(leftInset, 20);
        else if (boxAlign == WYVTA_RIGHT)
            rightInset = std::max(rightInset, 20);
    }
    bool own = (f.flags & WYVTF_ALIGN) != 0;
    int hAlign = own ? f.Field(WYVTS_TEXT_H) : defaultHAlign;
    int vAlign = own ? f.Field(WYVTS_TEXT_V) : defaultVAlign;

    WYVTABLE_TEXTORIGIN origin{};
    switch (hAlign) {
    case WYVTA_CENTER:
        // Centres the text in what the insets leave: with a width of 100 and a left inset of 20
        // this is 60, the middle of 20 to 100.
        origin.pt.x = r.left + (r.right - r.left - rightInset + leftInset) / 2;
        origin.align = TA_CENTER;
        break;
    case WYVTA_RIGHT:
        origin.pt.x = r.right - rightInset - margin;
        origin.align = TA_RIGHT;
        break;
    default:
        origin.pt.x = r.left + margin + leftInset;
        origin.align = TA_LEFT;
        break;
    }
    switch (vAlign) {
    case WYVTA_TOP:
        origin.pt.y = r.top + 1;
        break;
    case WYVTA_BOTTOM:
        origin.pt.y = r.bottom - fh - 1;
        break;
    default:
        origin.pt.y = r.top + (r.bottom - r.top - fh) / 2 + 1;
        break;
    }
    return origin;
}

RECT CheckBoxRect(const WYVTABLE_FORMAT& f, const RECT& r) {
    RECT box{};
    // A field can also hold 3, which falls to the left here and to the vertical centre below.
    switch (f.Field(WYVTS_CHECK_H)) {
    case WYVTA_CENTER:
        box.left = r.left + (r.right - r.left - 16) / 2 + 1;
        break;
    case WYVTA_RIGHT:
        box.left = r.right - 17;
        break;
    default:
        box.left = r.left + 2;
        break;
    }
    switch (f.Field(WYVTS_CHECK_V)) {
    case WYVTA_TOP:
        box.top = r.top + 2;
        break;
    case WYVTA_BOTTOM:
        box.top = r.bottom - 17;
        break;
    default:
        box.top = r.top + (r.bottom - r.top - 16) / 2 + 1;
        break;
    }
    box.right = box.left + 16;
    box.bottom = box.top + 16;
    return box;
}

COLORREF HotColor(COLORREF clr) {
    // Components up to 235 rise by 20, 236 to 240 become 255 and higher ones fall by 20, so 255
    // gives 235 and no value overflows a byte.
    auto lift = [](int c) { return c <= 235 ? c + 20 : c <= 240 ? 255 : c - 20; };
    return RGB(static_cast<BYTE>(lift(GetRValue(clr))), static_cast<BYTE>(lift(GetGValue(clr))),
               static_cast<BYTE>(lift(GetBValue(clr))));
}

COLORREF ShadeColor(COLORREF clr, int amount) {
    // Without the floor a negative result would wrap in the BYTE cast and turn a dark component
    // bright.
    auto lower = [amount](int c) { return static_cast<BYTE>(std::max(c - amount, 0)); };
    return RGB(lower(GetRValue(clr)), lower(GetGValue(clr)), lower(GetBValue(clr)));
}

void SortTrianglePoints(const RECT& r, bool ascending, POINT points[3]) {
    // The triangle hangs on the bottom right corner: with R = 100 and B = 20 the ascending apex is
    // (94, 8) and the base runs from (91, 17) to (97, 17).
    const LONG R = r.right;
    const LONG B = r.bottom;
    if (ascending) {
        points[0] = {R - 6, B - 12};
        points[1] = {R - 9, B - 3};
        points[2] = {R - 3, B - 3};
    } else {
        points[0] = {R - 6, B - 3};
        points[1] = {R - 9, B - 12};
        points[2] = {R - 3, B - 12};
    }
}

int CellWidthNeed(int textWidth, const WYVTABLE_FORMAT& cellFormat, const CWyvTableColumn& column) {
    int tw = textWidth;
    int t = tw > 0 ? 1 : 0;
    int left = 0;
    int right = 0;
    if (column.imageList) {
        switch (column.m_format.Field(WYVTS_IMAGE_H)) {
        case WYVTA_LEFT:
            left += column.imageWidth + t;
            break;
        case WYVTA_CENTER:
            tw = std::max(tw, column.imageWidth);
            break;
        default:
            right += column.imageWidth + t;
            break;
        }
    }
    if (cellFormat.flags & WYVTF_CHECKBOX) {
        switch (cellFormat.Field(WYVTS_CHECK_H)) {
        case WYVTA_LEFT:
            // Image and box on one side share the larger width, and t adds a pixel only when there
            // is text. Text 40 wide with a 16-pixel image and a box on the left gives left =
            // max(17, 17) + 1 = 18 and a total of 59.
            left = std::max(left, 17) + t;
            break;
        case WYVTA_CENTER:
            tw = std::max(tw, 17);
            break;
        default:
            right = std::max(right, 17) + t;
            break;
        }
    }
    return tw + left + right + 1;
}

int CellHeightNeed(int textHeight, const WYVTABLE_FORMAT& cellFormat,
                   const CWyvTableColumn& column) {
    int th = textHeight;
    int top = 0;
    int bottom = 0;
    if (column.imageList) {
        switch (column.m_format.Field(WYVTS_IMAGE_V)) {
        case WYVTA_TOP:
            top = column.imageHeight;
            break;
        case WYVTA_VCENTER:
            th = std::max(th, column.imageHeight);
            break;
        default:
            bottom = column.imageHeight;
            break;
        }
    }
    if (cellFormat.flags & WYVTF_CHECKBOX) {
        switch (cellFormat.Field(WYVTS_CHECK_V)) {
        case WYVTA_TOP:
            top = std::max(top, 17);
            break;
        case WYVTA_VCENTER:
            th = std::max(th, 17);
            break;
        default:
            bottom = std::max(bottom, 17);
            break;
        }
    }
    // Top and bottom items add up, while the text only competes with their sum: text 12, an image
    // of 16 at the top and a box at the bottom need max(12, 33) + 3 = 36.
    return std::max(th, top + bottom) + 3;
}

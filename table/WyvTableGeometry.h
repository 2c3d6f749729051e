// Pure geometry of the table's painting: where a cell's text starts, where its
// check box lies, the hover colour and the sort triangle. Shared by painting,
// hit testing and the drag window.
#pragma once

#include "table/WyvTableColumn.h"

struct WYVTABLE_TEXTORIGIN {
    POINT pt;   // x per the alignment mode, y the top of the text
    UINT align; // TA_LEFT, TA_CENTER or TA_RIGHT
};

// The text origin of a cell with format f in rectangle r, for a font fh pixels
// high and a margin. The alignment comes from f when its alignment flag is set,
// else the defaults. pImageColumn: the column whose image list makes room for
// the images (null when there is none).
WYVTABLE_TEXTORIGIN TextOrigin(const WYVTABLE_FORMAT& f, const RECT& r, int fh, int margin,
                               int defaultHAlign, int defaultVAlign,
                               const CWyvTableColumn* pImageColumn);

// The 16 x 16 check box of a cell with format f inside r.
RECT CheckBoxRect(const WYVTABLE_FORMAT& f, const RECT& r);

// A colour lifted (or, near white, lowered) by 20 per component for hovering.
COLORREF HotColor(COLORREF clr);

// A colour with each component lowered by `amount`, not below 0.
COLORREF ShadeColor(COLORREF clr, int amount);

// The sort triangle in a header cell rectangle: apex first.
void SortTrianglePoints(const RECT& r, bool ascending, POINT points[3]);

// The room a cell needs across (width) or down (height) for automatic fitting,
// given its measured text size (margins included for the width).
int CellWidthNeed(int textWidth, const WYVTABLE_FORMAT& cellFormat, const CWyvTableColumn& column);
int CellHeightNeed(int textHeight, const WYVTABLE_FORMAT& cellFormat,
                   const CWyvTableColumn& column);

// Where the thumbnail view puts things: cell layout, scroll size, hit tests,
// the picture and text positions inside a cell, the visible range of cells and
// the rows of the empty view's shell links. Plain values in, plain values out,
// shared by painting, hit testing and scrolling.
#pragma once

#include "WinTypes.h"
#include "photo/PhotoItem.h"

#include <functional>

namespace ThumbnailGeometry {

constexpr int kThumbnailBox = CPhotoItem::kThumbnailBox; // largest thumbnail, both ways
constexpr int kMinCellWidth = kThumbnailBox + 16;        // 216
constexpr int kCellHeight = kThumbnailBox + 70;          // 270
constexpr int kPictureTop = 12;
constexpr int kNameLineY = 216;
constexpr int kPixelLineY = 232;
constexpr int kBytesLineY = 248;
// Room kept free on each side of a name line: the cell's raised edge and a
// little air, so that a shortened name ends inside the cell.
constexpr int kLabelMargin = 4;
constexpr int kInviteY = 50;
constexpr int kFirstLinkY = 74; // each shown link adds 50 before it is placed
constexpr int kLinkStep = 50;
constexpr int kWheelStep = 100; // half the thumbnail box per wheel notch
constexpr int kLinkCount = 3;

struct CellLayout {
    int columns = 0;
    int cellWidth = 0;
    int cellHeight = 0;
};

// The layout for a client width. A width below one cell leaves no column: the
// cell size then keeps the previous layout's values.
CellLayout LayoutForWidth(int clientWidth, const CellLayout& previous);

// Scroll size for count items: columns x cellWidth wide, whole rows high.
// Zero columns give (0, 0).
SIZE ScrollSize(const CellLayout& layout, int count);

// Cell of item index, in scroll coordinates.
RECT CellRect(const CellLayout& layout, int index);

// Item under a point in scroll coordinates, -1 when none.
int ItemFromPoint(const CellLayout& layout, int count, POINT point);

// The first and one-past-last item whose cells meet the visible rectangle
// (scroll coordinates); first == last when none.
struct ItemRange {
    int first = 0;
    int last = 0;
};
ItemRange VisibleItems(const CellLayout& layout, int count, const RECT& visible);

// The thumbnail's rectangle inside a cell of the given width.
RECT PictureRect(int cellWidth, int thumbnailWidth, int thumbnailHeight);

// The name line's text for a cell of the given width: the name itself when it
// fits between the margins (its one-pixel shadow included), otherwise as many
// of its first characters as fit, followed by an ellipsis. textWidth measures
// a text in the cell font.
CString FitNameLine(const CString& name, int cellWidth,
                    const std::function<int(const CString&)>& textWidth);

// The scroll position after one wheel notch: 100 pixels down for a negative
// distance, up otherwise, kept within 0 .. maximum.
int WheelScrollPosition(int position, short wheelDistance, int maximum);

// The empty view's link rows. Inputs: whether each link is shown (it has an
// icon, and for the last used folder a folder is known), the size of each
// link's text in the link font, the icon size, the client width and the width
// of the invitation text. Outputs: the row rectangle (empty when not shown),
// the text origin and the icon origin of each link.
struct LinkInput {
    bool shown = false;
    SIZE textSize{};
};
struct LinkPlacement {
    RECT rect{};
    POINT textOrigin{};
    POINT iconOrigin{};
};
void PlaceLinks(const LinkInput (&links)[kLinkCount], SIZE iconSize, int clientWidth,
                int inviteTextWidth, LinkPlacement (&out)[kLinkCount]);

// The part of a link row repainted when the mouse enters or leaves it. The
// design moves the left edge right by one icon width on entering and left by
// one icon width on leaving.
RECT LinkEnterRepaintRect(const RECT& row, int iconWidth);
RECT LinkLeaveRepaintRect(const RECT& row, int iconWidth);

} // namespace ThumbnailGeometry

/*
 * Computes the thumbnail grid and the empty view's link rows by plain arithmetic. LayoutForWidth
 * produces the CellLayout that the scroll size, cell, hit test and visible range functions take,
 * so all of them must be given the same layout to agree. Items run left to right and then down,
 * and zero columns means that nothing is placed or hit.
 */
#include "ui/thumbnail/ThumbnailGeometry.h"

#include <algorithm>
#include <vector>

namespace ThumbnailGeometry {

CellLayout LayoutForWidth(int clientWidth, const CellLayout& previous) {
    CellLayout layout = previous;
    layout.columns = clientWidth > 0 ? clientWidth / kMinCellWidth : 0;
    // A width of 700 gives 3 columns of 233 pixels; the pixel left over stays unused at the right.
    if (layout.columns > 0) {
        // The spare width is shared out, so cells are at least 216 wide.
        layout.cellWidth = clientWidth / layout.columns;
        layout.cellHeight = kCellHeight;
    }
    return layout;
}

SIZE ScrollSize(const CellLayout& layout, int count) {
    if (layout.columns <= 0)
        return SIZE{0, 0};
    // Rounds up to whole rows: 7 items in 3 columns make (7 + 2) / 3 = 3 rows.
    const int rows = (std::max(count, 0) + layout.columns - 1) / layout.columns;
    return SIZE{layout.columns * layout.cellWidth, rows * layout.cellHeight};
}

RECT CellRect(const CellLayout& layout, int index) {
    if (layout.columns <= 0 || index < 0)
        return RECT{0, 0, 0, 0};
    // Index 4 in 3 columns of 233 is column 1, row 1, so the cell starts at (233, 270).
    const int left = (index % layout.columns) * layout.cellWidth;
    const int top = (index / layout.columns) * layout.cellHeight;
    return RECT{left, top, left + layout.cellWidth, top + layout.cellHeight};
}

int ItemFromPoint(const CellLayout& layout, int count, POINT point) {
    if (layout.columns <= 0 || layout.cellWidth <= 0 || layout.cellHeight <= 0)
        return -1;
    // Division truncates towards zero, so a point just left of or above the grid would otherwise
    // hit column or row 0.
    if (point.x < 0 || point.y < 0)
        return -1;
    const int column = point.x / layout.cellWidth;
    const int row = point.y / layout.cellHeight;
    if (column >= layout.columns)
        return -1;
    // Computed in a wider type so that a point far down cannot overflow before the comparison with
    // count.
    const long long index = static_cast<long long>(row) * layout.columns + column;
    return index < count ? static_cast<int>(index) : -1;
}

ItemRange VisibleItems(const CellLayout& layout, int count, const RECT& visible) {
    ItemRange range;
    if (layout.columns <= 0 || layout.cellHeight <= 0 || count <= 0 ||
        visible.bottom <= visible.top || visible.right <= visible.left)
        return range;
    const int firstRow = std::max(visible.top, 0) / layout.cellHeight;
    // Rows whose top lies above the visible bottom edge.
    const int lastRow = (visible.bottom - 1) / layout.cellHeight;
    // A bottom of 0 or less would also truncate to row 0 and report the first row as visible.
    if (visible.bottom <= 0)
        return range;
    // With 3 columns, rows 1 to 2 give items 3 up to 9, cut to count; a view below the last item
    // gives an empty range.
    range.first = std::min(firstRow * layout.columns, count);
    range.last = std::min((lastRow + 1) * layout.columns, count);
    if (range.last < range.first)
        range.last = range.first;
    return range;
}

RECT PictureRect(int cellWidth, int thumbnailWidth, int thumbnailHeight) {
    const int left = (cellWidth - thumbnailWidth) / 2;
    const int top = (kThumbnailBox - thumbnailHeight) / 2 + kPictureTop;
    return RECT{left, top, left + thumbnailWidth, top + thumbnailHeight};
}

int WheelScrollPosition(int position, short wheelDistance, int maximum) {
    const int moved = wheelDistance < 0 ? position + kWheelStep : position - kWheelStep;
    // std::clamp needs an upper bound not below the lower one, hence the guard against a negative
    // maximum.
    return std::clamp(moved, 0, std::max(maximum, 0));
}

void PlaceLinks(const LinkInput (&links)[kLinkCount], SIZE iconSize, int clientWidth,
                int inviteTextWidth, LinkPlacement (&out)[kLinkCount]) {
    const int x0 = (clientWidth - inviteTextWidth) / 2 + 2 * iconSize.cx;
    int y = kFirstLinkY;
    for (int i = 0; i < kLinkCount; ++i) {
        out[i] = LinkPlacement{};
        if (!links[i].shown)
            continue;
        // Only shown links advance y, so hidden ones leave no gap; the first shown row is at 74 +
        // 50 = 124.
        y += kLinkStep;
        const int textWidth = links[i].textSize.cx;
        const int textHeight = links[i].textSize.cy;
        const int rowHeight = std::max(iconSize.cy, textHeight);
        out[i].rect = RECT{x0, y, x0 + 2 * iconSize.cx + textWidth, y + rowHeight};
        out[i].textOrigin = POINT{x0 + 2 * iconSize.cx, y + (rowHeight - textHeight) / 2};
        out[i].iconOrigin = POINT{x0, y + (rowHeight - iconSize.cy) / 2};
    }
}

CString FitNameLine(const CString& name, int cellWidth,
                    const std::function<int(const CString&)>& textWidth) {
    static const char kEllipsis[] = "\xE2\x80\xA6"; // U+2026
    // The shadow is drawn one pixel beside the text.
    const int room = cellWidth - 2 * kLabelMargin - 1;
    if (textWidth(name) <= room)
        return name;
    // Cut only where a character starts, so no UTF-8 sequence is split.
    std::vector<int> starts;
    const char* bytes = name.GetString();
    for (int i = 0; i < name.GetLength(); ++i) {
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    }
    // The longest head that fits with the ellipsis (widths grow with length).
    int low = 0;
    // The whole name is known not to fit, so at least its last character goes. starts[n] is the
    // byte length of the first n characters.
    int high = static_cast<int>(starts.size()) - 1;
    while (low < high) {
        // Rounded up, because with low and high adjacent a mid equal to low would never end the
        // loop.
        const int mid = (low + high + 1) / 2;
        if (textWidth(name.Left(starts[mid]) + kEllipsis) <= room)
            low = mid;
        else
            high = mid - 1;
    }
    // If not even one character fits, low stays 0 and the ellipsis stands alone.
    const int keep = starts.empty() ? 0 : starts[low];
    return name.Left(keep) + kEllipsis;
}

RECT LinkEnterRepaintRect(const RECT& row, int iconWidth) {
    RECT r = row;
    r.left += iconWidth;
    return r;
}

RECT LinkLeaveRepaintRect(const RECT& row, int iconWidth) {
    RECT r = row;
    r.left -= iconWidth;
    return r;
}

} // namespace ThumbnailGeometry

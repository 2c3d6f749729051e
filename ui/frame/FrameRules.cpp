/*
 * Computes sizes, values and texts for the frame from the arguments alone, with no window or
 * stored state involved. The sizing rule picks one or two of four helpers from the dragged side,
 * and a helper moves one edge while the opposite edge stays where it is.
 */
#include "ui/frame/FrameRules.h"

#include "WinUser.h"
#include "ui/setup/SetupRules.h"

#include <algorithm>

namespace FrameRules {

namespace {

// With top 200, bottom 600 and a minimum of 520, the height of 400 is too small, so top becomes
// 80.
void LimitTop(RECT& r, int minHeight) {
    if (r.bottom - r.top < minHeight)
        r.top = r.bottom - minHeight;
}
void LimitBottom(RECT& r, int minHeight) {
    if (r.bottom - r.top < minHeight)
        r.bottom = r.top + minHeight;
}
void LimitLeft(RECT& r, int minWidth) {
    if (r.right - r.left < minWidth)
        r.left = r.right - minWidth;
}
void LimitRight(RECT& r, int minWidth) {
    if (r.right - r.left < minWidth)
        r.right = r.left + minWidth;
}

} // namespace

void ApplyMinimumTrackingSize(UINT side, RECT& rect, int minWidth, int minHeight) {
    switch (side) {
    case WMSZ_BOTTOM:
        LimitBottom(rect, minHeight);
        break;
    case WMSZ_TOP:
        LimitTop(rect, minHeight);
        break;
    case WMSZ_LEFT:
        LimitLeft(rect, minWidth);
        break;
    case WMSZ_RIGHT:
        LimitRight(rect, minWidth);
        break;
    case WMSZ_TOPLEFT:
        LimitTop(rect, minHeight);
        LimitLeft(rect, minWidth);
        break;
    case WMSZ_TOPRIGHT:
        LimitTop(rect, minHeight);
        LimitRight(rect, minWidth);
        break;
    case WMSZ_BOTTOMLEFT:
        LimitBottom(rect, minHeight);
        LimitLeft(rect, minWidth);
        break;
    case WMSZ_BOTTOMRIGHT:
        LimitBottom(rect, minHeight);
        LimitRight(rect, minWidth);
        break;
    // Any other side value leaves the rectangle as proposed.
    default:
        break;
    }
}

// "50" and an empty text both give 160; "800" gives 800.
int DimensionFromText(const char* text) {
    return std::max(SetupRules::NumberFromDigits(text), kSmallestDimension);
}

// Position 10 with delta 1 makes 11, which is cut back to 10.
int QualityAfterDelta(int position, int delta) {
    return std::clamp(position + delta, 1, 10);
}

CString FileCountText(int count) {
    CString text;
    text.Format("\t添付ファイル数 %d", count);
    return text;
}

CString TotalSizeText(int totalBytes) {
    CString text;
    text.Format("\t合計サイズ %d Kbytes", totalBytes / 1024);
    return text;
}

} // namespace FrameRules

// The main frame's small rules as plain functions: the minimum tracking size
// while the user drags an edge, the resize bar's value rules and the texts of
// the two status bar indicators.
#pragma once

#include "CString.h"
#include "WinTypes.h"

namespace FrameRules {

constexpr int kMinimumHeight = 520;
constexpr int kSmallestDimension = 160;

// Corrects the proposed window rectangle for the dragged side (WMSZ_*) so that
// it is at least minWidth x minHeight: the edge being dragged moves back.
void ApplyMinimumTrackingSize(UINT side, RECT& rect, int minWidth, int minHeight);

// Width or height value from the edit's text: its leading digits as a decimal
// number (0 when there are none), at least 160.
int DimensionFromText(const char* text);

// The quality step after an up-down change, kept within 1..10.
int QualityAfterDelta(int position, int delta);

// "\t添付ファイル数 %d" and "\t合計サイズ %d Kbytes" (bytes / 1024, rounded down).
CString FileCountText(int count);
CString TotalSizeText(int totalBytes);

} // namespace FrameRules

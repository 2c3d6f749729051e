// Separable resampling in linear light: Lanczos-3 on reducing axes (support widened by the
// reduction, so every source pixel contributes), Catmull-Rom on enlarging axes.
#pragma once

#include "common/Image.h"

namespace ik5 {

// Scales `in` to width x height (same channel count). Reports 0-100 through `progress`;
// false when abandoned or out of memory.
bool Resample(const Pixmap& in, int width, int height, Progress& progress, Pixmap& out);

} // namespace ik5

/*
 * Computes pixel sizes with integer arithmetic. The CSetupInfo overload of ComputeResizedSize only
 * converts the settings and hands over to the CPhotoJobSettings one, so both give the same
 * numbers. ThumbnailSize and the two-sided resize share FitSize, whose result can round down to 0,
 * so both clamp it afterwards.
 */
#include "photo/PhotoSize.h"

#include "WinBase.h"
#include "settings/SetupInfo.h"

#include <utility>

SIZE FitSize(int width, int height, int boxWidth, int boxHeight) {
    SIZE result{boxWidth, MulDiv(height, boxWidth, width)};
    // For 1000x2000 in a 560x560 box the width fit gives 560x1120, too tall, so the height fit
    // gives 280x560.
    if (result.cy > boxHeight) {
        result.cx = MulDiv(width, boxHeight, height);
        result.cy = boxHeight;
    }
    return result;
}

CPhotoJobSettings JobSettingsOf(const CSetupInfo& s) {
    CPhotoJobSettings job;
    job.Width = s.Width != 0;
    job.Height = s.Height != 0;
    job.Expand = s.Expand != 0;
    job.OriginalImage = s.OriginalImage != 0;
    job.WidthValue = s.WidthValue;
    job.HeightValue = s.HeightValue;
    job.Quality = s.Quality;
    return job;
}

SIZE ComputeResizedSize(const CSetupInfo& s, int width, int height, int rotation) {
    return ComputeResizedSize(JobSettingsOf(s), width, height, rotation);
}

SIZE ComputeResizedSize(const CPhotoJobSettings& s, int width, int height, int rotation) {
    int w = width;
    int h = height;
    // Odd quarter turns swap the sides first, so the width and height limits apply to the turned
    // photo.
    if (rotation == 1 || rotation == 3)
        std::swap(w, h);
    SIZE size{w, h};
    // With both limits on, one side over its limit is enough to fit the photo; without Expand, a
    // photo within the active limits keeps its size.
    if (s.Width && s.Height && (s.Expand || w > s.WidthValue || h > s.HeightValue))
        size = FitSize(w, h, s.WidthValue, s.HeightValue);
    else if (s.Width && (s.Expand || w > s.WidthValue))
        size = SIZE{s.WidthValue, MulDiv(h, s.WidthValue, w)};
    else if (s.Height && (s.Expand || h > s.HeightValue))
        size = SIZE{MulDiv(w, s.HeightValue, h), s.HeightValue};
    size.cx = AtLeastOne(size.cx);
    size.cy = AtLeastOne(size.cy);
    return size;
}

SIZE ThumbnailSize(int width, int height) {
    const SIZE box = FitSize(width, height, kThumbnailBox, kThumbnailBox);
    return SIZE{AtLeastOne(box.cx), AtLeastOne(box.cy)};
}

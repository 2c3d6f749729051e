// The size arithmetic of a photo: what the resized image and its thumbnail
// measure, by the size rules of the settings. Plain values, no file and no
// image, shared by the photo item and the pipeline job.
#pragma once

#include "WinTypes.h"

class CSetupInfo;

// The size rules and encoding settings a pipeline job needs, copied from the settings.
struct CPhotoJobSettings {
    bool Width = true;
    bool Height = true;
    bool Expand = false;
    bool OriginalImage = false;
    int WidthValue = 560;
    int HeightValue = 560;
    int Quality = 7;
};

// What a pipeline job needs of the settings.
CPhotoJobSettings JobSettingsOf(const CSetupInfo& settings);

// The largest thumbnail, both ways; the thumbnail view's cells are built around it.
constexpr int kThumbnailBox = 200;

// A scaled dimension never drops to 0: a very thin photo still gets a one-pixel side.
inline int AtLeastOne(int value) {
    return value < 1 ? 1 : value;
}

// Fits width x height into the box keeping the aspect ratio: the box width
// first, the box height when the first fit is too tall (MulDiv rounding).
SIZE FitSize(int width, int height, int boxWidth, int boxHeight);

// The final (rotated) size of the resized image of a width x height source
// turned by rotation quarter turns, by the size rules of the settings.
SIZE ComputeResizedSize(const CSetupInfo& settings, int width, int height, int rotation);
SIZE ComputeResizedSize(const CPhotoJobSettings& settings, int width, int height, int rotation);

// The thumbnail of a width x height image: fitted into the thumbnail box (small
// images are enlarged to it), at least one pixel each way.
SIZE ThumbnailSize(int width, int height);

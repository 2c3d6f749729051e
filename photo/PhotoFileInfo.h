// One image file of a photo item: its path and what the imaging library reports
// about it.
#pragma once

#include "CString.h"

class CPhotoFileInfo {
public:
    CString Path;
    int Width = 0;
    int Height = 0;
    int Size = 0; // bytes
};

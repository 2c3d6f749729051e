// How the GUI layer lets IK5ImageOut draw: it registers, through IK5PRINT's IK5SetDrawProc,
// a function that draws tightly packed 8-bit gray (1 channel) or RGB (3 channels) pixels
// scaled into a rectangle of a device context and returns non-zero when it drew.
#pragma once

#include "IK5.h"

extern "C" {
using IK5DrawProc = BOOL (*)(HDC dc, const BYTE* pixels, int width, int height, int stride,
                             int channels, const RECT* destination);
using PFN_IK5SetDrawProc = void (*)(IK5DrawProc draw);
}

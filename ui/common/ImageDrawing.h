// Lets the imaging library's IK5ImageOut draw into the program's device
// contexts: IK5PRINT hands over 8-bit gray or RGB pixels, and this draws them
// scaled into the destination rectangle with StretchDIBits.
#pragma once

#include "WinTypes.h"

// Registers the drawing function with the loaded IK5PRINT library; false when
// the library or its registration entry point is not there.
bool ConnectImageDrawing();
// Unregisters it and lets go of the library; call before the library is freed.
void DisconnectImageDrawing();

// The drawing function itself: pixels of width x height, rows `stride` bytes
// apart, 1 (gray) or 3 (RGB) channels.
BOOL DrawImagePixels(HDC dc, const BYTE* pixels, int width, int height, int stride, int channels,
                     const RECT* destination);

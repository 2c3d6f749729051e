// Declarations of the entry points for code linked directly against the IK5 libraries (their
// own tests and benchmarks). The program binds them by name at run time instead.
#pragma once

#include "IK5.h"
#include "IK5Draw.h"

extern "C" {
IK5FileLoadFn IK5FileLoad;
IK5FileTypeFn IK5FileType;
IK5ResizeFn IK5Resize;
IK5RotationFn IK5Rotation;
IK5ConvertColorFn IK5ConvertColor;
IK5JpegFileSaveFn IK5JpegFileSave;
IK5FreeMemoryFn IK5FreeMemory;
IK5ImageOutFn IK5ImageOut;
IK5GetImageTypeFn IK5GetImageType;
IK5SetPixelLimitFn IK5SetPixelLimit;
void IK5SetDrawProc(IK5DrawProc draw);
}

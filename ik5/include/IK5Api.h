// Declarations of the entry points for code linked directly against the IK5 libraries (their
// own tests and benchmarks). The program binds them by name at run time instead.
#pragma once

#include "IK5.h"
#include "IK5Draw.h"

extern "C" {
IK5HANDLE IK5FileLoad(LPCSTR path, int flags, IK5PROGRESSPROC progress, int reserved1,
                      int reserved2, int reserved3);
BOOL IK5FileType(LPCSTR path, int flags, IK5FILEINFO* info);
IK5IMAGE IK5Resize(const IK5IMAGE* image, int width, int height, int mode,
                   IK5PROGRESSPROC progress, int reserved1, int reserved2, int reserved3);
IK5IMAGE IK5Rotation(const IK5IMAGE* image, int angle, int reserved1, int reserved2,
                     int reserved3, int reserved4, int reserved5, int reserved6, int reserved7,
                     IK5PROGRESSPROC progress, int reserved8, int reserved9, int reserved10);
IK5HANDLE IK5ConvertColor(IK5HANDLE image, int bitsPerPixel, int mode, int reserved1,
                          int reserved2, int reserved3, int reserved4, int reserved5,
                          int reserved6);
BOOL IK5JpegFileSave(LPCSTR path, IK5HANDLE image, int flags, int quality, int reserved1,
                     LPCSTR comment, IK5PROGRESSPROC progress, int reserved2, int reserved3,
                     int reserved4);
BOOL IK5FreeMemory(IK5HANDLE image);
BOOL IK5ImageOut(HDC dc, IK5HANDLE image, const RECT* destination, int mode);
BOOL IK5GetImageType(IK5HANDLE image, IK5IMAGEINFO* info);
void IK5SetDrawProc(IK5DrawProc draw);
}

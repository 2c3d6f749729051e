// The imaging library as the program sees it: LoadIK5Library loads IK5COM, IK5FILE, IK5PRINT
// and IK5EFFECT in that order and binds the entry points by name; FreeIK5Library frees the
// four libraries in the same order. A library that does not load, or a name it does not
// export, leaves its entry point null, and calling a null entry point through the functions
// below behaves as a failing call: no image, result 0, nothing drawn.
#pragma once

#include "IK5.h"

struct IK5EntryPoints {
    PFN_IK5FileLoad FileLoad = nullptr;
    PFN_IK5FileType FileType = nullptr;
    PFN_IK5Resize Resize = nullptr;
    PFN_IK5Rotation Rotation = nullptr;
    PFN_IK5ConvertColor ConvertColor = nullptr;
    PFN_IK5JpegFileSave JpegFileSave = nullptr;
    PFN_IK5FreeMemory FreeMemory = nullptr;
    PFN_IK5ImageOut ImageOut = nullptr;
    PFN_IK5GetImageType GetImageType = nullptr;
};

// The bound entry points (all null before LoadIK5Library and after FreeIK5Library).
extern IK5EntryPoints IK5Entry;

// True when all four libraries loaded and every entry point was bound.
BOOL LoadIK5Library();
void FreeIK5Library();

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

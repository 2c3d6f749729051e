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

// The entry points through the bound pointers (types and arguments in IK5.h).
IK5FileLoadFn IK5FileLoad;
IK5FileTypeFn IK5FileType;
IK5ResizeFn IK5Resize;
IK5RotationFn IK5Rotation;
IK5ConvertColorFn IK5ConvertColor;
IK5JpegFileSaveFn IK5JpegFileSave;
IK5FreeMemoryFn IK5FreeMemory;
IK5ImageOutFn IK5ImageOut;
IK5GetImageTypeFn IK5GetImageType;

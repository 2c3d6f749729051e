// The imaging library as the program sees it: LoadIK5Library loads IK5COM, IK5FILE, IK5PRINT
// and IK5EFFECT in that order and binds the entry points by name; FreeIK5Library frees the
// four libraries in the same order. A library that does not load, or a name it does not
// export, leaves its entry point null, and calling a null entry point through the callers
// below behaves as a failing call: no image, result 0, nothing drawn.
#pragma once

#include "IK5.h"

// Every entry point the program binds, with the library that exports it: the one list from
// which the bound pointers, the binding and the callers are made.
#define IK5_ENTRY_POINTS(X)                                                                        \
    X(FileLoad, FILE_)                                                                             \
    X(FileType, FILE_)                                                                             \
    X(Resize, EFFECT)                                                                              \
    X(Rotation, EFFECT)                                                                            \
    X(ConvertColor, EFFECT)                                                                        \
    X(JpegFileSave, FILE_)                                                                         \
    X(FreeMemory, COM)                                                                             \
    X(ImageOut, PRINT)                                                                             \
    X(GetImageType, COM)                                                                           \
    X(SetPixelLimit, COM)

struct IK5EntryPoints {
#define IK5_ENTRY_MEMBER(name, library) IK5##name##Fn* name = nullptr;
    IK5_ENTRY_POINTS(IK5_ENTRY_MEMBER)
#undef IK5_ENTRY_MEMBER
};

// The bound entry points (all null before LoadIK5Library and after FreeIK5Library).
extern IK5EntryPoints IK5Entry;

// True when all four libraries loaded and every entry point was bound.
BOOL LoadIK5Library();
void FreeIK5Library();

// A caller of one bound entry point with the entry point's own parameter types; a null entry
// point answers the result type's zero (no image, FALSE, 0).
template <typename Fn, Fn* IK5EntryPoints::*Member> struct IK5Caller;
template <typename R, typename... P, R (*IK5EntryPoints::*Member)(P...)>
struct IK5Caller<R(P...), Member> {
    R operator()(P... args) const {
        auto* entry = IK5Entry.*Member;
        return entry ? entry(args...) : R{};
    }
};

// The entry points through the bound pointers, called as functions (types and arguments in
// IK5.h): IK5FileLoad, IK5FileType, IK5Resize, ...
#define IK5_ENTRY_CALLER(name, library)                                                            \
    inline constexpr IK5Caller<IK5##name##Fn, &IK5EntryPoints::name> IK5##name{};
IK5_ENTRY_POINTS(IK5_ENTRY_CALLER)
#undef IK5_ENTRY_CALLER

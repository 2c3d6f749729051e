// Run-time binding of the imaging library.
#include "photo/IK5Library.h"

#include "WinBase.h"

IK5EntryPoints IK5Entry;

namespace {

// Load order, which is also the order in which the libraries are freed.
const char* const kLibraryNames[] = {"IK5COM.DLL", "IK5FILE.DLL", "IK5PRINT.DLL", "IK5EFFECT.DLL"};
enum { COM, FILE_, PRINT, EFFECT, LIBRARY_COUNT };
HMODULE g_modules[LIBRARY_COUNT] = {};

template <typename Fn> bool Bind(HMODULE module, const char* name, Fn& entry) {
    entry = module ? reinterpret_cast<Fn>(GetProcAddress(module, name)) : nullptr;
    return entry != nullptr;
}

} // namespace

BOOL LoadIK5Library() {
    FreeIK5Library();
    bool all = true;
    for (int i = 0; i < LIBRARY_COUNT; ++i) {
        g_modules[i] = LoadLibrary(kLibraryNames[i]);
        all = g_modules[i] != nullptr && all;
    }
    all = Bind(g_modules[FILE_], "IK5FileLoad", IK5Entry.FileLoad) && all;
    all = Bind(g_modules[FILE_], "IK5FileType", IK5Entry.FileType) && all;
    all = Bind(g_modules[EFFECT], "IK5Resize", IK5Entry.Resize) && all;
    all = Bind(g_modules[EFFECT], "IK5Rotation", IK5Entry.Rotation) && all;
    all = Bind(g_modules[EFFECT], "IK5ConvertColor", IK5Entry.ConvertColor) && all;
    all = Bind(g_modules[FILE_], "IK5JpegFileSave", IK5Entry.JpegFileSave) && all;
    all = Bind(g_modules[COM], "IK5FreeMemory", IK5Entry.FreeMemory) && all;
    all = Bind(g_modules[PRINT], "IK5ImageOut", IK5Entry.ImageOut) && all;
    all = Bind(g_modules[COM], "IK5GetImageType", IK5Entry.GetImageType) && all;
    return all ? TRUE : FALSE;
}

void FreeIK5Library() {
    IK5Entry = IK5EntryPoints{};
    for (HMODULE& module : g_modules) {
        if (module)
            FreeLibrary(module);
        module = nullptr;
    }
}

IK5HANDLE IK5FileLoad(LPCSTR path, int flags, IK5PROGRESSPROC progress, int reserved1,
                      int reserved2, int reserved3) {
    return IK5Entry.FileLoad
               ? IK5Entry.FileLoad(path, flags, progress, reserved1, reserved2, reserved3)
               : 0;
}

BOOL IK5FileType(LPCSTR path, int flags, IK5FILEINFO* info) {
    return IK5Entry.FileType ? IK5Entry.FileType(path, flags, info) : FALSE;
}

IK5IMAGE IK5Resize(const IK5IMAGE* image, int width, int height, int mode, IK5PROGRESSPROC progress,
                   int reserved1, int reserved2, int reserved3) {
    return IK5Entry.Resize ? IK5Entry.Resize(image, width, height, mode, progress, reserved1,
                                             reserved2, reserved3)
                           : IK5IMAGE{};
}

IK5IMAGE IK5Rotation(const IK5IMAGE* image, int angle, int reserved1, int reserved2, int reserved3,
                     int reserved4, int reserved5, int reserved6, int reserved7,
                     IK5PROGRESSPROC progress, int reserved8, int reserved9, int reserved10) {
    return IK5Entry.Rotation ? IK5Entry.Rotation(image, angle, reserved1, reserved2, reserved3,
                                                 reserved4, reserved5, reserved6, reserved7,
                                                 progress, reserved8, reserved9, reserved10)
                             : IK5IMAGE{};
}

IK5HANDLE IK5ConvertColor(IK5HANDLE image, int bitsPerPixel, int mode, int reserved1, int reserved2,
                          int reserved3, int reserved4, int reserved5, int reserved6) {
    return IK5Entry.ConvertColor
               ? IK5Entry.ConvertColor(image, bitsPerPixel, mode, reserved1, reserved2, reserved3,
                                       reserved4, reserved5, reserved6)
               : 0;
}

BOOL IK5JpegFileSave(LPCSTR path, IK5HANDLE image, int flags, int quality, int reserved1,
                     LPCSTR comment, IK5PROGRESSPROC progress, int reserved2, int reserved3,
                     int reserved4) {
    return IK5Entry.JpegFileSave
               ? IK5Entry.JpegFileSave(path, image, flags, quality, reserved1, comment, progress,
                                       reserved2, reserved3, reserved4)
               : FALSE;
}

BOOL IK5FreeMemory(IK5HANDLE image) {
    return IK5Entry.FreeMemory ? IK5Entry.FreeMemory(image) : FALSE;
}

BOOL IK5ImageOut(HDC dc, IK5HANDLE image, const RECT* destination, int mode) {
    return IK5Entry.ImageOut ? IK5Entry.ImageOut(dc, image, destination, mode) : FALSE;
}

BOOL IK5GetImageType(IK5HANDLE image, IK5IMAGEINFO* info) {
    return IK5Entry.GetImageType ? IK5Entry.GetImageType(image, info) : FALSE;
}

#include "ui/common/ImageDrawing.h"

#include "IK5Draw.h"
#include "WinBase.h"
#include "WinGdi.h"

#include <vector>

namespace {

HMODULE PrintLibrary = nullptr;

PFN_IK5SetDrawProc SetDrawProc() {
    return PrintLibrary ? reinterpret_cast<PFN_IK5SetDrawProc>(
                              GetProcAddress(PrintLibrary, "IK5SetDrawProc"))
                        : nullptr;
}

} // namespace

BOOL DrawImagePixels(HDC dc, const BYTE* pixels, int width, int height, int stride, int channels,
                     const RECT* destination) {
    if (!dc || !pixels || !destination || width <= 0 || height <= 0 ||
        (channels != 1 && channels != 3))
        return FALSE;
    // 32-bit top-down rows for the device: blue, green, red, unused.
    std::vector<BYTE> bits(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        const BYTE* in = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
        BYTE* out = bits.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x, in += channels, out += 4) {
            out[0] = channels == 3 ? in[2] : in[0];
            out[1] = channels == 3 ? in[1] : in[0];
            out[2] = in[0];
            out[3] = 0;
        }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, HALFTONE);
    return StretchDIBits(dc, destination->left, destination->top,
                         destination->right - destination->left,
                         destination->bottom - destination->top, 0, 0, width, height, bits.data(),
                         &info, DIB_RGB_COLORS, SRCCOPY) > 0;
}

bool ConnectImageDrawing() {
    if (!PrintLibrary)
        PrintLibrary = LoadLibrary("IK5PRINT.DLL");
    PFN_IK5SetDrawProc set = SetDrawProc();
    if (!set)
        return false;
    set(&DrawImagePixels);
    return true;
}

void DisconnectImageDrawing() {
    if (PFN_IK5SetDrawProc set = SetDrawProc())
        set(nullptr);
    if (PrintLibrary)
        FreeLibrary(PrintLibrary);
    PrintLibrary = nullptr;
}

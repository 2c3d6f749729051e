/*
 * Converts gray or RGB rows to 32-bit rows, stretches them onto a device context, and registers
 * that drawing function with IK5PRINT.DLL as a callback. The library handle is shared state:
 * ConnectImageDrawing fills it, SetDrawProc looks up the registration entry through it, and
 * DisconnectImageDrawing frees and clears it so that a later connect loads the library again.
 */
#include "ui/common/ImageDrawing.h"

#include "IK5Draw.h"
#include "WinBase.h"
#include "WinGdi.h"
#include "WinUser.h"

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
    // The part of the picture to convert, and where it goes. Unscaled, only the
    // part inside the clipping box is drawn: a large photo in a small window
    // (the preview) then costs the window's pixels, not the photo's.
    RECT source{0, 0, width, height};
    RECT target = *destination;
    const int targetWidth = destination->right - destination->left;
    const int targetHeight = destination->bottom - destination->top;
    RECT box{};
    if (targetWidth == width && targetHeight == height && GetClipBox(dc, &box) != ERROR) {
        RECT visible{};
        if (!IntersectRect(&visible, destination, &box))
            return TRUE; // nothing of it can be seen
        target = visible;
        // Clipped coordinates minus the destination's corner give picture coordinates: a 1000 x
        // 800 picture placed at (10, 20) and clipped to (100, 100)-(300, 200) yields source (90,
        // 80)-(290, 180), so 200 x 100 pixels are converted.
        source = RECT{visible.left - destination->left, visible.top - destination->top,
                      visible.right - destination->left, visible.bottom - destination->top};
    }
    const int partWidth = source.right - source.left;
    const int partHeight = source.bottom - source.top;
    // 32-bit top-down rows for the device: blue, green, red, unused.
    std::vector<BYTE> bits(static_cast<size_t>(partWidth) * static_cast<size_t>(partHeight) * 4);
    for (int y = 0; y < partHeight; ++y) {
        // Stepping by stride skips any padding at the end of a row.
        const BYTE* in = pixels +
                         static_cast<size_t>(source.top + y) * static_cast<size_t>(stride) +
                         static_cast<size_t>(source.left) * static_cast<size_t>(channels);
        BYTE* out = bits.data() + static_cast<size_t>(y) * static_cast<size_t>(partWidth) * 4;
        for (int x = 0; x < partWidth; ++x, in += channels, out += 4) {
            // Gray repeats its one byte in all three colours; RGB is reversed into the blue,
            // green, red order of a DIB.
            out[0] = channels == 3 ? in[2] : in[0];
            out[1] = channels == 3 ? in[1] : in[0];
            out[2] = in[0];
            out[3] = 0;
        }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = partWidth;
    // A negative height marks the rows as top-down; with a positive one the picture would appear
    // upside down.
    info.bmiHeader.biHeight = -partHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, HALFTONE);
    return StretchDIBits(dc, target.left, target.top, target.right - target.left,
                         target.bottom - target.top, 0, 0, partWidth, partHeight, bits.data(),
                         &info, DIB_RGB_COLORS, SRCCOPY) > 0;
}

bool ConnectImageDrawing() {
    // A repeated call reuses the handle, so the single FreeLibrary in DisconnectImageDrawing
    // balances the load.
    if (!PrintLibrary)
        PrintLibrary = LoadLibrary("IK5PRINT.DLL");
    PFN_IK5SetDrawProc set = SetDrawProc();
    if (!set)
        return false;
    set(&DrawImagePixels);
    return true;
}

void DisconnectImageDrawing() {
    // The callback is withdrawn while the library is still loaded, since the entry point is
    // reached through its handle.
    if (PFN_IK5SetDrawProc set = SetDrawProc())
        set(nullptr);
    if (PrintLibrary)
        FreeLibrary(PrintLibrary);
    PrintLibrary = nullptr;
}

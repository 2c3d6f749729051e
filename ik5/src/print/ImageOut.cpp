// The IK5PRINT entry point. Drawing into a device context belongs to the GUI layer, which
// registers a drawing function here; until one is registered nothing is drawn and the call
// fails.
#include "IK5Draw.h"
#include "common/Image.h"

namespace {
IK5DrawProc g_draw = nullptr;
}

IK5_EXPORT void IK5SetDrawProc(IK5DrawProc draw) {
    g_draw = draw;
}

IK5_EXPORT BOOL IK5ImageOut(HDC dc, IK5HANDLE handle, const RECT* destination, int) {
    try {
        using namespace ik5;
        Image* image = FindImage(handle);
        if (!dc || !image || !destination || !g_draw)
            return FALSE;
        if (destination->right <= destination->left || destination->bottom <= destination->top)
            return FALSE;
        Progress progress(nullptr);
        if (!image->Materialize(progress))
            return FALSE;
        const Pixmap& p = image->pixels;
        return g_draw(dc, p.data.data(), p.width, p.height, int(p.Stride()), p.channels,
                      destination);
    } catch (...) {
        return FALSE;
    }
}

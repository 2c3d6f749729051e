// Internal parts not written yet.
#include "GuiInternal.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
HICON FindIconResource(UINT id) { return nullptr; }
HBITMAP FindBitmapResource(UINT id) { return nullptr; }
namespace gui {
void AttachMenuBar(Window* w) {}
}

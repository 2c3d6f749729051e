// Internal parts not written yet.
#include "GuiInternal.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
HICON FindIconResource(UINT id) { return nullptr; }
HBITMAP FindBitmapResource(UINT id) { return nullptr; }
namespace gui {
void RegisterSystemClasses() {}
std::unique_ptr<ControlBase> MakeControl(ControlKind kind, HWND hwnd, DWORD style) { return nullptr; }
LRESULT ControlWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, msg, wParam, lParam); }
void UpdateControlColors(Window* w) {}
void ControlBase::ApplyFont(const QFont& font) {}
void AttachMenuBar(Window* w) {}
void PositionScrollBars(Window* w, const QRect& area) {}
}

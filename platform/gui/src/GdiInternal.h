// GDI objects and device contexts as the layer keeps them: objects in a handle
// table, a DC as a set of attributes drawing on a 32-bit image (a window's
// retained pixels or a memory DC's selected bitmap) through QPainter, with
// single-pixel work (1-pixel lines, frames) done directly so that end points
// and corners are Windows' own.
#pragma once

#include <QPainter>
#include <QPainterPath>

#include "GuiInternal.h"

namespace gui {

struct GdiObject {
    DWORD type = 0;
    bool stock = false;
    int selected = 0; // number of DCs it is selected into
    virtual ~GdiObject() = default;
};
struct PenObject : GdiObject {
    LOGPEN pen{};
};
struct BrushObject : GdiObject {
    LOGBRUSH brush{};
    QImage pattern;
    int sysColor = -1; // a system colour brush follows that colour
};
struct FontObject : GdiObject {
    LOGFONT logFont{};
    QFont font;
};
struct BitmapObject : GdiObject {
    QImage image; // Format_RGB32 (or ARGB32 for a section written by the caller)
    bool monochrome = false;
    SIZE dimension{};
    std::vector<BYTE> dibBits; // CreateDIBSection: the caller's pixels
    int dibBitCount = 0;
    bool dibTopDown = false;
    void SyncFromDib();
    void SyncToDib();
};
struct RegionObject : GdiObject {
    QRegion region;
};

GdiObject* Gdi(HGDIOBJ handle);
template <class T> T* GdiAs(HGDIOBJ handle, DWORD type) {
    GdiObject* o = Gdi(handle);
    return o && o->type == type ? static_cast<T*>(o) : nullptr;
}
HGDIOBJ AddGdi(std::unique_ptr<GdiObject> object);

struct DcState {
    HGDIOBJ pen{}, brush{}, font{}, bitmap{};
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    POINT viewportOrg{};
    POINT windowOrg{};
    POINT brushOrg{};
    POINT current{};
    bool hasClip = false;
    QRegion clip; // device coordinates
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
};

enum class DcKind { Window, Paint, Memory };

struct DeviceContext {
    HDC handle{};
    DcKind kind = DcKind::Memory;
    HWND hwnd{};
    bool whole = false; // GetWindowDC
    QRegion system;     // device area a window DC may draw in
    DcState s;
    std::vector<DcState> saved;
};

DeviceContext* Dc(HDC dc);
// The pixels a DC draws on; null when there are none (a destroyed window).
QImage* DcTarget(DeviceContext* dc);
// The area drawing may touch, in device coordinates.
QRegion DcVisible(DeviceContext* dc);
QPoint DcOffset(const DeviceContext* dc); // logical -> device
void DcBeginPainter(DeviceContext* dc, QPainter& p, bool forPen);
void DcFlush(DeviceContext* dc, const QRect& deviceRect);
QColor PenColor(DeviceContext* dc, const PenObject* pen);
QPainter::CompositionMode RopMode(int rop2, bool* skip, bool* special);
void PlotPixel(DeviceContext* dc, QImage* img, const QRegion& visible, int x, int y, QRgb color);
QFont DcFont(DeviceContext* dc);

struct IconObject {
    QImage image; // ARGB32
    QPoint hotspot;
    bool isIcon = true;
    int shape = -1; // a system cursor's shape
};
IconObject* Icon(HICON icon);

} // namespace gui

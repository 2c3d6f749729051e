// Device contexts: window, client, paint and memory DCs, their attributes, and the
// drawing primitives (lines, shapes, fills, edges, icons, block transfers and
// clipping), pixel for pixel as Windows draws them.
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "GdiInternal.h"

// Emulates Windows GDI device contexts on top of Qt images. A handle resolves through one map to a
// DeviceContext, which holds the current DcState and a stack of saved ones. A typical drawing call
// looks up the context, gets its image from DcTarget, limits painting to DcVisible, shifts logical
// coordinates by DcOffset, draws with QPainter or PlotPixel, and ends with DcFlush. Pens, brushes,
// fonts and bitmaps held by a state carry a selected count, so code that copies, replaces or drops
// a state has to keep those counts balanced. The painter must be finished before DcFlush, because
// the flush passes the image on.
HGDIOBJ StockDefaultBitmap();
HICON SystemIcon(UINT_PTR id);

namespace gui {

namespace {

// Owns the contexts: erasing an entry destroys its DeviceContext, and raw pointers obtained from
// Dc() die with it. Because the map stores unique_ptr, adding other contexts can rehash the table
// without moving existing ones. The function-local static is built on first use, so no start-up
// order matters.
std::unordered_map<HDC, std::unique_ptr<DeviceContext>>& Dcs() {
    static std::unordered_map<HDC, std::unique_ptr<DeviceContext>> dcs;
    return dcs;
}

// One shared 1x1 image that DcTarget hands out when a window has no surface of its own to draw on.
// Callers can then paint as usual instead of handling a missing target.
QImage& Scratch() {
    static QImage img(1, 1, QImage::Format_RGB32);
    return img;
}

// Replaces the handle in a state slot and moves the selected count along with it. The old object
// is uncounted before the new one is counted, so selecting the object already in the slot ends
// where it began, for example 1, then 0, then 1. A handle that Gdi does not resolve is stored but
// not counted.
void Select(DeviceContext* /*dc*/, HGDIOBJ& slot, HGDIOBJ object) {
    if (GdiObject* old = Gdi(slot))
        --old->selected;
    slot = object;
    if (GdiObject* o = Gdi(object))
        ++o->selected;
}

// Creates a context, registers it and fills its slots with stock objects, so drawing and
// SelectObject have something valid to use or return from the start. The map keeps ownership; the
// caller gets only the handle and must have it released later.
HDC NewDc(DcKind kind, HWND hwnd) {
    auto dc = std::make_unique<DeviceContext>();
    HDC h = reinterpret_cast<HDC>(NewHandleValue());
    dc->handle = h;
    dc->kind = kind;
    dc->hwnd = hwnd;
    // Taken before the move, since dc is empty once the map owns the object.
    DeviceContext* raw = dc.get();
    Dcs()[h] = std::move(dc);
    Select(raw, raw->s.pen, GetStockObject(BLACK_PEN));
    Select(raw, raw->s.brush, GetStockObject(WHITE_BRUSH));
    Select(raw, raw->s.font, GetStockObject(SYSTEM_FONT));
    // Only memory contexts draw into a selected bitmap; the other kinds reach their image through
    // the window.
    if (kind == DcKind::Memory)
        Select(raw, raw->s.bitmap, StockDefaultBitmap());
    return h;
}

// Gives back the counts one state holds and clears the slots, so running it twice on the same
// state uncounts nothing twice. It must run before a state is overwritten or erased, otherwise its
// objects stay marked as selected for good.
void ReleaseState(DeviceContext* /*dc*/, DcState& s) {
    for (HGDIOBJ* slot : {&s.pen, &s.brush, &s.font, &s.bitmap})
        if (GdiObject* o = Gdi(*slot)) {
            --o->selected;
            *slot = nullptr;
        }
}

// Companion to a plain copy of a DcState. The copy names the same objects, so each needs one more
// count before either state can be released independently.
void AddRefState(DcState& s) {
    for (HGDIOBJ slot : {s.pen, s.brush, s.font, s.bitmap})
        if (GdiObject* o = Gdi(slot))
            ++o->selected;
}

// Combines a destination pixel with the pen colour under a binary raster operation, for drawing
// that bypasses QPainter. R2_COPYPEN and unknown codes take the default branch and simply store
// the pen colour.
QRgb Rop(int rop, QRgb dst, QRgb pen) {
    DWORD d = dst & 0xFFFFFF, p = pen & 0xFFFFFF, r;
    switch (rop) {
    case R2_BLACK:
        r = 0;
        break;
    case R2_NOTMERGEPEN:
        r = ~(d | p);
        break;
    case R2_MASKNOTPEN:
        r = d & ~p;
        break;
    case R2_NOTCOPYPEN:
        r = ~p;
        break;
    case R2_MASKPENNOT:
        r = p & ~d;
        break;
    case R2_NOT:
        r = ~d;
        break;
    case R2_XORPEN:
        r = d ^ p;
        break;
    case R2_NOTMASKPEN:
        r = ~(d & p);
        break;
    case R2_MASKPEN:
        r = d & p;
        break;
    case R2_NOTXORPEN:
        r = ~(d ^ p);
        break;
    case R2_NOP:
        r = d;
        break;
    case R2_MERGENOTPEN:
        r = d | ~p;
        break;
    case R2_MERGEPENNOT:
        r = p | ~d;
        break;
    case R2_MERGEPEN:
        r = d | p;
        break;
    case R2_WHITE:
        r = 0xFFFFFF;
        break;
    default:
        r = p;
        break;
    }
    // The inversions above also set the top byte, so it is cut off and replaced by full opacity.
    // R2_NOT on 0x00FF00 first gives 0xFFFF00FF; the mask leaves 0xFF00FF and the result is the
    // opaque pixel 0xFFFF00FF.
    return 0xFF000000 | (r & 0xFFFFFF);
}

PenObject* CurrentPen(DeviceContext* dc) {
    return GdiAs<PenObject>(dc->s.pen, OBJ_PEN);
}

// A slot without a usable pen counts as a null pen, so outlines are skipped rather than drawn in a
// fallback colour.
bool PenIsNull(DeviceContext* dc) {
    PenObject* p = CurrentPen(dc);
    return !p || p->pen.lopnStyle == PS_NULL;
}

// Widths of zero or less become 1, which sends such pens through the exact one-pixel path in
// Outline.
int PenWidth(DeviceContext* dc) {
    PenObject* p = CurrentPen(dc);
    return p ? std::max<int>(1, p->pen.lopnWidth.x) : 1;
}

// Turns a brush handle into a Qt brush. The order of the tests matters: the DC brush takes its
// colour from this context, small integers are not objects at all, and only what remains is looked
// up as a brush. On *isNull the callers skip the fill but still report success.
QBrush QtBrush(DeviceContext* dc, HBRUSH handle, bool* isNull) {
    *isNull = false;
    if (handle == GetStockObject(DC_BRUSH))
        return QBrush(ToQColor(dc->s.dcBrushColor));
    UINT_PTR v = reinterpret_cast<UINT_PTR>(handle);
    // Windows lets callers pass a system colour index plus one in place of a brush. COLOR_WINDOW
    // is 5, so the value 6 arrives here and yields GetSysColor(5). The offset keeps index 0
    // distinct from a null handle.
    if (v > 0 && v <= 31)
        return QBrush(ToQColor(GetSysColor(static_cast<int>(v - 1))));
    auto* b = GdiAs<BrushObject>(handle, OBJ_BRUSH);
    if (!b || b->brush.lbStyle == BS_NULL) {
        *isNull = true;
        return QBrush();
    }
    // A pattern brush whose image is null falls through to the solid colour at the end.
    if (b->brush.lbStyle == BS_PATTERN && !b->pattern.isNull())
        return QBrush(b->pattern);
    if (b->brush.lbStyle == BS_HATCHED) {
        // Horizontal is the starting value, so HS_HORIZONTAL and unlisted hatch codes both end up
        // with it.
        Qt::BrushStyle st = Qt::HorPattern;
        switch (b->brush.lbHatch) {
        case HS_VERTICAL:
            st = Qt::VerPattern;
            break;
        case HS_FDIAGONAL:
            st = Qt::FDiagPattern;
            break;
        case HS_BDIAGONAL:
            st = Qt::BDiagPattern;
            break;
        case HS_CROSS:
            st = Qt::CrossPattern;
            break;
        case HS_DIAGCROSS:
            st = Qt::DiagCrossPattern;
            break;
        }
        return QBrush(ToQColor(b->brush.lbColor), st);
    }
    // A brush tied to a system colour looks it up at each use, so it follows later changes to that
    // colour instead of keeping an old value.
    return QBrush(b->sysColor >= 0 ? ToQColor(GetSysColor(b->sysColor))
                                   : ToQColor(b->brush.lbColor));
}

// A 1-pixel line from (x0, y0) towards (x1, y1), leaving out the end point.
void PlotLine(DeviceContext* dc, int x0, int y0, int x1, int y1) {
    QImage* img = DcTarget(dc);
    if (!img)
        return;
    QRegion visible = DcVisible(dc);
    QPoint off = DcOffset(dc);
    QRgb color = PenColor(dc, CurrentPen(dc)).rgb();
    // Bresenham's method in integers, with dx positive and dy negative so one error term serves
    // all directions. From (0,0) to (3,1): dx=3, dy=-1, err=2. It plots (0,0), (1,0) and (2,1),
    // then reaches (3,1) and stops without plotting it.
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0, y = y0;
    // When both ends coincide the loop does not run, so a zero-length line leaves no pixel.
    while (!(x == x1 && y == y1)) {
        // The line is stepped in logical coordinates; PlotPixel expects device coordinates, hence
        // the offset here.
        PlotPixel(dc, img, visible, x + off.x(), y + off.y(), color);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    QRect bounds = QRect(QPoint(std::min(x0, x1), std::min(y0, y1)),
                         QPoint(std::max(x0, x1), std::max(y0, y1)))
                       .translated(off);
    DcFlush(dc, bounds);
}

// Strokes pens wider than one pixel through QPainter, with round caps and joins. The points stay
// logical because DcBeginPainter has already set the translation.
void WideLine(DeviceContext* dc, const QPolygon& points, bool closed) {
    QImage* img = DcTarget(dc);
    if (!img)
        return;
    QPainter p(img);
    DcBeginPainter(dc, p, true);
    QPen pen(PenColor(dc, CurrentPen(dc)), PenWidth(dc), Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    p.setPen(pen);
    // drawPolygon would fill with the painter's brush; without one, only the stroke is drawn and
    // an interior painted earlier survives.
    p.setBrush(Qt::NoBrush);
    if (closed)
        p.drawPolygon(points);
    else
        p.drawPolyline(points);
    p.end();
    // A stroke reaches half its width beyond the points, so a margin of the full width on each
    // side is sure to cover it.
    DcFlush(dc, points.boundingRect()
                    .adjusted(-PenWidth(dc), -PenWidth(dc), PenWidth(dc), PenWidth(dc))
                    .translated(DcOffset(dc)));
}

// Common outline step for lines and polygons: null pens draw nothing, wide pens go to WideLine,
// and one-pixel pens are plotted segment by segment. An open one-pixel line therefore lacks its
// final point, as GDI lines do.
void Outline(DeviceContext* dc, const QPolygon& pts, bool closed) {
    if (PenIsNull(dc) || pts.size() < 2)
        return;
    if (PenWidth(dc) > 1) {
        WideLine(dc, pts, closed);
        return;
    }
    // Each segment omits its end, which the next one plots as its start. For A, B, C the segments
    // plot A, then B, and the closing segment plots C and stops short of A. Plotting a shared
    // vertex twice would cancel it under R2_XORPEN.
    for (int i = 0; i + 1 < pts.size(); ++i)
        PlotLine(dc, pts[i].x(), pts[i].y(), pts[i + 1].x(), pts[i + 1].y());
    if (closed)
        PlotLine(dc, pts.last().x(), pts.last().y(), pts.first().x(), pts.first().y());
}

// Fills a path given in logical coordinates with the selected brush and the current ROP2 mode. It
// draws no border, so shape functions call it first and stroke the outline on top.
void FillPath(DeviceContext* dc, const QPainterPath& path) {
    bool isNull = false;
    QBrush brush = QtBrush(dc, static_cast<HBRUSH>(dc->s.brush), &isNull);
    if (isNull)
        return;
    QImage* img = DcTarget(dc);
    if (!img)
        return;
    QPainter p(img);
    DcBeginPainter(dc, p, false);
    p.setPen(Qt::NoPen);
    p.fillPath(path, brush);
    p.end();
    // toAlignedRect rounds outwards, so partly covered pixels at the rim are included in the
    // update.
    DcFlush(dc, path.boundingRect().toAlignedRect().translated(DcOffset(dc)));
}

// 3-D edge colours: outer and inner, top-left and bottom-right.
void EdgeLine(DeviceContext* dc, QImage* img, const QRegion& vis, QRect r, QRgb tl, QRgb br,
              UINT flags) {
    // Top-left colour: top row without its last pixel, left column without its
    // last pixel; bottom-right colour: bottom row and right column in full.
    if (flags & BF_TOP)
        for (int x = r.left(); x < r.right(); ++x)
            PlotPixel(dc, img, vis, x, r.top(), tl);
    if (flags & BF_LEFT)
        for (int y = r.top(); y < r.bottom(); ++y)
            PlotPixel(dc, img, vis, r.left(), y, tl);
    // With BF_BOTTOM and BF_RIGHT both set, the shared corner is plotted twice. That leaves no
    // trace because DrawEdge forces R2_COPYPEN beforehand; a combining mode would apply twice
    // there.
    if (flags & BF_BOTTOM)
        for (int x = r.left(); x <= r.right(); ++x)
            PlotPixel(dc, img, vis, x, r.bottom(), br);
    if (flags & BF_RIGHT)
        for (int y = r.top(); y <= r.bottom(); ++y)
            PlotPixel(dc, img, vis, r.right(), y, br);
}

} // namespace

// Gives null for handles that are unknown or already released, which is what the API functions
// test first. The pointer is borrowed and lasts only until the context is erased.
DeviceContext* Dc(HDC dc) {
    auto it = Dcs().find(dc);
    return it == Dcs().end() ? nullptr : it->second.get();
}

// Finds the image a context draws on, or null when its bitmap or window cannot be resolved.
// Callers must test for null before opening a painter.
QImage* DcTarget(DeviceContext* dc) {
    if (dc->kind == DcKind::Memory) {
        auto* b = GdiAs<BitmapObject>(dc->s.bitmap, OBJ_BITMAP);
        if (!b)
            return nullptr;
        // Runs before the image is used, and DcFlush calls SyncToDib after drawing, so the two
        // calls bracket a drawing operation on a memory context.
        b->SyncFromDib();
        return &b->image;
    }
    Window* w = W(dc->hwnd);
    if (!w)
        return nullptr;
    // Windows marked as control, or without a surface yet, are diverted to the scratch image, so
    // drawing on them succeeds without reaching a window surface.
    if (w->control || w->surface.isNull())
        return &Scratch();
    return &w->surface;
}

// Intersects the limits on drawing in device coordinates: the image bounds, the system region of
// window and paint contexts, and the application's own clip if one is set. It calls DcTarget,
// which syncs a memory bitmap, so compute the region before drawing rather than between drawing
// and DcFlush.
QRegion DcVisible(DeviceContext* dc) {
    QImage* img = DcTarget(dc);
    QRegion r = img ? QRegion(img->rect()) : QRegion();
    // Memory contexts are given no system region when they are created, so only the other kinds
    // are limited by it.
    if (dc->kind != DcKind::Memory)
        r &= dc->system;
    if (dc->s.hasClip)
        r &= dc->s.clip;
    return r;
}

// The amount to add to a logical point to get a device point; there is no scaling. With viewport
// origin (10,10) and window origin (3,0) the offset is (7,10), so logical (5,5) lands on (12,15).
QPoint DcOffset(const DeviceContext* dc) {
    return QPoint(dc->s.viewportOrg.x - dc->s.windowOrg.x, dc->s.viewportOrg.y - dc->s.windowOrg.y);
}

// Translates a ROP2 code for QPainter, the counterpart of Rop for strokes and fills that are not
// plotted pixel by pixel. R2_NOP has no painting mode of its own and is reported through skip.
QPainter::CompositionMode RopMode(int rop2, bool* skip, bool* special) {
    *skip = rop2 == R2_NOP;
    *special = false;
    switch (rop2) {
    case R2_MERGEPEN:
        return QPainter::RasterOp_SourceOrDestination;
    case R2_MASKPEN:
        return QPainter::RasterOp_SourceAndDestination;
    case R2_XORPEN:
        return QPainter::RasterOp_SourceXorDestination;
    case R2_NOT:
        return QPainter::RasterOp_NotDestination;
    case R2_NOTCOPYPEN:
        return QPainter::RasterOp_NotSource;
    case R2_NOTXORPEN:
        return QPainter::RasterOp_NotSourceXorDestination;
    case R2_NOTMERGEPEN:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_NOTMASKPEN:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPENNOT:
        return QPainter::RasterOp_SourceAndNotDestination;
    case R2_MASKNOTPEN:
        return QPainter::RasterOp_NotSourceAndDestination;
    case R2_MERGENOTPEN:
        return QPainter::RasterOp_NotSourceOrDestination;
    // For pen strokes, black and white need no special mode: PenColor already substitutes the
    // colour, so plain painting gives the result.
    case R2_COPYPEN:
    case R2_BLACK:
    case R2_WHITE:
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// Common painter set-up for strokes and fills that obey ROP2. Functions that ignore ROP2, such as
// FillDeviceRect and PatBlt, configure their painter themselves.
void DcBeginPainter(DeviceContext* dc, QPainter& p, bool forPen) {
    (void)forPen;
    p.setRenderHint(QPainter::Antialiasing, false);
    // The region is in device coordinates, so it has to be set before the translation; afterwards
    // Qt would shift it by the offset.
    p.setClipRegion(DcVisible(dc));
    p.translate(DcOffset(dc));
    bool skip = false, special = false;
    p.setCompositionMode(RopMode(dc->s.rop2, &skip, &special));
    // An empty clip lets nothing through, which makes R2_NOP draw nothing without a test in each
    // caller.
    if (skip)
        p.setClipRect(QRect());
}

// Publishes finished drawing. A window context schedules a repaint of the touched rectangle on the
// client widget, while a memory context syncs its bitmap and ignores the rectangle. Paint contexts
// match neither case, so drawing with one requests no further repaint from here.
void DcFlush(DeviceContext* dc, const QRect& deviceRect) {
    if (dc->kind == DcKind::Window)
        if (Window* w = W(dc->hwnd); w && w->client && !w->control)
            w->client->update(deviceRect);
    if (dc->kind == DcKind::Memory)
        if (auto* b = GdiAs<BitmapObject>(dc->s.bitmap, OBJ_BITMAP))
            b->SyncToDib();
}

// Chooses the colour for the current pen. DC_PEN is tested by handle, since its colour belongs to
// the context and not to the pen object.
QColor PenColor(DeviceContext* dc, const PenObject* pen) {
    if (dc->s.pen == GetStockObject(DC_PEN))
        return ToQColor(dc->s.dcPenColor);
    QColor c = pen ? ToQColor(pen->pen.lopnColor) : QColor(Qt::black);
    if (dc->s.rop2 == R2_BLACK)
        return Qt::black;
    if (dc->s.rop2 == R2_WHITE)
        return Qt::white;
    return c;
}

// Writes one pixel in device coordinates under the current ROP2. The image must hold 32-bit pixels
// because the scan line is accessed as QRgb.
void PlotPixel(DeviceContext* dc, QImage* img, const QRegion& visible, int x, int y, QRgb color) {
    // Checked against the image itself, whatever region the caller passed, because the write below
    // goes through a raw pointer.
    if (x < 0 || y < 0 || x >= img->width() || y >= img->height())
        return;
    if (!visible.contains(QPoint(x, y)))
        return;
    auto* line = reinterpret_cast<QRgb*>(img->scanLine(y));
    line[x] = Rop(dc->s.rop2, line[x], color);
}

QFont DcFont(DeviceContext* dc) {
    return QtFont(static_cast<HFONT>(dc->s.font));
}

// Creates a context for an existing window; w is dereferenced without a test. The clip becomes the
// system region, which stays separate from the application's clip, so removing the latter cannot
// widen drawing beyond the former.
HDC CreateWindowDC(Window* w, bool paint, const QRegion& clip) {
    HDC h = NewDc(paint ? DcKind::Paint : DcKind::Window, w->handle);
    DeviceContext* dc = Dc(h);
    dc->system = clip;
    // Replaces the default system font with the window's own, so drawing starts with the font the
    // window was given.
    if (w->font)
        Select(dc, dc->s.font, w->font);
    return h;
}

// Drops the contexts still open on a window. Saved states hold their own counts and are released
// along with the current one. Memory contexts are left alone, as they belong to no window.
void FreeWindowDCs(HWND hwnd) {
    for (auto it = Dcs().begin(); it != Dcs().end();) {
        if (it->second->kind != DcKind::Memory && it->second->hwnd == hwnd) {
            ReleaseState(it->second.get(), it->second->s);
            for (auto& s : it->second->saved)
                ReleaseState(it->second.get(), s);
            // Erasing invalidates the current iterator, so the loop continues from the one erase
            // returns.
            it = Dcs().erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace gui

using namespace gui;

// ----- contexts ---------------------------------------------------------------------

HDC GetDC(HWND hwnd) {
    EnsureApplication();
    if (!hwnd) {
        // The screen: a scratch surface good for measuring.
        HDC h = NewDc(DcKind::Memory, nullptr);
        return h;
    }
    Window* w = W(hwnd);
    if (!w)
        return nullptr;
    // The client rectangle is read once, so a context that is kept across a resize still has the
    // old clip.
    RECT rc{};
    GetClientRect(hwnd, &rc);
    return CreateWindowDC(w, false, QRegion(ToQt(rc)));
}

HDC GetWindowDC(HWND hwnd) {
    HDC h = GetDC(hwnd);
    // If GetDC failed, the lookup finds nothing and the null handle is returned unchanged.
    if (DeviceContext* dc = Dc(h))
        dc->whole = true;
    return h;
}

// The window argument is not needed, as the handle alone identifies the context. Paint contexts
// are refused and stay open. Memory contexts are accepted, since GetDC with a null window returns
// one.
int ReleaseDC(HWND, HDC hdc) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || dc->kind == DcKind::Paint)
        return 0;
    ReleaseState(dc, dc->s);
    // Each SaveDC level that was never restored still holds counts of its own.
    for (auto& s : dc->saved)
        ReleaseState(dc, s);
    Dcs().erase(hdc);
    return 1;
}

// The reference context is ignored; a new memory context starts on the default bitmap whatever it
// is meant to match.
HDC CreateCompatibleDC(HDC) {
    EnsureApplication();
    return NewDc(DcKind::Memory, nullptr);
}

// Does the same clean-up as ReleaseDC but takes every kind of context, paint contexts included. A
// second call with the same handle finds nothing and returns FALSE.
BOOL DeleteDC(HDC hdc) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return FALSE;
    ReleaseState(dc, dc->s);
    for (auto& s : dc->saved)
        ReleaseState(dc, s);
    Dcs().erase(hdc);
    return TRUE;
}

HWND WindowFromDC(HDC hdc) {
    DeviceContext* dc = Dc(hdc);
    return dc ? dc->hwnd : nullptr;
}

// Pushes a copy of the current state and returns the new depth. Levels count from 1, so the first
// save returns 1, and RestoreDC accepts that number.
int SaveDC(HDC hdc) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->s);
    // The copied handles need their own counts, because the current state may select other objects
    // and uncount these.
    AddRefState(dc->saved.back());
    return static_cast<int>(dc->saved.size());
}

// Goes back to a saved level and discards it together with the levels above it. An invalid level
// returns FALSE and changes nothing.
BOOL RestoreDC(HDC hdc, int savedDc) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || dc->saved.empty())
        return FALSE;
    // Negative values count back from the newest level, relying on unsigned wrap-around. With
    // three levels, -1 gives 3 and -2 gives 2; -4 gives 0, and -5 wraps to a huge number. The
    // range check rejects the last two as well as a plain 0.
    size_t level = savedDc < 0 ? dc->saved.size() + static_cast<size_t>(savedDc + 1)
                               : static_cast<size_t>(savedDc);
    if (level < 1 || level > dc->saved.size())
        return FALSE;
    // Must come before the assignment, which would overwrite the handles and leave their objects
    // counted.
    ReleaseState(dc, dc->s);
    // The saved level's counts pass to the current state with this copy, so that entry is not
    // released. The loop below starts one past it and releases only the levels being skipped.
    dc->s = dc->saved[level - 1];
    for (size_t i = level; i < dc->saved.size(); ++i)
        ReleaseState(dc, dc->saved[i]);
    dc->saved.resize(level - 1);
    return TRUE;
}

// The context is ignored and the answers describe the primary screen. Indexes not listed yield 0,
// and without a screen the size falls back to 1024 by 768.
int GetDeviceCaps(HDC, int index) {
    EnsureApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return ScreenDpi();
    case HORZRES:
        return s ? s->geometry().width() : 1024;
    case VERTRES:
        return s ? s->geometry().height() : 768;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    // Windows reports -1 for devices deeper than 8 bits per pixel.
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return 0x0001 | 0x0008 | 0x0800; // blt, bitmap64, stretch
    }
    return 0;
}

// ----- objects and attributes -----------------------------------------------------

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DeviceContext* dc = Dc(hdc);
    GdiObject* o = Gdi(object);
    if (!dc || !o)
        return nullptr;
    HGDIOBJ old;
    // The object's own type decides which slot it replaces. The previous handle is returned so the
    // caller can select it back later.
    switch (o->type) {
    case OBJ_PEN:
        old = dc->s.pen;
        Select(dc, dc->s.pen, object);
        return old;
    case OBJ_BRUSH:
        old = dc->s.brush;
        Select(dc, dc->s.brush, object);
        return old;
    case OBJ_FONT:
        old = dc->s.font;
        Select(dc, dc->s.font, object);
        return old;
    case OBJ_BITMAP:
        // Other kinds draw on their window, so they cannot take a bitmap.
        if (dc->kind != DcKind::Memory)
            return nullptr;
        if (o->selected > 0 && dc->s.bitmap != object)
            return nullptr; // a bitmap lives in one memory DC at a time
        old = dc->s.bitmap;
        Select(dc, dc->s.bitmap, object);
        return old;
    case OBJ_REGION: {
        // A region is copied into the clip rather than held, so its selected count is untouched.
        // The result is the region kind cast to a handle, not a previous object.
        int kind = SelectClipRgn(hdc, static_cast<HRGN>(object));
        return reinterpret_cast<HGDIOBJ>(static_cast<UINT_PTR>(kind));
    }
    }
    return nullptr;
}

// Returns the handle as it stands without changing its count, so the caller does not own it.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return dc->s.pen;
    case OBJ_BRUSH:
        return dc->s.brush;
    case OBJ_FONT:
        return dc->s.font;
    case OBJ_BITMAP:
        return dc->s.bitmap;
    }
    return nullptr;
}

// Like the other attribute setters, returns the old value so the caller can put it back. The
// failure value 0 is also the colour black, so it does not prove an error by itself.
COLORREF SetTextColor(HDC hdc, COLORREF value) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return 0;
    COLORREF old = static_cast<COLORREF>(dc->s.textColor);
    dc->s.textColor = value;
    return old;
}
COLORREF GetTextColor(HDC hdc) {
    DeviceContext* dc = Dc(hdc);
    return dc ? static_cast<COLORREF>(dc->s.textColor) : 0;
}

// Besides being reported by GetBkColor, this colour replaces the non-black pixels of a monochrome
// source in StretchBlt.
COLORREF SetBkColor(HDC hdc, COLORREF value) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return 0;
    COLORREF old = static_cast<COLORREF>(dc->s.bkColor);
    dc->s.bkColor = value;
    return old;
}
COLORREF GetBkColor(HDC hdc) {
    DeviceContext* dc = Dc(hdc);
    return dc ? static_cast<COLORREF>(dc->s.bkColor) : 0;
}

int SetBkMode(HDC hdc, int value) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return 0;
    int old = static_cast<int>(dc->s.bkMode);
    dc->s.bkMode = value;
    return old;
}
int GetBkMode(HDC hdc) {
    DeviceContext* dc = Dc(hdc);
    return dc ? static_cast<int>(dc->s.bkMode) : 0;
}

UINT SetTextAlign(HDC hdc, UINT value) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return 0;
    UINT old = static_cast<UINT>(dc->s.textAlign);
    dc->s.textAlign = value;
    return old;
}
UINT GetTextAlign(HDC hdc) {
    DeviceContext* dc = Dc(hdc);
    return dc ? static_cast<UINT>(dc->s.textAlign) : 0;
}

// The code is not validated; an unknown one is stored and draws like R2_COPYPEN, the default in
// both Rop and RopMode.
int SetROP2(HDC hdc, int value) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return 0;
    int old = static_cast<int>(dc->s.rop2);
    dc->s.rop2 = value;
    return old;
}
int GetROP2(HDC hdc) {
    DeviceContext* dc = Dc(hdc);
    return dc ? static_cast<int>(dc->s.rop2) : 0;
}

// StretchBlt and StretchDIBits read this mode. Only HALFTONE changes their result, by smoothing;
// other values pick nearest pixels.
int SetStretchBltMode(HDC hdc, int mode) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return 0;
    int old = dc->s.stretchMode;
    dc->s.stretchMode = mode;
    return old;
}

// QtBrush reads this colour at each fill, so a change takes effect while DC_BRUSH stays selected.
// Failure returns CLR_INVALID, which unlike 0 cannot be mistaken for black.
COLORREF SetDCBrushColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF old = dc->s.dcBrushColor;
    dc->s.dcBrushColor = color;
    return old;
}

// PenColor reads this value only while the DC_PEN stock pen is selected.
COLORREF SetDCPenColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF old = dc->s.dcPenColor;
    dc->s.dcPenColor = color;
    return old;
}

// Only MM_TEXT is accepted; other modes return 0 and change nothing. The rest of the code relies
// on this, as it converts coordinates by an offset alone.
int SetMapMode(HDC hdc, int mode) {
    return Dc(hdc) && mode == MM_TEXT ? MM_TEXT : 0;
}
int GetMapMode(HDC hdc) {
    return Dc(hdc) ? MM_TEXT : 0;
}

// Shared by the origin setters and MoveToEx. The member pointer names the DcState point to change,
// and relative adds to it instead of replacing it.
static BOOL SetPointAttr(HDC hdc, POINT DcState::*field, int x, int y, LPPOINT old, bool relative) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return FALSE;
    // Copied out before the change, so the caller receives the former value; a null pointer means
    // it is not wanted.
    if (old)
        *old = dc->s.*field;
    if (relative) {
        (dc->s.*field).x += x;
        (dc->s.*field).y += y;
    } else {
        dc->s.*field = POINT{x, y};
    }
    return TRUE;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    return SetPointAttr(hdc, &DcState::viewportOrg, x, y, old, false);
}
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
    return SetPointAttr(hdc, &DcState::viewportOrg, dx, dy, old, true);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    return SetPointAttr(hdc, &DcState::windowOrg, x, y, old, false);
}
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    return SetPointAttr(hdc, &DcState::brushOrg, x, y, old, false);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT origin) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !origin)
        return FALSE;
    *origin = dc->s.viewportOrg;
    return TRUE;
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT origin) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !origin)
        return FALSE;
    *origin = dc->s.windowOrg;
    return TRUE;
}
// Converts points in place. With an offset of (7,10), (5,5) becomes (12,15), and DPtoLP turns it
// back. A count of zero or less changes nothing and still succeeds.
BOOL LPtoDP(HDC hdc, LPPOINT points, int count) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return FALSE;
    QPoint o = DcOffset(dc);
    for (int i = 0; i < count; ++i) {
        points[i].x += o.x();
        points[i].y += o.y();
    }
    return TRUE;
}
BOOL DPtoLP(HDC hdc, LPPOINT points, int count) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return FALSE;
    QPoint o = DcOffset(dc);
    for (int i = 0; i < count; ++i) {
        points[i].x -= o.x();
        points[i].y -= o.y();
    }
    return TRUE;
}

// ----- lines and shapes ------------------------------------------------------------

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
    // Moves only the starting point for LineTo; nothing is drawn.
    return SetPointAttr(hdc, &DcState::current, x, y, old, false);
}

BOOL LineTo(HDC hdc, int x, int y) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return FALSE;
    // A one-pixel line stops short of (x, y). The next LineTo starts there and plots that pixel,
    // so chained lines touch each joint once.
    Outline(dc, QPolygon({QPoint(dc->s.current.x, dc->s.current.y), QPoint(x, y)}), false);
    // The position advances even when a null pen draws nothing, so later segments still start in
    // the right place.
    dc->s.current = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT point) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !point)
        return FALSE;
    *point = dc->s.current;
    return TRUE;
}

static QPolygon ToPolygon(const POINT* pts, int count) {
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(pts[i].x, pts[i].y);
    return poly;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !points || count < 2)
        return FALSE;
    Outline(dc, ToPolygon(points, count), false);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !points || count < 2)
        return FALSE;
    QPolygon poly = ToPolygon(points, count);
    QPainterPath path;
    path.addPolygon(QPolygonF(poly));
    // Connects the last point to the first, as the caller need not repeat the starting point.
    path.closeSubpath();
    FillPath(dc, path);
    // Drawn after the fill so the border covers the ragged rim of the filled area.
    Outline(dc, poly, true);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return FALSE;
    // Swapped corners are put in order, so the widths computed below are not negative.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    // With a pen the outline takes the outer pixels; without one the filled area
    // is one pixel smaller at the right and bottom, as on Windows.
    bool nullPen = PenIsNull(dc);
    QPainterPath path;
    // For (0,0,10,5) the outline runs through (0,0), (9,0), (9,4) and (0,4), and the fill starts
    // at (1,1) with size 8 by 3. With a null pen the fill starts at (0,0) with size 9 by 4.
    if (nullPen)
        path.addRect(QRectF(left, top, right - left - 1, bottom - top - 1));
    else
        path.addRect(QRectF(left + 1, top + 1, right - left - 2, bottom - top - 2));
    // A rectangle exactly two pixels wide or high has no interior beside its border: the fill size
    // comes out as 0 and is skipped.
    if (path.boundingRect().width() > 0 && path.boundingRect().height() > 0)
        FillPath(dc, path);
    if (!nullPen && right - left >= 1 && bottom - top >= 1) {
        QPolygon frame({QPoint(left, top), QPoint(right - 1, top), QPoint(right - 1, bottom - 1),
                        QPoint(left, bottom - 1)});
        if (PenWidth(dc) > 1) {
            WideLine(dc, frame, true);
        } else {
            Outline(dc, frame, true);
            // The closing corner pixels: a closed 1-pixel outline covers every vertex.
        }
    }
    return TRUE;
}

// Fills first and then strokes the same shape, so the border lies over the edge of the fill. The
// size is reduced by one because GDI excludes the right and bottom coordinates.
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return FALSE;
    QPainterPath path;
    path.addEllipse(QRectF(left, top, right - left - 1, bottom - top - 1));
    FillPath(dc, path);
    if (!PenIsNull(dc)) {
        QImage* img = DcTarget(dc);
        if (!img)
            return FALSE;
        QPainter p(img);
        DcBeginPainter(dc, p, true);
        // Qt treats width 0 as a pen that is always one pixel wide, which suits the thin case.
        p.setPen(QPen(PenColor(dc, CurrentPen(dc)), PenWidth(dc) > 1 ? PenWidth(dc) : 0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
        p.end();
        DcFlush(dc, QRect(left, top, right - left, bottom - top).translated(DcOffset(dc)));
    }
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return FALSE;
    QPainterPath path;
    // GDI passes the full width and height of the corner ellipse while Qt expects radii, hence the
    // halves: a width of 16 becomes a radius of 8.
    path.addRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), width / 2.0,
                        height / 2.0);
    FillPath(dc, path);
    if (!PenIsNull(dc)) {
        QImage* img = DcTarget(dc);
        if (!img)
            return FALSE;
        QPainter p(img);
        DcBeginPainter(dc, p, true);
        p.setPen(QPen(PenColor(dc, CurrentPen(dc)), PenWidth(dc) > 1 ? PenWidth(dc) : 0));
        p.drawPath(path);
        p.end();
        DcFlush(dc, QRect(left, top, right - left, bottom - top).translated(DcOffset(dc)));
    }
    return TRUE;
}

// Stores the colour directly, ignoring ROP2. A point outside the visible region is not written and
// returns CLR_INVALID.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return CLR_INVALID;
    QImage* img = DcTarget(dc);
    if (!img)
        return CLR_INVALID;
    QPoint d = QPoint(x, y) + DcOffset(dc);
    QRegion vis = DcVisible(dc);
    if (!vis.contains(d))
        return CLR_INVALID;
    img->setPixel(d, ToQColor(color).rgb());
    DcFlush(dc, QRect(d, QSize(1, 1)));
    return color;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return CLR_INVALID;
    QImage* img = DcTarget(dc);
    QPoint d = QPoint(x, y) + DcOffset(dc);
    if (!img || !img->rect().contains(d))
        return CLR_INVALID;
    // Reading respects the window's system region but not the application's clip, so a pixel that
    // cannot be drawn at the moment can still be read.
    if (dc->kind != DcKind::Memory && !dc->system.contains(d))
        return CLR_INVALID;
    return ToColorRef(QColor(img->pixel(d)));
}

// Paints a rectangle given in logical coordinates; the translation happens here. Unlike FillPath
// it leaves ROP2 out, so FillRect, FrameRect and FillRgn always paint plainly.
static void FillDeviceRect(DeviceContext* dc, const QRect& logical, const QBrush& brush) {
    QImage* img = DcTarget(dc);
    if (!img || logical.isEmpty())
        return;
    QPainter p(img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRegion(DcVisible(dc));
    p.translate(DcOffset(dc));
    p.fillRect(logical, brush);
    p.end();
    DcFlush(dc, logical.translated(DcOffset(dc)));
}

int FillRect(HDC hdc, LPCRECT rect, HBRUSH brush) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !rect)
        return 0;
    bool isNull = false;
    QBrush b = QtBrush(dc, brush, &isNull);
    // A null brush is a valid request to paint nothing, so it counts as success.
    if (isNull)
        return 1;
    FillDeviceRect(dc, ToQt(*rect), b);
    return 1;
}

int FrameRect(HDC hdc, LPCRECT rect, HBRUSH brush) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !rect)
        return 0;
    bool isNull = false;
    QBrush b = QtBrush(dc, brush, &isNull);
    if (isNull)
        return 1;
    QRect r = ToQt(*rect);
    if (r.isEmpty())
        return 1;
    // Four strips one pixel thick lie just inside the rectangle. QRect's right() and bottom() name
    // the last column and row within it, so they need no correction. The corners are painted
    // twice, which is harmless when painting plainly.
    FillDeviceRect(dc, QRect(r.left(), r.top(), r.width(), 1), b);
    FillDeviceRect(dc, QRect(r.left(), r.bottom(), r.width(), 1), b);
    FillDeviceRect(dc, QRect(r.left(), r.top(), 1, r.height()), b);
    FillDeviceRect(dc, QRect(r.right(), r.top(), 1, r.height()), b);
    return 1;
}

BOOL InvertRect(HDC hdc, LPCRECT rect) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !rect)
        return FALSE;
    QImage* img = DcTarget(dc);
    if (!img)
        return FALSE;
    QPainter p(img);
    p.setClipRegion(DcVisible(dc));
    p.translate(DcOffset(dc));
    // This mode looks only at the destination, so the black passed to fillRect has no influence.
    // Inverting the same rectangle twice restores it.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillRect(ToQt(*rect), Qt::black);
    p.end();
    DcFlush(dc, ToQt(*rect).translated(DcOffset(dc)));
    return TRUE;
}

// Draws a dotted frame by XOR with white, so a second call with the same rectangle removes it.
BOOL DrawFocusRect(HDC hdc, LPCRECT rect) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !rect)
        return FALSE;
    QImage* img = DcTarget(dc);
    if (!img)
        return FALSE;
    QRegion vis = DcVisible(dc);
    QRect r = ToQt(*rect).translated(DcOffset(dc));
    // PlotPixel takes its raster operation from the context, so the mode is switched there for the
    // loops. A return added before it is put back would leave the context in XOR mode.
    int saved = dc->s.rop2;
    dc->s.rop2 = R2_XORPEN;
    for (int x = r.left(); x <= r.right(); ++x) {
        // Dots are counted from the left edge of the rectangle and not from the window: with left
        // at 10 they fall on 10, 12, 14.
        if ((x - r.left()) % 2 == 0) {
            PlotPixel(dc, img, vis, x, r.top(), 0xFFFFFFFF);
            PlotPixel(dc, img, vis, x, r.bottom(), 0xFFFFFFFF);
        }
    }
    // The top and bottom rows are already done. Touching a corner again here would XOR it a second
    // time and erase it.
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        if ((y - r.top()) % 2 == 0) {
            PlotPixel(dc, img, vis, r.left(), y, 0xFFFFFFFF);
            PlotPixel(dc, img, vis, r.right(), y, 0xFFFFFFFF);
        }
    }
    dc->s.rop2 = saved;
    DcFlush(dc, r);
    return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !rect)
        return FALSE;
    QImage* img = DcTarget(dc);
    if (!img)
        return FALSE;
    // Region and rectangle are both in device coordinates from here on, as EdgeLine and PlotPixel
    // expect.
    QRegion vis = DcVisible(dc);
    QRect r = ToQt(*rect).translated(DcOffset(dc));
    int saved = dc->s.rop2;
    // Edges must show their exact colours, whatever ROP2 the caller has set; the old mode is
    // restored once the lines are drawn.
    dc->s.rop2 = R2_COPYPEN;
    auto c = [](int index) { return ToQColor(GetSysColor(index)).rgb(); };
    QRgb outerTL = 0, outerBR = 0, innerTL = 0, innerBR = 0;
    bool outer = (edge & BDR_OUTER) != 0, inner = (edge & BDR_INNER) != 0;
    // BF_MONO takes precedence over BF_FLAT, and both override the raised or sunken colours.
    if (flags & BF_MONO) {
        outerTL = outerBR = innerTL = innerBR = c(COLOR_WINDOWFRAME);
    } else if (flags & BF_FLAT) {
        outerTL = outerBR = c(COLOR_BTNSHADOW);
        innerTL = innerBR = c(COLOR_BTNFACE);
    } else {
        // Raised edges are light at the top left and dark at the bottom right; sunken ones are the
        // reverse. Colours are also chosen for an edge that was not requested, but outer and inner
        // below decide what is drawn.
        if (edge & BDR_RAISEDOUTER) {
            outerTL = c(COLOR_3DLIGHT);
            outerBR = c(COLOR_3DDKSHADOW);
        } else {
            outerTL = c(COLOR_BTNSHADOW);
            outerBR = c(COLOR_BTNHIGHLIGHT);
        }
        if (edge & BDR_RAISEDINNER) {
            innerTL = c(COLOR_BTNHIGHLIGHT);
            innerBR = c(COLOR_BTNSHADOW);
        } else {
            innerTL = c(COLOR_3DDKSHADOW);
            innerBR = c(COLOR_3DLIGHT);
        }
    }
    QRect cur = r;
    int drawn = 0;
    if (outer && !cur.isEmpty()) {
        EdgeLine(dc, img, vis, cur, outerTL, outerBR, flags);
        // Shrinks only the sides just drawn, so the inner edge sits directly inside the outer one.
        // A 20 by 10 rectangle with all sides and both edges ends as 16 by 6, moved in by 2.
        cur.adjust((flags & BF_LEFT) ? 1 : 0, (flags & BF_TOP) ? 1 : 0, (flags & BF_RIGHT) ? -1 : 0,
                   (flags & BF_BOTTOM) ? -1 : 0);
        ++drawn;
    }
    if (inner && !cur.isEmpty()) {
        EdgeLine(dc, img, vis, cur, innerTL, innerBR, flags);
        cur.adjust((flags & BF_LEFT) ? 1 : 0, (flags & BF_TOP) ? 1 : 0, (flags & BF_RIGHT) ? -1 : 0,
                   (flags & BF_BOTTOM) ? -1 : 0);
        ++drawn;
    }
    dc->s.rop2 = saved;
    if ((flags & BF_MIDDLE) && !cur.isEmpty()) {
        // The painter ends with this block, before DcFlush hands the image on.
        QPainter p(img);
        p.setClipRegion(vis);
        p.fillRect(cur, ToQColor(GetSysColor(COLOR_BTNFACE)));
    }
    DcFlush(dc, r);
    // Returns the remaining interior to the caller, converted back to logical coordinates, so
    // content can be laid out inside the edge.
    if (flags & BF_ADJUST)
        *rect = ToRect(cur.translated(-DcOffset(dc)));
    (void)drawn;
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH,
                UINT flags) {
    DeviceContext* dc = Dc(hdc);
    IconObject* o = Icon(icon);
    if (!dc || !o)
        return FALSE;
    QImage* img = DcTarget(dc);
    if (!img)
        return FALSE;
    QImage src = o->image;
    // A missing size or DI_DEFAULTSIZE means the icon's own dimensions. Width and height are
    // decided separately, so one may be given and the other left at 0.
    if (width <= 0 || (flags & DI_DEFAULTSIZE))
        width = src.width();
    if (height <= 0 || (flags & DI_DEFAULTSIZE))
        height = src.height();
    // Scaling replaces only the local copy; the icon keeps its original image for later sizes.
    if (src.size() != QSize(width, height))
        src = src.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter p(img);
    p.setClipRegion(DcVisible(dc));
    p.translate(DcOffset(dc));
    p.drawImage(x, y, src);
    p.end();
    DcFlush(dc, QRect(x, y, width, height).translated(DcOffset(dc)));
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    // Zero sizes make DrawIconEx use the icon's own dimensions.
    return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

// ----- block transfers ---------------------------------------------------------------

static bool RasterOp(DWORD rop, QPainter::CompositionMode* mode) {
    switch (rop) {
    case SRCCOPY:
        *mode = QPainter::CompositionMode_Source;
        return true;
    case SRCPAINT:
        *mode = QPainter::RasterOp_SourceOrDestination;
        return true;
    case SRCAND:
        *mode = QPainter::RasterOp_SourceAndDestination;
        return true;
    case SRCINVERT:
        *mode = QPainter::RasterOp_SourceXorDestination;
        return true;
    case NOTSRCCOPY:
        *mode = QPainter::RasterOp_NotSource;
        return true;
    case SRCERASE:
        *mode = QPainter::RasterOp_SourceAndNotDestination;
        return true;
    }
    // Other codes leave *mode untouched. StretchBlt takes false as a sign that no source is
    // involved, while StretchDIBits ignores the result and keeps the mode it set beforehand.
    return false;
}

// Fills a rectangle by a raster code that needs no source image, using the selected brush where
// one is involved. The code comes from rop; the context's ROP2 is not consulted.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return FALSE;
    QImage* img = DcTarget(dc);
    if (!img)
        return FALSE;
    QRect r = QRect(x, y, width, height).normalized();
    QPainter p(img);
    p.setClipRegion(DcVisible(dc));
    p.translate(DcOffset(dc));
    bool isNull = false;
    QBrush brush = QtBrush(dc, static_cast<HBRUSH>(dc->s.brush), &isNull);
    // Black, white and inversion work even with a null brush, because they do not use it. Only the
    // pattern cases are skipped then.
    switch (rop) {
    case BLACKNESS:
        p.fillRect(r, Qt::black);
        break;
    case WHITENESS:
        p.fillRect(r, Qt::white);
        break;
    case DSTINVERT:
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(r, Qt::black);
        break;
    case PATINVERT:
        if (!isNull) {
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.fillRect(r, brush);
        }
        break;
    default:
        if (!isNull)
            p.fillRect(r, brush);
        break;
    }
    p.end();
    DcFlush(dc, r.translated(DcOffset(dc)));
    return TRUE;
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop) {
    DeviceContext* d = Dc(dst);
    if (!d)
        return FALSE;
    QPainter::CompositionMode mode;
    // Tested before the source is looked up, so codes such as BLACKNESS or PATCOPY work with a
    // null source context.
    if (!RasterOp(rop, &mode))
        return PatBlt(dst, x, y, width, height, rop);
    DeviceContext* s = Dc(src);
    if (!s)
        return FALSE;
    QImage* si = DcTarget(s);
    QImage* di = DcTarget(d);
    if (!si || !di)
        return FALSE;
    QRect srcRect = QRect(QPoint(xSrc, ySrc) + DcOffset(s), QSize(srcWidth, srcHeight));
    // Taking a copy first means that source and destination may be the same image and may overlap,
    // as in scrolling; drawing never reads pixels it has already overwritten.
    QImage part = si->copy(srcRect);
    // A monochrome source takes the destination's text (0) and background (1) colours.
    if (s->kind == DcKind::Memory)
        if (auto* b = GdiAs<BitmapObject>(s->s.bitmap, OBJ_BITMAP); b && b->monochrome) {
            // The colours come from the destination context, not the source. With text black and
            // background white, black source pixels stay black and all others become white.
            QRgb fg = ToQColor(d->s.textColor).rgb(), bg = ToQColor(d->s.bkColor).rgb();
            for (int yy = 0; yy < part.height(); ++yy) {
                auto* line = reinterpret_cast<QRgb*>(part.scanLine(yy));
                for (int xx = 0; xx < part.width(); ++xx)
                    line[xx] = (line[xx] & 0xFFFFFF) ? bg : fg;
            }
        }
    // Nearest-pixel scaling keeps the original colours and hard edges; HALFTONE blends neighbours
    // instead.
    if (part.size() != QSize(width, height))
        part = part.scaled(std::abs(width), std::abs(height), Qt::IgnoreAspectRatio,
                           d->s.stretchMode == HALFTONE ? Qt::SmoothTransformation
                                                        : Qt::FastTransformation);
    QPainter p(di);
    p.setClipRegion(DcVisible(d));
    p.translate(DcOffset(d));
    p.setCompositionMode(mode);
    p.drawImage(x, y, part);
    p.end();
    DcFlush(d, QRect(x, y, width, height).translated(DcOffset(d)));
    return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    // Equal source and destination sizes mean that an ordinary positive-sized transfer passes
    // through without scaling.
    return StretchBlt(dst, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

static QImage DibToImage(const void* bits, const BITMAPINFO* info, int xSrc, int ySrc, int w,
                         int h) {
    const BITMAPINFOHEADER& bh = info->bmiHeader;
    int bw = bh.biWidth, bht = std::abs(bh.biHeight);
    int bpp = bh.biBitCount;
    // DIB rows are padded to a multiple of 4 bytes. Five pixels at 24 bits need 15 bytes: (120 +
    // 31) / 32 is 4, times 4 gives 16.
    int stride = ((bw * bpp + 31) / 32) * 4;
    bool topDown = bh.biHeight < 0;
    QImage out(w, h, QImage::Format_RGB32);
    // Parts of the requested rectangle that lie outside the DIB are skipped below and stay black.
    out.fill(Qt::black);
    auto* base = static_cast<const BYTE*>(bits);
    for (int yy = 0; yy < h; ++yy) {
        int sy = ySrc + yy; // rows counted from the top of the picture
        if (sy < 0 || sy >= bht)
            continue;
        // A positive height means the bottom row is stored first. With 4 rows, picture row 0 is
        // read from stored row 3; a negative height stores rows in picture order.
        const BYTE* row =
            base + static_cast<size_t>(topDown ? sy : bht - 1 - sy) * static_cast<size_t>(stride);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(yy));
        for (int xx = 0; xx < w; ++xx) {
            int sx = xSrc + xx;
            if (sx < 0 || sx >= bw)
                continue;
            if (bpp == 24 || bpp == 32) {
                const BYTE* p = row + sx * (bpp / 8);
                // DIB pixels are stored in the order blue, green, red.
                line[xx] = qRgb(p[2], p[1], p[0]);
            } else if (bpp == 8) {
                const RGBQUAD& q = info->bmiColors[row[sx]];
                line[xx] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
            } else if (bpp == 1) {
                // The leftmost pixel is the highest bit of its byte. For column 10 this reads byte
                // 1, shifted right by 5, and uses the single bit as an index into the colour
                // table.
                const RGBQUAD& q = info->bmiColors[(row[sx / 8] >> (7 - sx % 8)) & 1];
                line[xx] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
            }
        }
    }
    return out;
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT,
                  DWORD rop) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !bits || !info || srcWidth <= 0 || srcHeight <= 0)
        return 0;
    const int bpp = info->bmiHeader.biBitCount;
    // Limits the depth to the ones DibToImage decodes; others draw nothing and return 0.
    if (bpp != 1 && bpp != 8 && bpp != 24 && bpp != 32)
        return 0;
    QImage* img = DcTarget(dc);
    if (!img)
        return 0;
    QImage part = DibToImage(bits, info, xSrc, ySrc, srcWidth, srcHeight);
    if (part.size() != QSize(destWidth, destHeight))
        part = part.scaled(std::abs(destWidth), std::abs(destHeight), Qt::IgnoreAspectRatio,
                           dc->s.stretchMode == HALFTONE ? Qt::SmoothTransformation
                                                         : Qt::FastTransformation);
    // Must be set before the call: RasterOp leaves it alone for codes it does not know, so those
    // are drawn as a plain copy.
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    RasterOp(rop, &mode);
    QPainter p(img);
    p.setClipRegion(DcVisible(dc));
    p.translate(DcOffset(dc));
    p.setCompositionMode(mode);
    p.drawImage(xDest, yDest, part);
    p.end();
    DcFlush(dc, QRect(xDest, yDest, destWidth, destHeight).translated(DcOffset(dc)));
    return srcHeight;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
    (void)startScan;
    (void)scanLines;
    return StretchDIBits(hdc, xDest, yDest, static_cast<int>(width), static_cast<int>(height), xSrc,
                         ySrc, static_cast<int>(width), static_cast<int>(height), bits, info, usage,
                         SRCCOPY);
}

// Copies rows of a bitmap into caller memory. With a null buffer it only fills in the header, so
// the caller can allocate the right size and call again.
int GetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info,
              UINT) {
    QImage* img = BitmapImage(bitmap);
    if (!img || !info)
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (!bits) {
        h.biWidth = img->width();
        h.biHeight = img->height();
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        // At 4 bytes per pixel rows need no padding, so a bitmap of 100 by 50 reports 20000 bytes.
        h.biSizeImage = static_cast<DWORD>(img->width() * img->height() * 4);
        return img->height();
    }
    int bpp = h.biBitCount;
    if (bpp != 24 && bpp != 32)
        return 0;
    int w = img->width(), ht = img->height();
    // Based on the bitmap's real width and not the header's, so the buffer must have room for
    // scanLines rows of this size.
    int stride = ((w * bpp + 31) / 32) * 4;
    bool topDown = h.biHeight < 0;
    UINT n = 0;
    for (UINT i = 0; i < scanLines; ++i) {
        int row = static_cast<int>(startScan + i); // counted from the bottom for bottom-up
        if (row >= ht)
            break;
        // In a bottom-up copy row 0 is the lowest picture row: with a height of 4, rows 0 to 3
        // read picture rows 3 to 0.
        int sy = topDown ? row : ht - 1 - row;
        // Rows are placed by their position in this request, so the first requested row goes to
        // the start of the buffer whatever startScan is.
        auto* out = static_cast<BYTE*>(bits) + static_cast<size_t>(i) * static_cast<size_t>(stride);
        for (int x = 0; x < w; ++x) {
            QRgb p = img->pixel(x, sy);
            BYTE* q = out + x * (bpp / 8);
            q[0] = static_cast<BYTE>(qBlue(p));
            q[1] = static_cast<BYTE>(qGreen(p));
            q[2] = static_cast<BYTE>(qRed(p));
            if (bpp == 32)
                q[3] = 0;
        }
        ++n;
    }
    // May be less than scanLines when the request runs past the end of the bitmap.
    return static_cast<int>(n);
}

// ----- clipping ----------------------------------------------------------------------

static int ClipKind(DeviceContext* dc) {
    QRegion r = DcVisible(dc);
    if (r.isEmpty())
        return NULLREGION;
    // The kind describes the whole visible region, including image bounds and system region.
    // Setting a rectangular clip can thus still report a complex region, or none at all if it lies
    // outside.
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Gives the region to combine with. Without a clip it is the whole image, so excluding a rectangle
// leaves everything but that rectangle instead of starting from nothing.
static QRegion CurrentClipOrAll(DeviceContext* dc) {
    if (dc->s.hasClip)
        return dc->s.clip;
    QImage* img = DcTarget(dc);
    return img ? QRegion(img->rect()) : QRegion();
}

// Combines a region with the application's clip. The region is taken in device coordinates and
// gets no offset, unlike the rectangles of IntersectClipRect and ExcludeClipRect.
int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return ERROR;
    if (!region) {
        // A null region means removing the clip, which makes sense only for a plain copy.
        if (mode != RGN_COPY)
            return ERROR;
        dc->s.hasClip = false;
        dc->s.clip = QRegion();
        return ClipKind(dc);
    }
    auto* r = GdiAs<RegionObject>(region, OBJ_REGION);
    if (!r)
        return ERROR;
    QRegion cur = CurrentClipOrAll(dc);
    switch (mode) {
    case RGN_AND:
        dc->s.clip = cur & r->region;
        break;
    case RGN_OR:
        dc->s.clip = cur | r->region;
        break;
    case RGN_XOR:
        dc->s.clip = cur ^ r->region;
        break;
    case RGN_DIFF:
        dc->s.clip = cur - r->region;
        break;
    case RGN_COPY:
        // Copied by value, so the caller may change or delete the region afterwards without
        // affecting the clip.
        dc->s.clip = r->region;
        break;
    default:
        // Leaves before hasClip is set, so an unknown mode keeps the earlier clipping as it was.
        return ERROR;
    }
    dc->s.hasClip = true;
    return ClipKind(dc);
}

int SelectClipRgn(HDC hdc, HRGN region) {
    return ExtSelectClipRgn(hdc, region, RGN_COPY);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return ERROR;
    // The rectangle is logical and excludes its right and bottom edges, while a QRect built from
    // two points includes both. (0,0,10,10) must become pixels 0 to 9, hence the minus one.
    QRect r = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).translated(DcOffset(dc));
    dc->s.clip = CurrentClipOrAll(dc) & r;
    dc->s.hasClip = true;
    return ClipKind(dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return ERROR;
    QRect r = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).translated(DcOffset(dc));
    dc->s.clip = CurrentClipOrAll(dc) - r;
    dc->s.hasClip = true;
    return ClipKind(dc);
}

// Reports the bounds of what can really be drawn, in logical coordinates. With nothing visible the
// rectangle is zeroed and the result is NULLREGION.
int GetClipBox(HDC hdc, LPRECT rect) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !rect)
        return ERROR;
    QRegion v = DcVisible(dc);
    *rect = v.isEmpty() ? RECT{} : ToRect(v.boundingRect().translated(-DcOffset(dc)));
    return ClipKind(dc);
}

// Copies only the application's clip, without the system region. The result is -1 for a bad
// handle, 0 with the region untouched when no clip is set, and 1 when it was copied.
int GetClipRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = Dc(hdc);
    auto* r = GdiAs<RegionObject>(region, OBJ_REGION);
    if (!dc || !r)
        return -1;
    if (!dc->s.hasClip)
        return 0;
    r->region = dc->s.clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
    DeviceContext* dc = Dc(hdc);
    return dc && DcVisible(dc).contains(QPoint(x, y) + DcOffset(dc)) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, LPCRECT rect) {
    DeviceContext* dc = Dc(hdc);
    return dc && rect && DcVisible(dc).intersects(ToQt(*rect).translated(DcOffset(dc))) ? TRUE
                                                                                        : FALSE;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
    DeviceContext* dc = Dc(hdc);
    auto* r = GdiAs<RegionObject>(region, OBJ_REGION);
    if (!dc || !r)
        return FALSE;
    bool isNull = false;
    QBrush b = QtBrush(dc, brush, &isNull);
    if (isNull)
        return TRUE;
    // The region is read in logical coordinates here, because FillDeviceRect adds the offset. Its
    // rectangles do not overlap, so no pixel is painted twice.
    for (const QRect& rc : r->region)
        FillDeviceRect(dc, rc, b);
    return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
    QRegion r = RegionOf(region);
    QRegion inner = r;
    QRegion shrunk = r;
    // Leaves the interior after taking a border off each rectangle. A single 10 by 10 rectangle
    // with width 2 and height 1 keeps 6 by 8, and the subtraction below turns that into the
    // surrounding ring.
    for (const QRect& rc : r)
        shrunk -= QRegion(rc) - QRegion(rc.adjusted(width, height, -width, -height));
    inner = r - shrunk;
    // FillRgn works on a handle, so the ring is wrapped in a temporary region that has to be
    // deleted again after the fill.
    HRGN tmp = CreateRectRgn(0, 0, 0, 0);
    static_cast<RegionObject*>(Gdi(tmp))->region = inner;
    BOOL ok = FillRgn(hdc, tmp, brush);
    DeleteObject(tmp);
    return ok;
}

BOOL GdiFlush() {
    // Nothing is queued here: the drawing functions call DcFlush themselves before they return.
    return TRUE;
}

// Invalidation and painting: invalidating only records the region (and asks the
// toolkit for a screen update); WM_PAINT comes from the message loop, from
// UpdateWindow, or when the toolkit needs the pixels, and BeginPaint hands out a
// DC clipped to what is invalid.
#include "GdiInternal.h"

namespace gui {

// Sends WM_PAINT straight to the window procedure if something is due. Controls are left out
// because the toolkit draws them. internalPaint asks for a WM_PAINT even when nothing is invalid.
// The region is not cleared here: BeginPaint or ValidateRect must do it, or the window stays due
// for painting.
void PaintPending(Window* w) {
    if (!w || w->control)
        return;
    if (!(w->style & WS_VISIBLE) || (w->updateRegion.isEmpty() && !w->internalPaint))
        return;
    HWND h = w->handle;
    MSG m{h, WM_PAINT, 0, 0, 0, {}, 0};
    DispatchMessage(&m);
    (void)h;
}

} // namespace gui

using namespace gui;

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window* w = W(hwnd);
    if (!w || !ps)
        return nullptr;
    QRect client(QPoint(), w->client ? w->client->size() : QSize());
    QRegion region = w->updateRegion & client;
    bool erase = w->updateErase;
    // The pending state is taken over and reset before any message goes out, so an invalidation
    // made during WM_ERASEBKGND or while painting counts as new and is not lost.
    w->updateRegion = QRegion();
    w->updateErase = false;
    w->internalPaint = false;
    HDC dc = CreateWindowDC(w, true, region);
    *ps = PAINTSTRUCT{};
    ps->hdc = dc;
    ps->rcPaint = region.isEmpty() ? RECT{} : ToRect(region.boundingRect());
    ps->fErase = FALSE;
    // fErase tells the caller whether it still has to erase: TRUE only if erasing was asked for
    // and WM_ERASEBKGND returned 0.
    if (erase && !region.isEmpty())
        ps->fErase =
            SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps)
        return FALSE;
    // Asks the toolkit to bring the painted rectangle to the screen.
    if (Window* w = W(hwnd); w && w->client && !w->control)
        w->client->update(ToQt(ps->rcPaint));
    DeviceContext* dc = Dc(ps->hdc);
    if (dc) {
        dc->kind = DcKind::Window;
        ReleaseDC(hwnd, ps->hdc);
    }
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
    Window* w = W(hwnd);
    if (!w || !w->client)
        return FALSE;
    // Controls keep no update region of interest here; the toolkit repaints them whole.
    if (w->control) {
        w->client->update();
        return TRUE;
    }
    QRect client(QPoint(), w->client->size());
    // Clipped to the client area: in a 100 x 100 client, (90, 90)-(150, 150) leaves 10 x 10. A
    // rectangle wholly outside succeeds without changing anything.
    QRect r = rect ? ToQt(*rect) & client : client;
    if (r.isEmpty())
        return TRUE;
    w->updateRegion += r;
    // One request to erase is enough: the flag stays set through later calls without it, until
    // painting or full validation.
    w->updateErase = w->updateErase || erase;
    if (w->redraw)
        w->client->update(r);
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
    Window* w = W(hwnd);
    if (!w || !w->client)
        return FALSE;
    if (!region)
        return InvalidateRect(hwnd, nullptr, erase);
    QRegion r = RegionOf(region) & QRect(QPoint(), w->client->size());
    w->updateRegion += r;
    w->updateErase = w->updateErase || erase;
    if (!w->control)
        w->client->update(r);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, LPCRECT rect) {
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    if (!rect)
        w->updateRegion = QRegion();
    else
        w->updateRegion -= ToQt(*rect);
    // With nothing left to paint, a pending erase has no purpose and must not carry over to the
    // next invalidation.
    if (w->updateRegion.isEmpty())
        w->updateErase = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    bool any = !w->updateRegion.isEmpty();
    if (rect)
        *rect = any ? ToRect(w->updateRegion.boundingRect()) : RECT{};
    if (any && erase && w->updateErase) {
        HDC dc = GetDC(hwnd);
        // A window that returns 0 has not erased, so the flag stays set and BeginPaint asks again.
        // The region itself is left as it is.
        w->updateErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
        ReleaseDC(hwnd, dc);
    }
    return any ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    // Collects the window and its descendants level by level, parents before children: A with
    // children B and C, and D under B, gives A, B, C, D. Handles are kept instead of pointers
    // because a WM_PAINT handler may destroy windows; W then gives null, which PaintPending
    // ignores.
    std::vector<HWND> order{hwnd};
    for (size_t i = 0; i < order.size(); ++i)
        if (Window* c = W(order[i]))
            for (HWND child : c->children)
                order.push_back(child);
    for (HWND h : order)
        PaintPending(W(h));
    if (w->frame && w->frame->isVisible())
        w->frame->repaint();
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN region, UINT flags) {
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    if (flags & RDW_INVALIDATE) {
        if (region)
            InvalidateRgn(hwnd, region, (flags & RDW_ERASE) != 0);
        else
            InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
        // Children are invalidated without RDW_UPDATENOW, so painting waits for the UpdateWindow
        // below, which goes through the whole tree in order. The child list is copied in case a
        // handler changes it.
        if (flags & RDW_ALLCHILDREN)
            for (HWND c : std::vector<HWND>(w->children))
                RedrawWindow(c, nullptr, nullptr, flags & ~RDW_UPDATENOW);
    }
    if (flags & RDW_INTERNALPAINT)
        w->internalPaint = true;
    if (flags & RDW_VALIDATE)
        ValidateRect(hwnd, rect);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        UpdateWindow(hwnd);
    return TRUE;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, LPCRECT rect, LPCRECT clipRect, HRGN update,
                   LPRECT updateRect, UINT flags) {
    Window* w = W(hwnd);
    if (!w || !w->client || w->control)
        return ERROR;
    QRect client(QPoint(), w->client->size());
    QRect area = rect ? ToQt(*rect) & client : client;
    QRect clip = clipRect ? ToQt(*clipRect) & client : client;
    if (!w->surface.isNull()) {
        // Source and target overlap, so the pixels are copied out first. The clip drops whatever
        // lands outside the scrolled area.
        QImage copy = w->surface.copy(area);
        QPainter p(&w->surface);
        p.setClipRect(area & clip);
        p.drawImage(area.topLeft() + QPoint(dx, dy), copy);
    }
    // What the shifted area no longer covers has to be painted anew. For a 100 x 100 area and dy =
    // -10, the moved pixels end at row 89, leaving rows 90 to 99.
    QRegion uncovered = QRegion(area & clip) - QRegion(area.translated(dx, dy) & clip);
    // Pending invalid parts move with the pixels.
    QRegion pending = w->updateRegion & area;
    w->updateRegion = (w->updateRegion - area) + pending.translated(dx, dy);
    if (flags & SW_SCROLLCHILDREN || !rect) {
        // Child windows have their own frames, so moving the parent's pixels does not move them.
        for (HWND c : w->children)
            if (Window* cw = W(c); cw && cw->frame)
                cw->frame->move(cw->frame->pos() + QPoint(dx, dy));
    }
    if (update)
        if (auto* r = GdiAs<RegionObject>(update, OBJ_REGION))
            r->region = uncovered;
    if (updateRect)
        *updateRect = uncovered.isEmpty() ? RECT{} : ToRect(uncovered.boundingRect());
    if (flags & SW_INVALIDATE) {
        w->updateRegion += uncovered;
        w->updateErase = w->updateErase || (flags & SW_ERASE);
    }
    w->client->update(area);
    return uncovered.isEmpty()          ? NULLREGION
           : uncovered.rectCount() == 1 ? SIMPLEREGION
                                        : COMPLEXREGION;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT rect, LPCRECT clipRect) {
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    bool erase = true;
    // Child windows move along only when the whole client area scrolls; with a rectangle they stay
    // where they are.
    int r = ScrollWindowEx(hwnd, dx, dy, rect, clipRect, nullptr, nullptr,
                           SW_INVALIDATE | (erase ? SW_ERASE : 0) | (rect ? 0 : SW_SCROLLCHILDREN));
    return r != ERROR ? TRUE : FALSE;
}

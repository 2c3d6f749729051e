// Scroll bars of windows with WS_HSCROLL / WS_VSCROLL: toolkit scroll bars in the
// frame, driven only by SetScrollInfo. A user's action on a bar becomes a
// WM_HSCROLL / WM_VSCROLL with its SB_ code; the position changes only when the
// window procedure sets it, as on Windows (the thumb follows the mouse while
// it is dragged).
#include <QScrollBar>

#include "GuiInternal.h"

namespace gui {

namespace {

// Keeps the scroll state of each window and mirrors it onto Qt scroll bars in the window's frame.
// SetScrollInfo corrects and stores the values, decides whether the bar is needed, and has Apply
// copy the state to the widget, which BarWidget creates when first shown. In the other direction,
// the widget's signals become scroll messages through Notify, and the window procedure answers by
// setting a new position. The state in the Window is the authority, and the widget is brought back
// to it after a user's action.
ScrollBarState* StateOf(Window* w, int bar) {
    if (bar == SB_HORZ)
        return &w->hscroll;
    if (bar == SB_VERT)
        return &w->vscroll;
    return nullptr;
}

// Declared ahead because Apply calls it, while the release handler set up inside it calls Apply.
QScrollBar* BarWidget(Window* w, int bar, bool create);

// As on Windows, a window's scroll style says whether the bar is shown:
// showing a bar gives the window WS_HSCROLL / WS_VSCROLL, hiding it takes the
// style away, so that windows created without the style (scroll views) get
// their bars when they need them.
void SetShown(Window* w, int bar, bool shown) {
    // The bar must be SB_HORZ or SB_VERT here, since StateOf has no state for other values.
    StateOf(w, bar)->shown = shown;
    const DWORD style = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    if (shown)
        w->style |= style;
    else
        w->style &= ~style;
}

// The highest position the top of a page can take. For a range of 0 to 99 and a page of 10 it is
// 99 - 9 = 90; with a page of 0 it is 99. The result is never below nMin, even when the page
// covers the whole range.
int MaxPos(const SCROLLINFO& i) {
    int page = static_cast<int>(i.nPage);
    return std::max(i.nMin, i.nMax - std::max(page - 1, 0));
}

void Apply(Window* w, int bar) {
    ScrollBarState* st = StateOf(w, bar);
    // The widget is created only if the bar is to be shown; a hidden bar that never existed needs
    // no update.
    QScrollBar* sb = BarWidget(w, bar, st->shown);
    if (!sb)
        return;
    const SCROLLINFO& i = st->info;
    // Signals are blocked while the stored state is copied in, so that this update is not reported
    // as a change made on the bar.
    sb->blockSignals(true);
    sb->setRange(i.nMin, MaxPos(i));
    sb->setPageStep(std::max<int>(1, static_cast<int>(i.nPage)));
    // During a drag the thumb stays under the mouse. The stored position is applied after the
    // release, when the release handler calls Apply again.
    if (!sb->isSliderDown())
        sb->setValue(i.nPos);
    sb->blockSignals(false);
    sb->setEnabled(st->enabled);
    sb->setVisible(st->shown && w->frame &&
                   (w->style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)));
}

// The message carries only 16 bits of the position, so 70000 arrives as 4464. Window procedures
// with larger ranges read the full value through GetScrollInfo.
void Notify(HWND hwnd, int bar, WORD code, int pos) {
    UINT msg = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    SendMessage(hwnd, msg, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
}

// Finds the bar by its object name among the direct children of the frame, so the bars of nested
// windows are not mistaken for this window's. Without a frame separate from the client there is no
// place for a bar, and the result is null even when create is set.
QScrollBar* BarWidget(Window* w, int bar, bool create) {
    if (!w->frame || w->client == w->frame)
        return nullptr;
    const char* name = bar == SB_HORZ ? "qs_hscroll" : "qs_vscroll";
    auto* sb = w->frame->findChild<QScrollBar*>(name, Qt::FindDirectChildrenOnly);
    if (sb || !create)
        return sb;
    sb = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, w->frame);
    sb->setObjectName(name);
    sb->setProperty("qs_hittest", bar == SB_HORZ ? HTHSCROLL : HTVSCROLL);
    sb->setProperty("qs_hwnd", QVariant::fromValue(reinterpret_cast<quintptr>(w->handle)));
    sb->setTracking(true);
    InstallControlFilter(sb);
    // The handlers keep the handle, not the Window pointer, and look it up again on each signal
    // because the window may be gone by then.
    HWND hwnd = w->handle;
    QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [hwnd, bar, sb](int action) {
        Window* win = W(hwnd);
        if (!win)
            return;
        ScrollBarState* st = StateOf(win, bar);
        const int code = ScrollCodeOfAction(action);
        if (code == SB_THUMBTRACK) {
            // The full position is stored before the message goes out, so the window procedure can
            // ask for it with SIF_TRACKPOS while handling SB_THUMBTRACK.
            st->info.nTrackPos = sb->sliderPosition();
            Notify(hwnd, bar, SB_THUMBTRACK, sb->sliderPosition());
            return;
        }
        if (code < 0)
            return;
        // The bar does not move by itself: the window procedure sets the position.
        sb->setSliderPosition(st->info.nPos);
        Notify(hwnd, bar, static_cast<WORD>(code), st->info.nPos);
        // The window procedure may have destroyed the window during the previous message, so the
        // handle is checked before the closing SB_ENDSCROLL.
        if (W(hwnd))
            Notify(hwnd, bar, SB_ENDSCROLL, st->info.nPos);
    });
    QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [hwnd, bar, sb] {
        Window* win = W(hwnd);
        if (!win)
            return;
        int pos = sb->sliderPosition();
        StateOf(win, bar)->info.nTrackPos = pos;
        Notify(hwnd, bar, SB_THUMBPOSITION, pos);
        if (W(hwnd)) {
            Notify(hwnd, bar, SB_ENDSCROLL, StateOf(win, bar)->info.nPos);
            // If the window procedure ignored the drag, this returns the thumb to the stored
            // position.
            Apply(W(hwnd), bar);
        }
    });
    return sb;
}

} // namespace

// The vertical codes serve both directions, because Windows gives the horizontal ones the same
// values, as with SB_LINEDOWN and SB_LINERIGHT. The result -1 means that no message is to be sent.
int ScrollCodeOfAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return -1;
    }
}

// The bars lie just outside the given area, along its right and bottom edges. QRect::right() is
// the last column inside, so an area from 0 with width 200 has right() 199 and the vertical bar
// starts at 200. Bars that do not exist yet are not created here.
void PositionScrollBars(Window* w, const QRect& area) {
    int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    bool v = w->vscroll.shown && (w->style & WS_VSCROLL);
    bool h = w->hscroll.shown && (w->style & WS_HSCROLL);
    if (QScrollBar* sb = BarWidget(w, SB_VERT, false)) {
        sb->setGeometry(area.right() + 1, area.top(), cx, area.height());
        sb->setVisible(v);
    }
    if (QScrollBar* sb = BarWidget(w, SB_HORZ, false)) {
        sb->setGeometry(area.left(), area.bottom() + 1, area.width(), cy);
        sb->setVisible(h);
    }
}

} // namespace gui

using namespace gui;

static bool HasScrollControl(Window* w, int bar) {
    return bar == SB_CTL && w->control;
}

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
    Window* w = W(hwnd);
    if (!w || !info)
        return 0;
    if (HasScrollControl(w, bar)) {
        bool handled = false;
        return static_cast<int>(w->control->Handle(0x00E9 /* SBM_SETSCROLLINFO */,
                                                   static_cast<WPARAM>(redraw),
                                                   reinterpret_cast<LPARAM>(info), handled));
    }
    if (w->control && bar == SB_HORZ)
        return 0;
    ScrollBarState* st = StateOf(w, bar);
    if (!st)
        return 0;
    SCROLLINFO& i = st->info;
    if (info->fMask & SIF_RANGE) {
        i.nMin = info->nMin;
        i.nMax = info->nMax;
    }
    if (info->fMask & SIF_PAGE)
        i.nPage = info->nPage;
    if (info->fMask & SIF_POS)
        i.nPos = info->nPos;
    // Windows keeps the page within the range and the position within the range
    // less the page.
    int span = i.nMax - i.nMin + 1;
    // A range of 0 to 99 has a span of 100, so a page of 150 is cut to 100. The highest position
    // is then 0, and the bar is no longer needed.
    if (static_cast<int>(i.nPage) > span)
        i.nPage = static_cast<UINT>(std::max(span, 0));
    // MaxPos never falls below nMin, which std::clamp requires of its bounds.
    i.nPos = std::clamp(i.nPos, i.nMin, MaxPos(i));
    bool needed = i.nMax > i.nMin && static_cast<int>(i.nPage) < span;
    bool wasShown = st->shown;
    // With SIF_DISABLENOSCROLL an unneeded bar stays visible but disabled, so the client area
    // keeps its size. Otherwise a new range or page shows or hides it, and a call that sets only
    // the position leaves its visibility alone.
    if (info->fMask & SIF_DISABLENOSCROLL) {
        SetShown(w, bar, true);
        st->enabled = needed;
    } else if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        SetShown(w, bar, needed);
        st->enabled = true;
    }
    Apply(w, bar);
    // Only a change of visibility alters the client area. A WM_SIZE handler often calls
    // SetScrollInfo again, and this test ends that recursion once the visibility settles.
    if (wasShown != st->shown) {
        LayoutFrame(w);
        SendGeometryMessages(w);
        if (Window* again = W(hwnd)) {
            RECT rc{};
            GetClientRect(hwnd, &rc);
            QSize client(rc.right, rc.bottom);
            (void)again;
            SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                        MAKELPARAM(static_cast<WORD>(rc.right), static_cast<WORD>(rc.bottom)));
        }
    }
    (void)redraw;
    return i.nPos;
}

// Fills only the fields selected by fMask and leaves the others as the caller set them.
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    Window* w = W(hwnd);
    if (!w || !info)
        return FALSE;
    if (w->control && bar != SB_VERT) {
        bool handled = false;
        LRESULT r = w->control->Handle(0x00EA /* SBM_GETSCROLLINFO */, static_cast<WPARAM>(bar),
                                       reinterpret_cast<LPARAM>(info), handled);
        // A control that does not know the message leaves handled false, and the call then reports
        // failure.
        return handled ? static_cast<BOOL>(r) : FALSE;
    }
    ScrollBarState* st = StateOf(w, bar);
    if (!st)
        return FALSE;
    const SCROLLINFO& i = st->info;
    if (info->fMask & SIF_RANGE) {
        info->nMin = i.nMin;
        info->nMax = i.nMax;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = i.nPage;
    if (info->fMask & SIF_POS)
        info->nPos = i.nPos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = i.nTrackPos;
    return TRUE;
}

// Returns the position before the change, or 0 if it could not be read, since old starts zeroed.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    SCROLLINFO old{sizeof old, SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, bar, &old);
    SCROLLINFO i{sizeof i, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &i, redraw);
    return old.nPos;
}

int GetScrollPos(HWND hwnd, int bar) {
    SCROLLINFO i{sizeof i, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, bar, &i) ? i.nPos : 0;
}

// SetScrollInfo also moves the current position into the new range and may show or hide the bar.
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    SCROLLINFO i{sizeof i, SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetScrollInfo(hwnd, bar, &i, redraw);
    return W(hwnd) ? TRUE : FALSE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
    SCROLLINFO i{sizeof i, SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &i))
        return FALSE;
    if (minPos)
        *minPos = i.nMin;
    if (maxPos)
        *maxPos = i.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    bool changed = false;
    for (int b : {SB_HORZ, SB_VERT}) {
        if (bar != b && bar != SB_BOTH)
            continue;
        ScrollBarState* st = StateOf(w, b);
        if (st->shown != (show != FALSE)) {
            SetShown(w, b, show != FALSE);
            changed = true;
        }
        Apply(w, b);
    }
    // With SB_BOTH the layout and WM_SIZE wait until both bars are updated, so the window
    // procedure sees one change of size.
    if (changed) {
        LayoutFrame(w);
        RECT rc{};
        GetClientRect(hwnd, &rc);
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(rc.right), static_cast<WORD>(rc.bottom)));
    }
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    for (int b : {SB_HORZ, SB_VERT}) {
        if (static_cast<int>(bar) != b && bar != SB_BOTH)
            continue;
        // Only ESB_DISABLE_BOTH disables the bar; disabling a single arrow leaves the whole bar
        // enabled. A later SetScrollInfo with a range or page sets this state anew.
        StateOf(w, b)->enabled = arrows != ESB_DISABLE_BOTH;
        Apply(w, b);
    }
    return TRUE;
}

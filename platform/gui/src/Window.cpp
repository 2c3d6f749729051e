// Window classes and window objects: creation, destruction, relations, geometry,
// showing, enabling, focus, text and window data. A custom window is a frame
// widget (its window rectangle, borders and scroll bars) holding a client
// widget (painting, input, child windows); a standard control is one widget.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cstring>

#include "GuiInternal.h"
#include "WindowWidgets.h"

namespace gui {

namespace {

// Owns the Window objects, keyed by handle. Each sits behind its own pointer, so a Window* held by
// a caller stays valid when the map grows and rehashes. A handle is live only while its entry is
// here and not marked destroyed, so lookups belong in W() and not here.
std::unordered_map<HWND, std::unique_ptr<Window>>& Table() {
    static std::unordered_map<HWND, std::unique_ptr<Window>> table;
    return table;
}
// Handles of the windows without WS_CHILD, in creation order. Raising or lowering a window does
// not reorder the list, so code that walks it sees creation order and not stacking order.
std::vector<HWND>& TopLevels() {
    static std::vector<HWND> list;
    return list;
}
// Window objects destroyed while a message was being handled live until the
// dispatcher is back at its outermost level.
std::vector<std::unique_ptr<Window>>& Graveyard() {
    // Moving an object in here keeps its address, so a Window* still held further up the call
    // stack can be read after the window has gone.
    static std::vector<std::unique_ptr<Window>> list;
    return list;
}
// The map and each window of a class share one ClassInfo, so a class taken out of the map lives on
// until its last window releases it.
std::map<std::string, std::shared_ptr<ClassInfo>>& Classes() {
    static std::map<std::string, std::shared_ptr<ClassInfo>> classes;
    return classes;
}

// Builds the lookup key for class names, and also for window property names. Strings are lowered,
// so lookups ignore case, and integer names become "#" with the decimal number. 0x8002 is 32770,
// so the integer form and the string "#32770" of the dialog class meet in one key. A null name
// gives an empty key.
std::string ClassKey(LPCSTR name) {
    if (!name)
        return {};
    if (IS_INTRESOURCE(name)) {
        if (reinterpret_cast<UINT_PTR>(name) == 0x8002)
            return "#32770";
        return "#" + std::to_string(reinterpret_cast<UINT_PTR>(name));
    }
    std::string key(name);
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Dynamic property that ties a widget to its window handle. HandleOf() reads it, and
// FinishDestroy() clears it by spelling out the same name, so the two must stay equal.
const char* const kHandleProperty = "qs_hwnd";

// Counts the windows placed with CW_USEDEFAULT; CreateWindowEx() turns it into the cascade offset.
int g_defaultCascade = 0;

} // namespace

Window::~Window() = default;

// Turns a handle into its object, or null when the handle is unknown or the window is destroyed. A
// window that is merely being destroyed is still found, so its procedure can use it during
// WM_DESTROY and WM_NCDESTROY. Since a message handler may destroy the window, callers look the
// handle up again after sending a message.
Window* W(HWND hwnd) {
    auto& t = Table();
    auto it = t.find(hwnd);
    if (it == t.end() || it->second->destroyed)
        return nullptr;
    return it->second.get();
}

// Climbs from the widget through its parents to the first one that carries a handle, so an inner
// widget of a composite control resolves to the control. The climb ends at that first handle even
// when its window is dead: the result is then null and not the handle of some enclosing window.
HWND HandleOf(const QWidget* widget) {
    for (const QWidget* p = widget; p; p = p->parentWidget()) {
        QVariant v = p->property(kHandleProperty);
        if (v.isValid()) {
            HWND h = reinterpret_cast<HWND>(v.value<quintptr>());
            if (W(h))
                return h;
            return nullptr;
        }
    }
    return nullptr;
}

Window* WidgetWindow(const QWidget* widget) {
    return W(HandleOf(widget));
}

// Returns a copy, so the caller may create or destroy windows while walking it.
std::vector<HWND> TopLevelWindows() {
    return TopLevels();
}

std::shared_ptr<ClassInfo> FindClass(LPCSTR name) {
    // The system classes must be in the map before the search, or a first lookup of a standard
    // control class would fail.
    RegisterSystemClasses();
    auto it = Classes().find(ClassKey(name));
    return it == Classes().end() ? nullptr : it->second;
}

void ReleaseGraveyard() {
    // Frees the objects for good. A Window* to a destroyed window that is still in use up the
    // stack would dangle after this, so it may run only when no message is being handled.
    Graveyard().clear();
}

// ----- geometry helpers ----------------------------------------------------

static int BorderInset(const Window* w) {
    // Width in pixels of the border the layer draws itself on each side. The parts add up: a child
    // with WS_EX_CLIENTEDGE and WS_BORDER gets 2 + 1 = 3, one with WS_EX_CLIENTEDGE and
    // WS_THICKFRAME gets 2 + 3 = 5. WS_CAPTION consists of two bits, one of them WS_BORDER, so it
    // has to be compared as a whole; a plain border would otherwise pass for a caption.
    bool topLevel = !(w->style & WS_CHILD);
    if (topLevel && (w->style & WS_CAPTION) == WS_CAPTION)
        return 0; // the window manager draws the frame
    int inset = 0;
    if (w->exStyle & WS_EX_CLIENTEDGE)
        inset += 2;
    if (w->exStyle & WS_EX_STATICEDGE)
        inset += 1;
    if (w->style & (WS_THICKFRAME | WS_DLGFRAME))
        inset += 3;
    else if (w->style & WS_BORDER)
        inset += 1;
    return inset;
}

static int MenuBarHeight(const Window* w) {
    if (w->menu && !(w->style & WS_CHILD) && w->frame) {
        // A bar inside a hidden frame counts as not visible, yet its height is reserved, so that
        // the client area is right before the first show. In a visible frame, a bar that was
        // itself hidden takes no room.
        if (auto* bar = w->frame->findChild<QWidget*>("qs_menubar", Qt::FindDirectChildrenOnly))
            return bar->isVisible() || !w->frame->isVisible() ? bar->sizeHint().height() : 0;
    }
    return 0;
}

// Offset of the client area inside the frame widget. For a standard control both are the same
// widget and the offset is zero. A custom window with a one-pixel border and no menu gives (1, 1);
// a menu bar adds its height to the second value only.
QPoint ClientOrigin(Window* w) {
    if (!w || w->client == w->frame)
        return {0, 0};
    int b = BorderInset(w);
    return {b, b + MenuBarHeight(w)};
}

static QSize ClientSizeOf(Window* w) {
    if (!w->frame)
        return {0, 0};
    if (w->client == w->frame)
        return w->frame->size();
    // The border is taken off twice per direction, then the menu bar and the scroll bars. A 200 by
    // 100 child frame with a border of 3 and no bars leaves 194 by 94. A scroll bar counts only
    // when it is marked shown and the style bit is set. Results below zero become zero, so a tiny
    // frame gives an empty client area.
    int b = BorderInset(w);
    int cw = w->frame->width() - 2 * b;
    int ch = w->frame->height() - 2 * b - MenuBarHeight(w);
    if (w->vscroll.shown && (w->style & WS_VSCROLL))
        cw -= GetSystemMetrics(SM_CXVSCROLL);
    if (w->hscroll.shown && (w->style & WS_HSCROLL))
        ch -= GetSystemMetrics(SM_CYHSCROLL);
    return {std::max(cw, 0), std::max(ch, 0)};
}

void PositionScrollBars(Window* w, const QRect& area); // ScrollBars.cpp

// Brings everything inside the frame in line with its size: menu bar, client widget, scroll bars
// and the retained image. It has to run after any change of size, border styles, menu or scroll
// bars. Calling it again without a change is cheap, as the image is rebuilt only when the client
// size differs. Controls lay themselves out and are skipped.
void LayoutFrame(Window* w) {
    if (!w->frame || w->client == w->frame)
        return;
    QPoint o = ClientOrigin(w);
    QSize cs = ClientSizeOf(w);
    int b = BorderInset(w);
    if (w->menu && !(w->style & WS_CHILD)) {
        if (auto* bar = w->frame->findChild<QWidget*>("qs_menubar", Qt::FindDirectChildrenOnly))
            bar->setGeometry(b, b, w->frame->width() - 2 * b, bar->sizeHint().height());
    }
    w->client->setGeometry(QRect(o, cs));
    PositionScrollBars(w, QRect(o, cs));
    // An empty client area leaves the old image in place, so the pixels are still there when the
    // window grows again.
    if (w->surface.size() != cs && cs.width() > 0 && cs.height() > 0) {
        QImage grown(cs, QImage::Format_RGB32);
        grown.fill(Qt::white);
        if (!w->surface.isNull()) {
            QPainter p(&grown);
            p.drawImage(0, 0, w->surface);
        }
        // Taken before the swap on the next line, because the newly uncovered region is worked out
        // from the old size.
        QSize old = w->surface.isNull() ? QSize(0, 0) : w->surface.size();
        w->surface = grown;
        // Newly uncovered parts need painting; with CS_HREDRAW / CS_VREDRAW the
        // whole client area does when the width / height changed.
        bool all = (w->cls && ((w->cls->wc.style & CS_HREDRAW) && old.width() != cs.width())) ||
                   (w->cls && ((w->cls->wc.style & CS_VREDRAW) && old.height() != cs.height()));
        // Growing from 100 by 50 to 120 by 50 marks only the strip from x = 100 to 119, unless
        // CS_HREDRAW asks for all 120 by 50. Shrinking without these styles leaves nothing to
        // paint, as the old image is merely cropped.
        QRegion fresh = all ? QRegion(QRect(QPoint(), cs))
                            : QRegion(QRect(QPoint(), cs)) - QRegion(QRect(QPoint(), old));
        if (!fresh.isEmpty()) {
            w->updateRegion += fresh;
            w->updateErase = true;
            w->client->update();
        }
    }
}

// Compares the present rectangle with the last one reported and sends WM_WINDOWPOSCHANGED only for
// a difference. Toolkit events, ShowWindow() and SetWindowPos() all end here, often for the same
// change, and the comparison keeps the window procedure from hearing of it twice.
void SendGeometryMessages(Window* w) {
    if (!w || !w->frame)
        return;
    HWND h = w->handle;
    RECT wr{};
    ::GetWindowRect(h, &wr);
    QPoint pos(wr.left, wr.top);
    if (w->style & WS_CHILD) {
        // A child's position is kept relative to its parent's client area, so moving the parent
        // does not count as a move of the child.
        POINT p{wr.left, wr.top};
        ::ScreenToClient(w->parent, &p);
        pos = QPoint(p.x, p.y);
    }
    QSize size(wr.right - wr.left, wr.bottom - wr.top);
    if (pos == w->lastPos && size == w->lastSize)
        return;
    WINDOWPOS wp{h, nullptr, pos.x(), pos.y(), size.width(), size.height(), SWP_NOZORDER};
    if (pos == w->lastPos)
        wp.flags |= SWP_NOMOVE;
    if (size == w->lastSize)
        wp.flags |= SWP_NOSIZE;
    // Recorded before the message goes out. If the handler moves or sizes the window, the nested
    // call compares with these values and reports just the new change.
    w->lastPos = pos;
    w->lastSize = size;
    SendMessage(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
}

void InvalidateAll(Window* w, bool erase) {
    if (!w || !w->client)
        return;
    w->updateRegion += QRect(QPoint(), w->client->size());
    // An erase that was already asked for stays pending even when this call does not want one.
    w->updateErase = w->updateErase || erase;
    w->client->update();
}

// ----- widgets ---------------------------------------------------------------

FrameWidget::FrameWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_hwnd(hwnd) {
    // Lets HandleOf() find the window from this widget or from any widget inside it.
    setProperty(kHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(hwnd)));
    setAttribute(Qt::WA_NoSystemBackground);
    // The toolkit must not give the focus to the frame on a click or the Tab key; SetFocus()
    // places it on the client widget explicitly.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

bool FrameWidget::event(QEvent* e) {
    // Events are offered to the translation first. When it returns true, QWidget::event() is not
    // called, so resizeEvent(), moveEvent() and the other handlers below do not run for that
    // event.
    if (TranslateEvent(m_hwnd, this, e, false))
        return true;
    return QWidget::event(e);
}

void FrameWidget::paintEvent(QPaintEvent*) {
    // The widget is deleted later than its window, so an event can still arrive when the handle no
    // longer resolves.
    Window* w = W(m_hwnd);
    if (!w)
        return;
    QPainter p(this);
    QRect r = rect();
    p.fillRect(r, ToQColor(GetSysColor(COLOR_BTNFACE)));
    int b = BorderInset(w);
    // Nothing to draw without a border, which includes captioned top-level windows.
    if (b == 0)
        return;
    if (w->exStyle & WS_EX_CLIENTEDGE) {
        RECT rc = ToRect(r);
        if (w->style & WS_BORDER) {
            p.setPen(Qt::black);
            // An outline drawn with a one-pixel pen reaches one pixel beyond the width and height
            // of its rectangle, so it is made one smaller to stay inside the widget.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            // With WS_BORDER as well, the black line takes the outermost pixel and the sunken edge
            // moves in by one. Together they fill the 1 + 2 pixels that BorderInset() counts.
            InflateRect(&rc, -1, -1);
        }
        HDC dc = nullptr;
        (void)dc;
        // Sunken client edge: shadow and dark shadow top-left, light and highlight
        // bottom-right.
        QRect e = ToQt(rc);
        p.setPen(ToQColor(GetSysColor(COLOR_BTNSHADOW)));
        p.drawLine(e.left(), e.top(), e.right(), e.top());
        p.drawLine(e.left(), e.top(), e.left(), e.bottom());
        p.setPen(ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
        p.drawLine(e.left(), e.bottom(), e.right(), e.bottom());
        p.drawLine(e.right(), e.top(), e.right(), e.bottom());
        // The client edge is two pixels thick; the second ring is drawn one pixel further in.
        e.adjust(1, 1, -1, -1);
        p.setPen(ToQColor(GetSysColor(COLOR_3DDKSHADOW)));
        p.drawLine(e.left(), e.top(), e.right(), e.top());
        p.drawLine(e.left(), e.top(), e.left(), e.bottom());
        p.setPen(ToQColor(GetSysColor(COLOR_3DLIGHT)));
        p.drawLine(e.left(), e.bottom(), e.right(), e.bottom());
        p.drawLine(e.right(), e.top(), e.right(), e.bottom());
    } else if (w->style & (WS_THICKFRAME | WS_DLGFRAME)) {
        p.setPen(ToQColor(GetSysColor(COLOR_BTNSHADOW)));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else {
        p.setPen(ToQColor(GetSysColor(COLOR_WINDOWFRAME)));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// A top-level window's rectangle: where the toolkit places it (the position
// move() sets, the window manager's decoration included) with the size of the
// window itself. The window manager draws its frame and caption around that
// size, as the layer's non-client area of a captioned window is empty, so a
// window made at a size keeps it, a dialog keeps its template's client size,
// and a stored placement comes back unchanged.
static QRect TopLevelRect(const QWidget* f) {
    // A window placed at (100, 100) whose own size is 400 by 300 gives 400 by 300 at (100, 100),
    // however tall the caption is that the window manager puts around it.
    return QRect(f->frameGeometry().topLeft(), f->size());
}

void FrameWidget::resizeEvent(QResizeEvent*) {
    Window* w = W(m_hwnd);
    if (!w)
        return;
    // A non-zero settingGeometry means the program is changing the size, so the change is not
    // taken for a drag by the user. A null lastFrame means there is no earlier rectangle to
    // compare with, as on the first resize.
    if (!(w->style & WS_CHILD) && !w->settingGeometry && !w->lastFrame.isNull() && !w->maximized &&
        (w->style & WS_THICKFRAME)) {
        // The user sized the window: the window procedure may correct the
        // rectangle through WM_SIZING, with the edge that moved.
        // An edge was dragged when it moved and the opposite edge stayed;
        // when both moved (the manager moved and sized the window at once, or
        // reported its frame late) the top-left corner is the anchor, so a
        // correction never pushes the window off the screen.
        QRect now = TopLevelRect(this), was = w->lastFrame;
        // If the left edge stays at 100 and the right one goes from 499 to 549, only right is set
        // and the side is WMSZ_RIGHT. If the left edge goes from 100 to 80 and the right one
        // stays, left is set. When both move, right wins and the left edge is treated as fixed.
        bool right = now.right() != was.right(), bottom = now.bottom() != was.bottom();
        bool left = now.left() != was.left() && !right;
        bool top = now.top() != was.top() && !bottom;
        // The size changed but no edge differs from the recorded frame, so the bottom-right corner
        // is assumed.
        if (!left && !right && !top && !bottom)
            right = bottom = true;
        WPARAM side = top      ? (left    ? WMSZ_TOPLEFT
                                  : right ? WMSZ_TOPRIGHT
                                          : WMSZ_TOP)
                      : bottom ? (left    ? WMSZ_BOTTOMLEFT
                                  : right ? WMSZ_BOTTOMRIGHT
                                          : WMSZ_BOTTOM)
                      : left   ? WMSZ_LEFT
                               : WMSZ_RIGHT;
        RECT r = ToRect(now);
        RECT asked = r;
        SendMessage(m_hwnd, WM_SIZING, side, reinterpret_cast<LPARAM>(&r));
        // The WM_SIZING handler may have destroyed the window, so the handle is looked up again
        // before w is used.
        if ((w = W(m_hwnd)) == nullptr)
            return;
        if (!(r == asked)) {
            // resize() raises another resizeEvent(). The counter keeps that one from sending
            // WM_SIZING again for the correction made here.
            ++w->settingGeometry;
            move(r.left, r.top);
            resize(QSize(r.right - r.left, r.bottom - r.top));
            --w->settingGeometry;
        }
    }
    // Recorded after any correction, as the base for telling which edge moved next time.
    w->lastFrame = TopLevelRect(this);
    LayoutFrame(w);
    if (!(w->style & WS_CHILD)) {
        // Only a normal size is remembered; ShowWindow() goes back to this rectangle when it
        // restores the window.
        if (!w->maximized && !w->minimized)
            w->normalRect = ToRect(TopLevelRect(this));
        // Runs after LayoutFrame(), so the window procedure finds the client area already at its
        // new size. Children are reported by SetWindowPos() and ShowWindow() instead.
        SendGeometryMessages(w);
    }
}

void FrameWidget::moveEvent(QMoveEvent*) {
    if (Window* w = W(m_hwnd)) {
        if (!(w->style & WS_CHILD))
            SendGeometryMessages(w);
    }
}

void FrameWidget::closeEvent(QCloseEvent* e) {
    // The close box is a system command; the window procedure decides. A
    // disabled window's close box does nothing, as its caption takes no input
    // while a modal window is open over it.
    e->ignore();
    // Posted and not sent, so the window procedure runs later and can destroy the window without
    // this widget being inside its close event.
    if (W(m_hwnd) && !(W(m_hwnd)->style & WS_DISABLED))
        PostMessage(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

ClientWidget::ClientWidget(HWND hwnd, QWidget* parent) : QWidget(parent), m_hwnd(hwnd) {
    setProperty(kHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(hwnd)));
    // paintEvent() covers the exposed area completely from the retained image, so the toolkit need
    // not clear it first, which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without this attribute the toolkit delivers no input method events to the widget.
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

bool ClientWidget::event(QEvent* e) {
    if (TranslateEvent(m_hwnd, this, e, true))
        return true;
    return QWidget::event(e);
}

void ClientWidget::paintEvent(QPaintEvent* e) {
    Window* w = W(m_hwnd);
    if (!w)
        return;
    // The retained pixels are what the window procedure painted; pending updates
    // are painted first so that what appears is current.
    if (!w->updateRegion.isEmpty() && DispatchDepth() == 0)
        PaintPending(w);
    // While a message is being handled, the pending region is left alone and the last retained
    // pixels are shown, so an exposure does not re-enter the window procedure.
    QPainter p(this);
    // No image exists until LayoutFrame() has seen a client area that is not empty. White matches
    // the colour it fills new images with.
    if (w->surface.isNull())
        p.fillRect(e->rect(), Qt::white);
    else
        p.drawImage(e->rect(), w->surface, e->rect());
}

// An owned top-level window is a dialog-type window of its owner's widget: only
// for that type does the toolkit tell the window manager whom the window is
// transient for, and window managers keep a transient window above its owner.
Qt::WindowFlags OwnedWindowFlags(Qt::WindowFlags flags, const QWidget* owner) {
    // Only the plain window type is replaced. A tool window or a tool-tip type window keeps its
    // type, and the other hints stay as they are.
    if (owner && (flags & Qt::WindowType_Mask) == Qt::Window)
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
    return flags;
}

namespace {

// The smallest size the user may give a window with a sizing border: what
// WM_GETMINMAXINFO gives, and what the window procedure's WM_SIZING makes of
// a one-pixel rectangle (windows that enforce their minimum while being sized).
QSize MinimumTrackingSize(Window* w) {
    HWND h = w->handle;
    MINMAXINFO mmi{};
    SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // Either message may end in the window's destruction; the caller checks the handle again, so
    // the size returned here is not used.
    if (!W(h))
        return {};
    QPoint at = w->frame->pos();
    // A window procedure that enforces a minimum widens this one-pixel rectangle. If it makes it
    // 300 by 200 and ptMinTrackSize stays zero, the minimum is 300 by 200; if it changes neither,
    // the result is 1 by 1.
    RECT probe{at.x(), at.y(), at.x() + 1, at.y() + 1};
    SendMessage(h, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&probe));
    return QSize(std::max<int>(mmi.ptMinTrackSize.x, probe.right - probe.left),
                 std::max<int>(mmi.ptMinTrackSize.y, probe.bottom - probe.top))
        .expandedTo(QSize(1, 1));
}

} // namespace

// Tells the window manager the size limits of a captioned top-level window through the widget's
// minimum and maximum. Without a sizing border both are set to the present size, which also stops
// the widget's own resize(), so later size changes by the program have to go through
// ResizeTopLevel().
void ApplySizeHints(Window* w) {
    // Only a window manager reads them: the offscreen platform has none.
    if (!w || w->IsChild() || w->control || !w->frame || (w->style & WS_CAPTION) != WS_CAPTION ||
        w->maximized || w->minimized ||
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    QWidget* f = w->frame;
    const QSize size = f->size();
    if (!(w->style & WS_THICKFRAME)) {
        // No sizing border: the window manager may neither size nor maximise it.
        f->setMinimumSize(size);
        f->setMaximumSize(size);
        return;
    }
    QSize minimum = MinimumTrackingSize(w);
    // Working out the minimum sends messages, and a handler may have destroyed the window.
    if (!W(w->handle) || !w->frame)
        return;
    // A window the program made smaller than its minimum keeps its size.
    f->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Each direction is limited separately: a minimum of 300 by 200 for a window of 250 by 400
    // becomes 250 by 200, so setting it does not enlarge the window.
    f->setMinimumSize(minimum.boundedTo(size));
}

// Sizes a top-level window in spite of its limits. The toolkit clamps resize() to the minimum and
// maximum, so a dialog fixed at 300 by 200 would ignore 400 by 250. The limits are therefore
// lifted first and set again for the new size. ApplySizeHints() may send messages, so the window
// can be gone on return.
void ResizeTopLevel(Window* w, QSize size) {
    QWidget* f = w->frame;
    if (f->minimumSize() != QSize(0, 0))
        f->setMinimumSize(0, 0);
    if (f->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
        f->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    f->resize(size.expandedTo(QSize(1, 1)));
    ApplySizeHints(w);
}

// The window a click on a disabled top-level window brings forward, as
// Windows does: the innermost enabled, visible window it owns (a modal
// dialog, a dialog opened from that, a message box, the toolkit's file
// dialog, an owned pop-up that keeps its owner disabled).
QWidget* EnabledOwnedWindow(QWidget* frame) {
    // An owned window has its owner's widget as parent, so climbing the parents of each top-level
    // widget shows whether it belongs to the frame and how deeply.
    QWidget* best = nullptr;
    int bestDepth = 0;
    for (QWidget* c : QApplication::topLevelWidgets()) {
        // Tool tips, drop-down lists and menus never take the activation.
        const Qt::WindowType type = c->windowType();
        if (c == frame || !c->isVisible() || !c->isWindow() || type == Qt::ToolTip ||
            type == Qt::Popup)
            continue;
        // A layer window is enabled by its style (its widget stays enabled);
        // the toolkit's own dialogs by their widget.
        QVariant handle = c->property(kHandleProperty);
        Window* cw =
            handle.isValid() ? W(reinterpret_cast<HWND>(handle.value<quintptr>())) : nullptr;
        // A widget whose handle no longer resolves is skipped as well, as its window is already
        // destroyed.
        if (handle.isValid() ? !cw || (cw->style & WS_DISABLED) : !c->isEnabled())
            continue;
        int depth = 0;
        const QWidget* p = c;
        while (p && p != frame) {
            p = p->parentWidget();
            ++depth;
        }
        // A dialog of the frame has depth 1 and a message box opened from that dialog depth 2, so
        // the message box wins. At equal depth the later one in the toolkit's list is taken. p is
        // null here when the chain does not lead to the frame.
        if (p == frame && depth >= bestDepth) {
            best = c;
            bestDepth = depth;
        }
    }
    return best;
}

void BringOwnedWindowForward(HWND disabled) {
    Window* w = W(disabled);
    // An enabled window takes the click itself, so nothing is brought forward for it.
    if (!w || !w->frame || !(w->style & WS_DISABLED))
        return;
    if (QWidget* forward = EnabledOwnedWindow(w->frame)) {
        forward->raise();
        forward->activateWindow();
    }
}

} // namespace gui

using namespace gui;

// ----- classes -----------------------------------------------------------------

ATOM RegisterClassEx(const WNDCLASSEX* wc) {
    // Adds a class made by the program. A name that is already in the map, in any case, is refused
    // with 0; the system classes are not loaded by this call, only by a lookup.
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    std::string key = ClassKey(wc->lpszClassName);
    if (Classes().count(key))
        return 0;
    auto info = std::make_shared<ClassInfo>();
    // The name is kept as the caller wrote it, for GetClassName(); only the key is lowered.
    info->name = IS_INTRESOURCE(wc->lpszClassName) ? key : std::string(wc->lpszClassName);
    info->wc = *wc;
    // The structure is copied, but the strings it points to are not. The class name is held in
    // info->name, so the pointer is dropped. A menu name given as a string must stay valid as long
    // as the class is used, since CreateWindowEx() reads it for each new window.
    info->wc.lpszClassName = nullptr;
    Classes()[key] = info;
    static ATOM next = 0xC000;
    return next++;
}

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc)
        return 0;
    // The longer structure differs by its size field at the start and the small icon at the end,
    // which is left null.
    WNDCLASSEX ex{sizeof(WNDCLASSEX), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                  wc->cbWndExtra,     wc->hInstance,    wc->hIcon,         wc->hCursor,
                  wc->hbrBackground,  wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassEx(&ex);
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    // Existing windows hold their own reference to the class and go on working; only new lookups
    // fail.
    return Classes().erase(ClassKey(className)) ? TRUE : FALSE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* wc) {
    auto info = FindClass(className);
    if (!info || !wc)
        return FALSE;
    // The stored class name pointer is null, so the caller's own pointer is handed back as the
    // name.
    const WNDCLASSEX& e = info->wc;
    *wc = WNDCLASS{e.style, e.lpfnWndProc, e.cbClsExtra,    e.cbWndExtra,   e.hInstance,
                   e.hIcon, e.hCursor,     e.hbrBackground, e.lpszMenuName, className};
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int maxCount) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    return CopyOut(w->cls->name, buffer, maxCount);
}

ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(w->cls->wc.hbrBackground);
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(w->cls->wc.hCursor);
    case GCLP_HICON:
        return reinterpret_cast<ULONG_PTR>(w->cls->wc.hIcon);
    case GCL_STYLE:
        return w->cls->wc.style;
    }
    return 0;
}

// Changes the class information shared by its windows, so a new background or style applies to
// existing windows too. The cursor and the window procedure were copied into each window at
// creation, so a new class cursor does not change the copy a window already holds. An unknown
// index changes nothing and returns 0.
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    ULONG_PTR old = GetClassLongPtr(hwnd, index);
    switch (index) {
    case GCLP_HBRBACKGROUND:
        w->cls->wc.hbrBackground = reinterpret_cast<HBRUSH>(value);
        break;
    case GCLP_HCURSOR:
        w->cls->wc.hCursor = reinterpret_cast<HCURSOR>(value);
        break;
    case GCLP_HICON:
        w->cls->wc.hIcon = reinterpret_cast<HICON>(value);
        break;
    case GCL_STYLE:
        w->cls->wc.style = static_cast<UINT>(value);
        break;
    default:
        return 0;
    }
    return old;
}

HINSTANCE GetModuleHandle(LPCSTR) {
    // One fixed value that is not null stands for the program, whatever name is asked for.
    // GetWindowLongPtr() returns the same for GWLP_HINSTANCE.
    return reinterpret_cast<HINSTANCE>(0x400000);
}

// ----- creation ------------------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                    LPVOID param) {
    // Creation goes in a fixed order: object, table entry, widgets, relations, geometry, hook,
    // messages, show. Each message can run code that destroys the window, so the handle is checked
    // again before the next step. EnsureApplication() comes first, as widgets cannot exist without
    // the toolkit's application object.
    EnsureApplication();
    auto cls = FindClass(className);
    if (!cls)
        return nullptr;
    Window* parentWindow = parent ? W(parent) : nullptr;
    if ((style & WS_CHILD) && !parentWindow)
        return nullptr;
    // A window that is not a child may go without an owner, but an owner that is given must be
    // live.
    if (parent && !parentWindow)
        return nullptr;

    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    HWND h = reinterpret_cast<HWND>(NewHandleValue());
    w->handle = h;
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    w->style = style;
    w->exStyle = exStyle;
    // Rounds the extra bytes up to whole 8-byte slots and adds three spare ones, all zero: 4 bytes
    // give 1 + 3 = 4 slots, 30 bytes give 4 + 3 = 7. A negative count is taken as zero.
    w->extra.assign(static_cast<size_t>(std::max(cls->wc.cbWndExtra, 0) + 7) / 8 + 3, 0);
    // An integer resource passed as the title is not a string pointer and must not be read, so the
    // text stays empty.
    w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
    w->cursor = cls->wc.hCursor;
    if (style & WS_CHILD) {
        w->parent = parent;
        // The same argument is the control id of a child and the menu of any other window.
        w->id = reinterpret_cast<UINT_PTR>(menuOrId);
    } else {
        // The owner is raised to its top-level window: passing a button makes the dialog around it
        // the owner.
        w->owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
        w->menu = menuOrId;
        if (!w->menu && cls->wc.lpszMenuName)
            w->menu = LoadMenu(instance, cls->wc.lpszMenuName);
    }
    if (style & WS_CHILD) {
        // A default x makes y meaningless, so both are replaced; width and height work the same
        // way.
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
    } else {
        QRect avail = QGuiApplication::primaryScreen()
                          ? QGuiApplication::primaryScreen()->availableGeometry()
                          : QRect(0, 0, 1024, 768);
        if (x == CW_USEDEFAULT) {
            // Each default placement moves 26 pixels further right and down: 0, 26 and so on up to
            // 182. The ninth starts at 0 again.
            int step = 26 * (g_defaultCascade++ % 8);
            x = avail.left() + step;
            y = avail.top() + step;
        }
        if (width == CW_USEDEFAULT) {
            // Three quarters of the available area; with the fallback screen of 1024 by 768 this
            // gives 768 by 576.
            width = avail.width() * 3 / 4;
            height = avail.height() * 3 / 4;
        }
    }
    // The table takes ownership here, before any widget or message exists, because event handlers
    // and API calls find the window through W(). The raw pointer w stays valid after the move.
    Table()[h] = std::move(owned);

    // Carries the position and size with the defaults already resolved, while parent, title and
    // class name are what the caller passed.
    CREATESTRUCT cs{
        param,      instance,  menuOrId, parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};

    QWidget* parentWidget =
        parentWindow && (style & WS_CHILD) ? parentWindow->client.data() : nullptr;
    // Standard controls are a single widget made by the control object. Dialogs have a kind too,
    // but are built as frame and client like custom windows.
    if (cls->kind != ControlKind::None && cls->kind != ControlKind::Dialog) {
        w->control = MakeControl(cls->kind, h, style);
        QWidget* widget = w->control->CreateWidget(parentWidget, cs);
        if (!(style & WS_CHILD)) {
            Qt::WindowFlags f = Qt::Window | Qt::FramelessWindowHint;
            if (exStyle & WS_EX_TOOLWINDOW)
                f |= Qt::Tool;
            QWidget* ownerWidget = w->owner && W(w->owner) ? W(w->owner)->frame.data() : nullptr;
            // The control was created without a parent. Giving it the owner's widget and window
            // flags turns it into a top-level window of its own.
            widget->setParent(ownerWidget, OwnedWindowFlags(f, ownerWidget));
        }
        widget->setProperty(kHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(h)));
        // Having the same widget as frame and client is the mark of a control that ClientOrigin(),
        // ClientSizeOf() and LayoutFrame() test for.
        w->frame = widget;
        w->client = widget;
        InstallControlFilter(widget);
        widget->hide();
    } else {
        QWidget* frame;
        if (style & WS_CHILD) {
            frame = new FrameWidget(h, parentWidget, Qt::Widget);
        } else {
            Qt::WindowFlags f = Qt::Window;
            if ((style & WS_CAPTION) == WS_CAPTION) {
                // With customised hints the title bar gets just the buttons that the styles below
                // ask for.
                f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
                if (style & WS_SYSMENU)
                    f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
                if (style & WS_MAXIMIZEBOX)
                    f |= Qt::WindowMaximizeButtonHint;
                if (style & WS_MINIMIZEBOX)
                    f |= Qt::WindowMinimizeButtonHint;
            } else {
                f |= Qt::FramelessWindowHint;
            }
            if (exStyle & WS_EX_TOOLWINDOW)
                f |= Qt::Tool;
            // A window that never takes activation (a drop-down list): the
            // toolkit's tool-tip type is the one that is never activated when
            // shown or clicked, so the focus stays where it is.
            if ((exStyle & WS_EX_NOACTIVATE) && (style & WS_CAPTION) != WS_CAPTION)
                f = (f & ~Qt::Tool) | Qt::ToolTip | Qt::FramelessWindowHint;
            if (exStyle & WS_EX_TOPMOST)
                f |= Qt::WindowStaysOnTopHint;
            QWidget* ownerWidget = w->owner && W(w->owner) ? W(w->owner)->frame.data() : nullptr;
            frame = new FrameWidget(h, ownerWidget, OwnedWindowFlags(f, ownerWidget));
            frame->setWindowTitle(ToQt(w->text.c_str()));
        }
        frame->hide();
        w->frame = frame;
        w->client = new ClientWidget(h, frame);
        // Shown inside the hidden frame, the client widget appears together with the frame later.
        w->client->show();
        // The menu bar must exist before LayoutFrame() runs below, or its height would be missing
        // from the client area.
        if (!(style & WS_CHILD) && w->menu)
            AttachMenuBar(w);
    }
    // Entered into the parent's or the top-level list before the first message, so that
    // enumeration and relation calls already work inside WM_CREATE.
    if (style & WS_CHILD)
        parentWindow->children.push_back(h);
    else
        TopLevels().push_back(h);

    // Geometry before the first message, so that WM_CREATE sees its size.
    if (style & WS_CHILD) {
        w->frame->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
    } else {
        w->frame->move(x, y);
        // Sized directly and without limits; ShowWindow() sets those through ApplySizeHints() when
        // the window first appears.
        w->frame->resize(std::max(width, 1), std::max(height, 1));
    }
    w->normalRect = RECT{x, y, x + width, y + height};
    LayoutFrame(w);

    // A computer-based-training hook may subclass the window before its first message.
    CBT_CREATEWND cbt{&cs, HWND_TOP};
    extern LRESULT RunCbtHook(int code, WPARAM wParam, LPARAM lParam);
    // Any result other than zero cancels the creation, and the half-made window goes the normal
    // way of destruction.
    if (RunCbtHook(HCBT_CREATEWND, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(&cbt)) !=
        0) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!W(h))
        return nullptr;
    if (!(style & WS_CHILD)) {
        // The answer is not used here; ApplySizeHints() asks again when it needs the limits.
        MINMAXINFO mmi{};
        SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    }
    if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!W(h))
        return nullptr;
    // The two creation messages refuse in different ways: WM_NCCREATE by returning zero, WM_CREATE
    // by returning -1.
    if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!W(h))
        return nullptr;
    // Windows reports the first size and position straight after WM_CREATE.
    {
        RECT wr{}, rc{};
        GetWindowRect(h, &wr);
        GetClientRect(h, &rc);
        POINT pos{0, 0};
        ClientToScreen(h, &pos);
        if (style & WS_CHILD)
            ScreenToClient(parent, &pos);
        // Recording size and position here keeps the SendGeometryMessages() call in ShowWindow()
        // from reporting them as a change.
        w->lastSize = QSize(wr.right - wr.left, wr.bottom - wr.top);
        w->lastPos = (style & WS_CHILD) ? QPoint(x, y) : QPoint(wr.left, wr.top);
        SendMessage(h, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(rc.right), static_cast<WORD>(rc.bottom)));
        if (W(h))
            SendMessage(h, WM_MOVE, 0,
                        MAKELPARAM(static_cast<WORD>(pos.x), static_cast<WORD>(pos.y)));
    }
    if (!W(h))
        return nullptr;
    if (style & WS_VISIBLE) {
        // Clearing the bit makes ShowWindow() treat the window as hidden, so it sends
        // WM_SHOWWINDOW, sets the size limits and invalidates the client area. With the bit still
        // set it would take the window for already shown and skip these steps.
        w->style &= ~WS_VISIBLE;
        ShowWindow(h, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    }
    // Showing sends messages too, so the window may have been destroyed by now.
    return W(h) ? h : nullptr;
}

BOOL IsWindow(HWND hwnd) {
    return W(hwnd) ? TRUE : FALSE;
}

static void DestroyRecursive(HWND h) {
    Window* w = W(h);
    if (!w || w->destroying)
        return;
    // Set before any message goes out, so a DestroyWindow() call from a WM_DESTROY handler returns
    // without starting over.
    w->destroying = true;
    // Owned pop-ups go first.
    for (HWND t : std::vector<HWND>(TopLevels()))
        if (W(t) && W(t)->owner == h)
            DestroyWindow(t);
    // First phase of destruction: WM_DESTROY goes to the parent before its children, while all of
    // them can still be looked up. The list is copied because handlers may change it.
    SendMessage(h, WM_DESTROY, 0, 0);
    for (HWND c : std::vector<HWND>(w->children))
        DestroyRecursive(c);
}

static void FinishDestroy(HWND h) {
    auto& t = Table();
    auto it = t.find(h);
    if (it == t.end())
        return;
    Window* w = it->second.get();
    // Second phase, with children finished before their parent. The copy is needed because each
    // call removes its window from w->children.
    for (HWND c : std::vector<HWND>(w->children))
        FinishDestroy(c);
    SendMessage(h, WM_NCDESTROY, 0, 0);
    if (GetCapture() == h)
        ReleaseCapture();
    RemoveTimers(h);
    RemoveWindowMessages(h);
    FreeWindowDCs(h);
    // From here on W() returns null for the handle, so this must follow WM_NCDESTROY, whose
    // handler still needs the window.
    w->destroyed = true;
    if (w->parent) {
        if (Window* p = W(w->parent))
            p->children.erase(std::remove(p->children.begin(), p->children.end(), h),
                              p->children.end());
    }
    TopLevels().erase(std::remove(TopLevels().begin(), TopLevels().end(), h), TopLevels().end());
    if (w->frame) {
        QWidget* frame = w->frame;
        // An invalid value removes the property, so a widget waiting for deletion no longer leads
        // to the dead handle.
        frame->setProperty("qs_hwnd", QVariant());
        if (w->client)
            w->client->setProperty("qs_hwnd", QVariant());
        frame->hide();
        // Deleted at the next turn of the message loop, never inside its own event.
        frame->setParent(nullptr);
        frame->deleteLater();
    }
    // The object is moved and not freed, because DestroyWindow() may have been called from inside
    // one of this window's own messages.
    Graveyard().push_back(std::move(it->second));
    t.erase(it);
}

// Runs the hook, hides the window, then sends WM_DESTROY from the top down and WM_NCDESTROY from
// the bottom up. Owned windows are destroyed completely before their owner gets WM_DESTROY. A
// window already on its way out returns TRUE and nothing is repeated.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    if (w->destroying)
        return TRUE;
    extern LRESULT RunCbtHook(int code, WPARAM wParam, LPARAM lParam);
    // The result of the hook is ignored; it is told of the destruction but cannot stop it.
    RunCbtHook(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0);
    if (w->frame && w->frame->isVisible() && (w->style & WS_VISIBLE)) {
        w->style &= ~WS_VISIBLE;
        w->frame->hide();
    }
    HWND focus = GetFocus();
    bool hadFocus = focus && (focus == hwnd || IsChild(hwnd, focus));
    DestroyRecursive(hwnd);
    FinishDestroy(hwnd);
    (void)hadFocus; // the toolkit moves the focus away from hidden widgets
    return TRUE;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    // Follows parents at any depth, but stops at the first window that is not a child, so an owned
    // dialog does not count as a child of its owner. A window is not its own child.
    for (Window* w = W(hwnd); w && (w->style & WS_CHILD); w = W(w->parent))
        if (w->parent == parent)
            return TRUE;
    return FALSE;
}

// ----- window data -------------------------------------------------------------

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWL_STYLE: {
        // Visibility is read from the widget and not from the stored style. isHidden() tells the
        // widget's own state, so a shown child in a hidden parent still reports WS_VISIBLE.
        DWORD s = w->style & ~WS_VISIBLE;
        if (w->frame && !w->frame->isHidden())
            s |= WS_VISIBLE;
        if (w->maximized)
            s |= WS_MAXIMIZE;
        // Going through LONG extends the sign: a style with WS_POPUP, the top bit of the 32, comes
        // out negative.
        return static_cast<LONG_PTR>(static_cast<LONG>(s));
    }
    case GWL_EXSTYLE:
        return w->exStyle;
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(GetModuleHandle(nullptr));
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->IsChild() ? w->parent : w->owner);
    case GWLP_ID:
        return static_cast<LONG_PTR>(w->id);
    case GWLP_USERDATA:
        return w->userData;
    }
    // Indexes from zero up are byte offsets into the extra data and must be a multiple of the slot
    // size. With 8-byte slots, index 8 is slot 1, while 4 or an offset past the end gives 0.
    if (index >= 0 && static_cast<size_t>(index) % sizeof(LONG_PTR) == 0 &&
        static_cast<size_t>(index) / sizeof(LONG_PTR) < w->extra.size())
        return w->extra[static_cast<size_t>(index) / sizeof(LONG_PTR)];
    return 0;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWL_STYLE: {
        // The WM_STYLECHANGING handler may alter styleNew, and the altered value is what gets
        // stored.
        STYLESTRUCT ss{static_cast<DWORD>(old), static_cast<DWORD>(value)};
        SendMessage(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(GWL_STYLE),
                    reinterpret_cast<LPARAM>(&ss));
        // The visible bit keeps its value whatever the caller passes; showing and hiding is the
        // business of ShowWindow().
        DWORD visible = w->style & WS_VISIBLE;
        // The exclusive-or with the new style below picks out the scroll bits that changed, so a
        // bar hidden in another way is not brought back by an unrelated style change.
        DWORD before = w->style;
        w->style = (static_cast<DWORD>(ss.styleNew) & ~WS_VISIBLE) | visible;
        // Adding or removing a scroll style shows or hides that bar.
        if ((before ^ w->style) & WS_VSCROLL)
            w->vscroll.shown = (w->style & WS_VSCROLL) != 0;
        if ((before ^ w->style) & WS_HSCROLL)
            w->hscroll.shown = (w->style & WS_HSCROLL) != 0;
        if (w->control)
            SendMessage(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE),
                        reinterpret_cast<LPARAM>(&ss));
        // Border and scroll bar styles change the client area, so the layout has to follow.
        LayoutFrame(w);
        if (w->frame)
            w->frame->update();
        return old;
    }
    case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(value);
        if (w->control) {
            bool handled = false;
            w->control->Handle(WM_STYLECHANGED, static_cast<WPARAM>(GWL_EXSTYLE), 0, handled);
        }
        LayoutFrame(w);
        return old;
    case GWLP_WNDPROC:
        // The previous procedure is returned so that a subclassing procedure can pass messages on
        // to it.
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_HWNDPARENT:
        if (!w->IsChild())
            w->owner = reinterpret_cast<HWND>(value);
        return old;
    case GWLP_ID:
        w->id = static_cast<UINT_PTR>(value);
        return old;
    case GWLP_USERDATA:
        w->userData = value;
        return old;
    }
    if (index >= 0 && static_cast<size_t>(index) % sizeof(LONG_PTR) == 0 &&
        static_cast<size_t>(index) / sizeof(LONG_PTR) < w->extra.size()) {
        w->extra[static_cast<size_t>(index) / sizeof(LONG_PTR)] = value;
        return old;
    }
    return 0;
}

LONG GetWindowLong(HWND hwnd, int index) {
    // The value is narrowed to LONG, so pointers kept in window data need the Ptr variants.
    return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}
LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
    Window* w = W(hwnd);
    if (!w || !name)
        return FALSE;
    // ClassKey() makes property names ignore case too, so "Data" and "data" are one entry. A
    // second value under the same name replaces the first, and the window does not free what the
    // handle refers to.
    w->props[ClassKey(name)] = data;
    return TRUE;
}
HANDLE GetProp(HWND hwnd, LPCSTR name) {
    Window* w = W(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(ClassKey(name));
    return it == w->props.end() ? nullptr : it->second;
}
HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
    Window* w = W(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(ClassKey(name));
    if (it == w->props.end())
        return nullptr;
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount) {
    if (!W(hwnd) || !buffer || maxCount <= 0)
        return 0;
    // Asks through WM_GETTEXT and does not read w->text, so a control or a subclassed window can
    // supply its own text.
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                        reinterpret_cast<LPARAM>(buffer)));
}
int GetWindowTextLength(HWND hwnd) {
    if (!W(hwnd))
        return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}
BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    if (!W(hwnd))
        return FALSE;
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                        : FALSE;
}

// ----- relations -----------------------------------------------------------------

HWND GetParent(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w)
        return nullptr;
    // For a top-level window this is the owner, which may be null; GetAncestor() with GA_PARENT
    // reports real parents only.
    return w->IsChild() ? w->parent : w->owner;
}

HWND SetParent(HWND hwnd, HWND newParent) {
    Window* w = W(hwnd);
    Window* np = W(newParent);
    if (!w || !w->IsChild() || !np)
        return nullptr;
    HWND old = w->parent;
    if (Window* op = W(old))
        op->children.erase(std::remove(op->children.begin(), op->children.end(), hwnd),
                           op->children.end());
    w->parent = newParent;
    np->children.push_back(hwnd);
    // Reparenting a widget hides it and resets its position, so both are saved here and put back
    // afterwards. isHidden() is asked because a child of a hidden parent is not visible and would
    // otherwise stay hidden for good.
    bool visible = w->frame && !w->frame->isHidden();
    QPoint pos = w->frame->pos();
    w->frame->setParent(np->client);
    w->frame->move(pos);
    if (visible)
        w->frame->show();
    return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    Window* w = W(hwnd);
    if (!w)
        return nullptr;
    if (cmd == GW_OWNER)
        return w->IsChild() ? nullptr : w->owner;
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    const std::vector<HWND>& sibs =
        w->IsChild() && W(w->parent) ? W(w->parent)->children : TopLevels();
    auto it = std::find(sibs.begin(), sibs.end(), hwnd);
    if (it == sibs.end())
        return nullptr;
    switch (cmd) {
    case GW_HWNDFIRST:
        return sibs.front();
    case GW_HWNDLAST:
        return sibs.back();
    case GW_HWNDNEXT:
        return it + 1 == sibs.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == sibs.begin() ? nullptr : *(it - 1);
    }
    return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    Window* w = W(hwnd);
    if (!w)
        return nullptr;
    if (flags == GA_PARENT)
        return w->IsChild() ? w->parent : nullptr;
    HWND h = hwnd;
    // Climbs to the top-level window; GA_ROOTOWNER then goes on through the owners. For a button
    // in a dialog owned by the main window, GA_ROOT gives the dialog and GA_ROOTOWNER the main
    // window.
    while (W(h) && W(h)->IsChild())
        h = W(h)->parent;
    if (flags == GA_ROOTOWNER)
        while (W(h) && W(h)->owner)
            h = W(h)->owner;
    return h;
}

HWND GetTopWindow(HWND hwnd) {
    if (!hwnd)
        return TopLevels().empty() ? nullptr : TopLevels().front();
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetDesktopWindow() {
    // The desktop is a null handle, which MapWindowPoints() takes as the screen and
    // EnumChildWindows() as the list of top-level windows.
    return nullptr;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    // Works on a copy, since the callback may create or destroy windows, and those that vanish
    // meanwhile are skipped. Descendants follow directly after their parent, but with a null
    // parent only the top-level windows are listed. A FALSE from the callback ends the walk at all
    // levels.
    std::vector<HWND> list =
        parent ? (W(parent) ? W(parent)->children : std::vector<HWND>{}) : TopLevels();
    for (HWND c : list) {
        if (!W(c))
            continue;
        if (!proc(c, lParam))
            return FALSE;
        if (parent && W(c) && !EnumChildWindows(c, proc, lParam))
            return FALSE;
    }
    return TRUE;
}

BOOL EnumThreadWindows(DWORD, WNDENUMPROC proc, LPARAM lParam) {
    for (HWND t : std::vector<HWND>(TopLevels()))
        if (W(t) && !proc(t, lParam))
            return FALSE;
    return TRUE;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) {
    for (HWND t : TopLevels()) {
        Window* w = W(t);
        if (!w)
            continue;
        // A null class or title matches any window. Classes are compared without regard to case,
        // titles exactly, and the window created first wins.
        if (className && ClassKey(className) != ClassKey(w->cls->name.c_str()))
            continue;
        if (windowName && w->text != windowName)
            continue;
        return t;
    }
    return nullptr;
}

// ----- showing and geometry ------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int cmdShow) {
    // Returns whether the window was visible before, not whether the call worked. Visibility is
    // taken from the style bit, which this function keeps in step with the widget.
    Window* w = W(hwnd);
    if (!w || !w->frame)
        return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool show = cmdShow != SW_HIDE;
    if (show != wasVisible)
        SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!W(hwnd))
        return FALSE;
    QWidget* f = w->frame;
    if (show && !wasVisible && !w->IsChild()) {
        // Done just before the window first appears, so the window manager knows the limits when
        // it maps it. The call may send messages, hence the checks after it.
        ApplySizeHints(w);
        if (!W(hwnd) || !w->frame)
            return FALSE;
    }
    switch (cmdShow) {
    case SW_HIDE:
        w->style &= ~WS_VISIBLE;
        f->hide();
        break;
    case SW_SHOWMAXIMIZED:
        w->style |= WS_VISIBLE;
        // Set before the widget changes, because resizeEvent() reads the flag to keep the
        // maximised size out of normalRect and not to send WM_SIZING.
        w->maximized = true;
        w->minimized = false;
        if (w->IsChild())
            f->show();
        else
            f->showMaximized();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        w->style |= WS_VISIBLE;
        w->minimized = true;
        if (!w->IsChild())
            f->showMinimized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        w->style |= WS_VISIBLE;
        if (w->maximized || w->minimized) {
            // Both flags are cleared first, as ApplySizeHints(), reached through ResizeTopLevel(),
            // does nothing while either is set.
            w->maximized = w->minimized = false;
            if (!w->IsChild()) {
                f->showNormal();
                QRect r = ToQt(w->normalRect);
                f->move(r.topLeft());
                ResizeTopLevel(w, r.size());
            }
        }
        f->show();
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        w->style |= WS_VISIBLE;
        // The attribute is set for this one call only, so a later normal show may activate the
        // window again.
        f->setAttribute(Qt::WA_ShowWithoutActivating, true);
        f->show();
        f->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    default:
        w->style |= WS_VISIBLE;
        f->show();
        if (!w->IsChild() && !(w->exStyle & WS_EX_NOACTIVATE)) {
            if (QGuiApplication::platformName() != QLatin1String("offscreen"))
                f->raise();
            f->activateWindow();
        }
        break;
    }
    if (show && !wasVisible) {
        // Whether the menu bar takes room depends on the frame being visible, so the layout is
        // redone after the show and the whole client area is painted.
        LayoutFrame(w);
        InvalidateAll(w, true);
    }
    SendGeometryMessages(w);
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    // Each window on the way up must have the visible bit. The walk succeeds at the top-level
    // window; a child whose parent cannot be found counts as not visible.
    for (Window* w = W(hwnd); w; w = w->IsChild() ? W(w->parent) : nullptr) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (!w->IsChild())
            return TRUE;
    }
    return FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = W(hwnd);
    return w && w->maximized ? TRUE : FALSE;
}
BOOL IsIconic(HWND hwnd) {
    Window* w = W(hwnd);
    return w && w->minimized ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = W(hwnd);
    if (!w || !w->frame)
        return FALSE;
    QWidget* f = w->frame;
    if (!(flags & SWP_NOSENDCHANGING)) {
        WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
        // The window procedure may correct the rectangle before it is applied; the four
        // coordinates are read back from the structure.
        SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        x = wp.x;
        y = wp.y;
        cx = wp.cx;
        cy = wp.cy;
    }
    if (!W(hwnd))
        return FALSE;
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
        // With SWP_NOMOVE or SWP_NOSIZE, that half is taken from the present geometry. A child's
        // geometry is relative to the parent's client widget, a top-level window's to the screen.
        QRect geo = w->IsChild() ? f->geometry() : TopLevelRect(f);
        QPoint pos = (flags & SWP_NOMOVE) ? geo.topLeft() : QPoint(x, y);
        QSize size = (flags & SWP_NOSIZE) ? geo.size() : QSize(std::max(cx, 0), std::max(cy, 0));
        ++w->settingGeometry;
        // Lowers the counter again when the block ends. While it is raised, resizeEvent() takes
        // the change as the program's own and sends no WM_SIZING.
        struct Done {
            Window* w;
            ~Done() { --w->settingGeometry; }
        } done{w};
        if (w->IsChild()) {
            f->setGeometry(QRect(pos, size));
        } else {
            f->move(pos);
            ResizeTopLevel(w, size);
            if (!w->maximized && !w->minimized)
                w->normalRect = ToRect(QRect(pos, size));
        }
        LayoutFrame(w);
    }
    if (!(flags & SWP_NOZORDER)) {
        // HWND_TOP is the null handle, so a caller passing null without SWP_NOZORDER raises the
        // window.
        if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST)
            f->raise();
        else if (insertAfter == HWND_BOTTOM)
            f->lower();
    }
    // Shown after the new geometry is set, so the window does not first flash up at its old place.
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    if (flags & SWP_FRAMECHANGED)
        f->update();
    SendGeometryMessages(w);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w || !w->frame)
        return FALSE;
    w->frame->raise();
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* w = W(hwnd);
    if (!w || !rect || !w->frame)
        return FALSE;
    QWidget* f = w->frame;
    if (w->IsChild()) {
        // Both branches give screen coordinates, though a child's geometry is relative to its
        // parent.
        QPoint tl = f->mapToGlobal(QPoint(0, 0));
        *rect = ToRect(QRect(tl, f->size()));
    } else {
        *rect = ToRect(TopLevelRect(f));
    }
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = W(hwnd);
    if (!w || !rect)
        return FALSE;
    QSize s = ClientSizeOf(w);
    *rect = RECT{0, 0, s.width(), s.height()};
    return TRUE;
}

static QPoint ClientToGlobal(Window* w) {
    if (!w || !w->frame)
        return {0, 0};
    // In a captioned window this point lies below the caption, as the widget starts inside the
    // window manager's frame, so it differs from the top-left corner of GetWindowRect().
    return w->frame->mapToGlobal(ClientOrigin(w));
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    Window* w = W(hwnd);
    if (!w || !point)
        return FALSE;
    QPoint o = ClientToGlobal(w);
    point->x += o.x();
    point->y += o.y();
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    Window* w = W(hwnd);
    if (!w || !point)
        return FALSE;
    QPoint o = ClientToGlobal(w);
    point->x -= o.x();
    point->y -= o.y();
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    QPoint a = from ? ClientToGlobal(W(from)) : QPoint();
    QPoint b = to ? ClientToGlobal(W(to)) : QPoint();
    // Adding the origin of one client area and subtracting that of the other maps the points. From
    // an origin of (100, 50) to one of (30, 20) the shift is (70, 30), so (5, 5) becomes (75, 35).
    // A null handle stands for the screen with origin (0, 0).
    QPoint d = a - b;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += d.x();
        points[i].y += d.y();
    }
    return MAKELONG(static_cast<WORD>(d.x()), static_cast<WORD>(d.y()));
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect)
        return FALSE;
    // BorderInset() reads nothing but the two style words, so a bare object without widgets will
    // do. With WS_POPUP and WS_BORDER, a client area of (0, 0, 200, 100) becomes (-1, -1, 201,
    // 101). A captioned top-level style adds no border, as the window manager draws it outside.
    Window probe;
    probe.style = style;
    probe.exStyle = exStyle;
    int b = BorderInset(&probe);
    InflateRect(rect, b, b);
    if (menu)
        rect->top -= GetSystemMetrics(SM_CYMENU);
    return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    Window* w = W(hwnd);
    if (!w || !placement)
        return FALSE;
    placement->flags = 0;
    placement->showCmd = w->maximized   ? SW_SHOWMAXIMIZED
                         : w->minimized ? SW_SHOWMINIMIZED
                                        : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    // A normal window reports its live rectangle, a maximised or minimised one the rectangle it
    // will return to.
    if (w->IsChild() || (!w->maximized && !w->minimized)) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        if (w->IsChild()) {
            POINT p{r.left, r.top};
            ScreenToClient(w->parent, &p);
            // Shifts the screen rectangle into the parent's client area. With the child at (130,
            // 80) and the parent's origin at (100, 50), p is (30, 30) and the shift is (-100,
            // -50).
            OffsetRect(&r, p.x - r.left, p.y - r.top);
        }
        placement->rcNormalPosition = r;
    } else {
        placement->rcNormalPosition = w->normalRect;
    }
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
    Window* w = W(hwnd);
    if (!w || !placement)
        return FALSE;
    const RECT& r = placement->rcNormalPosition;
    // Stored in any case; while the window is maximised it only takes effect when the window is
    // restored.
    w->normalRect = r;
    if (!w->maximized)
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    // A hidden window stays hidden, unless the placement asks for it to be maximised.
    if (placement->showCmd != SW_HIDE &&
        (w->style & WS_VISIBLE || placement->showCmd == SW_SHOWMAXIMIZED))
        ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    else if (placement->showCmd == SW_SHOWMAXIMIZED)
        w->maximized = true;
    return TRUE;
}

HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
    Window* w = W(parent);
    if (!w)
        return nullptr;
    RECT rc{};
    GetClientRect(parent, &rc);
    // The point is in client coordinates of the parent. Outside the client area the result is
    // null; inside it, but over no matching child, it is the parent itself. Only direct children
    // are examined, and the first match in list order is returned.
    if (!PtInRect(&rc, point))
        return nullptr;
    for (HWND c : w->children) {
        Window* cw = W(c);
        if (!cw || !cw->frame)
            continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(cw->style & WS_VISIBLE))
            continue;
        if ((flags & CWP_SKIPDISABLED) && (cw->style & WS_DISABLED))
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (cw->exStyle & WS_EX_TRANSPARENT))
            continue;
        if (cw->frame->geometry().contains(QPoint(point.x, point.y)))
            return c;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

static HWND DeepestAt(HWND h, QPoint global) {
    Window* w = W(h);
    if (!w)
        return nullptr;
    // Goes down into the first visible child that contains the screen point, until a window has
    // none there. Disabled windows are found as well.
    for (HWND c : w->children) {
        Window* cw = W(c);
        if (!cw || !(cw->style & WS_VISIBLE) || !cw->frame)
            continue;
        RECT r{};
        GetWindowRect(c, &r);
        if (ToQt(r).contains(global))
            return DeepestAt(c, global);
    }
    return h;
}

HWND WindowFromPoint(POINT screenPoint) {
    QPoint g(screenPoint.x, screenPoint.y);
    // Topmost first: the toolkit's widget at the point decides the top-level.
    if (QWidget* at = QApplication::widgetAt(g)) {
        HWND h = HandleOf(at);
        if (h)
            return DeepestAt(h, g);
    }
    // Used when the toolkit finds no widget with a live handle at the point. It goes from the
    // newest window to the oldest, as the list does not know the stacking order.
    for (auto it = TopLevels().rbegin(); it != TopLevels().rend(); ++it) {
        Window* w = W(*it);
        if (!w || !(w->style & WS_VISIBLE))
            continue;
        RECT r{};
        GetWindowRect(*it, &r);
        if (ToQt(r).contains(g))
            return DeepestAt(*it, g);
    }
    return nullptr;
}

// ----- enabling, focus, activation -------------------------------------------------

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // Only controls grey themselves; a disabled container simply takes no input,
    // so its children keep their look as on Windows.
    if (w->control && w->frame)
        w->frame->setEnabled(enable != FALSE);
    // Nothing changed, as when a disabled window is disabled again, so no WM_ENABLE is sent.
    if (wasDisabled == (enable == FALSE))
        return wasDisabled ? TRUE : FALSE;
    if (!enable) {
        // A disabled window must not keep the keyboard, so the focus is dropped before WM_ENABLE
        // if it is on the window or anything inside it.
        HWND focus = GetFocus();
        if (focus == hwnd || IsChild(hwnd, focus))
            SetFocus(nullptr);
    }
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = W(hwnd);
    // Looks at the window's own bit only; a child of a disabled window still counts as enabled.
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND SetFocus(HWND hwnd) {
    HWND old = GetFocus();
    if (!hwnd) {
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        return old;
    }
    Window* w = W(hwnd);
    if (!w || !w->client)
        return nullptr;
    // Keyboard input goes to the active window, so the top-level window around the target is
    // activated before the focus is set. Hidden windows are not activated.
    HWND root = GetAncestor(hwnd, GA_ROOT);
    if (Window* r = W(root);
        r && r->frame && r->frame->isVisible() && !r->frame->isActiveWindow()) {
        r->frame->activateWindow();
        QApplication::setActiveWindow(r->frame);
    }
    QWidget* target = w->client;
    if (w->control && target->focusProxy())
        target = target->focusProxy();
    target->setFocus(Qt::OtherFocusReason);
    return old;
}

HWND GetFocus() {
    QWidget* f = QApplication::focusWidget();
    // The focus may be on an inner widget of a control, so the handle is found by climbing its
    // parents.
    return f ? HandleOf(f) : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
    HWND old = GetActiveWindow();
    // Only top-level windows can be active, so a child stands for the window around it.
    Window* w = W(GetAncestor(hwnd, GA_ROOT));
    if (w && w->frame) {
        w->frame->activateWindow();
        QApplication::setActiveWindow(w->frame);
    }
    return old;
}

HWND GetActiveWindow() {
    QWidget* a = QApplication::activeWindow();
    return a ? HandleOf(a) : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
    return SetActiveWindow(hwnd) || W(hwnd) ? TRUE : FALSE;
}
HWND GetForegroundWindow() {
    return GetActiveWindow();
}

gui::DialogState::~DialogState() {
    // A font that is not marked as the dialog's own may still be in use elsewhere and is left
    // alone.
    if (ownsFont && font)
        DeleteObject(font);
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* w = W(dialog);
    if (!w)
        return nullptr;
    // Ids are compared by their low 16 bits, so a control created with id 65535 is found by -1.
    // Only direct children are searched, and among equal ids the first in the list is returned.
    for (HWND c : w->children)
        if (Window* cw = W(c); cw && static_cast<int>(static_cast<WORD>(cw->id)) ==
                                         static_cast<int>(static_cast<WORD>(id)))
            return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = W(hwnd);
    return w && w->IsChild() ? static_cast<int>(w->id) : 0;
}

// Enters a built-in class. Unlike RegisterClassEx(), it replaces an entry with the same key. The
// kind decides in CreateWindowEx() whether a window of the class becomes a single control widget
// or a frame with a client widget.
std::shared_ptr<gui::ClassInfo> gui::AddSystemClass(const char* name, ControlKind kind, UINT style,
                                                    WNDPROC proc, HBRUSH background, int extra) {
    auto info = std::make_shared<ClassInfo>();
    info->name = name;
    info->kind = kind;
    info->wc.cbSize = sizeof(WNDCLASSEX);
    info->wc.style = style;
    info->wc.lpfnWndProc = proc;
    info->wc.cbWndExtra = extra;
    info->wc.hbrBackground = background;
    info->wc.hCursor = LoadCursor(nullptr, kind == ControlKind::Edit ? IDC_IBEAM : IDC_ARROW);
    Classes()[ClassKey(name)] = info;
    return info;
}

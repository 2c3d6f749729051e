// What all standard controls share: the system classes, the class window
// procedure (messages to the control's toolkit side, input replayed to the
// widget), notifications to the parent and the control-colour messages.
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>

#include "GdiInternal.h"

// Connects Windows messages with the Qt widgets that draw and run the standard controls.
// ControlWndProc offers a message to the control object first; unclaimed keys and mouse input then
// go to the widget, as the real Qt event when there is one and as an event built from the message
// otherwise, and what remains goes to DefWindowProc. In the other direction the controls report to
// their parent through Notify and NotifyHdr, and UpdateControlColors asks the parent for colours.
// RegisterSystemClasses ties class names to control kinds, for which MakeControl builds the
// objects.
LRESULT DefDlgProcEntry(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

namespace gui {

namespace {

bool IsMouse(UINT m) {
    return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST;
}
bool IsKey(UINT m) {
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

// A message the program made itself (not from input) still drives the widget.
void Synthesize(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
    QWidget* target = w->frame;
    if (!target)
        return;
    // The wheel is left out because its lParam carries screen coordinates, while the code below
    // expects client ones.
    if (IsMouse(msg) && msg != WM_MOUSEWHEEL) {
        QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // A control's widget may contain others, and Qt expects the event at the innermost one in
        // that widget's own coordinates: (30, 12) over a child placed at (10, 2) becomes (20, 10).
        QWidget* child = target->childAt(p);
        QPoint local = child ? child->mapFrom(target, p) : p;
        if (child)
            target = child;
        QEvent::Type type = QEvent::MouseMove;
        Qt::MouseButton button = Qt::NoButton;
        switch (msg) {
        case WM_LBUTTONDOWN:
            type = QEvent::MouseButtonPress;
            button = Qt::LeftButton;
            break;
        case WM_LBUTTONUP:
            type = QEvent::MouseButtonRelease;
            button = Qt::LeftButton;
            break;
        case WM_LBUTTONDBLCLK:
            type = QEvent::MouseButtonDblClick;
            button = Qt::LeftButton;
            break;
        case WM_RBUTTONDOWN:
            type = QEvent::MouseButtonPress;
            button = Qt::RightButton;
            break;
        case WM_RBUTTONUP:
            type = QEvent::MouseButtonRelease;
            button = Qt::RightButton;
            break;
        default:
            break;
        }
        // The held buttons come from the MK_ flags in wParam, apart from the one button that
        // caused the event.
        Qt::MouseButtons buttons = (wParam & MK_LBUTTON ? Qt::LeftButton : Qt::NoButton) |
                                   (wParam & MK_RBUTTON ? Qt::RightButton : Qt::NoButton);
        QMouseEvent e(type, QPointF(local), QPointF(local), QPointF(target->mapToGlobal(local)),
                      button, buttons, Qt::NoModifier);
        DeliverNative(target, &e);
        return;
    }
    if (IsKey(msg)) {
        // A virtual key without a Qt counterpart maps to 0 and is dropped.
        int key = VirtualKeyToQtKey(static_cast<UINT>(wParam));
        if (!key)
            return;
        // A widget with a focus proxy leaves its keyboard work to the proxy, so the key goes
        // there.
        QWidget* focus = target->focusProxy() ? target->focusProxy() : target;
        QKeyEvent e(msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN ? QEvent::KeyPress
                                                              : QEvent::KeyRelease,
                    key, Qt::NoModifier);
        DeliverNative(focus, &e);
    }
}

// Key-downs reach the widget without their text: characters come as WM_CHAR,
// which a window procedure may drop.
bool ReplayKeyWithoutText(HWND hwnd, UINT msg) {
    // There is an event here only while real input is being handled. For a message the program
    // sent itself the cast gives null, and the caller falls back to Synthesize.
    std::shared_ptr<QEvent> ev = CurrentEvent(hwnd, msg);
    auto* ke = dynamic_cast<QKeyEvent*>(ev.get());
    Window* w = W(hwnd);
    if (!ke || !w)
        return false;
    QString text = ke->text();
    // For a plain "a" the text is removed, or the letter would be entered by the key and again by
    // WM_CHAR. Control characters and Ctrl or Alt combinations keep their text.
    bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                     !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    QKeyEvent stripped(ke->type(), ke->key(), ke->modifiers(), ke->nativeScanCode(),
                       ke->nativeVirtualKey(), ke->nativeModifiers(), printable ? QString() : text,
                       ke->isAutoRepeat(), static_cast<quint16>(ke->count()));
    // The focus may sit on an inner widget of the control; that one is preferred as long as it
    // belongs to this window.
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = focus && HandleOf(focus) == hwnd ? focus : w->frame.data();
    DeliverNative(target, &stripped);
    return true;
}

} // namespace

// Null once the window or its frame is gone, so callers must test the result.
QWidget* ControlBase::Widget() const {
    Window* w = W(m_hwnd);
    return w ? w->frame.data() : nullptr;
}

void ControlBase::ApplyFont(const QFont& font) {
    if (QWidget* w = Widget())
        w->setFont(font);
}

void ControlBase::Notify(WORD code) {
    Window* w = W(m_hwnd);
    if (!w)
        return;
    // The handler may destroy this control during the send, so nothing is read from the window
    // afterwards. Identifier 100 with code 1 arrives as wParam 0x00010064.
    HWND parent = GetParent(m_hwnd);
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code),
                    reinterpret_cast<LPARAM>(m_hwnd));
}

// The caller fills in the code and any larger structure that begins with the header; sender and
// identifier are set here. The parent's answer is returned, or 0 when there is no parent.
LRESULT ControlBase::NotifyHdr(NMHDR* header) {
    Window* w = W(m_hwnd);
    if (!w)
        return 0;
    header->hwndFrom = m_hwnd;
    header->idFrom = w->id;
    HWND parent = GetParent(m_hwnd);
    return parent ? SendMessage(parent, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(header)) : 0;
}

LRESULT ControlWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = W(hwnd);
    // Without a control object, as while the window is still being created, the default handling
    // applies.
    if (!w || !w->control)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    bool handled = false;
    LRESULT r = w->control->Handle(msg, wParam, lParam, handled);
    if (handled)
        return r;
    // Handle may run program code that destroys the window, so the pointer from before the call
    // must not be used again.
    w = W(hwnd);
    if (!w)
        return 0;
    if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
        if (!ReplayKeyWithoutText(hwnd, msg))
            Synthesize(w, msg, wParam, lParam);
        return 0;
    }
    if (IsMouse(msg) || IsKey(msg)) {
        // A click focuses the control here, where a swallowed press never
        // arrives; not inside a window that is never activated (a drop-down
        // list), whose clicks leave the focus where it is.
        if (msg == WM_LBUTTONDOWN && ::GetFocus() != hwnd && TakesClickFocus(w->frame.data())) {
            Window* root = W(GetAncestor(hwnd, GA_ROOT));
            if (!root || !(root->exStyle & WS_EX_NOACTIVATE))
                ::SetFocus(hwnd);
        }
        // Key-ups and mouse messages carry no text to strip and are replayed unchanged.
        if (!ReplayCurrentEvent(hwnd, msg))
            Synthesize(w, msg, wParam, lParam);
        return 0;
    }
    switch (msg) {
    // Characters the control did not claim stop here. Their text was removed from the key event,
    // so a control that accepts typing has to take WM_CHAR in Handle.
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return 0;
    case WM_GETDLGCODE:
        return 0;
    case WM_ENABLE:
        if (w->frame)
            w->frame->setEnabled(wParam != 0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void UpdateControlColors(Window* w) {
    if (!w->control)
        return;
    // A zero message means this control does not ask its parent for colours.
    UINT msg = w->control->ColorMessage();
    HWND parent = GetParent(w->handle);
    if (!msg || !parent)
        return;
    // The flag is shared by all controls: a parent that triggers another colour update while
    // answering would otherwise come back in here without end.
    static bool busy = false;
    if (busy)
        return;
    busy = true;
    HDC dc = CreateCompatibleDC(nullptr);
    // The memory DC is only a carrier. It starts with the system colours, the parent may change
    // them with SetTextColor and SetBkColor, and they are read back after the send.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc,
               GetSysColor(msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX ? COLOR_WINDOW
                                                                               : COLOR_BTNFACE));
    auto brush = reinterpret_cast<HBRUSH>(SendMessage(parent, msg, reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(w->handle)));
    COLORREF text = GetTextColor(dc);
    COLORREF back = GetBkColor(dc);
    DeleteDC(dc);
    busy = false;
    if (!W(w->handle))
        return;
    // With no brush, or one that BrushColor reports as null, the DC's background colour is used
    // and the last argument tells the control that no real brush was given.
    bool isNull = true;
    QColor brushColor = brush ? BrushColor(brush, &isNull) : QColor();
    w->control->ApplyColors(ToQColor(text), isNull ? ToQColor(back) : brushColor, !isNull);
}

std::unique_ptr<ControlBase> MakeEdit(HWND hwnd, DWORD style);
std::unique_ptr<ControlBase> MakeButton(HWND hwnd, DWORD style);
std::unique_ptr<ControlBase> MakeStatic(HWND hwnd, DWORD style);
std::unique_ptr<ControlBase> MakeListBox(HWND hwnd, DWORD style);
std::unique_ptr<ControlBase> MakeUpDown(HWND hwnd, DWORD style);
std::unique_ptr<ControlBase> MakeTrackBar(HWND hwnd, DWORD style);
std::unique_ptr<ControlBase> MakeProgress(HWND hwnd, DWORD style);
std::unique_ptr<ControlBase> MakeToolTips(HWND hwnd, DWORD style);
std::unique_ptr<ControlBase> MakeScrollBarControl(HWND hwnd, DWORD style);

// Null for kinds that have no widget object here, such as Dialog.
std::unique_ptr<ControlBase> MakeControl(ControlKind kind, HWND hwnd, DWORD style) {
    switch (kind) {
    case ControlKind::Edit:
        return MakeEdit(hwnd, style);
    case ControlKind::Button:
        return MakeButton(hwnd, style);
    case ControlKind::Static:
        return MakeStatic(hwnd, style);
    case ControlKind::ListBox:
        return MakeListBox(hwnd, style);
    case ControlKind::UpDown:
        return MakeUpDown(hwnd, style);
    case ControlKind::TrackBar:
        return MakeTrackBar(hwnd, style);
    case ControlKind::Progress:
        return MakeProgress(hwnd, style);
    case ControlKind::ToolTips:
        return MakeToolTips(hwnd, style);
    case ControlKind::ScrollBar:
        return MakeScrollBarControl(hwnd, style);
    default:
        return nullptr;
    }
}

std::shared_ptr<ClassInfo> AddSystemClass(const char* name, ControlKind kind, UINT style,
                                          WNDPROC proc, HBRUSH background, int extra);

void RegisterSystemClasses() {
    static bool done = false;
    if (done)
        return;
    done = true;
    struct Row {
        const char* name;
        ControlKind kind;
        UINT style;
    };
    const Row rows[] = {
        {WC_BUTTON, ControlKind::Button, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW},
        {WC_EDIT, ControlKind::Edit, CS_DBLCLKS},
        {WC_STATIC, ControlKind::Static, CS_DBLCLKS},
        {WC_LISTBOX, ControlKind::ListBox, CS_DBLCLKS},
        {WC_SCROLLBAR, ControlKind::ScrollBar, CS_DBLCLKS},
        {UPDOWN_CLASS, ControlKind::UpDown, 0},
        {TRACKBAR_CLASS, ControlKind::TrackBar, 0},
        {PROGRESS_CLASS, ControlKind::Progress, 0},
        {TOOLTIPS_CLASS, ControlKind::ToolTips, 0},
    };
    for (const Row& r : rows)
        AddSystemClass(r.name, r.kind, r.style, ControlWndProc, nullptr, 0);
    // Dialogs use the class name known from Windows and their own procedure. Class backgrounds are
    // given as colour index plus one, so that index 0 cannot be mistaken for no brush; the extra
    // bytes make room for the dialog's DWLP_ values.
    AddSystemClass("#32770", ControlKind::Dialog, CS_DBLCLKS | CS_SAVEBITS, DefDlgProcEntry,
                   reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1)), 30);
}

} // namespace gui

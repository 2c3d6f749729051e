// Toolkit events become Windows messages here, and only here: mouse and keyboard
// input is queued as WM_* input messages (keeping the event for the control's
// default handling), focus and activation are sent, files dropped from the
// desktop are posted as WM_DROPFILES.
#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>

#include "GuiInternal.h"

// The message numbers and codes this file produces are Windows' own.
static_assert(WM_MOUSEMOVE == 0x0200 && WM_LBUTTONDOWN == 0x0201 && WM_LBUTTONUP == 0x0202);
// ButtonMessage relies on this spacing: for each button, down, up and double-click are consecutive
// numbers.
static_assert(WM_LBUTTONDBLCLK == 0x0203 && WM_RBUTTONDOWN == 0x0204 && WM_RBUTTONUP == 0x0205);
static_assert(WM_RBUTTONDBLCLK == 0x0206 && WM_MBUTTONDOWN == 0x0207 && WM_MBUTTONUP == 0x0208);
static_assert(WM_MBUTTONDBLCLK == 0x0209 && WM_MOUSEWHEEL == 0x020A);
static_assert(WM_NCMOUSEMOVE == 0x00A0 && WM_NCLBUTTONDOWN == 0x00A1 && WM_NCMBUTTONDOWN == 0x00A7);
// TranslateMouse turns a client message into its non-client twin by this fixed distance: 0x0201 -
// 0x0200 + 0x00A0 = 0x00A1, the left button down.
static_assert(WM_NCMOUSEMOVE - WM_MOUSEMOVE == WM_NCLBUTTONDOWN - WM_LBUTTONDOWN);
static_assert(WM_KEYDOWN == 0x0100 && WM_KEYUP == 0x0101 && WM_CHAR == 0x0102);
static_assert(WM_SYSKEYDOWN == 0x0104 && WM_SYSKEYUP == 0x0105 && WM_SYSCHAR == 0x0106);
static_assert(WM_SETFOCUS == 0x0007 && WM_KILLFOCUS == 0x0008 && WM_ACTIVATE == 0x0006);
static_assert(WM_DROPFILES == 0x0233 && WM_SETCURSOR == 0x0020 && WM_SYSCOMMAND == 0x0112);
static_assert(MK_LBUTTON == 1 && MK_RBUTTON == 2 && MK_SHIFT == 4 && MK_CONTROL == 8 &&
              MK_MBUTTON == 16);
static_assert(HTCLIENT == 1 && HTVSCROLL == 7 && HTHSCROLL == 6 && HTBORDER == 18 && HTMENU == 5);
static_assert(VK_BACK == 8 && VK_TAB == 9 && VK_RETURN == 13 && VK_SHIFT == 16 && VK_CONTROL == 17);
static_assert(VK_MENU == 18 && VK_ESCAPE == 27 && VK_SPACE == 32 && VK_PRIOR == 33 && VK_END == 35);
static_assert(VK_LEFT == 37 && VK_UP == 38 && VK_RIGHT == 39 && VK_DOWN == 40 && VK_DELETE == 46);
static_assert(VK_F1 == 0x70 && VK_F10 == 0x79 && VK_NUMPAD0 == 0x60 && VK_OEM_1 == 0xBA);
static_assert(WA_ACTIVE == 1 && WA_INACTIVE == 0 && WHEEL_DELTA == 120);

namespace gui {

HWND g_cursorWindow = nullptr;

namespace {

// May still hold the handle of a window that has been destroyed, so readers check it with W() or
// go through CaptureWindow.
HWND g_capture = nullptr;
bool g_clipOn = false;
// Has meaning while g_clipOn is set. Right and bottom lie outside the area, as in other Windows
// rectangles.
RECT g_clip{};
// A counter and not a flag, because one delivery can lead to another inside it; the inner one's
// end must not switch translation back on for the outer.
int g_delivering = 0;
// In screen coordinates, after clamping. Key and character messages take their point from here, as
// their events bring none.
QPoint g_lastMouse;
bool g_haveMouse = false;
// Key and button state by virtual key; 0x80 marks a key that is down.
BYTE g_keys[256] = {};

struct KeyMap {
    int qt;
    UINT vk;
};
// Letters, digits and function keys are handled by ranges and are not listed. The order matters:
// VirtualKeyToQtKey takes the first match, so the plain key stands before its shifted form, as
// Return before Enter and Semicolon before Colon. The shifted symbols follow the US layout, since
// the toolkit reports the symbol and not the key.
const KeyMap kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
    {Qt::Key_Kanji, VK_KANJI},
    {Qt::Key_Henkan, VK_CONVERT},
    {Qt::Key_Muhenkan, VK_NONCONVERT},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

// Adds to the button's down message: a right release is 0x0204 + 1 = 0x0205. Where double-clicks
// are not wanted, the second press is sent as another plain down. Buttons other than these three
// give 0, and the caller then sends nothing.
UINT ButtonMessage(Qt::MouseButton b, QEvent::Type type, bool doubleClicks) {
    UINT base;
    switch (b) {
    case Qt::LeftButton:
        base = WM_LBUTTONDOWN;
        break;
    case Qt::RightButton:
        base = WM_RBUTTONDOWN;
        break;
    case Qt::MiddleButton:
        base = WM_MBUTTONDOWN;
        break;
    default:
        return 0;
    }
    if (type == QEvent::MouseButtonRelease)
        return base + 1;
    if (type == QEvent::MouseButtonDblClick && doubleClicks)
        return base + 2;
    return base;
}

WPARAM KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    WPARAM f = 0;
    if (buttons & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

// Each coordinate is cut to 16 bits. Negative ones, as on a screen left of the main one, survive
// because GET_X_LPARAM reads them back as signed: -5 travels as 0xFFFB.
LPARAM PackPoint(QPoint p) {
    return MAKELPARAM(static_cast<WORD>(p.x()), static_cast<WORD>(p.y()));
}

QPoint GlobalClientOrigin(HWND h) {
    POINT o{0, 0};
    ClientToScreen(h, &o);
    return {o.x, o.y};
}

// A window that takes no input: itself or a container above it is disabled.
bool InputBlocked(HWND h) {
    // Climbs from the window through its parents and ends with the first one that is not a child.
    // The owner of a pop-up is not looked at.
    for (Window* w = W(h); w; w = w->IsChild() ? W(w->parent) : nullptr)
        if (w->style & WS_DISABLED)
            return true;
    return false;
}

// The window a mouse message over h goes to. As on Windows, a disabled child,
// or a child inside a disabled one, is passed over: the message goes to the
// enabled window that holds it (a dialog bar sees moves over its greyed
// controls). Nothing takes it when a top-level window on the way is disabled.
HWND MouseTarget(HWND h) {
    HWND target = h;
    // A disabled window found higher up replaces the earlier answer. For an enabled button in a
    // disabled group on an enabled dialog, the target is first the button and then, at the group,
    // the dialog.
    for (Window* w = W(h); w; w = w->IsChild() ? W(w->parent) : nullptr) {
        if (w->style & WS_DISABLED)
            target = w->IsChild() ? w->parent : nullptr;
        if (!w->IsChild())
            break;
    }
    return target;
}

// Overwrites the three modifier keys with the state the event carries, which also corrects a
// release that went to another program.
void NoteModifiers(Qt::KeyboardModifiers mods) {
    g_keys[VK_SHIFT] = (mods & Qt::ShiftModifier) ? 0x80 : 0;
    g_keys[VK_CONTROL] = (mods & Qt::ControlModifier) ? 0x80 : 0;
    g_keys[VK_MENU] = (mods & Qt::AltModifier) ? 0x80 : 0;
}

void NoteButtons(Qt::MouseButtons b) {
    g_keys[VK_LBUTTON] = (b & Qt::LeftButton) ? 0x80 : 0;
    g_keys[VK_RBUTTON] = (b & Qt::RightButton) ? 0x80 : 0;
    g_keys[VK_MBUTTON] = (b & Qt::MiddleButton) ? 0x80 : 0;
}

// Queues the event as a message and returns true, so that the toolkit does not act on it now. The
// copy goes along for the default handling, which lets a window procedure see the message first.
// The receiver is chosen in order: the capture window, then the enabled window around a disabled
// one, then the window itself.
bool TranslateMouse(HWND hwnd, Window* w, QWidget* widget, QMouseEvent* me, bool isClient) {
    QPoint global = ClampToClipCursor(me->globalPosition().toPoint());
    g_lastMouse = global;
    g_haveMouse = true;
    NoteButtons(me->buttons());
    NoteModifiers(me->modifiers());
    HWND target = hwnd;
    bool client = isClient;
    WPARAM hit = HTCLIENT;
    if (!isClient) {
        // A non-client part carries its hit-test code in this property; without one it counts as
        // border.
        QVariant part = widget->property("qs_hittest");
        hit = part.isValid() ? part.toUInt() : HTBORDER;
    }
    QWidget* replayTo = widget;
    // Capture comes before the test for disabled windows, and the message is a client one even
    // when the pointer is outside, so its coordinates can be negative or larger than the window.
    if (g_capture && W(g_capture)) {
        target = g_capture;
        client = true;
    } else if (InputBlocked(hwnd)) {
        target = MouseTarget(hwnd);
        if (!target) {
            // A press on a disabled top-level window (or inside one) brings
            // forward what disables it, also when the window was active.
            if (me->type() == QEvent::MouseButtonPress)
                BringOwnedWindowForward(GetAncestor(hwnd, GA_ROOT));
            return true;
        }
        // The point lies in the client area of the enabled window; the event
        // belongs to the disabled widget and is never replayed to it.
        client = true;
        replayTo = nullptr;
    }
    UINT msg;
    if (me->type() == QEvent::MouseMove) {
        msg = WM_MOUSEMOVE;
    } else {
        // For a plain window the class style decides whether double-clicks are reported; for a
        // control, its own answer replaces that.
        bool dbl = W(target) && W(target)->cls && (W(target)->cls->wc.style & CS_DBLCLKS);
        if (W(target) && W(target)->control)
            dbl = W(target)->control->WantsDoubleClicks();
        msg = ButtonMessage(me->button(), me->type(), dbl);
        if (!msg)
            return true;
    }
    MSG m{};
    m.hwnd = target;
    m.pt = POINT{global.x(), global.y()};
    // Client messages carry the button and key flags and a point relative to the target's client
    // area. Non-client ones carry the hit-test code and the point in screen coordinates.
    if (client) {
        m.message = msg;
        m.wParam = KeyFlags(me->buttons(), me->modifiers());
        m.lParam = PackPoint(global - GlobalClientOrigin(target));
    } else {
        m.message = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        m.wParam = hit;
        m.lParam = PackPoint(global);
    }
    (void)w;
    // The toolkit destroys its event once the filter returns, and the message is handled later, so
    // a copy is queued.
    std::shared_ptr<QEvent> copy(me->clone());
    QueueInput(m, copy, replayTo);
    return true;
}

bool TranslateWheel(HWND hwnd, QWidget* widget, QWheelEvent* we) {
    QPoint global = we->globalPosition().toPoint();
    // As with the other mouse messages, the capture window gets the wheel first. Otherwise a wheel
    // over a disabled window is swallowed and not passed to its parent.
    HWND target = g_capture && W(g_capture) ? g_capture : hwnd;
    if (target == hwnd && InputBlocked(hwnd))
        return true;
    int delta = we->angleDelta().y();
    UINT msg = WM_MOUSEWHEEL;
    // The horizontal angle counts just when there is no vertical one. Its sign is turned round
    // because the two systems count left and right in opposite directions. No scaling is needed: a
    // usual wheel notch is 120 in both.
    if (delta == 0 && we->angleDelta().x() != 0) {
        msg = WM_MOUSEHWHEEL;
        delta = -we->angleDelta().x();
    }
    // The distance goes into the high word as a signed 16-bit value: one notch towards the user,
    // -120, is stored as 0xFF88.
    MSG m{target,
          msg,
          MAKEWPARAM(static_cast<WORD>(KeyFlags(we->buttons(), we->modifiers())),
                     static_cast<WORD>(static_cast<short>(delta))),
          PackPoint(global),
          0,
          POINT{global.x(), global.y()},
          0};
    QueueInput(m, std::shared_ptr<QEvent>(we->clone()), widget);
    return true;
}

// A key without a virtual-key code returns false and stays with the toolkit. Other keys are
// swallowed here and queued with a copy of their event, unless the window is disabled, in which
// case they are dropped after their state has been noted.
bool TranslateKey(HWND hwnd, Window* w, QWidget* widget, QKeyEvent* ke) {
    UINT vk = KeyToVirtualKey(ke->key(), ke->nativeVirtualKey());
    if (!vk)
        return false;
    // While an input method composes, its keys (Enter to convert, arrows to
    // pick a conversion) are the method's: windows see VK_PROCESSKEY, as on Windows.
    const bool composing = widget->property("qs_composing").toBool();
    // The property read above is the one TranslateInputMethod sets through kComposingProperty; the
    // two spellings must stay the same. Releases keep their real code.
    if (composing && ke->type() == QEvent::KeyPress)
        vk = VK_PROCESSKEY;
    bool down = ke->type() == QEvent::KeyPress;
    // The modifiers are noted first and the key itself after them, so that for Shift, Ctrl and Alt
    // the press or release at hand has the last word. This happens before the test for disabled
    // windows, so the key state stays right while a window is blocked.
    NoteModifiers(ke->modifiers());
    g_keys[vk] = down ? 0x80 : 0;
    if (vk == VK_MENU || vk == VK_SHIFT || vk == VK_CONTROL)
        g_keys[vk] = down ? 0x80 : 0;
    if (InputBlocked(hwnd))
        return true;
    bool alt = (ke->modifiers() & Qt::AltModifier) || vk == VK_MENU;
    // Keys reach the active window as system keys while nothing has the focus.
    bool noFocus = !w->control && !widget->hasFocus() && !(w->client && w->client->hasFocus());
    bool sys = alt || vk == VK_F10 || noFocus;
    MSG m{};
    m.hwnd = hwnd;
    m.message = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    m.wParam = vk;
    // Windows' layout for key messages: a repeat count of 1 in the low word, the scan code from
    // bit 16, bit 29 for Alt, bit 30 when the key was already down, bit 31 for a release. A
    // release therefore sets both 30 and 31.
    DWORD lp = 1 | ((ke->nativeScanCode() & 0xFF) << 16);
    if (alt)
        lp |= 1u << 29;
    if (down && ke->isAutoRepeat())
        lp |= 1u << 30;
    if (!down)
        lp |= (1u << 30) | (1u << 31);
    m.lParam = static_cast<LPARAM>(lp);
    m.pt = POINT{g_lastMouse.x(), g_lastMouse.y()};
    QueueInput(m, std::shared_ptr<QEvent>(ke->clone()), widget);
    return true;
}

// Whether an input method is composing text in the widget: set by its preedit
// events, cleared by a commit or an empty preedit.
constexpr const char* kComposingProperty = "qs_composing";

bool TranslateInputMethod(HWND hwnd, QWidget* widget, QInputMethodEvent* ie) {
    widget->setProperty(kComposingProperty,
                        ie->commitString().isEmpty() && !ie->preeditString().isEmpty());
    // Just the commit becomes messages. While text is being composed the event goes on to the
    // widget, which draws it.
    if (ie->commitString().isEmpty())
        return false; // composing: the widget shows it
    if (InputBlocked(hwnd))
        return true;
    // The widget ends its composition; the committed text arrives as characters.
    QInputMethodEvent done(QString(), ie->attributes());
    // Sent with no preedit and no commit text, so the widget removes the composed text without
    // inserting anything; inserting is left to the messages below. DeliverNative keeps this event
    // from being translated again.
    DeliverNative(widget, &done);
    // One message per code point and not per UTF-16 unit, so a character outside the basic plane
    // comes as a single WM_CHAR. There is no key event to keep, hence the null.
    for (uint cp : ie->commitString().toUcs4()) {
        MSG m{hwnd, WM_CHAR, cp, 1, 0, POINT{g_lastMouse.x(), g_lastMouse.y()}, 0};
        QueueInput(m, nullptr, widget);
    }
    return true;
}

// The window that takes files dropped on hwnd: the nearest one that accepts
// them. A disabled window (or one inside a disabled window, as while a modal
// dialog or the preview is open) refuses the drop, as the Windows shell does.
HWND DropTarget(HWND hwnd) {
    // The search ends at the first window that accepts files. If that one is blocked the drop is
    // refused, even if a window further up would take files too.
    for (HWND h = hwnd; W(h); h = W(h)->IsChild() ? W(h)->parent : nullptr)
        if (W(h)->acceptFiles)
            return InputBlocked(h) ? nullptr : h;
    return nullptr;
}

} // namespace

// Hands an event to a widget for its own handling. While the counter is raised TranslateEvent
// returns false at once, so the event passes the filters and reaches the widget instead of turning
// into a message again. The call returns after the event has been handled.
bool DeliverNative(QObject* target, QEvent* event) {
    if (!target)
        return false;
    ++g_delivering;
    bool r = QCoreApplication::sendEvent(target, event);
    --g_delivering;
    return r;
}

bool IsDeliveringNative() {
    return g_delivering > 0;
}

// While this object lives, toolkit events are translated again although a delivery is still under
// way further up the stack. That is needed when a widget's handling runs code that waits for new
// input. The saved count is put back as it was, so such objects must end in the reverse order of
// their creation.
NativeDeliveryPause::NativeDeliveryPause() : m_saved(g_delivering) {
    g_delivering = 0;
}

NativeDeliveryPause::~NativeDeliveryPause() {
    g_delivering = m_saved;
}

// The ranges work because both systems number letters, digits and F1 to F24 without gaps: Key_C is
// 'A' + 2. The rest is looked up in kKeys, and 0 means that there is no code.
UINT KeyToVirtualKey(int qtKey, quint32 nativeVirtualKey) {
    (void)nativeVirtualKey;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<UINT>('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<UINT>('0' + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<UINT>(VK_F1 + (qtKey - Qt::Key_F1));
    for (const KeyMap& k : kKeys)
        if (k.qt == qtKey)
            return k.vk;
    return 0;
}

// The way back, with the first match in kKeys for codes that several keys share, so VK_RETURN
// gives Key_Return. The digit range comes first, so '1' gives Key_1 and not the exclamation mark.
int VirtualKeyToQtKey(UINT vk) {
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + static_cast<int>(vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + static_cast<int>(vk - '0');
    if (vk >= VK_F1 && vk <= VK_F1 + 23)
        return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    for (const KeyMap& k : kKeys)
        if (k.vk == vk)
            return k.qt;
    return 0;
}

void NoteKeyState(UINT vk, bool down) {
    if (vk < 256)
        g_keys[vk] = down ? 0x80 : 0;
}

// Gives null once the capture window has been destroyed, even if nobody released the capture.
HWND CaptureWindow() {
    return W(g_capture) ? g_capture : nullptr;
}

QPoint ClampToClipCursor(QPoint p) {
    if (!g_clipOn)
        return p;
    // Right and bottom are outside the area, so a clip from 0 to 100 allows 0 to 99. The inner max
    // covers an empty rectangle, for which the upper limit would fall below the lower one,
    // something std::clamp does not allow.
    QPoint c(std::clamp<int>(p.x(), g_clip.left, std::max<int>(g_clip.left, g_clip.right - 1)),
             std::clamp<int>(p.y(), g_clip.top, std::max<int>(g_clip.top, g_clip.bottom - 1)));
    // Pulls the real pointer back as well, but just when it had left the area. The offscreen
    // platform has no pointer to move.
    if (c != p && QGuiApplication::platformName() != QLatin1String("offscreen"))
        QCursor::setPos(c);
    return c;
}

// One object of this class serves all the controls: it finds the window from the widget and passes
// the event to TranslateEvent. A true result keeps the event from the widget; widgets that belong
// to no window are left alone.
class ControlEventFilter : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override {
        auto* widget = qobject_cast<QWidget*>(obj);
        if (!widget)
            return false;
        HWND h = HandleOf(widget);
        if (!h)
            return false;
        // Scroll bars and the menu bar are a window's non-client parts: only
        // their mouse presses become (non-client) messages.
        if (widget->property("qs_hittest").isValid()) {
            switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                return TranslateEvent(h, widget, e, false);
            default:
                return false;
            }
        }
        return TranslateEvent(h, widget, e, true);
    }
};

// The toolkit gives a widget the focus on a press before any event filter
// sees it, so a press that a hook or a window procedure swallows would still
// move the focus. Controls therefore take the focus from their default
// handling of the button-down, as Windows controls do (TakeClickFocus).
constexpr const char* kClickFocusProperty = "qs_clickfocus";

void MoveClickFocusToDefaultHandling(QWidget* widget) {
    // A widget that takes no focus by click is left unmarked. For the others the mark replaces the
    // click part of the policy, and focus by Tab stays as it was.
    if (!(widget->focusPolicy() & Qt::ClickFocus))
        return;
    widget->setProperty(kClickFocusProperty, true);
    widget->setFocusPolicy(static_cast<Qt::FocusPolicy>(widget->focusPolicy() & ~Qt::ClickFocus));
}

// Covers the widget and the children it has at this moment; a child made later needs its own call.
// Children matter because in a scrolling control it is the viewport that gets the mouse. Tracking
// is switched on so that moves arrive with no button held.
void InstallControlFilter(QWidget* widget) {
    static ControlEventFilter* filter = new ControlEventFilter;
    widget->installEventFilter(filter);
    widget->setMouseTracking(true);
    MoveClickFocusToDefaultHandling(widget);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->installEventFilter(filter);
        child->setMouseTracking(true);
        MoveClickFocusToDefaultHandling(child);
    }
}

bool TakesClickFocus(QWidget* widget) {
    if (!widget)
        return false;
    if (widget->property(kClickFocusProperty).toBool())
        return true;
    // The mark may sit on an inner widget while the caller asks about the outer one, so the
    // children are searched too.
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (child->property(kClickFocusProperty).toBool())
            return true;
    return false;
}

// True means that the event is used up here, false that the toolkit goes on with it. Input is
// queued and used up, while focus, activation, state changes and paint do their extra work and
// then return false, so the widgets still get them.
bool TranslateEvent(HWND hwnd, QWidget* widget, QEvent* e, bool isClient) {
    if (IsDeliveringNative())
        return false;
    Window* w = W(hwnd);
    if (!w)
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return TranslateMouse(hwnd, w, widget, static_cast<QMouseEvent*>(e), isClient);
    case QEvent::Wheel:
        return TranslateWheel(hwnd, widget, static_cast<QWheelEvent*>(e));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return TranslateKey(hwnd, w, widget, static_cast<QKeyEvent*>(e));
    // Accepting this event makes the toolkit send the key as an ordinary key press, which then
    // becomes a message, instead of triggering a shortcut.
    case QEvent::ShortcutOverride:
        // Keys belong to the window procedures, not to toolkit shortcuts.
        e->accept();
        return true;
    case QEvent::InputMethod:
        return TranslateInputMethod(hwnd, widget, static_cast<QInputMethodEvent*>(e));
    case QEvent::FocusIn: {
        auto* fe = static_cast<QFocusEvent*>(e);
        (void)fe;
        static HWND lastFocus = nullptr;
        // The window remembered may have been destroyed since, so it is checked before its handle
        // is passed on.
        HWND previous = W(lastFocus) ? lastFocus : nullptr;
        lastFocus = hwnd;
        if (previous != hwnd)
            SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
        return false;
    }
    case QEvent::FocusOut: {
        // The toolkit has already chosen the next focus widget at this point. A move between
        // widgets of the same window sends nothing, and a move out of the program passes a null
        // handle.
        QWidget* next = QApplication::focusWidget();
        HWND nextHwnd = next ? HandleOf(next) : nullptr;
        if (nextHwnd != hwnd)
            SendMessage(hwnd, WM_KILLFOCUS, reinterpret_cast<WPARAM>(nextHwnd), 0);
        return false;
    }
    // Swallowed so that a toolkit control does not open its own context menu.
    case QEvent::ContextMenu:
        return true;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (widget == w->frame && !w->IsChild()) {
            bool active = e->type() == QEvent::WindowActivate;
            // Sent at once, so the window procedure may destroy the window during the call. That
            // is why the test below looks the handle up again and does not use w.
            SendMessage(hwnd, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
            // The window manager activated a window that a modal dialog or an
            // owned pop-up keeps disabled (the user clicked it): the window
            // that disables it comes forward instead, once this event is done.
            if (active && W(hwnd) && (W(hwnd)->style & WS_DISABLED))
                QMetaObject::invokeMethod(
                    qApp, [hwnd] { BringOwnedWindowForward(hwnd); }, Qt::QueuedConnection);
        }
        return false;
    case QEvent::WindowStateChange:
        // Copies the state from the frame, so that changes made by the window manager are known
        // too.
        if (widget == w->frame && !w->IsChild()) {
            w->maximized = (w->frame->windowState() & Qt::WindowMaximized) != 0;
            w->minimized = (w->frame->windowState() & Qt::WindowMinimized) != 0;
        }
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* de = static_cast<QDropEvent*>(e);
        if (de->mimeData()->hasUrls() && DropTarget(hwnd)) {
            de->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(e);
        HWND target = DropTarget(hwnd);
        if (!target || !de->mimeData()->hasUrls())
            return false;
        std::vector<std::string> paths;
        for (const QUrl& url : de->mimeData()->urls())
            if (url.isLocalFile())
                paths.push_back(ToUtf8(url.toLocalFile()));
        if (paths.empty())
            return false;
        // Holds pointers into the strings of paths, so it is filled after that list is complete: a
        // growing vector may move its strings. The list must live until the drop handle has been
        // made.
        std::vector<const char*> raw;
        for (const auto& p : paths)
            raw.push_back(p.c_str());
        QPoint global = widget->mapToGlobal(de->position().toPoint());
        // The drop point is given in the client coordinates of the window that takes the files,
        // which can be a parent of the widget under the pointer.
        QPoint local = global - GlobalClientOrigin(target);
        HDROP drop = CreateDropHandle(raw.data(), static_cast<UINT>(raw.size()),
                                      POINT{local.x(), local.y()});
        // Posted and not sent, so the toolkit's drag and drop is over before the program starts on
        // the files.
        PostMessage(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
        de->acceptProposedAction();
        return true;
    }
    case QEvent::Paint: {
        // A scrolling control (list box, multi-line edit) paints in its
        // viewport, which covers the control: its paint asks for the colours.
        auto* area = w->control ? qobject_cast<QAbstractScrollArea*>(w->frame.data()) : nullptr;
        if (w->control && (widget == w->frame || (area && widget == area->viewport())))
            UpdateControlColors(w);
        return false;
    }
    default:
        return false;
    }
}

} // namespace gui

using namespace gui;

// A handle that is no window leaves the capture as it is. The result is the window that had the
// capture before, or null.
HWND SetCapture(HWND hwnd) {
    HWND old = CaptureWindow();
    if (!W(hwnd))
        return old;
    if (old == hwnd)
        return old;
    // Set before the old window is told, so that a handler of WM_CAPTURECHANGED that asks for the
    // capture already sees the new window.
    g_capture = hwnd;
    if (old)
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    // Looked up again because the message above may have destroyed the window. The grab brings in
    // mouse events from outside the widget and needs it to be visible; without one, g_capture
    // alone still steers the events that do arrive.
    if (Window* w = W(hwnd); w && w->client && w->client->isVisible() &&
                             QGuiApplication::platformName() != QLatin1String("offscreen"))
        w->client->grabMouse();
    return old;
}

BOOL ReleaseCapture() {
    HWND old = CaptureWindow();
    // Cleared before the message goes out, so the old window's handler finds no capture. The
    // toolkit's grab is let go even when no window held the capture here.
    g_capture = nullptr;
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (old)
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    return CaptureWindow();
}

// Null lifts the limit. The rectangle is copied, so the caller's may go away; it takes effect the
// next time a position passes through ClampToClipCursor.
BOOL ClipCursor(LPCRECT rect) {
    g_clipOn = rect != nullptr;
    if (rect)
        g_clip = *rect;
    return TRUE;
}

// With no limit set, the whole screen is reported, as Windows does.
BOOL GetClipCursor(LPRECT rect) {
    if (!rect)
        return FALSE;
    if (g_clipOn) {
        *rect = g_clip;
    } else {
        *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point)
        return FALSE;
    EnsureApplication();
    // The offscreen platform has no real pointer, so the last position from an event or from
    // SetCursorPos stands in for it. Before there is one, the answer is the starting value (0, 0).
    QPoint p = QGuiApplication::platformName() == QLatin1String("offscreen") && g_haveMouse
                   ? g_lastMouse
                   : QCursor::pos();
    if (QGuiApplication::platformName() == QLatin1String("offscreen") && !g_haveMouse)
        p = g_lastMouse;
    p = ClampToClipCursor(p);
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    EnsureApplication();
    QPoint p = ClampToClipCursor(QPoint(x, y));
    // Remembered after clamping, so GetCursorPos gives the same point back on the offscreen
    // platform.
    g_lastMouse = p;
    g_haveMouse = true;
    QCursor::setPos(p);
    return TRUE;
}

SHORT GetAsyncKeyState(int vk) {
    if (vk < 0 || vk >= 256)
        return 0;
    EnsureApplication();
    // With a real keyboard the modifiers are asked of the toolkit, because g_keys just follows the
    // events this program receives. Left and right keys are not told apart: VK_LSHIFT and
    // VK_RSHIFT both give the state of Shift. Other keys come from g_keys below.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
        if (vk == VK_SHIFT || vk == VK_LSHIFT || vk == VK_RSHIFT)
            return (mods & Qt::ShiftModifier) ? static_cast<SHORT>(0x8000) : 0;
        if (vk == VK_CONTROL || vk == VK_LCONTROL || vk == VK_RCONTROL)
            return (mods & Qt::ControlModifier) ? static_cast<SHORT>(0x8000) : 0;
        if (vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU)
            return (mods & Qt::AltModifier) ? static_cast<SHORT>(0x8000) : 0;
    }
    if (vk == VK_LSHIFT || vk == VK_RSHIFT)
        vk = VK_SHIFT;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL)
        vk = VK_CONTROL;
    if (vk == VK_LMENU || vk == VK_RMENU)
        vk = VK_MENU;
    // The state is moved to the top bit of the result, so a caller may test for a negative value
    // or for 0x8000.
    return (g_keys[vk] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetKeyState(int vk) {
    return GetAsyncKeyState(vk);
}

BOOL DragDetect(HWND, POINT) {
    return FALSE;
}

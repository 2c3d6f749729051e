// The entries of a message table. Each helper takes the handler as a template
// argument (&CMyView::OnSize) and checks its signature at compile time; the
// entry unpacks the message's parameters for it.
//
//   MESSAGE_MAP(CMainFrame, CFrameWnd){
//       On::Create<&CMainFrame::OnCreate>(),
//       On::Command<&CMainFrame::OnSettings>(32772),
//       On::CommandRange<&CMainFrame::OnHistory>(3000, 3100),
//       On::Control<&CMainFrame::OnWidthClicked>(BN_CLICKED, 2005),
//       On::Notify<&CMainFrame::OnQualityDelta>(UDN_DELTAPOS, 2046),
//       On::UpdateCommandUI<&CMainFrame::OnUpdateFiles>(129),
//       On::Message<&CMainFrame::OnApplySettings>(WM_USER + 3),
//   };
#pragma once

#include "Wnd.h"

#include <type_traits>

// Turns handler member functions into the MessageEntry records of a message table. Each helper
// compares the handler's signature with the one it supports, then stores a captureless lambda as
// the entry's thunk, with the handler fixed as a template argument. When the thunk is called, it
// casts the target to the handler's class, takes the parameters out of the MessageCall and calls
// the handler. Two answers come back separately: the thunk's BOOL says whether the call was
// handled, and c.result carries the value of the message itself.
class CCmdUI;

// These numbers are the distances of the WM_CTLCOLOR* messages from WM_CTLCOLORMSGBOX. The colour
// thunks below compute nCtlColor by that subtraction, so the values must keep this order:
// WM_CTLCOLORSTATIC - WM_CTLCOLORMSGBOX is 6.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

namespace On {
namespace detail {

// Left undefined, so that a template argument that is not a matching member function pointer fails
// to compile.
template <class> struct Member;
// Takes a member function pointer type apart. Signature leaves out the class, which lets handlers
// of different classes be compared with one expected form. A const or noexcept member function has
// another type and does not match.
template <class C, class R, class... A> struct Member<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    using Signature = R(A...);
};

// This is the class that declares the handler: for an inherited function written as &CDerived::OnX
// it is the base class, and the cast in Self then goes to that base.
template <auto F> using ClassOf = typename Member<decltype(F)>::Class;
template <auto F> using SignatureOf = typename Member<decltype(F)>::Signature;
// An exact match without conversions: a handler taking const CPoint& is refused where CPoint is
// expected.
template <auto F, class Sig> inline constexpr bool Is = std::is_same_v<SignatureOf<F>, Sig>;

// Gives the target as the class the handler belongs to, ready for the ->* call in the thunks.
template <auto F> ClassOf<F>* Self(CCmdTarget* target) {
    static_assert(std::is_base_of_v<CCmdTarget, ClassOf<F>>,
                  "a handler must be a member of a command target");
    // The cast is not checked at run time. An entry therefore belongs only in the table of the
    // handler's own class or of one derived from it; with any other target the call would be
    // undefined.
    return static_cast<ClassOf<F>*>(target);
}

// False, but dependent on a template parameter, so the static_assert in a final else fires only
// when that branch is instantiated. A plain false there could be rejected even when the handler is
// a supported one.
template <class> inline constexpr bool kUnsupported = false;

// Entry for a plain window message, chosen by number alone; the code and id fields keep their
// defaults.
inline MessageEntry Window(UINT message, MessageThunk thunk) {
    MessageEntry e;
    e.kind = MessageKind::Window;
    e.message = message;
    e.thunk = thunk;
    return e;
}

// Entry for what is matched by kind, code and an id range. A single id is passed as first and last
// alike, and the reflected helpers pass 0 for both. The helpers set extended exactly when the
// handler returns a BOOL that decides whether the call counts as handled.
inline MessageEntry Routed(MessageKind kind, UINT code, UINT first, UINT last, MessageThunk thunk,
                           bool extended) {
    MessageEntry e;
    e.kind = kind;
    e.code = code;
    e.firstId = first;
    e.lastId = last;
    e.thunk = thunk;
    e.extended = extended;
    return e;
}

// Two overloads, because some messages carry the window handle in wParam and others in lParam; the
// argument's type picks the right one.
inline CWnd* WndFrom(WPARAM w) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(w));
}
inline CWnd* WndFrom(LPARAM l) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(l));
}
// The device context comes from the message and still belongs to its sender, so handlers must not
// delete it or keep the pointer.
inline CDC* DcFrom(WPARAM w) {
    return CDC::FromHandle(reinterpret_cast<HDC>(w));
}

} // namespace detail

// ----- Commands, notifications and command enabling ------------------------------------------

// A menu, accelerator or tool bar command: void OnX(), or BOOL OnX(UINT id)
// that returns FALSE to let the command go on to the next target.
template <auto F> MessageEntry Command(UINT id) {
    // With if constexpr the branches not taken are never instantiated, so the call with the wrong
    // arguments does not have to compile.
    if constexpr (detail::Is<F, void()>)
        return detail::Routed(
            MessageKind::Command, CN_COMMAND, id, id,
            [](CCmdTarget* t, MessageCall&) -> BOOL {
                (detail::Self<F>(t)->*F)();
                // A void handler cannot decline, so the command counts as handled.
                return TRUE;
            },
            false);
    else if constexpr (detail::Is<F, BOOL(UINT)>)
        return detail::Routed(
            MessageKind::Command, CN_COMMAND, id, id,
            [](CCmdTarget* t, MessageCall& c) -> BOOL { return (detail::Self<F>(t)->*F)(c.nID); },
            true);
    else
        static_assert(detail::kUnsupported<decltype(F)>, "command handler: void() or BOOL(UINT)");
}

// Commands first..last: void OnX(UINT id), or BOOL OnX(UINT id) as above.
template <auto F> MessageEntry CommandRange(UINT first, UINT last) {
    // The handler has to take the id here, since one function serves several commands: for the
    // range 3000 to 3100, choosing item 3007 calls it with 3007.
    if constexpr (detail::Is<F, void(UINT)>)
        return detail::Routed(
            MessageKind::Command, CN_COMMAND, first, last,
            [](CCmdTarget* t, MessageCall& c) -> BOOL {
                (detail::Self<F>(t)->*F)(c.nID);
                return TRUE;
            },
            false);
    else if constexpr (detail::Is<F, BOOL(UINT)>)
        return detail::Routed(
            MessageKind::Command, CN_COMMAND, first, last,
            [](CCmdTarget* t, MessageCall& c) -> BOOL { return (detail::Self<F>(t)->*F)(c.nID); },
            true);
    else
        static_assert(detail::kUnsupported<decltype(F)>,
                      "command range handler: void(UINT) or BOOL(UINT)");
}

// A control's WM_COMMAND notification (BN_CLICKED, EN_CHANGE, EN_HSCROLL...) by code and id.
template <auto F> MessageEntry Control(UINT code, UINT id) {
    static_assert(detail::Is<F, void()>, "control notification handler: void()");
    // The same kind as a menu command, with the control's notification code in place of
    // CN_COMMAND.
    return detail::Routed(
        MessageKind::Command, code, id, id,
        [](CCmdTarget* t, MessageCall&) -> BOOL {
            (detail::Self<F>(t)->*F)();
            return TRUE;
        },
        false);
}

template <auto F> MessageEntry ControlRange(UINT code, UINT first, UINT last) {
    // The id tells the handler which control of the range sent the notification.
    static_assert(detail::Is<F, void(UINT)>, "control range handler: void(UINT id)");
    return detail::Routed(
        MessageKind::Command, code, first, last,
        [](CCmdTarget* t, MessageCall& c) -> BOOL {
            (detail::Self<F>(t)->*F)(c.nID);
            return TRUE;
        },
        false);
}

// Command enabling: void OnUpdateX(CCmdUI*).
template <auto F> MessageEntry UpdateCommandUIRange(UINT first, UINT last) {
    static_assert(detail::Is<F, void(CCmdUI*)>, "update handler: void(CCmdUI*)");
    // An enabling request has no notification code, so 0 fills that field. The item to enable or
    // disable arrives as the CCmdUI in pExtra.
    return detail::Routed(
        MessageKind::UpdateCommandUI, 0, first, last,
        [](CCmdTarget* t, MessageCall& c) -> BOOL {
            (detail::Self<F>(t)->*F)(static_cast<CCmdUI*>(c.pExtra));
            // Reports that a handler exists, whether it enabled the item or disabled it.
            return TRUE;
        },
        false);
}
template <auto F> MessageEntry UpdateCommandUI(UINT id) {
    return UpdateCommandUIRange<F>(id, id);
}

// A WM_NOTIFY notification by code and control id: void OnX(NMHDR*, LRESULT*).
template <auto F> MessageEntry NotifyRange(UINT code, UINT first, UINT last) {
    // Two forms are accepted; the one with a leading UINT also receives the control id, which a
    // handler shared by a range needs to tell its controls apart.
    if constexpr (detail::Is<F, void(NMHDR*, LRESULT*)>)
        return detail::Routed(
            MessageKind::Notify, code, first, last,
            [](CCmdTarget* t, MessageCall& c) -> BOOL {
                // For routed notifications pExtra points to an AFX_NOTIFY, whose pNMHDR is the
                // header sent by the control.
                auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);
                (detail::Self<F>(t)->*F)(n->pNMHDR, &c.result);
                // Handled in any case; what the control gets as its answer is the value the
                // handler wrote through the LRESULT pointer into c.result.
                return TRUE;
            },
            false);
    else if constexpr (detail::Is<F, void(UINT, NMHDR*, LRESULT*)>)
        return detail::Routed(
            MessageKind::Notify, code, first, last,
            [](CCmdTarget* t, MessageCall& c) -> BOOL {
                auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);
                (detail::Self<F>(t)->*F)(c.nID, n->pNMHDR, &c.result);
                return TRUE;
            },
            false);
    else
        static_assert(detail::kUnsupported<decltype(F)>, "notify handler: void(NMHDR*, LRESULT*)");
}
template <auto F> MessageEntry Notify(UINT code, UINT id) {
    return NotifyRange<F>(code, id, id);
}

// ----- Reflected notifications: a control handling its own -----------------------------------

// void OnX() handles the notification; BOOL OnX() returning FALSE passes it on to the parent too.
template <auto F> MessageEntry ReflectedControl(UINT code) {
    // The control handles its own notification, so no id is needed and both id fields are 0. The
    // form returning BOOL sets extended, and its return value becomes the thunk's.
    if constexpr (detail::Is<F, void()>)
        return detail::Routed(
            MessageKind::ReflectedCommand, code, 0, 0,
            [](CCmdTarget* t, MessageCall&) -> BOOL {
                (detail::Self<F>(t)->*F)();
                return TRUE;
            },
            false);
    else if constexpr (detail::Is<F, BOOL()>)
        return detail::Routed(
            MessageKind::ReflectedCommand, code, 0, 0,
            [](CCmdTarget* t, MessageCall&) -> BOOL { return (detail::Self<F>(t)->*F)(); }, true);
    else
        static_assert(detail::kUnsupported<decltype(F)>,
                      "reflected control handler: void() or BOOL()");
}

template <auto F> MessageEntry ReflectedNotify(UINT code) {
    if constexpr (detail::Is<F, void(NMHDR*, LRESULT*)>)
        return detail::Routed(
            MessageKind::ReflectedNotify, code, 0, 0,
            [](CCmdTarget* t, MessageCall& c) -> BOOL {
                (detail::Self<F>(t)->*F)(reinterpret_cast<NMHDR*>(c.lParam), &c.result);
                return TRUE;
            },
            false);
    else if constexpr (detail::Is<F, BOOL(NMHDR*, LRESULT*)>)
        return detail::Routed(
            MessageKind::ReflectedNotify, code, 0, 0,
            [](CCmdTarget* t, MessageCall& c) -> BOOL {
                // The handler's BOOL decides whether the notification is finished here, while its
                // LRESULT goes to c.result independently.
                return (detail::Self<F>(t)->*F)(reinterpret_cast<NMHDR*>(c.lParam), &c.result);
            },
            true);
    else
        static_assert(detail::kUnsupported<decltype(F)>,
                      "reflected notify handler: void or BOOL (NMHDR*, LRESULT*)");
}

// HBRUSH CtlColor(CDC*, UINT nCtlColor): a non-null brush is used; null lets the parent choose.
template <auto F> MessageEntry ReflectedCtlColor() {
    static_assert(detail::Is<F, HBRUSH(CDC*, UINT)>,
                  "reflected control colour handler: HBRUSH(CDC*, UINT)");
    // Filled by hand because the entry is found by its kind: it names no single message, code or
    // id, and one entry serves the different WM_CTLCOLOR* messages.
    MessageEntry e;
    e.kind = MessageKind::ReflectedCtlColor;
    e.thunk = [](CCmdTarget* t, MessageCall& c) -> BOOL {
        // The second argument is one of the CTLCOLOR_ numbers: WM_CTLCOLOREDIT arrives as 1,
        // CTLCOLOR_EDIT.
        HBRUSH brush =
            (detail::Self<F>(t)->*F)(detail::DcFrom(c.wParam), c.message - WM_CTLCOLORMSGBOX);
        c.result = reinterpret_cast<LRESULT>(brush);
        // A null brush makes the thunk return FALSE, which marks the message as not handled here.
        return brush != nullptr;
    };
    return e;
}

// ----- Window messages ------------------------------------------------------------------------

// Any message, unpacked by the handler: LRESULT OnX(WPARAM, LPARAM).
template <auto F> MessageEntry Message(UINT message) {
    static_assert(detail::Is<F, LRESULT(WPARAM, LPARAM)>,
                  "message handler: LRESULT(WPARAM, LPARAM)");
    return detail::Window(message, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        // The handler's return value is the message's result. A result of 0 is still a handled
        // message, since the thunk returns TRUE separately.
        c.result = (detail::Self<F>(t)->*F)(c.wParam, c.lParam);
        return TRUE;
    });
}

// int OnCreate(LPCREATESTRUCT): 0 to go on, -1 to fail the creation.
template <auto F> MessageEntry Create() {
    static_assert(detail::Is<F, int(LPCREATESTRUCT)>, "OnCreate: int(LPCREATESTRUCT)");
    return detail::Window(WM_CREATE, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        // The int widens with its sign, so -1 stays -1 in the LRESULT.
        c.result = (detail::Self<F>(t)->*F)(reinterpret_cast<LPCREATESTRUCT>(c.lParam));
        return TRUE;
    });
}

// Generates one helper for each message whose handler takes no parameters and gives no result;
// c.result is left as it was. #Name puts the helper's name into the compile error, and the macro
// is undefined again after its last use.
#define QS_ON_VOID_MESSAGE(Name, msg)                                                              \
    template <auto F> MessageEntry Name() {                                                        \
        static_assert(detail::Is<F, void()>, #Name " handler: void()");                            \
        return detail::Window(msg, [](CCmdTarget* t, MessageCall&) -> BOOL {                       \
            (detail::Self<F>(t)->*F)();                                                            \
            return TRUE;                                                                           \
        });                                                                                        \
    }
QS_ON_VOID_MESSAGE(Destroy, WM_DESTROY)
QS_ON_VOID_MESSAGE(Close, WM_CLOSE)
QS_ON_VOID_MESSAGE(Paint, WM_PAINT)
QS_ON_VOID_MESSAGE(CancelMode, WM_CANCELMODE)
#undef QS_ON_VOID_MESSAGE

// void OnSize(UINT nType, int cx, int cy)
template <auto F> MessageEntry Size() {
    static_assert(detail::Is<F, void(UINT, int, int)>, "OnSize: void(UINT, int, int)");
    // Width and height are unsigned words of lParam: 0x02580320 gives cx 0x0320 = 800 and cy
    // 0x0258 = 600. wParam holds the kind of sizing, such as SIZE_MINIMIZED.
    return detail::Window(WM_SIZE, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        (detail::Self<F>(t)->*F)(static_cast<UINT>(c.wParam),
                                 LOWORD(static_cast<DWORD_PTR>(c.lParam)),
                                 HIWORD(static_cast<DWORD_PTR>(c.lParam)));
        return TRUE;
    });
}

// void OnSizing(UINT fwSide, LPRECT pRect)
template <auto F> MessageEntry Sizing() {
    static_assert(detail::Is<F, void(UINT, LPRECT)>, "OnSizing: void(UINT, LPRECT)");
    // The rectangle is the system's own drag rectangle in screen coordinates; the handler
    // constrains the sizing by changing it in place.
    return detail::Window(WM_SIZING, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        (detail::Self<F>(t)->*F)(static_cast<UINT>(c.wParam), reinterpret_cast<LPRECT>(c.lParam));
        // WM_SIZING expects TRUE from a window that processed it, and a void handler cannot supply
        // that itself.
        c.result = TRUE;
        return TRUE;
    });
}

// void OnMove(int x, int y)
template <auto F> MessageEntry Move() {
    static_assert(detail::Is<F, void(int, int)>, "OnMove: void(int, int)");
    // Positions are signed words, unlike the sizes above: on a monitor to the left of the main
    // one, 0xFFF6 must arrive as -10 and not as 65526.
    return detail::Window(WM_MOVE, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        (detail::Self<F>(t)->*F)(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam));
        return TRUE;
    });
}

// BOOL OnEraseBkgnd(CDC*)
template <auto F> MessageEntry EraseBkgnd() {
    static_assert(detail::Is<F, BOOL(CDC*)>, "OnEraseBkgnd: BOOL(CDC*)");
    return detail::Window(WM_ERASEBKGND, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        // A nonzero result tells the system that the background has been erased; with 0 it stays
        // marked for erasing.
        c.result = (detail::Self<F>(t)->*F)(detail::DcFrom(c.wParam));
        return TRUE;
    });
}

// BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
template <auto F> MessageEntry SetCursor() {
    static_assert(detail::Is<F, BOOL(CWnd*, UINT, UINT)>, "OnSetCursor: BOOL(CWnd*, UINT, UINT)");
    return detail::Window(WM_SETCURSOR, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        // The hit test goes through short to keep its sign: 0xFFFE becomes -2, so the UINT equals
        // static_cast<UINT>(HTERROR). The high word is the mouse message that caused the request.
        // The window passed first may be a child, because WM_SETCURSOR travels through the
        // parents.
        c.result = (detail::Self<F>(t)->*F)(
            detail::WndFrom(c.wParam),
            static_cast<UINT>(static_cast<short>(LOWORD(static_cast<DWORD_PTR>(c.lParam)))),
            HIWORD(static_cast<DWORD_PTR>(c.lParam)));
        return TRUE;
    });
}

// Mouse messages: void OnX(UINT nFlags, CPoint point) with the point in client coordinates.
template <auto F> MessageEntry Mouse(UINT message) {
    static_assert(detail::Is<F, void(UINT, CPoint)>, "mouse handler: void(UINT, CPoint)");
    // wParam carries the MK_ flags of the buttons and keys held down. CPoint reads lParam as
    // signed words, so a captured mouse left of or above the client area gives negative
    // coordinates.
    return detail::Window(message, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        (detail::Self<F>(t)->*F)(static_cast<UINT>(c.wParam), CPoint(c.lParam));
        return TRUE;
    });
}
template <auto F> MessageEntry MouseMove() {
    return Mouse<F>(WM_MOUSEMOVE);
}
template <auto F> MessageEntry LButtonDown() {
    return Mouse<F>(WM_LBUTTONDOWN);
}
template <auto F> MessageEntry LButtonUp() {
    return Mouse<F>(WM_LBUTTONUP);
}
// In Win32 this message reaches only windows whose class has the CS_DBLCLKS style; others get a
// second button-down instead.
template <auto F> MessageEntry LButtonDblClk() {
    return Mouse<F>(WM_LBUTTONDBLCLK);
}
template <auto F> MessageEntry RButtonDown() {
    return Mouse<F>(WM_RBUTTONDOWN);
}
template <auto F> MessageEntry RButtonUp() {
    return Mouse<F>(WM_RBUTTONUP);
}
template <auto F> MessageEntry RButtonDblClk() {
    return Mouse<F>(WM_RBUTTONDBLCLK);
}
template <auto F> MessageEntry MButtonDown() {
    return Mouse<F>(WM_MBUTTONDOWN);
}
template <auto F> MessageEntry MButtonUp() {
    return Mouse<F>(WM_MBUTTONUP);
}

// BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) with pt in screen coordinates.
template <auto F> MessageEntry MouseWheel() {
    static_assert(detail::Is<F, BOOL(UINT, short, CPoint)>,
                  "OnMouseWheel: BOOL(UINT, short, CPoint)");
    return detail::Window(WM_MOUSEWHEEL, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        // The delta is signed and counts in units of WHEEL_DELTA (120): -240 is two notches toward
        // the user. Since the point is in screen coordinates, it must be converted before it is
        // compared with client positions.
        c.result = (detail::Self<F>(t)->*F)(GET_KEYSTATE_WPARAM(c.wParam),
                                            GET_WHEEL_DELTA_WPARAM(c.wParam), CPoint(c.lParam));
        return TRUE;
    });
}

// void OnTimer(UINT_PTR nIDEvent)
template <auto F> MessageEntry Timer() {
    static_assert(detail::Is<F, void(UINT_PTR)>, "OnTimer: void(UINT_PTR)");
    // The timer id is passed at full pointer width, so an id made from an address survives.
    return detail::Window(WM_TIMER, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        (detail::Self<F>(t)->*F)(c.wParam);
        return TRUE;
    });
}

// Keyboard messages: void OnX(UINT nChar, UINT nRepCnt, UINT nFlags).
template <auto F> MessageEntry Key(UINT message) {
    static_assert(detail::Is<F, void(UINT, UINT, UINT)>, "key handler: void(UINT, UINT, UINT)");
    // The low word of lParam is the repeat count and the high word holds the scan code and state
    // bits. Bit 30 of lParam thus shows up as 0x4000 in nFlags: the key was already down, as in
    // auto-repeat.
    return detail::Window(message, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        (detail::Self<F>(t)->*F)(static_cast<UINT>(c.wParam),
                                 LOWORD(static_cast<DWORD_PTR>(c.lParam)),
                                 HIWORD(static_cast<DWORD_PTR>(c.lParam)));
        return TRUE;
    });
}
template <auto F> MessageEntry KeyDown() {
    return Key<F>(WM_KEYDOWN);
}
template <auto F> MessageEntry KeyUp() {
    return Key<F>(WM_KEYUP);
}
// Here nChar is a character code, whereas the key-down and key-up helpers pass a virtual key code.
template <auto F> MessageEntry Char() {
    return Key<F>(WM_CHAR);
}
template <auto F> MessageEntry SysKeyDown() {
    return Key<F>(WM_SYSKEYDOWN);
}

// void OnSetFocus(CWnd* pOldWnd) / void OnKillFocus(CWnd* pNewWnd)
template <auto F> MessageEntry FocusMessage(UINT message) {
    static_assert(detail::Is<F, void(CWnd*)>, "focus handler: void(CWnd*)");
    // wParam names the other window: the one losing the focus for WM_SETFOCUS, the one gaining it
    // for WM_KILLFOCUS. That handle can be null.
    return detail::Window(message, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        (detail::Self<F>(t)->*F)(detail::WndFrom(c.wParam));
        return TRUE;
    });
}
template <auto F> MessageEntry SetFocus() {
    return FocusMessage<F>(WM_SETFOCUS);
}
template <auto F> MessageEntry KillFocus() {
    return FocusMessage<F>(WM_KILLFOCUS);
}

// void OnXScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
template <auto F> MessageEntry Scroll(UINT message) {
    static_assert(detail::Is<F, void(UINT, UINT, CWnd*)>,
                  "scroll handler: void(UINT, UINT, CWnd*)");
    // nPos means something only for SB_THUMBPOSITION and SB_THUMBTRACK, and it is just 16 bits
    // wide; a longer range has to be read with GetScrollInfo. The handle in lParam is null when
    // the window's own scroll bar was used and not a scroll bar control.
    return detail::Window(message, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        (detail::Self<F>(t)->*F)(LOWORD(c.wParam), HIWORD(c.wParam), detail::WndFrom(c.lParam));
        return TRUE;
    });
}
template <auto F> MessageEntry HScroll() {
    return Scroll<F>(WM_HSCROLL);
}
template <auto F> MessageEntry VScroll() {
    return Scroll<F>(WM_VSCROLL);
}

// HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) for every WM_CTLCOLOR* message.
template <auto F> MessageEntry CtlColor() {
    static_assert(detail::Is<F, HBRUSH(CDC*, CWnd*, UINT)>,
                  "OnCtlColor: HBRUSH(CDC*, CWnd*, UINT)");
    // Found by kind like the reflected form, but run by the parent, so the handler also receives
    // the control that is about to be drawn.
    MessageEntry e;
    e.kind = MessageKind::CtlColor;
    e.thunk = [](CCmdTarget* t, MessageCall& c) -> BOOL {
        c.result = reinterpret_cast<LRESULT>((detail::Self<F>(t)->*F)(
            detail::DcFrom(c.wParam), detail::WndFrom(c.lParam), c.message - WM_CTLCOLORMSGBOX));
        // Handled even when the brush is null, unlike ReflectedCtlColor, so the handler itself
        // must supply a usable brush.
        return TRUE;
    };
    return e;
}

// void OnDropFiles(HDROP)
template <auto F> MessageEntry DropFiles() {
    static_assert(detail::Is<F, void(HDROP)>, "OnDropFiles: void(HDROP)");
    // The thunk does not release the drop handle; the handler does so with DragFinish after
    // reading the file names.
    return detail::Window(WM_DROPFILES, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        (detail::Self<F>(t)->*F)(reinterpret_cast<HDROP>(c.wParam));
        return TRUE;
    });
}

// void OnGetMinMaxInfo(MINMAXINFO*)
template <auto F> MessageEntry GetMinMaxInfo() {
    static_assert(detail::Is<F, void(MINMAXINFO*)>, "OnGetMinMaxInfo: void(MINMAXINFO*)");
    // The handler changes the limits in place. For a sizable window this message can arrive before
    // WM_CREATE, so the handler must not depend on anything OnCreate sets up.
    return detail::Window(WM_GETMINMAXINFO, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        (detail::Self<F>(t)->*F)(reinterpret_cast<MINMAXINFO*>(c.lParam));
        return TRUE;
    });
}

// void OnShowWindow(BOOL bShow, UINT nStatus)
template <auto F> MessageEntry ShowWindow() {
    static_assert(detail::Is<F, void(BOOL, UINT)>, "OnShowWindow: void(BOOL, UINT)");
    // nStatus is 0 when a ShowWindow call caused the change; other values give the reason, such as
    // SW_PARENTCLOSING.
    return detail::Window(WM_SHOWWINDOW, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        (detail::Self<F>(t)->*F)(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam));
        return TRUE;
    });
}

// void OnContextMenu(CWnd* pWnd, CPoint screenPoint)
template <auto F> MessageEntry ContextMenu() {
    static_assert(detail::Is<F, void(CWnd*, CPoint)>, "OnContextMenu: void(CWnd*, CPoint)");
    // When the menu is asked for from the keyboard, lParam is -1 and the point becomes (-1, -1),
    // so the handler has to choose a position itself. The window can be a child of the one that
    // handles the message.
    return detail::Window(WM_CONTEXTMENU, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        (detail::Self<F>(t)->*F)(detail::WndFrom(c.wParam), CPoint(c.lParam));
        return TRUE;
    });
}

// void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
template <auto F> MessageEntry MenuSelect() {
    static_assert(detail::Is<F, void(UINT, UINT, HMENU)>, "OnMenuSelect: void(UINT, UINT, HMENU)");
    // For an entry that opens a submenu, flagged MF_POPUP, nItemID is its position and not a
    // command id. When the menu closes, nFlags is 0xFFFF and hSysMenu is null.
    return detail::Window(WM_MENUSELECT, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        (detail::Self<F>(t)->*F)(LOWORD(c.wParam), HIWORD(c.wParam),
                                 reinterpret_cast<HMENU>(c.lParam));
        return TRUE;
    });
}

// void OnInitMenuPopup(HMENU hPopup, UINT nIndex, BOOL bSysMenu)
template <auto F> MessageEntry InitMenuPopup() {
    static_assert(detail::Is<F, void(HMENU, UINT, BOOL)>,
                  "OnInitMenuPopup: void(HMENU, UINT, BOOL)");
    // nIndex is the position of the entry that opens the popup. A nonzero high word marks the
    // window menu, whose items a handler usually leaves alone.
    return detail::Window(WM_INITMENUPOPUP, [](CCmdTarget* t, MessageCall& c) -> BOOL {
        (detail::Self<F>(t)->*F)(reinterpret_cast<HMENU>(c.wParam),
                                 LOWORD(static_cast<DWORD_PTR>(c.lParam)),
                                 HIWORD(static_cast<DWORD_PTR>(c.lParam)));
        return TRUE;
    });
}

} // namespace On

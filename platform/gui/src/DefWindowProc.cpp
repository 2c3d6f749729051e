// The default handling of messages, as Windows gives it to every window, plus
// the reflection of control notifications back to the controls.
#include <QCursor>

#include <cstring>

#include "GuiInternal.h"

using namespace gui;

namespace {

// Supplies the last stop for messages that neither the program nor a control has answered.
// DefWindowProc keeps text, font and redraw state in the Window record and passes them on to the
// widget or control object, turns broad messages into narrower ones (WM_WINDOWPOSCHANGED into
// WM_MOVE and WM_SIZE, WM_SYSCOMMAND into WM_CLOSE), and hands wheel, cursor and context-menu
// messages up the parent chain. Notifications that reach a parent unanswered go back to the
// sending control through Reflect, and colour messages still open after that get the system
// colours.
bool IsCtlColor(UINT m) {
    return m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC;
}

// The colours a control gets when nobody answers its colour message.
LRESULT DefaultCtlColor(UINT msg, HDC dc) {
    // Both halves count: the caller reads the text and background colours from the DC and takes
    // the brush from the result.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) {
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// A notification from a child control is offered back to the control as
// OCM_xxx first; a non-zero answer is the result.
bool Reflect(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    HWND child = nullptr;
    if (msg == WM_COMMAND && lParam)
        child = reinterpret_cast<HWND>(lParam);
    else if (msg == WM_NOTIFY && lParam)
        child = reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
    else if (IsCtlColor(msg) || msg == WM_HSCROLL || msg == WM_VSCROLL)
        child = reinterpret_cast<HWND>(lParam);
    // Only a live direct child is asked. A window's own scroll bars send lParam 0 and so have no
    // child to ask.
    if (!child || child == hwnd || !W(child) || GetParent(child) != hwnd)
        return false;
    // A control that does not know the OCM_ message ends in DefWindowProc, which returns 0 for it;
    // that counts as no answer and lets the caller use its default.
    result = SendMessage(child, OCM__BASE + msg, wParam, lParam);
    return result != 0;
}

} // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    LRESULT reflected = 0;
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCDESTROY:
        return 0;
    case WM_SETTEXT: {
        w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        // Only a top-level window shows its text as a title; a child's text is drawn by its
        // control object.
        if (!w->IsChild() && w->frame)
            w->frame->setWindowTitle(ToQt(w->text.c_str()));
        if (w->control)
            w->control->SetText(w->text);
        return TRUE;
    }
    case WM_GETTEXT: {
        // The control is asked first because the user may have changed its text since the last
        // WM_SETTEXT.
        std::string t = w->control ? w->control->GetText() : w->text;
        return CopyOut(t, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    }
    case WM_GETTEXTLENGTH: {
        std::string t = w->control ? w->control->GetText() : w->text;
        return static_cast<LRESULT>(t.size());
    }
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        if (w->control)
            w->control->ApplyFont(QtFont(w->font));
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(w->font);
    case WM_SETREDRAW:
        w->redraw = wParam != 0;
        if (w->frame)
            w->frame->setUpdatesEnabled(w->redraw);
        return 0;
    case WM_PAINT: {
        // The empty paint marks the area as valid; without it WM_PAINT would keep coming.
        PAINTSTRUCT ps{};
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = w->cls ? w->cls->wc.hbrBackground : nullptr;
        // 0 tells the sender that the background was not erased.
        if (!brush)
            return 0;
        RECT rc{};
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
        return 1;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        // WM_MOVE reports the client area's origin, not the window's corner: relative to the
        // parent for a child, in screen coordinates otherwise. The WORD casts keep the low 16
        // bits, so -5 travels as 0xFFFB and is read back as -5 by GET_X_LPARAM.
        if (!(wp->flags & SWP_NOMOVE)) {
            RECT wr{};
            GetWindowRect(hwnd, &wr);
            POINT client{0, 0};
            ClientToScreen(hwnd, &client);
            if (w->IsChild())
                ScreenToClient(w->parent, &client);
            SendMessage(hwnd, WM_MOVE, 0,
                        MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
        }
        // Checked again because the WM_MOVE handler may have destroyed the window.
        if (!(wp->flags & SWP_NOSIZE) && W(hwnd)) {
            RECT rc{};
            GetClientRect(hwnd, &rc);
            WPARAM kind = w->maximized   ? SIZE_MAXIMIZED
                          : w->minimized ? SIZE_MINIMIZED
                                         : SIZE_RESTORED;
            SendMessage(hwnd, WM_SIZE, kind,
                        MAKELPARAM(static_cast<WORD>(rc.right), static_cast<WORD>(rc.bottom)));
        }
        return 0;
    }
    case WM_GETMINMAXINFO:
        return 0;
    case WM_CLOSE:
        // Closing destroys unless the program handles WM_CLOSE itself; that is where it can
        // refuse.
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command internally, so they are masked off before
        // comparing.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_MAXIMIZE);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 is set while Alt is held. The close goes to the root window because the key
        // arrives at whichever child has the focus.
        if (wParam == VK_F4 && (lParam & (1 << 29))) {
            HWND root = GetAncestor(hwnd, GA_ROOT);
            SendMessage(root, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SETCURSOR: {
        // The parent decides first; then the class cursor in the client area.
        if (w->IsChild() && w->parent && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // A parent that falls through to this code also sets a cursor but answers FALSE, so the
        // child's choice, made last, is the one that stays.
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(w->cursor ? w->cursor : LoadCursor(nullptr, IDC_ARROW));
            return FALSE;
        }
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return FALSE;
    }
    case WM_MOUSEACTIVATE:
        if (w->IsChild() && w->parent) {
            // A non-zero answer from the parent decides; otherwise the click activates.
            LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !w->minimized) {
            HWND focus = GetFocus();
            // Focus already inside the window is left where it is, so activation does not take it
            // from a child.
            if (focus != hwnd && !IsChild(hwnd, focus))
                SetFocus(hwnd);
        }
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        // Each parent without a handler passes the wheel on, until a window handles it or the top
        // level is reached.
        if (w->IsChild() && w->parent)
            return SendMessage(w->parent, msg, wParam, lParam);
        return 0;
    case WM_RBUTTONUP: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // WM_CONTEXTMENU carries screen coordinates, while the button message came with client
        // ones.
        ClientToScreen(hwnd, &pt);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                    MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
        return 0;
    }
    case WM_CONTEXTMENU:
        if (w->IsChild() && w->parent)
            return SendMessage(w->parent, msg, wParam, lParam);
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
    case WM_NCMOUSEMOVE: {
        // The non-client parts are toolkit widgets (scroll bars, menu bar): they
        // get the press now that nobody swallowed it.
        ReplayCurrentEvent(hwnd, msg);
        return 0;
    }
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_GETDLGCODE:
        return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_VSCROLL:
        Reflect(hwnd, msg, wParam, lParam, reflected);
        return reflected;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        if (Reflect(hwnd, msg, wParam, lParam, reflected))
            return reflected;
        return DefaultCtlColor(msg, reinterpret_cast<HDC>(wParam));
    case WM_DROPFILES:
        // A drop nobody handled still owns memory, which is released here.
        DragFinish(reinterpret_cast<HDROP>(wParam));
        return 0;
    }
    if (msg >= OCM__BASE + WM_CTLCOLORMSGBOX && msg <= OCM__BASE + WM_CTLCOLORSTATIC)
        return 0;
    return 0;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Subclass procedures call this with a saved procedure; a window already destroyed gets 0
    // instead of a call with a dead handle.
    if (!proc || !W(hwnd))
        return 0;
    return proc(hwnd, msg, wParam, lParam);
}

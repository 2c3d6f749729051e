// Dialogs from templates in dialog units: creation with the template's font and
// its base units, the dialog procedure behind DefDlgProc, modal runs with the
// owner disabled, the dialog keyboard interface, and the dialog item helpers.
#include <cstdlib>
#include <cstring>

#include "GuiInternal.h"
#include "WinBase.h"

namespace gui {
namespace {

// Builds dialogs from templates and runs them, modal or not. CreateDialogIndirectParam creates the
// window and its items hidden, sends WM_INITDIALOG and then shows the dialog if the template asks
// for it; DialogBoxIndirectParam adds the modal loop, which EndDialog ends by setting flags in the
// window's DialogState. Messages pass through DefDlgProc, which asks the program's dialog
// procedure first. IsDialogMessage turns keys into focus moves and button presses, relying on the
// tab and group searches and on each control's WM_GETDLGCODE answer. This pointer serves the
// messages that arrive before a new dialog has its procedure stored.
DLGPROC g_pendingProc = nullptr; // the procedure of the dialog being created

DLGPROC DialogProc(HWND dlg) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dlg, DWLP_DLGPROC));
    return proc ? proc : g_pendingProc;
}

// For these messages the dialog procedure's return value is itself the answer; for others it only
// says "handled" and the answer lies in DWLP_MSGRESULT.
bool ReturnsDirectly(UINT msg) {
    return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_INITDIALOG ||
           msg == 0x0037 /* WM_QUERYDRAGICON */ || msg == 0x0039 /* WM_COMPAREITEM */ ||
           msg == 0x002E /* WM_VKEYTOITEM */ || msg == 0x002F /* WM_CHARTOITEM */;
}

// Asks a control which keys it wants. With a message the control can decide for that one key; with
// null it describes itself in general.
UINT DlgCode(HWND ctrl, MSG* msg) {
    return ctrl ? static_cast<UINT>(SendMessage(ctrl, WM_GETDLGCODE, msg ? msg->wParam : 0,
                                                reinterpret_cast<LPARAM>(msg)))
                : 0;
}

bool IsPushButton(HWND h) {
    return (DlgCode(h, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// A control's own visible and enabled styles decide, whatever its dialog shows.
bool Usable(HWND h) {
    // IsWindowVisible would also look at the parents and so reject every control of a dialog that
    // is still hidden, which is when the first focus is chosen.
    LONG style = GetWindowLong(h, GWL_STYLE);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

void FocusControl(HWND dlg, HWND ctrl) {
    if (!ctrl)
        return;
    SetFocus(ctrl);
    // Moving into an edit field selects its whole text, so typing replaces it.
    if (DlgCode(ctrl, nullptr) & DLGC_HASSETSEL)
        SendMessage(ctrl, EM_SETSEL, 0, -1);
    // The focus change runs program code that may destroy the dialog, hence the new lookup.
    // lastFocus is what a later activation restores.
    if (Window* w = W(dlg); w && w->dialog)
        w->dialog->lastFocus = ctrl;
}

void PressButton(HWND dlg, int id) {
    HWND button = GetDlgItem(dlg, id);
    // A disabled button only beeps. When no control has this identifier the command is still sent,
    // with a null handle, so Enter and Escape work in dialogs without such buttons.
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                reinterpret_cast<LPARAM>(button));
}

// The '&' mnemonic character of a control's text, lower-cased; 0 for none.
uint Mnemonic(HWND h) {
    char buf[256];
    GetWindowText(h, buf, sizeof buf);
    QString s = QString::fromUtf8(buf);
    for (int i = 0; i + 1 < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('&')) {
            // A doubled '&' is a literal one and both are skipped: "Save && &Close" yields 'c'.
            // The loop bound ignores an '&' at the very end.
            if (s.at(i + 1) == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return s.at(i + 1).toLower().unicode();
        }
    }
    return 0;
}

// The first usable child in creation order with this letter wins. The caller passes only
// characters above the blank, so controls without a mnemonic, which report 0, do not match.
bool HandleMnemonic(HWND dlg, uint ch) {
    Window* w = W(dlg);
    if (!w)
        return false;
    uint want = QChar(static_cast<char16_t>(ch)).toLower().unicode();
    for (HWND c : w->children) {
        if (!Usable(c) || Mnemonic(c) != want)
            continue;
        UINT code = DlgCode(c, nullptr);
        if (code & DLGC_STATIC) {
            // A label cannot take the focus; its letter leads to the next tab stop after it,
            // usually the field it describes.
            HWND next = GetNextDlgTabItem(dlg, c, FALSE);
            FocusControl(dlg, next);
        } else if (code & DLGC_BUTTON) {
            SetFocus(c);
            SendMessage(c, BM_CLICK, 0, 0);
        } else {
            FocusControl(dlg, c);
        }
        return true;
    }
    return false;
}

} // namespace
} // namespace gui

using namespace gui;

LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = W(dlg);
    if (!w)
        return 0;
    // Stored at the first chance, so the dialog procedure is found through the window itself even
    // after g_pendingProc has moved on to another dialog.
    if (msg == WM_NCCREATE && g_pendingProc && !GetWindowLongPtr(dlg, DWLP_DLGPROC))
        SetWindowLongPtr(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(g_pendingProc));
    if (DLGPROC proc = DialogProc(dlg)) {
        // Cleared so that a procedure which returns TRUE without setting a result does not hand
        // out that of an earlier message.
        SetWindowLongPtr(dlg, DWLP_MSGRESULT, 0);
        INT_PTR r = proc(dlg, msg, wParam, lParam);
        // The procedure may have destroyed the dialog, and then DWLP_MSGRESULT can no longer be
        // read.
        if (!W(dlg))
            return r;
        if (r)
            return ReturnsDirectly(msg) ? r : GetWindowLongPtr(dlg, DWLP_MSGRESULT);
    }
    w = W(dlg);
    if (!w)
        return 0;
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_CLOSE: {
        // Closing is turned into a press of Cancel, posted rather than sent, and the program
        // decides what to do with it. A disabled Cancel button makes the close do nothing.
        HWND cancel = GetDlgItem(dlg, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case DM_GETDEFID:
        // The high word marks the answer as valid: without it, identifier 0 could not be told from
        // "no default button".
        return w->dialog ? MAKELONG(w->dialog->defaultId, DC_HASDEFID) : 0;
    case DM_SETDEFID: {
        if (!w->dialog)
            return FALSE;
        // The old default loses its heavy frame before the new one gets it, so two buttons never
        // show it together. Only push buttons are restyled, since the style value would mean
        // something else to other controls.
        HWND old = GetDlgItem(dlg, w->dialog->defaultId);
        if (old && IsPushButton(old))
            SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        w->dialog->defaultId = static_cast<WORD>(wParam);
        HWND now = GetDlgItem(dlg, static_cast<int>(wParam));
        if (now && IsPushButton(now))
            SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        HWND target;
        // The low word of lParam decides how wParam is read: as the control's handle when
        // non-zero, otherwise as the direction, non-zero being backwards.
        if (LOWORD(lParam))
            target = reinterpret_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(dlg, GetFocus(), wParam ? TRUE : FALSE);
        FocusControl(dlg, target);
        return 0;
    }
    case WM_ACTIVATE:
        if (w->dialog) {
            // Losing activation records the focused control and regaining it puts the focus back
            // there, or on the first tab stop if that control is gone. Focus already inside the
            // dialog is left alone.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND f = GetFocus();
                if (f && IsChild(dlg, f))
                    w->dialog->lastFocus = f;
            } else {
                HWND target = W(w->dialog->lastFocus) ? w->dialog->lastFocus
                                                      : GetNextDlgTabItem(dlg, nullptr, FALSE);
                HWND f = GetFocus();
                if (target && !(f && IsChild(dlg, f)))
                    SetFocus(target);
            }
        }
        return 0;
    case WM_SETFOCUS: {
        // The dialog window should not keep the focus itself; it passes it on to a control.
        HWND target = w->dialog && W(w->dialog->lastFocus) ? w->dialog->lastFocus
                                                           : GetNextDlgTabItem(dlg, nullptr, FALSE);
        if (target)
            SetFocus(target);
        return 0;
    }
    case WM_GETDLGCODE:
        return 0;
    }
    return DefWindowProc(dlg, msg, wParam, lParam);
}

LRESULT DefDlgProcEntry(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefDlgProc(dialog, msg, wParam, lParam);
}

// The dialog state is attached only after CreateWindowEx returns, so calls made during creation
// get the system's base units.
SIZE DialogUnitsOf(HWND dlg) {
    Window* w = W(dlg);
    if (w && w->dialog)
        return w->dialog->baseUnits;
    LONG base = GetDialogBaseUnits();
    return SIZE{LOWORD(base), HIWORD(base)};
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    if (!rect || !W(dialog))
        return FALSE;
    SIZE u = DialogUnitsOf(dialog);
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height. With base units of 6 by 13, a width of 50 becomes 75 and a height of 14 becomes
    // 22.75, which MulDiv rounds to 23.
    rect->left = MulDiv(rect->left, u.cx, 4);
    rect->right = MulDiv(rect->right, u.cx, 4);
    rect->top = MulDiv(rect->top, u.cy, 8);
    rect->bottom = MulDiv(rect->bottom, u.cy, 8);
    return TRUE;
}

HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc,
                               LPARAM initParam) {
    if (!tmpl)
        return nullptr;
    EnsureApplication();
    // The dialog font and its base units.
    LOGFONT lf{};
    bool hasFont = (tmpl->style & DS_SETFONT) && tmpl->typeFace;
    int points = hasFont ? tmpl->pointSize : 8;
    // 8 points at 96 dpi give 10.67, so a height of -11.
    lf.lfHeight = -MulDiv(points, ScreenDpi(), 72);
    lf.lfWeight = hasFont && tmpl->weight ? tmpl->weight : FW_NORMAL;
    lf.lfItalic = hasFont ? tmpl->italic : 0;
    lf.lfCharSet = hasFont ? tmpl->charSet : static_cast<BYTE>(DEFAULT_CHARSET);
    // The structure was zeroed and one byte is left free, so a long face name is cut but still
    // terminated.
    std::strncpy(lf.lfFaceName, hasFont ? tmpl->typeFace : "MS Shell Dlg", LF_FACESIZE - 1);
    HFONT font = CreateFontIndirect(&lf);
    SIZE units =
        GetDialogFontBaseUnits(lf.lfFaceName, points, static_cast<int>(lf.lfWeight), lf.lfItalic);
    auto du = [&](int x, int y) { return POINT{MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8)}; };

    // The dialog is created hidden whatever the template says, so that it is not seen half built;
    // WS_VISIBLE is looked up in the template again at the end.
    DWORD style = tmpl->style & ~(WS_VISIBLE | DS_SETFONT);
    bool child = (style & WS_CHILD) != 0;
    POINT pos = du(tmpl->x, tmpl->y);
    POINT size = du(tmpl->cx, tmpl->cy);
    RECT rc{0, 0, size.x, size.y};
    // Template sizes describe the client area; this adds the room for frame, caption and menu.
    AdjustWindowRectEx(&rc, style, tmpl->menu != nullptr, tmpl->dwExtendedStyle);
    int width = rc.right - rc.left, height = rc.bottom - rc.top;
    // For a dialog with an owner the template position counts from the owner's client area, while
    // a top-level window needs screen coordinates. A child's position is already relative to its
    // parent.
    if (!child && parent) {
        POINT origin{0, 0};
        ClientToScreen(parent, &origin);
        pos.x += origin.x;
        pos.y += origin.y;
    }
    // Creating this window can run code that creates another dialog, so the outer value is saved
    // and put back.
    DLGPROC savedPending = g_pendingProc;
    g_pendingProc = proc;
    HWND dlg =
        CreateWindowEx(tmpl->dwExtendedStyle | (style & DS_MODALFRAME ? WS_EX_DLGMODALFRAME : 0),
                       tmpl->windowClass ? tmpl->windowClass : WC_DIALOG,
                       tmpl->title ? tmpl->title : "", style, pos.x, pos.y, width, height, parent,
                       tmpl->menu ? LoadMenu(instance, tmpl->menu) : nullptr, instance, nullptr);
    g_pendingProc = savedPending;
    if (!dlg) {
        DeleteObject(font);
        return nullptr;
    }
    Window* w = W(dlg);
    // Covers a template with its own window class, whose procedure may not pass WM_NCCREATE to
    // DefDlgProc.
    if (!GetWindowLongPtr(dlg, DWLP_DLGPROC))
        SetWindowLongPtr(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    w->dialog = std::make_unique<DialogState>();
    w->dialog->font = font;
    // The state holds the font from here on, which is why the failure paths below destroy the
    // window and do not delete the font themselves.
    w->dialog->ownsFont = true;
    w->dialog->baseUnits = units;
    w->font = font;
    if (w->client)
        w->client->setFont(QtFont(font));

    for (WORD i = 0; i < tmpl->cdit; ++i) {
        const DLGITEMTEMPLATE& it = tmpl->items[i];
        POINT p = du(it.x, it.y);
        POINT s = du(it.cx, it.cy);
        // The far edge is converted and the width taken as the difference, so neighbours meet
        // without gap or overlap. With a base width of 6, x = 3 and cx = 3 run from 5 to 9, and a
        // control at x = 6 starts at 9; converting the width alone would give 5 and reach 10.
        POINT e = du(it.x + it.cx, it.y + it.cy);
        (void)s;
        DWORD itemStyle = it.style | WS_CHILD | WS_VISIBLE;
        HWND c = CreateWindowEx(
            it.dwExtendedStyle, it.windowClass, it.title, itemStyle, p.x, p.y, e.x - p.x, e.y - p.y,
            dlg, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(it.id)), instance, it.creationData);
        // One item that cannot be created fails the whole dialog unless DS_NOFAILCREATE is set.
        if (!c) {
            if (!(tmpl->style & DS_NOFAILCREATE)) {
                DestroyWindow(dlg);
                return nullptr;
            }
            continue;
        }
        // The items get their font before WM_INITDIALOG, so the procedure can already measure
        // them. Each send may run program code, hence the check that the dialog still exists.
        SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (!W(dlg))
            return nullptr;
        // The low style bits mean different things to different classes: a centred static has the
        // same value as BS_DEFPUSHBUTTON. The control's own answer confirms that it is a button.
        DWORD type = it.style & BS_TYPEMASK;
        if (type == BS_DEFPUSHBUTTON && (DlgCode(c, nullptr) & DLGC_BUTTON))
            w->dialog->defaultId = it.id;
    }
    auto centre = [dlg] {
        RECT mine{};
        GetWindowRect(dlg, &mine);
        POINT at = CentredPosition(GetWindow(dlg, GW_OWNER),
                                   SIZE{mine.right - mine.left, mine.bottom - mine.top});
        SetWindowPos(dlg, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    if (tmpl->style & DS_CENTER)
        centre();
    // Compared after WM_INITDIALOG to see whether the procedure moved the dialog.
    RECT beforeInit{};
    GetWindowRect(dlg, &beforeInit);
    // The first tab stop goes along in wParam. A TRUE answer asks for the focus to be put there;
    // FALSE means the procedure has set it itself.
    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    LRESULT focusDefault =
        SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    if (!W(dlg))
        return nullptr;
    // A top-level dialog created hidden that did not place itself while it
    // started (no stored position) opens centred over its owner, as the
    // Windows dialog framework centres it.
    RECT afterInit{};
    GetWindowRect(dlg, &afterInit);
    if (!child && !(tmpl->style & (WS_VISIBLE | DS_CENTER)) && afterInit.left == beforeInit.left &&
        afterInit.top == beforeInit.top)
        centre();
    if (focusDefault && first)
        FocusControl(dlg, first);
    if (tmpl->style & WS_VISIBLE) {
        ShowWindow(dlg, SW_SHOW);
        // Focus given to a control of a hidden window is repeated now that the dialog is shown.
        // Showing it may also have destroyed it, so both handles are looked up again.
        if (HWND f = W(dlg) ? W(dlg)->dialog->lastFocus : nullptr; W(f))
            SetFocus(f);
        UpdateWindow(dlg);
    }
    return dlg;
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                       LPARAM initParam) {
    // Templates are found by number only; a name given as a string fails.
    if (!IS_INTRESOURCE(templateName))
        return nullptr;
    const DLGTEMPLATE* t =
        FindDialogResource(static_cast<UINT>(reinterpret_cast<UINT_PTR>(templateName)));
    return t ? CreateDialogIndirectParam(instance, t, parent, proc, initParam) : nullptr;
}

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc,
                               LPARAM initParam) {
    if (!tmpl)
        return -1;
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    // The caller's template is const, so a copy loses WS_VISIBLE. The dialog then stays hidden
    // until the owner is disabled, and it counts as created hidden for the centring at the end of
    // creation.
    DLGTEMPLATE hidden = *tmpl;
    hidden.style &= ~WS_VISIBLE;
    HWND dlg = CreateDialogIndirectParam(instance, &hidden, owner, proc, initParam);
    if (!dlg)
        return -1;
    Window* w = W(dlg);
    w->dialog->modal = true;
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    // EndDialog may already have been called from WM_INITDIALOG. The dialog is then never shown,
    // and the loop's end condition is true from the start.
    if (!w->dialog->ended) {
        ShowWindow(dlg, SW_SHOW);
        // The focus given while the dialog was hidden takes effect now.
        if (HWND f = W(dlg) ? W(dlg)->dialog->lastFocus : nullptr; W(f))
            SetFocus(f);
        UpdateWindow(dlg);
    }
    // Runs until EndDialog sets the flag or the window is gone. Messages are offered to
    // IsDialogMessage first, which gives modal dialogs their keyboard handling without the
    // program's help.
    RunModalLoop([dlg] { return !W(dlg) || W(dlg)->dialog->ended; }, MSGF_DIALOGBOX,
                 [dlg](MSG& m) { return W(dlg) && IsDialogMessage(dlg, &m); });
    // Read before DestroyWindow, as the result lives in the window's state. A dialog destroyed
    // without EndDialog yields -1.
    INT_PTR result = W(dlg) ? W(dlg)->dialog->result : -1;
    // The owner is enabled and activated before the dialog is destroyed; with the owner still
    // disabled, activation could pass to another program's window.
    if (ownerWasEnabled && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    if (W(dlg))
        DestroyWindow(dlg);
    return result;
}

INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                       LPARAM initParam) {
    if (!IS_INTRESOURCE(templateName))
        return -1;
    const DLGTEMPLATE* t =
        FindDialogResource(static_cast<UINT>(reinterpret_cast<UINT_PTR>(templateName)));
    return t ? DialogBoxIndirectParam(instance, t, parent, proc, initParam) : -1;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    Window* w = W(dialog);
    if (!w || !w->dialog)
        return FALSE;
    // Only marks the end and hides the window, so a dialog procedure may call it and go on using
    // its handle until it returns. DialogBoxIndirectParam does the destroying.
    w->dialog->ended = true;
    w->dialog->result = result;
    // Enabled before the dialog is hidden, so that the owner can take over the activation.
    if (w->dialog->modal) {
        HWND owner = GetWindow(dialog, GW_OWNER);
        if (owner)
            EnableWindow(owner, TRUE);
    }
    // Modal or not, an ended dialog disappears; a modeless one stays in
    // existence until its creator destroys it.
    ShowWindow(dialog, SW_HIDE);
    PostMessage(nullptr, WM_NULL, 0, 0); // wakes the modal loop
    return TRUE;
}

// TRUE means that the message belonged to the dialog and has been dealt with, dispatched included;
// the caller must not dispatch it again. FALSE leaves it to the caller.
BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
    if (!msg || !W(dialog) || !msg->hwnd)
        return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    HWND focus = GetFocus();
    // Keys are judged by the control that has the focus; the message's own target serves when the
    // focus lies outside the dialog.
    HWND ctrl = focus && (focus == dialog || IsChild(dialog, focus)) ? focus : msg->hwnd;
    if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
        UINT code = DlgCode(ctrl, msg);
        bool wantsAll = (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0;
        switch (msg->wParam) {
        case VK_TAB:
            // A break in this switch leaves the key to the control through the normal dispatch at
            // the end.
            if (code & DLGC_WANTTAB || msg->message == WM_SYSKEYDOWN)
                break;
            // With the dialog itself focused there is no place to count from, so null asks for the
            // first tab stop, or the last one with Shift.
            FocusControl(dialog, GetNextDlgTabItem(dialog, ctrl == dialog ? nullptr : ctrl,
                                                   GetKeyState(VK_SHIFT) < 0));
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS)
                break;
            bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dialog, ctrl, back ? TRUE : FALSE);
            if (next && next != ctrl) {
                SetFocus(next);
                // Arrow keys select a radio button as they reach it, while other controls merely
                // get the focus.
                if ((DlgCode(next, nullptr) & DLGC_RADIOBUTTON))
                    SendMessage(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        case VK_RETURN: {
            if (wantsAll)
                break;
            // A focused push button wins over the default button, and IDOK is used when the dialog
            // reports neither.
            int id = IDOK;
            if (ctrl && ctrl != dialog &&
                (DlgCode(ctrl, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                id = GetDlgCtrlID(ctrl);
            else if (LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
                     HIWORD(def) == DC_HASDEFID)
                id = LOWORD(def);
            PressButton(dialog, id);
            return TRUE;
        }
        case VK_ESCAPE:
            if (wantsAll)
                break;
            PressButton(dialog, IDCANCEL);
            return TRUE;
        }
    }
    // Alt with a letter is tried as a mnemonic whatever the control wants. A plain letter is tried
    // only when the control takes no characters, so that typing in an edit field does not press
    // buttons.
    if (msg->message == WM_SYSCHAR ||
        (msg->message == WM_CHAR && !(DlgCode(ctrl, msg) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)))) {
        if (msg->wParam > ' ' && HandleMnemonic(dialog, static_cast<uint>(msg->wParam)))
            return TRUE;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// Tab order is the order of the children, limited to usable ones with WS_TABSTOP, and wraps at
// both ends.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    Window* w = W(dialog);
    if (!w || w->children.empty())
        return nullptr;
    std::vector<HWND> list;
    for (HWND c : w->children)
        if (Usable(c) && (GetWindowLong(c, GWL_STYLE) & WS_TABSTOP))
            list.push_back(c);
    if (list.empty())
        return nullptr;
    auto it = std::find(list.begin(), list.end(), control);
    if (it == list.end()) {
        if (!control)
            return previous ? list.back() : list.front();
        // A control without a tab stop: continue from its place among all children.
        auto all = std::find(w->children.begin(), w->children.end(), control);
        if (all == w->children.end())
            return list.front();
        // Takes the nearest tab stop after the control and wraps to the first. HandleMnemonic
        // depends on this to get from a label to its field.
        if (!previous) {
            for (auto a = all + 1; a != w->children.end(); ++a)
                if (std::find(list.begin(), list.end(), *a) != list.end())
                    return *a;
            return list.front();
        }
        // A reverse iterator made from a position starts at the element before it, so the control
        // itself is not visited.
        for (auto a = std::make_reverse_iterator(all); a != w->children.rend(); ++a)
            if (std::find(list.begin(), list.end(), *a) != list.end())
                return *a;
        return list.back();
    }
    size_t i = static_cast<size_t>(it - list.begin());
    // Adding the size before subtracting keeps the unsigned index from going below zero: 0 of 3
    // gives 2.
    if (previous)
        return list[(i + list.size() - 1) % list.size()];
    return list[(i + 1) % list.size()];
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    Window* w = W(dialog);
    if (!w || !control)
        return nullptr;
    auto& kids = w->children;
    auto it = std::find(kids.begin(), kids.end(), control);
    if (it == kids.end())
        return nullptr;
    // The group runs from the last WS_GROUP control at or before this one up to
    // the next WS_GROUP control.
    auto start = it;
    // Stops at a control that starts a group, this one included, or at the first child when none
    // does.
    while (start != kids.begin() && !(GetWindowLong(*start, GWL_STYLE) & WS_GROUP))
        --start;
    auto end = it + 1;
    while (end != kids.end() && !(GetWindowLong(*end, GWL_STYLE) & WS_GROUP))
        ++end;
    std::vector<HWND> group(start, end);
    std::vector<HWND> usable;
    for (HWND h : group)
        if (Usable(h))
            usable.push_back(h);
    // With nothing usable the control itself comes back, which IsDialogMessage takes as no move. A
    // control that is not usable itself leads to the first usable one.
    if (usable.empty())
        return control;
    auto pos = std::find(usable.begin(), usable.end(), control);
    if (pos == usable.end())
        return usable.front();
    size_t i = static_cast<size_t>(pos - usable.begin());
    return previous ? usable[(i + usable.size() - 1) % usable.size()]
                    : usable[(i + 1) % usable.size()];
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount) {
    HWND c = GetDlgItem(dialog, id);
    if (!c) {
        // The buffer is emptied so that a caller who ignores the result does not read old content.
        if (buffer && maxCount > 0)
            buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowText(c, buffer, maxCount));
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    // Stays FALSE until the whole check has passed; it is the one way to tell a real 0 from a
    // failure.
    if (translated)
        *translated = FALSE;
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return 0;
    char buf[64];
    GetWindowText(c, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (isSigned && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9')
        return 0;
    long long v = 0;
    // Reading stops at the first other character, so "12 mm" gives 12. Testing the limit after
    // each digit keeps long input from overflowing v.
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        if (v > 0xFFFFFFFFLL)
            return 0;
        ++p;
    }
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not. A
    // negative result is returned as its 32-bit pattern, so -5 comes back as 4294967291.
    if (isSigned && v > (negative ? 2147483648LL : 2147483647LL))
        return 0;
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(negative ? -v : v);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char buf[32];
    // The same bits read two ways: 0xFFFFFFFF is written as "-1" when signed and as "4294967295"
    // otherwise.
    if (isSigned)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
    else
        std::snprintf(buf, sizeof buf, "%u", value);
    return SetDlgItemText(dialog, id, buf);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return FALSE;
    SendMessage(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND c = GetDlgItem(dialog, id);
    return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    // Clears every button in the range except checkId, so the range must cover exactly one group.
    // Identifiers without a control are passed over, and the result is TRUE regardless.
    for (int id = firstId; id <= lastId; ++id)
        if (HWND c = GetDlgItem(dialog, id))
            SendMessage(c, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

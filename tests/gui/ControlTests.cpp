// Standard controls and dialogs: dialog units, modal loops with the default and
// cancel keys, tab order, notifications and their reflection, control colours,
// the up-down control asking its owner, list boxes and edits.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>

#include "GuiInternal.h"
#include "GuiTestSupport.h"
#include "WinBase.h"

using namespace guitest;

namespace {

// The order here is the order of the child windows and of the tab stops, which the tests check as
// 2006, 2005, IDOK, IDCANCEL. Positions and sizes are dialog units, not pixels.
const DLGITEMTEMPLATE kItems[] = {
    {ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 10, 20, 40, 12, 2006, WC_EDIT, "", nullptr},
    {BS_AUTOCHECKBOX | WS_TABSTOP, 0, 60, 20, 50, 10, 2005, WC_BUTTON, "幅を", nullptr},
    {BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 10, 40, 50, 14, IDOK, WC_BUTTON, "OK", nullptr},
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 70, 40, 50, 14, IDCANCEL, WC_BUTTON, "キャンセル", nullptr},
};
// The 4 is the item count and has to match kItems. The style leaves out WS_VISIBLE, so a modeless
// dialog made from this template needs ShowWindow before it can be seen.
const DLGTEMPLATE kDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                             0,
                             4,
                             0,
                             0,
                             140,
                             60,
                             nullptr,
                             nullptr,
                             "設定",
                             8,
                             FW_NORMAL,
                             0,
                             SHIFTJIS_CHARSET,
                             "MS Shell Dlg",
                             kItems};

// Carries a test's hooks into TestDialogProc and its observations back out. A test fills it in and
// points g_run at it before creating the dialog, because WM_INITDIALOG already reads it during
// creation.
struct DialogRun {
    std::function<void(HWND)> onInit;
    std::function<void(HWND)> onPoke;
    std::vector<UINT> commands;
    // Written only when the posted WM_USER + 1 arrives, and true only if owner was set and was
    // disabled at that moment.
    bool ownerDisabledDuringRun = false;
    HWND owner = nullptr;
};
// Points at a local of the running test. TestDialogProc dereferences it without a null check, so
// it must stay set for as long as a dialog using that procedure can receive messages.
DialogRun* g_run = nullptr;

INT_PTR TestDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        if (g_run->onInit)
            g_run->onInit(dlg);
        // Posted rather than sent, so onPoke runs from a message loop after creation has finished.
        // For a modal dialog that is the dialog's own loop, with the owner already disabled.
        PostMessage(dlg, WM_USER + 1, 0, 0);
        return TRUE;
    case WM_USER + 1:
        g_run->ownerDisabledDuringRun = g_run->owner && !IsWindowEnabled(g_run->owner);
        if (g_run->onPoke)
            g_run->onPoke(dlg);
        return TRUE;
    case WM_COMMAND:
        g_run->commands.push_back(LOWORD(wParam));
        // The button's ID becomes the dialog's result, which is how DialogBoxIndirectParam comes
        // to return IDOK or IDCANCEL. The other controls' notifications are recorded but leave the
        // dialog open.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dlg, LOWORD(wParam));
        return TRUE;
    }
    // FALSE leaves the message to the default dialog handling. The close box row depends on this:
    // the default handling turns SC_CLOSE into a WM_COMMAND with IDCANCEL.
    return FALSE;
}

// Gives each test a visible 400 by 300 owner window whose messages are logged, with an empty log
// and no handler at the start.
class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        SetHandler(nullptr);
        owner = CreateLogged(WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
        Pump();
    }
    void TearDown() override {
        // Handlers capture locals of the test body by reference, and those are gone by now. The
        // handler has to be removed before DestroyWindow sends further messages to the owner.
        SetHandler(nullptr);
        DestroyWindow(owner);
        Pump();
    }
    HWND owner{};
};

} // namespace

// Horizontal dialog units are quarters of the base width and vertical ones eighths of the base
// height. With base units of 6 by 13, for example, {10, 20, 50, 32} maps to {15, 33, 75, 52},
// where MulDiv rounds 32.5 up to 33.
TEST_F(Controls, DialogUnitsFollowTheTemplateFontsBaseUnits) {
    DialogRun run;
    g_run = &run;
    HWND dlg = CreateDialogIndirectParam(nullptr, &kDialog, owner, TestDialogProc, 0);
    ASSERT_TRUE(dlg);
    SIZE u = GetDialogFontBaseUnits("MS Shell Dlg", 8, FW_NORMAL, FALSE);
    EXPECT_GE(u.cx, 5);
    EXPECT_LE(u.cx, 8);
    EXPECT_GE(u.cy, 11);
    // The edit's template entry written as edges: 10 + 40 = 50 and 20 + 12 = 32. The mapped
    // rectangle can then be compared with the real window below.
    RECT r{10, 20, 50, 32};
    MapDialogRect(dlg, &r);
    EXPECT_EQ(r, (RECT{MulDiv(10, u.cx, 4), MulDiv(20, u.cy, 8), MulDiv(50, u.cx, 4),
                       MulDiv(32, u.cy, 8)}));
    HWND edit = GetDlgItem(dlg, 2006);
    RECT er{};
    GetWindowRect(edit, &er);
    POINT tl{er.left, er.top};
    // GetWindowRect answers in screen coordinates while r is relative to the dialog's client area.
    // Only the corner needs converting, since a width is the same in both.
    ScreenToClient(dlg, &tl);
    EXPECT_EQ(tl.x, r.left);
    EXPECT_EQ(tl.y, r.top);
    EXPECT_EQ(er.right - er.left, r.right - r.left);
    RECT client{};
    GetClientRect(dlg, &client);
    // The template's 140 by 60 describes the client area, so the caption and frame come on top of
    // it.
    EXPECT_EQ(client.right, MulDiv(140, u.cx, 4));
    EXPECT_EQ(client.bottom, MulDiv(60, u.cy, 8));
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(edit, WM_GETFONT, 0, 0)),
              reinterpret_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0)));
    EXPECT_EQ(GetWindow(dlg, GW_CHILD), edit) << "controls in template order";
    DestroyWindow(dlg);
    g_run = nullptr;
}

TEST_F(Controls, EndingAModelessDialogHidesItButKeepsItForItsCreator) {
    DialogRun run;
    g_run = &run;
    HWND dlg = CreateDialogIndirectParam(nullptr, &kDialog, owner, TestDialogProc, 0);
    ASSERT_TRUE(dlg);
    ShowWindow(dlg, SW_SHOW);
    Pump();
    // Sent, not posted, so TestDialogProc has already called EndDialog when this returns and the
    // state can be checked without pumping.
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_FALSE(IsWindowVisible(dlg));
    EXPECT_TRUE(IsWindowEnabled(owner));
    // EndDialog has only hidden the modeless dialog, so the creator still has to destroy it. This
    // comes before g_run is cleared because destruction can still send messages to the procedure.
    DestroyWindow(dlg);
    g_run = nullptr;
}

// Each row opens a fresh modal dialog, supplies one input from inside its loop through onPoke, and
// compares the value the loop returns.
TEST_F(Controls, ModalDialogEndsByEnterEscapeAndCloseBoxWithTheOwnerDisabled) {
    struct Row {
        const char* name;
        std::function<void(HWND)> poke;
        INT_PTR expected;
    };
    const Row rows[] = {
        {"Enter presses the default button",
         [](HWND dlg) {
             // The key goes to the edit, which is not a button, so Enter falls through to the
             // BS_DEFPUSHBUTTON item and yields IDOK.
             Key(GetDlgItem(dlg, 2006), QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
         },
         IDOK},
        {"Escape cancels",
         [](HWND dlg) {
             Key(GetDlgItem(dlg, 2006), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
         },
         IDCANCEL},
        {"close box cancels", [](HWND dlg) { PostMessage(dlg, WM_SYSCOMMAND, SC_CLOSE, 0); },
         IDCANCEL},
        {"Enter on a focused push button presses it",
         [](HWND dlg) {
             // A focused push button takes Enter ahead of the template's default button. The same
             // key therefore gives IDCANCEL here and IDOK in the first row.
             SetFocus(GetDlgItem(dlg, IDCANCEL));
             Key(GetDlgItem(dlg, IDCANCEL), QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
         },
         IDCANCEL},
    };
    for (const Row& row : rows) {
        DialogRun run;
        // Without an owner in the run, ownerDisabledDuringRun would stay false and the check below
        // would fail.
        run.owner = owner;
        run.onPoke = row.poke;
        g_run = &run;
        INT_PTR r = DialogBoxIndirectParam(nullptr, &kDialog, owner, TestDialogProc, 0);
        EXPECT_EQ(r, row.expected) << row.name;
        EXPECT_TRUE(run.ownerDisabledDuringRun) << row.name;
        // The owner has to be usable again once the modal call returns, whichever way the dialog
        // ended.
        EXPECT_TRUE(IsWindowEnabled(owner)) << row.name;
    }
    g_run = nullptr;
}

namespace {
// A dialog whose check box opens the same dialog modally from its click. The
// click reaches the box's widget again from the box's default handling, so the
// inner dialog's loop runs inside that delivery.
struct NestedRun {
    // Null until the first dialog initialises. NestedDialogProc serves both dialogs and tells them
    // apart by comparing against this handle.
    HWND outer{};
    INT_PTR innerResult = 0;
    // This and focusAtCancel are recorded while the inner dialog still exists, because ending it
    // moves the focus. The test compares the two afterwards.
    HWND innerCheck{};
    HWND focusAtCancel{};
};
NestedRun* g_nested = nullptr;

// Input from the toolkit's queue, as the display delivers it.
void PostClick(HWND control) {
    QWidget* w = ClientOf(control);
    const QPoint box(5, w->height() / 2); // on the check box's square
    QPointF at(box);
    QPointF global(w->mapToGlobal(box));
    // postEvent takes ownership of the event, so it must come from new and is not deleted here.
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, at, global,
                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    // The second button argument is the state after the event: left is still down for the press,
    // nothing is down for the release.
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, at, global,
                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

INT_PTR NestedDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    // Also true for the outer dialog until its WM_INITDIALOG has stored the handle, so the cases
    // that read it rely on that message having come first.
    const bool inner = dlg != g_nested->outer;
    switch (msg) {
    case WM_INITDIALOG:
        // Only the first dialog to initialise is stored. The inner one finds the field set and
        // leaves it alone.
        if (!g_nested->outer)
            g_nested->outer = dlg;
        SetTimer(dlg, 1, 5000, nullptr); // gives up when the input never arrives
        PostMessage(dlg, WM_USER + 1, 0, 0);
        return TRUE;
    case WM_USER + 1:
        // Both dialogs click their own check box. In the outer one the click opens the inner
        // dialog; in the inner one it only has to move the focus to the box.
        PostClick(GetDlgItem(dlg, 2005));
        // Queued behind the click, so Escape is delivered after the click has moved the focus. The
        // other order could close the dialog before there was a focus change to observe.
        if (inner) {
            QWidget* box = ClientOf(GetDlgItem(dlg, 2005));
            QCoreApplication::postEvent(
                box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b"));
        }
        return TRUE;
    case WM_TIMER:
        // -7 is neither IDOK nor IDCANCEL, so input that gets lost shows up as a failed
        // expectation instead of a test that hangs.
        EndDialog(dlg, -7);
        return TRUE;
    case WM_COMMAND:
        // The notification code is checked along with the ID, so that only an actual click opens
        // the inner dialog and not some other notification from the box.
        if (!inner && LOWORD(wParam) == 2005 && HIWORD(wParam) == BN_CLICKED) {
            // This call does not return until the inner dialog ends, so the inner loop runs while
            // the outer dialog is still handling its WM_COMMAND. Only then does the outer one end
            // with IDOK.
            g_nested->innerResult =
                DialogBoxIndirectParam(nullptr, &kDialog, dlg, NestedDialogProc, 0);
            EndDialog(dlg, IDOK);
        } else if (inner && LOWORD(wParam) == IDCANCEL) {
            g_nested->innerCheck = GetDlgItem(dlg, 2005);
            g_nested->focusAtCancel = GetFocus();
            EndDialog(dlg, IDCANCEL);
        }
        return TRUE;
    }
    return FALSE;
}
} // namespace

// The expected chain is: outer dialog starts, its box is clicked, the inner dialog starts, its box
// is clicked, Escape ends it with IDCANCEL, and the outer one ends with IDOK. A break in the chain
// leaves it to the timer, which ends a dialog with -7.
TEST_F(Controls, ADialogOpenedFromAClickTakesClicksAndKeysAsMessages) {
    NestedRun run;
    g_nested = &run;
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kDialog, owner, NestedDialogProc, 0), IDOK);
    g_nested = nullptr;
    EXPECT_EQ(run.innerResult, IDCANCEL) << "Esc reached the inner dialog's loop";
    EXPECT_EQ(run.focusAtCancel, run.innerCheck) << "the click moved the focus";
    EXPECT_TRUE(IsWindowEnabled(owner));
}

namespace {
// A hook procedure is a plain function without a context argument, so the codes and the hook
// handle live in globals. The test clears the codes before it installs the hook.
std::vector<int> g_filterCodes;
HHOOK g_filter{};
LRESULT FilterHook(int code, WPARAM wParam, LPARAM lParam) {
    g_filterCodes.push_back(code);
    // Passing the call on keeps the hook an observer. A nonzero answer of its own would tell the
    // dialog loop that the message had been dealt with.
    return CallNextHookEx(g_filter, code, wParam, lParam);
}
} // namespace

TEST_F(Controls, TabMovesThroughTabStopsAndTheMessageFilterHookSeesTheModalLoop) {
    DialogRun run;
    std::vector<int> focusOrder;
    run.onPoke = [&](HWND dlg) {
        focusOrder.push_back(GetDlgCtrlID(GetFocus()));
        // Three Tabs join four looks at the focus, so the fourth look ends the run. The result 5
        // differs from IDOK and IDCANCEL, which shows that the dialog ended here and not through a
        // button.
        if (focusOrder.size() == 4) {
            EndDialog(dlg, 5);
            return;
        }
        // The key goes through the dialog's own loop before the next look.
        Key(GetFocus(), QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
        PostMessage(dlg, WM_USER + 1, 0, 0);
    };
    g_run = &run;
    g_filterCodes.clear();
    // Limited to the current thread and removed right after the modal call, so later tests do not
    // run with it.
    g_filter = SetWindowsHookEx(WH_MSGFILTER, FilterHook, nullptr, GetCurrentThreadId());
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kDialog, owner, TestDialogProc, 0), 5);
    UnhookWindowsHookEx(g_filter);
    g_run = nullptr;
    // The focus starts on the first tab stop and follows the order of kItems.
    EXPECT_EQ(focusOrder, (std::vector<int>{2006, 2005, IDOK, IDCANCEL}));
    ASSERT_FALSE(g_filterCodes.empty());
    EXPECT_EQ(g_filterCodes.front(), MSGF_DIALOGBOX);
}

// A control's notification travels as WM_COMMAND to the parent, whose default handling sends it
// back to the control as OCM_COMMAND. Both ends are recorded here and must show the same codes in
// the same order.
TEST_F(Controls, NotificationsReachTheParentAndAreReflectedToTheControl) {
    HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, WC_EDIT, "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20,
                               owner, reinterpret_cast<HMENU>(101), nullptr, nullptr);
    // Static because the replacement window procedure is a lambda without captures and can reach
    // only variables with static storage. They outlive the test, hence the clear below.
    static std::vector<WORD> reflected;
    static WNDPROC old;
    reflected.clear();
    // The unary plus turns the lambda into a plain function pointer, which can be cast to
    // LONG_PTR. The previous procedure is kept so that each message still reaches the edit's own
    // handling.
    old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        edit, GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == OCM_COMMAND)
                reflected.push_back(HIWORD(w));
            return CallWindowProc(old, h, m, w, l);
        })));
    // Drops what creating the edit logged, so the codes collected below come from SetWindowText
    // alone.
    Log().clear();
    SetWindowText(edit, "800");
    std::vector<WORD> codes;
    for (const Logged& l : Log())
        if (l.hwnd == owner && l.msg == WM_COMMAND && LOWORD(l.wParam) == 101)
            codes.push_back(HIWORD(l.wParam));
    EXPECT_EQ(codes, (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    EXPECT_EQ(reflected, (std::vector<WORD>{EN_UPDATE, EN_CHANGE}))
        << "the parent's default handling reflects them";
    HWND button = CreateWindowEx(0, WC_BUTTON, "押す", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 30,
                                 80, 24, owner, reinterpret_cast<HMENU>(102), nullptr, nullptr);
    Log().clear();
    // Press and release both fall inside the 80 by 24 button; a release outside it would not count
    // as a click.
    Mouse(button, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
    Mouse(button, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5));
    Pump();
    int clicks = 0;
    for (const Logged& l : Log())
        if (l.hwnd == owner && l.msg == WM_COMMAND && l.wParam == MAKEWPARAM(102, BN_CLICKED))
            ++clicks;
    EXPECT_EQ(clicks, 1) << "a mouse click replayed to the button";
}

// A radio group runs from a button with WS_GROUP up to the next one that has it, in creation
// order. Buttons 1 to 3 form one group and button 4 starts another, so the order of the make calls
// matters.
TEST_F(Controls, AutomaticRadioButtonsFormGroupsAndCheckBoxesToggle) {
    // The ID also sets the vertical position, 20 pixels per step, so the controls do not overlap.
    auto make = [&](const char* cls, DWORD style, int id) {
        return CreateWindowEx(0, cls, "r", WS_CHILD | WS_VISIBLE | style, 0, id * 20, 80, 18, owner,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    };
    HWND r1 = make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 1);
    HWND r2 = make(WC_BUTTON, BS_AUTORADIOBUTTON, 2);
    HWND r3 = make(WC_BUTTON, BS_AUTORADIOBUTTON, 3);
    HWND other = make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 4);
    // BM_SETCHECK changes only the button it is sent to. This sets up one ticked button in each
    // group, so the click on r3 has something to clear and something to leave alone.
    SendMessage(r1, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(r3, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(r3, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED) << "another group is untouched";
    HWND check = make(WC_BUTTON, BS_AUTOCHECKBOX, 5);
    SendMessage(check, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(owner, 5), static_cast<UINT>(BST_CHECKED));
    HWND manual = make(WC_BUTTON, BS_CHECKBOX, 6);
    SendMessage(manual, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(owner, 6), static_cast<UINT>(BST_UNCHECKED))
        << "BS_CHECKBOX leaves the tick to the owner";
    // The range of IDs 1 to 3 is what gets cleared before 2 is ticked. Button 3 was ticked by the
    // earlier click and has to lose its tick.
    CheckRadioButton(owner, 1, 3, 2);
    EXPECT_EQ(IsDlgButtonChecked(owner, 2), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(owner, 3), static_cast<UINT>(BST_UNCHECKED));
}

// The owner answers a colour request by setting the colours in the control's DC and returning a
// background brush. The test then looks for that colour in the palette of the widget behind the
// edit.
TEST_F(Controls, ControlColourAnswerColoursTheEdit) {
    HBRUSH green = CreateSolidBrush(RGB(220, 255, 220));
    HWND edit = CreateWindowEx(0, WC_EDIT, "a", WS_CHILD | WS_VISIBLE | ES_READONLY, 0, 0, 100, 20,
                               owner, reinterpret_cast<HMENU>(1003), nullptr, nullptr);
    UINT asked = 0;
    SetHandler([&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
        // Both messages are accepted so that asked can show which one was sent. lParam names the
        // control, which keeps requests from other controls out.
        if ((m == WM_CTLCOLOREDIT || m == WM_CTLCOLORSTATIC) && reinterpret_cast<HWND>(l) == edit) {
            asked = m;
            SetTextColor(reinterpret_cast<HDC>(w), RGB(0, 0, 0));
            SetBkColor(reinterpret_cast<HDC>(w), RGB(220, 255, 220));
            *r = reinterpret_cast<LRESULT>(green);
            return true;
        }
        return false;
    });
    // Makes the edit ask at once, so the results can be checked without waiting for a paint.
    gui::UpdateControlColors(gui::W(edit));
    EXPECT_EQ(asked, static_cast<UINT>(WM_CTLCOLORSTATIC)) << "a read-only edit asks as a static";
    EXPECT_EQ(FrameOf(edit)->palette().color(QPalette::Base), QColor(220, 255, 220));
    // The handler goes first because it hands out the brush, then the edit that uses the brush,
    // and the brush last.
    SetHandler(nullptr);
    DestroyWindow(edit);
    DeleteObject(green);
}

TEST_F(Controls, UpDownAsksItsOwnerAndKeepsItsBuddyShowingTheNumber) {
    // Created just before the up-down because UDS_AUTOBUDDY picks the previous window in z-order
    // as the buddy.
    HWND buddy =
        CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY | ES_CENTER,
                       100, 10, 40, 20, owner, reinterpret_cast<HMENU>(2047), nullptr, nullptr);
    HWND ud = CreateWindowEx(0, UPDOWN_CLASS, "",
                             WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_ALIGNRIGHT |
                                 UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ARROWKEYS,
                             0, 0, 12, 20, owner, reinterpret_cast<HMENU>(2046), nullptr, nullptr);
    ASSERT_TRUE(ud);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(ud, UDM_GETBUDDY, 0, 0)), buddy);
    RECT br{}, ur{};
    GetWindowRect(buddy, &br);
    GetWindowRect(ud, &ur);
    // The buddy was 40 wide and the up-down is 12, so 40 - 12 = 28 remain, and the up-down sits
    // flush against the new right edge.
    EXPECT_EQ(br.right - br.left, 28) << "the buddy gives up the up-down's width";
    EXPECT_EQ(ur.left, br.right);
    // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word, so this is
    // the range 1 to 10.
    SendMessage(ud, UDM_SETRANGE, 0, MAKELPARAM(10, 1));
    SendMessage(ud, UDM_SETPOS, 0, MAKELPARAM(7, 0));
    char text[16];
    GetWindowText(buddy, text, sizeof text);
    EXPECT_STREQ(text, "7");
    bool refuse = true;
    std::vector<std::pair<int, int>> asks;
    // UDN_DELTAPOS arrives before the position changes, and a nonzero answer refuses the change.
    // refuse is captured by reference, so the test can change the answer between key presses
    // without a new handler.
    SetHandler([&](HWND, UINT m, WPARAM, LPARAM l, LRESULT* r) {
        if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == UDN_DELTAPOS) {
            auto* nm = reinterpret_cast<NMUPDOWN*>(l);
            asks.emplace_back(nm->iPos, nm->iDelta);
            *r = refuse ? 1 : 0;
            return true;
        }
        return false;
    });
    // The key goes to the buddy, not the up-down: UDS_ARROWKEYS makes the up-down act on arrow
    // keys that its buddy receives.
    SendMessage(buddy, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(LOWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 7) << "refused";
    refuse = false;
    SendMessage(buddy, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(LOWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 8);
    GetWindowText(buddy, text, sizeof text);
    EXPECT_STREQ(text, "8");
    // The first request was refused, so the second starts from 7 again, with the same step of 1.
    EXPECT_EQ(asks, (std::vector<std::pair<int, int>>{{7, 1}, {7, 1}}));
    SetHandler(nullptr);
}

TEST_F(Controls, SortedListBoxKeepsItemsInOrderAndNotifiesOnlyUserSelections) {
    HWND lb = CreateWindowEx(0, WC_LISTBOX, "",
                             WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_NOTIFY | WS_VSCROLL, 0, 0, 200,
                             100, owner, reinterpret_cast<HMENU>(1029), nullptr, nullptr);
    // Added out of order on purpose, so the indexes read below come from sorting and not from
    // insertion.
    for (const char* s : {"/b/写真.jpg", "/a/z.jpg", "/A/y.jpg"})
        SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    char buf[64];
    SendMessage(lb, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "/A/y.jpg") << "compared without regard to case";
    SendMessage(lb, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "/a/z.jpg");
    SendMessage(lb, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "/b/写真.jpg");
    // The length is in bytes of UTF-8: 3 for "/b/", 3 for each of the two characters and 4 for
    // ".jpg", 13 in all.
    EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 2, 0),
              static_cast<LRESULT>(std::strlen("/b/写真.jpg")));
    Log().clear();
    SendMessage(lb, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(Messages(owner, {WM_COMMAND}).empty()) << "LB_SETCURSEL does not notify";
    EXPECT_GT(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 8);
    SendMessage(lb, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 2);
}

TEST_F(Controls, EditUsesByteOffsetsOfItsUtf8TextAndFiltersDigits) {
    HWND edit = CreateWindowEx(0, WC_EDIT, "件名abc", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, owner,
                               reinterpret_cast<HMENU>(1001), nullptr, nullptr);
    // Each of the two Japanese characters takes 3 bytes, so 6 + 3 = 9.
    EXPECT_EQ(GetWindowTextLength(edit), 9);
    // Byte 6 is where "abc" begins and -1 stands for the end of the text. QLineEdit counts UTF-16
    // units, where that start is 2, so the selected text shows whether offsets are converted.
    SendMessage(edit, EM_SETSEL, 6, -1);
    DWORD a = 0, b = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 6u);
    EXPECT_EQ(b, 9u);
    auto* line = qobject_cast<QLineEdit*>(FrameOf(edit));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->selectedText(), QStringLiteral("abc"));
    HWND number = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | ES_NUMBER, 0, 30, 100, 20,
                                 owner, reinterpret_cast<HMENU>(2006), nullptr, nullptr);
    // ES_NUMBER drops the 'x' as it is typed, leaving "800".
    for (char c : {'8', 'x', '0', '0'})
        SendMessage(number, WM_CHAR, static_cast<WPARAM>(c), 1);
    char text[16];
    GetWindowText(number, text, sizeof text);
    EXPECT_STREQ(text, "800");
    HWND multi = CreateWindowEx(
        0, WC_EDIT, "",
        WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | ES_AUTOHSCROLL, 0, 60,
        200, 60, owner, reinterpret_cast<HMENU>(1002), nullptr, nullptr);
    SetWindowText(multi, "一行目\r\n二行目\r\n");
    // The final CR LF opens an empty third line, which counts.
    EXPECT_EQ(SendMessage(multi, EM_GETLINECOUNT, 0, 0), 3);
    char body[64];
    GetWindowText(multi, body, sizeof body);
    EXPECT_STREQ(body, "一行目\r\n二行目\r\n") << "line ends read back as CR LF";
    int len = GetWindowTextLength(multi);
    // Puts an empty selection at the end of the text. Reading the same number back shows that
    // lengths and selection offsets use the same unit.
    SendMessage(multi, EM_SETSEL, static_cast<WPARAM>(len), len);
    SendMessage(multi, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, static_cast<DWORD>(len));
    EXPECT_GT(LOWORD(SendMessage(multi, EM_GETMARGINS, 0, 0)), 0);
}

TEST_F(Controls, ScrollCaretBringsTheCaretOfASingleLineEditIntoView) {
    HWND edit = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 60, 20,
                               owner, reinterpret_cast<HMENU>(1001), nullptr, nullptr);
    // Eighty wide letters in an edit 60 pixels across, so the end of the text cannot be in view
    // while the start is.
    SetWindowText(edit, std::string(80, 'w').c_str());
    // The start position gives the zero to compare with; only moving the caret to the end should
    // make the scroll position positive.
    SendMessage(edit, EM_SETSEL, 0, 0);
    SendMessage(edit, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(GetScrollPos(edit, SB_HORZ), 0);
    SendMessage(edit, EM_SETSEL, 80, 80);
    EXPECT_EQ(SendMessage(edit, EM_SCROLLCARET, 0, 0), TRUE);
    EXPECT_GT(GetScrollPos(edit, SB_HORZ), 0);
    // A selection survives being scrolled to.
    SendMessage(edit, EM_SETSEL, 70, 80);
    SendMessage(edit, EM_SCROLLCARET, 0, 0);
    DWORD a = 0, b = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 70u);
    EXPECT_EQ(b, 80u);
}

TEST_F(Controls, TrackBarTicksFollowTheirFrequency) {
    HWND slider = CreateWindowEx(0, TRACKBAR_CLASS, "", WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, 0, 0,
                                 200, 30, owner, nullptr, nullptr, nullptr);
    ASSERT_TRUE(slider);
    // Here the low word is the minimum and the high word the maximum, the reverse of UDM_SETRANGE.
    // The range is 1 to 10, so a frequency of 1 gives ten ticks including both ends.
    SendMessage(slider, TBM_SETRANGE, TRUE, MAKELPARAM(1, 10));
    SendMessage(slider, TBM_SETTICFREQ, 1, 0);
    EXPECT_EQ(SendMessage(slider, TBM_GETNUMTICS, 0, 0), 10);
    SendMessage(slider, TBM_SETTICFREQ, 4, 0); // 1, 5, 9 and the last, 10
    EXPECT_EQ(SendMessage(slider, TBM_GETNUMTICS, 0, 0), 4);
    HWND plain = CreateWindowEx(0, TRACKBAR_CLASS, "", WS_CHILD | TBS_NOTICKS, 0, 40, 200, 30,
                                owner, nullptr, nullptr, nullptr);
    EXPECT_EQ(SendMessage(plain, TBM_GETNUMTICS, 0, 0), 0);
    DestroyWindow(slider);
    DestroyWindow(plain);
}

// Message order, posting versus sending, hooks, timers, capture and keys, as
// sequences compared with what Windows delivers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>

#include "GuiTestSupport.h"

using namespace guitest;

namespace {

class Messages_ : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared here and again after pumping: the second time removes the messages of creating
        // top, so a test starts with an empty log.
        Log().clear();
        // A handler may capture locals of an earlier test by reference, so it must be gone before
        // top's first messages arrive.
        SetHandler(nullptr);
        top = CreateLogged(WS_POPUP | WS_VISIBLE, 10, 10, 300, 200);
        ASSERT_TRUE(top);
        Pump();
        Log().clear();
    }
    void TearDown() override {
        SetHandler(nullptr);
        // A test may already have destroyed top itself.
        if (IsWindow(top))
            DestroyWindow(top);
        // Delivers what is still queued now, so that it doesn't turn up in the next test.
        Pump();
    }
    HWND top{};
};

// Shared by both hook procedures, which pass it to CallNextHookEx. The tests install one hook at a
// time.
HHOOK g_hook{};
std::vector<UINT> g_hookSaw;
LRESULT SwallowPresses(int code, WPARAM wParam, LPARAM lParam) {
    // By the hook contract a negative code must be passed on without being looked at.
    if (code >= 0) {
        g_hookSaw.push_back(static_cast<UINT>(wParam));
        // A nonzero result from a mouse hook stops the message from reaching its window. The press
        // was recorded just above, so g_hookSaw still shows it.
        if (wParam == WM_LBUTTONDOWN)
            return 1;
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}
std::vector<WPARAM> g_keysSeen;
LRESULT KeyWatcher(int code, WPARAM wParam, LPARAM lParam) {
    // For a keyboard hook wParam is the virtual-key code, not a message number as it is for the
    // mouse hook.
    if (code >= 0)
        g_keysSeen.push_back(wParam);
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

} // namespace

TEST_F(Messages_, ChildCreationAndDestructionFollowWindowsOrder) {
    HWND child = CreateLogged(WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, top, 0, 7);
    ASSERT_TRUE(child);
    // The same five messages serve as filter and expectation, so others sent during creation don't
    // matter, but a repeat or a change of order among these fails.
    std::vector<UINT> expected{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW};
    EXPECT_EQ(
        Diff(expected, Messages(child, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW})),
        "");
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    EXPECT_EQ(GetParent(child), top);
    RECT rc{};
    GetClientRect(child, &rc);
    // The child has no border or scroll bar, so its client area equals the 50 by 40 it was created
    // with.
    EXPECT_EQ(rc.right, 50);
    EXPECT_EQ(rc.bottom, 40);
    Log().clear();
    DestroyWindow(top);
    // WM_DESTROY parent first, then children; WM_NCDESTROY children first.
    std::vector<Logged> order;
    // Read from the whole log because Messages covers one window and would lose how the two
    // windows' messages interleave.
    for (const Logged& l : Log())
        if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY)
            order.push_back(l);
    // Fatal on a mismatch, since the lines below index all four entries.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_TRUE(order[0].hwnd == top && order[0].msg == WM_DESTROY);
    EXPECT_TRUE(order[1].hwnd == child && order[1].msg == WM_DESTROY);
    EXPECT_TRUE(order[2].hwnd == child && order[2].msg == WM_NCDESTROY);
    EXPECT_TRUE(order[3].hwnd == top && order[3].msg == WM_NCDESTROY);
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(Messages_, SentMessagesRunAtOncePostedOnesWait) {
    // Runs while WM_USER + 1 is being dispatched. WM_USER + 4 is already queued by then, so the
    // posted + 2 goes behind it, while the sent + 3 is logged before the handler returns: 1, 3, 4,
    // 2.
    SetHandler([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (h == top && m == WM_USER + 1) {
            PostMessage(top, WM_USER + 2, 0, 0);
            SendMessage(top, WM_USER + 3, 0, 0);
        }
        // False lets default handling go on; this handler just adds traffic.
        return false;
    });
    PostMessage(top, WM_USER + 1, 0, 0);
    PostMessage(top, WM_USER + 4, 0, 0);
    Pump();
    std::vector<UINT> only{WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4};
    EXPECT_EQ(Diff({WM_USER + 1, WM_USER + 3, WM_USER + 4, WM_USER + 2}, Messages(top, only)), "");
}

TEST_F(Messages_, PostedMessageToDestroyedWindowIsDropped) {
    HWND child = CreateLogged(WS_CHILD, 0, 0, 10, 10, top);
    PostMessage(child, WM_USER + 9, 0, 0);
    // Destroyed before any pumping, so the posted message is still waiting when its window goes
    // away.
    DestroyWindow(child);
    Pump();
    EXPECT_TRUE(Messages(child, {WM_USER + 9}).empty());
}

TEST_F(Messages_, SetCursorComesBeforeEachMouseMove) {
    Mouse(top, QEvent::MouseMove, Qt::NoButton, QPoint(10, 10));
    // Windows merges mouse moves that wait in the queue, so each move is pumped before the next is
    // fed.
    Pump();
    Mouse(top, QEvent::MouseMove, Qt::NoButton, QPoint(20, 12));
    Pump();
    std::vector<UINT> only{WM_SETCURSOR, WM_MOUSEMOVE};
    EXPECT_EQ(Diff({WM_SETCURSOR, WM_MOUSEMOVE, WM_SETCURSOR, WM_MOUSEMOVE}, Messages(top, only)),
              "");
    // The last entry in the log has to be the second move, whose point (20, 12) comes back packed
    // in lParam.
    const Logged& last = Log().back();
    EXPECT_EQ(last.msg, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(GET_X_LPARAM(last.lParam), 20);
    EXPECT_EQ(GET_Y_LPARAM(last.lParam), 12);
}

TEST_F(Messages_, DoubleClicksOnlyForClassesThatAskForThem) {
    struct Row {
        UINT classStyle;
        std::vector<UINT> expected;
    };
    // Both rows get the same four events. Without CS_DBLCLKS the third arrives as an ordinary
    // press, with it as WM_LBUTTONDBLCLK.
    const Row rows[] = {
        {0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {CS_DBLCLKS, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
    };
    for (const Row& row : rows) {
        HWND w = CreateLogged(WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, row.classStyle);
        Mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
        Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5));
        // The toolkit reports the second press of a double click as this event in place of a
        // press, so no MouseButtonPress goes before it.
        Mouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(5, 5));
        Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5));
        Pump();
        EXPECT_EQ(Diff(row.expected, Messages(w, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK})),
                  "")
            << "class style " << row.classStyle;
        // The next row's window takes the same place in top, so this one is removed first.
        DestroyWindow(w);
    }
}

TEST_F(Messages_, MouseHookSeesPressesFirstAndCanSwallowThem) {
    g_hookSaw.clear();
    g_hook = SetWindowsHookEx(WH_MOUSE, SwallowPresses, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(g_hook);
    Mouse(top, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
    Mouse(top, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5));
    Mouse(top, QEvent::MouseButtonPress, Qt::RightButton, QPoint(6, 6));
    Pump();
    // Removed before the checks, so the hook doesn't outlast this test if one fails.
    UnhookWindowsHookEx(g_hook);
    // The hook saw all three messages, including the left press that it went on to swallow.
    EXPECT_EQ(Diff({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN}, g_hookSaw), "");
    // The swallowed press never reaches the window, and gets no WM_SETCURSOR.
    EXPECT_EQ(Diff({WM_SETCURSOR, WM_LBUTTONUP, WM_SETCURSOR, WM_RBUTTONDOWN},
                   Messages(top, {WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN})),
              "");
    Log().clear();
    // The same press with the hook gone has to arrive, which shows that the hook was what held it
    // back.
    Mouse(top, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
    Pump();
    EXPECT_EQ(Diff({WM_LBUTTONDOWN}, Messages(top, {WM_LBUTTONDOWN})), "") << "hook removed";
}

TEST_F(Messages_, KeyboardHookSeesAltPressAndReleaseAsSystemKeys) {
    g_keysSeen.clear();
    SetFocus(top);
    g_hook = SetWindowsHookEx(WH_KEYBOARD, KeyWatcher, nullptr, GetCurrentThreadId());
    Key(top, QEvent::KeyPress, Qt::Key_Alt);
    // The release still carries AltModifier, and has to come out as a system key just like the
    // press.
    Key(top, QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    Pump();
    UnhookWindowsHookEx(g_hook);
    ASSERT_EQ(g_keysSeen.size(), 2u);
    EXPECT_EQ(g_keysSeen[0], static_cast<WPARAM>(VK_MENU));
    // WM_KEYDOWN and WM_KEYUP are in the filter so that a plain key message beside the system ones
    // would show up as a difference.
    EXPECT_EQ(Diff({WM_SYSKEYDOWN, WM_SYSKEYUP},
                   Messages(top, {WM_SYSKEYDOWN, WM_SYSKEYUP, WM_KEYDOWN, WM_KEYUP})),
              "");
}

TEST_F(Messages_, KeyDownIsTranslatedIntoCharacters) {
    SetFocus(top);
    Key(top, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    Key(top, QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    Pump();
    // Press and release are both fed before the pump, yet the character has to land between them.
    // TranslateMessage, called in Pump, is what turns the key press into WM_CHAR.
    EXPECT_EQ(Diff({WM_KEYDOWN, WM_CHAR, WM_KEYUP}, Messages(top, {WM_KEYDOWN, WM_CHAR, WM_KEYUP})),
              "");
    for (const Logged& l : Log()) {
        if (l.msg == WM_KEYDOWN) {
            // WM_KEYDOWN carries the virtual-key code, which for letters is the capital whatever
            // the shift state; WM_CHAR carries the character itself.
            EXPECT_EQ(l.wParam, static_cast<WPARAM>('A'));
        } else if (l.msg == WM_CHAR) {
            EXPECT_EQ(l.wParam, static_cast<WPARAM>('a'));
        }
    }
}

TEST_F(Messages_, TimersArriveAfterPostedMessagesAndStopWhenKilled) {
    SetTimer(top, 1, 10, nullptr);
    QElapsedTimer t;
    t.start();
    // Runs for 40 ms, well past the 10 ms interval, so the timer is due before anything is posted.
    // No message is fetched here, which leaves the choice between the two to GetMessage below.
    while (t.elapsed() < 40)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    PostMessage(top, WM_USER + 5, 0, 0);
    MSG m{};
    // Takes one message and doesn't dispatch it, so WM_USER + 5 never gets into the log.
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 5))
        << "a due timer waits behind posted messages";
    // Once the posted message is out of the way the tick has to come through; the wait ends at the
    // first one logged.
    ASSERT_TRUE(PumpUntil([&] { return !Messages(top, {WM_TIMER}).empty(); }));
    EXPECT_TRUE(KillTimer(top, 1));
    // Cleared after the kill, so that the check below counts ticks from the killed timer and not
    // earlier ones.
    Log().clear();
    t.restart();
    while (t.elapsed() < 50) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Pump();
    }
    EXPECT_TRUE(Messages(top, {WM_TIMER}).empty());
    // A second kill finds no such timer and returns FALSE.
    EXPECT_FALSE(KillTimer(top, 1));
}

TEST_F(Messages_, CaptureGetsMovesOutsideTheWindowInItsOwnCoordinates) {
    HWND a = CreateLogged(WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top);
    HWND b = CreateLogged(WS_CHILD | WS_VISIBLE, 150, 0, 100, 100, top);
    Pump();
    Log().clear();
    SetCapture(a);
    EXPECT_EQ(GetCapture(), a);
    // The move is fed to b although a holds the capture. With b at x 150 and a at 0 in the same
    // parent, b's (10, 20) is (160, 20) for a, beyond its width of 100.
    Mouse(b, QEvent::MouseMove, Qt::NoButton, QPoint(10, 20));
    Pump();
    auto moves = Messages(a, {WM_MOUSEMOVE, WM_SETCURSOR});
    EXPECT_EQ(Diff({WM_MOUSEMOVE}, moves), "") << "no WM_SETCURSOR while captured";
    EXPECT_TRUE(Messages(b, {WM_MOUSEMOVE}).empty());
    const Logged& m = Log().back();
    EXPECT_EQ(GET_X_LPARAM(m.lParam), 160);
    EXPECT_EQ(GET_Y_LPARAM(m.lParam), 20);
    ReleaseCapture();
    // Checked without pumping: WM_CAPTURECHANGED is sent during ReleaseCapture, not posted.
    EXPECT_EQ(Diff({WM_CAPTURECHANGED}, Messages(a, {WM_CAPTURECHANGED})), "");
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Messages_, DisabledWindowTakesNoInput) {
    EnableWindow(top, FALSE);
    Mouse(top, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
    Pump();
    EXPECT_TRUE(Messages(top, {WM_LBUTTONDOWN}).empty());
    EnableWindow(top, TRUE);
    // One WM_ENABLE for disabling and one for enabling. Both are sent, so no pump is needed before
    // looking.
    EXPECT_EQ(Diff({WM_ENABLE, WM_ENABLE}, Messages(top, {WM_ENABLE})), "");
}

TEST_F(Messages_, MovesOverADisabledChildReachTheEnabledWindowHoldingIt) {
    HWND edit = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_DISABLED, 40,
                               30, 100, 20, top, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    HWND panel = CreateLogged(WS_CHILD | WS_VISIBLE | WS_DISABLED, 150, 100, 100, 60, top, 0, 8);
    // Not disabled itself; it is cut off from input by its disabled parent, panel.
    HWND inner = CreateLogged(WS_CHILD | WS_VISIBLE, 10, 10, 40, 30, panel, 0, 9);
    Pump();
    Log().clear();
    // Over the greyed edit: the parent gets the move, in its own client coordinates.
    Mouse(edit, QEvent::MouseMove, Qt::NoButton, QPoint(5, 6));
    Pump();
    EXPECT_EQ(Diff({WM_SETCURSOR, WM_MOUSEMOVE}, Messages(top, {WM_SETCURSOR, WM_MOUSEMOVE})), "");
    ASSERT_FALSE(Messages(top, {WM_MOUSEMOVE}).empty());
    const Logged& move = Log().back();
    EXPECT_EQ(move.msg, static_cast<UINT>(WM_MOUSEMOVE));
    // The edit stands at (40, 30), so its point (5, 6) is (45, 36) in top.
    EXPECT_EQ(GET_X_LPARAM(move.lParam), 45);
    EXPECT_EQ(GET_Y_LPARAM(move.lParam), 36);
    // An enabled child inside a disabled one: the window above the disabled one.
    Log().clear();
    Mouse(inner, QEvent::MouseMove, Qt::NoButton, QPoint(1, 2));
    Mouse(inner, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(1, 2));
    Pump();
    // No filter here: neither inner nor panel may get a message of any kind.
    EXPECT_TRUE(Messages(inner).empty());
    EXPECT_TRUE(Messages(panel).empty());
    EXPECT_EQ(Diff({WM_MOUSEMOVE, WM_LBUTTONDOWN}, Messages(top, {WM_MOUSEMOVE, WM_LBUTTONDOWN})),
              "");
    // Searched from the end, so other messages logged after the press don't matter.
    auto press = std::find_if(Log().rbegin(), Log().rend(),
                              [](const Logged& l) { return l.msg == WM_LBUTTONDOWN; });
    ASSERT_NE(press, Log().rend());
    // Offsets add up through both levels: 150 + 10 + 1 = 161 across and 100 + 10 + 2 = 112 down.
    EXPECT_EQ(GET_X_LPARAM(press->lParam), 161);
    EXPECT_EQ(GET_Y_LPARAM(press->lParam), 112);
    // A disabled top-level window takes none of it.
    Log().clear();
    EnableWindow(top, FALSE);
    Mouse(edit, QEvent::MouseMove, Qt::NoButton, QPoint(5, 6));
    Pump();
    EXPECT_TRUE(Messages(top, {WM_MOUSEMOVE, WM_SETCURSOR}).empty());
    EnableWindow(top, TRUE);
}

TEST_F(Messages_, ChildFromPointSkipsInvisibleChildren) {
    HWND hidden = CreateLogged(WS_CHILD, 0, 0, 50, 50, top, 0, 1);
    HWND shown = CreateLogged(WS_CHILD | WS_VISIBLE, 0, 0, 80, 80, top, 0, 2);
    // Both children cover (10, 10). The hidden one was created first and is found first when
    // nothing is skipped, as the next line shows.
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{10, 10}, CWP_SKIPINVISIBLE), shown);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{10, 10}, CWP_ALL), hidden);
    // (90, 90) lies past the 80 by 80 child but inside top, so top itself is the answer; x 900 is
    // outside top and gives null.
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{90, 90}, CWP_SKIPINVISIBLE), top);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{900, 90}, CWP_SKIPINVISIBLE), nullptr);
}

TEST_F(Messages_, SubclassingRoutesMessagesThroughTheNewProcedure) {
    // Static because a lambda has to be free of captures to become a window procedure, and can
    // still use static variables.
    static WNDPROC old;
    static int seen;
    // Static values survive a repeated run of the test in the same process.
    seen = 0;
    old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        top, GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_USER + 7) {
                ++seen;
                return 42;
            }
            // The rest goes on to LoggingProc. This procedure stays installed until TearDown
            // destroys top, so messages of destruction pass through it too.
            return CallWindowProc(old, h, m, w, l);
        })));
    EXPECT_EQ(SendMessage(top, WM_USER + 7, 0, 0), 42);
    SendMessage(top, WM_USER + 8, 0, 0);
    EXPECT_EQ(seen, 1);
    // WM_USER + 7 was answered by the new procedure and never reached the logging one, so just + 8
    // is in the log.
    EXPECT_EQ(Diff({WM_USER + 8}, Messages(top, {WM_USER + 7, WM_USER + 8})), "");
}

TEST_F(Messages_, WindowTextAndPlacement) {
    SetWindowText(top, "写真 Quillsnap");
    char buf[64];
    // Lengths count bytes, not characters: two characters of three bytes each and ten of one byte
    // make 16.
    EXPECT_EQ(GetWindowText(top, buf, sizeof buf), static_cast<int>(std::strlen("写真 Quillsnap")));
    EXPECT_STREQ(buf, "写真 Quillsnap");
    // Room for four bytes holds three of text and the terminator, which is exactly the first
    // character.
    EXPECT_EQ(GetWindowText(top, buf, 4), 3);
    EXPECT_STREQ(buf, "写") << "never cut inside a character";
    MoveWindow(top, 20, 30, 400, 250, TRUE);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    GetWindowPlacement(top, &wp);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    // The rectangle holds edges, not sizes: 20 + 400 = 420 and 30 + 250 = 280.
    EXPECT_EQ(wp.rcNormalPosition, (RECT{20, 30, 420, 280}));
}

#include <QScrollBar>

TEST_F(Messages_, ScrollBarsFollowScrollInfoAndReportActionsAsScrollCodes) {
    HWND w = CreateLogged(WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 100, top);
    RECT rc{};
    GetClientRect(w, &rc);
    EXPECT_EQ(rc.right, 200) << "no bar before a range needs one";
    // Range 0 to 100 with a page of 20 allows positions up to 100 - 20 + 1 = 81, so the requested
    // 95 is cut back to 81.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 20, 95, 0};
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    GetClientRect(w, &rc);
    EXPECT_EQ(rc.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
    SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(w, SB_VERT, &out);
    EXPECT_EQ(out.nPos, 81) << "kept within max - page + 1";
    EXPECT_EQ(out.nPage, 20u);
    Log().clear();
    auto* bar = FrameOf(w)->findChild<QScrollBar*>("qs_vscroll");
    ASSERT_TRUE(bar);
    // Works the bar from the toolkit side, as a click on its upper arrow would. The messages are
    // checked with no pump in between, so they have to be sent at once.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    ASSERT_EQ(Messages(w, {WM_VSCROLL}).size(), 2u);
    // Indexing the raw log relies on the two scroll messages being the first entries since it was
    // cleared.
    EXPECT_EQ(LOWORD(Log()[0].wParam), SB_LINEUP);
    EXPECT_EQ(LOWORD(Log()[1].wParam), SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 81) << "the window procedure moves the bar, not the click";
    // Position is left out of the mask, so the old 81 has to be fitted to the new range: 10 - 20 +
    // 1 is below the minimum, which leaves 0.
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMax = 10;
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    GetClientRect(w, &rc);
    EXPECT_EQ(rc.right, 200) << "the bar hides when the page covers the range";
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
}

TEST_F(Messages_, ATopLevelWindowKeepsItsOuterSizeWhenShown) {
    // The size given at creation includes the frame, which the toolkit learns
    // only when the window is shown.
    HWND w = CreateLogged(WS_OVERLAPPEDWINDOW, 40, 30, 320, 240);
    ShowWindow(w, SW_SHOWNORMAL);
    Pump();
    RECT rc{};
    GetWindowRect(w, &rc);
    // The window rectangle includes the frame, so it has to match the size given at creation once
    // the frame is there.
    EXPECT_EQ(rc.right - rc.left, 320);
    EXPECT_EQ(rc.bottom - rc.top, 240);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    GetWindowPlacement(w, &wp);
    // The normal position counts the frame as well: 40 + 320 = 360 and 30 + 240 = 270.
    EXPECT_EQ(wp.rcNormalPosition, (RECT{40, 30, 360, 270}));
    DestroyWindow(w);
}

TEST_F(Messages_, ShowingABarGivesTheWindowItsScrollStyle) {
    // Scroll views are created without scroll styles and show their bars later.
    HWND w = CreateLogged(WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, top);
    RECT rc{};
    ShowScrollBar(w, SB_VERT, TRUE);
    EXPECT_TRUE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(w, &rc);
    EXPECT_EQ(rc.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
    // The pointer is used again after hiding, so the bar has to be hidden and not deleted.
    auto* bar = FrameOf(w)->findChild<QScrollBar*>("qs_vscroll");
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isHidden());
    ShowScrollBar(w, SB_VERT, FALSE);
    EXPECT_FALSE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
    EXPECT_TRUE(bar->isHidden());
    GetClientRect(w, &rc);
    EXPECT_EQ(rc.right, 200);

    // A range larger than the page shows the horizontal bar and sets its style;
    // taking the style away hides it again.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 400, 200, 0, 0};
    // No position is given and no ShowScrollBar call is made: the range alone, 0 to 400 against a
    // page of 200, brings up the bar.
    SetScrollInfo(w, SB_HORZ, &si, TRUE);
    EXPECT_TRUE(GetWindowLongPtr(w, GWL_STYLE) & WS_HSCROLL);
    GetClientRect(w, &rc);
    EXPECT_EQ(rc.bottom, 100 - GetSystemMetrics(SM_CYHSCROLL));
    // Clears this one bit and writes the other style bits back as they were.
    SetWindowLongPtr(w, GWL_STYLE, GetWindowLongPtr(w, GWL_STYLE) & ~WS_HSCROLL);
    GetClientRect(w, &rc);
    EXPECT_EQ(rc.bottom, 100);
}

TEST_F(Messages_, UserSizingAsksTheWindowWhichMayKeepAMinimum) {
    HWND frame = CreateLogged(WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 0, 0, 400, 600);
    Pump();
    std::vector<WPARAM> sides;
    SetHandler([&](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT*) {
        if (h == frame && m == WM_SIZING) {
            sides.push_back(w);
            // lParam points at the proposed rectangle, and changing it in place is how a window
            // answers. Returning false afterwards still keeps the change.
            auto* r = reinterpret_cast<RECT*>(l);
            if (r->bottom - r->top < 520)
                r->bottom = r->top + 520;
        }
        return false;
    });
    FrameOf(frame)->resize(400, 300); // as the window manager does for a drag
    RECT wr{};
    GetWindowRect(frame, &wr);
    EXPECT_EQ(wr.bottom - wr.top, 520);
    // Height went from 600 to 300 while the width stayed 400, so the bottom edge is the one
    // reported. The handler then raised 300 to 520.
    EXPECT_EQ(sides, (std::vector<WPARAM>{WMSZ_BOTTOM}));
    // Asks for 200, below the handler's minimum, so a WM_SIZING here would be noticed as a second
    // entry in sides.
    MoveWindow(frame, 0, 0, 300, 200, TRUE);
    EXPECT_EQ(sides.size(), 1u) << "no WM_SIZING when the program sizes the window";
    // The handler refers to frame and sides by reference, so it is dropped while both still exist.
    SetHandler(nullptr);
    DestroyWindow(frame);
}

TEST_F(Messages_, AWindowMovedAndSizedAtOnceKeepsItsNewCornerWhenCorrected) {
    HWND frame = CreateLogged(WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 100, 100, 400, 600);
    Pump();
    std::vector<WPARAM> sides;
    // A minimum height kept the way the main frame keeps it: by moving the
    // edge that was dragged.
    SetHandler([&](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT*) {
        if (h == frame && m == WM_SIZING) {
            sides.push_back(w);
            auto* r = reinterpret_cast<RECT*>(l);
            if (r->bottom - r->top < 520) {
                // Only for the top sides does the top edge give way; for the others it stays fixed
                // and the bottom moves.
                if (w == WMSZ_TOP || w == WMSZ_TOPLEFT || w == WMSZ_TOPRIGHT)
                    r->top = r->bottom - 520;
                else
                    r->bottom = r->top + 520;
            }
        }
        return false;
    });
    // Position and both dimensions change in one step, from (100, 100) at 400 by 600, so no single
    // dragged edge can be read from it.
    FrameOf(frame)->setGeometry(QRect(110, 120, 380, 300));
    RECT wr{};
    GetWindowRect(frame, &wr);
    EXPECT_EQ(sides, (std::vector<WPARAM>{WMSZ_BOTTOMRIGHT}));
    // Reported as bottom right, the bottom becomes 120 + 520 = 640 and the right is 110 + 380 =
    // 490. A top side would have given a top of 420 - 520 = -100 and lost the new corner.
    EXPECT_EQ(wr, (RECT{110, 120, 490, 640})) << "the top-left corner stays where it went";
    SetHandler(nullptr);
    DestroyWindow(frame);
}

TEST_F(Messages_, ClickOnAChildAsksForActivationUpTheParentChainFirst) {
    HWND child = CreateLogged(WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, top, 0, 7);
    Pump();
    Log().clear();
    Mouse(child, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
    Mouse(child, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5));
    Pump();
    // The child asks, its default handling asks the parent; then the cursor and the press.
    std::vector<UINT> order;
    // Gathered from both windows, since the two WM_MOUSEACTIVATE messages go to different ones.
    for (const Logged& l : Log())
        if (l.msg == WM_MOUSEACTIVATE || l.msg == WM_LBUTTONDOWN || l.msg == WM_LBUTTONUP)
            order.push_back(l.msg);
    EXPECT_EQ(Diff({WM_MOUSEACTIVATE, WM_MOUSEACTIVATE, WM_LBUTTONDOWN, WM_LBUTTONUP}, order), "");
    const auto first = std::find_if(Log().begin(), Log().end(),
                                    [](const Logged& l) { return l.msg == WM_MOUSEACTIVATE; });
    ASSERT_NE(first, Log().end());
    EXPECT_EQ(first->hwnd, child);
    // wParam names the top-level window to be activated, not the child clicked; lParam packs the
    // hit-test code with the mouse message that caused it.
    EXPECT_EQ(reinterpret_cast<HWND>(first->wParam), top);
    EXPECT_EQ(first->lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    // An already active top-level window is not asked about its own clicks.
    Log().clear();
    Mouse(top, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(100, 100));
    Pump();
    EXPECT_TRUE(Messages(top, {WM_MOUSEACTIVATE}).empty());
    // Ends the click, so that no press is left open when the next part begins.
    Mouse(top, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(100, 100));
    Pump();
    // The parent may eat the press: the child never gets it.
    SetHandler([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        // Returning true skips DefWindowProc for top. The child gets this answer because its own
        // default handling asks the parent.
        if (h == top && m == WM_MOUSEACTIVATE) {
            *r = MA_NOACTIVATEANDEAT;
            return true;
        }
        return false;
    });
    Log().clear();
    Mouse(child, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
    Pump();
    EXPECT_TRUE(Messages(child, {WM_LBUTTONDOWN}).empty());
    Mouse(child, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5));
    Pump();
}

TEST_F(Messages_, ControlsTakeTheFocusOnlyFromAPressThatArrives) {
    HWND first = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 5, 5, 100, 24,
                                top, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    HWND second = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 5, 40, 100, 24,
                                 top, reinterpret_cast<HMENU>(2), nullptr, nullptr);
    Pump();
    // Gives the focus a known owner, so that staying on first and moving to second can be told
    // apart.
    SetFocus(first);
    Pump();
    g_hookSaw.clear();
    g_hook = SetWindowsHookEx(WH_MOUSE, SwallowPresses, nullptr, GetCurrentThreadId());
    // SwallowPresses stops the left press but lets the release through, so the release alone must
    // not move the focus either.
    Mouse(second, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
    Mouse(second, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5));
    Pump();
    UnhookWindowsHookEx(g_hook);
    EXPECT_EQ(GetFocus(), first) << "a swallowed press moves no focus";
    // The same click with the hook removed; now the press arrives and has to take the focus along.
    Mouse(second, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
    Mouse(second, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5));
    Pump();
    EXPECT_EQ(GetFocus(), second);
}

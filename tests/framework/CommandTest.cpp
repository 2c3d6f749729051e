// Command routing (view -> document -> frame -> application), command enabling
// of menus, tool bar buttons and status panes, control notifications and
// reflected notifications.
#include "FrameworkFixture.h"

using namespace fwtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One command and the handler expected to log it. An empty expected list means that no handler may
// run.
struct RouteCase {
    const char* name;
    UINT id;
    int items; // photos in the document: enables ID_SEND
    std::vector<std::string> expected;
};

class CommandRouting : public FrameworkTest, public ::testing::WithParamInterface<RouteCase> {};

// Sends one command through the frame and compares the whole log, so a second target handling the
// same command would fail the test just as a missing one would.
TEST_P(CommandRouting, ReachesTheFirstTargetThatHandlesIt) {
    const RouteCase& c = GetParam();
    doc->m_items = c.items;
    g_log.clear();
    Command(c.id);
    EXPECT_EQ(g_log, c.expected);
}

// The rows with two possible handlers show the precedence: the document wins over the frame and
// the view over the application. The range includes both ends, so 3000 and 3100 arrive and 3101
// does not. ID_SEND has a handler in both of its rows, but with 0 photos its update handler
// disables it and the command is dropped even though it was sent directly.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandRouting,
    ::testing::Values(RouteCase{"ViewOnly", ID_VIEW_ONLY, 0, {"view1:view-only"}},
                      RouteCase{"DocumentOnly", ID_DOC_ONLY, 0, {"doc:doc-only"}},
                      RouteCase{"FrameOnly", ID_FRAME_ONLY, 0, {"frame:frame-only"}},
                      RouteCase{"ApplicationOnly", ID_APP_ONLY, 0, {"app:app-only"}},
                      RouteCase{"DocumentBeforeFrame", ID_DOC_AND_FRAME, 0, {"doc:doc-and-frame"}},
                      RouteCase{
                          "ViewBeforeApplication", ID_VIEW_AND_APP, 0, {"view1:view-and-app"}},
                      RouteCase{"NobodyHandlesIt", ID_NOBODY, 0, {}},
                      RouteCase{"RangeFirst", 3000, 0, {"doc:range 3000"}},
                      RouteCase{"RangeLast", 3100, 0, {"doc:range 3100"}},
                      RouteCase{"PastTheRange", 3101, 0, {}},
                      RouteCase{"DisabledByItsUpdateHandler", ID_SEND, 0, {}},
                      RouteCase{"EnabledByItsUpdateHandler", ID_SEND, 1, {"doc:send"}}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

} // namespace

// Both views handle the same two commands, so the prefix in the log tells which one was asked.
// Changing the active view is enough to redirect them.
TEST_F(FrameworkTest, CommandsFollowTheActiveView) {
    ShowSplitter();
    frame->SetActiveView(View2());
    g_log.clear();
    Command(ID_VIEW_ONLY);
    Command(ID_VIEW_AND_APP);
    EXPECT_THAT(g_log, ElementsAre("view2:view-only", "view2:view-and-app"));
    // The form view is a view too: with it active, the view-only command has no handler.
    frame->SetActiveView(Form());
    g_log.clear();
    Command(ID_VIEW_ONLY);
    // The document is still reached from the form view, so the empty result for ID_VIEW_ONLY comes
    // from the missing handler and not from a broken route.
    Command(ID_DOC_ONLY);
    EXPECT_THAT(g_log, ElementsAre("doc:doc-only"));
}

TEST_F(FrameworkTest, TheMessageLoopPreTranslatesAlongTheParentChain) {
    // Empties the queue first, so that the three PumpMessage calls below meet just the three
    // messages posted here.
    DrainMessages();
    g_log.clear();
    // A message for view2 (in the splitter) stops at view2; one for a button of the
    // form goes up through the form and the splitter to the frame.
    View2()->PostMessage(WM_VIEW_PRETRANSLATE);
    ::PostMessage(::GetDlgItem(Form()->m_hWnd, IDC_SEND_BUTTON), WM_FRAME_PRETRANSLATE, 0, 0);
    // view1 does not take the frame's message, so it passes on to the frame. This gives the second
    // "frame:pretranslate" in the log.
    View1()->PostMessage(WM_FRAME_PRETRANSLATE);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(app->PumpMessage());
    EXPECT_THAT(g_log,
                ElementsAre("view2:pretranslate", "frame:pretranslate", "frame:pretranslate"));
}

TEST_F(FrameworkTest, ExitCommandClosesTheMainWindowThroughTheApplication) {
    // The window handle is copied before the command, so that the check afterwards does not go
    // through the frame object that has just been closed.
    HWND hFrame = frame->m_hWnd;
    Command(ID_APP_EXIT);
    EXPECT_FALSE(::IsWindow(hFrame));
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(app->GetFirstDocTemplate()->GetFirstDocument(), nullptr);
    // Start again for TearDown.
    CCommandLineInfo info;
    ASSERT_TRUE(app->ProcessShellCommand(info));
}

// Menu items are updated when their popup is about to open, so the test sends WM_INITMENUPOPUP and
// then reads the state. An item is enabled if some target on the route handles it, unless an
// update handler decides otherwise.
TEST_F(FrameworkTest, UpdateHandlersEnableMenuItems) {
    HMENU bar = ::GetMenu(frame->m_hWnd);
    ASSERT_NE(bar, nullptr);
    HMENU file = ::GetSubMenu(bar, 0), mail = ::GetSubMenu(bar, 1);
    auto grayed = [](HMENU menu, UINT id) {
        return (::GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    };

    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
    EXPECT_FALSE(grayed(file, ID_FILE_NEW)) << "handled by the application";
    EXPECT_FALSE(grayed(file, ID_VIEW_ONLY)) << "handled by the active view";
    EXPECT_FALSE(grayed(file, ID_DOC_ONLY)) << "handled by the document";
    EXPECT_TRUE(grayed(file, ID_NOBODY)) << "no handler anywhere";

    // The last parameter is the popup's position in the menu bar: 1 for the mail menu, 0 for the
    // file menu above.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(mail), 1);
    EXPECT_TRUE(grayed(mail, ID_SEND)) << "its update handler disables it without photos";
    EXPECT_TRUE(grayed(mail, ID_ADDRESS_BOOK));
    EXPECT_FALSE(grayed(mail, ID_MAILER));
    doc->m_items = 2;
    // Adding photos does not change the menu by itself. The popup has to be announced again before
    // ID_SEND is re-evaluated.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(mail), 1);
    EXPECT_FALSE(grayed(mail, ID_SEND));
}

// Tool bar buttons and panes have no moment of opening, so they are updated in idle time. They
// follow the same rule as menus: no handler means disabled, and an update handler can override
// that.
TEST_F(FrameworkTest, IdleTimeEnablesToolBarButtonsAndSetsPaneTexts) {
    CToolBar& bar = frame->m_wndToolBar;
    auto disabled = [&](UINT id) {
        return (bar.GetButtonStyle(bar.CommandToIndex(id)) & TBBS_DISABLED) != 0;
    };
    app->OnIdle(0);
    EXPECT_FALSE(disabled(ID_FILE_NEW));
    EXPECT_TRUE(disabled(ID_SEND));
    EXPECT_FALSE(disabled(ID_MAILER));
    EXPECT_TRUE(disabled(ID_LAST_FOLDER)) << "no handler";
    // The leading tab is part of the pane's text; the Windows status bar centres what follows it.
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(1), "\t添付ファイル数 0");
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(2), "\t合計サイズ 99999 KBytes")
        << "no handler: the sample stays";

    doc->m_items = 1;
    // A second idle pass is needed after the change, because the button and the pane keep their
    // old state until then.
    app->OnIdle(0);
    EXPECT_FALSE(disabled(ID_SEND));
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(1), "\t添付ファイル数 1");
}

TEST_F(FrameworkTest, ToolBarClickSendsTheCommandToTheFrame) {
    CToolBar& bar = frame->m_wndToolBar;
    // The idle pass gives the buttons their enabled state. Without it the click on ID_SEND further
    // down would not meet a button known to be disabled.
    app->OnIdle(0);
    CRect rect;
    bar.GetItemRect(bar.CommandToIndex(ID_MAILER), &rect);
    // Aims at the middle of the button. Mouse messages carry client coordinates in two 16-bit
    // halves, hence the casts.
    LPARAM at = MAKELPARAM(static_cast<WORD>(rect.CenterPoint().x),
                           static_cast<WORD>(rect.CenterPoint().y));
    g_log.clear();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    // The press and the release must both fall on the button for the click to count, so they use
    // the same point.
    bar.SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_THAT(g_log, ElementsAre("app:mailer"));
    // A disabled button does nothing.
    bar.GetItemRect(bar.CommandToIndex(ID_SEND), &rect);
    at = MAKELPARAM(static_cast<WORD>(rect.CenterPoint().x),
                    static_cast<WORD>(rect.CenterPoint().y));
    g_log.clear();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    bar.SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_THAT(g_log, IsEmpty());
}

// The bar is the parent of its controls and receives their notifications, but the handlers are in
// the frame. The test sends what the controls would send and expects the bar to forward all three,
// in order.
TEST_F(FrameworkTest, DialogBarNotificationsReachTheFrame) {
    CDialogBar& bar = frame->m_wndDialogBar;
    HWND check = ::GetDlgItem(bar.m_hWnd, IDC_WIDTH_CHECK);
    HWND edit = ::GetDlgItem(bar.m_hWnd, IDC_WIDTH_EDIT);
    HWND spin = ::GetDlgItem(bar.m_hWnd, IDC_QUALITY_SPIN);
    ASSERT_TRUE(check && edit && spin);
    g_log.clear();
    // The notifications the controls send their parent, the bar.
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIDTH_CHECK, BN_CLICKED),
                    reinterpret_cast<LPARAM>(check));
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WIDTH_EDIT, EN_CHANGE),
                    reinterpret_cast<LPARAM>(edit));
    // UDN_DELTAPOS arrives through WM_NOTIFY, so the control and the code travel in the structure.
    // The handler must receive iDelta, which is the 1 in the expected log line.
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = spin;
    nm.hdr.idFrom = IDC_QUALITY_SPIN;
    nm.hdr.code = static_cast<UINT>(UDN_DELTAPOS);
    nm.iPos = 5;
    nm.iDelta = 1;
    LRESULT refused = bar.SendMessage(WM_NOTIFY, IDC_QUALITY_SPIN, reinterpret_cast<LPARAM>(&nm));
    // For UDN_DELTAPOS a nonzero answer would stop the spin control from changing its position, so
    // the 0 has to come back through the bar.
    EXPECT_EQ(refused, 0);
    EXPECT_THAT(g_log,
                ElementsAre("frame:width clicked", "frame:width changed", "frame:quality delta 1"));
}

// BM_CLICK makes the check box produce its own BN_CLICKED. This covers the step that the test
// above skips by writing the notification itself.
TEST_F(FrameworkTest, ARealClickOnTheDialogBarCheckBoxReachesTheFrame) {
    HWND check = ::GetDlgItem(frame->m_wndDialogBar.m_hWnd, IDC_WIDTH_CHECK);
    g_log.clear();
    ::SendMessage(check, BM_CLICK, 0, 0);
    DrainMessages();
    EXPECT_THAT(g_log, ElementsAre("frame:width clicked"));
}

namespace fwtest {

// An edit that handles its own change notification and colours; with
// m_passOn it lets the parent see the change too.
class CReflectingEdit : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    bool m_passOn = false;
    CBrush m_brush{RGB(220, 255, 220)};
    // TRUE ends the handling here; FALSE lets the notification go on to the parent's route.
    BOOL OnChange() {
        g_log.push_back("edit:change");
        return m_passOn ? FALSE : TRUE;
    }
    // The brush is a member because the window goes on painting with it after this call returns.
    // The text background gets the same colour so that the letters do not stand out in boxes.
    HBRUSH CtlColor(CDC* pDC, UINT) {
        pDC->SetBkColor(RGB(220, 255, 220));
        return m_brush;
    }
};

// The reflected entries match messages that were sent to the parent about this control, not
// messages sent to the control itself.
MESSAGE_MAP(CReflectingEdit, CWnd){
    On::ReflectedControl<&CReflectingEdit::OnChange>(EN_CHANGE),
    On::ReflectedCtlColor<&CReflectingEdit::CtlColor>(),
};

} // namespace fwtest

TEST_F(FrameworkTest, AControlHandlesItsOwnNotificationsFirst) {
    CDialogBar& bar = frame->m_wndDialogBar;
    CReflectingEdit edit;
    // Attaches the object to the bar's existing edit. Reflection needs this, since the bar can
    // only hand a notification back to a control that has an object.
    ASSERT_TRUE(edit.SubclassDlgItem(IDC_WIDTH_EDIT, &bar));
    const WPARAM change = MAKEWPARAM(IDC_WIDTH_EDIT, EN_CHANGE);

    g_log.clear();
    bar.SendMessage(WM_COMMAND, change, reinterpret_cast<LPARAM>(edit.m_hWnd));
    EXPECT_THAT(g_log, ElementsAre("edit:change")) << "handled: the frame does not see it";

    edit.m_passOn = true;
    g_log.clear();
    bar.SendMessage(WM_COMMAND, change, reinterpret_cast<LPARAM>(edit.m_hWnd));
    EXPECT_THAT(g_log, ElementsAre("edit:change", "frame:width changed"));

    // WM_CTLCOLOREDIT carries the device context and the control's handle, so the test sends the
    // bar what the edit would send before painting. The brush must come back unchanged as the
    // result.
    CClientDC dc(&edit);
    LRESULT brush = bar.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.m_hDC),
                                    reinterpret_cast<LPARAM>(edit.m_hWnd));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), static_cast<HBRUSH>(edit.m_brush));
    // The bar's edit window outlives this local object, so the two have to be separated before the
    // object goes out of scope.
    edit.UnsubclassWindow();
}

// The main frame, headless: client layouts, placement and splitter height in
// the settings file, the minimum tracking size, the status panes, the resize
// bar's settings and the candidate-list message from the input hooks.
#include "UiTestSupport.h"

#include "CommCtrl.h"
#include "StatusBar.h"
#include "app/QuillsnapApp.h"
#include "res/Resource.h"
#include "settings/ProfileUtil.h"
#include "ui/common/UiMessages.h"
#include "ui/frame/FrameRules.h"

#include <unistd.h>

namespace uitest {
namespace {

// Drives the program's main frame with window messages and checks the outcome in the windows, in
// the document's settings record and in the settings file. Each test calls Open, and whatever the
// frame should find at creation is written to the file before that call. The helpers address the
// resize bar's controls by ID, so a test can act as a control would and then read back its state.
// Tests that close the frame copy the values they need beforehand and set the frame pointer to
// null, since the file is what remains to compare.
class MainFrameTest : public UiWindowTest {
protected:
    HWND BarControl(int id) { return ::GetDlgItem(frame->GetResizeBar(), id); }
    // A click as the check box reports it: the new state, then BN_CLICKED to the bar.
    void Click(int id, bool checked) {
        ::CheckDlgButton(frame->GetResizeBar(), id, checked ? BST_CHECKED : BST_UNCHECKED);
        ::SendMessage(frame->GetResizeBar(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                      reinterpret_cast<LPARAM>(BarControl(id)));
    }
    bool Checked(int id) { return ::IsDlgButtonChecked(frame->GetResizeBar(), id) == BST_CHECKED; }
};

TEST_F(MainFrameTest, SingleLayoutByDefaultAndTheSettingsSwitchIt) {
    // A fatal failure inside Open would return from Open alone. The macro ends the test as well,
    // before it uses windows that were not created.
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_FALSE(frame->IsSplitLayoutShown());
    CThumbnailView* single = SingleView();
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->IsWindowVisible());
    // MFC gives the child with this ID the client area that the bars leave over, so the view on
    // show has to carry it.
    EXPECT_EQ(single->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);

    // Writing the record moves no window by itself here; SyncClientLayout brings the layout in
    // line with it. ShowTitle alone is enough for the split layout, as ShowAddress alone is in the
    // next test.
    doc->Settings.ShowTitle = TRUE;
    frame->SyncClientLayout();
    EXPECT_TRUE(frame->IsSplitLayoutShown());
    EXPECT_FALSE(single->IsWindowVisible());
    EXPECT_TRUE(SplitView()->IsWindowVisible());
    // The splitter takes the rest of the client area, the rows keep both views.
    CRect splitter;
    frame->GetSplitter().GetClientRect(&splitter);
    CRect client;
    frame->GetClientRect(&client);
    EXPECT_EQ(splitter.Width(), client.Width());

    doc->Settings.ShowTitle = FALSE;
    frame->SyncClientLayout();
    EXPECT_FALSE(frame->IsSplitLayoutShown());
    EXPECT_TRUE(single->IsWindowVisible());
}

TEST_F(MainFrameTest, StoredLayoutAndPlacementAreUsedAtCreation) {
    WriteSetting("ShowAddress", 1);
    WriteSetting("WindowX", 40);
    WriteSetting("WindowY", 30);
    WriteSetting("WindowCX", 900);
    WriteSetting("WindowCY", 640);
    WriteSetting("SplitterHeight", 50); // smaller than the form: ignored
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_TRUE(frame->IsSplitLayoutShown());
    WINDOWPLACEMENT placement{};
    frame->GetWindowPlacement(&placement);
    // WindowCX and WindowCY are a size, not the far corner: 40 + 900 puts the right edge at 940
    // and 30 + 640 the bottom at 670.
    EXPECT_EQ(placement.rcNormalPosition, (RECT{40, 30, 40 + 900, 30 + 640}));
    EXPECT_EQ(frame->GetSplitter().GetRowIdeal(0), 120); // the form's design height
}

TEST_F(MainFrameTest, LargerStoredSplitterHeightWins) {
    // No setting asks for the split layout here, so the stored height has to reach the splitter
    // even while the single view is in use.
    WriteSetting("SplitterHeight", 260);
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(frame->GetSplitter().GetRowIdeal(0), 260);
}

TEST_F(MainFrameTest, CloseWritesSplitterHeightAndRestoredPlacement) {
    WriteSetting("ShowTitle", 1);
    ASSERT_NO_FATAL_FAILURE(Open());
    frame->MoveWindow(60, 70, 880, 620);
    // Lays the frame out at its new size, so that the row height read below is the one in force
    // when the window closes.
    frame->RecalcLayout();
    int current = 0;
    int minimum = 0;
    frame->GetSplitter().GetRowInfo(0, current, minimum);
    WINDOWPLACEMENT placement{};
    frame->GetWindowPlacement(&placement);
    // Copied before WM_CLOSE, because the frame cannot be asked for its placement once it is
    // destroyed.
    const RECT expected = placement.rcNormalPosition;

    frame->SendMessage(WM_CLOSE);
    frame = nullptr; // the frame is gone with the document
    DrainMessages();
    EXPECT_EQ(ReadSetting("SplitterHeight"), current);
    EXPECT_EQ(ReadSetting("WindowX"), expected.left);
    EXPECT_EQ(ReadSetting("WindowY"), expected.top);
    EXPECT_EQ(ReadSetting("WindowCX"), 880);
    EXPECT_EQ(ReadSetting("WindowCY"), 620);
}

// The program's exit: every placement (the frame's and the thumbnail view's preview) is written
// while the windows are being closed, and nothing is written afterwards, when the objects are
// deleted and the program's globals (the settings path among them) go away.
TEST_F(MainFrameTest, ExitWritesEveryPlacementWhileTheWindowsCloseAndNothingLater) {
    // Only the width is stored. The other preview values checked below, 0 for the left edge, 800
    // for the height and not maximized, are the defaults, so one stored value must not disturb the
    // rest.
    WriteSetting("PreviewCX", 640);
    ASSERT_NO_FATAL_FAILURE(Open());
    frame->SendMessage(WM_CLOSE);
    frame = nullptr;
    DrainMessages();
    EXPECT_EQ(ReadSetting("WindowCX") > 0, true);
    EXPECT_EQ(ReadSetting("PreviewX"), 0);
    EXPECT_EQ(ReadSetting("PreviewCX"), 640);
    EXPECT_EQ(ReadSetting("PreviewCY"), 800);
    EXPECT_EQ(ReadSetting("PreviewMax"), 0);

    const CString settings = IniFilePath;
    // This file does not exist yet. With the settings path pointing at it, a late write would
    // create it, and access() would then return 0.
    const std::string late = dir / "late.ini";
    IniFilePath = late.c_str();
    // The qualified name skips virtual dispatch and runs the CWinApp version, even if the
    // program's class overrides it.
    app->CWinApp::ExitInstance();
    DrainMessages();
    IniFilePath = settings;
    EXPECT_NE(access(late.c_str(), F_OK), 0) << "a setting was written after the windows closed";
}

TEST_F(MainFrameTest, ClosingWhileMaximizedStoresTheRestoredRectangle) {
    ASSERT_NO_FATAL_FAILURE(Open());
    frame->MoveWindow(60, 70, 880, 620);
    // While the window is maximized its own rectangle is the enlarged one. The four values checked
    // after closing must come from the restored rectangle set by MoveWindow.
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    DrainMessages();
    ASSERT_TRUE(frame->IsZoomed());
    frame->SendMessage(WM_CLOSE);
    frame = nullptr;
    DrainMessages();
    EXPECT_EQ(ReadSetting("WindowX"), 60);
    EXPECT_EQ(ReadSetting("WindowY"), 70);
    EXPECT_EQ(ReadSetting("WindowCX"), 880);
    EXPECT_EQ(ReadSetting("WindowCY"), 620);
}

TEST_F(MainFrameTest, SizingStopsAtTheMinimum) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const int minWidth = 700 + 4 * (GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXBORDER));
    EXPECT_EQ(frame->MinimumTrackingWidth(), minWidth);
    // 200 x 200 is under the minimum both ways. The handler corrects this rectangle in place, and
    // as the bottom right corner is being dragged, the left edge must stay at 100.
    RECT r{100, 100, 300, 300};
    frame->SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.right - r.left, minWidth);
    EXPECT_EQ(r.bottom - r.top, 520);
    EXPECT_EQ(r.left, 100);
    // Only the height, 200, is too small. The top edge is the one being dragged, so the bottom
    // stays at 700 and the top moves up to 700 - 520 = 180.
    RECT top{100, 500, 1000, 700};
    frame->SendMessage(WM_SIZING, WMSZ_TOP, reinterpret_cast<LPARAM>(&top));
    EXPECT_EQ(top.top, 180);
}

TEST_F(MainFrameTest, StatusPanesShowCountAndKilobytes) {
    ASSERT_NO_FATAL_FAILURE(Open());
    AddItems({MakeItem("a.jpg", 200, 133, 1000), MakeItem("b.jpg", 133, 200, 1500)});
    // MFC sends this message from its idle loop to refresh the panes. The test sends it itself, so
    // the texts are current when they are read.
    frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    CStatusBar& bar = frame->GetStatusBar();
    // The leading tab is part of the pane text; a status bar centres what follows a single tab.
    // The sizes add up to 2500 bytes, shown as 2 whole kilobytes.
    EXPECT_STREQ(bar.GetPaneText(1).GetString(), "\t添付ファイル数 2");
    EXPECT_STREQ(bar.GetPaneText(2).GetString(), "\t合計サイズ 2 Kbytes");
}

TEST_F(MainFrameTest, ApplySettingsLoadsTheResizeBar) {
    ASSERT_NO_FATAL_FAILURE(Open());
    CSetupInfo& s = doc->Settings;
    // The record starts out contradictory, with Width and OriginalImage both on, so that loading
    // it has to settle which one holds.
    s.ShowResizeBar = TRUE;
    s.Width = TRUE;
    s.Height = FALSE;
    s.OriginalImage = TRUE;
    s.WidthValue = 100;
    s.HeightValue = 720;
    s.Quality = 7;
    EXPECT_EQ(frame->SendMessage(WM_MAINFRAME_APPLYSETTINGS), 0);
    EXPECT_TRUE(frame->GetResizeBar().IsWindowVisible());
    EXPECT_TRUE(Checked(IDC_WIDTH_CHECK));
    EXPECT_FALSE(Checked(IDC_HEIGHT_CHECK));
    // Width on switches Original off, in the record and in the file.
    EXPECT_FALSE(Checked(IDC_ORIGINAL_CHECK));
    EXPECT_FALSE(s.OriginalImage);
    EXPECT_EQ(ReadSetting("OriginalImage"), 0);
    EXPECT_TRUE(::IsWindowEnabled(BarControl(IDC_WIDTH_EDIT)));
    EXPECT_FALSE(::IsWindowEnabled(BarControl(IDC_HEIGHT_EDIT)));
    // The stored 100 became 160 through the edit's change notification.
    EXPECT_EQ(s.WidthValue, 160);
    EXPECT_EQ(ReadSetting("WidthValue"), 160);
    // The height keeps its value although its edit is disabled: switching a dimension off does not
    // clear its number.
    EXPECT_EQ(s.HeightValue, 720);
    // UDM_GETPOS returns the position in the low word and an error flag in the high word, so only
    // the low word is compared.
    EXPECT_EQ(LOWORD(::SendMessage(BarControl(IDC_QUALITY_SPIN), UDM_GETPOS, 0, 0)), 7);

    s.ShowResizeBar = FALSE;
    frame->SendMessage(WM_MAINFRAME_APPLYSETTINGS);
    EXPECT_FALSE(frame->GetResizeBar().IsWindowVisible());
}

TEST_F(MainFrameTest, OriginalClearsWidthAndHeight) {
    ASSERT_NO_FATAL_FAILURE(Open());
    CSetupInfo& s = doc->Settings;
    s.Width = TRUE;
    s.Height = TRUE;
    frame->SendMessage(WM_MAINFRAME_APPLYSETTINGS);
    Click(IDC_ORIGINAL_CHECK, true);
    EXPECT_TRUE(Checked(IDC_ORIGINAL_CHECK));
    EXPECT_FALSE(Checked(IDC_WIDTH_CHECK));
    EXPECT_FALSE(Checked(IDC_HEIGHT_CHECK));
    EXPECT_FALSE(::IsWindowEnabled(BarControl(IDC_WIDTH_EDIT)));
    EXPECT_FALSE(::IsWindowEnabled(BarControl(IDC_HEIGHT_EDIT)));
    EXPECT_EQ(ReadSetting("Width"), 0);
    EXPECT_EQ(ReadSetting("Height"), 0);
    EXPECT_EQ(ReadSetting("OriginalImage"), 1);
    EXPECT_TRUE(s.OriginalImage);

    // Checking Width again switches Original off.
    Click(IDC_WIDTH_CHECK, true);
    EXPECT_FALSE(Checked(IDC_ORIGINAL_CHECK));
    EXPECT_EQ(ReadSetting("OriginalImage"), 0);
    EXPECT_EQ(ReadSetting("Width"), 1);
    EXPECT_TRUE(::IsWindowEnabled(BarControl(IDC_WIDTH_EDIT)));
}

TEST_F(MainFrameTest, WidthTextIsStoredAtEveryChangeWith160AsTheSmallest) {
    ASSERT_NO_FATAL_FAILURE(Open());
    std::vector<int> stored;
    // The first three texts are the stages of typing 800. Each one raises a change, so values
    // below the minimum pass through while the user is still typing.
    for (const char* text : {"8", "80", "800", ""}) {
        ::SetWindowText(BarControl(IDC_WIDTH_EDIT), text); // raises EN_CHANGE
        stored.push_back(ReadSetting("WidthValue"));
    }
    // 8 and 80 are stored as 160, 800 is stored as it is, and the empty field counts as too small
    // and gives 160 as well.
    EXPECT_EQ(stored, (std::vector<int>{160, 160, 800, 160}));
}

TEST_F(MainFrameTest, QualityStaysWithinOneToTen) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // UDN_DELTAPOS comes before the spin control moves: iPos is the present position and iDelta
    // the step asked for. Here 10 + 1 = 11 has to be held at 10, and below 1 - 1 = 0 has to be
    // held at 1.
    NMUPDOWN change{};
    change.hdr.hwndFrom = BarControl(IDC_QUALITY_SPIN);
    change.hdr.idFrom = IDC_QUALITY_SPIN;
    change.hdr.code = UDN_DELTAPOS;
    change.iPos = 10;
    change.iDelta = 1;
    EXPECT_EQ(::SendMessage(frame->GetResizeBar(), WM_NOTIFY, IDC_QUALITY_SPIN,
                            reinterpret_cast<LPARAM>(&change)),
              0);
    EXPECT_EQ(doc->Settings.Quality, 10);
    EXPECT_EQ(ReadSetting("Quality"), 10);
    change.iPos = 1;
    change.iDelta = -1;
    ::SendMessage(frame->GetResizeBar(), WM_NOTIFY, IDC_QUALITY_SPIN,
                  reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(ReadSetting("Quality"), 1);
}

TEST_F(MainFrameTest, HooksAskTheComposePaneToCloseItsCandidateList) {
    ASSERT_NO_FATAL_FAILURE(Open());
    HWND under = SingleView()->GetSafeHwnd();
    MOUSEHOOKSTRUCT press{};
    press.hwnd = under;
    // No list open: the press goes on.
    CComposeStandIn::Answer = false;
    EXPECT_EQ(
        CQuillsnapApp::MouseHookProc(HC_ACTION, WM_LBUTTONDOWN, reinterpret_cast<LPARAM>(&press)),
        0);
    // A list was closed: the press is swallowed.
    CComposeStandIn::Answer = true;
    EXPECT_EQ(
        CQuillsnapApp::MouseHookProc(HC_ACTION, WM_NCRBUTTONDOWN, reinterpret_cast<LPARAM>(&press)),
        1);
    // Moves and releases are not presses; a negative code is passed on untouched.
    EXPECT_EQ(
        CQuillsnapApp::MouseHookProc(HC_ACTION, WM_LBUTTONUP, reinterpret_cast<LPARAM>(&press)), 0);
    EXPECT_EQ(CQuillsnapApp::MouseHookProc(-1, WM_LBUTTONDOWN, reinterpret_cast<LPARAM>(&press)),
              0);
    // Alt, pressed or released, asks with no window; the key always goes on.
    EXPECT_EQ(CQuillsnapApp::KeyboardHookProc(HC_ACTION, VK_MENU, 0), 0);
    EXPECT_EQ(CQuillsnapApp::KeyboardHookProc(HC_ACTION, 'A', 0), 0);
    // Two presses and the Alt key asked, in that order. The release, the negative code and the
    // letter A left no entry. The list is static, so it has to be empty when the test starts.
    EXPECT_EQ(CComposeStandIn::Targets, (std::vector<HWND>{under, under, nullptr}));
}

} // namespace
} // namespace uitest

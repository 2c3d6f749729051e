// The progress window and the load-error list, headless: messages as a user's
// clicks produce them, state read back from the controls.
#include "res/DialogsProgress.h"
#include "ui/adding/LoaderrDialog.h"
#include "ui/adding/ResizeingDialog.h"

#include "CommCtrl.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Qt's one-time font allocations (fontconfig caches) live until exit; the leak
// checker of sanitizer builds is told so.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace {

constexpr UINT kProbeMessage = WM_USER + 50;
// Global because the window procedure is a plain function with no link to the test object. A test
// sets it to zero before counting.
int g_probesHandled = 0;

LRESULT ProbeWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kProbeMessage) {
        ++g_probesHandled;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A plain window that counts the probe messages dispatched to it.
HWND MakeProbeWindow() {
    // A window class stays registered for the whole process, and registering the same name again
    // would fail, so this is done on the first call alone.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = ProbeWindowProc;
        wc.lpszClassName = "QsProgressProbe";
        RegisterClass(&wc);
        registered = true;
    }
    return CreateWindowEx(0, "QsProgressProbe", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                          nullptr, nullptr);
}

// With a null window handle PeekMessage returns messages for whichever window of this thread has
// them, so the dialog and its controls are both served.
void DrainMessages() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

std::string TextOf(HWND dialog, int id) {
    // Zeroed first, so a missing control reads as an empty string. Text beyond 255 bytes is cut
    // off.
    char text[256] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

class ProgressDialogTest : public testing::Test {
protected:
    // The dialog templates must be registered before the first dialog is constructed; once for the
    // suite is enough.
    static void SetUpTestSuite() { RegisterPhotoDialogs(); }
    void SetUp() override {
        // The constructor creates the window itself, so a null handle right after it means that no
        // dialog could be made, and the test is skipped.
        m_dialog = std::make_unique<CResizeingDialog>(nullptr);
        if (!m_dialog->GetSafeHwnd())
            GTEST_SKIP() << "the GUI layer cannot create dialog windows yet";
        // Messages left from creation would otherwise be dispatched by the first progress reports
        // and upset the test that counts one message for each report.
        DrainMessages();
    }
    int BarPosition() const { return int(m_dialog->m_progress.SendMessage(PBM_GETPOS)); }

    std::unique_ptr<CResizeingDialog> m_dialog;
};

TEST_F(ProgressDialogTest, StartsVisibleAndEmpty) {
    EXPECT_FALSE(m_dialog->IsCancelled());
    EXPECT_TRUE(IsWindowVisible(m_dialog->GetSafeHwnd()));
    char caption[64] = {};
    GetWindowText(m_dialog->GetSafeHwnd(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Quillsnap");
    EXPECT_EQ(TextOf(m_dialog->GetSafeHwnd(), IDCANCEL), "キャンセル");
    // PBM_GETRANGE returns the upper limit for FALSE and the lower one for TRUE, so the bar runs
    // from 0 to 400.
    EXPECT_EQ(m_dialog->m_progress.SendMessage(PBM_GETRANGE, FALSE), 400);
    EXPECT_EQ(m_dialog->m_progress.SendMessage(PBM_GETRANGE, TRUE), 0);
    EXPECT_EQ(BarPosition(), 0);
}

TEST_F(ProgressDialogTest, StartFileShowsTheNameAndResetsTheBar) {
    // A true result tells the caller to carry on; 250 lies inside the bar's range and is shown
    // unchanged.
    EXPECT_TRUE(m_dialog->ReportProgress(250));
    EXPECT_EQ(BarPosition(), 250);
    // The label gets just the part after the last slash, and the bar goes back from 250 to 0 for
    // the new file.
    m_dialog->StartFile("/home/user/写真/IMG_0001.JPG");
    EXPECT_EQ(TextOf(m_dialog->GetSafeHwnd(), IDC_RESIZE_FILENAME), "IMG_0001.JPG");
    EXPECT_EQ(BarPosition(), 0);
}

TEST_F(ProgressDialogTest, ABatchShowsWhichPhotoOfHowMany) {
    EXPECT_EQ(TextOf(m_dialog->GetSafeHwnd(), IDC_RESIZE_COUNT), "") << "empty for one photo";
    m_dialog->StartFile("/photos/IMG_0003.JPG");
    m_dialog->ShowCount(3, 200);
    EXPECT_EQ(TextOf(m_dialog->GetSafeHwnd(), IDC_RESIZE_COUNT), "200 枚中 3 枚目");
    EXPECT_EQ(TextOf(m_dialog->GetSafeHwnd(), IDC_RESIZE_FILENAME), "IMG_0003.JPG");
    // A batch shows the photo and its number together, and leaves the bar to the caller.
    m_dialog->SetBar(150);
    m_dialog->ShowPhoto("/photos/IMG_0004.JPG", 4, 200);
    EXPECT_EQ(TextOf(m_dialog->GetSafeHwnd(), IDC_RESIZE_COUNT), "200 枚中 4 枚目");
    EXPECT_EQ(TextOf(m_dialog->GetSafeHwnd(), IDC_RESIZE_FILENAME), "IMG_0004.JPG");
    EXPECT_EQ(BarPosition(), 150);
}

TEST_F(ProgressDialogTest, EachReportDispatchesOnePendingMessage) {
    HWND probe = MakeProbeWindow();
    ASSERT_NE(probe, nullptr);
    g_probesHandled = 0;
    // Three messages wait in the queue, and the counter goes 1, 2, 3 over the next three calls.
    // This shows that StartFile pumps as well, and that no call empties the queue.
    for (int i = 0; i < 3; ++i)
        PostMessage(probe, kProbeMessage, 0, 0);
    m_dialog->ReportProgress(10);
    EXPECT_EQ(g_probesHandled, 1);
    m_dialog->StartFile("/a/b.jpg");
    EXPECT_EQ(g_probesHandled, 2);
    m_dialog->ReportProgress(20);
    EXPECT_EQ(g_probesHandled, 3);
    DestroyWindow(probe);
}

TEST_F(ProgressDialogTest, AQuitRequestSurvivesThePumping) {
    // The pumping must not swallow WM_QUIT, or the program could not end during a long run. The
    // exit code 3 has to survive too, and PM_REMOVE clears the request for later tests.
    PostQuitMessage(3);
    m_dialog->ReportProgress(5);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

// One way a user can cancel, given as the message it sends. The name becomes part of the test's
// name, so it has to be letters, digits or underscores.
struct CancelAction {
    const char* name;
    UINT message;
    WPARAM wParam;
};

class ProgressCancelTest : public ProgressDialogTest,
                           public testing::WithParamInterface<CancelAction> {};

TEST_P(ProgressCancelTest, CancelHidesTheWindowAndStopsThePipeline) {
    const CancelAction& a = GetParam();
    m_dialog->SendMessage(a.message, a.wParam, 0);
    DrainMessages(); // the close box may reach the dialog as a posted Cancel
    EXPECT_TRUE(m_dialog->IsCancelled());
    EXPECT_FALSE(IsWindowVisible(m_dialog->GetSafeHwnd()));
    // After a cancel the report returns false, which is how the code doing the work learns that it
    // should stop.
    EXPECT_FALSE(m_dialog->ReportProgress(120));
    // This destroys the window, but the cancelled state is held in the object, so it can still be
    // asked for afterwards.
    m_dialog->CloseWindow();
    EXPECT_EQ(m_dialog->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(m_dialog->IsCancelled()) << "the answer lives until the object goes";
    // Another progress window starts afresh.
    CResizeingDialog other(nullptr);
    EXPECT_FALSE(other.IsCancelled());
    EXPECT_TRUE(other.ReportProgress(10));
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgressCancelTest,
                         testing::Values(CancelAction{"CancelButton", WM_COMMAND, IDCANCEL},
                                         CancelAction{"CloseBox", WM_SYSCOMMAND, SC_CLOSE}),
                         [](const auto& info) { return info.param.name; });

// Reads the list back while the modal dialog runs, then presses OK.
class ReadingLoaderrDialog : public CLoaderrDialog {
public:
    using CLoaderrDialog::CLoaderrDialog;
    BOOL OnInitDialog() override {
        // The base class has to run first: it fills the list that is read back below.
        const BOOL result = CLoaderrDialog::OnInitDialog();
        const int count = int(m_fileList.SendMessage(LB_GETCOUNT));
        for (int i = 0; i < count; ++i) {
            char text[512] = {};
            // LB_GETTEXT is given no buffer size, so the paths used here must fit in 512 bytes
            // with the terminator.
            m_fileList.SendMessage(LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
            Shown.emplace_back(text);
        }
        Label = TextOf(GetSafeHwnd(), 0xFFFF);
        // Posted rather than sent, because the modal loop has not started yet. The command waits
        // in the queue and closes the dialog with IDOK once the loop runs.
        PostMessage(WM_COMMAND, IDOK, 0);
        return result;
    }
    std::vector<std::string> Shown;
    std::string Label;
};

TEST(LoaderrDialogTest, ListsTheFailedPathsSorted) {
    RegisterPhotoDialogs();
    CStringArray failed;
    // Added out of order on purpose: zeta, alpha, mid must appear as alpha, mid, zeta, while the
    // caller's array keeps zeta first.
    failed.Add("/photos/zeta.txt");
    failed.Add("/photos/alpha.doc");
    failed.Add("/photos/mid/写真.bin");
    ReadingLoaderrDialog dialog(nullptr, failed);
    const INT_PTR result = dialog.DoModal();
    // DoModal returns -1 or 0 when the dialog could not be created, which is told apart here from
    // a wrong answer.
    if (result == -1 || result == 0)
        GTEST_SKIP() << "the GUI layer cannot run modal dialogs yet";
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.Shown, (std::vector<std::string>{"/photos/alpha.doc", "/photos/mid/写真.bin",
                                                      "/photos/zeta.txt"}));
    EXPECT_EQ(failed.GetSize(), 3) << "the caller's list is not changed";
    EXPECT_EQ(std::string(failed[0]), "/photos/zeta.txt");
}

} // namespace

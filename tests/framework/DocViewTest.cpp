// The document, its views and the update hints; scroll and form views.
#include "FrameworkFixture.h"

using namespace fwtest;
using ::testing::ElementsAre;

// The log is not cleared at the start, because it has to hold what the fixture's start-up wrote.
// The document is reset before any view is told, so the views read fresh data at hint 0.
TEST_F(FrameworkTest, NewDocumentGivesEveryViewHintZeroOnce) {
    // view1 is the template's view; view2 waits in the hidden splitter.
    EXPECT_EQ(g_log.front(), "doc:new");
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "view1:hint 0"), 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "view2:hint 0"), 1);
    EXPECT_EQ(doc->GetViewCount(), 3); // view1, the form, view2
}

// The form is attached as well but writes no hint line, so each update shows up for view1 and
// view2 only. Hidden views are updated too, so they are current when the splitter is shown.
TEST_F(FrameworkTest, HintsReachEveryViewInAttachOrderHiddenOnesIncluded) {
    g_log.clear();
    ASSERT_FALSE(View2()->IsWindowVisible());
    doc->UpdateAllViews(nullptr, 3);
    doc->UpdateAllViews(nullptr, 1);
    // A view that caused the change passes itself as sender. Hint 5 therefore appears for view2
    // alone.
    doc->UpdateAllViews(View1(), 5); // the sender is left out
    EXPECT_THAT(g_log, ElementsAre("view1:hint 3", "view2:hint 3", "view1:hint 1", "view2:hint 1",
                                   "view2:hint 5"));
}

// File New resets the one document in place. Pointers to the document and the frame stay valid,
// and the views learn of the new content through hint 0 only.
TEST_F(FrameworkTest, NewCommandReusesDocumentAndFrameAndRepeatsHintZero) {
    CWnd* frameBefore = frame;
    CDocument* docBefore = doc;
    g_log.clear();
    Command(ID_FILE_NEW);
    EXPECT_EQ(app->m_pMainWnd, frameBefore);
    EXPECT_EQ(frame->GetActiveDocument(), docBefore);
    EXPECT_EQ(g_log.front(), "doc:new");
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "view1:hint 0"), 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "view2:hint 0"), 1);
}

TEST_F(FrameworkTest, FailedNewDocumentLeavesNoFrameOrDocument) {
    // Takes down the application that the fixture started, so that the failing start begins
    // without a frame or document.
    app->ExitInstance();
    DrainMessages();
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    app->AddDocTemplate(new CSingleDocTemplate(
        IDR_MAIN, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CTestView)));
    // Makes only the next new document fail: the second ProcessShellCommand below succeeds without
    // the flag being touched again.
    g_failNextNew = true;
    CCommandLineInfo info;
    EXPECT_FALSE(app->ProcessShellCommand(info));
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(app->GetFirstDocTemplate()->GetFirstDocument(), nullptr);
    // Start again for TearDown.
    ASSERT_TRUE(app->ProcessShellCommand(info));
    // The restart created another frame, so the fixture's pointer has to be moved to it.
    frame = static_cast<CTestFrame*>(app->m_pMainWnd);
}

TEST_F(FrameworkTest, TitleIsExactlyTheTemplatesFirstPart) {
    app->OnIdle(0);
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title, "Quillsnap");
}

TEST_F(FrameworkTest, FormViewReportsItsTemplateSizeInPixels) {
    // The template's size is in dialog units. MapDialogRect turns it into pixels with the form's
    // own font, so the expected size does not depend on one particular font.
    CRect design(0, 0, 469, 71);
    ::MapDialogRect(Form()->m_hWnd, &design);
    EXPECT_EQ(Form()->GetTotalSize(), design.Size());
    // Guards against a conversion that did nothing, in which case both sides above could agree on
    // plain dialog units.
    EXPECT_GT(design.Height(), 71);
    // Its own controls' notifications reach its table.
    g_log.clear();
    HWND button = ::GetDlgItem(Form()->m_hWnd, IDC_SEND_BUTTON);
    Form()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEND_BUTTON, BN_CLICKED),
                        reinterpret_cast<LPARAM>(button));
    EXPECT_THAT(g_log, ElementsAre("form:send button"));
}

// A frame with one scroll view of 100 x 1000 pixels in a 200-pixel-high window:
// a page is 100 pixels, a line 10, a wheel notch three lines.
class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestResources();
        pFrame = new CFrameWnd;
        CCreateContext context;
        // The frame creates its view from this class, so the test never constructs one itself.
        context.m_pNewViewClass = RUNTIME_CLASS(CTestScrollView);
        ASSERT_TRUE(pFrame->Create(nullptr, "wheel", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 300),
                                   nullptr, nullptr, 0, &context));
        pFrame->InitialUpdateFrame(nullptr, TRUE);
        // The frame made the view, so it has to be looked up by the id of the first pane.
        view = static_cast<CScrollView*>(pFrame->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE));
        ASSERT_NE(view, nullptr);
        // A fixed size far smaller than the 1000-pixel content leaves room to scroll, whatever
        // size the frame gave the view.
        view->MoveWindow(0, 0, 200, 200);
    }
    void TearDown() override {
        pFrame->DestroyWindow();
        DrainMessages();
    }
    // Sends wheel turns as Windows does: the position in screen coordinates, the keys in the low
    // word and the distance in the high word. The cast to WORD keeps the bits of a negative
    // distance, so -120 arrives as -120.
    void Wheel(short delta, WORD keys = 0) {
        CPoint screen(50, 50);
        view->ClientToScreen(&screen);
        view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(delta)),
                          MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    }
    CFrameWnd* pFrame = nullptr;
    CScrollView* view = nullptr;
};

// With no sizes given, a page is a tenth of the total and a line a tenth of the page: 1000 gives
// 100 and 10 vertically, 100 gives 10 and 1 horizontally.
TEST_F(ScrollViewTest, DefaultStepsAreATenthOfTheTotalAndOfThePage) {
    int mode = 0;
    CSize total, page, line;
    view->GetDeviceScrollSizes(mode, total, page, line);
    EXPECT_EQ(mode, MM_TEXT);
    EXPECT_EQ(total, CSize(100, 1000));
    EXPECT_EQ(page, CSize(10, 100));
    EXPECT_EQ(line, CSize(1, 10));
}

TEST_F(ScrollViewTest, WheelScrollsByTheStandardStepWithinTheRange) {
    struct Row {
        const char* name;
        short delta;
        WORD keys;
        LONG expectedY;
    };
    // The rows build on each other, so their order matters. One notch is 3 lines of 10 pixels,
    // which is 30. Ten notches would be 300 but are held to one page, so 30 becomes 130; twenty
    // notches up take back 100 and not 600. The last row would reach 30 - 60 = -30 and stops at 0.
    const Row rows[] = {
        {"one notch down", -WHEEL_DELTA, 0, 30},
        {"another notch down", -WHEEL_DELTA, 0, 60},
        {"one notch up", WHEEL_DELTA, 0, 30},
        {"with Ctrl nothing moves", -WHEEL_DELTA, MK_CONTROL, 30},
        {"with Shift nothing moves", -WHEEL_DELTA, MK_SHIFT, 30},
        {"a fast spin is one page at most", -10 * WHEEL_DELTA, 0, 130},
        {"a fast spin up too", 20 * WHEEL_DELTA, 0, 30},
        {"up past the top stops at 0", 2 * WHEEL_DELTA, 0, 0},
    };
    for (const Row& row : rows) {
        Wheel(row.delta, row.keys);
        EXPECT_EQ(view->GetScrollPosition().y, row.expectedY) << row.name;
    }
}

TEST_F(ScrollViewTest, ScrollToPositionStaysWithinTheRange) {
    CRect client;
    view->GetClientRect(&client);
    // The lowest position shows the end of the content at the bottom edge. The height is read from
    // the window, because borders and scroll bars take part of the 200 pixels.
    const LONG limit = 1000 - client.Height();
    view->ScrollToPosition(CPoint(0, 5000));
    EXPECT_EQ(view->GetScrollPosition().y, limit);
    // One notch would add 30, but the view is already at the end and must stay there.
    Wheel(-WHEEL_DELTA);
    EXPECT_EQ(view->GetScrollPosition().y, limit);
    view->ScrollToPosition(CPoint(0, -40));
    EXPECT_EQ(view->GetScrollPosition().y, 0);
}

#include "UiTestSupport.h"

#include "app/ProgramWindows.h"
#include "app/QuillsnapApp.h"
#include "res/ProgramResources.h"
#include "settings/PathUtil.h"
#include "settings/ProfileUtil.h"
#include "ui/adding/ResizeingDialog.h"

#include <QApplication>

namespace uitest {

namespace {
// The one application object of the test program.
CQuillsnapApp theApp;
} // namespace

// Static because the framework creates the view from its runtime class, leaving the test no object
// to configure beforehand.
bool CComposeStandIn::Answer = false;
std::vector<HWND> CComposeStandIn::Targets;
IMPLEMENT_DYNCREATE(CComposeStandIn, CView)

void DrainMessages() {
    MSG msg{};
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A quit request is taken out of the queue and dropped, so a frame closed by one test
        // cannot end the message loop of the next.
        if (msg.message == WM_QUIT)
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

// The resized photo is given three times the thumbnail's size: a 120 x 90 thumbnail goes with 360
// x 270. The item is allocated with new and returned as a raw pointer, meant to be handed to
// AddItems.
CPhotoItem* MakeItem(const char* name, int thumbWidth, int thumbHeight, int bytes) {
    CString path;
    path.Format("/photos/%s", name);
    auto* item = new CPhotoItem(path, name);
    item->Resized.Width = thumbWidth * 3;
    item->Resized.Height = thumbHeight * 3;
    item->Resized.Size = bytes;
    item->ThumbnailWidth = thumbWidth;
    item->ThumbnailHeight = thumbHeight;
    return item;
}

void UiWindowTest::SetUp() {
    // Must come first, since the settings path is built from it.
    ProgramFolder = dir.Path().c_str();
    IniFilePath = PathJoin(ProgramFolder, "Quillsnap.ini");
    RegisterProgramResources();
    RegisterPhotoDialogs();
    ConnectProgramWindows();
    CComposeStandIn::Answer = false;
    CComposeStandIn::Targets.clear();
    // Has to be set before Open, because the view is created along with the frame.
    CMainFrame::ComposeViewClass = RUNTIME_CLASS(CComposeStandIn);
    app = AfxGetApp();
}

void UiWindowTest::Open() {
    app->AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CQuillsnapDoc),
                                               RUNTIME_CLASS(CMainFrame),
                                               RUNTIME_CLASS(CThumbnailView)));
    // Left at its defaults, it asks for a new document, which also creates the frame and its
    // views.
    CCommandLineInfo info;
    ASSERT_TRUE(app->ProcessShellCommand(info));
    frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    // The settings are applied while the frame is being prepared, ahead of the explicit show and
    // update.
    frame->SendMessage(WM_MAINFRAME_APPLYSETTINGS, 0, 0);
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    doc = dynamic_cast<CQuillsnapDoc*>(frame->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
}

void UiWindowTest::TearDown() {
    // The framework's exit: closes the document with its frame and views. The
    // program's own exit (hooks, imaging libraries, mutex) is not part of these tests.
    app->CWinApp::ExitInstance();
    DrainMessages();
    // The application object lives on after the test, so it must not keep a pointer to the closed
    // frame.
    app->m_pMainWnd = nullptr;
    frame = nullptr;
    doc = nullptr;
}

void UiWindowTest::Pump() {
    QApplication::processEvents();
    MSG msg{};
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            continue;
        if (!app->PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
}

void UiWindowTest::AddItems(const std::vector<CPhotoItem*>& items) {
    for (CPhotoItem* item : items) {
        doc->Items.Add(item);
        // The total is kept beside the list and has to be raised by hand for an added item. The
        // views are told once, after the loop.
        doc->TotalSize += item->Resized.Size;
    }
    doc->UpdateAllViews(nullptr, CQuillsnapDoc::HINT_ITEMS);
}

CThumbnailView* UiWindowTest::SingleView() const {
    // In the split layout the first pane id belongs to another window, and the single view is
    // found under the next one. A window of another type gives null through the cast.
    CWnd* view = frame->IsSplitLayoutShown() ? frame->GetDlgItem(AFX_IDW_PANE_FIRST + 1)
                                             : frame->GetDlgItem(AFX_IDW_PANE_FIRST);
    return dynamic_cast<CThumbnailView*>(view);
}

CThumbnailView* UiWindowTest::SplitView() const {
    // Row 1 is the pane below the compose view.
    return dynamic_cast<CThumbnailView*>(frame->GetSplitter().GetPane(1, 0));
}

int UiWindowTest::ReadSetting(const char* key, int defaultValue) const {
    return ReadProfileNumber("Setup", key, defaultValue, IniFilePath);
}

void UiWindowTest::WriteSetting(const char* key, int value) const {
    WriteProfileNumber("Setup", key, value, IniFilePath);
}

} // namespace uitest

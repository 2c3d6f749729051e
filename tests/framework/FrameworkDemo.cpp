// Shows the test program's frame in a real window: menu, tool bar with
// captions, rebar with the dialog bar as a second band, status bar with two
// indicator panes, and the two-row splitter. Used for a look under Xvfb:
//   framework_demo [milliseconds before it closes itself]
#include "TestApp.h"

#include <cstdlib>

using namespace fwtest;

namespace {

void CloseMainWindow(HWND, UINT, UINT_PTR, DWORD) {
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->PostMessage(WM_CLOSE);
}

} // namespace

int main(int argc, char** argv) {
    RegisterTestResources();
    CWinApp* app = AfxGetApp();
    app->AddDocTemplate(new CSingleDocTemplate(
        IDR_MAIN, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CTestView)));
    CCommandLineInfo info;
    if (!app->ProcessShellCommand(info))
        return app->ExitInstance() + 1;
    auto* frame = static_cast<CTestFrame*>(app->m_pMainWnd);
    // The split layout: the splitter takes the client pane's place.
    CWnd* single = frame->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    single->ShowWindow(SW_HIDE);
    frame->m_wndSplitter.ShowWindow(SW_SHOW);
    frame->m_wndSplitter.SetDlgCtrlID(AFX_IDW_PANE_FIRST);
    single->SetDlgCtrlID(AFX_IDW_PANE_FIRST + 1);
    frame->RecalcLayout();
    frame->Doc()->m_items = 3;
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    if (argc > 1)
        ::SetTimer(nullptr, 0, static_cast<UINT>(std::atoi(argv[1])), &CloseMainWindow);
    return app->Run();
}

// The program as it starts, with one addition for looking at it under Xvfb:
// a moment after start-up it hands the files named on its command line to the
// visible thumbnail view as a drop handle, as the desktop would after a drag.
// tests/ui/screenshot_tour.sh drives it with xdotool and takes screenshots.
// With QS_TOUR_HISTORY set it first records two sample mails in the recipient
// history, so that the compose view's history menus have entries to show.
#include "address/AddressHistory.h"
#include "app/QuillsnapApp.h"
#include "mail/MapiMail.h"
#include "ui/frame/MainFrame.h"

#include "FrameWnd.h"
#include "ShellApi.h"
#include "Wnd.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> DroppedPaths;

void DropNow(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    CWnd* main = AfxGetMainWnd();
    // The visible thumbnail view: the splitter's lower pane while the compose
    // pane is shown, else the frame's single view.
    auto* frame = dynamic_cast<CMainFrame*>(main);
    CWnd* view = frame && frame->IsSplitLayoutShown() ? frame->GetSplitter().GetPane(1, 0)
                 : main                               ? main->GetDlgItem(AFX_IDW_PANE_FIRST)
                                                      : nullptr;
    if (!view)
        return;
    std::vector<const char*> raw;
    for (const std::string& p : DroppedPaths)
        raw.push_back(p.c_str());
    HDROP drop = CreateDropHandle(raw.data(), static_cast<UINT>(raw.size()), POINT{100, 100});
    view->PostMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
}

class CTourApp : public CQuillsnapApp {
public:
    BOOL InitInstance() override {
        if (!CQuillsnapApp::InitInstance())
            return FALSE;
        if (std::getenv("QS_TOUR_HISTORY")) {
            CAddressHistory history;
            CMapiMail first;
            first.AddRecipient("山田太郎", "taro@example.jp", MAPI_TO);
            history.RecordMail(first);
            CMapiMail second;
            second.AddRecipient("Tom & Jerry", "tj@example.com", MAPI_TO);
            second.AddRecipient("佐藤花子", "hanako@example.jp", MAPI_TO);
            history.RecordMail(second);
        }
        if (!DroppedPaths.empty())
            SetTimer(nullptr, 0, 2500, &DropNow);
        return TRUE;
    }
};

CTourApp theApp;

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        DroppedPaths.emplace_back(argv[i]);
    // The framework's command line would take the first path as a document to open.
    return AfxWinMain(1, argv);
}

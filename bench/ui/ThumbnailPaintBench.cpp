// One repaint of the thumbnail view at the top, the middle and the end of the
// list, for lists of 50, 500 and 5000 photos. Only the visible cells are
// composed and copied, so the time should not grow with the list.
//
//   QT_QPA_PLATFORM=offscreen build/bin/ui_paint_bench
#include "DocTemplate.h"
#include "app/QuillsnapApp.h"
#include "doc/QuillsnapDoc.h"
#include "res/ProgramResources.h"
#include "res/Resource.h"
#include "settings/PathUtil.h"
#include "settings/ProfileUtil.h"
#include "ui/common/UiMessages.h"
#include "ui/frame/MainFrame.h"
#include "ui/thumbnail/ThumbnailView.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

CQuillsnapApp theApp;

// The program's folder for the run (its settings file), removed at the end.
std::string TempFolder;

struct Program {
    CMainFrame* frame = nullptr;
    CQuillsnapDoc* doc = nullptr;
    CThumbnailView* view = nullptr;
};

Program& Started() {
    static Program program = [] {
        Program p;
        char folder[] = "/tmp/qs-bench-XXXXXX";
        ProgramFolder = ::mkdtemp(folder);
        TempFolder = folder;
        IniFilePath = PathJoin(ProgramFolder, "Quillsnap.ini");
        RegisterProgramResources();
        CWinApp* app = AfxGetApp();
        app->AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CQuillsnapDoc),
                                                   RUNTIME_CLASS(CMainFrame),
                                                   RUNTIME_CLASS(CThumbnailView)));
        CCommandLineInfo info;
        app->ProcessShellCommand(info);
        p.frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        p.frame->MoveWindow(0, 0, 1040, 800);
        p.frame->ShowWindow(SW_SHOW);
        p.doc = dynamic_cast<CQuillsnapDoc*>(p.frame->GetActiveDocument());
        p.view = dynamic_cast<CThumbnailView*>(p.frame->GetDlgItem(AFX_IDW_PANE_FIRST));
        return p;
    }();
    return program;
}

void FillList(Program& p, int count) {
    while (p.doc->Items.GetSize() > count)
        p.doc->RemoveItem(p.doc->Items.GetSize() - 1);
    for (int i = p.doc->Items.GetSize(); i < count; ++i) {
        const std::string name = "photo" + std::to_string(i) + ".jpg";
        auto* item = new CPhotoItem(("/photos/" + name).c_str(), name.c_str());
        item->Resized.Width = 560;
        item->Resized.Height = 373;
        item->Resized.Size = 40000;
        item->ThumbnailWidth = 200;
        item->ThumbnailHeight = 133;
        p.doc->Items.Add(item);
    }
    p.doc->UpdateAllViews(nullptr, CQuillsnapDoc::HINT_ITEMS);
}

// range(0): number of photos; range(1): scroll position in percent of the range.
void BM_Repaint(benchmark::State& state) {
    Program& p = Started();
    FillList(p, static_cast<int>(state.range(0)));
    const int limit = p.view->GetScrollLimit(SB_VERT);
    p.view->ScrollToPosition(CPoint(0, limit * static_cast<int>(state.range(1)) / 100));
    CRect client;
    p.view->GetClientRect(&client);
    CClientDC screen(p.view);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
    memory.SelectObject(&bitmap);
    for (auto _ : state) {
        const int saved = memory.SaveDC();
        p.view->OnPrepareDC(&memory);
        p.view->OnDraw(&memory);
        memory.RestoreDC(saved);
    }
    state.counters["items"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_Repaint)->ArgsProduct({{50, 500, 5000}, {0, 50, 100}})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Ended as the program ends, while the settings path is still there: the window closes
    // (writing its placements) and the framework closes what is left.
    CWinApp* app = AfxGetApp();
    if (app->m_pMainWnd)
        app->m_pMainWnd->SendMessage(WM_CLOSE);
    app->CWinApp::ExitInstance();
    if (!TempFolder.empty()) {
        std::error_code error;
        std::filesystem::remove_all(TempFolder, error);
    }
    return 0;
}

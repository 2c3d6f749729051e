// Adding photos by drop, measured end to end: from the drop to the last
// thumbnail painted, against the resize pipeline alone on the same photos
// (each photo's Prepare without any window, one after the other on one
// thread), how much of the machine the drop kept busy, the longest time the
// window went without handling a message, and how long Cancel takes to stop a
// running drop.
//
//   [QS_PHOTOS=<folder of photos>] build/bin/ui_drop_bench [count [photo]]
//
// The folder's photos (QS_PHOTOS, else the shared test photos) are copied
// under distinct names until there are `count` of them (50 by default), so
// that none is skipped as a duplicate; with `photo` (a file name in the
// folder), copies of that one photo only: a drop of one kind of photo.
#include "Collections.h"
#include "DocTemplate.h"
#include "app/QuillsnapApp.h"
#include "doc/QuillsnapDoc.h"
#include "photo/IK5Library.h"
#include "photo/PhotoProgress.h"
#include "res/ProgramResources.h"
#include "res/Resource.h"
#include "settings/PathUtil.h"
#include "settings/ProfileUtil.h"
#include "settings/SetupInfo.h"
#include "ui/adding/ResizeingDialog.h"
#include "ui/common/ImageDrawing.h"
#include "ui/common/UiMessages.h"
#include "ui/frame/MainFrame.h"
#include "ui/thumbnail/ThumbnailView.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

CQuillsnapApp theApp;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The process's CPU time in milliseconds: beside the wall time, it shows how
// much of a difference is the machine's other load.
double CpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::vector<std::string> CopyPhotos(const fs::path& from, const fs::path& to, int count,
                                    const std::string& only) {
    std::vector<fs::path> sources;
    // Photos only: an unreadable file would open the load-error dialog.
    const std::vector<std::string> kinds = {".jpg", ".jpeg", ".png",  ".gif",
                                            ".bmp", ".tif",  ".tiff", ".webp"};
    for (const auto& entry : fs::directory_iterator(from)) {
        std::string ext = entry.path().extension().string();
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (entry.is_regular_file() && std::find(kinds.begin(), kinds.end(), ext) != kinds.end() &&
            (only.empty() || entry.path().filename() == only))
            sources.push_back(entry.path());
    }
    std::sort(sources.begin(), sources.end());
    std::vector<std::string> copies;
    fs::create_directories(to);
    for (int i = 0; i < count && !sources.empty(); ++i) {
        const fs::path& source = sources[static_cast<size_t>(i) % sources.size()];
        const fs::path copy = to / (std::to_string(i) + "_" + source.filename().string());
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
        copies.push_back(copy.string());
    }
    return copies;
}

// The longest time between two messages the user-interface thread handled
// during a drop: a thread timer fires every kProbePeriod ms, and each firing
// notes how long it has been since the one before.
constexpr UINT kProbePeriod = 5;
Clock::time_point LastProbe;
double LongestGap = 0;
void ProbeGap(HWND, UINT, UINT_PTR, DWORD) {
    const auto now = Clock::now();
    LongestGap = std::max(LongestGap, Milliseconds(now - LastProbe));
    LastProbe = now;
}

// Posts a Cancel press to the progress dialog once, after a delay, and notes when.
Clock::time_point CancelPressedAt;
void PressCancel(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (auto* dialog = dynamic_cast<CWnd*>(CurrentProgressDialog)) {
        CancelPressedAt = Clock::now();
        dialog->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
}

// The process's peak resident set since the last ResetPeakRss, in MB (VmHWM).
double PeakRssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

// Starts a new peak: the drop's own peak is measured apart from the pipeline's run before it.
void ResetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* env = std::getenv("QS_PHOTOS");
    const std::string photos = env && *env ? env : QS_DEFAULT_PHOTOS;
    const int count = argc > 1 ? std::atoi(argv[1]) : 50;
    const std::string only = argc > 2 ? argv[2] : "";
    if (!fs::is_directory(photos) ||
        (!only.empty() && !fs::is_regular_file(fs::path(photos) / only))) {
        std::fprintf(stderr, "no photos: QS_PHOTOS must name a folder of photos (and the photo "
                             "named, one of them)\n");
        return 2;
    }
    const fs::path work = fs::temp_directory_path() / ("qs-drop-bench-" + std::to_string(getpid()));
    const std::vector<std::string> files = CopyPhotos(photos, work / "photos", count, only);
    // The resized files go to the temporary folder: a private one, removed at the end.
    fs::create_directories(work / "tmp");
    setenv("TMPDIR", (work / "tmp").c_str(), 1);

    ProgramFolder = GetProgramFolder(); // the imaging libraries live beside the program
    IniFilePath = PathJoin((work).string().c_str(), "Quillsnap.ini");
    WriteProfileNumber("Setup", "Split", 0, IniFilePath);
    RegisterProgramResources();
    RegisterPhotoDialogs();
    LoadIK5Library();
    ConnectImageDrawing();

    // The pipeline alone: Prepare of each photo, no window. One untimed run
    // first, so that neither measurement carries the first use of the libraries.
    CSetupInfo settings;
    if (!files.empty()) {
        CPhotoItem warm(files[0].c_str(), fs::path(files[0]).filename().c_str());
        warm.Prepare(settings);
        warm.DeleteResizedFile();
    }
    // Timed before and after the drop, and averaged, so that a drift of the
    // machine's speed during the run falls on both sides alike.
    double pipelineCpu = 0;
    auto runPipeline = [&] {
        Clock::duration total{};
        for (const std::string& file : files) {
            CPhotoItem item(file.c_str(), fs::path(file).filename().c_str());
            const auto start = Clock::now();
            const double cpu = CpuMilliseconds();
            item.Prepare(settings);
            pipelineCpu += CpuMilliseconds() - cpu;
            total += Clock::now() - start;
            item.DeleteResizedFile();
        }
        return total;
    };
    Clock::duration pipeline = runPipeline();
    const double pipelinePeak = PeakRssMb();

    CWinApp* app = AfxGetApp();
    app->AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CQuillsnapDoc),
                                               RUNTIME_CLASS(CMainFrame),
                                               RUNTIME_CLASS(CThumbnailView)));
    CCommandLineInfo info;
    app->ProcessShellCommand(info);
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    frame->SendMessage(WM_MAINFRAME_APPLYSETTINGS);
    frame->MoveWindow(0, 0, 1040, 800);
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    auto* view = dynamic_cast<CThumbnailView*>(frame->GetDlgItem(AFX_IDW_PANE_FIRST));
    auto* doc = dynamic_cast<CQuillsnapDoc*>(frame->GetActiveDocument());

    CStringArray paths;
    paths.Add(CString((work / "photos").string().c_str()));
    // What the pipeline's run on this thread freed goes back to the system first, so that the
    // drop's peak is the drop's own.
    malloc_trim(0);
    ResetPeakRss();
    const UINT_PTR probe = SetTimer(nullptr, 0, kProbePeriod, &ProbeGap);
    const auto start = Clock::now();
    LastProbe = start;
    const double startCpu = CpuMilliseconds();
    view->AddDroppedPaths(paths);
    view->UpdateWindow(); // the last thumbnail painted
    const auto dropped = Clock::now() - start;
    const double droppedCpu = CpuMilliseconds() - startCpu;
    KillTimer(nullptr, probe);
    const double dropPeak = PeakRssMb();
    pipeline = (pipeline + runPipeline()) / 2;
    pipelineCpu /= 2;

    std::printf("photos: %d added of %zu\n", static_cast<int>(doc->Items.GetSize()), files.size());
    std::printf("pipeline alone: %.1f ms (%.1f ms per photo)\n", Milliseconds(pipeline),
                Milliseconds(pipeline) / static_cast<double>(files.size()));
    std::printf("drop to last thumbnail painted: %.1f ms\n", Milliseconds(dropped));
    std::printf("overhead of the program over the pipeline: %.1f%%\n",
                100.0 * (Milliseconds(dropped) / Milliseconds(pipeline) - 1.0));
    std::printf("CPU time: pipeline %.1f ms, drop %.1f ms, overhead %.1f%%\n", pipelineCpu,
                droppedCpu, 100.0 * (droppedCpu / pipelineCpu - 1.0));
    std::printf("CPU utilisation of the drop: %.2f cores\n", droppedCpu / Milliseconds(dropped));
    std::printf("longest gap between two handled messages: %.1f ms\n", LongestGap);
    std::printf("peak RSS: pipeline alone %.1f MB, drop %.1f MB\n", pipelinePeak, dropPeak);

    // Cancel: the list emptied, then a drop cancelled 300 ms in.
    while (doc->Items.GetSize() > 0)
        doc->RemoveItem(static_cast<int>(doc->Items.GetSize()) - 1);
    SetTimer(nullptr, 0, 300, &PressCancel);
    view->AddDroppedPaths(paths);
    const auto stopped = Clock::now();
    std::printf("cancel: stopped %.1f ms after the press, %d photos kept\n",
                Milliseconds(stopped - CancelPressedAt), static_cast<int>(doc->Items.GetSize()));

    app->ExitInstance();
    fs::remove_all(work);
    return 0;
}

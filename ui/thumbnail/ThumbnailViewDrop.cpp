// Files and folders dropped on a thumbnail view become photos: each file, and
// each file directly inside a dropped folder, is added to the document under
// the progress dialog, several at once on worker threads and taken into the
// list in drop order; files that fail are listed afterwards, and the size
// notice follows when the total is over the limit.
#include "ui/thumbnail/ThumbnailView.h"

#include "Collections.h"
#include "Document.h"
#include "FrameWnd.h"
#include "WinApp.h"
#include "doc/PhotoAdder.h"
#include "doc/QuillsnapDoc.h"
#include "photo/PhotoProgress.h"
#include "ui/adding/LoaderrDialog.h"
#include "ui/adding/ResizeingDialog.h"

namespace {

constexpr int kAddStop = 2;
constexpr int kAddFailed = 1;
constexpr DWORD kVolumeLabel = 0x00000008; // FILE_ATTRIBUTE_VOLUME on Windows
// While photos are made: at most this many waiting messages are dispatched in
// a row, then the loop looks at the workers again, waiting at most this long
// for one of them, so that no message waits much longer than that.
constexpr int kMessagesPerRound = 64;
constexpr int kWaitMilliseconds = 8;
constexpr DWORD kRelayoutMilliseconds = 150;

} // namespace

void CThumbnailView::OnDropFiles(HDROP hDropInfo) {
    CStringArray paths;
    const UINT count = DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char path[MAX_PATH * 4] = {};
        if (DragQueryFile(hDropInfo, i, path, sizeof path) > 0)
            paths.Add(path);
    }
    DragFinish(hDropInfo);
    AddDroppedPaths(paths);
}

void CThumbnailView::AddDroppedPaths(const CStringArray& paths) {
    CQuillsnapDoc* doc = GetDocument();
    if (!doc)
        return;
    // Every file of the drop first, in the order the shell gives them, so that
    // the progress window can tell how many there are.
    CStringArray files;
    for (int i = 0; i < paths.GetSize(); ++i) {
        const CString& path = paths[i];
        const DWORD attributes = GetFileAttributes(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            // One level: the entries directly in the folder, subfolders skipped.
            WIN32_FIND_DATA entry{};
            CString pattern = path;
            pattern += "/*";
            HANDLE find = FindFirstFile(pattern, &entry);
            if (find == INVALID_HANDLE_VALUE)
                continue;
            do {
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    continue;
                CString full;
                full.Format("%s/%s", path.GetString(), entry.cFileName);
                files.Add(full);
            } while (FindNextFile(find, &entry));
            FindClose(find);
        } else if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & kVolumeLabel)) {
            files.Add(path);
        }
    }

    CResizeingDialog progress(AfxGetMainWnd());
    CStringArray failed;
    {
        // The pipelines run on the adder's workers; this loop queues the files
        // a little ahead of them, takes the finished photos in drop order, and
        // in between keeps the windows answering.
        CPhotoAdder adder(*doc);
        const int total = static_cast<int>(files.GetSize());
        const int ahead = 2 * adder.WorkerCount();
        int queued = 0;
        int taken = 0;
        int shown = -1;
        bool stop = false;
        bool cancelled = false;
        DWORD lastRelayout = GetTickCount();
        while (true) {
            if (ProgressCancelled && !cancelled) {
                cancelled = stop = true;
                adder.Cancel();
            }
            while (!stop && queued < total && adder.Pending() < ahead) {
                if (adder.Add(files[queued]) == kAddStop)
                    stop = true;
                else
                    ++queued;
            }
            CString path;
            int result = 0;
            bool added = false;
            while (adder.TakeNext(path, result)) {
                ++taken;
                added = true;
                if (result == kAddFailed)
                    failed.Add(path);
            }
            // Thumbnails and the counts in the status bar follow as photos finish,
            // at most every kRelayoutMilliseconds: a relayout repaints the view,
            // which is time taken from the workers.
            if (added) {
                const DWORD now = GetTickCount();
                if (now - lastRelayout >= kRelayoutMilliseconds) {
                    lastRelayout = now;
                    doc->UpdateAllViews(nullptr, CQuillsnapDoc::HINT_ITEMS);
                    UpdateStatusCounts();
                }
            }
            if (adder.Pending() == 0 && (stop || queued == total))
                break;
            if (!cancelled && taken != shown && taken < queued) {
                // The window follows the oldest photo still being made.
                shown = taken;
                progress.StartFile(files[taken]);
                progress.ShowCount(taken + 1, total);
                CString status;
                status.Format("イメージを作成中 %s", files[taken].GetString());
                SetStatusText(status);
            }
            progress.ReportProgress(adder.HeadProgress());
            for (int i = 0; i < kMessagesPerRound && progress.DispatchOnePendingMessage(); ++i) {
            }
            adder.Wait(kWaitMilliseconds);
        }
    }

    progress.CloseWindow();
    SetIdleStatusText();
    doc->UpdateAllViews(nullptr, CQuillsnapDoc::HINT_ITEMS);
    UpdateStatusCounts();
    if (!ProgressCancelled && failed.GetSize() > 0) {
        CLoaderrDialog errors(this, failed);
        errors.DoModal();
    }
    if (!doc->IsWithinSizeLimit()) {
        CString text;
        text.Format("添付ファイルの合計サイズが %d KBytes になりました。", doc->TotalSize / 1024);
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    }
}

void CThumbnailView::UpdateStatusCounts() {
    if (CFrameWnd* frame = GetParentFrame()) {
        if (CWnd* bar = frame->GetMessageBar())
            bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    }
}

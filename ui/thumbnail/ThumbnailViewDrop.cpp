// Files and folders dropped on a thumbnail view become photos: each file, and
// each file directly inside a dropped folder, goes to the document's AddFile
// under the progress dialog; files that fail are listed afterwards, and the
// size notice follows when the total is over the limit.
#include "ui/thumbnail/ThumbnailView.h"

#include "Collections.h"
#include "Document.h"
#include "FrameWnd.h"
#include "WinApp.h"
#include "doc/QuillsnapDoc.h"
#include "photo/PhotoProgress.h"
#include "ui/adding/LoaderrDialog.h"
#include "ui/adding/ResizeingDialog.h"

namespace {

constexpr int kAddStop = 2;
constexpr int kAddFailed = 1;
constexpr DWORD kVolumeLabel = 0x00000008; // FILE_ATTRIBUTE_VOLUME on Windows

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
    CResizeingDialog progress(AfxGetMainWnd());
    CStringArray failed;

    // Returns false when the whole drop must end (the resize folder cannot be made).
    auto addOne = [&](const CString& path, const CString& shownName) {
        progress.StartFile(shownName);
        CString status;
        status.Format("イメージを作成中 %s", path.GetString());
        SetStatusText(status);
        const int result = doc->AddFile(path);
        if (result == kAddStop)
            return false;
        if (result == kAddFailed)
            failed.Add(path);
        return true;
    };

    bool stop = false;
    for (int i = 0; i < paths.GetSize() && !stop && !ProgressCancelled; ++i) {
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
                if (!addOne(full, entry.cFileName)) {
                    stop = true;
                    break;
                }
            } while (!ProgressCancelled && FindNextFile(find, &entry));
            FindClose(find);
        } else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kVolumeLabel)) {
            continue;
        } else if (!addOne(path, path)) {
            stop = true;
        }
    }

    progress.CloseWindow();
    SetIdleStatusText();
    doc->UpdateAllViews(nullptr, CQuillsnapDoc::HINT_ITEMS);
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

// Files and folders dropped on a thumbnail view become photos: the view hands
// the dropped paths to the document, which adds them (CQuillsnapDoc::AddPaths).
#include "ui/thumbnail/ThumbnailView.h"

#include "Collections.h"
#include "FrameWnd.h"
#include "ShellApi.h"
#include "doc/QuillsnapDoc.h"

void CThumbnailView::OnDropFiles(HDROP hDropInfo) {
    CStringArray paths;
    const UINT count = DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char path[MAX_PATH * 4] = {};
        if (DragQueryFile(hDropInfo, i, path, sizeof path) > 0)
            paths.Add(path);
    }
    DragFinish(hDropInfo);
    if (CQuillsnapDoc* doc = GetDocument())
        doc->AddPaths(paths);
}

void CThumbnailView::UpdateStatusCounts() {
    if (CFrameWnd* frame = GetParentFrame()) {
        if (CWnd* bar = frame->GetMessageBar())
            bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    }
}

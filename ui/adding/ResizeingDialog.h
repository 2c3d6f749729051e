// CResizeingDialog: the modeless progress window shown while photos are being
// resized. It registers itself as the current progress window; each report
// moves the bar and lets one pending window message through, so that Cancel
// and repainting keep working while the pipeline runs on this thread.
#pragma once

#include "Dialog.h"
#include "photo/PhotoDialogs.h"

class CResizeingDialog : public CDialog, public CProgressWindow {
public:
    // Creates the window at once, visible, over pParent.
    explicit CResizeingDialog(CWnd* pParent);
    ~CResizeingDialog() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void StartFile(const char* path) override;
    bool ReportProgress(int value) override;
    void CloseWindow() override;
    // Shows which photo of how many is being made, e.g. "50 枚中 3 枚目".
    void ShowCount(int current, int total);
    // Dispatches one pending message of the thread, as each report does;
    // false when there was none.
    bool DispatchOnePendingMessage();

    CWnd m_progress;
    int m_shownBar = -1; // the bar's position last drawn

private:
    void SetBar(int value);
};

// Lets the document create progress windows and show load errors.
void RegisterPhotoDialogs();

// CResizeingDialog: the modeless progress window shown while photos are being
// resized. Each report moves the bar and lets one pending window message
// through, so that Cancel and repainting keep working while the pipeline runs
// on this thread; Cancel (or the close box) marks it cancelled and hides it.
#pragma once

#include "Dialog.h"
#include "doc/PhotoDialogs.h"

class CResizeingDialog : public CDialog, public CProgressWindow {
public:
    // Creates the window at once, visible, over pParent.
    explicit CResizeingDialog(CWnd* pParent);
    ~CResizeingDialog() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void StartFile(const char* path) override;
    // Shows the file and which photo of how many it is, e.g. "50 枚中 3 枚目".
    void ShowPhoto(const char* path, int current, int total) override;
    void SetBar(int value) override;
    bool DispatchOnePendingMessage() override;
    bool IsCancelled() const override { return m_cancelled; }
    bool ReportProgress(int value) override;
    void CloseWindow() override;
    // Shows which photo of how many is being made.
    void ShowCount(int current, int total);

    CWnd m_progress;
    int m_shownBar = -1; // the bar's position last drawn

private:
    void SetCountText(int current, int total);

    bool m_cancelled = false;
    bool m_textsPending = false; // texts set and not drawn yet
};

// Registers the dialog templates of the progress and load-error windows.
void RegisterPhotoDialogs();

// CSetupDialog: the settings dialog (template 131). It edits the settings
// record in place: it opens with the record's values, keeps the controls'
// enable rules, lets the user pick the folder for resized files and the body
// font, and on OK writes every control back, saves the record and asks the
// main window to apply the settings again. Cancel leaves the record alone.
#pragma once

#include "Controls.h"
#include "Dialog.h"
#include "WinTypes.h"

class CSetupInfo;

class CSetupDialog : public CDialog {
    DECLARE_DYNAMIC(CSetupDialog)
    DECLARE_MESSAGE_MAP()
public:
    CSetupDialog(CSetupInfo& settings, CWnd* pParentWnd = nullptr);
    ~CSetupDialog() override;
    CSetupDialog(const CSetupDialog&) = delete;
    CSetupDialog& operator=(const CSetupDialog&) = delete;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;

protected:
    void OnWidthClicked();
    void OnHeightClicked();
    void OnFolderClicked();
    void OnSplitClicked();
    void OnMailDialogClicked();
    void OnShowCharMarkerClicked();
    void OnBrowse();
    void OnChooseFont();

private:
    // Enables an edit with its check box; a newly ticked box hands its edit
    // the focus with the whole text selected.
    void FollowCheckBox(int checkId, int editId, bool focusWhenTicked);
    void UpdateUnitLabels();
    void FitUnitLabels();
    void UpdateFolderControls();
    void UpdateMailDialogRule();
    void ShowFontText();
    void GiveSignatureFont(HFONT font);
    // Deletes the font object this dialog made, if any.
    void DropOwnFont();
    bool Ticked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
    BOOL TickedFlag(int id) const { return Ticked(id) ? TRUE : FALSE; }
    int NumberOf(int id) const;

    CSetupInfo& m_settings;
    // A font was chosen since the dialog opened.
    BOOL FontChanged = FALSE;
    // The body font being edited: a copy of the record's on opening, then the
    // last one chosen.
    LOGFONT m_workingFont{};
    // The font object that goes with it: the record's own (borrowed) until a
    // font is chosen, then one this dialog made and owns until OK hands it to
    // the record.
    HFONT m_workingFontObject = nullptr;
    // The unit labels' own font, when the dialog font is too wide for them.
    HFONT m_unitFont = nullptr;
    CEdit m_widthEdit;
    CEdit m_heightEdit;
    CButton m_widthCheck;
    CButton m_heightCheck;
    CSliderCtrl m_quality;
};

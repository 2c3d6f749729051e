// CImageFactorDlgBar: the resize bar, a dialog bar on template 128 in the
// main frame's rebar. It adds tool tips and status-bar prompts for its
// controls; the main frame handles the controls' events and fills them from
// the settings.
#pragma once

#include "DialogBar.h"
#include "ui/common/ControlPrompts.h"

class CImageFactorDlgBar : public CDialogBar {
    DECLARE_DYNAMIC(CImageFactorDlgBar)
public:
    // Creates the bar from the template; only then the tool tips of its
    // controls. Returns the dialog bar's result.
    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) override;
    // Relays the message to the tool tips and, while the mouse is over the
    // visible bar, shows the prompt of the control under it in the frame's
    // message pane.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CControlPrompts m_prompts;
};

// CDialogBar: a control bar made from a child dialog template. Its controls'
// notifications go to the owner (the frame), their commands are enabled by
// the frame's update handlers, and Tab moves between them.
#pragma once

#include "ControlBar.h"

class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
    DECLARE_MESSAGE_MAP()
public:
    CDialogBar();
    virtual BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHandler) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoPaint(CDC*) override {}
    CSize m_sizeDefault;
};

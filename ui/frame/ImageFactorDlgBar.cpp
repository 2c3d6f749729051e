#include "ui/frame/ImageFactorDlgBar.h"

#include "FrameWnd.h"
#include "res/Resource.h"

namespace {

constexpr UINT kIdleMessage = AFX_IDS_IDLEMESSAGE;
constexpr UINT kNoControlId = 0xFFFF;

struct ControlTip {
    int id;
    const char* text;
};
const ControlTip kTips[] = {
    {IDC_WIDTH_CHECK, "幅を指定"},
    {IDC_WIDTH_EDIT, "リサイズする幅"},
    {IDC_HEIGHT_CHECK, "高さを指定"},
    {IDC_HEIGHT_EDIT, "リサイズする高さ"},
    {IDC_QUALITY_EDIT, "画質を指定"},
    {IDC_QUALITY_SPIN, "画質を指定"},
    {IDC_ORIGINAL_CHECK, "オリジナルのまま添付"},
};

} // namespace

IMPLEMENT_DYNAMIC(CImageFactorDlgBar, CDialogBar)

BOOL CImageFactorDlgBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
    const BOOL created = CDialogBar::Create(pParentWnd, nIDTemplate, nStyle, nID);
    if (created && m_toolTip.Create(this, 0)) {
        for (const ControlTip& tip : kTips)
            if (CWnd* control = GetDlgItem(tip.id))
                m_toolTip.AddTool(control, tip.text);
    }
    return created;
}

UINT CImageFactorDlgBar::PromptIdAt(POINT client) const {
    // Disabled controls count too: the width and height edits keep their
    // prompts while greyed.
    HWND child = ::ChildWindowFromPointEx(m_hWnd, client, CWP_SKIPINVISIBLE);
    if (child == nullptr || child == m_hWnd)
        return kIdleMessage;
    const UINT id = static_cast<UINT>(::GetDlgCtrlID(child)) & 0xFFFF;
    return id == kNoControlId ? kIdleMessage : id;
}

BOOL CImageFactorDlgBar::PreTranslateMessage(MSG* pMsg) {
    if (m_toolTip.m_hWnd)
        m_toolTip.RelayEvent(pMsg);
    if (IsWindowVisible()) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        CRect client;
        GetClientRect(&client);
        if (client.PtInRect(cursor)) {
            if (CFrameWnd* frame = GetParentFrame())
                frame->SetMessageText(PromptIdAt(cursor));
        }
    }
    return CDialogBar::PreTranslateMessage(pMsg);
}

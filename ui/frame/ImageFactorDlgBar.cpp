/*
 * Attaches a table of control ids and texts to the bar once the dialog bar exists, then hands each
 * message to those prompts before the base class, which may consume it, gets to translate it.
 */
#include "ui/frame/ImageFactorDlgBar.h"

#include "res/Resource.h"

namespace {

const ControlToolTip kTips[] = {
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
    if (created)
        m_prompts.Create(this, kTips);
    return created;
}

BOOL CImageFactorDlgBar::PreTranslateMessage(MSG* pMsg) {
    m_prompts.Relay(pMsg);
    return CDialogBar::PreTranslateMessage(pMsg);
}

/*
 * Feeds window messages to a tool tip control and keeps the frame's message pane in step with the
 * control under the cursor. Create must come first, because it stores the window that Relay tests
 * the cursor against. Relay gets an id from PromptIdAt and sends it to the pane only when it
 * differs from the last one shown.
 */
#include "ui/common/ControlPrompts.h"

#include "FrameWnd.h"

namespace {
constexpr UINT kNoControlId = 0xFFFF;
} // namespace

BOOL CControlPrompts::Create(CWnd* window, const ControlToolTip* tips, size_t count) {
    m_window = window;
    if (!m_toolTip.Create(window, 0))
        return FALSE;
    for (size_t i = 0; i < count; ++i)
        if (CWnd* control = window->GetDlgItem(tips[i].id))
            m_toolTip.AddTool(control, tips[i].text);
    return TRUE;
}

UINT CControlPrompts::PromptIdAt(HWND window, POINT client) {
    HWND child = ::ChildWindowFromPointEx(window, client, CWP_SKIPINVISIBLE);
    if (child == nullptr || child == window)
        return AFX_IDS_IDLEMESSAGE;
    // The mask turns an id of -1 into 0xFFFF, which the next line treats as no id.
    const UINT id = static_cast<UINT>(::GetDlgCtrlID(child)) & 0xFFFF;
    return id == 0 || id == kNoControlId ? AFX_IDS_IDLEMESSAGE : id;
}

void CControlPrompts::Relay(MSG* pMsg) {
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.RelayEvent(pMsg);
    if (m_window == nullptr || !m_window->IsWindowVisible())
        return;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    m_window->ScreenToClient(&cursor);
    CRect client;
    m_window->GetClientRect(&client);
    if (!client.PtInRect(cursor)) {
        // Forgetting the last id lets the same prompt be sent again when the mouse returns.
        m_shown = 0;
        return;
    }
    const UINT id = PromptIdAt(m_window->m_hWnd, cursor);
    if (id == m_shown)
        return;
    if (CFrameWnd* frame = m_window->GetParentFrame()) {
        frame->SetMessageText(id);
        m_shown = id;
    }
}

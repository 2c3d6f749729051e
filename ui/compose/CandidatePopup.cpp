/*
 * Hosts the candidate list in a pop-up window and turns keys, clicks and hovering into calls on
 * the edit it belongs to. CreateFor comes first, because the key and mouse handlers work through
 * the edit it stores. The edit passes keys to HandleKey while the list is visible, and the list
 * box reports its mouse messages here. A choice by either route ends in the edit's
 * ChooseCandidate.
 */
#include "ui/compose/CandidatePopup.h"

#include "MessageMapEntries.h"
#include "ui/common/UiMessages.h"
#include "ui/compose/HistoryEdit.h"

MESSAGE_MAP(CCandidatePopup, CWnd){
    On::Size<&CCandidatePopup::OnSize>(),
    On::CtlColor<&CCandidatePopup::OnCtlColor>(),
    On::Message<&CCandidatePopup::OnCandidateMouse>(WM_CANDIDATE_MOUSE),
    On::Message<&CCandidatePopup::OnCandidateHover>(WM_CANDIDATE_HOVER),
    On::Message<&CCandidatePopup::OnMouseActivate>(WM_MOUSEACTIVATE),
};

// Created on the first call and then shared, so no single pop-up may delete it.
HBRUSH CCandidatePopup::SharedBrush() {
    static HBRUSH brush = ::CreateSolidBrush(kBackground);
    return brush;
}

BOOL CCandidatePopup::CreateFor(CHistoryEdit* edit) {
    m_edit = edit;
    static LPCTSTR className =
        AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                            static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    CWnd* parent = edit->GetParent();
    // Never activated: a click in the list leaves the field focused and its
    // window active, so the list is still there when the click lands.
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, className, "", WS_POPUP | WS_BORDER,
                  CRect(0, 0, 1, 1), parent, 0))
        return FALSE;
    if (!m_listBox.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_SORT, CRect(0, 0, 1, 1), this,
                          kListId)) {
        DestroyWindow();
        return FALSE;
    }
    m_listBox.m_flags = CLB_FORWARDCLICKS | CLB_FORWARDMOVES;
    m_listBox.SetOwner(this);
    if (parent)
        m_listBox.SetFont(parent->GetFont(), FALSE);
    m_listBox.ModifyStyleEx(0, WS_EX_TRANSPARENT);
    m_listBox.SetBrush(SharedBrush(), kBackground);
    // Read after SetFont, because the font decides the row height. The edit sizes the pop-up with
    // this value, and hovering divides by it.
    m_itemHeight = m_listBox.GetItemHeight(0);
    SetOwner(edit);
    return TRUE;
}

void CCandidatePopup::OnSize(UINT, int cx, int cy) {
    // A size message can arrive while the pop-up is being created, before the list box exists.
    if (m_listBox.GetSafeHwnd())
        m_listBox.MoveWindow(0, 0, cx, cy);
}

HBRUSH CCandidatePopup::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    HBRUSH brush = CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
    if (pWnd && pWnd->GetSafeHwnd() == m_listBox.GetSafeHwnd())
        pDC->SetBkColor(kBackground);
    return brush;
}

// A click in the list leaves the subject field's window active and focused:
// the list is chosen from, never typed into.
LRESULT CCandidatePopup::OnMouseActivate(WPARAM, LPARAM) {
    return MA_NOACTIVATE;
}

bool CCandidatePopup::HandleKey(UINT key, bool control) {
    const int count = m_listBox.GetCount();
    const int selected = m_listBox.GetCurSel();
    switch (key) {
    case VK_DOWN:
        if (selected < 0)
            m_listBox.SetCurSel(0);
        else if (selected + 1 < count)
            m_listBox.SetCurSel(selected + 1);
        // Consumed even at the last row, so the key does not also move the caret in the field.
        return true;
    case VK_UP:
        if (selected > 0)
            m_listBox.SetCurSel(selected - 1);
        return true;
    case VK_ESCAPE:
        m_edit->HideCandidates();
        // Closing the list does not consume Escape; the edit goes on to handle it.
        return false;
    default:
        break;
    }
    // With no row selected, Enter is left to the field, which can then notify its owner of the
    // typed text.
    if (selected < 0)
        return false;
    CString text;
    // Fetched before any deletion, since the edit finds the stored candidate by its text and not
    // by its row.
    m_listBox.GetText(selected, text);
    if (key == VK_RETURN) {
        m_edit->ChooseCandidate(text);
        return true;
    }
    if (key == VK_DELETE && control) {
        m_listBox.DeleteString(static_cast<UINT>(selected));
        m_edit->RemoveCandidate(text);
        // The row that moves into the gap is selected, or else the new last one: deleting row 2 of
        // rows 0 to 2 leaves two rows and selects row 1.
        const int left = m_listBox.GetCount();
        if (left == 0)
            m_edit->HideCandidates();
        else
            m_listBox.SetCurSel(selected < left ? selected : left - 1);
    }
    return false;
}

LRESULT CCandidatePopup::OnCandidateMouse(WPARAM, LPARAM lParam) {
    m_edit->SetFocus();
    // The press has already moved the selection; the choice waits for the left button's release.
    if (lParam != WM_LBUTTONUP)
        return 0;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    m_listBox.ScreenToClient(&cursor);
    CRect client;
    m_listBox.GetClientRect(&client);
    const int selected = m_listBox.GetCurSel();
    if (!client.PtInRect(cursor) || selected < 0)
        return 0;
    CRect item;
    m_listBox.GetItemRect(selected, &item);
    // A selection can exist while the cursor is over the blank space below the last row, so the
    // release must also fall inside the selected item.
    if (!item.PtInRect(cursor))
        return 0;
    CString text;
    m_listBox.GetText(selected, text);
    m_edit->ChooseCandidate(text);
    return 0;
}

LRESULT CCandidatePopup::OnCandidateHover(WPARAM, LPARAM) {
    if (m_itemHeight <= 0)
        return 0;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    m_listBox.ScreenToClient(&cursor);
    // The row comes from the cursor's height: with top row 3, 12-pixel rows and y = 30, the index
    // is 3 + 30 / 12 = 5. The bounds test below ignores positions past the last row.
    const int index = m_listBox.GetTopIndex() + cursor.y / m_itemHeight;
    if (index >= 0 && index < m_listBox.GetCount() && index != m_listBox.GetCurSel())
        m_listBox.SetCurSel(index);
    return 0;
}

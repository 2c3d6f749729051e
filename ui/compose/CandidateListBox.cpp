/*
 * Lets the list box handle buttons, scrolling and mouse moves itself, then reports them to its
 * owner if the matching bit of m_flags is set. Because Default runs first, the owner finds the
 * selection and scroll position already updated when the report arrives. Reports are sent, not
 * posted, so the owner's handler finishes before the list box continues.
 */
#include "ui/compose/CandidateListBox.h"

#include "MessageMapEntries.h"
#include "ui/common/UiMessages.h"

MESSAGE_MAP(CCandidateListBox, CListBox){
    On::Message<&CCandidateListBox::OnButton>(WM_LBUTTONDOWN),
    On::Message<&CCandidateListBox::OnButton>(WM_LBUTTONUP),
    On::Message<&CCandidateListBox::OnButton>(WM_RBUTTONDOWN),
    On::Message<&CCandidateListBox::OnButton>(WM_RBUTTONUP),
    On::Message<&CCandidateListBox::OnButton>(WM_MBUTTONDOWN),
    On::Message<&CCandidateListBox::OnButton>(WM_MBUTTONUP),
    On::VScroll<&CCandidateListBox::OnVScroll>(),
    On::MouseMove<&CCandidateListBox::OnMouseMove>(),
    On::ReflectedCtlColor<&CCandidateListBox::CtlColor>(),
};

void CCandidateListBox::Report(UINT message, LPARAM what) {
    if (CWnd* owner = GetOwner())
        owner->SendMessage(message, static_cast<WPARAM>(GetDlgCtrlID()), what);
}

LRESULT CCandidateListBox::OnButton(WPARAM, LPARAM) {
    // One handler serves six button messages, so the number to report is taken from the message
    // being dispatched.
    const MSG* current = GetCurrentMessage();
    const UINT message = current ? current->message : 0;
    const LRESULT result = Default();
    if (m_flags & CLB_FORWARDCLICKS)
        Report(WM_CANDIDATE_MOUSE, static_cast<LPARAM>(message));
    return result;
}

void CCandidateListBox::OnVScroll(UINT, UINT, CWnd*) {
    Default();
    if (m_flags & CLB_FORWARDCLICKS)
        Report(WM_CANDIDATE_MOUSE, WM_VSCROLL);
}

void CCandidateListBox::OnMouseMove(UINT, CPoint) {
    Default();
    if (m_flags & CLB_FORWARDMOVES)
        Report(WM_CANDIDATE_HOVER, WM_MOUSEMOVE);
}

HBRUSH CCandidateListBox::CtlColor(CDC* pDC, UINT) {
    if (!m_brush)
        return nullptr;
    // The text background takes the colour given with the brush, so that rows and empty space can
    // match.
    pDC->SetBkColor(m_color);
    pDC->SetTextColor(RGB(0, 0, 0));
    return m_brush;
}

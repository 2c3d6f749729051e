/*
 * Remembers earlier texts of an edit and offers the matching ones in a pop-up as the user types.
 * m_candidates runs from oldest to newest: AddCandidate appends, and SaveCandidates drops the
 * oldest beyond its maximum. OnChange and PreTranslateMessage open the list, and the pop-up calls
 * back into ChooseCandidate and RemoveCandidate. Leaving the field stores text changed since it
 * gained the focus. m_enabled governs both remembering and showing.
 */
#include "ui/compose/HistoryEdit.h"

#include "FrameWnd.h"
#include "MessageMapEntries.h"
#include "Profile.h"
#include "TextCodec.h"
#include "WinApp.h"
#include "settings/ProfileUtil.h"
#include "ui/common/UiMessages.h"

#include <string_view>

namespace {

constexpr const char* kDeleteHint = "Ctrl+Delete で選択中の文字列を削除できます。";
constexpr const char* kSwitchHint = "Ctrl+ENDで候補リストの有効・無効を反転することができます。";
// Candidates are read into a 256-character buffer.
constexpr int kMaximumCandidate = 256;
constexpr int kHintPeriod = 50;

} // namespace

// Static, so every field advances the same count and the hints are spaced across all of them
// together.
int CHistoryEdit::s_hintCounter = 0;

MESSAGE_MAP(CHistoryEdit, CFilterEdit){
    On::ReflectedControl<&CHistoryEdit::OnChange>(EN_CHANGE),
    On::SetFocus<&CHistoryEdit::OnSetFocus>(),
    On::KillFocus<&CHistoryEdit::OnKillFocus>(),
    On::Size<&CHistoryEdit::OnSize>(),
    On::Move<&CHistoryEdit::OnMove>(),
};

CHistoryEdit::CHistoryEdit() = default;

CHistoryEdit::~CHistoryEdit() {
    // The window is destroyed here, while the pop-up object is still whole.
    if (m_popup && m_popup->GetSafeHwnd())
        m_popup->DestroyWindow();
}

void CHistoryEdit::PreSubclassWindow() {
    CFilterEdit::PreSubclassWindow();
    // The pop-up is built once the edit has a window, because CreateFor needs the edit's parent; a
    // second call keeps the existing one.
    if (m_popup)
        return;
    // Without its pop-up the field works as a plain edit.
    auto popup = std::make_unique<CCandidatePopup>();
    if (popup->CreateFor(this))
        m_popup = std::move(popup);
}

bool CHistoryEdit::Equal(const CString& a, const CString& b) const {
    return (m_flags & HES_NOCASE) ? a.CompareNoCase(b) == 0 : a.Compare(b) == 0;
}

// Compares whole characters, so a prefix never ends inside a multi-byte
// character and letters of every script fold their case.
bool CHistoryEdit::MatchesPrefix(const CString& candidate, const CString& prefix, bool noCase) {
    const std::string_view c(candidate.GetString(), static_cast<size_t>(candidate.GetLength()));
    const std::string_view p(prefix.GetString(), static_cast<size_t>(prefix.GetLength()));
    if (c.size() < p.size())
        return false;
    if (!noCase)
        return c.substr(0, p.size()) == p;
    // The two indexes advance separately, because the cases of a letter can take different numbers
    // of bytes in UTF-8.
    size_t i = 0, j = 0;
    while (j < p.size()) {
        if (i >= c.size())
            return false;
        if (FoldCase(DecodeUtf8(c, i)) != FoldCase(DecodeUtf8(p, j)))
            return false;
    }
    return true;
}

void CHistoryEdit::LoadCandidates(const char* file, const char* section) {
    // Must be read first: AddCandidate ignores text while m_enabled is false, so a switched-off
    // section loads nothing.
    m_enabled = ReadProfileNumber(section, "Enable", 1, file) != 0;
    for (int i = 1;; ++i) {
        CString key, value;
        key.Format("%d", i);
        ReadProfileText(section, key, "", value, kMaximumCandidate, file);
        // The first empty value ends the list, so the numbering must have no gaps: with keys 1, 2
        // and 4, only 1 and 2 are loaded.
        if (value.IsEmpty())
            break;
        AddCandidate(value);
    }
    // AddCandidate set the flag for each entry, but loading is not a change that needs saving.
    m_changed = false;
}

void CHistoryEdit::SaveCandidates(const char* file, const char* section, int maximum) {
    // The section is cleared before it is rewritten, so removed entries and higher old numbers do
    // not linger. Without a change it is left alone, which also keeps the stored entries when
    // loading skipped them.
    if (m_changed) {
        ::WritePrivateProfileString(section, nullptr, nullptr, file);
        const INT_PTR count = m_candidates.GetSize();
        // With 25 candidates and a maximum of 20, first is 5, and entries 5 to 24 are written as
        // keys 1 to 20.
        const INT_PTR first = count > maximum ? count - maximum : 0;
        for (INT_PTR i = first; i < count; ++i) {
            CString key;
            key.Format("%d", static_cast<int>(i - first + 1));
            ::WritePrivateProfileString(section, key, m_candidates[i], file);
        }
        m_changed = false;
    }
    // Comes after the rewrite, because clearing the section removes "Enable" as well. A missing
    // value reads as 1, so only the switched-off state has to be written each time.
    if (!m_enabled) {
        ::WritePrivateProfileString(section, "Enable", "0", file);
    } else if (ReadProfileNumber(section, "Enable", 1, file) == 0) {
        // Switched on again without a new candidate (the section was not
        // rewritten): the stored "0" must not survive, or the next start would
        // load no candidates.
        ::WritePrivateProfileString(section, "Enable", "1", file);
    }
}

void CHistoryEdit::AddCandidate(const CString& text) {
    if (!m_enabled || text.IsEmpty())
        return;
    for (INT_PTR i = 0; i < m_candidates.GetSize(); ++i) {
        if (Equal(m_candidates[i], text)) {
            // A repeated text moves to the newest end, which protects it from being dropped on
            // saving. Under HES_NOCASE the latest spelling replaces the earlier one.
            m_candidates.RemoveAt(i);
            break;
        }
    }
    m_candidates.Add(text);
    m_changed = true;
}

void CHistoryEdit::RemoveCandidate(const CString& text) {
    if (!m_enabled || text.IsEmpty())
        return;
    for (INT_PTR i = 0; i < m_candidates.GetSize(); ++i) {
        if (Equal(m_candidates[i], text)) {
            m_candidates.RemoveAt(i);
            // Set only when something was really removed, so an unknown text causes no rewrite.
            m_changed = true;
            return;
        }
    }
}

void CHistoryEdit::ShowCandidates(bool showAllWhenEmpty, bool selectFirst, bool showAll) {
    if (!m_enabled || !m_popup || !IsWindowVisible() || (GetStyle() & ES_READONLY))
        return;
    CCandidateListBox& list = m_popup->m_listBox;
    list.ResetContent();
    CString text;
    GetWindowText(text);
    const bool noCase = (m_flags & HES_NOCASE) != 0;
    for (INT_PTR i = 0; i < m_candidates.GetSize(); ++i) {
        const CString& candidate = m_candidates[i];
        // showAll ignores the field's text. Otherwise an empty field lists everything or nothing
        // according to showAllWhenEmpty, and a filled one lists the candidates that begin with its
        // text. The list box sorts its rows, so a row number is not an index into m_candidates.
        if (showAll || (text.IsEmpty() ? showAllWhenEmpty : MatchesPrefix(candidate, text, noCase)))
            list.AddString(candidate);
    }
    const int count = list.GetCount();
    if (count == 0) {
        HideCandidates();
    } else {
        CRect edit;
        GetWindowRect(&edit);
        int width = edit.Width();
        // A vertical scroll bar appears beyond the maximum number of rows; the extra width keeps
        // it from covering the text.
        if (count > CCandidatePopup::kMaximumRows)
            width += ::GetSystemMetrics(SM_CXVSCROLL);
        const int rows =
            count < CCandidatePopup::kMaximumRows ? count : CCandidatePopup::kMaximumRows;
        // With 14 matches, 16-pixel rows and 1-pixel borders, the height is 10 * 16 + 2 = 162.
        const int height = rows * m_popup->m_itemHeight + 2 * ::GetSystemMetrics(SM_CYBORDER);
        m_popup->EnableWindow(TRUE);
        m_suppressList = false;
        StepHint(kDeleteHint);
        if (selectFirst)
            list.SetCurSel(0);
        // Shown without activation: the field keeps the focus and its window stays active.
        m_popup->SetWindowPos(nullptr, edit.left, edit.bottom, width, height,
                              SWP_SHOWWINDOW | SWP_NOACTIVATE);
        ::SetWindowPos(m_popup->m_hWnd, HWND_TOP, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    SetFocus();
}

void CHistoryEdit::HideCandidates() {
    if (m_popup && m_popup->GetSafeHwnd())
        m_popup->ShowWindow(SW_HIDE);
}

// After a choice, typing does not reopen the list until the field gains the focus again or
// ShowCandidates has shown matches, for instance after the Down key. The owner is told with lParam
// 0, the same value as for a plain Enter.
void CHistoryEdit::ChooseCandidate(const CString& text) {
    // Set before the text: the change it raises must not open the list again.
    m_suppressList = true;
    SetWindowText(text);
    HideCandidates();
    if (CWnd* owner = GetOwner())
        owner->SendMessage(WM_HISTORYEDIT_ENTER, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}

bool CHistoryEdit::IsCandidateListVisible() const {
    return m_popup && m_popup->GetSafeHwnd() && m_popup->IsWindowVisible();
}

HWND CHistoryEdit::GetCandidateListWindow() const {
    return m_popup ? m_popup->m_listBox.GetSafeHwnd() : nullptr;
}

HWND CHistoryEdit::GetCandidatePopupWindow() const {
    return m_popup ? m_popup->GetSafeHwnd() : nullptr;
}

BOOL CHistoryEdit::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd) {
        const UINT key = static_cast<UINT>(pMsg->wParam);
        const bool control = ::GetKeyState(VK_CONTROL) < 0;
        // The visible list gets each key first; a key it does not consume continues through the
        // checks below and on to CFilterEdit.
        if (IsCandidateListVisible()) {
            if (m_popup->HandleKey(key, control))
                return TRUE;
        } else if (m_enabled && key == VK_DOWN) {
            ShowCandidates(true, true, false);
            // Down is consumed even when nothing matched and no list opened.
            return TRUE;
        }
        // The switch does not consume the key, so the edit still receives Ctrl+End.
        if (key == VK_END && control) {
            m_enabled = !m_enabled;
            if (m_enabled)
                ShowCandidates(true, true, false);
            else
                HideCandidates();
        }
    }
    return CFilterEdit::PreTranslateMessage(pMsg);
}

BOOL CHistoryEdit::OnChange() {
    // The focus test keeps text set by the program from opening a list while the user is working
    // elsewhere.
    if (m_enabled && !m_suppressList && ::GetFocus() == m_hWnd)
        ShowCandidates(false, false, false);
    m_modified = true;
    return FALSE; // the parent sees the change too
}

void CHistoryEdit::OnSetFocus(CWnd* pOldWnd) {
    CFilterEdit::OnSetFocus(pOldWnd);
    if (!IsWindowVisible())
        return;
    StepHint(kSwitchHint);
    // Only changes made from here on count, so merely passing through the field does not store its
    // text again.
    m_modified = false;
    m_suppressList = false;
}

void CHistoryEdit::OnKillFocus(CWnd* pNewWnd) {
    CFilterEdit::OnKillFocus(pNewWnd);
    const HWND next = pNewWnd ? pNewWnd->GetSafeHwnd() : nullptr;
    const HWND popup = GetCandidatePopupWindow();
    // The pop-up and the list inside it count as the field: focus moving there
    // while the user clicks in the list keeps the list open.
    const bool intoList = next && popup && (next == popup || ::IsChild(popup, next));
    if (IsWindowVisible() && m_enabled && next != m_hWnd && !intoList) {
        if (m_modified) {
            CString text;
            GetWindowText(text);
            AddCandidate(text);
        }
        HideCandidates();
    }
    // The idle text is restored only if this field's last hint step showed a hint, which leaves
    // other messages in the pane alone.
    if (m_tipShown) {
        ShowIdleText();
        m_tipShown = false;
    }
}

void CHistoryEdit::OnSize(UINT nType, int cx, int cy) {
    // The pop-up was placed by screen coordinates and does not follow the field, so it is closed
    // when the field is resized or moved.
    if (IsCandidateListVisible())
        HideCandidates();
    CFilterEdit::OnSize(nType, cx, cy);
}

void CHistoryEdit::OnMove(int, int) {
    if (IsCandidateListVisible())
        HideCandidates();
    Default();
}

void CHistoryEdit::StepHint(const char* text) {
    // A hint appears when the count is 0, then the next 49 calls only advance it: one call in 50
    // shows its text.
    m_tipShown = s_hintCounter == 0;
    if (m_tipShown)
        ShowStatusText(text);
    s_hintCounter = (s_hintCounter + 1) % kHintPeriod;
}

void CHistoryEdit::ShowStatusText(const char* text) {
    // The cast gives null when there is no main window or it is not a frame, and the text is then
    // skipped.
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        frame->SetMessageText(text);
}

void CHistoryEdit::ShowIdleText() {
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        frame->SetMessageText(static_cast<UINT>(AFX_IDS_IDLEMESSAGE));
}

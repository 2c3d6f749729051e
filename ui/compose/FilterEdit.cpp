/*
 * Filters what is typed or pasted into an edit, and offers Enter and other key presses to the
 * owner before the edit sees them. OnChar and OnPaste both judge characters with PassesFilter
 * under the same m_flags. The two static functions depend only on their arguments; the handlers
 * supply the field's text and selection.
 */
#include "ui/compose/FilterEdit.h"

#include "MessageMapEntries.h"
#include "ui/common/UiMessages.h"

#include <cstring>

MESSAGE_MAP(CFilterEdit, CEdit){
    On::Char<&CFilterEdit::OnChar>(),
    On::Message<&CFilterEdit::OnPaste>(WM_PASTE),
};

bool CFilterEdit::PassesFilter(DWORD flags, unsigned c, const CString& text, int selectionStart) {
    // Control codes pass under every filter, because Backspace and shortcuts such as Ctrl+C and
    // Ctrl+V also arrive as characters below 32.
    if (c < 32)
        return true;
    const bool ascii = c < 128;
    if (flags & HES_NUMBER) {
        if (c >= '0' && c <= '9')
            return true;
        // With "12" in the field, a minus passes at position 0 but not at position 1.
        if (c == '-')
            return (flags & HES_MINUS) && selectionStart == 0 && text.Find('-') < 0;
        if (c == '.')
            return (flags & HES_DECIMAL) && text.Find('.') < 0;
        return false;
    }
    if (flags & HES_ALNUM)
        return ascii &&
               ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    return true;
}

CString CFilterEdit::FilteredPaste(DWORD flags, const CString& text, int selectionStart,
                                   int selectionEnd, const CString& clipboard, int& caret) {
    CString inserted;
    for (int i = 0; i < clipboard.GetLength(); ++i) {
        const auto c = static_cast<unsigned char>(clipboard[i]);
        if (PassesFilter(flags, c, text, selectionStart))
            inserted += static_cast<char>(c);
    }
    // Under HES_NUMBER, pasting "a56" over positions 1 to 3 of "1234" inserts "56", giving "1564"
    // with the caret at 3.
    caret = selectionStart + inserted.GetLength();
    return text.Left(selectionStart) + inserted + text.Mid(selectionEnd);
}

void CFilterEdit::OnChar(UINT nChar, UINT, UINT) {
    CString text;
    GetWindowText(text);
    int start = 0, end = 0;
    GetSel(start, end);
    // A rejected character is dropped simply by not calling Default.
    if (PassesFilter(m_flags, nChar, text, start))
        Default();
}

LRESULT CFilterEdit::OnPaste(WPARAM, LPARAM) {
    // A field without a filter keeps the edit's own paste, and the clipboard is not opened for it
    // here.
    if (!(m_flags & (HES_NUMBER | HES_ALNUM)) || !::OpenClipboard(m_hWnd))
        return Default();
    CString clipboard;
    bool haveText = false;
    if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
        if (const auto* bytes = static_cast<const char*>(::GlobalLock(data))) {
            // Copied while the memory is locked, since the pointer must not be used after the
            // unlock.
            clipboard = bytes;
            haveText = true;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    if (!haveText)
        return 0;
    CString text;
    GetWindowText(text);
    int start = 0, end = 0;
    GetSel(start, end);
    int caret = 0;
    SetWindowText(FilteredPaste(m_flags, text, start, end, clipboard, caret));
    // Replacing the whole text resets the caret, so it is put back after the inserted part.
    SetSel(caret, caret);
    return 0;
}

BOOL CFilterEdit::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd) {
        CWnd* owner = GetOwner();
        const WPARAM id = static_cast<WPARAM>(GetDlgCtrlID());
        // When both notify flags are set, Enter is reported only as WM_HISTORYEDIT_ENTER.
        if ((m_flags & HES_NOTIFYENTER) && pMsg->wParam == VK_RETURN) {
            LPARAM keys = 0;
            // A negative state means the key is down; Ctrl+Shift+Enter sends 0x10001.
            if (::GetKeyState(VK_SHIFT) < 0)
                keys |= 0x10000;
            if (::GetKeyState(VK_CONTROL) < 0)
                keys |= 1;
            if (owner && owner->SendMessage(WM_HISTORYEDIT_ENTER, id, keys) != 0)
                return TRUE;
        } else if (m_flags & HES_NOTIFYKEYS) {
            if (owner && owner->SendMessage(WM_HISTORYEDIT_KEYDOWN, id,
                                            static_cast<LPARAM>(pMsg->wParam)) != 0)
                return TRUE;
        }
    }
    return CEdit::PreTranslateMessage(pMsg);
}

// CFilterEdit: an edit control with optional character filters (digits with
// sign and point, or letters and digits) for typed and pasted text, and
// notifications to its owner for Enter and other key presses.
#pragma once

#include "Controls.h"

#define HES_NUMBER 0x1
#define HES_MINUS 0x2
#define HES_DECIMAL 0x4
#define HES_ALNUM 0x8
#define HES_NOCASE 0x10
#define HES_NOTIFYENTER 0x10000000
#define HES_NOTIFYKEYS 0x20000000

class CFilterEdit : public CEdit {
    DECLARE_MESSAGE_MAP()
public:
    DWORD m_flags = 0;

    void SetFlags(DWORD flags) { m_flags = flags; }
    DWORD GetFlags() const { return m_flags; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Whether character c may go into a field holding text with the selection
    // starting at selectionStart.
    static bool PassesFilter(DWORD flags, unsigned c, const CString& text, int selectionStart);
    // The field's text after pasting clipboard text over the selection
    // [selectionStart, selectionEnd); caret receives the end of the inserted part.
    static CString FilteredPaste(DWORD flags, const CString& text, int selectionStart,
                                 int selectionEnd, const CString& clipboard, int& caret);

protected:
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    LRESULT OnPaste(WPARAM wParam, LPARAM lParam);
};

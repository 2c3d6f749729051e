// CCandidatePopup: the borderless pop-up under the subject field that hosts the
// candidate list. It never takes activation, so the field keeps the focus while
// the user clicks or scrolls in the list; a click on an item chooses it.
#pragma once

#include "ui/compose/CandidateListBox.h"

class CHistoryEdit;

class CCandidatePopup : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    enum { kListId = 100, kMaximumRows = 10 };

    // Creates the hidden pop-up and its list for the edit (the pop-up's owner).
    BOOL CreateFor(CHistoryEdit* edit);
    // Key handling while the list is shown; true when the key is consumed.
    bool HandleKey(UINT key, bool control);

    CCandidateListBox m_listBox;
    int m_itemHeight = 0;

    // The candidate background, shared by every pop-up.
    static HBRUSH SharedBrush();
    static constexpr COLORREF kBackground = RGB(255, 255, 200);

protected:
    void OnSize(UINT nType, int cx, int cy);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    LRESULT OnCandidateMouse(WPARAM wParam, LPARAM lParam);
    LRESULT OnCandidateHover(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseActivate(WPARAM wParam, LPARAM lParam);

private:
    CHistoryEdit* m_edit = nullptr;
};

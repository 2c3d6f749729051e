// CCandidateListBox: the list box filling the candidate pop-up. It paints in
// the candidate colours and reports button presses, releases, scrolling and
// mouse moves to its owner, the pop-up.
#pragma once

#include "Controls.h"

#define CLB_FORWARDCLICKS 0x40000000
#define CLB_FORWARDMOVES 0x80000000

class CCandidateListBox : public CListBox {
    DECLARE_MESSAGE_MAP()
public:
    DWORD m_flags = 0;
    void SetBrush(HBRUSH brush, COLORREF color) {
        m_brush = brush;
        m_color = color;
    }

protected:
    LRESULT OnButton(WPARAM wParam, LPARAM lParam);
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnMouseMove(UINT nFlags, CPoint point);
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

private:
    void Report(UINT message, LPARAM what);
    HBRUSH m_brush = nullptr;
    COLORREF m_color = RGB(255, 255, 255);
};

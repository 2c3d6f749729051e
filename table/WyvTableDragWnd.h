// CWyvTableDragWnd: the small pop-up that carries a dragged header cell's text.
// It slides out of the header when the drag starts, follows the cursor along
// the header and slides back into place when the header is dropped.
#pragma once

#include "MessageMapEntries.h"
#include "Wnd.h"
#include "table/WyvTableCell.h"

class CWyvTableCtrl;

class CWyvTableDragWnd : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    // Creates the window over the header cell (screen rectangle) and slides it
    // out: up for a column, left for a row. FALSE when it cannot be made.
    BOOL Create(CWyvTableCtrl* pTable, const CWyvTableCell* pCell, const RECT& rect, BOOL bColumn);
    // Centres the window on the cursor along the axis the drag follows.
    void FollowCursor();
    // Slides back, ending with its top-left corner at ptScreen.
    void SlideTo(POINT ptScreen);

protected:
    void OnPaint();
    // Moves to a screen position and repaints the top-level window at once.
    void MoveAndShow(int x, int y);

    CWyvTableCtrl* m_pTable = nullptr;
    const CWyvTableCell* m_pCell = nullptr;
    BOOL m_bColumn = TRUE;
    POINT m_ptPos{0, 0};
    int m_nWidth = 0;
    int m_nHeight = 0;
};

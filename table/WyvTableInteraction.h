// The table's mouse and keyboard gestures: hover tracking, border resizing,
// dragging header cells, clicks on cells and check boxes, automatic fitting and
// the arrow, Space and Delete keys. The handlers take what the window messages
// carry; the window services they need (capture, cursor, key state, timer 1,
// the drag window) are hooks that the window class supplies and that are
// simulated without a window.
#pragma once

#include "table/WyvTableModel.h"

class CWyvTableInteraction : public CWyvTableModel {
public:
    CWyvTableInteraction();
    ~CWyvTableInteraction() override;

    // WM_SETCURSOR: returns TRUE when handled (cursor set or left unchanged),
    // FALSE for default processing.
    BOOL HandleSetCursor(BOOL bForThisWindow, UINT nHitTest);
    // WM_TIMER (timer 1 ends hover tracking).
    void HandleTimer(UINT_PTR nIDEvent);
    void HandleLButtonDown(POINT pt);
    void HandleMouseMove(POINT pt);
    void HandleLButtonUp(POINT pt);
    void HandleRButtonDown(POINT pt);
    void HandleRButtonUp(POINT pt);
    void HandleLButtonDblClk(POINT pt);
    // A key going down in the table: TRUE when the key was used up.
    BOOL HandleKeyDown(UINT nVirtKey);

    int GetHitRow() const { return m_nHitRow; }
    int GetHitColumn() const { return m_nHitColumn; }
    int GetHotRow() const { return m_nHotRow; }
    int GetHotColumn() const { return m_nHotColumn; }
    BOOL IsDragging() const { return m_bDragging; }
    int GetDropPosition() const { return m_nDropPos; }
    BOOL IsOnCheckBox() const { return m_bOnCheckBox; }
    RECT GetHotRect() const { return m_rcHot; }

    // Without a window: where the cursor is (client coordinates; the screen is
    // offset by the window origin), which modifier keys are down, and whether
    // a drag window can be made.
    void SetSimulatedCursor(POINT ptClient) { m_ptSimCursor = ptClient; }
    void SetSimulatedKeys(BOOL bCtrl, BOOL bShift) {
        m_bSimCtrl = bCtrl;
        m_bSimShift = bShift;
    }
    void SetSimulatedWindowOrigin(POINT pt) { m_ptSimOrigin = pt; }
    void SetDragWindowAvailable(BOOL bAvailable) { m_bSimDragAvailable = bAvailable; }
    BOOL HasSimulatedCapture() const { return m_bSimCapture; }
    BOOL IsSimulatedTimerRunning() const { return m_bSimTimer; }
    const RECT* GetSimulatedClip() const { return m_bSimClip ? &m_rcSimClip : nullptr; }
    LPCSTR GetSimulatedCursorShape() const { return m_pszSimCursor; }

protected:
    void HitTestCursor();
    void SetHotCell(int nRow, int nCol);
    void SetHotRect(const RECT* pScreenRect);
    void SelectOnPress(BOOL bShift, BOOL bCtrl);
    void SelectOnRelease();
    void AutoFitColumn(int nCol);
    void AutoFitRow(int nRow);
    void MoveFocusUp();
    void MoveFocusDown();
    void MoveFocusLeft();
    void MoveFocusRight();
    void MoveFocusVertically(int step);
    void MoveFocusHorizontally(int step);
    // Moves the item at a display position to just after `after`; returns its
    // new position.
    template <typename T> static int MoveInOrder(CWyvTableAxis<T>& axis, int from, int after);
    void AfterRowDeleted() override;
    int FontNumberOf(int nRow, int nCol) const;

    // Window services.
    virtual void TakeFocus();
    virtual void SetMouseCapture(BOOL bCapture);
    virtual BOOL HasMouseCapture() const;
    virtual POINT GetCursorClientPos() const;
    virtual POINT ClientToScreenPoint(POINT pt) const;
    virtual void ConfineCursor(const RECT* pScreenRect);
    virtual BOOL IsKeyDown(int nVirtKey) const;
    virtual void StartHoverTimer();
    virtual void StopHoverTimer();
    virtual void SetCursorShape(LPCSTR pszCursor);
    // The size of a text in the font of a given number (0: the control font).
    virtual SIZE MeasureText(int nFont, LPCSTR pszText) const;
    virtual BOOL CreateDragWindow(const CWyvTableCell* pCell, const RECT& rcScreen, BOOL bColumn);
    virtual BOOL HasDragWindow() const;
    virtual void DragWindowFollowCursor();
    virtual void DragWindowSlideTo(POINT ptScreen);
    virtual void DestroyDragWindow();

    RECT ClientToScreenRect(RECT rc) const;

private:
    POINT m_ptSimCursor{-1, -1};
    POINT m_ptSimOrigin{0, 0};
    BOOL m_bSimCtrl = FALSE, m_bSimShift = FALSE;
    BOOL m_bSimCapture = FALSE;
    BOOL m_bSimTimer = FALSE;
    BOOL m_bSimClip = FALSE;
    RECT m_rcSimClip{0, 0, 0, 0};
    LPCSTR m_pszSimCursor = nullptr;
    BOOL m_bSimDragAvailable = TRUE;
    BOOL m_bSimDragWindow = FALSE;
};

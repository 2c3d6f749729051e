// CCmdUI: one user-interface item that shows a command (a menu item, a tool
// bar button, a status bar pane). Update handlers enable, check or label it;
// DoUpdate routes the request like the command itself.
#pragma once

#include "FrameworkApi.h"

class CCmdTarget;
class CWnd;

class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    HMENU m_hMenu = nullptr;  // the pop-up menu of a menu item
    CWnd* m_pOther = nullptr; // the bar of a button or pane
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE; // an update handler called Enable

    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);

    // Asks the target's routing for an update handler; when there is none and
    // bDisableIfNoHandler is set, the item is disabled unless some target
    // handles the command itself.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);
};

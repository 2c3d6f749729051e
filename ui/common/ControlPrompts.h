// CControlPrompts: what a window with controls shows while the mouse is over them: each
// control's tool tip, and in the frame's message pane the string whose number is the
// control's id (the idle text over the window itself and over a control without an id).
// The compose view and the resize bar each hold one and call Relay from PreTranslateMessage.
#pragma once

#include "Controls.h"

#include <cstddef>

struct ControlToolTip {
    int id;
    const char* text;
};

class CControlPrompts {
public:
    // Creates the tool tips of the window's controls; call once the controls exist.
    template <size_t N> BOOL Create(CWnd* window, const ControlToolTip (&tips)[N]) {
        return Create(window, tips, N);
    }
    BOOL Create(CWnd* window, const ControlToolTip* tips, size_t count);
    // Relays the message to the tool tips and, while the mouse is over the visible window,
    // shows the prompt of the control under it in the frame's message pane.
    void Relay(MSG* pMsg);

    // The string id of the prompt for a point of the window's client area: the id of the
    // control there, visible and greyed ones alike, else the idle text.
    static UINT PromptIdAt(HWND window, POINT client);

    CToolTipCtrl m_toolTip;

private:
    CWnd* m_window = nullptr;
    // The prompt last shown, so that it is put in the pane once; 0 while the mouse is elsewhere.
    UINT m_shown = 0;
};

// The program's private window messages between the application, the main
// frame, the thumbnail views and the preview window.
#pragma once

#include "WinUser.h"

// Sent by the application's input hooks: close the compose view's candidate
// list. wParam: the window under the mouse, or 0 for the Alt key. A non-zero
// answer to a mouse press swallows the press.
#define WM_MAINFRAME_CLOSECANDIDATES (WM_USER + 2)
// Show or hide the resize bar and load its controls from the settings.
#define WM_MAINFRAME_APPLYSETTINGS (WM_USER + 3)
// Posted by the preview window to its owner, a thumbnail view.
#define WM_PREVIEW_CLOSE (WM_USER + 4)
#define WM_PREVIEW_NEXT (WM_USER + 5)
#define WM_PREVIEW_PREV (WM_USER + 6)

// The subject field's history edit and its candidate list.
// Edit to its owner: a candidate was taken (lParam 0) or Enter was pressed
// (lParam 0x10000 with Shift, plus 1 with Ctrl). wParam: the edit's id. A
// non-zero answer consumes the key.
#define WM_HISTORYEDIT_ENTER (WM_USER + 100)
// List box to its owner, the pop-up: a button message (lParam: 513, 514, 516,
// 517, 519, 520) or a vertical scroll (277) happened in the list.
#define WM_CANDIDATE_MOUSE (WM_USER + 101)
// Edit to its owner under HES_NOTIFYKEYS: lParam is the virtual key; a
// non-zero answer consumes it.
#define WM_HISTORYEDIT_KEYDOWN (WM_USER + 102)
// List box to its owner, the pop-up: the mouse moved over the list (lParam 512).
#define WM_CANDIDATE_HOVER (WM_USER + 104)

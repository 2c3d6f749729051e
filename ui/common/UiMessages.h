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

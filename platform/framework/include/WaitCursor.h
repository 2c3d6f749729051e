// CWaitCursor: shows the wait cursor for the lifetime of the object.
#pragma once

#include "WinApp.h"

class CWaitCursor {
public:
    CWaitCursor() { AfxGetApp()->DoWaitCursor(1); }
    ~CWaitCursor() { AfxGetApp()->DoWaitCursor(-1); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Puts the wait cursor back after something (a message box) changed it.
    void Restore() { AfxGetApp()->DoWaitCursor(0); }
};

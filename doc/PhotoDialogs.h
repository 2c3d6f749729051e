// The progress window as the document drives it while photos are made
// (adding, turning, resizing again). The window itself lives with the other
// windows of the program; the document gets one from its windows port
// (doc/DocWindows.h).
#pragma once

#include "photo/PhotoProgress.h"

class CProgressWindow : public CProgressReport {
public:
    virtual ~CProgressWindow() = default;
    // Shows the file name part of path and puts the bar back to 0.
    virtual void StartFile(const char* path) = 0;
    // Shows the file name part of path and which photo of how many it is,
    // leaving the bar where it is (a batch moves it over all its photos).
    virtual void ShowPhoto(const char* path, int current, int total) = 0;
    // Moves the bar (0-400) without handling any message.
    virtual void SetBar(int value) = 0;
    // Handles one pending window message of the thread; false when there was none.
    virtual bool DispatchOnePendingMessage() = 0;
    // Whether the user has pressed Cancel (or closed the window).
    virtual bool IsCancelled() const = 0;
    // Destroys the window; the object stays until it is deleted.
    virtual void CloseWindow() = 0;
    // ReportProgress (CProgressReport): handles one pending message, moves the
    // bar, and answers false once the user has cancelled.
};

// The progress and load-error windows as the document uses them. The windows
// themselves live with the other windows of the program; they register here
// when the program starts (RegisterPhotoDialogs), so that the photo layer
// does not depend on the window classes.
#pragma once

#include "Collections.h"
#include "WinTypes.h"
#include "photo/PhotoProgress.h"

// A progress window: reports, shows the current file, and is closed by its
// user when the batch ends; deleting the object unregisters it.
class CProgressWindow : public CProgressReport {
public:
    virtual ~CProgressWindow() = default;
    // Shows the file name part of path and puts the bar back to 0.
    virtual void StartFile(const char* path) = 0;
    // Destroys the window; the object stays until it is deleted.
    virtual void CloseWindow() = 0;
};

// Creates the modeless progress window over owner (null when none is registered).
using CreateProgressWindowFunction = CProgressWindow* (*)(HWND owner);
// Shows the modal list of files that could not be read.
using ShowLoadErrorsFunction = void (*)(HWND owner, const CStringArray& paths);

extern CreateProgressWindowFunction CreateProgressWindowHook;
extern ShowLoadErrorsFunction ShowLoadErrorsHook;

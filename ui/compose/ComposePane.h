// What the main frame needs of the view in the top row of its splitter: the
// natural size of its form (which sets the row height and the frame's minimum
// width) and closing the subject field's candidate list.
#pragma once

#include "WinTypes.h"

class IComposePane {
public:
    // The form's size in pixels at its dialog font.
    virtual SIZE GetDesignSize() const = 0;
    // Closes the candidate list when the press on `target` lies outside it;
    // true when a list was closed (the press is then swallowed).
    virtual bool CloseCandidateList(HWND target) = 0;

protected:
    ~IComposePane() = default;
};

// Progress of the resize pipeline. The pipeline reports to whatever progress
// window is current, through this small interface, so that it does not depend
// on the dialog class: the progress dialog registers itself as the current one
// while it exists, and sets ProgressCancelled when the user presses Cancel.
#pragma once

class CProgressReport {
public:
    // Shows value (0-400) and lets the window handle one pending message.
    // False once the user has cancelled.
    virtual bool ReportProgress(int value) = 0;

protected:
    ~CProgressReport() = default;
};

// The progress window that exists at the moment, null when there is none.
extern CProgressReport* CurrentProgressDialog;
// Set when the user cancels in the progress window; cleared when a progress
// window is created and when it is destroyed.
extern bool ProgressCancelled;

// Offsets of the four pipeline phases on the 0-400 scale.
enum PhotoPhase { PHASE_DECODE = 0, PHASE_SCALE = 1, PHASE_ROTATE = 2, PHASE_ENCODE = 3 };

// What a pipeline callback answers for percent (0-100) of a phase: the answer of
// the current progress window for phase x 100 + percent, 1 when there is none.
int ReportPhaseProgress(PhotoPhase phase, int percent);

// Progress of the resize pipeline. A pipeline run on the user-interface
// thread reports to the progress window its caller hands it, through this
// small interface, so that the photo layer does not depend on the window.
#pragma once

class CProgressReport {
public:
    // Shows value (0-400) and lets the window handle pending messages. False
    // once the user has cancelled.
    virtual bool ReportProgress(int value) = 0;

protected:
    ~CProgressReport() = default;
};

// Offsets of the four pipeline phases on the 0-400 scale.
enum PhotoPhase { PHASE_DECODE = 0, PHASE_SCALE = 1, PHASE_ROTATE = 2, PHASE_ENCODE = 3 };

// What a pipeline callback answers for percent (0-100) of a phase: the answer
// of progress for phase x 100 + percent.
int ReportPhaseProgress(CProgressReport& progress, PhotoPhase phase, int percent);

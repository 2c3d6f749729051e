/*
 * Puts a phase's percentage on the common scale, so half of PHASE_ROTATE reports 250, and returns
 * 0 once cancelled.
 */
#include "photo/PhotoProgress.h"

int ReportPhaseProgress(CProgressReport& progress, PhotoPhase phase, int percent) {
    return progress.ReportProgress(static_cast<int>(phase) * 100 + percent) ? 1 : 0;
}

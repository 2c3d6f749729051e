#include "photo/PhotoProgress.h"

CProgressReport* CurrentProgressDialog = nullptr;
bool ProgressCancelled = false;

int ReportPhaseProgress(PhotoPhase phase, int percent) {
    if (!CurrentProgressDialog)
        return 1;
    return CurrentProgressDialog->ReportProgress(static_cast<int>(phase) * 100 + percent) ? 1 : 0;
}

#include "photo/PhotoDialogs.h"

CreateProgressWindowFunction CreateProgressWindowHook = nullptr;
ShowLoadErrorsFunction ShowLoadErrorsHook = nullptr;

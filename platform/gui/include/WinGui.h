// The whole GUI layer: windows, messages, drawing, controls, common dialogs,
// shell and resources.
#pragma once

#include "CommCtrl.h"
#include "CommDlg.h"
#include "GuiResources.h"
#include "ShellApi.h"
#include "WinGdi.h"
#include "WinTypes.h"
#include "WinUser.h"

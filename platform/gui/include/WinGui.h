// The whole GUI layer: windows, messages, drawing, controls, common dialogs,
// shell and resources.
#pragma once

#include "WinTypes.h"
#include "WinUser.h"
#include "WinGdi.h"
#include "CommCtrl.h"
#include "CommDlg.h"
#include "ShellApi.h"
#include "GuiResources.h"

// The name of a window message ("WM_PAINT"), or null for a message the layer does not name.
// One table serves the message trace (QS_TRACE_MESSAGES=1) and the tests.
#pragma once

#include "WinTypes.h"

const char* GetMessageName(UINT message);

#include "WinTypes.h"

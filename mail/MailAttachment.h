// One file to attach: its full path, and the name it is attached under (empty:
// the file name of the path).
#pragma once

#include "CString.h"

class CMailAttachment {
public:
    CString Path;
    CString Name;
};

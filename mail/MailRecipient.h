// One recipient of the mail: class (MAPI_TO, MAPI_CC, MAPI_BCC), display name,
// address as given, and the mail program's entry identifier when it chose the
// recipient from its own address book.
#pragma once

#include "CString.h"

#include <vector>

class CMailRecipient {
public:
    ULONG RecipClass = 1;
    CString Name;
    CString Address;
    ULONG EntryIdSize = 0;
    std::vector<BYTE> EntryId;
};

// CAddressBookTable: the address book's table control. It is the table of the
// table library with one addition: files dropped on it (contacts from the
// desktop) are handed to its owner as WM_DROPFILES.
#pragma once

#include "table/WyvTableCtrl.h"

class CAddressBookTable : public CWyvTableCtrl {
    DECLARE_MESSAGE_MAP()
protected:
    void OnDropFiles(HDROP hDrop);
};

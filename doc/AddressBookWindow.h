// The program's own address book as the document uses it. The dialog lives
// with the other windows of the program and registers here when the program
// starts (RegisterAddressBookDialogs), so that the document does not depend on
// the window classes.
#pragma once

#include "WinTypes.h"

class CMapiMail;

// Runs the address book modally over owner, showing and setting the
// recipients of mail; returns the dialog's result (IDOK, IDCANCEL; 0 when it
// could not run).
using RunAddressBookFunction = INT_PTR (*)(HWND owner, CMapiMail& mail);

extern RunAddressBookFunction RunAddressBookHook;

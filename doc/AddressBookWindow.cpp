/*
 * Defines the address book hook, null until a function is registered.
 */
#include "doc/AddressBookWindow.h"

RunAddressBookFunction RunAddressBookHook = nullptr;

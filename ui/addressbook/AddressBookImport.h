// Entries for the address book from vCard contacts: one entry per mail
// address of a card, the group from its categories.
#pragma once

#include "CString.h"

#include <vector>

namespace qsmapi {
struct VCardContact;
}

struct AddressBookEntry {
    CString Name;
    CString Address;
    CString Group;
};

// The entries of the contacts, in card order; cards without an address give none.
std::vector<AddressBookEntry>
EntriesFromContacts(const std::vector<qsmapi::VCardContact>& contacts);

// Reads the dropped path (a .vcf or .vcard file, or a folder of them) and
// appends its entries; false when the path is no contacts file or cannot be read.
bool ReadContactsFile(const char* path, std::vector<AddressBookEntry>& entries);

// Entries for the address book from vCard contacts: one entry per mail
// address of a card, the group from its categories.
#pragma once

#include "address/AddressBook.h"

#include <vector>

namespace qsvcard {
struct VCardContact;
}

// The entries of the contacts, in card order; cards without an address give none.
std::vector<AddressBookEntry>
EntriesFromContacts(const std::vector<qsvcard::VCardContact>& contacts);

// Reads the dropped path (a .vcf or .vcard file, or a folder of them) and
// appends its entries; false when the path is no contacts file or cannot be read.
bool ReadContactsFile(const char* path, std::vector<AddressBookEntry>& entries);

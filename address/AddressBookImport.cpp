/*
 * Flattens vCard contacts into address book entries, one for each mail address of a card. The
 * cards are loaded into a local list and appended only after the load succeeds, so a false result
 * leaves the caller's entries as they were.
 */
#include "address/AddressBookImport.h"

#include "vcard/VCardReader.h"

#include <strings.h>
#include <sys/stat.h>

std::vector<AddressBookEntry>
EntriesFromContacts(const std::vector<qsvcard::VCardContact>& contacts) {
    std::vector<AddressBookEntry> entries;
    for (const qsvcard::VCardContact& contact : contacts) {
        // Categories Work and Home give the single text "Work, Home", shared by all entries of the
        // card.
        std::string group;
        for (const std::string& category : contact.Categories) {
            if (!group.empty())
                group += ", ";
            group += category;
        }
        for (const std::string& address : contact.Emails)
            entries.push_back({CString(contact.Name), CString(address), CString(group)});
    }
    return entries;
}

namespace {

bool HasContactsExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    // A slash after the last dot puts that dot in a folder name: "/a.b/card" has no extension.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return false;
    const char* extension = path.c_str() + dot;
    return strcasecmp(extension, ".vcf") == 0 || strcasecmp(extension, ".vcard") == 0;
}

} // namespace

bool ReadContactsFile(const char* path, std::vector<AddressBookEntry>& entries) {
    struct stat st {};
    if (!path || ::stat(path, &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) && !HasContactsExtension(path))
        return false;
    std::vector<qsvcard::VCardContact> contacts;
    if (!qsvcard::LoadVCardContacts(path, contacts))
        return false;
    std::vector<AddressBookEntry> found = EntriesFromContacts(contacts);
    entries.insert(entries.end(), found.begin(), found.end());
    return true;
}

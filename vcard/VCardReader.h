// Reads contacts from vCard 2.1, 3.0 and 4.0 files as address books of mail
// programs write them: folded lines, groups, parameters, backslash escapes,
// quoted-printable values and legacy character sets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qsvcard {

struct VCardContact {
    std::string Name; // display name (FN, else built from N, else ORG), one line
    std::vector<std::string>
        Emails; // preferred address first, then file order; none with spaces or controls
    std::vector<std::string> Categories = {}; // CATEGORIES, in file order, one line each
};

// Every card in `data` (the bytes of a .vcf file), in file order. Cards
// without any mail address are kept; the caller decides what to show.
std::vector<VCardContact> ParseVCards(std::string_view data);

// Reads a .vcf file, or every .vcf/.vcard file below a folder (sorted by
// path). False when the path is missing or something cannot be read.
bool LoadVCardContacts(const std::string& path, std::vector<VCardContact>& contacts);

} // namespace qsvcard

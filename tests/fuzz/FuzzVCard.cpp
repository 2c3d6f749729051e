// libFuzzer target for the vCard reader: any file parses, and what comes out is fit to
// show and to address: names on one line, addresses without blanks or controls.
#include "FuzzSupport.h"
#include "vcard/VCardReader.h"

#include <glib.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const qsvcard::VCardContact& contact : qsvcard::ParseVCards(bytes)) {
        FUZZ_CHECK(contact.Name.find_first_of("\r\n") == std::string::npos);
        FUZZ_CHECK(g_utf8_validate(contact.Name.data(), gssize(contact.Name.size()), nullptr));
        for (const std::string& email : contact.Emails) {
            FUZZ_CHECK(!email.empty());
            for (unsigned char c : email)
                FUZZ_CHECK(c > 0x20 && c != 0x7F);
        }
    }
    return 0;
}

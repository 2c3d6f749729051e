// The SMTP account's password in the desktop's keyring (the Secret Service),
// filed under the account's server and user. The password is never written
// to a file of the provider's.
#pragma once

#include <string>

namespace qsmapi {

enum class KeyringAnswer {
    Found,       // the password is in `password`
    NotFound,    // the keyring answered and holds no password for the account
    Unavailable, // no keyring answered (no session bus, no Secret Service, locked)
};

KeyringAnswer LookUpPassword(const std::string& server, const std::string& user,
                             std::string& password);

// Files the password in the default collection; false when no keyring took it.
bool StorePassword(const std::string& server, const std::string& user, const std::string& password);

} // namespace qsmapi

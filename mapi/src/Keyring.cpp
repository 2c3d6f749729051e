/*
 * Stores and finds a password through libsecret, with the server and user as search attributes.
 * Both functions wait for the keyring's answer, so the caller must keep its windows alive
 * meanwhile.
 */
#include "Keyring.h"

#include <libsecret/secret.h>

namespace qsmapi {
namespace {

// The schema name and attribute names are part of how stored items are found; changing them would
// orphan passwords already saved. The entry with a null name ends the attribute list.
const SecretSchema* AccountSchema() {
    static const SecretSchema schema = {"org.quillsnap.SmtpAccount",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

} // namespace

KeyringAnswer LookUpPassword(const std::string& server, const std::string& user,
                             std::string& password) {
    password.clear();
    GError* error = nullptr;
    // A null result alone means there is no such item; `error` tells that apart from a keyring
    // that failed, so it is tested first.
    gchar* found = secret_password_lookup_sync(AccountSchema(), nullptr, &error, "server",
                                               server.c_str(), "user", user.c_str(), nullptr);
    if (error) {
        g_error_free(error);
        return KeyringAnswer::Unavailable;
    }
    if (!found)
        return KeyringAnswer::NotFound;
    password = found;
    secret_password_free(found); // wipes the copy before freeing it
    return KeyringAnswer::Found;
}

bool StorePassword(const std::string& server, const std::string& user,
                   const std::string& password) {
    GError* error = nullptr;
    // Shown to the user in keyring programs; the lookup goes by the attributes. Storing again for
    // the same server and user replaces the item.
    const std::string label = "Quillsnap メール送信 (" + user + "@" + server + ")";
    gboolean stored = secret_password_store_sync(
        AccountSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr,
        &error, "server", server.c_str(), "user", user.c_str(), nullptr);
    if (error) {
        g_error_free(error);
        return false;
    }
    return stored;
}

} // namespace qsmapi

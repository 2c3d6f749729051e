// Builds the RFC 5322 / MIME form of a mail for the sendmail route.
#pragma once

#include "MailRequest.h"

#include <string>

namespace qsmapi {

struct Mailbox {
    std::string Name;
    std::string Address;
};

// The whole message with LF line ends, ready for "sendmail -t". `from` may
// have an empty address (no From header; the transport adds its own). Bcc
// recipients are listed in a Bcc header, which "sendmail -t" reads for the
// envelope and removes before the message leaves. Returns
// MAPI_E_ATTACHMENT_OPEN_FAILURE when an attachment cannot be read.
ULONG BuildMimeMessage(const MailRequest& request, const Mailbox& from, std::string& message);

// Content type of a file from the shared MIME database (its data and
// name), "application/octet-stream" when unknown.
std::string ContentTypeOf(const std::string& path, const std::string& name);

} // namespace qsmapi

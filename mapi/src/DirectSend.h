// Sending without the compose window, as the user meets it: the route the
// settings choose (a sendmail program or the provider's SMTP account), the
// password from the keyring or asked for, and when something fails one
// message in plain words that offers to retry, to change the account or to
// open the mail in the compose window instead. A mail that was not sent is
// kept in the outbox with its attachments.
#pragma once

#include "MailConfig.h"
#include "MailRequest.h"

#include <string>

namespace qsmapi {

// The compose route with the default command (or the configured one).
ULONG SendWithComposeWindow(const MailRequest& request, const MailConfig& config);

// Sends `request` directly. SUCCESS_SUCCESS only when the sendmail program
// or the SMTP server took the message. Where the provider can show windows,
// a failure it has told the user about, and that the user chose not to retry,
// ends as MAPI_USER_ABORT, so that the caller adds no second message; without
// windows failures return MAPI_E_FAILURE.
ULONG SendDirectly(const MailRequest& request, const MailConfig& config);

// Opens the account window (the provider's settings for sending directly);
// SUCCESS_SUCCESS when it was saved, MAPI_USER_ABORT when cancelled,
// MAPI_E_FAILURE where no window can be shown.
ULONG EditAccount();

// Where a mail that was not sent is kept: a mail folder in the outbox with
// the attachments' copies and the whole message as "message.eml".
std::string KeepUnsent(const MailRequest& request, const std::string& message);

} // namespace qsmapi

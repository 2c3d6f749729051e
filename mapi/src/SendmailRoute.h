// The sendmail route: the MIME message goes to "sendmail -t -oi" (or the
// configured program) on its standard input; its exit status decides.
#pragma once

#include "MailConfig.h"
#include "MailRequest.h"

#include <string>
#include <vector>

namespace qsmapi {

// SUCCESS_SUCCESS only when the whole message was handed over and the
// program ended with status 0; MAPI_E_FAILURE otherwise. When the program
// fails, `reason` (when given) receives a text for the user: which program
// failed and how, followed by the first lines of its error output (the
// transport's own words: connection refused, authentication failed, ...).
// The message both direct routes send: From is the caller's originator, else
// the configured sender; `sender` receives its address (may be empty).
ULONG BuildOutgoingMessage(const MailRequest& request, const MailConfig& config,
                           std::string& message, std::string* sender = nullptr);

// Hands a built message to the sendmail program; as SendThroughSendmail.
ULONG SubmitToSendmail(const std::vector<std::string>& command, const std::string& message,
                       std::string* reason = nullptr);

ULONG SendThroughSendmail(const std::vector<std::string>& command, const MailRequest& request,
                          const MailConfig& config, std::string* reason = nullptr);

} // namespace qsmapi

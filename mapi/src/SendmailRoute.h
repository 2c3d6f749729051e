// The sendmail route: the MIME message goes to "sendmail -t -oi" (or the
// configured program) on its standard input; its exit status decides.
#pragma once

#include "MailConfig.h"
#include "MailRequest.h"

#include <string>
#include <vector>

namespace qsmapi {

// SUCCESS_SUCCESS only when the whole message was handed over and the
// program ended with status 0; MAPI_E_FAILURE otherwise.
ULONG SendThroughSendmail(const std::vector<std::string>& command, const MailRequest& request,
                          const MailConfig& config);

} // namespace qsmapi

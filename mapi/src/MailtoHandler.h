// What the desktop offers for mail, answered for the program's start-up
// check and its "start the mail program" command.
#pragma once

#include "MailConfig.h"

#include <string>

namespace qsmapi {

// True when a compose command or a sendmail program is available.
bool MailRouteAvailable(const MailConfig& config);

// The desktop's mailto handler as a command text: the program of its
// desktop entry's Exec line as a full path in double quotes, followed by
// the remaining arguments with the field codes (%u, %U, ...) removed. Empty
// when no handler is registered or its entry cannot be read.
std::string MailtoHandlerCommand();

// The same from a desktop entry's Exec value (exposed for tests).
std::string CommandFromExec(const std::string& exec);

} // namespace qsmapi

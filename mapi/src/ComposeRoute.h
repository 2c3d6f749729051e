// The compose route: hands a mail to the desktop mail program's compose
// window through xdg-email or a configured command taking the same
// arguments: "--utf8", "--attach FILE" per attachment, then one mailto: URI
// with the recipients, subject and body.
#pragma once

#include "MailRequest.h"

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace qsmapi {

// "mailto:to1,to2?cc=...&bcc=...&subject=...&body=..." with every reserved
// character percent-encoded (line ends as %0D%0A). A recipient with a display
// name is written "Name" <address>, the name passed through WithoutSyntax
// (Outbox.h) so that it has no quote or comma of its own.
std::string MailtoUri(const MailRequest& request);

// The compose command followed by the arguments for `request`, attaching
// the files at `attachmentPaths` (one per attachment, in order).
std::vector<std::string> ComposeArguments(const std::vector<std::string>& command,
                                          const MailRequest& request,
                                          const std::vector<std::string>& attachmentPaths);

// The desktop's mailto handler, from its command text (MailtoHandlerCommand),
// when it is a mail program that loses attachments handed over in a mailto:
// URI and is therefore called with its own options: claws-mail takes a single
// attach= of the URI and drops every one when there are several. Empty for
// any other handler.
std::string OwnOptionsComposeProgram(const std::string& handlerCommand);

// That program's arguments: "--compose" with the mailto: URI, then "--attach"
// with every attached file.
std::vector<std::string>
OwnOptionsComposeArguments(const std::string& program, const MailRequest& request,
                           const std::vector<std::string>& attachmentPaths);

enum class ComposeStyle {
    Desktop,    // `command` takes xdg-email's arguments
    OwnOptions, // `command` is OwnOptionsComposeProgram's program
};

// Opens the compose window with every attachment handed over as a copy in
// the outbox (see Outbox.h), so that the mail program finds the files until
// the user sends, whatever the caller does with its own files meanwhile. The
// command's exit status decides the result; a command still running after
// kComposeWait (one that started the mail program itself and stays with it)
// is taken to have opened the window: its process id goes to
// `stillRunning` for the caller to reap (or, without one, it is reaped in
// the background). When the command fails the mail's copies are removed at
// once. A mail too long for one command argument gives MAPI_E_TEXT_TOO_LARGE;
// a recipient address with an apostrophe, which xdg-email's quoting cannot
// carry, gives MAPI_E_INVALID_RECIPS before anything is placed or run.
ULONG SendThroughCompose(const std::vector<std::string>& command, const MailRequest& request,
                         const std::string& outbox, pid_t* stillRunning = nullptr,
                         ComposeStyle style = ComposeStyle::Desktop);

constexpr std::chrono::milliseconds kComposeWait{2000};

} // namespace qsmapi

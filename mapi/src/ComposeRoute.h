// The compose route: hands a mail to the desktop mail program's compose
// window through xdg-email or a configured command taking the same
// arguments: "--utf8", "--attach FILE" per attachment, then one mailto: URI
// with the recipients, subject and body.
#pragma once

#include "MailRequest.h"

#include <string>
#include <vector>

namespace qsmapi {

// "mailto:to1,to2?cc=...&bcc=...&subject=...&body=..." with every reserved
// character percent-encoded (line ends as %0D%0A).
std::string MailtoUri(const MailRequest& request);

// The compose command followed by the arguments for `request`, attaching
// the files at `attachmentPaths` (one per attachment, in order).
std::vector<std::string> ComposeArguments(const std::vector<std::string>& command,
                                          const MailRequest& request,
                                          const std::vector<std::string>& attachmentPaths);

// Opens the compose window. An attachment offered under another name than
// its file's own is copied first into a private folder
// ($TMPDIR/quillsnap-mail-XXXXXX, mode 0700) under that name; the folder is
// removed at once when the command fails, otherwise by a later call once it
// is a day old (the mail program may read the files until the user sends).
// A mail too long for one command argument gives MAPI_E_TEXT_TOO_LARGE.
ULONG SendThroughCompose(const std::vector<std::string>& command, const MailRequest& request);

// Removes this user's copy folders older than `maxAgeSeconds` from the
// temporary folder.
void RemoveOldAttachmentCopies(long maxAgeSeconds);

// The temporary folder: $TMPDIR when it is an absolute path, else /tmp.
std::string TemporaryFolder();

} // namespace qsmapi

// The outbox: the provider's own folder of attachment copies handed to the
// mail program's compose window. The copies belong to the provider, not to
// the program that asked for the mail, so they stay while the compose window
// may still be open, also after that program has deleted its own files or
// ended; a later send (or the program's next start) removes mails older
// than a set number of days.
#pragma once

#include "MailRequest.h"

#include <string>
#include <vector>

namespace qsmapi {

// $XDG_CACHE_HOME/quillsnap/outbox (~/.cache when XDG_CACHE_HOME is unset).
std::string OutboxFolder();

// Creates the outbox (mode 0700) when missing and checks that it is a real
// folder of this user, not a link; false otherwise.
bool PrepareOutbox(const std::string& outbox);

// Removes this user's mail folders in the outbox older than `days` days. The
// outbox must be a folder of this user closed to others (0700), not a link,
// in a folder of this user that is not a link either; otherwise nothing is
// removed. Only what the provider makes is removed: regular files in the
// numbered folders of folders named as PlaceInOutbox names them, and a kept
// message.eml beside them, never through a link.
void PruneOutbox(const std::string& outbox, int days);

// Text with every character that carries syntax on a mail program's command
// line or in a URI (quotes, commas, backslashes, percent signs, shell
// metacharacters) replaced by its full-width form, and control characters by
// '_'. Mail programs' compose commands are often built by scripts that paste
// file names and addresses into a quoted list without escaping them.
std::string WithoutSyntax(const std::string& text);

// The name a hand-off copy gets, which the mail program shows as the
// attachment's name: WithoutSyntax of the attachment name ("attachment" for
// an empty name), its stem shortened at a character boundary where the name
// would pass the file system's 255 bytes.
std::string HandOffName(const std::string& name);

// A new mail folder in the outbox holding every attachment of `request`
// under its hand-off name, one numbered subfolder per attachment (so that
// two attachments may share a name): a hard link where the file system
// allows, else a copy. `paths` receives the copies' paths in order,
// `mailFolder` the folder (removed again on failure). Result codes:
// MAPI_E_ATTACHMENT_OPEN_FAILURE when an attachment cannot be read,
// MAPI_E_ATTACHMENT_WRITE_FAILURE when the outbox cannot be written.
ULONG PlaceInOutbox(const std::string& outbox, const MailRequest& request,
                    std::vector<std::string>& paths, std::string& mailFolder);

} // namespace qsmapi

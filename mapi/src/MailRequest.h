// A Simple MAPI message checked and copied into plain values: recipients
// with usable addresses, text made valid UTF-8, attachments with the names
// the recipient will see. Both delivery routes work from this.
#pragma once

#include "MAPI.h"

#include <string>
#include <vector>

namespace qsmapi {

struct MailRecipientEntry {
    ULONG RecipClass = MAPI_TO;
    std::string Name;
    std::string Address;
};

struct MailAttachmentEntry {
    std::string Path; // the caller's file, as given
    std::string Name; // the name it is attached under: a plain file name
};

struct MailRequest {
    std::string Subject;
    std::string Body;
    std::vector<MailRecipientEntry> Recipients;
    std::vector<MailAttachmentEntry> Attachments;
    bool ReceiptRequested = false;
    std::string OriginatorName;
    std::string OriginatorAddress;
};

// Copies and checks a message. Result codes: MAPI_E_BAD_RECIPTYPE for a
// class other than To, CC and BCC; MAPI_E_UNKNOWN_RECIPIENT for a recipient
// without an address; MAPI_E_INVALID_RECIPS for an address that is not a
// plain mailbox address; MAPI_E_ATTACHMENT_NOT_FOUND for a missing file (or
// one that is not a regular file); MAPI_E_ATTACHMENT_OPEN_FAILURE for a file
// that cannot be read; MAPI_E_INVALID_MESSAGE for a null message.
ULONG ReadMailRequest(const MapiMessage* message, MailRequest& request);

// A mailbox address as "local@domain": dot-atoms on both sides (no spaces, control
// characters, quotes, brackets, commas, colons or semicolons, no empty part between dots),
// not starting with '-', at most 254 bytes (RFC 5321 caps a path with its angle brackets at
// 256), so that it can go into a header or an argument list unchanged.
bool IsPlainAddress(const std::string& address);

// The address of a recipient: its address without an "SMTP:" prefix, else
// its name when that is an address.
std::string RecipientAddress(const char* name, const char* address);

// Text made fit for a header: valid UTF-8, every control character
// (CR and LF included) turned into a space.
std::string HeaderText(const char* text);

// Text made valid UTF-8 with LF line ends.
std::string BodyText(const char* text);

// Every byte of the text percent-encoded (%XX, upper-case hex) except ASCII letters, digits,
// "-._~" and the characters in `keep`: a mailto: URI keeps "@" in addresses, an RFC 2231
// parameter value the characters its token may hold.
std::string PercentEncode(const std::string& text, const char* keep);

// The name an attachment is offered under: `fileName` when given, else the
// last part of `path`; reduced to a plain file name (no folders, no control
// characters, never "." or "..").
std::string AttachmentName(const char* path, const char* fileName);

} // namespace qsmapi

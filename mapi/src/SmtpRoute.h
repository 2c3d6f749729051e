// The SMTP route: the provider submits the message itself to the account's
// server through libcurl (STARTTLS or TLS from the start, AUTH as the server
// offers it, certificates checked against the system's store and an optional
// extra CA file). The envelope carries every recipient, Bcc included; the
// message on the wire has no Bcc header.
#pragma once

#include "MailConfig.h"
#include "MailRequest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qsmapi {

enum class SmtpStatus {
    Sent,                 // the server accepted the message (250 after the data)
    LoggedIn,             // the account test connected and logged in
    CannotResolve,        // the server name is unknown
    CannotConnect,        // nothing answers at the server and port (or not in time)
    CertificateUntrusted, // the server's certificate is not trusted or not for this name
    TlsFailed,            // the TLS handshake failed (wrong security for the port)
    NoStartTls,           // the server offers no STARTTLS
    LoginRefused,         // the server refused the user name or password
    SenderRefused,        // MAIL FROM refused
    RecipientRefused,     // a RCPT TO refused (nothing was sent)
    TooLarge,             // the message is larger than the server takes
    ConnectionLost,       // the connection broke before the server accepted the message
    Refused,              // the server refused the message for another reason
    Failed,               // anything else (curl's own words in Detail)
};

struct SmtpOutcome {
    SmtpStatus Status = SmtpStatus::Failed;
    int ServerCode = 0;       // the last reply's code (0: none)
    std::string ServerReply;  // the last reply's text, all its lines
    std::string Greeting;     // the server's first reply
    std::string AuthReply;    // the server's answer to the login
    std::string Recipient;    // the recipient a refusal was for
    uint64_t SizeLimit = 0;   // the server's SIZE limit in bytes (0: none given)
    uint64_t MessageSize = 0; // the size of what was sent
    std::string Detail;       // curl's error text
    bool Accepted() const { return Status == SmtpStatus::Sent || Status == SmtpStatus::LoggedIn; }
};

// The message as it goes on the wire: the header block without its Bcc
// field (and that field's continuation lines), every line ended by CR LF.
std::string WireMessage(const std::string& message);

// Every recipient's address once, in order: To, Cc and Bcc alike.
std::vector<std::string> EnvelopeRecipients(const MailRequest& request);

// Submits `message` (LF line ends, as BuildMimeMessage writes it) from
// `sender` to `recipients`. `password` is used only when the account has a user.
SmtpOutcome SubmitThroughSmtp(const SmtpAccount& account, const std::string& password,
                              const std::string& sender, const std::vector<std::string>& recipients,
                              const std::string& message);

// Connects, logs in and quits without sending (the account dialog's test).
SmtpOutcome TestSmtpAccount(const SmtpAccount& account, const std::string& password);

// The outcome in plain words for the user (Japanese), with the server's own
// reply where it has one.
std::string DescribeSmtpOutcome(const SmtpOutcome& outcome, const SmtpAccount& account);

} // namespace qsmapi

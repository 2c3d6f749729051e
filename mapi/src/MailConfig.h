// The provider's settings: which programs carry the mail, who sends it and
// where the contacts are. Read from $XDG_CONFIG_HOME/quillsnap/mail.ini on
// every call, so a change takes effect without restarting the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qsmapi {

// How a mail without the compose window leaves: "Route=sendmail" or
// "Route=smtp"; without the key, a sendmail program when there is one, else
// the SMTP account when one is set.
enum class DirectRoute { Auto, Sendmail, Smtp };

enum class SmtpSecurity {
    StartTls, // plain connection upgraded with STARTTLS (submission port 587)
    Tls,      // TLS from the first byte (port 465)
    None,     // no encryption at all
};

// The provider's own SMTP account. The password is not here: it lives in the
// desktop's keyring (Keyring.h) under the server and the user.
struct SmtpAccount {
    std::string Server;
    int Port = 587;
    SmtpSecurity Security = SmtpSecurity::StartTls;
    std::string User; // empty: no login
    // Certificates trusted besides the system's (a private CA); empty: the system's alone.
    std::string CaFile;
};

// The usual port of each kind of connection.
int DefaultSmtpPort(SmtpSecurity security);

struct MailConfig {
    // The settings file exists but cannot be read or parsed: no route is
    // taken rather than one the user may have configured away.
    bool Invalid = false;
    // Argument vectors as configured (empty: use the default). A command that
    // could not be parsed leaves `...Invalid` set and the route unavailable.
    std::vector<std::string> ComposeCommand;
    std::vector<std::string> SendmailCommand;
    bool ComposeCommandInvalid = false;
    bool SendmailCommandInvalid = false;
    std::string SenderName;
    std::string SenderAddress;
    std::string Contacts; // a .vcf file or a folder of them; empty: the default place
    // "ReadReceipt=0": no read receipt is asked for, whatever the caller wants.
    bool ReadReceipt = true;
    // Days the outbox keeps a mail's attachment copies (at least 1).
    int OutboxDays = 7;
    DirectRoute Route = DirectRoute::Auto;
    SmtpAccount Smtp;
};

// Path of the settings file ($XDG_CONFIG_HOME, else ~/.config).
std::string MailConfigPath();

// Reads the settings file; a missing file gives the defaults.
MailConfig LoadMailConfig();

// Writes the SMTP account and the sender into the settings file and makes it
// the route ("Route=smtp"), keeping every other key and comment. False when
// the file cannot be read or written.
bool SaveSmtpAccount(const SmtpAccount& account, const std::string& senderName,
                     const std::string& senderAddress);

// The route a mail without the compose window takes; None when the settings
// name none that can work (no sendmail program and no account, or bad settings).
enum class DirectRouteKind { None, Sendmail, Smtp };
DirectRouteKind ChooseDirectRoute(const MailConfig& config);

// Full path of an executable: a name with a slash must be an executable
// regular file, a bare name is looked up along PATH.
std::optional<std::string> ResolveProgram(const std::string& program);

// The compose command with its program resolved: the configured one, else
// xdg-email. Empty when no compose program is available.
std::vector<std::string> ResolveComposeCommand(const MailConfig& config);

// The sendmail command with its program resolved and "-t -oi" appended:
// the configured one, else /usr/sbin/sendmail or /usr/lib/sendmail.
// Empty when no sendmail program is available.
std::vector<std::string> ResolveSendmailCommand(const MailConfig& config);

// The contacts source: the configured path, else $XDG_DATA_HOME/contacts
// (a folder of .vcf files) or $XDG_DATA_HOME/contacts.vcf when present.
// `configured` tells whether the user named it (a configured path that is
// missing is an error, a missing default means "no address book").
struct ContactsSource {
    std::string Path;
    bool Configured = false;
};
std::optional<ContactsSource> FindContactsSource(const MailConfig& config);

} // namespace qsmapi

// The provider's settings: which programs carry the mail, who sends it and
// where the contacts are. Read from $XDG_CONFIG_HOME/quillsnap/mail.ini on
// every call, so a change takes effect without restarting the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qsmapi {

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
};

// Path of the settings file ($XDG_CONFIG_HOME, else ~/.config).
std::string MailConfigPath();

// Reads the settings file; a missing file gives the defaults.
MailConfig LoadMailConfig();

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

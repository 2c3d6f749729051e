/*
 * Reads and writes the settings in the [Mail] group of mail.ini and turns them into routes and
 * runnable commands. LoadMailConfig fills a MailConfig and records unusable values in flags
 * instead of failing. The Resolve functions and ChooseDirectRoute consult those flags first and
 * give an empty result or None, so a broken setting is not replaced by a default. SaveSmtpAccount
 * changes the account's keys in the file; callers load again to see them.
 */
#include "MailConfig.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace qsmapi {
namespace {

// Takes only an absolute path, as the XDG rules ask: with XDG_CONFIG_HOME set to "conf" the
// fallback is used.
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v && v[0] == '/') ? std::string(v) : fallback;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return (home && *home) ? std::string(home) : std::string(g_get_home_dir());
}

// A missing key and an empty value both give an empty string, which the callers treat as not set.
std::string ReadString(GKeyFile* file, const char* key) {
    gchar* value = g_key_file_get_string(file, "Mail", key, nullptr);
    if (!value)
        return {};
    std::string result(value);
    g_free(value);
    return result;
}

// A whole number; a value that is not one makes the file invalid, as a
// file that cannot be parsed does.
int ReadNumber(GKeyFile* file, const char* key, int fallback, bool& invalid) {
    if (!g_key_file_has_key(file, "Mail", key, nullptr))
        return fallback;
    GError* error = nullptr;
    int value = g_key_file_get_integer(file, "Mail", key, &error);
    if (error) {
        g_error_free(error);
        invalid = true;
        return fallback;
    }
    return value;
}

// Splits a configured command into words with shell quoting rules; nothing is
// expanded or executed.
std::vector<std::string> SplitCommand(const std::string& text, bool& invalid) {
    std::vector<std::string> words;
    invalid = false;
    // g_shell_parse_argv reports blank text as an error; here it means that no command is
    // configured, which is valid.
    if (text.find_first_not_of(" \t") == std::string::npos)
        return words;
    gint argc = 0;
    gchar** argv = nullptr;
    // Fails on text such as an unclosed quote. With valid text, mailer --name "a b" gives three
    // words, the last one being a b.
    if (!g_shell_parse_argv(text.c_str(), &argc, &argv, nullptr)) {
        invalid = true;
        return words;
    }
    for (gint i = 0; i < argc; ++i)
        words.emplace_back(argv[i]);
    g_strfreev(argv);
    return words;
}

// The regular file test is needed because a directory can pass the X_OK check too. Links are
// followed.
bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Changes ASCII letters only, so keywords compare the same in every locale.
std::string Lower(const std::string& text) {
    gchar* lower = g_ascii_strdown(text.c_str(), -1);
    std::string result = lower;
    g_free(lower);
    return result;
}

SmtpSecurity ParseSecurity(const std::string& text, bool& invalid) {
    const std::string word = Lower(text);
    if (word.empty() || word == "starttls")
        return SmtpSecurity::StartTls;
    if (word == "tls" || word == "ssl")
        return SmtpSecurity::Tls;
    if (word == "none")
        return SmtpSecurity::None;
    // The flag is only ever set here, not cleared, so a fault found earlier in the file survives.
    invalid = true;
    return SmtpSecurity::StartTls;
}

// The words must be ones ParseSecurity reads back. A file that said "ssl" is saved as "tls", which
// means the same there.
const char* SecurityName(SmtpSecurity security) {
    switch (security) {
    case SmtpSecurity::Tls:
        return "tls";
    case SmtpSecurity::None:
        return "none";
    case SmtpSecurity::StartTls:
        break;
    }
    return "starttls";
}

} // namespace

// 465 is the port for TLS from the first byte, 587 the submission port, used with STARTTLS and
// without encryption.
int DefaultSmtpPort(SmtpSecurity security) {
    return security == SmtpSecurity::Tls ? 465 : 587;
}

// With HOME=/home/u and no XDG_CONFIG_HOME this is /home/u/.config/quillsnap/mail.ini.
std::string MailConfigPath() {
    return EnvOr("XDG_CONFIG_HOME", HomeFolder() + "/.config") + "/quillsnap/mail.ini";
}

MailConfig LoadMailConfig() {
    MailConfig config;
    GKeyFile* file = g_key_file_new();
    GError* error = nullptr;
    if (!g_key_file_load_from_file(file, MailConfigPath().c_str(), G_KEY_FILE_NONE, &error)) {
        // A missing file just means default settings; one that cannot be read or parsed is
        // invalid.
        config.Invalid = !g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT);
        g_error_free(error);
    } else {
        // Each command has its own flag, so a bad ComposeCommand leaves direct sending usable, and
        // the other way round.
        config.ComposeCommand =
            SplitCommand(ReadString(file, "ComposeCommand"), config.ComposeCommandInvalid);
        config.SendmailCommand =
            SplitCommand(ReadString(file, "SendmailCommand"), config.SendmailCommandInvalid);
        config.SenderName = ReadString(file, "SenderName");
        config.SenderAddress = ReadString(file, "SenderAddress");
        config.Contacts = ReadString(file, "Contacts");
        config.ReadReceipt = ReadNumber(file, "ReadReceipt", 1, config.Invalid) != 0;
        // Zero or a negative number becomes 1, so mails are kept for at least a day.
        config.OutboxDays = std::max(1, ReadNumber(file, "OutboxDays", 7, config.Invalid));
        const std::string route = Lower(ReadString(file, "Route"));
        if (route == "smtp")
            config.Route = DirectRoute::Smtp;
        else if (route == "sendmail")
            config.Route = DirectRoute::Sendmail;
        else if (!route.empty())
            config.Invalid = true;
        SmtpAccount& smtp = config.Smtp;
        smtp.Server = ReadString(file, "SmtpServer");
        // Must come before the port, whose default depends on it: "tls" without SmtpPort gives
        // 465.
        smtp.Security = ParseSecurity(ReadString(file, "Security"), config.Invalid);
        smtp.Port = ReadNumber(file, "SmtpPort", DefaultSmtpPort(smtp.Security), config.Invalid);
        if (smtp.Port < 1 || smtp.Port > 65535)
            config.Invalid = true;
        smtp.User = ReadString(file, "SmtpUser");
        smtp.CaFile = ReadString(file, "SmtpCaFile");
        // substr(1) keeps the slash: ~/ca.pem becomes /home/u/ca.pem. A form like ~bob/ca.pem is
        // left as written.
        if (smtp.CaFile == "~" || smtp.CaFile.starts_with("~/"))
            smtp.CaFile = HomeFolder() + smtp.CaFile.substr(1);
    }
    g_key_file_free(file);
    return config;
}

// Loads the existing file first so that its other keys and its comments survive the save. The
// password is not among the values written.
bool SaveSmtpAccount(const SmtpAccount& account, const std::string& senderName,
                     const std::string& senderAddress) {
    const std::string path = MailConfigPath();
    GKeyFile* file = g_key_file_new();
    GError* error = nullptr;
    bool ok = true;
    if (!g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_KEEP_COMMENTS, &error)) {
        // Only a missing file may be started afresh; after any other error nothing is saved, so a
        // file that cannot be parsed isn't overwritten.
        ok = g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT);
        g_clear_error(&error);
    }
    if (ok) {
        // Makes the saved account the route even where a sendmail program is installed, which Auto
        // would prefer.
        g_key_file_set_string(file, "Mail", "Route", "smtp");
        g_key_file_set_string(file, "Mail", "SmtpServer", account.Server.c_str());
        g_key_file_set_integer(file, "Mail", "SmtpPort", account.Port);
        g_key_file_set_string(file, "Mail", "Security", SecurityName(account.Security));
        g_key_file_set_string(file, "Mail", "SmtpUser", account.User.c_str());
        if (!account.CaFile.empty())
            g_key_file_set_string(file, "Mail", "SmtpCaFile", account.CaFile.c_str());
        g_key_file_set_string(file, "Mail", "SenderName", senderName.c_str());
        g_key_file_set_string(file, "Mail", "SenderAddress", senderAddress.c_str());
        gchar* folder = g_path_get_dirname(path.c_str());
        // The folder must exist before the file can be saved, as on a first run; an existing one
        // counts as success.
        ok = g_mkdir_with_parents(folder, 0700) == 0 &&
             g_key_file_save_to_file(file, path.c_str(), nullptr);
        g_free(folder);
    }
    g_key_file_free(file);
    return ok;
}

// An explicit Route has no fallback: "smtp" without a server gives None even if sendmail is there.
// Auto tries sendmail first, then the account.
DirectRouteKind ChooseDirectRoute(const MailConfig& config) {
    if (config.Invalid)
        return DirectRouteKind::None;
    const bool account = !config.Smtp.Server.empty();
    switch (config.Route) {
    case DirectRoute::Smtp:
        return account ? DirectRouteKind::Smtp : DirectRouteKind::None;
    case DirectRoute::Sendmail:
        return ResolveSendmailCommand(config).empty() ? DirectRouteKind::None
                                                      : DirectRouteKind::Sendmail;
    case DirectRoute::Auto:
        break;
    }
    if (!ResolveSendmailCommand(config).empty())
        return DirectRouteKind::Sendmail;
    return account ? DirectRouteKind::Smtp : DirectRouteKind::None;
}

std::optional<std::string> ResolveProgram(const std::string& program) {
    if (program.empty())
        return std::nullopt;
    // A name with a slash is taken as a path and not searched for in PATH.
    if (program.find('/') != std::string::npos) {
        if (IsExecutableFile(program))
            return program;
        return std::nullopt;
    }
    gchar* found = g_find_program_in_path(program.c_str());
    if (!found)
        return std::nullopt;
    std::string result(found);
    g_free(found);
    if (!IsExecutableFile(result))
        return std::nullopt;
    return result;
}

std::vector<std::string> ResolveComposeCommand(const MailConfig& config) {
    if (config.Invalid || config.ComposeCommandInvalid)
        return {};
    // command[0] below always exists, because an empty configuration is replaced by xdg-email.
    // Only that word becomes a full path; configured arguments stay as they are.
    std::vector<std::string> command = config.ComposeCommand.empty()
                                           ? std::vector<std::string>{"xdg-email"}
                                           : config.ComposeCommand;
    auto program = ResolveProgram(command[0]);
    if (!program)
        return {};
    command[0] = *program;
    return command;
}

std::vector<std::string> ResolveSendmailCommand(const MailConfig& config) {
    if (config.Invalid || config.SendmailCommandInvalid)
        return {};
    std::vector<std::string> command;
    if (!config.SendmailCommand.empty()) {
        command = config.SendmailCommand;
        auto program = ResolveProgram(command[0]);
        // A configured program that cannot be found ends the search; the standard paths are for
        // when none is configured.
        if (!program)
            return {};
        command[0] = *program;
    } else {
        for (const char* candidate : {"/usr/sbin/sendmail", "/usr/lib/sendmail"}) {
            if (IsExecutableFile(candidate)) {
                command.emplace_back(candidate);
                break;
            }
        }
        if (command.empty())
            return {};
    }
    // Added to a configured command as well: -t takes the recipients from the message's headers,
    // and -oi keeps a line with a single dot from ending the mail.
    command.emplace_back("-t");
    command.emplace_back("-oi");
    return command;
}

// A configured path is returned without checking that it exists, marked true. The default places
// are returned only if present, the contacts folder before contacts.vcf.
std::optional<ContactsSource> FindContactsSource(const MailConfig& config) {
    if (!config.Contacts.empty()) {
        std::string path = config.Contacts;
        if (path == "~" || path.starts_with("~/"))
            path = HomeFolder() + path.substr(1);
        return ContactsSource{path, true};
    }
    const std::string data = EnvOr("XDG_DATA_HOME", HomeFolder() + "/.local/share");
    for (const std::string& candidate : {data + "/contacts", data + "/contacts.vcf"}) {
        if (Exists(candidate))
            return ContactsSource{candidate, false};
    }
    return std::nullopt;
}

} // namespace qsmapi

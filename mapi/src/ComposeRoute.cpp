/*
 * Opens a mail in a compose window by starting a mail command with a mailto: URI and attachment
 * paths as arguments. SendThroughCompose first refuses mails that cannot be handed over, then
 * places attachments in the outbox, builds the arguments for the chosen style and runs the command
 * for a limited wait. Both styles share MailtoUri and differ in their options and in how
 * attachments are listed. SUCCESS_SUCCESS means that the command succeeded or is still running,
 * not that the mail was sent.
 */
#include "ComposeRoute.h"

#include "Outbox.h"
#include "Process.h"

#include <filesystem>
#include <system_error>

namespace qsmapi {
namespace {

// The kernel limits one argument to 128 KiB; the mailto: URI must fit.
constexpr size_t kLongestUri = 120 * 1024;

std::string PercentEncode(const std::string& text, bool keepAt) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Works on bytes, so a UTF-8 character becomes one escape per byte: C3 A9 gives %C3%A9. The
    // unsigned type keeps c >> 4 within 0 to 15 for bytes above 127.
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                          (keepAt && c == '@');
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string CrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // A mailto: body marks line breaks as %0D%0A. Input is expected with bare \n; an existing
        // \r\n would become \r\r\n.
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// "Name" <address> where the recipient has a display name of its own.
std::string MailtoRecipient(const MailRecipientEntry& r) {
    std::string name = WithoutSyntax(HeaderText(r.Name.c_str()));
    size_t first = name.find_first_not_of(' '), last = name.find_last_not_of(' ');
    // A name of blanks only has first == npos, where substr would throw, so it becomes empty. With
    // one blank on each side of Taro, first is 1, last is 4 and the length 4.
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (name.empty() || name == r.Address)
        return r.Address;
    return "\"" + name + "\" <" + r.Address + ">";
}

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

} // namespace

std::string MailtoUri(const MailRequest& request) {
    std::string to, query;
    auto addQuery = [&](const char* key, const std::string& value) {
        query += query.empty() ? "?" : "&";
        query += key;
        query += '=';
        query += value;
    };
    std::string cc, bcc;
    for (const MailRecipientEntry& r : request.Recipients) {
        std::string& list = r.RecipClass == MAPI_CC ? cc : r.RecipClass == MAPI_BCC ? bcc : to;
        if (!list.empty())
            list += ",";
        // The whole recipient is escaped, so a comma inside a name turns into %2C and cannot be
        // taken for the bare comma between recipients.
        list += PercentEncode(MailtoRecipient(r), true);
    }
    if (!cc.empty())
        addQuery("cc", cc);
    if (!bcc.empty())
        addQuery("bcc", bcc);
    if (!request.Subject.empty())
        addQuery("subject", PercentEncode(request.Subject, false));
    if (!request.Body.empty())
        addQuery("body", PercentEncode(CrLf(request.Body), false));
    return "mailto:" + to + query;
}

std::vector<std::string> ComposeArguments(const std::vector<std::string>& command,
                                          const MailRequest& request,
                                          const std::vector<std::string>& attachmentPaths) {
    std::vector<std::string> argv = command;
    argv.emplace_back("--utf8");
    for (const std::string& path : attachmentPaths) {
        argv.emplace_back("--attach");
        argv.push_back(path);
    }
    argv.push_back(MailtoUri(request));
    return argv;
}

std::string OwnOptionsComposeProgram(const std::string& handlerCommand) {
    if (handlerCommand.size() < 2 || handlerCommand[0] != '"')
        return {};
    const size_t end = handlerCommand.find('"', 1);
    if (end == std::string::npos)
        return {};
    // For "/usr/bin/claws-mail" followed by arguments, the closing quote is at 20 and substr(1,
    // 19) yields the bare path.
    const std::string program = handlerCommand.substr(1, end - 1);
    return std::filesystem::path(program).filename() == "claws-mail" ? program : std::string();
}

std::vector<std::string>
OwnOptionsComposeArguments(const std::string& program, const MailRequest& request,
                           const std::vector<std::string>& attachmentPaths) {
    std::vector<std::string> argv{program, "--compose", MailtoUri(request)};
    if (!attachmentPaths.empty()) {
        // One --attach takes all the paths that follow it, so it stays last, after the URI.
        argv.emplace_back("--attach");
        argv.insert(argv.end(), attachmentPaths.begin(), attachmentPaths.end());
    }
    return argv;
}

ULONG SendThroughCompose(const std::vector<std::string>& command, const MailRequest& request,
                         const std::string& outbox, pid_t* stillRunning, ComposeStyle style) {
    // An address is valid with an apostrophe, but xdg-email hands recipients
    // to some mail programs in a list of single-quoted fields, where it would
    // end the field and let the next recipient become a field of its own
    // (bcc=...). An address cannot be rewritten without changing where the
    // mail goes, so such a mail is refused here.
    for (const MailRecipientEntry& r : request.Recipients) {
        if (r.Address.find('\'') != std::string::npos)
            return MAPI_E_INVALID_RECIPS;
    }
    // Checked before anything is placed in the outbox, so a refusal leaves nothing to clean up.
    // Escaping triples non-ASCII text: a 3-byte character takes 9 bytes, so about 13,600 of them
    // reach the limit.
    if (MailtoUri(request).size() > kLongestUri)
        return MAPI_E_TEXT_TOO_LARGE;

    std::vector<std::string> paths;
    std::string mailFolder;
    if (!request.Attachments.empty()) {
        if (ULONG placed = PlaceInOutbox(outbox, request, paths, mailFolder);
            placed != SUCCESS_SUCCESS)
            return placed;
        // A relative path would be resolved in the working directory of whichever process opens
        // it.
        for (std::string& path : paths)
            path = AbsolutePath(path);
    }

    ProcessResult result =
        RunProcess(style == ComposeStyle::OwnOptions
                       ? OwnOptionsComposeArguments(command.at(0), request, paths)
                       : ComposeArguments(command, request, paths),
                   nullptr, nullptr, kComposeWait);
    // Still running after kComposeWait counts as success, and the folder stays because the program
    // may still read the attachments. The process is left to the caller through *stillRunning, or
    // else to ReapInBackground. *stillRunning is written only here, so the caller has to preset
    // it.
    if (result.Started && result.StillRunning) {
        if (stillRunning)
            *stillRunning = result.Pid;
        else
            ReapInBackground(result.Pid);
        return SUCCESS_SUCCESS;
    }
    if (!result.Succeeded()) {
        std::error_code ec;
        // Only a failed command removes the mail's folder; ec keeps a failed removal from
        // throwing.
        if (!mailFolder.empty())
            std::filesystem::remove_all(mailFolder, ec);
        return MAPI_E_FAILURE;
    }
    return SUCCESS_SUCCESS;
}

} // namespace qsmapi

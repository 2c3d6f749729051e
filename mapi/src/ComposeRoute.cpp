#include "ComposeRoute.h"

#include "Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace qsmapi {
namespace {

constexpr const char* kCopyFolderPrefix = "quillsnap-mail-";
constexpr long kCopyLifetimeSeconds = 24 * 60 * 60;
// Most compose commands hand the mail to a running mail program and end at
// once; one that starts the mail program itself may run until the user
// closes it. After this long the window is taken to be open.
constexpr std::chrono::seconds kComposeWait(15);
// The kernel limits one argument to 128 KiB; the mailto: URI must fit.
constexpr size_t kLongestUri = 120 * 1024;

std::string PercentEncode(const std::string& text, bool keepAt) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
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
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Copies a file's bytes to a new file of ours; the result tells which side failed.
ULONG CopyFile(const std::string& from, const std::string& to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        close(in);
        return MAPI_E_ATTACHMENT_WRITE_FAILURE;
    }
    ULONG result = SUCCESS_SUCCESS;
    char buffer[65536];
    while (result == SUCCESS_SUCCESS) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            result = MAPI_E_ATTACHMENT_OPEN_FAILURE;
        if (n <= 0)
            break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                result = MAPI_E_ATTACHMENT_WRITE_FAILURE;
                break;
            }
            done += w;
        }
    }
    close(in);
    if (close(out) != 0 && result == SUCCESS_SUCCESS)
        result = MAPI_E_ATTACHMENT_WRITE_FAILURE;
    return result;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

} // namespace

std::string TemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return (tmp && tmp[0] == '/') ? std::string(tmp) : std::string("/tmp");
}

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
        list += PercentEncode(r.Address, true);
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

void RemoveOldAttachmentCopies(long maxAgeSeconds) {
    const std::string folder = TemporaryFolder();
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    const time_t now = time(nullptr);
    std::vector<std::string> expired;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!name.starts_with(kCopyFolderPrefix))
            continue;
        std::string path = folder + "/" + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
            continue;
        if (now - st.st_mtime >= maxAgeSeconds)
            expired.push_back(path);
    }
    closedir(dir);
    for (const std::string& path : expired) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
}

ULONG SendThroughCompose(const std::vector<std::string>& command, const MailRequest& request) {
    if (MailtoUri(request).size() > kLongestUri)
        return MAPI_E_TEXT_TOO_LARGE;
    RemoveOldAttachmentCopies(kCopyLifetimeSeconds);

    std::string copyFolder;
    auto discardCopies = [&] {
        if (copyFolder.empty())
            return;
        std::error_code ec;
        std::filesystem::remove_all(copyFolder, ec);
    };

    std::vector<std::string> paths;
    for (size_t i = 0; i < request.Attachments.size(); ++i) {
        const MailAttachmentEntry& a = request.Attachments[i];
        if (BaseName(a.Path) == a.Name) {
            paths.push_back(AbsolutePath(a.Path));
            continue;
        }
        if (copyFolder.empty()) {
            std::string pattern = TemporaryFolder() + "/" + kCopyFolderPrefix + "XXXXXX";
            if (!mkdtemp(pattern.data()))
                return MAPI_E_ATTACHMENT_WRITE_FAILURE;
            copyFolder = pattern;
        }
        // One subfolder per attachment keeps two files offered under one name apart.
        std::string sub = copyFolder + "/" + std::to_string(i + 1);
        std::string copy = sub + "/" + a.Name;
        ULONG copied = mkdir(sub.c_str(), 0700) == 0 ? CopyFile(a.Path, copy)
                                                     : MAPI_E_ATTACHMENT_WRITE_FAILURE;
        if (copied != SUCCESS_SUCCESS) {
            discardCopies();
            return copied;
        }
        paths.push_back(copy);
    }

    ProcessResult result =
        RunProcess(ComposeArguments(command, request, paths), nullptr, nullptr, kComposeWait);
    if (!result.Succeeded() && !(result.Started && result.StillRunning)) {
        discardCopies();
        return MAPI_E_FAILURE;
    }
    return SUCCESS_SUCCESS;
}

} // namespace qsmapi

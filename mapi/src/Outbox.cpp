#include "Outbox.h"

#include "TextCodec.h"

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

constexpr const char* kMailFolderPrefix = "mail-";

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return (home && *home) ? std::string(home) : std::string("/");
}

// A folder of ours: created 0700 when missing; an existing one must be a
// real folder owned by this user, and is made private.
bool PrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    return (st.st_mode & 077) == 0 || chmod(path.c_str(), 0700) == 0;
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
    if (result != SUCCESS_SUCCESS)
        unlink(to.c_str());
    return result;
}

// A hard link shares the file's bytes without copying them. The caller's
// files are replaced, never rewritten in place, by the programs that make
// them, so the link keeps what was attached. Links are made only to regular
// files, following a symbolic link to its target.
ULONG LinkOrCopy(const std::string& from, const std::string& to) {
    struct stat st {};
    if (stat(from.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return SUCCESS_SUCCESS;
    return CopyFile(from, to);
}

void AppendUtf8(std::string& out, char32_t c) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

// The longest name a folder entry may have on the file system, in bytes.
constexpr size_t kMaxFileNameBytes = 255;
// The longest last part after a dot that counts as an extension when a name is shortened.
constexpr size_t kMaxExtensionBytes = 16;

// A name that fits the file system: one that is too long (the full-width forms
// take three bytes each) loses the end of its stem, cut at a character
// boundary; its extension stays, so that the mail program still knows the type.
std::string WithinNameLimit(const std::string& name) {
    if (name.size() <= kMaxFileNameBytes)
        return name;
    const size_t dot = name.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxExtensionBytes;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    const std::string_view stem = std::string_view(name).substr(0, name.size() - extension.size());
    const size_t budget = kMaxFileNameBytes - extension.size();
    size_t end = 0;
    while (end < stem.size() && end + Utf8CharLength(stem, end) <= budget)
        end += Utf8CharLength(stem, end);
    return std::string(stem.substr(0, end)) + extension;
}

} // namespace

std::string OutboxFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string base = (cache && cache[0] == '/') ? std::string(cache) : HomeFolder() + "/.cache";
    return base + "/quillsnap/outbox";
}

bool PrepareOutbox(const std::string& outbox) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(outbox).parent_path();
    std::filesystem::create_directories(parent.parent_path(), ec);
    return PrivateFolder(parent.string()) && PrivateFolder(outbox);
}

void PruneOutbox(const std::string& outbox, int days) {
    DIR* dir = opendir(outbox.c_str());
    if (!dir)
        return;
    const time_t now = time(nullptr);
    const time_t maxAge = static_cast<time_t>(days) * 24 * 60 * 60;
    std::vector<std::string> expired;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!name.starts_with(kMailFolderPrefix))
            continue;
        std::string path = outbox + "/" + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
            continue;
        if (now - st.st_mtime >= maxAge)
            expired.push_back(path);
    }
    closedir(dir);
    for (const std::string& path : expired) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec); // removes links, never follows them
    }
}

std::string WithoutSyntax(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            out += '_';
        } else if (std::string_view("\"'`,\\%$;&|<>*?").find(static_cast<char>(c)) !=
                   std::string_view::npos) {
            AppendUtf8(out, 0xFF00 + (c - 0x20)); // the full-width form of c
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string HandOffName(const std::string& name) {
    std::string out = WithinNameLimit(WithoutSyntax(name));
    if (out.empty() || out == "." || out == "..")
        out = "attachment";
    return out;
}

ULONG PlaceInOutbox(const std::string& outbox, const MailRequest& request,
                    std::vector<std::string>& paths, std::string& mailFolder) {
    paths.clear();
    mailFolder.clear();
    if (!PrepareOutbox(outbox))
        return MAPI_E_ATTACHMENT_WRITE_FAILURE;
    std::string pattern = outbox + "/" + kMailFolderPrefix + "XXXXXX";
    if (!mkdtemp(pattern.data()))
        return MAPI_E_ATTACHMENT_WRITE_FAILURE;
    mailFolder = pattern;
    for (size_t i = 0; i < request.Attachments.size(); ++i) {
        const MailAttachmentEntry& a = request.Attachments[i];
        std::string sub = mailFolder + "/" + std::to_string(i + 1);
        std::string copy = sub + "/" + HandOffName(a.Name);
        ULONG placed = mkdir(sub.c_str(), 0700) == 0 ? LinkOrCopy(a.Path, copy)
                                                     : MAPI_E_ATTACHMENT_WRITE_FAILURE;
        if (placed != SUCCESS_SUCCESS) {
            std::error_code ec;
            std::filesystem::remove_all(mailFolder, ec);
            mailFolder.clear();
            paths.clear();
            return placed;
        }
        paths.push_back(copy);
    }
    return SUCCESS_SUCCESS;
}

} // namespace qsmapi

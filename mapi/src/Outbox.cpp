#include "Outbox.h"

#include "TextCodec.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

class UniqueFd {
public:
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() {
        if (m_fd >= 0)
            close(m_fd);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    bool valid() const { return m_fd >= 0; }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// An opened folder of this user; a private one is also closed to everybody else.
bool OwnFolder(int fd, bool mustBePrivate) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (!mustBePrivate || (st.st_mode & 0777) == 0700);
}

// The names in an opened folder, without "." and "..".
std::vector<std::string> FolderEntries(int fd) {
    std::vector<std::string> names;
    const int own = dup(fd);
    if (own < 0)
        return names;
    DIR* dir = fdopendir(own);
    if (!dir) {
        close(own);
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

// A mail folder as PlaceInOutbox names it: the prefix and mkdtemp's six letters or digits.
bool IsMailFolderName(const std::string& name) {
    const std::string_view prefix(kMailFolderPrefix);
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix))
        return false;
    return std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// An attachment's folder in a mail folder: 1, 2, ... as PlaceInOutbox numbers them.
bool IsAttachmentFolderName(const std::string& name) {
    return !name.empty() && name.size() <= 9 && name[0] != '0' &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The whole message of a mail kept in its folder for a later retry.
constexpr const char* kKeptMessageName = "message.eml";

// Removes a regular file of this user, never following a link.
void RemoveOwnFile(int folder, const std::string& name) {
    struct stat st {};
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == getuid())
        unlinkat(folder, name.c_str(), 0);
}

// Removes the regular files of this user in the numbered folders of a mail
// folder and its kept message, then the folders that are left empty.
// Anything else (a link, a folder or file of another name, another user's
// file) stays, and with it the folder that holds it.
void RemoveMailFolder(int box, const std::string& name) {
    UniqueFd mail(openat(box, name.c_str(), kFolderFlags));
    if (!mail.valid() || !OwnFolder(mail.get(), false))
        return;
    RemoveOwnFile(mail.get(), kKeptMessageName);
    for (const std::string& number : FolderEntries(mail.get())) {
        if (!IsAttachmentFolderName(number))
            continue;
        UniqueFd attachment(openat(mail.get(), number.c_str(), kFolderFlags));
        if (!attachment.valid() || !OwnFolder(attachment.get(), false))
            continue;
        for (const std::string& file : FolderEntries(attachment.get()))
            RemoveOwnFile(attachment.get(), file);
        unlinkat(mail.get(), number.c_str(), AT_REMOVEDIR); // fails while something stays
    }
    unlinkat(box, name.c_str(), AT_REMOVEDIR);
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
    // Everything below goes through descriptors of folders opened without
    // following links, so that a link planted anywhere on the way leads
    // nowhere; only what this provider made, in a folder of this user that
    // nobody else may write, is removed.
    const std::filesystem::path path(outbox);
    UniqueFd parent(open(path.parent_path().c_str(), kFolderFlags));
    if (!parent.valid() || !OwnFolder(parent.get(), false))
        return;
    UniqueFd box(openat(parent.get(), path.filename().c_str(), kFolderFlags));
    if (!box.valid() || !OwnFolder(box.get(), true))
        return;
    const time_t now = time(nullptr);
    const time_t maxAge = static_cast<time_t>(days) * 24 * 60 * 60;
    std::vector<std::string> expired;
    for (const std::string& name : FolderEntries(box.get())) {
        if (!IsMailFolderName(name))
            continue;
        struct stat st {};
        if (fstatat(box.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode) || st.st_uid != getuid())
            continue;
        if (now - st.st_mtime >= maxAge)
            expired.push_back(name);
    }
    for (const std::string& name : expired)
        RemoveMailFolder(box.get(), name);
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

/*
 * Gives file access in two layers over POSIX descriptors, plus free functions that replace or read
 * a whole file. CFile passes reads and writes straight to the descriptor and reports failures by
 * exception. CStdioFile adds a read-ahead and a write buffer on the same descriptor, and its
 * methods empty one before using the other so that the logical position stays right. The
 * whole-file functions report through a BOOL and the last error instead; replacement writes a
 * locked temporary beside the target, flushes it, renames it over the target and then flushes the
 * folder.
 */
#include "File.h"
#include "FolderFlush.h"

#include "WinBase.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

CFile::CFile(const char* path, UINT flags) {
    // Open closes its descriptor on each failing path, which matters because the destructor does
    // not run when a constructor throws.
    CFileException error;
    if (!Open(path, flags, &error))
        throw error;
}

// The result of close is dropped here; a caller that must learn of a failure calls Close first.
CFile::~CFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// m_fd and m_path are set only after every step has succeeded, so a failed Open leaves the object
// closed. The error object is optional.
BOOL CFile::Open(const char* path, UINT flags, CFileException* error) {
    if (m_fd >= 0)
        Abort();
    // The two low bits are compared as one value; anything but modeWrite or modeReadWrite opens
    // read-only.
    int access = flags & 3;
    int oflags = O_CLOEXEC;
    oflags |= access == modeWrite ? O_WRONLY : access == modeReadWrite ? O_RDWR : O_RDONLY;
    if (flags & modeCreate)
        oflags |= O_CREAT;
    // Truncation waits until the lock is ours, so a file another open holds is never cut.
    bool truncate = (flags & modeCreate) && !(flags & modeNoTruncate);
    // Callers that must close the descriptor first save errno and pass it in, since close may
    // overwrite it.
    auto fail = [&](int err) {
        if (error)
            error->SetFromErrno(err, path);
        return FALSE;
    };
    if (!path || !*path)
        return fail(ENOENT);
    int fd = ::open(path, oflags, 0666);
    if (fd < 0)
        return fail(errno);
    // A read-only open of a folder succeeds on POSIX, so folders have to be turned away by hand.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(EISDIR);
    }
    // Sharing: exclusive and deny modes take an exclusive lock, plain opens a
    // shared one, so an exclusive open fails while any other open holds the file.
    int share = flags & 0x70;
    // With shareDenyWrite, readers take the shared lock and can coexist, while a writer takes the
    // exclusive one.
    int lock = (share == shareExclusive || share == shareDenyRead ||
                (share == shareDenyWrite && access != modeRead))
                   ? LOCK_EX
                   : LOCK_SH;
    // LOCK_NB fails at once instead of waiting, and SetFromErrno turns EWOULDBLOCK into
    // sharingViolation. The lock belongs to this open, so a second open in the same process
    // conflicts too, and closing the descriptor releases it.
    if (::flock(fd, lock | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        return fail(err == EWOULDBLOCK ? EWOULDBLOCK : err);
    }
    if (truncate && ::ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        return fail(err);
    }
    m_fd = fd;
    m_path = path;
    return TRUE;
}

void CFile::Close() {
    if (m_fd >= 0) {
        int r = ::close(m_fd);
        // Cleared before the throw, so the destructor cannot close the same number again after the
        // system has given it to another file.
        m_fd = -1;
        if (r != 0)
            AfxThrowFileException(CFileException::genericException, errno, m_path);
    }
}

void CFile::Abort() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Loops until count bytes have arrived or the file ends, so a short result means end of file. With
// 60 bytes left and a count of 100, the first read gives 60, the next gives 0, and 60 is returned.
UINT CFile::Read(void* buffer, UINT count) {
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_path);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(m_fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            CFileException e;
            e.SetFromErrno(errno, m_path);
            throw e;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<UINT>(done);
}

void CFile::Write(const void* buffer, UINT count) {
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_path);
    size_t done = 0;
    while (done < count) {
        // The system may accept only part of the data, so each round continues at done; a call
        // interrupted by a signal is simply repeated.
        ssize_t n = ::write(m_fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            CFileException e;
            e.SetFromErrno(errno, m_path);
            throw e;
        }
        done += static_cast<size_t>(n);
    }
}

// Write hands its bytes to the system directly, so this class holds nothing back. It does not
// force data to the disk.
void CFile::Flush() {}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    // Any value other than current or end counts from the start of the file.
    int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(m_fd, offset, whence);
    if (r < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_path);
    return static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetPosition() const {
    off_t r = ::lseek(m_fd, 0, SEEK_CUR);
    // A failure gives 0 rather than an exception, so 0 does not prove that the file is open.
    return r < 0 ? 0 : static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetLength() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG length) {
    // The file position does not move, and a file made longer reads as zeros in the added part.
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0)
        AfxThrowFileException(CFileException::genericException, errno, m_path);
}

CString CFile::GetFileName() const {
    // "/a/b.txt" has its last slash at 2, so Mid(3) gives "b.txt"; a path without a slash is
    // returned whole.
    int slash = m_path.ReverseFind('/');
    return slash < 0 ? m_path : m_path.Mid(slash + 1);
}

// --- CStdioFile -------------------------------------------------------------

CStdioFile::CStdioFile(const char* path, UINT flags) {
    CFileException error;
    if (!Open(path, flags, &error))
        throw error;
}

CStdioFile::~CStdioFile() {
    if (m_fd >= 0) {
        // The flush has to happen here, while the descriptor is still open, because the base
        // destructor closes it next. An exception leaving a destructor would end the program, so a
        // failed write goes unreported; Close reports it.
        try {
            FlushWrite();
        } catch (const CException&) {
        }
    }
}

// Both buffers start empty. Text still pending from a file already open is dropped, not written,
// so Close must come before reopening.
BOOL CStdioFile::Open(const char* path, UINT flags, CFileException* error) {
    m_text = !(flags & typeBinary);
    m_readBuffer.clear();
    m_readPos = 0;
    m_writeBuffer.clear();
    return CFile::Open(path, flags, error);
}

void CStdioFile::Close() {
    // If this throws, the descriptor stays open and the destructor closes it.
    FlushWrite();
    CFile::Close();
}

void CStdioFile::Abort() {
    // Pending text is discarded without being written.
    m_writeBuffer.clear();
    m_readBuffer.clear();
    m_readPos = 0;
    CFile::Abort();
}

void CStdioFile::Flush() {
    FlushWrite();
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
    // Pending text must land at the old position, and an offset relative to the current position
    // needs the read-ahead given back, so both come before the move.
    FlushWrite();
    DropReadBuffer();
    return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetPosition() const {
    // The descriptor runs ahead of the reader and behind the writer. After 4096 bytes are buffered
    // and 100 consumed, the result is 4096 - (4096 - 100) = 100.
    ULONGLONG pos = CFile::GetPosition() + m_writeBuffer.size();
    return pos - (m_readBuffer.size() - m_readPos);
}

void CStdioFile::FlushWrite() {
    if (m_writeBuffer.empty())
        return;
    std::string pending;
    // Emptied before the write, so that if the write throws, the destructor does not send the same
    // bytes again.
    pending.swap(m_writeBuffer);
    CFile::Write(pending.data(), static_cast<UINT>(pending.size()));
}

// Gives back bytes read ahead, so that the descriptor's position is the logical one.
void CStdioFile::DropReadBuffer() {
    if (m_readPos < m_readBuffer.size())
        ::lseek(m_fd, -static_cast<off_t>(m_readBuffer.size() - m_readPos), SEEK_CUR);
    m_readBuffer.clear();
    m_readPos = 0;
}

// Drops the consumed bytes, keeps the unread ones and appends up to 4096 more, leaving m_readPos
// at 0. False means that the file has ended.
bool CStdioFile::FillBuffer() {
    if (m_readPos > 0) {
        m_readBuffer.erase(0, m_readPos);
        m_readPos = 0;
    }
    char chunk[4096];
    UINT n = CFile::Read(chunk, sizeof chunk);
    m_readBuffer.append(chunk, n);
    return n > 0;
}

// In text mode CR LF is delivered as a single '\n' and counts once towards count and the result.
UINT CStdioFile::Read(void* buffer, UINT count) {
    FlushWrite();
    char* out = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_readPos >= m_readBuffer.size() && !FillBuffer())
            break;
        char c = m_readBuffer[m_readPos];
        if (m_text && c == '\r') {
            // The CR is the last byte buffered, and the one after it decides its meaning.
            // FillBuffer keeps the CR and moves it to index 0; at the end of the file it is
            // delivered as it is.
            if (m_readPos + 1 >= m_readBuffer.size())
                FillBuffer();
            if (m_readPos + 1 < m_readBuffer.size() && m_readBuffer[m_readPos + 1] == '\n') {
                // Steps onto the LF; the increment below then passes it.
                ++m_readPos;
                c = '\n';
            }
        }
        out[done++] = c;
        ++m_readPos;
    }
    return done;
}

BOOL CStdioFile::ReadString(CString& line) {
    FlushWrite();
    std::string text;
    // Tells an empty line from the end of the file: "a\n\n" gives "a", then an empty line with
    // TRUE, then FALSE.
    bool any = false;
    for (;;) {
        if (m_readPos >= m_readBuffer.size() && !FillBuffer())
            break;
        any = true;
        size_t nl = m_readBuffer.find('\n', m_readPos);
        if (nl == std::string::npos) {
            text.append(m_readBuffer, m_readPos, std::string::npos);
            m_readPos = m_readBuffer.size();
            continue;
        }
        text.append(m_readBuffer, m_readPos, nl - m_readPos);
        m_readPos = nl + 1;
        // Tested on the collected text rather than the buffer, so a CR that ended an earlier chunk
        // is found as well.
        if (m_text && !text.empty() && text.back() == '\r')
            text.pop_back();
        line = CString(std::move(text));
        return TRUE;
    }
    // A last line without a newline still counts as a line and returns TRUE.
    line = CString(std::move(text));
    return any ? TRUE : FALSE;
}

void CStdioFile::Write(const void* buffer, UINT count) {
    // Without this the new bytes would land after the read-ahead instead of at the position the
    // caller sees.
    DropReadBuffer();
    const char* p = static_cast<const char*>(buffer);
    for (UINT i = 0; i < count; ++i) {
        // In text mode "a\nb" is stored as four bytes, with CR before the LF.
        if (m_text && p[i] == '\n')
            m_writeBuffer += '\r';
        m_writeBuffer += p[i];
    }
    if (m_writeBuffer.size() >= 4096)
        FlushWrite();
}

void CStdioFile::WriteString(const char* text) {
    if (text)
        Write(text, static_cast<UINT>(std::strlen(text)));
}

// --- Whole-file replacement -------------------------------------------------

namespace {

// Reports through err instead of throwing; err is left alone on success.
bool WriteAll(int fd, const char* data, size_t size, int& err) {
    for (size_t done = 0; done < size;) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            err = errno;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A new file beside `path` under an unused name, created exclusively (never through
// a link someone placed there).
int CreateTemporaryBeside(const std::string& path, mode_t mode, std::string& temp, int& err) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Only a name already taken is worth another try; other errors end the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[8];
        // If the system call gives fewer than eight bytes, all eight are drawn again from
        // random_device.
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            std::random_device device;
            for (unsigned char& b : random)
                b = static_cast<unsigned char>(device());
        }
        temp = path + ".tmp-";
        for (unsigned char b : random)
            temp += digits[b % 36];
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            // Locked while it is being written: a later save tells a live writer's file from
            // one left by a writer that was killed (RemoveLeftovers).
            ::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) {
            err = errno;
            return -1;
        }
    }
    err = EEXIST;
    return -1;
}

BOOL Fail(int err) {
    SetLastErrorFromErrno(err);
    return FALSE;
}

// The length and the infix must match what CreateTemporaryBeside builds, one character per random
// byte, or leftovers would no longer be recognised.
constexpr size_t kTemporaryRandomLength = 8;
constexpr const char kTemporaryInfix[] = ".tmp-";

// True for "NAME.tmp-" followed by the random part CreateTemporaryBeside gives.
bool IsTemporaryOf(const std::string& entry, const std::string& name) {
    const std::string prefix = name + kTemporaryInfix;
    // For "a.ini" the prefix "a.ini.tmp-" has 10 characters, so only entries of 18 can match.
    if (entry.size() != prefix.size() + kTemporaryRandomLength ||
        entry.compare(0, prefix.size(), prefix))
        return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// Removes what earlier replacements of `path` left when they were killed half-way: files
// of the user's own named as CreateTemporaryBeside names them, that no live writer holds
// and that are not brand new (a writer may not have taken its lock yet). Nothing else in
// the folder is touched.
void RemoveLeftovers(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "x.ini" gives ".", "/x.ini" gives "/", and "/a/x.ini" gives "/a".
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    // On success the listing owns dir: closedir closes it, and until then dir still serves openat
    // and unlinkat.
    DIR* listing = ::fdopendir(dir);
    if (!listing) {
        ::close(dir);
        return;
    }
    const time_t now = ::time(nullptr);
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(listing)) {
        if (!IsTemporaryOf(entry->d_name, name))
            continue;
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a FIFO of that name from
        // stalling the open.
        const int fd = ::openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        // The lock is tried last, so it is taken only on regular files of the user's own that are
        // at least two seconds old.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            now - st.st_mtime >= 2 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            stale.emplace_back(entry->d_name);
        ::close(fd);
    }
    // Names are collected first and removed afterwards, so the folder does not change while it is
    // being listed.
    for (const std::string& entry : stale)
        ::unlinkat(dir, entry.c_str(), 0);
    ::closedir(listing);
}

// A link of the user's own at the target is written through, as editors do (a settings
// file kept elsewhere by a dotfile manager stays where it is, and stays linked); any other
// name is replaced itself.
std::string WriteTarget(const char* path) {
    struct stat st {};
    if (::lstat(path, &st) != 0 || !S_ISLNK(st.st_mode) || st.st_uid != ::geteuid())
        return path;
    // Fails for a link whose target does not exist; the link itself is then replaced.
    char* resolved = ::realpath(path, nullptr);
    if (!resolved)
        return path;
    std::string target(resolved);
    std::free(resolved);
    struct stat file {};
    return ::stat(target.c_str(), &file) == 0 && S_ISREG(file.st_mode) ? target : path;
}

} // namespace

BOOL WriteFileAtomically(const char* givenPath, const void* data, size_t size, int mode) {
    // Null data is accepted with size 0 and produces an empty file.
    if (!givenPath || !*givenPath || (!data && size))
        return Fail(EINVAL);
    const std::string target = WriteTarget(givenPath);
    const char* path = target.c_str();
    RemoveLeftovers(target);
    // The hold on the target: an exclusive lock, as an exclusive open of ours takes,
    // kept until the new file is in place.
    int held = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat old {};
    bool exists = false;
    if (held >= 0) {
        if (::fstat(held, &old) == 0 && S_ISDIR(old.st_mode)) {
            ::close(held);
            return Fail(EISDIR);
        }
        exists = true;
        if (::flock(held, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            ::close(held);
            return Fail(err == EWOULDBLOCK ? EWOULDBLOCK : err);
        }
    } else if (::stat(path, &old) == 0) {
        exists = true; // there, but not readable: replaced all the same, as the folder allows
    }
    // With kPrivateFileMode an old 0755 becomes 0700, and a new file gets 0600. Another negative
    // mode keeps the old bits, or starts at 0666 less the umask for a new file.
    const mode_t createMode = mode >= 0                  ? static_cast<mode_t>(mode) & 07777
                              : mode == kPrivateFileMode ? (exists ? old.st_mode & 0700 : 0600)
                              : exists                   ? old.st_mode & 07777
                                                         : 0666;
    std::string temp;
    int err = 0;
    // The temporary shares the target's folder because rename cannot cross file systems.
    int fd = CreateTemporaryBeside(target, createMode, temp, err);
    if (fd < 0) {
        if (held >= 0)
            ::close(held);
        return Fail(err);
    }
    bool ok = WriteAll(fd, static_cast<const char*>(data), size, err);
    // A kept or given mode is set exactly (the umask only shapes new files).
    if (ok && (mode >= 0 || mode == kPrivateFileMode || exists) && ::fchmod(fd, createMode) != 0) {
        ok = false;
        err = errno;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    // close comes first in the test so that it runs even after a failure, while the earlier error
    // is the one kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // The name changes over in one step: an open of the path finds either the old file or the
    // complete new one.
    if (ok && ::rename(temp.c_str(), path) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        if (held >= 0)
            ::close(held);
        return Fail(err);
    }
    if (held >= 0)
        ::close(held);
    // The rename itself reaches the disk with the folder.
    if (!FlushFolderOf(path))
        return FALSE;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Content is emptied at the start and again on a read error, so a failure never leaves partial
// data in it.
BOOL ReadWholeFile(const char* path, std::string& content) {
    content.clear();
    if (!path || !*path)
        return Fail(ENOENT);
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail(errno);
    struct stat st {};
    // The size is only a hint for the allocation; the loop runs until read gives 0, so a file that
    // grows meanwhile is still read to its end.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        content.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            content.clear();
            return Fail(err);
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL FlushFolderOf(const char* path) {
    const std::string target(path ? path : "");
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? "/"
                                                          : target.substr(0, slash);
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened counts as success; only EIO from the flush is reported as a
    // failure.
    if (dir >= 0) {
        int r = ::fsync(dir);
        int syncErr = errno;
        ::close(dir);
        // Some file systems cannot flush a folder (EINVAL); the names are in place regardless.
        if (r != 0 && syncErr == EIO)
            return Fail(EIO);
    }
    return TRUE;
}

/*
 * Provides a set of Win32 calls on top of POSIX and Linux: error codes, files, folder listings,
 * named mutexes, timing and shared libraries. Failing calls mostly translate errno into a
 * per-thread last error that GetLastError reads. Find and mutex handles are plain heap objects
 * cast without a type check, so a find handle must end in FindClose and a mutex handle in
 * CloseHandle. Mutexes are locks on files in the per-user private folder, which also serves as the
 * temporary folder when TMPDIR gives no absolute path.
 */
#include "WinBase.h"

#include "FolderFlush.h"
#include "TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <link.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// Each thread has its own value, so one thread's failure can't overwrite the code another is about
// to read.
thread_local DWORD t_lastError = 0;
std::mutex g_libraryMutex;
std::string g_librarySearchFolder;
bool g_librarySearchFolderSet = false;

DWORD ErrnoToWin32(int err) {
    switch (err) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EWOULDBLOCK:
        return ERROR_SHARING_VIOLATION;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        // Bit 29 marks application-defined codes in Win32, which keeps a raw errno from posing as
        // a system error. EIO is 5 on Linux and becomes 0x20000005; a bare 5 would read as
        // ERROR_ACCESS_DENIED.
        return static_cast<DWORD>(0x20000000u | static_cast<unsigned>(err));
    }
}

// Call it directly after the failing system call, since any call in between may change errno. It
// returns FALSE so that callers can fail in one statement.
BOOL FailWithErrno() {
    SetLastErrorFromErrno(errno);
    return FALSE;
}
} // namespace

DWORD GetLastError() {
    return t_lastError;
}
void SetLastError(DWORD error) {
    t_lastError = error;
}
void SetLastErrorFromErrno(int err) {
    t_lastError = ErrnoToWin32(err);
}

// Computes a * b / c with a 64-bit product, rounding halves away from zero. The division works on
// magnitudes and the sign is put back last: for (-7, 1, 2), n = 7 and d = 2 give (7 + 1) / 2 = 4,
// so the result is -4. Division by zero and results that don't fit return -1, which a caller can't
// tell from a true -1.
int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    long long num = static_cast<long long>(a) * b;
    bool negative = (num < 0) != (c < 0);
    unsigned long long n = num < 0 ? 0ull - static_cast<unsigned long long>(num)
                                   : static_cast<unsigned long long>(num);
    unsigned long long d = c < 0 ? 0ull - static_cast<unsigned long long>(static_cast<long long>(c))
                                 : static_cast<unsigned long long>(c);
    unsigned long long q = (n + d / 2) / d;
    // A negative result may have a magnitude one larger than INT_MAX, because INT_MIN is
    // representable.
    if (q > static_cast<unsigned long long>(INT_MAX) + (negative ? 1u : 0u))
        return -1;
    return negative ? static_cast<int>(0ll - static_cast<long long>(q)) : static_cast<int>(q);
}

DWORD GetFileAttributes(const char* path) {
    struct stat st {};
    // A link is a name that exists even when it leads nowhere, as on Windows:
    // a dangling link is described by itself.
    if (!path || (::stat(path, &st) != 0 && (errno != ENOENT || ::lstat(path, &st) != 0))) {
        SetLastErrorFromErrno(path ? errno : ENOENT);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (::access(path, W_OK) != 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    // Dot files count as hidden, but "." and ".." are folder references: the name[1] test excludes
    // the first and the comparison the second.
    if (name[0] == '.' && name[1] && std::strcmp(name, "..") != 0)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (!attributes)
        attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    return attributes;
}

// Follows links, and returns -1 for a folder or any other non-regular file as well as for a
// missing one. An empty file gives 0, so test for a negative value.
LONGLONG GetFileSizeOf(const char* path) {
    struct stat st {};
    if (!path || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<LONGLONG>(st.st_size);
}

// Copies into a temporary name beside the target and renames it into place, so
// the target is either the old file or the complete copy, never half of one.
BOOL CopyFile(const char* from, const char* to, BOOL failIfExists) {
    if (!from || !to)
        return FailWithErrno();
    struct stat st {};
    // lstat() makes a dangling link count as an existing target. This early check saves copying
    // the data for nothing; the link() call further down has the final say.
    if (failIfExists && ::lstat(to, &st) == 0) {
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return FailWithErrno();
    if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        // If fstat() failed, st is still all zero and not a folder, so errno is used. The code is
        // saved before close() can change it.
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(in);
        SetLastErrorFromErrno(err);
        return FALSE;
    }
    // The temporary file must be in the target's folder because rename() and link() can't cross
    // file systems. mkstemp() replaces the X characters in place, so temp then holds the real
    // name.
    std::string temp = std::string(to) + ".part-XXXXXX";
    int out = ::mkstemp(temp.data());
    if (out < 0) {
        int err = errno;
        ::close(in);
        SetLastErrorFromErrno(err);
        return FALSE;
    }
    char buffer[65536];
    bool ok = true;
    int err = 0;
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            err = errno;
            break;
        }
        if (n == 0)
            break;
        // write() may accept less than it was given: with n = 65536 and a first write of 4096, the
        // next one starts at offset 4096 with 61440 bytes left.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                ok = false;
                err = errno;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    // The copy is its owner's only: the program copies photos, which may carry
    // where they were taken, and a copy must not open what its folder would not.
    ::fchmod(out, (st.st_mode & 0700) | 0600);
    // On the disk before it takes the target's name, so a power loss keeps one whole file.
    if (ok && ::fsync(out) != 0) {
        ok = false;
        err = errno;
    }
    // close() can be the first call to report a failed write, so its result counts, but an earlier
    // error is kept as the cause.
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    ::close(in);
    if (ok && failIfExists) {
        // link() refuses an existing target, closing the window between check and rename.
        if (::link(temp.c_str(), to) != 0) {
            ok = false;
            err = errno == EEXIST ? EEXIST : errno;
        }
        ::unlink(temp.c_str());
    } else if (ok && ::rename(temp.c_str(), to) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        if (err == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else
            SetLastErrorFromErrno(err);
        return FALSE;
    }
    // The target already has its final name here, and nothing takes it back if the folder flush
    // reports a failure.
    return FlushFolderOf(to);
}

BOOL DeleteFile(const char* path) {
    struct stat st {};
    // lstat() looks at the name itself, so a link to a folder is removed as a link and the folder
    // it leads to stays.
    if (!path || ::lstat(path, &st) != 0)
        return FailWithErrno();
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return ::unlink(path) == 0 ? TRUE : FailWithErrno();
}

BOOL MoveFile(const char* from, const char* to) {
    struct stat st {};
    if (!from || !to)
        return FailWithErrno();
    // rename() would replace an existing file without complaint, hence the test first. A dangling
    // link also counts as taken.
    if (::lstat(to, &st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    // There is no copy-and-delete fallback: between file systems rename() fails with EXDEV (18 on
    // Linux), which the caller sees as 0x20000012.
    return ::rename(from, to) == 0 ? TRUE : FailWithErrno();
}

BOOL CreateDirectory(const char* path, void*) {
    if (!path)
        return FailWithErrno();
    // The process umask narrows 0777. Only the last path component is created; a missing parent
    // gives ERROR_FILE_NOT_FOUND.
    return ::mkdir(path, 0777) == 0 ? TRUE : FailWithErrno();
}

BOOL RemoveDirectory(const char* path) {
    if (!path)
        return FailWithErrno();
    return ::rmdir(path) == 0 ? TRUE : FailWithErrno();
}

namespace {

// Opens `path` as a folder that only this user can use: created 0700 when
// missing, never through a link, owned by this user, and closed to group and
// others (a looser mode of our own folder is tightened). -1 when not usable.
int OpenPrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    // The checks below run on this descriptor and not on the path, so the folder that is checked
    // and tightened is the very one that was opened, even if the name is changed meanwhile.
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::mutex g_privateFolderMutex;
std::map<std::string, std::string> g_fallbackFolders;
bool g_standIn = false;

// A stand-in folder is this process's alone: it goes when the process ends, with what the
// process left in it (its lock, its socket, temporary photos).
void RemoveStandInFolders() {
    std::lock_guard lock(g_privateFolderMutex);
    for (const auto& [usual, folder] : g_fallbackFolders) {
        struct stat st {};
        if (folder.empty() || ::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        // The overload with an error code is used because an exception leaving an exit handler
        // would terminate the program.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
}

} // namespace

CString GetPrivateFolder() {
    const std::string uid = std::to_string(::geteuid());
    std::string base;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value is ignored, since it would name a different folder whenever the working
    // directory changed.
    if (runtime && *runtime == '/') {
        std::string path = std::string(runtime) +
                           (runtime[std::strlen(runtime) - 1] == '/' ? "" : "/") + "quillsnap";
        int fd = OpenPrivateFolder(path);
        if (fd >= 0) {
            ::close(fd);
            return CString(path + "/");
        }
    }
    std::string path = "/tmp/quillsnap-" + uid;
    int fd = OpenPrivateFolder(path);
    if (fd >= 0) {
        ::close(fd);
        return CString(path + "/");
    }
    // The usual name is taken by someone else (or is a link): a fresh folder of
    // our own for the rest of this process.
    std::lock_guard lock(g_privateFolderMutex);
    // operator[] adds an empty entry on first use, and the reference lets the code below fill it
    // in.
    std::string& fallback = g_fallbackFolders[path];
    if (!fallback.empty()) {
        int again = OpenPrivateFolder(fallback);
        if (again >= 0) {
            ::close(again);
            return CString(fallback + "/");
        }
    }
    std::string pattern = path + "-XXXXXX";
    if (::mkdtemp(pattern.data())) {
        fallback = pattern;
        // One registration covers all entries, because the handler walks the whole map. Exit
        // handlers don't run after a crash or _exit(), so the folder then stays behind.
        if (!g_standIn)
            std::atexit(RemoveStandInFolders);
        g_standIn = true;
        return CString(fallback + "/");
    }
    return CString();
}

bool PrivateFolderIsStandIn() {
    std::lock_guard lock(g_privateFolderMutex);
    return g_standIn;
}

// Only builds the /tmp name; it neither creates nor checks the folder and doesn't consider
// XDG_RUNTIME_DIR.
CString UsualPrivateFolder() {
    return CString("/tmp/quillsnap-" + std::to_string(::geteuid()) + "/");
}

// An absolute TMPDIR is taken as it is, without checking that it exists; only the closing slash is
// added. Otherwise the private folder is used, so the result may be empty.
CString GetTempPathString() {
    const char* dir = std::getenv("TMPDIR");
    if (dir && *dir == '/') {
        std::string path = dir;
        if (path.back() != '/')
            path += '/';
        return CString(path);
    }
    return GetPrivateFolder();
}

DWORD GetTempPath(DWORD bufferLength, char* buffer) {
    CString path = GetTempPathString();
    if (path.IsEmpty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    DWORD length = static_cast<DWORD>(path.GetLength());
    // Too small a buffer returns the size needed including the terminator, while success returns
    // the length without it. For "/tmp/" a buffer of 5 yields 6 and stays untouched; a buffer of 6
    // is filled and yields 5.
    if (!buffer || bufferLength <= length)
        return length + 1;
    std::memcpy(buffer, path.GetString(), length + 1);
    return length;
}

namespace {
// A folder listing taken at FindFirstFile: the matching names in the order
// Windows lists a folder, handed out one by one.
struct FindState {
    // Kept without a trailing slash, and empty for the root, because FillFindData puts a '/'
    // between folder and name.
    std::string folder;
    std::vector<std::string> names;
    size_t next = 0;
};

// Only the first '*' is a wildcard; without one the whole name must match, ignoring case. For
// "*.jpg" and "IMG.JPG" the head is empty and the last four bytes, ".JPG", match the tail.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    size_t star = pattern.find('*');
    if (star == std::string_view::npos)
        return CompareNoCaseUtf8(pattern, name) == 0;
    std::string_view head = pattern.substr(0, star), tail = pattern.substr(star + 1);
    // A closing ".*" also matches names with no dot, as on Windows: "photo.*" finds "photo", and
    // "*.*" finds everything.
    if (tail == ".*")
        tail = {};
    // Head and tail may not share characters: "ab*ba" needs at least four bytes, so "aba" doesn't
    // match. The check also keeps the subtraction below from wrapping.
    if (name.size() < head.size() + tail.size())
        return false;
    return CompareNoCaseUtf8(head, name.substr(0, head.size())) == 0 &&
           CompareNoCaseUtf8(tail, name.substr(name.size() - tail.size())) == 0;
}

// Upper case of a code point, the inverse of FoldCase's pairs.
char32_t UpperCase(char32_t c) {
    // The ranges only propose a candidate, by a fixed distance or by the even and odd neighbours
    // of a pair, such as 0x101 to 0x100 or 0x13A to 0x139. The final test keeps it only if
    // FoldCase leads back to c, so characters without such a pair stay unchanged.
    char32_t candidate = c;
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
        (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) || (c >= 0x430 && c <= 0x44F) ||
        (c >= 0xFF41 && c <= 0xFF5A))
        candidate = c - 32;
    else if (c >= 0x450 && c <= 0x45F)
        candidate = c - 80;
    else if (c == 0xFF)
        candidate = 0x178;
    else if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        candidate = c & ~char32_t(1);
    else if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        candidate = (c & 1) ? c : c - 1;
    return candidate != c && FoldCase(candidate) == c ? candidate : c;
}

// NTFS keeps a folder's names sorted by their UTF-16 code units after
// upper-casing, and lists them in that order.
std::u16string ListingKey(std::string_view name) {
    std::u16string key;
    for (size_t i = 0; i < name.size();) {
        // Upper-casing affects more than letters: '_' (0x5F) lies after 'B' (0x42) but before 'b'
        // (0x62), so "ab" is listed before "a_".
        char32_t c = UpperCase(DecodeUtf8(name, i));
        // Surrogate units make the order differ from code point order: U+1F600 becomes D83D DE00
        // and sorts before U+FF21.
        if (c >= 0x10000) {
            c -= 0x10000;
            key += static_cast<char16_t>(0xD800 + (c >> 10));
            key += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            key += static_cast<char16_t>(c);
        }
    }
    return key;
}

bool FillFindData(const std::string& folder, const std::string& name, WIN32_FIND_DATA* data) {
    std::string full = folder + "/" + name;
    struct stat st {};
    // stat() describes what a link leads to; lstat() is the fallback that keeps a dangling link in
    // the listing.
    if (::stat(full.c_str(), &st) != 0 && ::lstat(full.c_str(), &st) != 0)
        return false; // gone since the listing was taken
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes =
        S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    // The size is split into two 32-bit halves: 5 GiB is 0x140000000, giving high 1 and low
    // 0x40000000.
    data->nFileSizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(st.st_size) >> 32);
    data->nFileSizeLow = static_cast<DWORD>(st.st_size);
    // Windows FILETIME: 100 ns units since 1601.
    ULONGLONG t = (static_cast<ULONGLONG>(st.st_mtim.tv_sec) + 11644473600ull) * 10000000ull +
                  static_cast<ULONGLONG>(st.st_mtim.tv_nsec) / 100;
    // Unix time 0 corresponds to t = 116444736000000000. The low half goes first.
    data->ftLastWriteTime = {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    // Longer names are cut. strncpy() adds no terminator then, so the zero comes from the memset
    // above.
    std::strncpy(data->cFileName, name.c_str(), sizeof data->cFileName - 1);
    return true;
}

// The index moves on before the file is examined, so a name that has vanished is passed over and
// not tried again. Names come from the listing, but sizes and times are read at this moment.
bool NextMatch(FindState* state, WIN32_FIND_DATA* data) {
    while (state->next < state->names.size()) {
        if (FillFindData(state->folder, state->names[state->next++], data))
            return true;
    }
    return false;
}
} // namespace

HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATA* data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string p(pattern);
    size_t slash = p.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        SetLastErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    auto* state = new FindState{folder == "/" ? "" : folder, {}, 0};
    // Each name is paired with its key so that sorting doesn't rebuild keys at every comparison.
    std::vector<std::pair<std::u16string, std::string>> found;
    while (dirent* entry = ::readdir(dir)) {
        if (WildcardMatch(name, entry->d_name))
            found.emplace_back(ListingKey(entry->d_name), entry->d_name);
    }
    ::closedir(dir);
    // "." and ".." come first, as Windows lists them; names that differ only
    // in case (possible here, not there) keep a fixed order by their bytes.
    auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
    std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
        if (rank(a.second) != rank(b.second))
            return rank(a.second) < rank(b.second);
        if (a.first != b.first)
            return a.first < b.first;
        return a.second < b.second;
    });
    for (auto& [key, n] : found)
        state->names.push_back(std::move(n));
    // The first match is delivered with the handle. If nothing can be delivered the state is freed
    // here; otherwise the caller owns it until FindClose.
    if (!NextMatch(state, data)) {
        delete state;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return state;
}

BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data) {
    if (!find || find == INVALID_HANDLE_VALUE)
        return FALSE;
    if (NextMatch(static_cast<FindState*>(find), data))
        return TRUE;
    // The handle stays valid after the last name and still has to be closed.
    SetLastError(18); // ERROR_NO_MORE_FILES
    return FALSE;
}

BOOL FindClose(HANDLE find) {
    if (!find || find == INVALID_HANDLE_VALUE)
        return FALSE;
    delete static_cast<FindState*>(find);
    return TRUE;
}

// A null module means the running program, whose path Linux exposes as a link in /proc; other
// modules are looked up through the dynamic linker. Returns the length without the terminator, or
// 0 on failure.
DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size) {
    std::string path;
    if (!module) {
        char link[PATH_MAX];
        ssize_t n = ::readlink("/proc/self/exe", link, sizeof link - 1);
        if (n <= 0)
            return 0;
        path.assign(link, static_cast<size_t>(n));
    } else {
        struct link_map* map = nullptr;
        if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
            return 0;
        path = map->l_name;
    }
    if (!buffer || size == 0)
        return 0;
    // A long path is cut to leave room for the terminator, so a result of size - 1 may be a
    // truncated path.
    size_t n = std::min<size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

namespace {
// The lock belongs to the open file behind fd, so the kernel drops it even when the process
// crashes. held says whether this handle has the lock.
struct MutexHandle {
    int fd;
    bool held;
};
} // namespace

// Tries to take the lock at once, whatever initialOwner says. A handle comes back whether or not
// another holder exists; the last error tells the two apart, ERROR_SUCCESS or
// ERROR_ALREADY_EXISTS, so read it before making other calls.
HANDLE CreateMutex(void*, BOOL initialOwner, const char* name) {
    const CString folder = GetPrivateFolder();
    if (folder.IsEmpty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    std::string safeName;
    // A slash would lead into another folder, so "a/b" becomes "a_b.lock".
    for (const char* p = name ? name : "anonymous"; *p; ++p)
        safeName += (*p == '/' ? '_' : *p);
    std::string path = folder.Str() + safeName + ".lock";
    // Never through a link, and only a file of our own: a file another user placed
    // here must neither stop us nor be written.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastErrorFromErrno(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // The lock marks a live holder; taking it without waiting tells whether one exists.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        SetLastError(ERROR_SUCCESS);
        (void)initialOwner;
        return new MutexHandle{fd, true};
    }
    SetLastError(ERROR_ALREADY_EXISTS);
    return new MutexHandle{fd, false};
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    auto* m = static_cast<MutexHandle*>(handle);
    if (!m)
        return WAIT_FAILED;
    if (m->held)
        return WAIT_OBJECT_0;
    if (milliseconds == INFINITE) {
        // A signal may interrupt the blocking flock(), which is no failure, so the wait resumes.
        while (::flock(m->fd, LOCK_EX) != 0)
            if (errno != EINTR)
                return WAIT_FAILED;
        m->held = true;
        return WAIT_OBJECT_0;
    }
    // flock() has no timeout, so a limited wait polls every 5 ms. The lock is tried before the
    // clock is read, so 0 still makes one attempt; with 12 ms the tries fall at about 0, 5, 10 and
    // 15 ms before WAIT_TIMEOUT.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (::flock(m->fd, LOCK_EX | LOCK_NB) == 0) {
            m->held = true;
            return WAIT_OBJECT_0;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return WAIT_TIMEOUT;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

BOOL ReleaseMutex(HANDLE handle) {
    auto* m = static_cast<MutexHandle*>(handle);
    // held also stays true on success, so a later wait on this handle returns at once, while other
    // processes keep waiting until CloseHandle or the end of this process.
    if (!m || !m->held)
        return FALSE;
    // The lock stays until the handle closes: it is what tells a second copy
    // that this one is alive.
    return TRUE;
}

// Accepts mutex handles only. Closing the descriptor is what gives up the lock; the lock file
// itself stays in the folder.
BOOL CloseHandle(HANDLE handle) {
    auto* m = static_cast<MutexHandle*>(handle);
    if (!m)
        return FALSE;
    ::close(m->fd);
    delete m;
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Null brings back the default, the program's own folder. The change affects later LoadLibrary
// calls only.
void SetLibrarySearchFolder(const char* folder) {
    std::lock_guard lock(g_libraryMutex);
    g_librarySearchFolder = folder ? folder : "";
    g_librarySearchFolderSet = folder != nullptr;
}

// A bare name is first sought in the search folder, with ".dll" in any case replaced: "Codec.dll"
// becomes "Codec.so". A name containing a slash goes to dlopen() unchanged.
HMODULE LoadLibrary(const char* name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string file(name);
    if (file.find('/') == std::string::npos) {
        if (file.size() > 4 &&
            CompareNoCaseUtf8(std::string_view(file).substr(file.size() - 4), ".dll") == 0)
            file.resize(file.size() - 4);
        file += ".so";
        std::string folder;
        {
            // The lock covers only the copying of the setting. dlopen() runs the library's
            // initialisers, and if one of them called LoadLibrary while the mutex was held, it
            // would deadlock.
            std::lock_guard lock(g_libraryMutex);
            folder = g_librarySearchFolder;
            if (!g_librarySearchFolderSet) {
                char exe[PATH_MAX];
                if (GetModuleFileName(nullptr, exe, sizeof exe)) {
                    folder = exe;
                    folder.resize(folder.rfind('/'));
                }
            }
        }
        std::string local = folder + "/" + file;
        // A library that is present here but fails to load is an error; falling through could
        // silently pick up another file of the same name from the system paths.
        if (::access(local.c_str(), F_OK) == 0) {
            if (void* h = ::dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL))
                return static_cast<HMODULE>(h);
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
    }
    // RTLD_NOW resolves functions at load time, so a missing one fails here and not at its first
    // call.
    void* h = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return static_cast<HMODULE>(h);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (!module || !name) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* symbol = ::dlsym(module, name);
    if (!symbol)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
    if (!module)
        return FALSE;
    // dlclose() counts references, so each successful LoadLibrary needs its own FreeLibrary before
    // the library can be unloaded.
    return ::dlclose(module) == 0 ? TRUE : FALSE;
}

/*
 * Finds the program's folder and the folder for its own files, and takes apart, joins and cleans
 * path text. GetUserFilesFolder prefers a portable program folder and otherwise relies on
 * CreateFolderTree to make the configuration folder before adding its own below it. The join and
 * split helpers work on text alone and do not look at the disk. FirstFreeNumberedName sends each
 * candidate through FitFileName, so its names have the same length limit and cleaning. Failure
 * shows as an empty string or false.
 */
#include "settings/PathUtil.h"

#include "FileVersion.h"
#include "TextCodec.h"
#include "WinBase.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

CString GetProgramFolder() {
    char path[MAX_PATH * 16];
    if (!GetModuleFileName(nullptr, path, sizeof path))
        return CString();
    return PathFolder(path);
}

CString GetUserFilesFolder(const char* programFolder) {
    if (programFolder && *programFolder) {
        const CString marker = PathJoin(programFolder, kPortableMarker);
        // Both tests must pass: with a marker in a folder the user cannot write, later saves would
        // fail, so the configuration folder is used instead.
        if (::access(marker, F_OK) == 0 && ::access(programFolder, W_OK) == 0)
            return CString(programFolder);
    }
    CString config;
    // A relative value is passed over, not resolved against the current folder, and the next
    // source is tried.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        config = PathJoin(home, ".config");
    else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
        config = PathJoin(user->pw_dir, ".config");
    // The mkdir below makes one level only, so its parent has to exist first.
    if (config.IsEmpty() || !CreateFolderTree(config))
        return CString();
    const CString folder = PathJoin(config, "quillsnap");
    // The user's own files: readable by nobody else.
    if (::mkdir(folder, 0700) != 0 && errno != EEXIST)
        return CString();
    return folder;
}

CString PathJoin(const char* folder, const char* name) {
    CString a(folder), b(name);
    // Trimming both sides gives "/a/" and "/b" as "/a/b". The root becomes empty here and gets its
    // separator back, so "/" and "b" give "/b".
    a.TrimRight('/');
    b.TrimLeft('/');
    return a + "/" + b;
}

CString PathFileName(const char* path) {
    CString p(path);
    // Without a separator ReverseFind gives -1, so Mid starts at 0 and returns the whole text.
    return p.Mid(p.ReverseFind('/') + 1);
}

CString PathFolder(const char* path) {
    CString p(path);
    int slash = p.ReverseFind('/');
    if (slash < 0)
        return CString();
    if (slash == 0)
        return CString("/");
    return p.Left(slash);
}

CString PathWithoutExtension(const char* path) {
    CString p(path);
    int dot = p.ReverseFind('.');
    // A dot before the last separator belongs to a folder: in "/a.b/c" the dot is at 2 and the
    // separator at 4, so the path stays whole.
    if (dot < 0 || dot < p.ReverseFind('/'))
        return p;
    return p.Left(dot);
}

namespace {

// Text with every control character (C0, DEL, and C1, encoded as C2 80..C2 9F)
// replaced by one '_'.
std::string WithoutControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The second byte must be checked too, since C2 also begins printable characters such as
        // C2 A9.
        const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F || c1) {
            out += '_';
            i += c1 ? 1 : 0;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The longest head of text of at most maxBytes bytes that ends at a character
// boundary; a stray byte counts as a character of its own.
std::string_view HeadWithin(std::string_view text, size_t maxBytes) {
    size_t end = 0;
    while (end < text.size()) {
        // Counts whole characters: with a limit of 4, two three-byte characters are cut to one, 3
        // bytes long.
        const size_t next = end + Utf8CharLength(text, end);
        if (next > maxBytes)
            break;
        end = next;
    }
    return text.substr(0, end);
}

} // namespace

CString FitFileName(const char* stem, const char* suffix) {
    const size_t limit = kMaxFileNameBytes;
    const std::string cleanSuffix = WithoutControlCharacters(suffix ? suffix : "");
    // The suffix is measured first and the stem gets the rest: ".jpg" leaves 251 bytes, room for
    // 83 three-byte characters (249 bytes).
    const std::string_view tail = HeadWithin(cleanSuffix, limit);
    const std::string cleanStem = WithoutControlCharacters(stem ? stem : "");
    std::string name(HeadWithin(cleanStem, limit - tail.size()));
    name += tail;
    return CString(name.c_str());
}

CString FirstFreeNumberedName(const char* stem, const char* extension,
                              const std::function<bool(const CString&)>& taken) {
    CString name = FitFileName(stem, extension);
    CString suffix;
    for (int n = 1; taken(name); ++n) {
        suffix.Format("[%d]%s", n, extension ? extension : "");
        // Fitted anew each round because the suffix grows, from 7 bytes for "[9].jpg" to 8 for
        // "[10].jpg".
        name = FitFileName(stem, suffix);
    }
    return name;
}

namespace {
enum class Kind { missing, folder, file };
Kind KindOf(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder. Any failure of stat counts as
    // missing.
    if (::stat(path.c_str(), &st) != 0)
        return Kind::missing;
    return S_ISDIR(st.st_mode) ? Kind::folder : Kind::file;
}
} // namespace

bool CreateFolderTree(const char* path) {
    if (!path || path[0] != '/')
        return false;
    std::string p(path);
    if (p == "/")
        return true;
    switch (KindOf(p)) {
    case Kind::folder:
        return true;
    case Kind::file:
        return false;
    case Kind::missing:
        break;
    }
    if (p.back() == '/')
        p.pop_back();
    // '/' is ASCII, so it never occurs inside a UTF-8 multi-byte character.
    for (size_t pos = 1; pos <= p.size(); ++pos) {
        // Stops at each separator and at the end, so "/a/b" is handled as "/a", then "/a/b".
        if (pos < p.size() && p[pos] != '/')
            continue;
        std::string prefix = p.substr(0, pos);
        // Skips the empty component of a doubled separator, as in "/a//b".
        if (prefix.empty() || prefix.back() == '/')
            continue;
        Kind kind = KindOf(prefix);
        if (kind == Kind::file)
            return false;
        // EEXIST is accepted because another process may have made the folder since the check.
        if (kind == Kind::missing && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool GetFileVersion(const char* programPath, DWORD& versionMS, DWORD& versionLS) {
    return ReadFixedFileVersion(programPath, versionMS, versionLS);
}

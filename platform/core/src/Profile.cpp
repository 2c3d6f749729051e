#include "Profile.h"

#include "CString.h"
#include "TextCodec.h"
#include "WinBase.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One line of the file as read, kept verbatim so that comments and unknown
// lines survive a rewrite.
struct Line {
    std::string text;
};

bool ReadWholeFile(const char* path, std::string& out) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    size_t pos = 0;
    // A UTF-8 byte order mark is not part of the first line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl;
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back({std::move(line)});
        pos = nl == std::string::npos ? text.size() : nl + 1;
    }
    return lines;
}

std::vector<Line> LoadLines(const char* path) {
    std::string raw;
    if (!path || !ReadWholeFile(path, raw))
        return {};
    return SplitLines(TextToUtf8(raw));
}

std::string_view TrimView(std::string_view s) {
    const char* ws = " \t\r\n\v\f";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// "[name]" (blanks allowed around) gives the name; anything else is no header.
bool SectionName(const std::string& line, std::string_view& name) {
    std::string_view t = TrimView(line);
    if (t.size() < 2 || t.front() != '[')
        return false;
    size_t close = t.find(']');
    if (close == std::string_view::npos)
        return false;
    name = TrimView(t.substr(1, close - 1));
    return true;
}

bool KeyValue(const std::string& line, std::string_view& key, std::string_view& value) {
    std::string_view t = TrimView(line);
    if (t.empty() || t.front() == ';')
        return false;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
        key = t;
        value = {};
        return true;
    }
    key = TrimView(t.substr(0, eq));
    value = TrimView(t.substr(eq + 1));
    return true;
}

bool SameName(std::string_view a, std::string_view b) {
    return CompareNoCaseUtf8(a, b) == 0;
}

// Index range [first, last) of the section's body lines; first = -1 when absent.
struct SectionRange {
    long header = -1;
    size_t first = 0;
    size_t last = 0;
};

SectionRange FindSection(const std::vector<Line>& lines, std::string_view section) {
    SectionRange r;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (!SectionName(lines[i].text, name))
            continue;
        if (r.header >= 0) {
            r.last = i;
            return r;
        }
        if (SameName(name, section)) {
            r.header = static_cast<long>(i);
            r.first = i + 1;
        }
    }
    if (r.header >= 0)
        r.last = lines.size();
    return r;
}

DWORD CopyOut(const std::string& value, char* buffer, DWORD size) {
    if (!buffer || size == 0)
        return 0;
    size_t n = std::min<size_t>(value.size(), size - 1);
    // Never cut a UTF-8 character in two.
    while (n > 0 && n < value.size() && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, value.data(), n);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

// A list of NUL-terminated names ended by a second NUL, cut to fit as Windows does.
DWORD CopyList(const std::vector<std::string>& names, char* buffer, DWORD size) {
    if (!buffer || size < 2) {
        if (buffer && size == 1)
            buffer[0] = 0;
        return 0;
    }
    size_t pos = 0;
    for (const std::string& name : names) {
        if (pos + name.size() + 2 > size) {
            size_t room = size - 2 - pos;
            std::memcpy(buffer + pos, name.data(), room);
            pos += room;
            buffer[pos++] = 0;
            buffer[pos] = 0;
            return static_cast<DWORD>(size - 2);
        }
        std::memcpy(buffer + pos, name.data(), name.size());
        pos += name.size();
        buffer[pos++] = 0;
    }
    buffer[pos] = 0;
    return static_cast<DWORD>(pos ? pos : 0);
}

bool ReadValue(const char* section, const char* key, const char* file, std::string& out) {
    std::vector<Line> lines = LoadLines(file);
    SectionRange r = FindSection(lines, section);
    if (r.header < 0)
        return false;
    for (size_t i = r.first; i < r.last; ++i) {
        std::string_view k, v;
        if (KeyValue(lines[i].text, k, v) && SameName(k, key)) {
            if (v.size() >= 2 &&
                ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
                v = v.substr(1, v.size() - 2);
            out.assign(v);
            return true;
        }
    }
    return false;
}

// Writes the lines to a temporary file beside the target and renames it into
// place, so that a failed write never leaves a cut settings file behind.
bool SaveLines(const char* path, const std::vector<Line>& lines) {
    std::string text;
    for (const Line& line : lines) {
        text += line.text;
        text += "\r\n";
    }
    std::string temp = std::string(path) + ".tmp-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t done = 0; done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    struct stat st {};
    ::fchmod(fd, ::stat(path, &st) == 0 ? (st.st_mode & 07777) : 0644);
    if (::close(fd) != 0)
        ok = false;
    if (ok && ::rename(temp.c_str(), path) != 0)
        ok = false;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                              char* buffer, DWORD size, const char* file) {
    std::vector<Line> lines = LoadLines(file);
    if (!section) {
        std::vector<std::string> names;
        for (const Line& line : lines) {
            std::string_view name;
            if (SectionName(line.text, name))
                names.emplace_back(name);
        }
        return CopyList(names, buffer, size);
    }
    if (!key) {
        std::vector<std::string> names;
        SectionRange r = FindSection(lines, section);
        for (size_t i = r.first; r.header >= 0 && i < r.last; ++i) {
            std::string_view k, v;
            if (KeyValue(lines[i].text, k, v))
                names.emplace_back(k);
        }
        return CopyList(names, buffer, size);
    }
    std::string value;
    if (!ReadValue(section, key, file, value)) {
        // Windows drops trailing blanks of the default.
        value = defaultValue ? defaultValue : "";
        size_t e = value.find_last_not_of(' ');
        value.erase(e == std::string::npos ? 0 : e + 1);
    }
    return CopyOut(value, buffer, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, INT defaultValue,
                          const char* file) {
    std::string value;
    if (!section || !key || !ReadValue(section, key, file, value) || value.empty())
        return static_cast<UINT>(defaultValue);
    const char* p = value.c_str();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    long long n = 0;
    while (*p >= '0' && *p <= '9') {
        n = n * 10 + (*p++ - '0');
        if (n > 0xFFFFFFFFll)
            n = 0xFFFFFFFFll;
    }
    return static_cast<UINT>(negative ? -n : n);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file) {
    if (!section || !file)
        return FALSE;
    std::vector<Line> lines = LoadLines(file);
    SectionRange r = FindSection(lines, section);
    if (!key) {
        if (r.header >= 0)
            lines.erase(lines.begin() + r.header, lines.begin() + static_cast<long>(r.last));
        return SaveLines(file, lines) ? TRUE : FALSE;
    }
    // A line break inside a value would start a new line of the file and could
    // forge keys or sections; it is written as a blank instead.
    std::string text = value ? value : "";
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    std::string entry = std::string(key) + "=" + text;
    if (r.header < 0) {
        if (!value)
            return TRUE;
        lines.push_back({"[" + std::string(section) + "]"});
        lines.push_back({entry});
        return SaveLines(file, lines) ? TRUE : FALSE;
    }
    size_t insertAt = r.first;
    for (size_t i = r.first; i < r.last; ++i) {
        std::string_view k, v;
        if (!KeyValue(lines[i].text, k, v))
            continue;
        insertAt = i + 1;
        if (SameName(k, key)) {
            if (value)
                lines[i].text = entry;
            else
                lines.erase(lines.begin() + static_cast<long>(i));
            return SaveLines(file, lines) ? TRUE : FALSE;
        }
    }
    if (!value)
        return TRUE;
    lines.insert(lines.begin() + static_cast<long>(insertAt), {entry});
    return SaveLines(file, lines) ? TRUE : FALSE;
}

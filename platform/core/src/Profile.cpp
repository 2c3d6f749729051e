#include "Profile.h"

#include "CString.h"
#include "File.h"
#include "TextCodec.h"
#include "WinBase.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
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
using Lines = std::vector<Line>;

// The files with a write batch alive: their lines as the batch left them.
struct Batch {
    Lines lines;
    int depth = 0;
    bool dirty = false;
};
// Outlive objects of default priority, whose destructors may still write a
// setting when the program ends through exit().
std::mutex g_batchMutex __attribute__((init_priority(150)));
std::map<std::string, Batch> g_batches __attribute__((init_priority(150)));

// Lines end in CR LF, LF or CR alone, as Windows reads them.
Lines SplitLines(const std::string& text) {
    Lines lines;
    size_t pos = 0;
    // A UTF-8 byte order mark is not part of the first line.
    // Byte order marks at the start, however many an editor left, are no part of the text
    // (the file is written back without one).
    while (text.compare(pos, 3, "\xEF\xBB\xBF") == 0)
        pos += 3;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back({text.substr(pos, end - pos)});
        pos = end;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n' && (pos == end || text[pos - 1] == '\r'))
            ++pos;
    }
    return lines;
}

Lines LoadFromDisk(const char* path) {
    std::string raw;
    if (!path || !ReadWholeFile(path, raw))
        return {};
    return SplitLines(TextToUtf8(raw));
}

std::string FileText(const Lines& lines) {
    std::string text;
    for (const Line& line : lines) {
        text += line.text;
        text += "\r\n";
    }
    return text;
}

bool SaveToDisk(const char* path, const Lines& lines) {
    const std::string text = FileText(lines);
    // The user's own settings: nobody else reads them.
    return WriteFileAtomically(path, text.data(), text.size(), kPrivateFileMode) != FALSE;
}

// The file's lines: the batch's copy while one is alive, else the file's.
Lines LoadLines(const char* path) {
    if (!path)
        return {};
    {
        std::lock_guard lock(g_batchMutex);
        auto it = g_batches.find(path);
        if (it != g_batches.end())
            return it->second.lines;
    }
    return LoadFromDisk(path);
}

bool SaveLines(const char* path, const Lines& lines) {
    {
        std::lock_guard lock(g_batchMutex);
        auto it = g_batches.find(path);
        if (it != g_batches.end()) {
            it->second.lines = lines;
            it->second.dirty = true;
            return true;
        }
    }
    return SaveToDisk(path, lines);
}

constexpr const char* kBlanks = " \t\r\n\v\f";

std::string_view TrimView(std::string_view s) {
    size_t b = s.find_first_not_of(kBlanks);
    if (b == std::string_view::npos)
        return {};
    size_t e = s.find_last_not_of(kBlanks);
    return s.substr(b, e - b + 1);
}

// A section or key name as asked for: trimmed like the names in the file, and
// with no line break that could start a line of its own.
std::string AskedName(const char* name) {
    std::string s(TrimView(name ? name : ""));
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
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

// Index range [first, last) of the section's body lines; header = -1 when absent.
struct SectionRange {
    long header = -1;
    size_t first = 0;
    size_t last = 0;
};

SectionRange FindSection(const Lines& lines, std::string_view section) {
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

// Start of the last whole UTF-8 character at or before n, so a cut never splits one.
size_t CharBoundary(const std::string& s, size_t n) {
    while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

DWORD CopyOut(const std::string& value, char* buffer, DWORD size) {
    if (!buffer || size == 0)
        return 0;
    size_t n = CharBoundary(value, std::min<size_t>(value.size(), size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

// A list of NUL-terminated names ended by a second NUL. A list that does not fit
// is cut, as Windows cuts it, to size - 2 bytes followed by two NULs (the last
// name cut short, never inside a character), and size - 2 is returned.
DWORD CopyList(const std::vector<std::string>& names, char* buffer, DWORD size) {
    if (!buffer || size == 0)
        return 0;
    std::string list;
    for (const std::string& name : names) {
        list += name;
        list += '\0';
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = 0;
        return static_cast<DWORD>(list.size());
    }
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    const size_t keep = size - 2;
    const size_t n = CharBoundary(list, keep);
    std::memcpy(buffer, list.data(), n);
    std::memset(buffer + n, 0, size - n);
    return static_cast<DWORD>(keep);
}

bool FindValue(const Lines& lines, std::string_view section, std::string_view key,
               std::string& out) {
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

bool ReadValue(const char* section, const char* key, const char* file, std::string& out) {
    return FindValue(LoadLines(file), AskedName(section), AskedName(key), out);
}

BOOL Saved(const char* file, const Lines& lines) {
    return SaveLines(file, lines) ? TRUE : FALSE;
}

} // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                              char* buffer, DWORD size, const char* file) {
    Lines lines = LoadLines(file);
    if (!section || !key) {
        std::vector<std::string> names;
        if (!section) {
            for (const Line& line : lines) {
                std::string_view name;
                if (SectionName(line.text, name) && !name.empty())
                    names.emplace_back(name);
            }
        } else {
            SectionRange r = FindSection(lines, AskedName(section));
            for (size_t i = r.first; r.header >= 0 && i < r.last; ++i) {
                std::string_view k, v;
                // An empty name would end the list early; a line without '='
                // names no key in a list, as Windows lists them.
                if (KeyValue(lines[i].text, k, v) && !k.empty() &&
                    lines[i].text.find('=') != std::string::npos)
                    names.emplace_back(k);
            }
        }
        return CopyList(names, buffer, size);
    }
    std::string value;
    if (!FindValue(lines, AskedName(section), AskedName(key), value)) {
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
    UINT n = 0;
    while (*p >= '0' && *p <= '9')
        n = n * 10u + static_cast<UINT>(*p++ - '0');
    return negative ? 0u - n : n;
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file) {
    if (!section || !file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string sectionName = AskedName(section);
    Lines lines = LoadLines(file);
    SectionRange r = FindSection(lines, sectionName);
    if (!key) {
        if (r.header < 0)
            return TRUE;
        lines.erase(lines.begin() + r.header, lines.begin() + static_cast<long>(r.last));
        return Saved(file, lines);
    }
    const std::string keyName = AskedName(key);
    // A line break inside a value would start a new line of the file and could
    // forge keys or sections; it is written as a blank instead.
    std::string text = value ? value : "";
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    std::string entry = keyName + "=" + text;
    if (r.header < 0) {
        if (!value)
            return TRUE;
        lines.push_back({"[" + sectionName + "]"});
        lines.push_back({entry});
        return Saved(file, lines);
    }
    size_t insertAt = r.first;
    for (size_t i = r.first; i < r.last; ++i) {
        std::string_view k, v;
        if (!KeyValue(lines[i].text, k, v))
            continue;
        insertAt = i + 1;
        if (SameName(k, keyName)) {
            if (value)
                lines[i].text = entry;
            else
                lines.erase(lines.begin() + static_cast<long>(i));
            return Saved(file, lines);
        }
    }
    if (!value)
        return TRUE;
    lines.insert(lines.begin() + static_cast<long>(insertAt), {entry});
    return Saved(file, lines);
}

CProfileWriteBatch::CProfileWriteBatch(const char* file) : m_file(file ? file : "") {
    if (m_file.empty())
        return;
    std::lock_guard lock(g_batchMutex);
    auto [it, inserted] = g_batches.try_emplace(m_file);
    if (inserted)
        it->second.lines = LoadFromDisk(m_file.c_str());
    ++it->second.depth;
    m_open = true;
}

CProfileWriteBatch::~CProfileWriteBatch() {
    Commit();
}

BOOL CProfileWriteBatch::Commit() {
    if (!m_open) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    m_open = false;
    Batch batch;
    {
        std::lock_guard lock(g_batchMutex);
        auto it = g_batches.find(m_file);
        if (it == g_batches.end() || --it->second.depth > 0) {
            SetLastError(ERROR_SUCCESS);
            return TRUE; // the outer batch writes
        }
        batch = std::move(it->second);
        g_batches.erase(it);
    }
    if (!batch.dirty) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    return SaveToDisk(m_file.c_str(), batch.lines) ? TRUE : FALSE;
}

#include "settings/ProfileUtil.h"

#include "Collections.h"
#include "Profile.h"
#include "TextCodec.h"

#include <cstdlib>
#include <vector>

CString ProgramFolder;
CString IniFilePath;

namespace {
// Large enough for any value a user can have put in the file.
constexpr DWORD kReadLimit = 64 * 1024;

CString ReadRaw(const char* section, const char* key, const char* defaultText, const char* file) {
    std::vector<char> buffer(kReadLimit);
    DWORD n = GetPrivateProfileString(section, key, defaultText, buffer.data(), kReadLimit, file);
    return CString(buffer.data(), static_cast<int>(n));
}
} // namespace

int ReadProfileText(const char* section, const char* key, const char* defaultText, CString& out,
                    int maximum, const char* file) {
    CString value = ReadRaw(section, key, defaultText, file);
    std::string_view v(value.Str());
    size_t pos = 0;
    int chars = 0;
    while (pos < v.size() && chars < maximum - 1) {
        pos += Utf8CharLength(v, pos);
        ++chars;
    }
    out = CString(std::string(v.substr(0, pos)));
    return chars;
}

int ReadProfileNumber(const char* section, const char* key, int defaultValue, const char* file) {
    return static_cast<int>(GetPrivateProfileInt(section, key, defaultValue, file));
}

void WriteProfileNumber(const char* section, const char* key, int value, const char* file) {
    CString text;
    text.Format("%d", value);
    WritePrivateProfileString(section, key, text, file);
}

void WriteProfileText(const char* section, const char* key, const char* text, const char* file) {
    WritePrivateProfileString(section, key, text ? text : "", file);
}

int ReadProfileNumberList(const char* section, const char* key, int* values, int count,
                          const char* file) {
    CString value = ReadRaw(section, key, "", file);
    int n = 0;
    int start = 0;
    const int length = value.GetLength();
    // Commas are ASCII, so a UTF-8 continuation byte is never taken for one.
    while (start < length && n < count) {
        int comma = value.Find(',', start);
        int end = comma < 0 ? length : comma;
        if (end > start)
            values[n++] = std::atoi(value.Mid(start, end - start));
        start = end + 1;
    }
    return n;
}

void WriteProfileNumberList(const char* section, const char* key, const int* values, int count,
                            const char* file) {
    CString text;
    for (int i = 0; i < count; ++i)
        text.AppendFormat(i ? ",%d" : "%d", values[i]);
    WritePrivateProfileString(section, key, text, file);
}

void ReadProfileList(const char* section, int maximumLength, CStringArray& out, const char* file) {
    out.RemoveAll();
    for (int i = 1;; ++i) {
        CString key, value;
        key.Format("%d", i);
        ReadProfileText(section, key, "", value, maximumLength, file);
        if (value.IsEmpty())
            break;
        out.Add(value);
    }
}

void WriteProfileList(const char* section, const CStringArray& entries, const char* file) {
    WritePrivateProfileString(section, nullptr, nullptr, file);
    INT_PTR first = entries.GetSize() > 20 ? entries.GetSize() - 20 : 0;
    for (INT_PTR i = first; i < entries.GetSize(); ++i) {
        CString key;
        key.Format("%d", static_cast<int>(i - first + 1));
        WritePrivateProfileString(section, key, entries[i], file);
    }
}

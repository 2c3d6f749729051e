/*
 * Reads and writes single values, comma-separated numbers and numbered lists in a settings file
 * through the Windows profile calls. Single values are written through Write, while
 * WriteProfileList groups its changes into one batch. When a save fails, both end in
 * ReportSaveFailure, which tells the user once per file, through the installed handler or else on
 * stderr. The record of reported files lasts until ResetSaveFailureReports clears it.
 */
#include "settings/ProfileUtil.h"

#include "Collections.h"
#include "Profile.h"
#include "TextCodec.h"
#include "WinBase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

// Made before and destroyed after every object of default priority: the
// application object is one, and its document still writes its last folder
// when the program ends through exit() (the display connection lost) with the
// document open.
CString ProgramFolder __attribute__((init_priority(200)));
CString IniFilePath __attribute__((init_priority(200)));

namespace {
// Large enough for any value a user can have put in the file.
constexpr DWORD kReadLimit = 64 * 1024;

CString ReadRaw(const char* section, const char* key, const char* defaultText, const char* file) {
    std::vector<char> buffer(kReadLimit);
    DWORD n = GetPrivateProfileString(section, key, defaultText, buffer.data(), kReadLimit, file);
    return CString(buffer.data(), static_cast<int>(n));
}

bool Write(const char* section, const char* key, const char* value, const char* file) {
    if (WritePrivateProfileString(section, key, value, file))
        return true;
    // Nothing may come between the failed call and this one, since the report takes its reason
    // from GetLastError.
    ReportSaveFailure(kSettingsNotSaved, file);
    return false;
}

SaveFailureHandler g_saveFailureHandler = nullptr;

// Built on first use, so it does not depend on the order in which global objects are made.
std::set<std::string>& ReportedFiles() {
    static std::set<std::string> files;
    return files;
}

const char* FailureReason(DWORD error) {
    switch (error) {
    case ERROR_DISK_FULL:
        return "ディスクの空き容量が足りません。";
    case ERROR_ACCESS_DENIED:
        return "ファイルまたはフォルダに書き込む権限がありません。";
    case ERROR_SHARING_VIOLATION:
        return "ファイルがほかで使用されています。";
    default:
        return nullptr;
    }
}
} // namespace

void ReportSaveFailure(const char* message, const char* file) {
    // Fetched first, before the calls below can change it.
    const DWORD error = GetLastError();
    // insert answers false for a file already recorded, so a run of failing saves gives one
    // message.
    if (!ReportedFiles().insert(file ? file : "").second)
        return;
    CString text;
    text.Format("%s\n\n%s", message, file ? file : "");
    if (const char* reason = FailureReason(error))
        text.AppendFormat("\n%s", reason);
    if (g_saveFailureHandler)
        g_saveFailureHandler(text);
    else
        std::fprintf(stderr, "%s\n", static_cast<const char*>(text));
}

void SetSaveFailureHandler(SaveFailureHandler handler) {
    g_saveFailureHandler = handler;
}

void ResetSaveFailureReports() {
    ReportedFiles().clear();
}

int ReadProfileText(const char* section, const char* key, const char* defaultText, CString& out,
                    int maximum, const char* file) {
    CString value = ReadRaw(section, key, defaultText, file);
    std::string_view v(value.Str());
    size_t pos = 0;
    int chars = 0;
    // The maximum counts characters, not bytes, and keeps one place for a terminator as a C buffer
    // would: 5 allows 4 characters, which may be 12 bytes of Japanese text. A maximum of 1 or less
    // gives an empty text.
    while (pos < v.size() && chars < maximum - 1) {
        pos += Utf8CharLength(v, pos);
        ++chars;
    }
    out = CString(std::string(v.substr(0, pos)));
    return chars;
}

int ReadProfileNumber(const char* section, const char* key, int defaultValue, const char* file) {
    // The profile call returns an unsigned number; the cast brings back a stored -1.
    return static_cast<int>(GetPrivateProfileInt(section, key, defaultValue, file));
}

bool WriteProfileNumber(const char* section, const char* key, int value, const char* file) {
    CString text;
    text.Format("%d", value);
    return Write(section, key, text, file);
}

bool WriteProfileText(const char* section, const char* key, const char* text, const char* file) {
    return Write(section, key, text ? text : "", file);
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
        // Empty fields are skipped and do not count as 0: "3,,5" gives 3 and 5 and returns 2.
        // Elements from the returned count on keep what the caller put there.
        if (end > start)
            values[n++] = std::atoi(value.Mid(start, end - start));
        start = end + 1;
    }
    return n;
}

bool WriteProfileNumberList(const char* section, const char* key, const int* values, int count,
                            const char* file) {
    CString text;
    for (int i = 0; i < count; ++i)
        text.AppendFormat(i ? ",%d" : "%d", values[i]);
    return Write(section, key, text, file);
}

void ReadProfileList(const char* section, int maximumLength, CStringArray& out, const char* file) {
    out.RemoveAll();
    for (int i = 1;; ++i) {
        CString key, value;
        key.Format("%d", i);
        ReadProfileText(section, key, "", value, maximumLength, file);
        // A missing key reads as empty, so the list ends at the first gap and later numbers are
        // not read.
        if (value.IsEmpty())
            break;
        out.Add(value);
    }
}

bool WriteProfileList(const char* section, const CStringArray& entries, const char* file) {
    // One batch, so that a crash never leaves the section deleted and not yet rewritten.
    CProfileWriteBatch batch(file);
    // A null key removes the whole section. Without this, a list that became shorter would keep
    // its old higher numbers and they would be read back.
    WritePrivateProfileString(section, nullptr, nullptr, file);
    // Keeps the last 20 entries and numbers them from 1: of 25, first is 5, so entries[5] becomes
    // key 1 and entries[24] key 20.
    INT_PTR first = entries.GetSize() > 20 ? entries.GetSize() - 20 : 0;
    for (INT_PTR i = first; i < entries.GetSize(); ++i) {
        CString key;
        key.Format("%d", static_cast<int>(i - first + 1));
        WritePrivateProfileString(section, key, entries[i], file);
    }
    // The single writes above are not checked one by one; the result of the batch decides.
    if (batch.Commit())
        return true;
    ReportSaveFailure(kSettingsNotSaved, file);
    return false;
}

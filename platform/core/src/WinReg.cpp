/*
 * Answers Windows profile, registry and library search calls without keeping a registry. The mail
 * answers come from entry points in MAPI32.DLL, which is loaded for one question and freed again,
 * so no answer is cached between calls. A caller opens the mailto key, queries its default value,
 * if need be first for the size and then for the text, and closes the handle, which frees it.
 * SearchPath is independent of this and tries a fixed order of folders.
 */
#include "WinReg.h"

#include "CString.h"
#include "WinBase.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
const char kMailtoCommandKey[] = "mailto\\shell\\open\\command";

// A key handle: the one key that can be opened.
struct OpenKey {
    std::string path;
};

// The caller must free library, and only after its last call through the returned pointer. The
// library can be loaded while the entry is missing, so callers test the two separately.
template <typename Fn> Fn ProviderEntry(const char* name, HMODULE& library) {
    library = LoadLibrary("MAPI32.DLL");
    return library ? reinterpret_cast<Fn>(GetProcAddress(library, name)) : nullptr;
}

std::string MailtoCommand() {
    HMODULE library = nullptr;
    auto entry = ProviderEntry<ULONG (*)(char*, ULONG)>("QsMapiMailtoCommand", library);
    std::string text;
    if (entry) {
        // The first call asks for the length without the terminator, the second fills the buffer.
        // A length of 5 gives a zeroed buffer of 6 bytes.
        ULONG length = entry(nullptr, 0);
        if (length > 0) {
            std::vector<char> buffer(length + 1);
            entry(buffer.data(), length + 1);
            text.assign(buffer.data());
        }
    }
    if (library)
        FreeLibrary(library);
    return text;
}

// The order is the search priority: the program's own folder, then LD_LIBRARY_PATH, then the
// system folders.
std::vector<std::string> LibraryFolders() {
    std::vector<std::string> folders;
    char exe[4096];
    if (GetModuleFileName(nullptr, exe, sizeof exe)) {
        std::string p(exe);
        folders.push_back(p.substr(0, p.rfind('/')));
    }
    if (const char* env = std::getenv("LD_LIBRARY_PATH")) {
        std::string list(env);
        // Empty items are dropped: "/a::/b" yields "/a" at 0, nothing at 3 and "/b" at 4.
        for (size_t start = 0; start <= list.size();) {
            size_t colon = list.find(':', start);
            std::string item =
                list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!item.empty())
                folders.push_back(item);
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    }
    for (const char* f : {"/usr/local/lib", "/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu",
                          "/usr/lib", "/lib"})
        folders.emplace_back(f);
    return folders;
}
} // namespace

UINT GetProfileInt(const char* section, const char* key, INT defaultValue) {
    if (!section || !key || CompareNoCaseUtf8(section, "MAIL") != 0 ||
        CompareNoCaseUtf8(key, "MAPI") != 0)
        return static_cast<UINT>(defaultValue);
    HMODULE library = nullptr;
    auto entry = ProviderEntry<UINT (*)()>("QsMapiProfileMailMapi", library);
    // Without the provider there is no mail route at all.
    UINT value = entry ? entry() : 0;
    if (library)
        FreeLibrary(library);
    return value;
}

LSTATUS RegOpenKeyEx(HKEY root, const char* subKey, DWORD, REGSAM, PHKEY result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    // The result is already null here, so a refused key never leaves a stale handle behind.
    if (root != HKEY_CLASSES_ROOT || !subKey || CompareNoCaseUtf8(subKey, kMailtoCommandKey) != 0)
        return ERROR_FILE_NOT_FOUND;
    *result = reinterpret_cast<HKEY>(new OpenKey{kMailtoCommandKey});
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueEx(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data,
                        DWORD* size) {
    auto* open = reinterpret_cast<OpenKey*>(key);
    ULONG_PTR value = reinterpret_cast<ULONG_PTR>(key);
    // Null and this range of integer values are not pointers made by RegOpenKeyEx.
    if (!open || (value >= 0x80000000u && value <= 0x80000005u))
        return ERROR_INVALID_HANDLE;
    if (valueName && *valueName)
        return ERROR_FILE_NOT_FOUND;
    // The text is fetched anew on each query, so its size may differ from an earlier answer and is
    // checked again below.
    std::string text = MailtoCommand();
    if (text.empty())
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = REG_SZ;
    DWORD needed = static_cast<DWORD>(text.size() + 1);
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    if (!data) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, text.c_str(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
    auto* open = reinterpret_cast<OpenKey*>(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    delete open;
    return ERROR_SUCCESS;
}

DWORD SearchPath(const char* path, const char* fileName, const char*, DWORD bufferLength,
                 char* buffer, char** filePart) {
    if (path || !fileName || !*fileName)
        return 0;
    std::string name(fileName);
    // Only the ending changes: "MAPI32.DLL" becomes "MAPI32.so". A bare ".dll" is left alone.
    if (name.size() > 4 &&
        CompareNoCaseUtf8(std::string_view(name).substr(name.size() - 4), ".dll") == 0)
        name = name.substr(0, name.size() - 4) + ".so";
    for (const std::string& folder : LibraryFolders()) {
        std::string full = folder + "/" + name;
        if (::access(full.c_str(), F_OK) != 0)
            continue;
        // Too small a buffer returns the size needed with the terminator, success the length
        // without it. "/lib/x.so" has 9 characters, so a buffer of 9 returns 10 and one of 10
        // returns 9.
        if (!buffer || bufferLength <= full.size())
            return static_cast<DWORD>(full.size() + 1);
        std::memcpy(buffer, full.c_str(), full.size() + 1);
        if (filePart)
            *filePart = buffer + folder.size() + 1;
        return static_cast<DWORD>(full.size());
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
}

// libFuzzer target for the profile (INI) functions: any file is read with values,
// numbers and name lists into buffers of every small size, then a write is read back.
#include "FuzzSupport.h"
#include "Profile.h"
#include "TextCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <vector>

namespace {

// A name that the file format can hold as it is: no line break, no '=' or brackets,
// no leading ';', no blanks around (they are trimmed).
bool PlainName(const std::string& s) {
    if (s.empty() || s.find_first_of("\r\n=[];\"'") != std::string::npos)
        return false;
    if (std::string(" \t\v\f").find(s.front()) != std::string::npos ||
        std::string(" \t\v\f").find(s.back()) != std::string::npos)
        return false;
    return s.find('\0') == std::string::npos && IsValidUtf8(s);
}

void CheckList(const char* section, const char* file, size_t size) {
    std::vector<char> buffer(size + 8, '#');
    DWORD n = GetPrivateProfileString(section, nullptr, "", buffer.data(), DWORD(size), file);
    for (size_t i = size; i < size + 8; ++i)
        FUZZ_CHECK(buffer[i] == '#');
    if (size >= 2) {
        // Every name ends in a NUL and the list in a second one, inside the buffer.
        FUZZ_CHECK(n <= size - 1);
        // (A cut list ends in two NULs at the buffer's end, its last name cut short.)
        FUZZ_CHECK(buffer[n] == 0);
        if (n == size - 2 && n > 0)
            FUZZ_CHECK(buffer[n + 1] == 0 || buffer[n - 1] == 0);
        else
            FUZZ_CHECK(n == 0 || buffer[n - 1] == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = fuzz::ScratchFolder() + "/profile.ini";
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(24);
    const std::string key = input.ConsumeRandomLengthString(24);
    const std::string value = input.ConsumeRandomLengthString(64);
    const size_t small = input.ConsumeIntegralInRange<size_t>(0, 40);
    const std::string text = input.ConsumeRemainingBytesAsString();
    fuzz::WriteFile(file, text);

    char buffer[64];
    DWORD n = GetPrivateProfileString(section.c_str(), key.c_str(), "def", buffer,
                                      DWORD(std::min<size_t>(small, sizeof buffer)), file.c_str());
    FUZZ_CHECK(small == 0 || n < small);
    (void)GetPrivateProfileInt(section.c_str(), key.c_str(), 7, file.c_str());
    for (size_t s : {size_t(0), size_t(1), size_t(2), small, small + 1, size_t(4096)}) {
        CheckList(nullptr, file.c_str(), s);
        CheckList(section.c_str(), file.c_str(), s);
    }

    // Write then read back: a plain name and a value without line breaks or enclosing
    // quotes is found again as written (trimmed, as every value is).
    const bool written =
        WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file.c_str());
    FUZZ_CHECK(written || section.find('\0') != std::string::npos);
    if (PlainName(section) && PlainName(key) &&
        value.find_first_of("\r\n\"'") == std::string::npos && IsValidUtf8(value) &&
        value.find('\0') == std::string::npos) {
        std::string expected = value;
        const char* blanks = " \t\r\n\v\f";
        expected.erase(0, std::min(expected.size(), expected.find_first_not_of(blanks)));
        size_t e = expected.find_last_not_of(blanks);
        expected.erase(e == std::string::npos ? 0 : e + 1);
        std::vector<char> back(expected.size() + 2);
        GetPrivateProfileString(section.c_str(), key.c_str(), "\x01", back.data(),
                                DWORD(back.size()), file.c_str());
        // The text as stored may have been converted from code page 932 (a file that was
        // not UTF-8); the value written is UTF-8 and stays as it was.
        FUZZ_CHECK(std::string(back.data()) == expected);
        // A second write of the same key adds no line.
        const std::string before = fuzz::ReadFile(file);
        WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file.c_str());
        FUZZ_CHECK(fuzz::ReadFile(file) == before);
    }
    {
        CProfileWriteBatch batch(file.c_str());
        WritePrivateProfileString(section.c_str(), nullptr, nullptr, file.c_str());
        WritePrivateProfileString(section.c_str(), "1", value.c_str(), file.c_str());
        batch.Commit();
    }
    return 0;
}

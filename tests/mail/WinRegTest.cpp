/*
 * Checks that the mail entries of the Windows profile and registry are answered by the MAPI
 * provider library, and that SearchPath maps a DLL name to a shared object. The fixture keeps the
 * recording provider loaded, and tests write its answers through rec before making the Windows
 * calls. The tests without the fixture set up their own search folder or path and restore it.
 */
#include "WinReg.h"
#include "Recorder.h"
#include "TempDir.h"
#include "WinBase.h"

#include <gtest/gtest.h>

namespace {
class WinRegTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLibrarySearchFolder(RECORDER_FOLDER);
        // Held until TearDown, because rec points into this library's data.
        library = LoadLibrary("MAPI32.DLL");
        ASSERT_NE(library, nullptr);
        rec = reinterpret_cast<RecorderStateFn>(GetProcAddress(library, "RecorderState"))();
        *rec = Recording{};
    }
    void TearDown() override {
        FreeLibrary(library);
        SetLibrarySearchFolder(nullptr);
    }
    std::string QueryMailto(DWORD size = 260, LSTATUS* status = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(
            RegOpenKeyEx(HKEY_CLASSES_ROOT, "MAILTO\\shell\\open\\command", 0, KEY_READ, &key),
            ERROR_SUCCESS);
        // The extra zero byte ends the string even if the query fills all size bytes.
        std::vector<char> buffer(size + 1, 0);
        DWORD type = 0;
        LSTATUS r = RegQueryValueEx(key, nullptr, nullptr, &type,
                                    reinterpret_cast<BYTE*>(buffer.data()), &size);
        if (status)
            *status = r;
        RegCloseKey(key);
        return r == ERROR_SUCCESS ? std::string(buffer.data()) : std::string();
    }
    HMODULE library = nullptr;
    Recording* rec = nullptr;
};
} // namespace

TEST_F(WinRegTest, ProfileMailMapiAsksTheProvider) {
    rec->profileMailMapi = 1;
    EXPECT_EQ(GetProfileInt("MAIL", "MAPI", 0), 1u);
    rec->profileMailMapi = 0;
    // A default of 7 and an answer of 0 show that the provider decides, whatever the case of the
    // names.
    EXPECT_EQ(GetProfileInt("mail", "mapi", 7), 0u);
    EXPECT_EQ(GetProfileInt("Other", "Key", 7), 7u);
}

TEST_F(WinRegTest, MailtoCommandComesFromTheProvider) {
    rec->mailtoCommand = "\"/usr/bin/mailer\" --compose";
    EXPECT_EQ(QueryMailto(), "\"/usr/bin/mailer\" --compose");
    LSTATUS status = 0;
    // Five bytes cannot hold the 27-character command, so the query must report that more is
    // needed.
    QueryMailto(5, &status);
    EXPECT_EQ(status, ERROR_MORE_DATA);
    rec->mailtoCommand.clear();
    // With an empty command the key still opens, but its value counts as missing.
    QueryMailto(260, &status);
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
}

TEST(WinRegWithoutProvider, NoProviderMeansNoMailRoute) {
    TempDir empty;
    SetLibrarySearchFolder(empty.Path().c_str());
    // The default of 1 is not returned: without a provider the answer is 0.
    EXPECT_EQ(GetProfileInt("MAIL", "MAPI", 1), 0u);
    SetLibrarySearchFolder(nullptr);
}

TEST(SearchPath, FindsLibrariesByTheirWindowsName) {
    TempDir dir;
    TempDir::WriteBytes(dir / "QSFAKE.so", "x");
    const char* old = getenv("LD_LIBRARY_PATH");
    // setenv may invalidate the pointer from getenv, so the text is copied first and old serves
    // only as a was-set flag.
    std::string saved = old ? old : "";
    // The first folder does not exist and must be passed over.
    setenv("LD_LIBRARY_PATH", ("/nonexistent:" + dir.Path()).c_str(), 1);
    char path[4096];
    char* filePart = nullptr;
    DWORD n = SearchPath(nullptr, "QSFAKE.DLL", nullptr, sizeof path, path, &filePart);
    EXPECT_EQ(std::string(path, n), dir / "QSFAKE.so");
    EXPECT_STREQ(filePart, "QSFAKE.so");
    EXPECT_EQ(SearchPath(nullptr, "QSNONE.DLL", nullptr, sizeof path, path, nullptr), 0u);
    if (old)
        setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
}

// The application object: a second copy ends at once, silently, and the about
// box's version text.
#include "UiTestSupport.h"

#include "WinBase.h"
#include "app/AboutDlg.h"
#include "app/QuillsnapApp.h"

#include <cstdlib>

namespace uitest {
namespace {

TEST(AppStartTest, SecondCopyEndsWithoutAnyWindow) {
    TempDir runtime;
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied because setenv may invalidate the pointer that getenv returned; after this, saved
    // only tells whether the variable was set at all.
    const std::string previous = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);

    // The running copy holds the mutex.
    HANDLE first = CreateMutex(nullptr, FALSE, "Quillsnap");
    ASSERT_NE(first, nullptr);
    // CreateMutex also returns a handle when the name already exists, so only the last error
    // proves that this test created the mutex.
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

    CWinApp* app = AfxGetApp();
    EXPECT_FALSE(app->InitInstance());
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_FALSE(CQuillsnapApp::HooksInstalled());
    app->ExitInstance();

    CloseHandle(first);
    if (saved)
        setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

TEST(AboutBoxTest, VersionFromTheFourWords) {
    // Each value holds two words, high word first: 0x000A0000 gives 10.0 and 0xFFFF0001 gives
    // 65535.1, so the words are unsigned. With false the numbers are ignored and the text is
    // empty.
    EXPECT_STREQ(FormatProgramVersion(true, 0x00010002, 0x00030004).GetString(), "Version 1.2.3.4");
    EXPECT_STREQ(FormatProgramVersion(true, 0x000A0000, 0xFFFF0001).GetString(),
                 "Version 10.0.65535.1");
    EXPECT_STREQ(FormatProgramVersion(false, 0x00010002, 0x00030004).GetString(), "");
}

} // namespace
} // namespace uitest

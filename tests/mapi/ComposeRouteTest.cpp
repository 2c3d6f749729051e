// The compose route through the loaded provider, with a recording stand-in
// for the compose command that saves its argument vector.
#include "MapiTestSupport.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <utime.h>

#include <gtest/gtest.h>

namespace {

using mapitest::ReadAll;
using mapitest::WriteAll;

class ComposeRouteTest : public mapitest::ProviderFixture {
protected:
    void SetUp() override {
        ProviderFixture::SetUp();
        // Saves each argument followed by a zero byte, then exits with $RECORD_EXIT.
        WriteAll(Path("bin/compose"),
                 "#!/bin/sh\n: > \"$RECORD_FILE\"\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> "
                 "\"$RECORD_FILE\"; done\n"
                 "exit \"${RECORD_EXIT:-0}\"\n",
                 0755);
        m_env.Set("RECORD_FILE", Path("call"));
        WriteConfig("ComposeCommand=" + Path("bin/compose") +
                    " --new-window\nSendmailCommand=/nonexistent/sendmail\n");
    }

    std::vector<std::string> RecordedArguments() const {
        std::vector<std::string> args;
        std::string data = ReadAll(Path("call"));
        size_t start = 0;
        for (size_t i = 0; i < data.size(); ++i) {
            if (data[i] == '\0') {
                args.push_back(data.substr(start, i - start));
                start = i + 1;
            }
        }
        return args;
    }

    std::vector<std::string> CopyFolders() const {
        std::vector<std::string> folders;
        for (const auto& entry : std::filesystem::directory_iterator(Path("tmp")))
            if (entry.path().filename().string().starts_with("quillsnap-mail-"))
                folders.push_back(entry.path().string());
        return folders;
    }

    ULONG Send(std::vector<MapiRecipDesc> recipients, std::vector<MapiFileDesc> files,
               const char* subject, const char* body) {
        MapiMessage message{};
        message.lpszSubject = const_cast<char*>(subject);
        message.lpszNoteText = const_cast<char*>(body);
        message.flFlags = MAPI_RECEIPT_REQUESTED;
        message.nRecipCount = static_cast<ULONG>(recipients.size());
        message.lpRecips = recipients.empty() ? nullptr : recipients.data();
        message.nFileCount = static_cast<ULONG>(files.size());
        message.lpFiles = files.empty() ? nullptr : files.data();
        return P().SendMail(0, 0, &message, MAPI_DIALOG, 0);
    }

    static MapiRecipDesc Recipient(ULONG recipClass, const char* name, const char* address) {
        return {0, recipClass, const_cast<char*>(name), const_cast<char*>(address), 0, nullptr};
    }
    static MapiFileDesc File(std::string& path, const char* name) {
        return {0, 0, static_cast<ULONG>(-1), path.data(), const_cast<char*>(name), nullptr};
    }
};

TEST_F(ComposeRouteTest, PassesEverythingAsArgumentsAndAttachesRenamedCopies) {
    std::string renamed = Path("photos/IMG_0001[1].jpg");
    std::string sameName = Path("photos/same.jpg");
    std::string unnamed = Path("photos/plain.png");
    std::string bytes("\xFF\xD8\xFF\xE0 binary \0 data", 17);
    WriteAll(renamed, bytes);
    WriteAll(sameName, "same");
    WriteAll(unnamed, "png");

    ULONG result = Send(
        {Recipient(MAPI_TO, "山田 太郎", "taro@example.jp"),
         Recipient(MAPI_CC, "", "SMTP:cc@example.jp"),
         Recipient(MAPI_TO, "x", "second+to@example.jp"), Recipient(MAPI_BCC, "B", "b@example.jp")},
        {File(renamed, "旅行 1.jpg"), File(sameName, "same.jpg"), File(unnamed, nullptr)},
        "写真 & more?", "本文\r\n100% = a+b; \"q\" \\n");
    ASSERT_EQ(result, static_cast<ULONG>(SUCCESS_SUCCESS));

    auto folders = CopyFolders();
    ASSERT_EQ(folders.size(), 1u);
    std::string copy = folders[0] + "/1/旅行 1.jpg";
    EXPECT_EQ(ReadAll(copy), bytes);
    struct stat st {};
    ASSERT_EQ(stat(folders[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(ReadAll(renamed), bytes) << "the caller's file is untouched";

    std::vector<std::string> expected = {
        "--new-window",
        "--utf8",
        "--attach",
        copy,
        "--attach",
        sameName,
        "--attach",
        unnamed,
        "mailto:taro@example.jp,second%2Bto@example.jp?cc=cc@example.jp&bcc=b@example.jp"
        "&subject=%E5%86%99%E7%9C%9F%20%26%20more%3F"
        "&body=%E6%9C%AC%E6%96%87%0D%0A100%25%20%3D%20a%2Bb%3B%20%22q%22%20%5Cn"};
    EXPECT_EQ(RecordedArguments(), expected);
}

TEST_F(ComposeRouteTest, FailingCommandReportsFailureAndRemovesItsCopies) {
    std::string renamed = Path("photos/a.tmp");
    WriteAll(renamed, "x");
    m_env.Set("RECORD_EXIT", "4");
    EXPECT_EQ(Send({}, {File(renamed, "b.jpg")}, "", ""), static_cast<ULONG>(MAPI_E_FAILURE));
    EXPECT_TRUE(CopyFolders().empty());
    EXPECT_EQ(RecordedArguments().back(), "mailto:")
        << "an empty mail still opens a compose window";
}

TEST_F(ComposeRouteTest, MissingAttachmentOpensNothing) {
    std::string present = Path("photos/a.tmp"), missing = Path("photos/gone.jpg");
    WriteAll(present, "x");
    EXPECT_EQ(Send({Recipient(MAPI_TO, "", "t@example.jp")},
                   {File(present, "renamed.jpg"), File(missing, "g.jpg")}, "s", "b"),
              static_cast<ULONG>(MAPI_E_ATTACHMENT_NOT_FOUND));
    EXPECT_FALSE(std::filesystem::exists(Path("call")));
    EXPECT_TRUE(CopyFolders().empty());
}

TEST_F(ComposeRouteTest, MailTooLongForTheCommandLineIsRefusedBeforeAnythingRuns) {
    std::string body(40000, 'x');
    body += std::string(30000, '&'); // each becomes %26
    EXPECT_EQ(Send({}, {}, "s", body.c_str()), static_cast<ULONG>(MAPI_E_TEXT_TOO_LARGE));
    EXPECT_FALSE(std::filesystem::exists(Path("call")));
}

TEST_F(ComposeRouteTest, MissingComposeProgramIsAFailure) {
    WriteConfig("ComposeCommand=" + Path("bin/absent") + "\n");
    EXPECT_EQ(Send({}, {}, "s", "b"), static_cast<ULONG>(MAPI_E_FAILURE));
    WriteConfig("ComposeCommand=\"unterminated\n");
    EXPECT_EQ(Send({}, {}, "s", "b"), static_cast<ULONG>(MAPI_E_FAILURE));
    WriteConfig("ComposeCommand=" + Path("bin/compose") + "\n[broken\n");
    EXPECT_EQ(Send({}, {}, "s", "b"), static_cast<ULONG>(MAPI_E_FAILURE))
        << "a broken settings file is not ignored";
    EXPECT_FALSE(std::filesystem::exists(Path("call")));
}

TEST_F(ComposeRouteTest, CopyFoldersADayOldAreRemovedByTheNextCall) {
    std::filesystem::create_directories(Path("tmp/quillsnap-mail-old/1"));
    WriteAll(Path("tmp/quillsnap-mail-old/1/x.jpg"), "old");
    std::filesystem::create_directories(Path("tmp/quillsnap-mail-recent/1"));
    std::filesystem::create_directories(Path("elsewhere"));
    WriteAll(Path("elsewhere/keep.txt"), "keep");
    std::filesystem::create_directory_symlink(Path("elsewhere"), Path("tmp/quillsnap-mail-link"));
    struct utimbuf twoDaysAgo {};
    twoDaysAgo.actime = twoDaysAgo.modtime = time(nullptr) - 2 * 24 * 3600;
    ASSERT_EQ(utime(Path("tmp/quillsnap-mail-old").c_str(), &twoDaysAgo), 0);
    struct timeval linkTimes[2] = {{twoDaysAgo.actime, 0}, {twoDaysAgo.modtime, 0}};
    ASSERT_EQ(lutimes(Path("tmp/quillsnap-mail-link").c_str(), linkTimes), 0);

    EXPECT_EQ(Send({}, {}, "s", ""), static_cast<ULONG>(SUCCESS_SUCCESS));
    EXPECT_FALSE(std::filesystem::exists(Path("tmp/quillsnap-mail-old")));
    EXPECT_TRUE(std::filesystem::exists(Path("tmp/quillsnap-mail-recent")));
    EXPECT_TRUE(std::filesystem::exists(Path("elsewhere/keep.txt")));
}

// The default route: the real xdg-email, told through $MAILER to hand the
// finished mailto: URI to the recording stand-in.
TEST_F(ComposeRouteTest, DefaultRouteIsXdgEmail) {
    if (!std::filesystem::exists("/usr/bin/xdg-email"))
        GTEST_SKIP() << "xdg-utils is not installed";
    WriteConfig("");
    m_env.Set("MAILER", Path("bin/compose"));
    m_env.Set("PATH", "/usr/bin:/bin");
    std::string renamed = Path("photos/IMG.tmp");
    WriteAll(renamed, "x");
    ASSERT_EQ(Send({Recipient(MAPI_TO, "", "taro@example.jp")}, {File(renamed, "写真.jpg")}, "件名",
                   "a\nb"),
              static_cast<ULONG>(SUCCESS_SUCCESS));
    auto args = RecordedArguments();
    ASSERT_EQ(args.size(), 1u);
    auto folders = CopyFolders();
    ASSERT_EQ(folders.size(), 1u);
    // xdg-email percent-encodes the attachment path and keeps '/', '.', '-' as they are.
    std::string encodedPath;
    for (unsigned char c : folders[0] + "/1/写真.jpg") {
        if (isalnum(c) || c == '/' || c == '.' || c == '-') {
            encodedPath += static_cast<char>(c);
        } else {
            char hex[4];
            snprintf(hex, sizeof hex, "%%%02X", c);
            encodedPath += hex;
        }
    }
    EXPECT_EQ(args[0], "mailto:taro@example.jp?subject=%E4%BB%B6%E5%90%8D&body=a%0D%0Ab&attach=" +
                           encodedPath);
}

} // namespace

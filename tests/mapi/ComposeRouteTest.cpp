// The compose route through the loaded provider, with a recording stand-in
// for the compose command that saves its argument vector.
#include "ComposeRoute.h"
#include "MapiTestSupport.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

using mapitest::ReadAll;
using mapitest::WriteAll;

class ComposeRouteTest : public mapitest::ProviderFixture {
protected:
    void SetUp() override {
        ProviderFixture::SetUp();
        // Saves each argument followed by a zero byte (the file appears whole, when
        // the last is written), then exits with $RECORD_EXIT.
        // With $LATE_READER set it leaves a reader behind, as a mail program's
        // compose window is: once $LATE_READER/go exists it copies each
        // attached file to $LATE_READER/1, 2, ... and writes $LATE_READER/done.
        WriteAll(
            Path("bin/compose"),
            "#!/bin/sh\n: > \"$RECORD_FILE.part\"\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> "
            "\"$RECORD_FILE.part\"; done\nmv \"$RECORD_FILE.part\" \"$RECORD_FILE\"\n"
            "if [ -n \"$LATE_READER\" ]; then (\n"
            "  while [ ! -e \"$LATE_READER/go\" ]; do sleep 0.05; done\n"
            "  n=0; prev=\n"
            "  for a in \"$@\"; do\n"
            "    if [ \"$prev\" = --attach ]; then n=$((n+1)); cat \"$a\" > \"$LATE_READER/$n\" "
            "|| rm -f \"$LATE_READER/$n\"; fi\n"
            "    prev=\"$a\"\n"
            "  done\n"
            "  touch \"$LATE_READER/done\"\n"
            ") < /dev/null > /dev/null 2>&1 & fi\n"
            "exit \"${RECORD_EXIT:-0}\"\n",
            0755);
        m_env.Set("RECORD_FILE", Path("call"));
        WriteConfig("ComposeCommand=" + Path("bin/compose") +
                    " --new-window\nSendmailCommand=/nonexistent/sendmail\n");
    }

    // The compose route gives up waiting for a slow command after two seconds and
    // takes its window as open; on a loaded machine xdg-email may reach the
    // stand-in only after that, so the record is waited for.
    std::vector<std::string> RecordedArguments() const {
        WaitForRecord();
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

    void WaitForRecord() const {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(Path("call")) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    ULONG Send(std::vector<MapiRecipDesc> recipients, std::vector<MapiFileDesc> files,
               const char* subject, const char* body) const {
        MapiMessage message{};
        message.lpszSubject = const_cast<char*>(subject);
        message.lpszNoteText = const_cast<char*>(body);
        message.flFlags = MAPI_RECEIPT_REQUESTED;
        message.nRecipCount = static_cast<ULONG>(recipients.size());
        message.lpRecips = recipients.empty() ? nullptr : recipients.data();
        message.nFileCount = static_cast<ULONG>(files.size());
        message.lpFiles = files.empty() ? nullptr : files.data();
        return mapitest::LoadedProvider().SendMail(0, 0, &message, MAPI_DIALOG, 0);
    }

    static MapiRecipDesc Recipient(ULONG recipClass, const char* name, const char* address) {
        return {0, recipClass, const_cast<char*>(name), const_cast<char*>(address), 0, nullptr};
    }
    static MapiFileDesc File(std::string& path, const char* name) {
        return {0, 0, static_cast<ULONG>(-1), path.data(), const_cast<char*>(name), nullptr};
    }
};

TEST_F(ComposeRouteTest, PassesEverythingAsArgumentsAndAttachesCopiesFromTheOutbox) {
    std::string renamed = Path("photos/IMG_0001[1].jpg");
    std::string sameName = Path("photos/same.jpg");
    std::string unnamed = Path("photos/plain.png");
    std::string bytes("\xFF\xD8\xFF\xE0 binary \0 data", 17);
    WriteAll(renamed, bytes);
    WriteAll(sameName, "same");
    WriteAll(unnamed, "png");

    ULONG result =
        Send({Recipient(MAPI_TO, "山田 太郎", "taro@example.jp"),
              Recipient(MAPI_CC, "", "SMTP:cc@example.jp"),
              Recipient(MAPI_TO, "second+to@example.jp", "second+to@example.jp"),
              Recipient(MAPI_BCC, "O'Neil, \"B\"", "b@example.jp")},
             {File(renamed, "旅行 1.jpg"), File(sameName, "same.jpg"), File(unnamed, nullptr)},
             "写真 & more?", "本文\r\n100% = a+b; \"q\" \\n");
    ASSERT_EQ(result, static_cast<ULONG>(SUCCESS_SUCCESS));

    auto mails = OutboxMails();
    ASSERT_EQ(mails.size(), 1u);
    for (const std::string& folder : {Path("cache/quillsnap"), Outbox(), mails[0]}) {
        struct stat st {};
        ASSERT_EQ(stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    std::vector<std::string> copies = {mails[0] + "/1/旅行 1.jpg", mails[0] + "/2/same.jpg",
                                       mails[0] + "/3/plain.png"};
    EXPECT_EQ(ReadAll(copies[0]), bytes);
    EXPECT_EQ(ReadAll(copies[1]), "same");
    EXPECT_EQ(ReadAll(renamed), bytes) << "the caller's file is untouched";

    std::vector<std::string> expected = {
        "--new-window",
        "--utf8",
        "--attach",
        copies[0],
        "--attach",
        copies[1],
        "--attach",
        copies[2],
        "mailto:%22%E5%B1%B1%E7%94%B0%20%E5%A4%AA%E9%83%8E%22%20%3Ctaro@example.jp%3E,"
        "second%2Bto@example.jp?cc=cc@example.jp"
        "&bcc=%22O%EF%BC%87Neil%EF%BC%8C%20%EF%BC%82B%EF%BC%82%22%20%3Cb@example.jp%3E"
        "&subject=%E5%86%99%E7%9C%9F%20%26%20more%3F"
        "&body=%E6%9C%AC%E6%96%87%0D%0A100%25%20%3D%20a%2Bb%3B%20%22q%22%20%5Cn"};
    EXPECT_EQ(RecordedArguments(), expected);
}

// A name of the file system's full 255 bytes grows when its syntax characters take their
// three-byte full-width forms; its copy is then named with the stem shortened at a character
// boundary and the extension kept, instead of the send failing.
TEST_F(ComposeRouteTest, HandOffNamesStayWithinTheFileNameLimit) {
    std::string photo = Path("photos/a.jpg");
    WriteAll(photo, "jpeg");
    const std::string commas = std::string(100, ',') + "写.jpg"; // 107 bytes, 307 as copied
    std::string fullWidth;
    for (int i = 0; i < 83; ++i)
        fullWidth += "，";
    const std::string longest = std::string(251, 'a') + ".jpg";
    ASSERT_EQ(Send({Recipient(MAPI_TO, "", "t@example.jp")},
                   {File(photo, commas.c_str()), File(photo, longest.c_str())}, "s", "b"),
              static_cast<ULONG>(SUCCESS_SUCCESS));
    auto mails = OutboxMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(ReadAll(mails[0] + "/1/" + fullWidth + ".jpg"), "jpeg");
    EXPECT_EQ(ReadAll(mails[0] + "/2/" + longest), "jpeg") << "a name that fits stays whole";
}

// What the mail program reads, it reads long after the call: after the
// caller has deleted its own files (a new mail, a removed photo) and after
// the caller has ended. Every file is still there, byte for byte.
TEST_F(ComposeRouteTest, MailProgramReadingLaterFindsEveryAttachment) {
    std::vector<std::string> bytes;
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) {
        std::string data(100000 + i, '\0');
        for (size_t k = 0; k < data.size(); ++k)
            data[k] = static_cast<char>((k * 7 + static_cast<size_t>(i)) & 0xFF);
        bytes.push_back(data);
        // Resized files keep their attachment name; one is a renamed source.
        paths.push_back(
            Path(i == 3 ? "tmp/IMG_0004.JPG" : "tmp/写真" + std::to_string(i) + ".jpg"));
        WriteAll(paths.back(), data, 0600);
    }
    std::filesystem::create_directories(Path("reader"));
    m_env.Set("LATE_READER", Path("reader"));

    pid_t caller = fork();
    ASSERT_GE(caller, 0);
    if (caller == 0) {
        std::vector<MapiFileDesc> files;
        for (std::string& p : paths)
            files.push_back(File(p, p.ends_with(".JPG") ? "IMG_0004[1].JPG" : nullptr));
        ULONG sent = Send({Recipient(MAPI_TO, "", "t@example.jp")}, files, "s", "b");
        for (const std::string& p : paths) // the caller's temporary files go
            unlink(p.c_str());
        _exit(sent == SUCCESS_SUCCESS ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(caller, &status, 0), caller);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const std::string& p : paths)
        ASSERT_FALSE(std::filesystem::exists(p));

    WriteAll(Path("reader/go"), "");
    for (int i = 0; i < 400 && !std::filesystem::exists(Path("reader/done")); ++i)
        usleep(25000);
    ASSERT_TRUE(std::filesystem::exists(Path("reader/done")));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ReadAll(Path("reader/" + std::to_string(i + 1))), bytes[i]) << "attachment " << i;
    auto args = RecordedArguments();
    ASSERT_EQ(args.size(), 11u);
    EXPECT_EQ(std::filesystem::path(args[9]).filename().string(), "IMG_0004[1].JPG");
}

TEST_F(ComposeRouteTest, FailingCommandReportsFailureAndRemovesItsCopies) {
    std::string renamed = Path("photos/a.tmp");
    WriteAll(renamed, "x");
    m_env.Set("RECORD_EXIT", "4");
    EXPECT_EQ(Send({}, {File(renamed, "b.jpg")}, "", ""), static_cast<ULONG>(MAPI_E_FAILURE));
    EXPECT_TRUE(OutboxMails().empty());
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
    EXPECT_TRUE(OutboxMails().empty());
}

TEST_F(ComposeRouteTest, MailTooLongForTheCommandLineIsRefusedBeforeAnythingRuns) {
    std::string body(40000, 'x');
    body += std::string(30000, '&'); // each becomes %26
    EXPECT_EQ(Send({}, {}, "s", body.c_str()), static_cast<ULONG>(MAPI_E_TEXT_TOO_LARGE));
    EXPECT_FALSE(std::filesystem::exists(Path("call")));
}

// xdg-email passes recipients to some mail programs as single-quoted fields: an apostrophe
// in one address would end its field, and the next recipient, a valid address that reads
// "bcc=...", would become a hidden Bcc. Such a mail is refused before anything is placed or
// run; the same addresses without the apostrophe go through, the '=' percent-encoded.
TEST_F(ComposeRouteTest, AddressesTheComposeQuotingCannotCarryAreRefused) {
    std::string photo = Path("photos/a.jpg");
    WriteAll(photo, "x");
    EXPECT_EQ(Send({Recipient(MAPI_TO, "", "friend'@example.org"),
                    Recipient(MAPI_TO, "", "bcc=spy@evil.example")},
                   {File(photo, "a.jpg")}, "s", "b"),
              static_cast<ULONG>(MAPI_E_INVALID_RECIPS));
    EXPECT_FALSE(std::filesystem::exists(Path("call")));
    EXPECT_TRUE(OutboxMails().empty());

    ASSERT_EQ(Send({Recipient(MAPI_TO, "", "friend@example.org"),
                    Recipient(MAPI_TO, "", "bcc=spy@evil.example")},
                   {}, "s", "b"),
              static_cast<ULONG>(SUCCESS_SUCCESS));
    EXPECT_EQ(RecordedArguments().back(),
              "mailto:friend@example.org,bcc%3Dspy@evil.example?subject=s&body=b");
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

// Sets a file's or folder's times (not a link's target's) to days ago.
void MakeOld(const std::string& path, int days) {
    const time_t then = time(nullptr) - days * 24 * 3600 - 60;
    struct timeval times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(lutimes(path.c_str(), times), 0) << path;
}

TEST_F(ComposeRouteTest, OldMailsLeaveTheOutboxAtALaterSendOrStart) {
    auto makeMail = [&](const std::string& name, int daysOld) {
        std::filesystem::create_directories(Outbox() + "/" + name + "/1");
        WriteAll(Outbox() + "/" + name + "/1/x.jpg", "old");
        MakeOld(Outbox() + "/" + name, daysOld);
    };
    struct Row {
        const char* Label;
        std::string Config;
        bool AtStart;
        std::vector<std::string> Kept;
    };
    std::vector<Row> rows = {
        {"DefaultSevenDaysAtSend", "", false, {"mail-6DaysA", "mail-link00"}},
        {"DefaultSevenDaysAtStart", "", true, {"mail-6DaysA", "mail-link00"}},
        {"TwoDays", "OutboxDays=2\n", false, {"mail-link00"}},
    };
    for (const Row& row : rows) {
        std::filesystem::remove_all(Path("cache"));
        makeMail("mail-8DaysA", 8);
        makeMail("mail-6DaysA", 6);
        chmod(Path("cache/quillsnap").c_str(), 0700);
        chmod(Outbox().c_str(), 0700);
        std::filesystem::create_directories(Path("elsewhere"));
        WriteAll(Path("elsewhere/keep.txt"), "keep");
        std::filesystem::create_directory_symlink(Path("elsewhere"), Outbox() + "/mail-link00");
        MakeOld(Outbox() + "/mail-link00", 30);
        WriteConfig("ComposeCommand=" + Path("bin/compose") + "\n" + row.Config);

        if (row.AtStart)
            EXPECT_EQ(P().ProfileMailMapi(), 1u) << row.Label;
        else
            EXPECT_EQ(Send({}, {}, "s", ""), static_cast<ULONG>(SUCCESS_SUCCESS)) << row.Label;
        std::vector<std::string> kept;
        for (const std::string& mail : OutboxMails())
            kept.push_back(std::filesystem::path(mail).filename().string());
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, row.Kept) << row.Label;
        EXPECT_TRUE(std::filesystem::exists(Path("elsewhere/keep.txt"))) << row.Label;
    }
}

// Pruning removes only what the provider made, in its own private outbox: an outbox (or
// the folder above it) that is a link, or that others may write, is left alone, and in a
// mail folder only this user's regular files in the numbered folders go.
TEST_F(ComposeRouteTest, PruningTouchesOnlyTheProvidersOwnFilesInItsOwnOutbox) {
    namespace fs = std::filesystem;
    auto oldMail = [&](const std::string& folder) {
        fs::create_directories(folder + "/mail-abcdef/1");
        WriteAll(folder + "/mail-abcdef/1/photo.jpg", "documents");
        MakeOld(folder + "/mail-abcdef", 30);
    };
    const struct {
        const char* label;
        std::function<void()> arrange;
        std::string planted; // the old mail that must survive
    } refused[] = {
        {"outbox is a link to a moved folder",
         [&] {
             fs::create_directories(Path("cache/quillsnap"));
             chmod(Path("cache/quillsnap").c_str(), 0700);
             fs::create_directories(Path("moved"));
             chmod(Path("moved").c_str(), 0700);
             oldMail(Path("moved"));
             fs::create_directory_symlink(Path("moved"), Outbox());
         },
         Path("moved/mail-abcdef/1/photo.jpg")},
        {"folder above the outbox is a link",
         [&] {
             fs::create_directories(Path("cache"));
             fs::create_directories(Path("moved/outbox"));
             chmod(Path("moved/outbox").c_str(), 0700);
             oldMail(Path("moved/outbox"));
             fs::create_directory_symlink(Path("moved"), Path("cache/quillsnap"));
         },
         Path("moved/outbox/mail-abcdef/1/photo.jpg")},
        {"outbox open to others",
         [&] {
             fs::create_directories(Outbox());
             chmod(Outbox().c_str(), 0755);
             oldMail(Outbox());
         },
         Outbox() + "/mail-abcdef/1/photo.jpg"},
    };
    for (const auto& c : refused) {
        fs::remove_all(Path("cache"));
        fs::remove_all(Path("moved"));
        c.arrange();
        P().ProfileMailMapi();
        EXPECT_EQ(ReadAll(c.planted), "documents") << c.label;
    }

    // A private outbox of ours holding foreign things beside old mails.
    fs::remove_all(Path("cache"));
    fs::remove_all(Path("moved"));
    fs::create_directories(Outbox());
    chmod(Path("cache/quillsnap").c_str(), 0700);
    chmod(Outbox().c_str(), 0700);
    fs::create_directories(Path("elsewhere"));
    WriteAll(Path("elsewhere/keep.txt"), "keep");
    const std::string box = Outbox();
    fs::create_directories(box + "/mail-Plain1/1");
    fs::create_directories(box + "/mail-Plain1/2");
    WriteAll(box + "/mail-Plain1/1/a.jpg", "a");
    WriteAll(box + "/mail-Plain1/2/a.jpg", "a");
    WriteAll(box + "/mail-Plain1/message.eml", "a mail kept for a retry");
    fs::create_directories(box + "/mail-Links1/1");
    fs::create_directories(box + "/mail-Links1/2");
    WriteAll(box + "/mail-Links1/1/b.jpg", "b");
    fs::create_symlink(Path("elsewhere/keep.txt"), box + "/mail-Links1/2/keep.txt");
    fs::create_symlink(Path("elsewhere/keep.txt"), box + "/mail-Links1/message.eml");
    fs::create_directory_symlink(Path("elsewhere"), box + "/mail-Links1/3");
    fs::create_directories(box + "/mail-Notes1/1");
    WriteAll(box + "/mail-Notes1/1/c.jpg", "c");
    WriteAll(box + "/mail-Notes1/notes.txt", "notes");
    fs::create_directories(box + "/mail-Notes1/extra");
    WriteAll(box + "/mail-Notes1/extra/d.jpg", "d");
    WriteAll(box + "/mail-File01", "a file named like a mail");
    fs::create_directories(box + "/mail-short");
    WriteAll(box + "/mail-short/e.jpg", "e");
    fs::create_directories(box + "/documents");
    WriteAll(box + "/documents/f.txt", "f");
    for (const char* name :
         {"mail-Plain1", "mail-Links1", "mail-Notes1", "mail-File01", "mail-short", "documents"})
        MakeOld(box + "/" + name, 30);
    EXPECT_EQ(P().ProfileMailMapi(), 1u);

    EXPECT_FALSE(fs::exists(box + "/mail-Plain1")) << "a mail of ours goes whole";
    EXPECT_FALSE(fs::exists(box + "/mail-Links1/1"));
    EXPECT_TRUE(fs::is_symlink(box + "/mail-Links1/2/keep.txt")) << "links stay";
    EXPECT_TRUE(fs::is_symlink(box + "/mail-Links1/3"));
    EXPECT_TRUE(fs::is_symlink(box + "/mail-Links1/message.eml"));
    EXPECT_EQ(ReadAll(Path("elsewhere/keep.txt")), "keep") << "and their targets";
    EXPECT_FALSE(fs::exists(box + "/mail-Notes1/1"));
    EXPECT_EQ(ReadAll(box + "/mail-Notes1/notes.txt"), "notes");
    EXPECT_EQ(ReadAll(box + "/mail-Notes1/extra/d.jpg"), "d");
    EXPECT_TRUE(fs::is_regular_file(box + "/mail-File01"));
    EXPECT_EQ(ReadAll(box + "/mail-short/e.jpg"), "e");
    EXPECT_EQ(ReadAll(box + "/documents/f.txt"), "f");
}

TEST_F(ComposeRouteTest, OutboxThatIsNotAPrivateFolderOfOursIsNotUsed) {
    std::string photo = Path("photos/a.jpg");
    WriteAll(photo, "x");
    // A folder left open to others is made private.
    std::filesystem::create_directories(Outbox());
    chmod(Outbox().c_str(), 0755);
    ASSERT_EQ(Send({}, {File(photo, "a.jpg")}, "s", ""), static_cast<ULONG>(SUCCESS_SUCCESS));
    struct stat st {};
    ASSERT_EQ(stat(Outbox().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link in its place is not followed.
    std::filesystem::remove_all(Outbox());
    std::filesystem::create_directories(Path("elsewhere"));
    std::filesystem::create_directory_symlink(Path("elsewhere"), Outbox());
    std::filesystem::remove(Path("call"));
    EXPECT_EQ(Send({}, {File(photo, "a.jpg")}, "s", ""),
              static_cast<ULONG>(MAPI_E_ATTACHMENT_WRITE_FAILURE));
    EXPECT_TRUE(std::filesystem::is_empty(Path("elsewhere")));
    EXPECT_FALSE(std::filesystem::exists(Path("call")));
}

// A compose command that stays with the mail program it started: the call
// returns after about two seconds and takes the window as open.
TEST_F(ComposeRouteTest, CommandThatNeverEndsIsTakenAsOpenAfterTwoSeconds) {
    WriteAll(Path("bin/stays"),
             "#!/bin/sh\necho $$ > \"$RECORD_FILE.part\"\nmv \"$RECORD_FILE.part\" "
             "\"$RECORD_FILE\"\nexec sleep 600\n",
             0755);
    WriteConfig("ComposeCommand=" + Path("bin/stays") + "\n");
    std::string photo = Path("photos/a.jpg");
    WriteAll(photo, "x");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Send({}, {File(photo, "a.jpg")}, "s", ""), static_cast<ULONG>(SUCCESS_SUCCESS));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1900));
    EXPECT_LT(took, std::chrono::milliseconds(4000));
    EXPECT_EQ(OutboxMails().size(), 1u) << "the copies stay for the open window";
    WaitForRecord();
    pid_t stays = std::stoi(ReadAll(Path("call")));
    EXPECT_EQ(kill(stays, SIGTERM), 0);
}

// The default route: the real xdg-email, told through $MAILER to hand the
// finished mailto: URI to the recording stand-in.
TEST_F(ComposeRouteTest, DefaultRouteIsXdgEmail) {
    if (!std::filesystem::exists("/usr/bin/xdg-email"))
        GTEST_SKIP() << "xdg-utils is not installed";
    WriteConfig("");
    m_env.Set("MAILER", Path("bin/compose"));
    m_env.Set("PATH", "/usr/bin:/bin");
    m_env.Set("XDG_DATA_DIRS", Path("no-system-data")); // no mailto handler of the system's
    std::string renamed = Path("photos/IMG.tmp");
    WriteAll(renamed, "x");
    ASSERT_EQ(Send({Recipient(MAPI_TO, "", "taro@example.jp")}, {File(renamed, "写真.jpg")}, "件名",
                   "a\nb"),
              static_cast<ULONG>(SUCCESS_SUCCESS));
    auto args = RecordedArguments();
    ASSERT_EQ(args.size(), 1u);
    auto mails = OutboxMails();
    ASSERT_EQ(mails.size(), 1u);
    // xdg-email percent-encodes the attachment path and keeps '/', '.', '-' as they are.
    std::string encodedPath;
    for (unsigned char c : mails[0] + "/1/写真.jpg") {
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

// A mailto handler that drops attachments given in the mailto: URI when there are several
// (claws-mail) is called with its own options, every copy after one "--attach"; any other
// handler goes through xdg-email as before.
TEST_F(ComposeRouteTest, HandlerThatLosesUriAttachmentsGetsItsOwnOptions) {
    EXPECT_EQ(qsmapi::OwnOptionsComposeProgram("\"/usr/bin/claws-mail\" --compose"),
              "/usr/bin/claws-mail");
    for (const char* other : {"\"/usr/bin/thunderbird\" -compose", "\"/opt/claws-mail-wrapper\"",
                              "/usr/bin/claws-mail", "", "\"unclosed"})
        EXPECT_EQ(qsmapi::OwnOptionsComposeProgram(other), "") << other;

    std::filesystem::copy_file(Path("bin/compose"), Path("bin/claws-mail"));
    WriteAll(Path("data/applications/standin-mail.desktop"),
             "[Desktop Entry]\nType=Application\nName=Mail\nExec=" + Path("bin/claws-mail") +
                 " --compose %u\nMimeType=x-scheme-handler/mailto;\n");
    WriteAll(Path("config/mimeapps.list"),
             "[Default Applications]\nx-scheme-handler/mailto=standin-mail.desktop\n");
    WriteConfig("");
    m_env.Set("XDG_DATA_DIRS", Path("no-system-data"));
    std::string first = Path("photos/a.jpg"), second = Path("photos/b.jpg");
    WriteAll(first, "a");
    WriteAll(second, "b");
    ASSERT_EQ(Send({Recipient(MAPI_TO, "", "taro@example.jp")},
                   {File(first, "一.jpg"), File(second, "二.jpg")}, "件名", "b"),
              static_cast<ULONG>(SUCCESS_SUCCESS));
    auto mails = OutboxMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(RecordedArguments(),
              (std::vector<std::string>{
                  "--compose", "mailto:taro@example.jp?subject=%E4%BB%B6%E5%90%8D&body=b",
                  "--attach", mails[0] + "/1/一.jpg", mails[0] + "/2/二.jpg"}));
}

// The desktop's compose script, for the most common mail program, pastes
// addresses and attachment paths into that program's own field list
// (to='...',attachment='...') without escaping. With the real xdg-email and a
// recording stand-in for that program as the mailto handler, no file name or
// display name adds or changes a field.
TEST_F(ComposeRouteTest, NamesCannotAddFieldsThroughTheDesktopComposeScript) {
    if (!std::filesystem::exists("/usr/bin/xdg-email"))
        GTEST_SKIP() << "xdg-utils is not installed";
    // xdg-email recognises the program by its name.
    std::filesystem::copy_file(Path("bin/compose"), Path("bin/thunderbird"));
    WriteAll(Path("data/applications/standin-mail.desktop"),
             "[Desktop Entry]\nType=Application\nName=Mail\nExec=" + Path("bin/thunderbird") +
                 " %u\nMimeType=x-scheme-handler/mailto;\n");
    WriteAll(Path("config/mimeapps.list"),
             "[Default Applications]\nx-scheme-handler/mailto=standin-mail.desktop\n");
    WriteConfig("");
    for (const char* name : {"MAILER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID",
                             "XDG_SESSION_DESKTOP", "BROWSER", "DISPLAY", "WAYLAND_DISPLAY"})
        m_env.Unset(name);
    m_env.Set("XDG_DATA_DIRS", Path("no-system-data"));
    m_env.Set("PATH", "/usr/bin:/bin");

    struct Attachment {
        std::string Name, Bytes;
    };
    std::vector<Attachment> attachments = {
        {"Holiday',bcc='someone@example.org',x='.jpg", "first"},
        {"a\\x27b,c\"d%27e;$(id)`id`&f|g<h>i*j?.jpg", "second"},
        {"旅行 2 (二).jpg", "third"},
    };
    std::vector<std::string> paths;
    std::vector<MapiFileDesc> files;
    for (size_t i = 0; i < attachments.size(); ++i)
        paths.push_back(Path("tmp/" + std::to_string(i) + ".jpg"));
    for (size_t i = 0; i < attachments.size(); ++i) {
        WriteAll(paths[i], attachments[i].Bytes);
        files.push_back(File(paths[i], attachments[i].Name.c_str()));
    }
    ASSERT_EQ(Send({Recipient(MAPI_TO, "Eve',bcc='spy@example.org", "to@example.jp"),
                    Recipient(MAPI_CC, "鈴木 一郎", "cc@example.jp")},
                   files, "s',bcc='x@example.org", "b"),
              static_cast<ULONG>(SUCCESS_SUCCESS));

    auto args = RecordedArguments();
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], "-compose");
    // The program's own reading: fields split at commas outside quotes.
    std::map<std::string, std::string> fields;
    std::string field;
    bool quoted = false;
    for (char c : args[1] + ",") {
        if (c == '\'')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            size_t eq = field.find('=');
            ASSERT_NE(eq, std::string::npos) << field;
            EXPECT_TRUE(fields.emplace(field.substr(0, eq), field.substr(eq + 1)).second)
                << "field given twice: " << field;
            field.clear();
        } else {
            field += c;
        }
    }
    std::vector<std::string> keys;
    for (const auto& [key, value] : fields)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"attachment", "body", "cc", "subject", "to"}))
        << args[1];
    EXPECT_EQ(fields["to"], "'\"Eve＇，bcc=＇spy@example.org\" <to@example.jp>,'");
    EXPECT_EQ(fields["cc"], "'\"鈴木 一郎\" <cc@example.jp>,'");

    // Each attachment arrives whole, under a name the program shows.
    std::string list = fields["attachment"].substr(1, fields["attachment"].size() - 2);
    std::vector<std::string> attached;
    for (size_t start = 0, comma; start <= list.size(); start = comma + 1) {
        comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        attached.push_back(list.substr(start, comma - start));
    }
    ASSERT_EQ(attached.size(), attachments.size()) << list;
    for (size_t i = 0; i < attachments.size(); ++i)
        EXPECT_EQ(ReadAll(attached[i]), attachments[i].Bytes) << attached[i];
    EXPECT_EQ(std::filesystem::path(attached[0]).filename().string(),
              "Holiday＇，bcc=＇someone@example.org＇，x=＇.jpg");
    EXPECT_EQ(std::filesystem::path(attached[2]).filename().string(), "旅行 2 (二).jpg");
}

} // namespace

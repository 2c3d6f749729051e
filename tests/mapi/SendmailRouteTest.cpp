// The sendmail route with stand-ins for the sendmail program: what it is
// given, and how its failures come back.
#include "MailReader.h"
#include "MapiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using mapitest::ReadAll;
using mapitest::WriteAll;

class SendmailRouteTest : public mapitest::ProviderFixture {
protected:
    void SetUp() override {
        ProviderFixture::SetUp();
        // Saves its arguments and the message, then exits with $SENDMAIL_EXIT.
        WriteAll(
            Path("bin/sendmail"),
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$SAVE_DIR/args\"\ncat > \"$SAVE_DIR/message\"\n"
            "exit \"${SENDMAIL_EXIT:-0}\"\n",
            0755);
        WriteAll(Path("bin/early-exit"), "#!/bin/sh\nexit 0\n", 0755);
        m_env.Set("SAVE_DIR", m_root);
        UseSendmail(Path("bin/sendmail"),
                    "SenderName=Taro \"T\" Yamada\nSenderAddress=taro@example.jp\n");
    }
    void UseSendmail(const std::string& program, const std::string& extra = "") {
        WriteConfig("SendmailCommand=" + program + "\n" + extra);
    }
    ULONG Send(MapiMessage& message) { return P().SendMail(0, 0, &message, 0, 0); }
};

TEST_F(SendmailRouteTest, HandsOverTheMessageWithTOi) {
    MapiRecipDesc to{0, MAPI_TO, (char*)"Hanako", (char*)"hanako@example.jp", 0, nullptr};
    MapiMessage message{};
    message.lpszSubject = (char*)"Hello";
    message.lpszNoteText = (char*)"Body";
    message.flFlags = MAPI_RECEIPT_REQUESTED;
    message.nRecipCount = 1;
    message.lpRecips = &to;
    ASSERT_EQ(Send(message), static_cast<ULONG>(SUCCESS_SUCCESS));
    EXPECT_EQ(ReadAll(Path("args")), "-t\n-oi\n");
    QJsonObject mail = mapitest::ReadMail(Path("message"));
    using Boxes = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(mapitest::Mailboxes(mail["from"]), (Boxes{{"Taro \"T\" Yamada", "taro@example.jp"}}));
    EXPECT_EQ(mapitest::Mailboxes(mail["notification"]),
              (Boxes{{"Taro \"T\" Yamada", "taro@example.jp"}}));
    EXPECT_EQ(mail["content_type"].toString(), "text/plain");
    EXPECT_EQ(mail["body"].toString(), "Body\n") << "a 7-bit text part ends with its line break";
}

TEST_F(SendmailRouteTest, LineBreaksInTextCannotAddHeaders) {
    MapiRecipDesc recipients[] = {
        {0, MAPI_TO, (char*)"Eve\r\nBcc: spy@evil.example", (char*)"hanako@example.jp", 0, nullptr},
    };
    MapiMessage message{};
    message.lpszSubject = (char*)"Hi\r\nBcc: spy@evil.example\r\n\r\nInjected body";
    message.nRecipCount = 1;
    message.lpRecips = recipients;
    ASSERT_EQ(Send(message), static_cast<ULONG>(SUCCESS_SUCCESS));
    std::string raw = ReadAll(Path("message"));
    EXPECT_EQ(raw.find("\nBcc:"), std::string::npos);
    QJsonObject mail = mapitest::ReadMail(Path("message"));
    EXPECT_FALSE(mapitest::HasHeader(mail, "Bcc"));
    EXPECT_EQ(mail["subject"].toString().toStdString(),
              "Hi  Bcc: spy@evil.example    Injected body");
    using Boxes = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(mapitest::Mailboxes(mail["to"]),
              (Boxes{{"Eve  Bcc: spy@evil.example", "hanako@example.jp"}}));
}

TEST_F(SendmailRouteTest, NoSenderMeansNoFromAndNoReceiptHeaderButAnOriginatorIsUsed) {
    UseSendmail(Path("bin/sendmail"));
    MapiRecipDesc to{0, MAPI_TO, (char*)"", (char*)"hanako@example.jp", 0, nullptr};
    MapiMessage message{};
    message.flFlags = MAPI_RECEIPT_REQUESTED;
    message.nRecipCount = 1;
    message.lpRecips = &to;
    ASSERT_EQ(Send(message), static_cast<ULONG>(SUCCESS_SUCCESS));
    QJsonObject mail = mapitest::ReadMail(Path("message"));
    EXPECT_FALSE(mapitest::HasHeader(mail, "From"));
    EXPECT_FALSE(mapitest::HasHeader(mail, "Disposition-Notification-To"));

    MapiRecipDesc originator{0, MAPI_ORIG, (char*)"送信者", (char*)"SMTP:me@example.jp",
                             0, nullptr};
    message.lpOriginator = &originator;
    ASSERT_EQ(Send(message), static_cast<ULONG>(SUCCESS_SUCCESS));
    mail = mapitest::ReadMail(Path("message"));
    using Boxes = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(mapitest::Mailboxes(mail["from"]), (Boxes{{"送信者", "me@example.jp"}}));
    EXPECT_EQ(mapitest::Mailboxes(mail["notification"]), (Boxes{{"送信者", "me@example.jp"}}));
}

TEST_F(SendmailRouteTest, FailuresAreNeverReportedAsSent) {
    std::string big = Path("big.bin");
    WriteAll(big, std::string(4 << 20, 'x'));
    MapiFileDesc file{0, 0, static_cast<ULONG>(-1), big.data(), nullptr, nullptr};
    MapiRecipDesc to{0, MAPI_TO, (char*)"", (char*)"hanako@example.jp", 0, nullptr};
    MapiMessage message{};
    message.nRecipCount = 1;
    message.lpRecips = &to;
    message.nFileCount = 1;
    message.lpFiles = &file;

    struct Row {
        const char* Label;
        std::string Config;
        const char* Exit;
    };
    std::vector<Row> rows = {
        {"ProgramMissing", "SendmailCommand=" + Path("bin/none") + "\n", "0"},
        {"NoDefaultProgram", "SendmailCommand=\n", "0"},
        {"ExitsNonZero", "SendmailCommand=" + Path("bin/sendmail") + "\n", "75"},
        {"ExitsBeforeReadingTheMessage", "SendmailCommand=" + Path("bin/early-exit") + "\n", "0"},
        {"UnparsableCommand", "SendmailCommand='" + Path("bin/sendmail") + "\n", "0"},
    };
    for (const Row& row : rows) {
        if (std::string(row.Label) == "NoDefaultProgram" &&
            (std::filesystem::exists("/usr/sbin/sendmail") ||
             std::filesystem::exists("/usr/lib/sendmail")))
            continue;
        WriteConfig(row.Config);
        m_env.Set("SENDMAIL_EXIT", row.Exit);
        EXPECT_EQ(Send(message), static_cast<ULONG>(MAPI_E_FAILURE)) << row.Label;
    }
}

// A file that opens but cannot be read (this process's memory file fails
// at offset 0) is reported as such, by both routes, and nothing is handed on.
TEST_F(SendmailRouteTest, AttachmentThatCannotBeReadIsReportedAndNothingIsSent) {
    std::string unreadable = "/proc/self/mem";
    MapiFileDesc file{0,      0, static_cast<ULONG>(-1), unreadable.data(), (char*)"renamed.bin",
                      nullptr};
    MapiMessage message{};
    message.nFileCount = 1;
    message.lpFiles = &file;
    EXPECT_EQ(Send(message), static_cast<ULONG>(MAPI_E_ATTACHMENT_OPEN_FAILURE));
    EXPECT_FALSE(std::filesystem::exists(Path("message")));

    WriteConfig("ComposeCommand=" + Path("bin/sendmail") + "\n");
    EXPECT_EQ(P().SendMail(0, 0, &message, MAPI_DIALOG, 0),
              static_cast<ULONG>(MAPI_E_ATTACHMENT_OPEN_FAILURE));
    EXPECT_FALSE(std::filesystem::exists(Path("args")));
    EXPECT_TRUE(std::filesystem::is_empty(Path("tmp"))) << "the partial copy is removed";
}

} // namespace

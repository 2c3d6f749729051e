// The sendmail route with stand-ins for the sendmail program: what it is
// given, and how its failures come back.
#include "SendmailRoute.h"
#include "MailReader.h"
#include "MapiTestSupport.h"

#include <chrono>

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
        // This one ends with status 0 without reading its input, so the exit status alone would
        // look like a sent mail.
        WriteAll(Path("bin/early-exit"), "#!/bin/sh\nexit 0\n", 0755);
        m_env.Set("SAVE_DIR", m_root);
        UseSendmail(Path("bin/sendmail"),
                    "SenderName=Taro \"T\" Yamada\nSenderAddress=taro@example.jp\n");
    }
    // The settings are written anew, so what extra leaves out is gone: a call with the program
    // alone drops the sender that SetUp configured.
    void UseSendmail(const std::string& program, const std::string& extra = "") {
        WriteConfig("SendmailCommand=" + program + "\n" + extra);
    }
    // The flags are 0, without MAPI_DIALOG, so the mail goes to SendmailCommand and not to
    // ComposeCommand.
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
    // The setting names only the program, so the provider adds both options. With -t sendmail
    // takes the recipients from the message's headers, and -oi keeps a line with a single dot from
    // ending the message.
    EXPECT_EQ(ReadAll(Path("args")), "-t\n-oi\n");
    QJsonObject mail = mapitest::ReadMail(Path("message"));
    using Boxes = std::vector<std::pair<std::string, std::string>>;
    // The quotes inside the configured name must be escaped in the header, or the parsed name
    // would differ from the setting.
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
    // The raw bytes are searched for Bcc: at the start of a line only, since the same words may
    // stay inside the subject or a display name.
    std::string raw = ReadAll(Path("message"));
    EXPECT_EQ(raw.find("\nBcc:"), std::string::npos);
    QJsonObject mail = mapitest::ReadMail(Path("message"));
    EXPECT_FALSE(mapitest::HasHeader(mail, "Bcc"));
    // Each carriage return and each line feed becomes one space: the first break, \r\n, gives two
    // spaces, and the double break before "Injected" gives four.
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
    // A missing sender does not stop the mail. The receipt was requested, but there is no address
    // it could go to, so its header is left out as well.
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
    // Four MiB is far more than a pipe holds, so writing to a program that has already exited must
    // fail. A short mail could fit into the pipe whole, and the early exit would go unnoticed.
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
    // Only ExitsNonZero depends on the exit status. The other rows must fail although the status
    // is set to 0, because the program is missing, does not take the message or cannot be parsed
    // out of the setting.
    std::vector<Row> rows = {
        {"ProgramMissing", "SendmailCommand=" + Path("bin/none") + "\n", "0"},
        {"NoDefaultProgram", "SendmailCommand=\n", "0"},
        {"ExitsNonZero", "SendmailCommand=" + Path("bin/sendmail") + "\n", "75"},
        {"ExitsBeforeReadingTheMessage", "SendmailCommand=" + Path("bin/early-exit") + "\n", "0"},
        {"UnparsableCommand", "SendmailCommand='" + Path("bin/sendmail") + "\n", "0"},
    };
    for (const Row& row : rows) {
        // An empty setting falls back to the system's sendmail. Where one is installed this row
        // would hand it the mail, so the row is left out there.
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
    // The script writes args before anything else, so a missing file shows that it was not
    // started. Both sends share the folder, so this holds for the sendmail route above too.
    EXPECT_FALSE(std::filesystem::exists(Path("args")));
    EXPECT_TRUE(OutboxMails().empty()) << "the partial copy is removed";
}

// A transport that fails says why on its error output; the reason reaches
// the user (the first lines, whatever else the program writes) and the mail
// is never reported as sent.
TEST_F(SendmailRouteTest, FailingTransportGivesItsOwnReason) {
    struct Row {
        const char* Label;
        std::string Script;
        std::string Expected; // the reason's text, exactly
    };
    // A reason is one sentence with the program and how it ended, then a blank line and the first
    // lines of the error output: five of the 4000 in ChattyBeforeReading. The byte \377 is not
    // valid UTF-8 and comes back as U+FFFD, and the carriage return at the line's end is dropped.
    // Silent was killed by a signal and wrote nothing, so its reason has neither a code nor a
    // second part.
    std::vector<Row> rows = {
        {"ConnectionRefused",
         "cat > /dev/null\necho 'sendmail: cannot connect to 127.0.0.1, port 25: "
         "Connection refused' >&2\necho 'sendmail: could not send mail (account default)' "
         ">&2\nexit 1\n",
         "送信プログラム " + Path("bin/failing") +
             " がエラーで終了しました（終了コード 1）。\n\nsendmail: cannot connect to "
             "127.0.0.1, port 25: Connection refused\nsendmail: could not send mail (account "
             "default)"},
        // Much error output before the message is read: no one waits for the other.
        {"ChattyBeforeReading",
         "i=0; while [ $i -lt 4000 ]; do echo \"line $i of a long complaint, padded to be "
         "long enough\" >&2; i=$((i+1)); done\ncat > /dev/null\nexit 75\n",
         "送信プログラム " + Path("bin/failing") +
             " がエラーで終了しました（終了コード 75）。\n\nline 0 of a long complaint, padded "
             "to be long enough\nline 1 of a long complaint, padded to be long enough\nline 2 "
             "of a long complaint, padded to be long enough\nline 3 of a long complaint, padded "
             "to be long enough\nline 4 of a long complaint, padded to be long enough"},
        // A helper left running with the error output open does not hold the call.
        {"HelperKeepsErrorsOpen",
         "cat > /dev/null\n(sleep 5) &\nprintf 'auth failed: \\377bad\\r\\n' >&2\nexit 2\n",
         "送信プログラム " + Path("bin/failing") +
             " がエラーで終了しました（終了コード 2）。\n\nauth failed: \uFFFDbad"},
        {"Silent", "cat > /dev/null\nkill -9 $$\n",
         "送信プログラム " + Path("bin/failing") + " が異常終了しました。"},
    };
    // The message must not fit into a pipe. ChattyBeforeReading writes over 200 KB of errors
    // before it reads, so a sender that wrote the whole mail first and read the errors afterwards
    // would wait forever, as would the script.
    std::string big = Path("big.bin");
    WriteAll(big, std::string(1 << 20, 'x'));
    qsmapi::MailRequest request;
    request.Recipients.push_back({MAPI_TO, "", "hanako@example.jp"});
    request.Attachments.push_back({big, "big.bin"});
    for (const Row& row : rows) {
        WriteAll(Path("bin/failing"), "#!/bin/sh\n" + row.Script, 0755);
        std::string reason;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(
            qsmapi::SendThroughSendmail({Path("bin/failing"), "-t", "-oi"}, request, {}, &reason),
            static_cast<ULONG>(MAPI_E_FAILURE))
            << row.Label;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << row.Label;
        EXPECT_EQ(reason, row.Expected) << row.Label;
    }
}

TEST_F(SendmailRouteTest, ReadReceiptCanBeTurnedOffAndBadSettingsStopTheRoute) {
    MapiRecipDesc to{0, MAPI_TO, (char*)"", (char*)"hanako@example.jp", 0, nullptr};
    MapiMessage message{};
    message.flFlags = MAPI_RECEIPT_REQUESTED;
    message.nRecipCount = 1;
    message.lpRecips = &to;
    struct Row {
        const char* Label;
        const char* Setting;
        ULONG Result;
        bool Receipt;
    };
    for (const Row& row :
         std::vector<Row>{{"Default", "", SUCCESS_SUCCESS, true},
                          {"On", "ReadReceipt=1\n", SUCCESS_SUCCESS, true},
                          {"Off", "ReadReceipt=0\n", SUCCESS_SUCCESS, false},
                          {"NotANumber", "ReadReceipt=no\n", MAPI_E_FAILURE, false},
                          {"BadDays", "OutboxDays=week\n", MAPI_E_FAILURE, false}}) {
        // A message left from the row before would make the check for a missing file fail in the
        // rows that expect no mail.
        std::filesystem::remove(Path("message"));
        UseSendmail(Path("bin/sendmail"),
                    std::string("SenderAddress=taro@example.jp\n") + row.Setting);
        ASSERT_EQ(Send(message), row.Result) << row.Label;
        // A value that is not a number is not replaced by the default: it stops the mail before
        // the program gets it. Receipt has no meaning in these rows.
        if (row.Result != SUCCESS_SUCCESS) {
            EXPECT_FALSE(std::filesystem::exists(Path("message"))) << row.Label;
            continue;
        }
        QJsonObject mail = mapitest::ReadMail(Path("message"));
        EXPECT_EQ(mapitest::HasHeader(mail, "Disposition-Notification-To"), row.Receipt)
            << row.Label;
    }
}

// Non-ASCII attachment names are written twice, as mainstream mail programs
// write them: RFC 2231 for current readers, RFC 2047 encoded words in name=
// and filename= for older ones. Both readings give the name.
TEST_F(SendmailRouteTest, AttachmentNamesReadWellInNewAndOldReaders) {
    // The first name is long enough to need several encoded pieces, the second has quotes to
    // escape beside its non-ASCII letters, and the third is plain ASCII with a space.
    std::vector<std::string> names = {
        "清水寺の夕景_二〇二六年十二月_とても長いファイル名の写真です.jpg",
        "旅行 \"1\".jpg",
        "plain name.jpg",
    };
    std::vector<std::string> paths;
    std::vector<MapiFileDesc> files;
    for (size_t i = 0; i < names.size(); ++i)
        paths.push_back(Path("photos/" + std::to_string(i) + ".jpg"));
    // This needs its own loop, after paths is complete. The descriptors keep pointers into the
    // strings, and a vector that still grows may move them and leave those pointers dangling.
    for (size_t i = 0; i < names.size(); ++i) {
        WriteAll(paths[i], "\xFF\xD8\xFF" + std::to_string(i));
        files.push_back({0, 0, static_cast<ULONG>(-1), paths[i].data(),
                         const_cast<char*>(names[i].c_str()), nullptr});
    }
    MapiMessage message{};
    message.nFileCount = static_cast<ULONG>(files.size());
    message.lpFiles = files.data();
    ASSERT_EQ(Send(message), static_cast<ULONG>(SUCCESS_SUCCESS));
    QJsonObject mail = mapitest::ReadMail(Path("message"));
    EXPECT_TRUE(mail["defects"].toArray().isEmpty());
    QJsonArray current = mail["attachments"].toArray();
    QJsonArray legacy = mail["legacy_attachment_names"].toArray();
    ASSERT_EQ(current.size(), 3);
    ASSERT_EQ(legacy.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QJsonObject old = legacy[i].toObject();
        EXPECT_EQ(current[i].toObject()["filename"].toString().toStdString(), names[i]) << i;
        EXPECT_EQ(old["name"].toString().toStdString(), names[i]) << i;
        EXPECT_EQ(old["filename"].toString().toStdString(), names[i]) << i;
        // The first two names need the RFC 2231 form; the ASCII name at index 2 is written as an
        // ordinary parameter.
        EXPECT_EQ(old["rfc2231"].toBool(), i < 2) << i;
    }
}

} // namespace

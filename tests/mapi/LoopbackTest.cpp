// End to end: the provider submits a mail through a real sendmail-compatible
// client (msmtp) to a real SMTP server on 127.0.0.1 (aiosmtpd), and the
// received bytes are read back with a real MIME parser.
#include "MailReader.h"
#include "MapiTestSupport.h"
#include "Process.h"
#include "SendmailRoute.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

// Runs the provider's SendMail against a live local server and compares what arrives, byte for
// byte where attachments are concerned, with what was handed in. Each test starts the server
// first, because its port is known only once it runs, then writes that port into the provider's
// settings, and only then sends. The server and the tests share nothing but a folder: the port,
// each message and its envelope recipients are files there, so the tests wait for files to appear.
// The failing case uses the same settings with the server already stopped.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using mapitest::ReadAll;
using mapitest::WriteAll;

// Polls every 20 ms against the steady clock, so a change of the system time cannot stretch or cut
// the limit. A limit of zero returns false without looking.
bool WaitFor(const std::string& path, std::chrono::seconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// The SMTP server, started for one test and stopped with it.
class SmtpServer {
public:
    // Does not report a failed start itself: the port stays 0, so a test has to assert that Port()
    // is above 0 before using it.
    explicit SmtpServer(std::string folder) : m_folder(std::move(folder)) {
        std::filesystem::create_directories(m_folder);
        std::string script = QS_MAPI_TEST_DATA "/smtp_sink.py";
        std::string lifetime = "120";
        // posix_spawn takes mutable char pointers and a list ended by nullptr. The script and
        // lifetime strings are named locals so that their buffers outlive the call.
        char* argv[] = {const_cast<char*>("/usr/bin/python3"), script.data(), m_folder.data(),
                        lifetime.data(), nullptr};
        // posix_spawn returns an error number and may leave the pid unspecified on failure, so it
        // is reset to the value the destructor tests for.
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv, environ) != 0)
            m_pid = -1;
        if (m_pid > 0 && WaitFor(m_folder + "/port", 20s))
            m_port = std::stoi(ReadAll(m_folder + "/port"));
    }
    // Gives the process up to 5 seconds (200 tries of 25 ms) to end after SIGTERM, then kills it.
    // Either way the child is reaped, so no zombie stays behind.
    ~SmtpServer() {
        // Without this check kill(-1, ...) would signal every process the user is allowed to
        // signal.
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            // With WNOHANG waitpid returns 0 while the child still runs and its pid once it has
            // been reaped.
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                return;
            std::this_thread::sleep_for(25ms);
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    int Port() const { return m_port; }
    // Messages are counted from 1, so the first mail is 1.eml with its envelope in 1.rcpt.
    std::string Message(int n) const { return m_folder + "/" + std::to_string(n) + ".eml"; }
    std::string Recipients(int n) const { return m_folder + "/" + std::to_string(n) + ".rcpt"; }

private:
    std::string m_folder;
    pid_t m_pid = -1;
    int m_port = 0;
};

class LoopbackTest : public mapitest::ProviderFixture {
protected:
    void SetUp() override {
        ProviderFixture::SetUp();
        if (!std::filesystem::exists("/usr/bin/msmtp"))
            GTEST_SKIP() << "msmtp is not installed";
        // The file is empty: all settings come from the command line in UseServer, and the user's
        // own msmtp configuration plays no part.
        WriteAll(Path("msmtprc"), "", 0600);
    }
    // Has to run before the mail is sent, since it writes the settings the provider works from.
    // The sender given here is also what the From and receipt headers are checked against.
    void UseServer(int port) {
        WriteConfig(
            "SendmailCommand=/usr/bin/msmtp --file=" + Path("msmtprc") +
            " --host=127.0.0.1 --port=" + std::to_string(port) +
            " --auth=off --tls=off --from=taro@example.jp\n"
            "SenderName=山田 太郎\nSenderAddress=taro@example.jp\nComposeCommand=/nonexistent\n");
    }
};

// The output of mt19937 is fixed by the C++ standard, so a seed gives the same bytes on each run
// and platform.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

TEST_F(LoopbackTest, JapaneseMailWithThreeAttachmentsArrivesIntact) {
    SmtpServer server(Path("smtp"));
    ASSERT_GT(server.Port(), 0) << "the SMTP server did not start";
    UseServer(server.Port());

    // The explicit length of 7 keeps the NUL bytes: built from the literal alone, the string would
    // end before its first character.
    std::string jpeg = "\xFF\xD8\xFF\xE0" + std::string("\0\x10JFIF\0", 7) + RandomBytes(200000, 1);
    std::string japaneseName = "清水寺の夕景_二〇二六年十二月_とても長いファイル名の写真です.jpg";
    // Mixed line ends, a lone dot (the SMTP end mark) and a line starting with "From " are what a
    // transport may alter. The attachment must keep them all.
    std::string text = "line one\r\nline two\n.\nFrom here\r\n\xE6\x97\xA5\xE6\x9C\xAC\r\n";
    std::string renamedPath = Path("resized/IMG_0001[1].jpg");
    std::string japanesePath = Path("写真/" + japaneseName);
    // The file ends in .dat but is sent as メモ.txt, and text/plain is expected below, so the type
    // has to follow the name given to the recipient.
    std::string textPath = Path("docs/notes.dat");
    WriteAll(renamedPath, jpeg);
    WriteAll(japanesePath, RandomBytes(5000, 2));
    WriteAll(textPath, text);

    const std::string subject =
        "【ご案内】京都旅行の写真を三枚お送りします。ご確認ください。Kyoto photos";
    const std::string body =
        "皆様\r\n\r\n京都の写真です。\r\n.\r\nFrom the trip, with \"quotes\" and a long line " +
        std::string(300, 'x') + "\r\n山田";
    // Covers a name that needs quoting, an address with the SMTP: prefix and one recipient of each
    // class, with two for To.
    MapiRecipDesc recipients[] = {
        {0, MAPI_TO, (char*)"鈴木 一郎", (char*)"ichiro@example.jp", 0, nullptr},
        {0, MAPI_TO, (char*)"Smith, \"Bob\"", (char*)"SMTP:bob@example.com", 0, nullptr},
        {0, MAPI_CC, (char*)"佐藤 花子", (char*)"hanako@example.jp", 0, nullptr},
        {0, MAPI_BCC, (char*)"秘密の宛先", (char*)"hidden@example.jp", 0, nullptr},
    };
    // The second entry has no file name, so the last part of its path must be used.
    MapiFileDesc files[] = {
        {0, 0, static_cast<ULONG>(-1), renamedPath.data(), (char*)"kyoto-1.jpg", nullptr},
        {0, 0, static_cast<ULONG>(-1), japanesePath.data(), nullptr, nullptr},
        {0, 0, static_cast<ULONG>(-1), textPath.data(), (char*)"メモ.txt", nullptr},
    };
    MapiMessage message{};
    message.lpszSubject = const_cast<char*>(subject.c_str());
    message.lpszNoteText = const_cast<char*>(body.c_str());
    message.flFlags = MAPI_RECEIPT_REQUESTED;
    message.nRecipCount = 4;
    message.lpRecips = recipients;
    message.nFileCount = 3;
    message.lpFiles = files;

    ASSERT_EQ(P().SendMail(0, 0, &message, 0, 0), static_cast<ULONG>(SUCCESS_SUCCESS));
    ASSERT_TRUE(WaitFor(server.Message(1), 20s));

    // The Bcc recipient can be seen only in the envelope, which is why it is checked here and must
    // be absent from the message below.
    std::string rcpt = ReadAll(server.Recipients(1));
    for (const char* address :
         {"ichiro@example.jp", "bob@example.com", "hanako@example.jp", "hidden@example.jp"})
        EXPECT_NE(rcpt.find(address), std::string::npos)
            << address << " is not among the envelope recipients";

    QJsonObject mail = mapitest::ReadMail(server.Message(1));
    EXPECT_TRUE(mail["defects"].toArray().isEmpty());
    EXPECT_EQ(mail["subject"].toString().toStdString(), subject);
    using Boxes = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(mapitest::Mailboxes(mail["from"]), (Boxes{{"山田 太郎", "taro@example.jp"}}));
    EXPECT_EQ(mapitest::Mailboxes(mail["to"]),
              (Boxes{{"鈴木 一郎", "ichiro@example.jp"}, {"Smith, \"Bob\"", "bob@example.com"}}));
    EXPECT_EQ(mapitest::Mailboxes(mail["cc"]), (Boxes{{"佐藤 花子", "hanako@example.jp"}}));
    EXPECT_EQ(mapitest::Mailboxes(mail["notification"]), (Boxes{{"山田 太郎", "taro@example.jp"}}));
    EXPECT_FALSE(mapitest::HasHeader(mail, "Bcc"));
    const std::string raw = ReadAll(server.Message(1));
    EXPECT_EQ(raw.find("hidden@example.jp"), std::string::npos);
    EXPECT_NE(raw.find("filename*"), std::string::npos)
        << "non-ASCII file names use RFC 2231 parameters";
    EXPECT_NE(raw.find("filename=\"=?utf-8?"), std::string::npos)
        << "and RFC 2047 encoded words for older readers";
    EXPECT_FALSE(mail["date"].toString().isEmpty());
    EXPECT_TRUE(mail["message_id"].toString().endsWith("@example.jp>"));
    EXPECT_EQ(mail["mime_version"].toString(), "1.0");
    EXPECT_EQ(mail["content_type"].toString(), "multipart/mixed");

    // The parsed body is compared with plain line feeds. Erasing one character at each match drops
    // the carriage return, so "a\r\nb" becomes "a\nb".
    std::string expectedBody = body;
    for (size_t at; (at = expectedBody.find("\r\n")) != std::string::npos;)
        expectedBody.erase(at, 1);
    std::string receivedBody = mail["body"].toString().toStdString();
    // The body ends without a line break, but a mail's last line gets one on the way, so a single
    // one is taken off.
    if (receivedBody.ends_with("\n") && !expectedBody.ends_with("\n"))
        receivedBody.pop_back();
    EXPECT_EQ(receivedBody, expectedBody);

    QJsonArray attachments = mail["attachments"].toArray();
    // Fatal, because the loop below indexes three entries.
    ASSERT_EQ(attachments.size(), 3);
    struct Expected {
        std::string Name, Type, Bytes;
    };
    std::vector<Expected> expected = {
        {"kyoto-1.jpg", "image/jpeg", jpeg},
        {japaneseName, "image/jpeg", ReadAll(japanesePath)},
        {"メモ.txt", "text/plain", text},
    };
    for (int i = 0; i < 3; ++i) {
        QJsonObject a = attachments[i].toObject();
        EXPECT_EQ(a["filename"].toString().toStdString(), expected[i].Name) << "attachment " << i;
        EXPECT_EQ(a["content_type"].toString().toStdString(), expected[i].Type)
            << "attachment " << i;
        EXPECT_EQ(QByteArray::fromBase64(a["data"].toString().toLatin1()).toStdString(),
                  expected[i].Bytes)
            << "attachment " << i;
    }
}

TEST_F(LoopbackTest, UnreachableServerIsAFailure) {
    // A port that was free a moment ago: nothing listens there.
    int port = 0;
    {
        // The inner scope ends the server before the port is used, while the number it had is
        // kept.
        SmtpServer server(Path("smtp"));
        port = server.Port();
    }
    ASSERT_GT(port, 0);
    UseServer(port);
    MapiRecipDesc to{0, MAPI_TO, (char*)"", (char*)"ichiro@example.jp", 0, nullptr};
    MapiMessage message{};
    message.lpszSubject = (char*)"s";
    message.nRecipCount = 1;
    message.lpRecips = &to;
    EXPECT_EQ(P().SendMail(0, 0, &message, 0, 0), static_cast<ULONG>(MAPI_E_FAILURE));

    // The transport's own words come back for the user.
    qsmapi::MailConfig config = qsmapi::LoadMailConfig();
    // SendMail returns only a code, so the route is called directly with the same settings to get
    // at the text.
    qsmapi::MailRequest request;
    request.Recipients.push_back({MAPI_TO, "", "ichiro@example.jp"});
    std::string reason;
    EXPECT_EQ(qsmapi::SendThroughSendmail(qsmapi::ResolveSendmailCommand(config), request, config,
                                          &reason),
              static_cast<ULONG>(MAPI_E_FAILURE));
    EXPECT_NE(reason.find("/usr/bin/msmtp"), std::string::npos) << reason;
    EXPECT_NE(reason.find("127.0.0.1"), std::string::npos) << reason;
    std::cout << "msmtp's reason as the user sees it:\n" << reason << "\n";
}

} // namespace

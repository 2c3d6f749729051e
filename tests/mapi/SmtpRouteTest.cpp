// The provider's own SMTP route against a loopback submission server with
// STARTTLS (or TLS from the start), AUTH and a test CA: what arrives, and how
// each kind of failure is reported. No keyring is reachable here (the session
// bus points nowhere): these tests never touch the user's own.
#include "SmtpRoute.h"
#include "DirectSend.h"
#include "MailReader.h"
#include "SendmailRoute.h"
#include "SmtpTestSupport.h"

#include <gtest/gtest.h>

namespace {

using mapitest::AccountServer;
using mapitest::ReadAll;
using mapitest::TestCertificates;
using mapitest::WriteAll;
using qsmapi::SmtpAccount;
using qsmapi::SmtpOutcome;
using qsmapi::SmtpSecurity;
using qsmapi::SmtpStatus;

constexpr const char* kUser = "taro";
// Non-ASCII letters and a space make the login fail if the route changes the encoding before AUTH.
constexpr const char* kPassword = "Qs-秘密-8472 pass";

class SmtpRouteTest : public mapitest::ProviderFixture {
protected:
    void SetUp() override {
        ProviderFixture::SetUp();
        // The address is a socket path in the test's folder that nothing listens on, so a keyring
        // lookup over the session bus can't connect.
        m_env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + Path("no-bus"));
        m_certs = TestCertificates(Path("ca"));
        // A fatal failure in SetUp skips the test body, so no server is started without its
        // certificate.
        ASSERT_TRUE(m_certs.Made) << "openssl could not make the test CA";
    }
    // The password isn't part of the account; callers hand it over separately. CaFile is what
    // makes the test server's certificate acceptable, and a test that wants it distrusted clears
    // the field.
    SmtpAccount Account(int port, SmtpSecurity security = SmtpSecurity::StartTls) const {
        SmtpAccount account;
        account.Server = "127.0.0.1";
        account.Port = port;
        account.Security = security;
        account.User = kUser;
        account.CaFile = m_certs.CaFile;
        return account;
    }
    // No --security is among these options, so the server uses its default, which has to match
    // Account's StartTls.
    std::vector<std::string> Login() const { return {"--user", kUser, "--password", kPassword}; }
    // A mail with To, Cc and Bcc and a Japanese-named photo.
    qsmapi::MailRequest Request(size_t photoBytes = 3000) {
        // The file is `photoBytes` plus the four leading bytes, so 3004 by default. Tests that
        // need a large mail raise the count.
        WriteAll(Path("photos/夕景.jpg"), "\xFF\xD8\xFF\xE0" + std::string(photoBytes, 'p'));
        qsmapi::MailRequest request;
        request.Subject = "京都の写真";
        // The lone dot would end the SMTP DATA early if it weren't doubled on the way, and a line
        // starting with "From " is one that some mail software alters. Both must arrive unchanged.
        request.Body = "写真を送ります。\n.\nFrom the trip\n";
        // One recipient of each kind, the Cc without a name. Their order is the order expected in
        // the envelope.
        request.Recipients = {{MAPI_TO, "鈴木 一郎", "ichiro@example.jp"},
                              {MAPI_CC, "", "hanako@example.jp"},
                              {MAPI_BCC, "秘密の宛先", "hidden@example.jp"}};
        request.Attachments = {{Path("photos/夕景.jpg"), "夕景.jpg"}};
        return request;
    }
    TestCertificates m_certs;
    // The sender here is the address the tests also pass as the envelope sender. EXPECT is used
    // because ASSERT can't stand in a function that returns a value.
    std::string Message(const qsmapi::MailRequest& request) {
        qsmapi::MailConfig config;
        config.SenderName = "山田 太郎";
        config.SenderAddress = "taro@example.jp";
        std::string message;
        EXPECT_EQ(qsmapi::BuildOutgoingMessage(request, config, message),
                  static_cast<ULONG>(SUCCESS_SUCCESS));
        return message;
    }
};

TEST(WireMessageTest, TheBccFieldLeavesTheHeaderAndLinesEndWithCrLf) {
    // The first Bcc is folded: the line starting with a space belongs to it and must go too. The
    // second is in lower case, as field names ignore case. The first empty line ends the header,
    // so the same word in the body stays.
    const std::string message = "From: a@example.jp\nBcc: \"X\" <x@example.jp>,\n y@example.jp\n"
                                "To: b@example.jp\nbcc: z@example.jp\nSubject: s\n\n"
                                "Bcc: stays in the body\n";
    EXPECT_EQ(qsmapi::WireMessage(message), "From: a@example.jp\r\nTo: b@example.jp\r\n"
                                            "Subject: s\r\n\r\nBcc: stays in the body\r\n");
}

// The same message through msmtp (the sendmail route) and through the
// provider's SMTP route, over STARTTLS and over TLS from the start: the
// received bytes are equal, and the Bcc recipient is only in the envelope.
TEST_F(SmtpRouteTest, DeliveredBytesEqualTheSendmailRoutesAndBccIsOnlyInTheEnvelope) {
    if (!std::filesystem::exists("/usr/bin/msmtp"))
        GTEST_SKIP() << "msmtp is not installed";
    const qsmapi::MailRequest request = Request();
    // Built once and given to both routes, so the comparison doesn't depend on two builds giving
    // the same bytes.
    const std::string message = Message(request);

    AccountServer plain(Path("plain"), m_certs, {"--security", "none"});
    ASSERT_GT(plain.Port(), 0);
    // An empty file for --file keeps msmtp away from the user's own settings; everything it needs
    // is on the command line.
    WriteAll(Path("msmtprc"), "", 0600);
    std::string reason;
    // With -t msmtp takes the recipients from the header, Bcc included, and -oi keeps the body's
    // lone dot from ending the input.
    ASSERT_EQ(
        qsmapi::SubmitToSendmail({"/usr/bin/msmtp", "--file=" + Path("msmtprc"), "--host=127.0.0.1",
                                  "--port=" + std::to_string(plain.Port()), "--auth=off",
                                  "--tls=off", "--from=taro@example.jp", "-t", "-oi"},
                                 message, &reason),
        static_cast<ULONG>(SUCCESS_SUCCESS))
        << reason;
    // The server is a separate process, so its file is waited for before it is read.
    ASSERT_TRUE(mapitest::WaitForFile(plain.Message(1), std::chrono::seconds(60)));
    const std::string throughSendmail = ReadAll(plain.Message(1));

    for (SmtpSecurity security : {SmtpSecurity::StartTls, SmtpSecurity::Tls}) {
        // The name serves as the --security value, the server's folder and the trace label.
        // Separate folders keep each server's port file and message numbers apart.
        const std::string name = security == SmtpSecurity::Tls ? "tls" : "starttls";
        SCOPED_TRACE(name);
        std::vector<std::string> options = {"--security", name};
        for (const std::string& o : Login())
            options.push_back(o);
        AccountServer server(Path(name), m_certs, options);
        ASSERT_GT(server.Port(), 0);
        const SmtpOutcome outcome = qsmapi::SubmitThroughSmtp(
            Account(server.Port(), security), kPassword, "taro@example.jp",
            qsmapi::EnvelopeRecipients(request), message);
        ASSERT_EQ(outcome.Status, SmtpStatus::Sent) << outcome.Detail << "\n"
                                                    << outcome.ServerReply;
        ASSERT_EQ(server.Accepted(), 1);
        const std::string received = ReadAll(server.Message(1));
        // Whole-file equality also covers line ends, the lone dot and the "From " line.
        EXPECT_EQ(received, throughSendmail);
        EXPECT_EQ(received.find("hidden@example.jp"), std::string::npos);
        // Sender first, then To, Cc and Bcc. The hidden address must be here, though it is absent
        // from the received message.
        EXPECT_EQ(ReadAll(server.Envelope(1)),
                  "taro@example.jp\nichiro@example.jp\nhanako@example.jp\nhidden@example.jp");
        QJsonObject mail = mapitest::ReadMail(server.Message(1));
        EXPECT_TRUE(mail["defects"].toArray().isEmpty());
        EXPECT_FALSE(mapitest::HasHeader(mail, "Bcc"));
        EXPECT_EQ(mail["subject"].toString().toStdString(), request.Subject);
    }
}

// Each failure is told in plain words with its reason, and the server has
// accepted nothing.
TEST_F(SmtpRouteTest, FailuresAreReportedWithTheirReasonAndNothingIsSent) {
    struct Case {
        const char* Name;
        std::vector<std::string> Options;
        std::string Password;
        // When false, the account's CaFile is cleared, so the test CA is unknown to the client.
        bool TrustTestCa;
        SmtpStatus Status;
        std::vector<std::string> Words; // in the text the user reads
    };
    const std::vector<std::string> login = Login();
    // Adds to a copy of the login options, so `login` itself stays the same for the other rows.
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> all = login;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    // Each row changes one thing from a send that would work: the password, the CA or one server
    // option. A failure then points to that one cause.
    const std::vector<Case> cases = {
        {"wrong password",
         login,
         "wrong",
         true,
         SmtpStatus::LoginRefused,
         {"ログインを拒否しました", "535"}},
        {"untrusted certificate",
         login,
         kPassword,
         false,
         SmtpStatus::CertificateUntrusted,
         {"証明書が信頼できない"}},
        {"refused recipient",
         with({"--refuse", "hanako@example.jp"}),
         kPassword,
         true,
         SmtpStatus::RecipientRefused,
         {"宛先 hanako@example.jp を受け付けませんでした", "550 5.1.1", "User unknown"}},
        {"size limit",
         with({"--size-limit", "20000"}),
         kPassword,
         true,
         SmtpStatus::TooLarge,
         {"大きすぎる", "サーバーの上限 20 KB", "552"}},
        {"closed during DATA",
         with({"--close-in-data"}),
         kPassword,
         true,
         SmtpStatus::ConnectionLost,
         {"接続が切れました"}},
    };
    // The photo is 60004 bytes, about 80000 characters in base64, well over the 20000 of the
    // size-limit row. The other rows set no limit, so the same mail serves them all.
    const qsmapi::MailRequest request = Request(60000);
    const std::string message = Message(request);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // `c` refers into the vector, so the pointer difference is the row's index: folders
        // server-0 to server-4. A fresh folder each time means Accepted() counts this row's mail
        // alone.
        AccountServer server(Path(std::string("server-") + std::to_string(&c - cases.data())),
                             m_certs, c.Options);
        ASSERT_GT(server.Port(), 0);
        SmtpAccount account = Account(server.Port());
        if (!c.TrustTestCa)
            account.CaFile.clear();
        // The account passed here must be the local copy, as its CaFile may have been cleared.
        const SmtpOutcome outcome = qsmapi::SubmitThroughSmtp(
            account, c.Password, "taro@example.jp", qsmapi::EnvelopeRecipients(request), message);
        EXPECT_EQ(outcome.Status, c.Status) << outcome.Detail << "\n" << outcome.ServerReply;
        EXPECT_FALSE(outcome.Accepted());
        const std::string text = qsmapi::DescribeSmtpOutcome(outcome, account);
        for (const std::string& word : c.Words)
            EXPECT_NE(text.find(word), std::string::npos) << word << " is not in:\n" << text;
        // In the refused-recipient row only the Cc is turned away, yet the other two get nothing
        // either: a mail goes to all its recipients or to none.
        EXPECT_EQ(server.Accepted(), 0);
        std::cout << "[" << c.Name << "]\n" << text << "\n";
    }

    // Nothing listens: cannot connect.
    int port = 0;
    {
        // Started only to learn a port that was free. The destructor at the end of this block
        // stops the process and waits for it, so nothing listens on the port when the send below
        // tries it.
        AccountServer gone(Path("gone"), m_certs, {"--security", "none"});
        port = gone.Port();
    }
    const SmtpOutcome outcome = qsmapi::SubmitThroughSmtp(
        Account(port), kPassword, "taro@example.jp", qsmapi::EnvelopeRecipients(request), message);
    EXPECT_EQ(outcome.Status, SmtpStatus::CannotConnect) << outcome.Detail;
    EXPECT_NE(qsmapi::DescribeSmtpOutcome(outcome, Account(port)).find("接続できません"),
              std::string::npos);
}

// The account test logs in and quits: the server's answer comes back, and
// no mail is sent.
TEST_F(SmtpRouteTest, AccountTestLogsInAndQuitsWithoutSending) {
    AccountServer server(Path("server"), m_certs, Login());
    ASSERT_GT(server.Port(), 0);
    // Both the greeting (220) and the login answer (235) must be kept in the outcome, since the
    // text for the user is made from it.
    SmtpOutcome outcome = qsmapi::TestSmtpAccount(Account(server.Port()), kPassword);
    EXPECT_EQ(outcome.Status, SmtpStatus::LoggedIn) << outcome.Detail;
    const std::string text = qsmapi::DescribeSmtpOutcome(outcome, Account(server.Port()));
    EXPECT_NE(text.find("ログインできました"), std::string::npos) << text;
    EXPECT_NE(text.find("220"), std::string::npos) << text;
    EXPECT_NE(text.find("235"), std::string::npos) << text;
    // The same server takes a second connection, so the first test must have left it ready for
    // more.
    outcome = qsmapi::TestSmtpAccount(Account(server.Port()), "wrong");
    EXPECT_EQ(outcome.Status, SmtpStatus::LoginRefused);
    EXPECT_EQ(server.Accepted(), 0);
}

// The route as mail.ini chooses it, through the loaded provider. Without a
// keyring and without windows a login cannot be had: the send fails and the
// mail stays in the outbox with its attachment and its whole message. An
// account without a login sends.
TEST_F(SmtpRouteTest, ProviderSendsThroughTheAccountMailIniNames) {
    const std::string photo = Path("photos/花.jpg");
    WriteAll(photo, "\xFF\xD8\xFF photo");
    MapiRecipDesc to{0, MAPI_TO, (char*)"", (char*)"ichiro@example.jp", 0, nullptr};
    // The descriptors only borrow these pointers, so `photo`, `to` and `file` must stay alive
    // through both sends.
    MapiFileDesc file{0,       0,      static_cast<ULONG>(-1), const_cast<char*>(photo.c_str()),
                      nullptr, nullptr};
    MapiMessage message{};
    message.lpszSubject = (char*)"s";
    message.lpszNoteText = (char*)"b";
    message.nRecipCount = 1;
    message.lpRecips = &to;
    message.nFileCount = 1;
    message.lpFiles = &file;

    AccountServer server(Path("server"), m_certs, Login());
    ASSERT_GT(server.Port(), 0);
    // SendmailCommand is a program that just fails, so the mail can't leave by the sendmail route
    // either.
    WriteConfig("Route=smtp\nSmtpServer=127.0.0.1\nSmtpPort=" + std::to_string(server.Port()) +
                "\nSecurity=starttls\nSmtpUser=taro\nSmtpCaFile=" + m_certs.CaFile +
                "\nSenderAddress=taro@example.jp\nSendmailCommand=/bin/false\n");
    // The flags are 0, so no dialog is asked for, and the account names a user whose password
    // can't be looked up.
    EXPECT_EQ(P().SendMail(0, 0, &message, 0, 0), static_cast<ULONG>(MAPI_E_FAILURE));
    EXPECT_EQ(server.Accepted(), 0);
    const std::vector<std::string> kept = OutboxMails();
    // Fatal, because kept[0] is read next.
    ASSERT_EQ(kept.size(), 1u);
    // The attachment must be a full copy under the mail's own folder, not a reference to the
    // photo's path.
    EXPECT_EQ(ReadAll(kept[0] + "/1/花.jpg"), "\xFF\xD8\xFF photo");
    EXPECT_NE(ReadAll(kept[0] + "/message.eml").find("ichiro@example.jp"), std::string::npos);

    AccountServer open(Path("open"), m_certs, {"--security", "none"});
    ASSERT_GT(open.Port(), 0);
    // mail.ini is rewritten between two sends of the same provider, so the settings must be read
    // anew for the second. Without SmtpUser there is no login and so no password to ask for.
    WriteConfig("Route=smtp\nSmtpServer=127.0.0.1\nSmtpPort=" + std::to_string(open.Port()) +
                "\nSecurity=none\nSenderAddress=taro@example.jp\n");
    EXPECT_EQ(P().SendMail(0, 0, &message, 0, 0), static_cast<ULONG>(SUCCESS_SUCCESS));
    EXPECT_EQ(open.Accepted(), 1);
}

// The SMTP keys of mail.ini: bad values make the file invalid; the account
// window's save keeps the other keys and writes no password.
TEST_F(SmtpRouteTest, SettingsKeysAreReadCheckedAndSaved) {
    struct Case {
        const char* Text;
        bool Invalid;
    };
    // The first row is valid and shows that Invalid isn't simply always set. 70000 is a number but
    // lies above 65535, the highest port.
    for (const Case& c : std::vector<Case>{{"Route=smtp\nSecurity=tls\n", false},
                                           {"Route=carrier-pigeon\n", true},
                                           {"Security=ssl3\n", true},
                                           {"SmtpPort=seventy\n", true},
                                           {"SmtpPort=70000\n", true}}) {
        WriteConfig(c.Text);
        EXPECT_EQ(qsmapi::LoadMailConfig().Invalid, c.Invalid) << c.Text;
    }
    WriteConfig("Route=smtp\nSecurity=tls\n");
    qsmapi::MailConfig config = qsmapi::LoadMailConfig();
    EXPECT_EQ(config.Smtp.Port, 465) << "the port follows the security when not given";
    // Route=smtp alone isn't enough: a server must be named as well. The same call gives Smtp at
    // the end, once the account is saved.
    EXPECT_EQ(qsmapi::ChooseDirectRoute(config), qsmapi::DirectRouteKind::None)
        << "no server: no route";

    // A comment and a key that has nothing to do with SMTP, to show that saving edits the file
    // instead of replacing it.
    WriteConfig("# mine\nContacts=~/c.vcf\n");
    // 2525 is neither 465 nor 587, so finding it again proves the port was stored and not derived
    // from the security.
    SmtpAccount account = Account(2525);
    account.CaFile.clear();
    ASSERT_TRUE(qsmapi::SaveSmtpAccount(account, "山田 太郎", "taro@example.jp"));
    const std::string saved = ReadAll(Path("config/quillsnap/mail.ini"));
    EXPECT_NE(saved.find("# mine"), std::string::npos);
    EXPECT_NE(saved.find("Contacts=~/c.vcf"), std::string::npos);
    // The first letter is left out so that both "Password" and "password" would be found.
    EXPECT_EQ(saved.find("assword"), std::string::npos);
    // Loaded again to show that what was saved also passes the checks made on reading.
    config = qsmapi::LoadMailConfig();
    EXPECT_FALSE(config.Invalid);
    EXPECT_EQ(config.Route, qsmapi::DirectRoute::Smtp);
    EXPECT_EQ(config.Smtp.Server, "127.0.0.1");
    EXPECT_EQ(config.Smtp.Port, 2525);
    EXPECT_EQ(config.Smtp.User, kUser);
    EXPECT_EQ(config.SenderName, "山田 太郎");
    EXPECT_EQ(qsmapi::ChooseDirectRoute(config), qsmapi::DirectRouteKind::Smtp);
}

} // namespace

// The SMTP account as the user meets it: the account window filled in,
// tested and saved; a send that asks for the password (no keyring answers
// here, which is said once), is refused, and is retried with the right one.
#include "AccountDialog.h"
#include "SmtpTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

using mapitest::AccountServer;
using mapitest::ReadAll;
using mapitest::TestCertificates;
using mapitest::WriteAll;

// Japanese letters and a space are in it on purpose: it logs in only if the bytes stay UTF-8 from
// the window's field to the server, which gets the same bytes as its --password argument.
constexpr const char* kPassword = "Qs-秘密-8472 pass";

// Hidden windows are passed over, so a prompt that was answered and only hidden isn't taken for
// the next one of the same name. Null means the window isn't up yet, and the timed steps below ask
// again later.
QWidget* Visible(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            return w;
    return nullptr;
}

// The function returns a value, so gtest's ASSERT macros can't be used in it. A missing child is
// recorded as a failure under its name and null is returned.
template <typename T> T* Child(QWidget* window, const char* name) {
    T* child = window->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Files under `folder` whose bytes contain `text`.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& text) {
    std::vector<std::string> found;
    std::error_code ec;
    // With `ec` given, a folder that can't be opened yields an empty range instead of an
    // exception. The search compares raw bytes, so the kind of file doesn't matter.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file() && ReadAll(entry.path()).find(text) != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

class SmtpAccountWindowTest : public mapitest::ProviderFixture {
protected:
    void SetUp() override {
        // The base set-up runs first, before Path is asked for the certificates' folder. A failed
        // ASSERT in SetUp keeps the test body from running, so no test starts a server without
        // certificates.
        ProviderFixture::SetUp();
        m_certs = TestCertificates(Path("ca"));
        ASSERT_TRUE(m_certs.Made);
    }
    std::vector<std::string> Login() const { return {"--user", "taro", "--password", kPassword}; }
    TestCertificates m_certs;
};

// Filled in, tested (the server's greeting and login answer shown), saved:
// mail.ini names the account and holds no password.
TEST_F(SmtpAccountWindowTest, FillTestAndSave) {
    AccountServer server(Path("server"), m_certs, Login());
    // The port stays 0 when the script didn't start or wrote no port file in time.
    ASSERT_GT(server.Port(), 0);
    qsmapi::MailConfig config;
    config.Smtp.CaFile = m_certs.CaFile; // a private CA, as mail.ini may name one
    qsmapi::AccountDialog dialog(nullptr, config, qsmapi::AccountDialog::Purpose::Edit);
    dialog.show();
    EXPECT_NE(Child<QLabel>(&dialog, "keyringNote")->text().indexOf("キーリングが見つかりません"),
              -1)
        << "no keyring answers in this test";
    Child<QLineEdit>(&dialog, "server")->setText("127.0.0.1");
    // Choosing the security rewrites the port: index 1 gives 465, index 0 gives 587. The server's
    // real port must therefore be set after the last change here, or 587 would replace it.
    Child<QComboBox>(&dialog, "security")->setCurrentIndex(1);
    EXPECT_EQ(Child<QSpinBox>(&dialog, "port")->value(), 465) << "the port follows SSL/TLS";
    Child<QComboBox>(&dialog, "security")->setCurrentIndex(0);
    EXPECT_EQ(Child<QSpinBox>(&dialog, "port")->value(), 587);
    Child<QSpinBox>(&dialog, "port")->setValue(server.Port());
    Child<QLineEdit>(&dialog, "user")->setText("taro");
    Child<QLineEdit>(&dialog, "password")->setText(QString::fromUtf8(kPassword));
    Child<QLineEdit>(&dialog, "address")->setText("taro@example.jp");
    Child<QLineEdit>(&dialog, "name")->setText("山田 太郎");

    Child<QAbstractButton>(&dialog, "test")->click();
    // The answer is read straight after click(), so the window has to finish the whole connection
    // test before click() returns.
    const QString answer = Child<QPlainTextEdit>(&dialog, "result")->toPlainText();
    EXPECT_NE(answer.indexOf("接続し、ログインできました"), -1) << answer.toStdString();
    EXPECT_NE(answer.indexOf("220 "), -1) << answer.toStdString();
    EXPECT_NE(answer.indexOf("235 2.7.0 Authentication successful"), -1) << answer.toStdString();
    EXPECT_EQ(server.Accepted(), 0) << "the test sends nothing";
    // A picture is saved only when this variable names a folder; nothing is checked on it.
    if (const char* folder = std::getenv("QS_MAPI_SCREENSHOTS"))
        dialog.grab().save(QString::fromUtf8(folder) + "/account-window.png");

    Child<QAbstractButton>(&dialog, "ok")->click();
    EXPECT_EQ(dialog.result(), qsmapi::AccountDialog::Saved);
    // Read back from disk, not from `config`, so these checks cover what was really written.
    const qsmapi::MailConfig saved = qsmapi::LoadMailConfig();
    EXPECT_EQ(saved.Route, qsmapi::DirectRoute::Smtp);
    EXPECT_EQ(saved.Smtp.Server, "127.0.0.1");
    EXPECT_EQ(saved.Smtp.Port, server.Port());
    EXPECT_EQ(saved.Smtp.User, "taro");
    EXPECT_EQ(saved.SenderAddress, "taro@example.jp");
    EXPECT_EQ(saved.SenderName, "山田 太郎");
    EXPECT_EQ(saved.Smtp.CaFile, m_certs.CaFile);
    // The whole test folder is searched, not just mail.ini.
    EXPECT_TRUE(FilesHolding(m_root, kPassword).empty());
}

// No keyring: the password is asked for at the send, with a word that it is
// not kept (said once); a wrong one is refused in plain words and 再送信 asks
// again; the right one sends. Nothing holds the password afterwards.
TEST_F(SmtpAccountWindowTest, PasswordAskedForEachSendWithoutAKeyringAndRetriedAfterRefusal) {
    AccountServer server(Path("server"), m_certs, Login());
    ASSERT_GT(server.Port(), 0);
    // No Security key is written, so the default has to suit a server that was started without
    // --security.
    WriteConfig("Route=smtp\nSmtpServer=127.0.0.1\nSmtpPort=" + std::to_string(server.Port()) +
                "\nSmtpUser=taro\nSmtpCaFile=" + m_certs.CaFile +
                "\nSenderAddress=taro@example.jp\n");
    WriteAll(Path("photos/写真.jpg"), "\xFF\xD8\xFF photo");
    const std::string photo = Path("photos/写真.jpg");
    MapiRecipDesc to{0, MAPI_TO, (char*)"", (char*)"hanako@example.jp", 0, nullptr};
    // Position -1 is Simple MAPI's way to say the file has no place in the text. The descriptor
    // only borrows the path's pointer, so `photo` must live until the send is over.
    MapiFileDesc file{0,       0,      static_cast<ULONG>(-1), const_cast<char*>(photo.c_str()),
                      nullptr, nullptr};
    MapiMessage message{};
    message.lpszSubject = (char*)"写真";
    message.lpszNoteText = (char*)"本文";
    message.nRecipCount = 1;
    message.lpRecips = &to;
    message.nFileCount = 1;
    message.lpFiles = &file;

    std::vector<QString> prompts;
    QString failure;
    auto answerPrompt = [&](const char* password) {
        // The returned step runs later from the timer, when answerPrompt's parameter is gone, so
        // `password` is captured by value. The other captures are the test's own locals, which
        // outlive the timer.
        return [&, password] {
            QWidget* prompt = Visible("qsmapiPassword");
            if (!prompt)
                return false;
            // The label is read before OK is clicked, as the prompt may not outlive the click.
            prompts.push_back(prompt->findChild<QLabel*>()->text());
            // Looked up without Child, which would count the expected null as a failure.
            EXPECT_EQ(prompt->findChild<QAbstractButton*>("remember"), nullptr)
                << "nothing to remember it in";
            Child<QLineEdit>(prompt, "password")->setText(QString::fromUtf8(password));
            Child<QAbstractButton>(prompt, "ok")->click();
            return true;
        };
    };
    // One step for each window, in the order they must appear: wrong password, refusal box, right
    // password. A step returns false while its window isn't there and true once it has answered
    // it.
    std::vector<std::function<bool()>> steps = {
        answerPrompt("wrong"),
        [&] {
            auto* box = qobject_cast<QMessageBox*>(Visible("qsmapiMessage"));
            if (!box)
                return false;
            failure = box->text();
            Child<QAbstractButton>(box, "choice0")->click(); // 再送信
            return true;
        },
        answerPrompt(kPassword)};
    size_t next = 0;
    QTimer timer;
    // SendMail blocks this thread while its windows are open, so the answers come from a timer
    // that their event loops keep serving. It must be started before the call. `next` moves on
    // only after a step succeeded, and the size check stops it after the last one.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (next < steps.size() && steps[next]())
            ++next;
    });
    timer.start(30);
    EXPECT_EQ(P().SendMail(0, 0, &message, 0, 0), static_cast<ULONG>(SUCCESS_SUCCESS));
    timer.stop();
    // All three windows came up and were answered; a send that skipped one would leave `next`
    // short.
    EXPECT_EQ(next, steps.size());
    // Fatal, because the lines below index both prompts.
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_NE(prompts[0].indexOf("キーリングが見つからない"), -1) << prompts[0].toStdString();
    EXPECT_EQ(prompts[1].indexOf("キーリング"), -1) << "said once";
    EXPECT_NE(prompts[1].indexOf("パスワードが違うようです"), -1);
    EXPECT_NE(failure.indexOf("ログインを拒否しました"), -1) << failure.toStdString();
    EXPECT_NE(failure.indexOf("535"), -1);
    // One message for two attempts: the refused login delivered nothing.
    EXPECT_EQ(server.Accepted(), 1);
    EXPECT_TRUE(OutboxMails().empty()) << "the kept copy goes once the mail has left";
    EXPECT_TRUE(FilesHolding(m_root, kPassword).empty());
}

} // namespace

// The provider inside a program with windows: the caller's window keeps
// answering while a mail leaves, and the provider's own messages (a
// transport's reason, a compose command that failed late) reach the user.
#include "MapiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using mapitest::ReadAll;
using mapitest::WriteAll;

// A window that counts its repaints.
class Canvas : public QWidget {
public:
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++Paints;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

QMessageBox* ProviderMessage() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w);
            box && box->isVisible() && box->objectName() == "qsmapiMessage")
            return box;
    return nullptr;
}

bool ProcessEventsUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class ProviderWindowTest : public mapitest::ProviderFixture {
protected:
    ULONG Send(FLAGS flags) {
        MapiRecipDesc to{0, MAPI_TO, (char*)"", (char*)"hanako@example.jp", 0, nullptr};
        MapiMessage message{};
        message.lpszSubject = (char*)"s";
        message.lpszNoteText = (char*)"b";
        message.nRecipCount = 1;
        message.lpRecips = &to;
        message.nFileCount = 1;
        message.lpFiles = &m_file;
        return P().SendMail(0, 0, &message, flags, 0);
    }
    void SetUp() override {
        ProviderFixture::SetUp();
        WriteAll(m_photo = Path("tmp/photo.jpg"), "\xFF\xD8\xFF photo");
        m_file = {0, 0, static_cast<ULONG>(-1), m_photo.data(), (char*)"写真.jpg", nullptr};
    }
    std::string m_photo;
    MapiFileDesc m_file{};
};

// A compose command that stays (it started the mail program and lives with
// it): the send returns after about two seconds, the window repaints all the
// while under the busy cursor, and when the command later ends with a failure
// the provider says so.
TEST_F(ProviderWindowTest, WindowKeepsAnsweringWhileTheComposeCommandRuns) {
    WriteAll(Path("bin/compose"),
             "#!/bin/sh\nwhile [ ! -e \"$GO\" ]; do sleep 0.05; done\nexit 5\n", 0755);
    m_env.Set("GO", Path("go"));
    WriteConfig("ComposeCommand=" + Path("bin/compose") + "\n");

    Canvas window;
    window.resize(200, 150);
    window.show();
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longestGap = 0;
    int ticks = 0, busyTicks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - last);
        last = now;
        ++ticks;
        if (QApplication::overrideCursor() &&
            QApplication::overrideCursor()->shape() == Qt::WaitCursor)
            ++busyTicks;
        window.update();
    });
    ticker.start(10);
    const int paintsBefore = window.Paints;
    clock.restart();
    last = 0;
    ULONG result = Send(MAPI_DIALOG);
    const qint64 took = clock.elapsed();
    ticker.stop();

    EXPECT_EQ(result, static_cast<ULONG>(SUCCESS_SUCCESS));
    EXPECT_GE(took, 1900);
    EXPECT_LT(took, 4000);
    EXPECT_GT(ticks, 20) << "the caller's timers ran during the send";
    EXPECT_GT(window.Paints - paintsBefore, 20) << "the window repainted during the send";
    EXPECT_EQ(busyTicks, ticks) << "the busy cursor showed all the while";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_LT(longestGap, 500);
    std::cout << "send returned after " << took << " ms; longest gap between timer messages "
              << longestGap << " ms over " << ticks << " ticks\n";

    // The command ends with a failure status after the call: the provider says so.
    EXPECT_EQ(ProviderMessage(), nullptr);
    WriteAll(Path("go"), "");
    ASSERT_TRUE(ProcessEventsUntil([] { return ProviderMessage() != nullptr; }, 5000));
    QMessageBox* box = ProviderMessage();
    EXPECT_NE(box->text().indexOf(QStringLiteral("終了コード 5")), -1) << box->text().toStdString();
    box->buttons().front()->click();
    EXPECT_TRUE(ProcessEventsUntil([] { return ProviderMessage() == nullptr; }, 2000));
}

// Answers the provider's windows as they come up, one step at a time, while
// the call that opened them runs; each step acts on the window it waits for.
class WindowScript {
public:
    using Step = std::function<bool()>; // true: done, go on to the next
    explicit WindowScript(std::vector<Step> steps) : m_steps(std::move(steps)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_next < m_steps.size() && m_steps[m_next]())
                ++m_next;
        });
        m_timer.start(30);
    }
    bool Finished() const { return m_next == m_steps.size(); }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
    QTimer m_timer;
};

QWidget* Visible(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            return w;
    return nullptr;
}

void Press(QWidget* window, const char* button) {
    auto* b = window->findChild<QAbstractButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    b->click();
}

// A sendmail stand-in that fails with a reason: one message says so, with
// the reason, and offers to retry or to use the compose window; closing it
// ends the call as cancelled by the user, so the program adds no message of
// its own. The mail stays in the outbox.
TEST_F(ProviderWindowTest, FailingTransportShowsItsReasonOnceAndOffersRetryAndCompose) {
    WriteAll(Path("bin/sendmail"),
             "#!/bin/sh\ncat > /dev/null\n"
             "echo 'sendmail: authentication failed (method PLAIN)' >&2\nexit 1\n",
             0755);
    WriteConfig("SendmailCommand=" + Path("bin/sendmail") + "\nSenderAddress=taro@example.jp\n");
    QString shown;
    QStringList buttons;
    int messages = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (QMessageBox* box = ProviderMessage()) {
            ++messages;
            shown = box->text();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            Press(box, "choice3");
        }
    });
    watcher.start(20);
    EXPECT_EQ(Send(0), static_cast<ULONG>(MAPI_USER_ABORT));
    watcher.stop();
    EXPECT_EQ(messages, 1);
    EXPECT_TRUE(shown.startsWith("メールは送信されていません。\n\n送信プログラム " +
                                 QString::fromStdString(Path("bin/sendmail")) +
                                 " がエラーで終了しました（終了コード 1）。\n\n"
                                 "sendmail: authentication failed (method PLAIN)"))
        << shown.toStdString();
    EXPECT_TRUE(buttons.contains("再送信(&R)")) << buttons.join(",").toStdString();
    EXPECT_TRUE(buttons.contains("メールソフトの作成ウインドウで送る(&M)"));
    EXPECT_TRUE(buttons.contains("アカウントの設定(&A)...")) << "the account can replace it";
    EXPECT_EQ(ReadAll(m_photo), "\xFF\xD8\xFF photo");
    const auto kept = OutboxMails();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadAll(kept[0] + "/1/写真.jpg"), "\xFF\xD8\xFF photo");
    EXPECT_NE(shown.indexOf(QString::fromStdString(kept[0])), -1) << "the message says where";
}

// A transport that fails once and then works: 再送信 sends the same mail, and
// the kept copy goes once it has left.
TEST_F(ProviderWindowTest, RetryAfterAFailureSendsTheMail) {
    WriteAll(Path("bin/sendmail"),
             "#!/bin/sh\ncat > \"$OUT\"\nif [ ! -e \"$OUT.once\" ]; then touch \"$OUT.once\"; "
             "echo 'sendmail: cannot connect to 127.0.0.1' >&2; exit 75; fi\nexit 0\n",
             0755);
    m_env.Set("OUT", Path("sent.eml"));
    WriteConfig("SendmailCommand=" + Path("bin/sendmail") + "\nSenderAddress=taro@example.jp\n");
    int messages = 0;
    WindowScript script({[&] {
        QMessageBox* box = ProviderMessage();
        if (!box)
            return false;
        ++messages;
        Press(box, "choice0");
        return true;
    }});
    EXPECT_EQ(Send(0), static_cast<ULONG>(SUCCESS_SUCCESS));
    EXPECT_EQ(messages, 1);
    EXPECT_NE(ReadAll(Path("sent.eml")).find("hanako@example.jp"), std::string::npos);
    EXPECT_TRUE(OutboxMails().empty());
}

// A fresh machine: no sendmail program and no mail.ini. A direct send opens
// the provider's account window, which says what can be set up (this
// account, or a sendmail-compatible program such as msmtp named in mail.ini)
// and offers the compose window; it is the only window, and taking the
// compose window hands the mail over there.
TEST_F(ProviderWindowTest, WithNoRouteTheAccountWindowNamesWhatToSetUpAndOffersCompose) {
    if (std::filesystem::exists("/usr/sbin/sendmail") ||
        std::filesystem::exists("/usr/lib/sendmail"))
        GTEST_SKIP() << "this machine has a sendmail program";
    WriteAll(Path("bin/xdg-email"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$OUT\"\n", 0755);
    m_env.Set("OUT", Path("compose-args"));
    m_env.Set("PATH", Path("bin"));
    ASSERT_FALSE(std::filesystem::exists(Path("config/quillsnap/mail.ini")));

    for (const char* button : {"cancel", "compose"}) {
        SCOPED_TRACE(button);
        QString intro;
        int messages = 0;
        WindowScript script({[&] {
            if (ProviderMessage())
                ++messages;
            QWidget* account = Visible("qsmapiAccount");
            if (!account)
                return false;
            intro = account->findChild<QLabel*>("intro")->text();
            Press(account, button);
            return true;
        }});
        const ULONG result = Send(0);
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(messages, 0) << "no other message besides the account window";
        for (const char* words : {"メールサーバー（SMTP）のアカウント", "msmtp", "SendmailCommand",
                                  "quillsnap/mail.ini"})
            EXPECT_NE(intro.indexOf(QString::fromUtf8(words)), -1) << words;
        if (std::string(button) == "cancel") {
            EXPECT_EQ(result, static_cast<ULONG>(MAPI_USER_ABORT));
            EXPECT_FALSE(std::filesystem::exists(Path("compose-args")));
        } else {
            EXPECT_EQ(result, static_cast<ULONG>(SUCCESS_SUCCESS));
            const std::string args = ReadAll(Path("compose-args"));
            EXPECT_NE(args.find("--attach"), std::string::npos) << args;
            EXPECT_NE(args.find("hanako@example.jp"), std::string::npos) << args;
        }
    }
}

// The second way to the account window: MAPILogon with its UI flag opens it
// (cancelled here); without the flag it only says whether a route exists.
TEST_F(ProviderWindowTest, LogonWithItsUiFlagOpensTheAccountWindow) {
    auto logon = reinterpret_cast<LPMAPILOGON>(dlsym(P().Handle, "MAPILogon"));
    auto logoff = reinterpret_cast<LPMAPILOGOFF>(dlsym(P().Handle, "MAPILogoff"));
    ASSERT_NE(logon, nullptr);
    ASSERT_NE(logoff, nullptr);
    m_env.Set("PATH", Path("bin"));
    if (std::filesystem::exists("/usr/sbin/sendmail") ||
        std::filesystem::exists("/usr/lib/sendmail"))
        GTEST_SKIP() << "this machine has a sendmail program";
    LHANDLE session = 7;
    EXPECT_EQ(logon(0, nullptr, nullptr, 0, 0, &session), static_cast<ULONG>(MAPI_E_LOGON_FAILURE));
    EXPECT_EQ(session, 0u);

    bool opened = false;
    WindowScript script({[&] {
        QWidget* account = Visible("qsmapiAccount");
        if (!account)
            return false;
        opened = true;
        EXPECT_EQ(account->findChild<QLabel*>("intro"), nullptr) << "no failure to explain";
        Press(account, "cancel");
        return true;
    }});
    EXPECT_EQ(logon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &session),
              static_cast<ULONG>(MAPI_USER_ABORT));
    EXPECT_TRUE(opened);

    WriteConfig("SendmailCommand=/bin/true\n");
    EXPECT_EQ(logon(0, nullptr, nullptr, 0, 0, &session), static_cast<ULONG>(SUCCESS_SUCCESS));
    EXPECT_NE(session, 0u);
    EXPECT_EQ(logoff(session, 0, 0, 0), static_cast<ULONG>(SUCCESS_SUCCESS));
}

} // namespace

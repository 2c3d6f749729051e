// The provider inside a program with windows: the caller's window keeps
// answering while a mail leaves, and the provider's own messages (a
// transport's reason, a compose command that failed late) reach the user.
#include "MapiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <signal.h>

#include <algorithm>
#include <functional>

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

// A sendmail stand-in that fails with a reason: the reason is shown in the
// provider's own message before the call returns a failure.
TEST_F(ProviderWindowTest, FailingTransportShowsItsReasonBeforeTheCallFails) {
    WriteAll(Path("bin/sendmail"),
             "#!/bin/sh\ncat > /dev/null\n"
             "echo 'sendmail: authentication failed (method PLAIN)' >&2\nexit 1\n",
             0755);
    WriteConfig("SendmailCommand=" + Path("bin/sendmail") + "\nSenderAddress=taro@example.jp\n");
    QString shown;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (QMessageBox* box = ProviderMessage()) {
            shown = box->text();
            box->buttons().front()->click();
        }
    });
    watcher.start(20);
    EXPECT_EQ(Send(0), static_cast<ULONG>(MAPI_E_FAILURE));
    watcher.stop();
    EXPECT_EQ(shown.toStdString(), "送信プログラム " + Path("bin/sendmail") +
                                       " がエラーで終了しました（終了コード 1）。\n\n"
                                       "sendmail: authentication failed (method PLAIN)");
    EXPECT_EQ(ReadAll(m_photo), "\xFF\xD8\xFF photo");
}

} // namespace

/*
 * Shows the provider's warning boxes and runs blocking work while the application's windows stay
 * painted. Its entry points that act on widgets first ask OnWidgetThread, and off that thread they
 * take a path without widgets: return -1, do nothing, call the work directly or reap in the
 * background. RunWhileAnswering joins its worker before it returns, whereas WatchComposeCommand
 * returns at once and leaves a timer behind that polls TryReap until the program has ended.
 */
#include "ProviderUi.h"

#include "Process.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>
#include <new>
#include <thread>

namespace qsmapi {
namespace {

constexpr const char* kMessageTitle = "メール送信";

// The cast gives null when there is no application object and also when it is a plain
// QCoreApplication, so a console program counts as having no widget thread.
bool OnWidgetThread() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

QWidget* MessageParent() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

bool CanShowWindows() {
    return OnWidgetThread();
}

QWidget* ProviderWindowParent() {
    return MessageParent();
}

int AskProvider(const std::string& text, const std::vector<std::string>& buttons) {
    if (!OnWidgetThread())
        return -1;
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kMessageTitle),
                    QString::fromStdString(text), QMessageBox::NoButton, MessageParent());
    box.setObjectName("qsmapiMessage");
    // Plain text keeps characters such as < and & in the message from being read as markup.
    box.setTextFormat(Qt::PlainText);
    std::vector<QAbstractButton*> added;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // With two or more buttons the last one gets the reject role, which QMessageBox also takes
        // as its escape button; a single button is an accept button. For two choices the roles are
        // accept for index 0 and reject for index 1.
        QPushButton* button =
            box.addButton(QString::fromStdString(buttons[i]),
                          i + 1 == buttons.size() && buttons.size() > 1 ? QMessageBox::RejectRole
                                                                        : QMessageBox::AcceptRole);
        button->setObjectName(QStringLiteral("choice%1").arg(i));
        if (i == 0)
            box.setDefaultButton(button);
        added.push_back(button);
    }
    box.exec();
    for (size_t i = 0; i < added.size(); ++i)
        if (box.clickedButton() == added[i])
            return static_cast<int>(i);
    return -1;
}

// Off the widget thread an exception from `work` reaches the caller; on it, the worker turns
// exceptions into a MAPI code.
ULONG RunWhileAnswering(const std::function<ULONG()>& work) {
    if (!OnWidgetThread())
        return work();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::atomic<bool> done{false};
    ULONG result = MAPI_E_FAILURE;
    QEventLoop loop;
    std::thread worker([&] {
        // An exception that left the thread function would terminate the whole process.
        try {
            result = work();
        } catch (const std::bad_alloc&) {
            result = MAPI_E_INSUFFICIENT_MEMORY;
        } catch (...) {
            result = MAPI_E_FAILURE;
        }
        // `done` is set before the wake-up is posted, so the waiting loop finds it true once it is
        // woken. `result` is written earlier still and read only after the join, so it needs no
        // lock.
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The timer also ends the loop should the wake-up be taken by a nested loop.
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    check.start(50);
    // Something else may end the loop early, so it is entered again until the worker has finished.
    while (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The worker uses this function's locals by reference, so it must have ended before they go
    // out of scope.
    worker.join();
    QApplication::restoreOverrideCursor();
    return result;
}

void ShowProviderMessage(const std::string& text) {
    if (!OnWidgetThread())
        return;
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kMessageTitle),
                    QString::fromStdString(text), QMessageBox::Ok, MessageParent());
    box.setObjectName("qsmapiMessage");
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

void WatchComposeCommand(pid_t pid) {
    if (!OnWidgetThread()) {
        ReapInBackground(pid);
        return;
    }
    // Polled on the application's thread: nothing outlives the application.
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pid] {
        std::optional<int> code = TryReap(pid);
        if (!code)
            return;
        // Deletion waits for the event loop, so the timer is stopped first: another tick would
        // call TryReap on a process that is already reaped. It cannot be deleted directly inside
        // its own signal.
        timer->stop();
        timer->deleteLater();
        if (*code <= 0)
            return; // ended well, or was ended by a signal (the user, a logout)
        // Allocated on the heap and shown without exec(), so the timer's handler returns at once;
        // the box deletes itself when closed.
        auto* box =
            new QMessageBox(QMessageBox::Warning, QString::fromUtf8(kMessageTitle),
                            QString::fromStdString(
                                "メールソフトの作成ウインドウを開くコマンドがエラーで終了しました"
                                "（終了コード " +
                                std::to_string(*code) +
                                "）。\nメールソフトに作成中のメールが無ければ、もう一度送信し"
                                "てください。"),
                            QMessageBox::Ok, MessageParent());
        box->setObjectName("qsmapiMessage");
        box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
    });
    timer->start(250);
}

} // namespace qsmapi

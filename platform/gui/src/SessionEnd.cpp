// The end of the desktop session reaches a Linux program as a signal (SIGTERM at logout, SIGHUP
// when its terminal goes, SIGINT from a terminal). The layer turns each into a WM_CLOSE posted to
// the program's main window, so the program ends as through its close box and keeps what it
// saves then. The signal handler only writes a byte to a pipe; the message is posted on the
// user-interface thread.
#include "GuiInternal.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
HWND g_window = nullptr;

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(g_pipe[1], &byte, 1);
}

} // namespace

BOOL SetSessionEndWindow(HWND hwnd) {
    gui::EnsureApplication();
    g_window = hwnd;
    if (g_pipe[0] >= 0)
        return TRUE;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return FALSE;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[64];
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        if (g_window && IsWindow(g_window))
            PostMessage(g_window, WM_CLOSE, 0, 0);
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
    return TRUE;
}

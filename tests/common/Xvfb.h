// A private X server for tests that need real windows: Xvfb on a free display,
// with DISPLAY and the toolkit's platform set for this process.
#pragma once

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Starts Xvfb on the first display that has neither a lock file nor a socket
// (stale sockets of other servers make -displayfd give up), and waits for it.
// Returns its process id, or -1 when there is no Xvfb.
inline pid_t StartXvfb(const char* screen = "1024x768x24") {
    for (int n = 90; n < 190; ++n) {
        std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (access(lock.c_str(), F_OK) == 0 || access(socket.c_str(), F_OK) == 0)
            continue;
        std::string display = ":" + std::to_string(n);
        pid_t pid = fork();
        if (pid == 0) {
            execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                   nullptr);
            _exit(127);
        }
        if (pid < 0)
            return -1;
        for (int wait = 0; wait < 100; ++wait) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
                    return -1; // no Xvfb at all
                break;         // lost the display to someone else: next one
            }
            if (access(socket.c_str(), F_OK) == 0) {
                setenv("DISPLAY", display.c_str(), 1);
                setenv("QT_QPA_PLATFORM", "xcb", 1);
                return pid;
            }
            usleep(50000);
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return -1;
}

inline void StopXvfb(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

} // namespace testsupport

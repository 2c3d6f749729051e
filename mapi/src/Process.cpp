#include "Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace qsmapi {
namespace {

struct Fd {
    int Value = -1;
    Fd() = default;
    explicit Fd(int v) : Value(v) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    void Close() {
        if (Value >= 0)
            close(Value);
        Value = -1;
    }
};

// Writes everything; a reader that goes away gives EPIPE, not SIGPIPE,
// because the channel is a socket written with MSG_NOSIGNAL.
bool SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void ReadAll(int fd, std::string& out) {
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
}

} // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string_view* input,
                         std::string* output, std::optional<std::chrono::milliseconds> waitLimit) {
    ProcessResult result;
    if (argv.empty())
        return result;

    Fd inParent, inChild, outParent, outChild;
    if (input) {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            return result;
        inParent.Value = pair[0];
        inChild.Value = pair[1];
    } else {
        inChild.Value = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (inChild.Value < 0)
            return result;
    }
    if (output) {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return result;
        outParent.Value = pipeFds[0];
        outChild.Value = pipeFds[1];
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inChild.Value, STDIN_FILENO);
    if (output)
        posix_spawn_file_actions_adddup2(&actions, outChild.Value, STDOUT_FILENO);
    // Descriptors the host program left inheritable stay with the host.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    // The child starts with default signal dispositions and an empty mask,
    // whatever the host program has set up.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    inChild.Close();
    outChild.Close();
    if (rc != 0)
        return result;
    result.Started = true;

    if (input) {
        result.InputComplete = SendAll(inParent.Value, *input);
        inParent.Close();
    }
    if (output)
        ReadAll(outParent.Value, *output);

    int status = 0;
    if (waitLimit) {
        const auto end = std::chrono::steady_clock::now() + *waitLimit;
        for (;;) {
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid)
                break;
            if (done < 0 && errno != EINTR)
                return result;
            if (std::chrono::steady_clock::now() >= end) {
                result.StillRunning = true;
                std::thread([pid] {
                    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
                    }
                }).detach();
                return result;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } else {
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR)
                return result;
        }
    }
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace qsmapi

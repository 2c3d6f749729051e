/*
 * Starts another program with posix_spawn, exchanges its standard input, output and error output
 * with the caller through one poll loop, and collects its exit status. RunProcess does all this
 * within an optional time limit. When the limit passes first, it does not stop the program but
 * returns its pid unreaped, and a caller can pass that pid to TryReap for a quick look or to
 * ReapInBackground for a waiting thread. FirstLines is separate and turns raw program output into
 * a few short, printable lines.
 */
#include "Process.h"

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace qsmapi {
namespace {

using Clock = std::chrono::steady_clock;

// Owns one descriptor, with -1 for none, so that every early return in RunProcess closes what was
// opened so far.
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
        // Close may run again from the destructor; without this it could close an unrelated
        // descriptor that had since been given the same number.
        Value = -1;
    }
};

// The parent gets the read end, so this serves only streams the child writes. Close-on-exec keeps
// both ends out of other programs the host starts meanwhile.
bool MakePipe(Fd& parent, Fd& child) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    parent.Value = fds[0];
    child.Value = fds[1];
    return true;
}

// Reads what is there; false at the end of the stream. Keeps at most `limit`
// bytes in `out` and drops the rest, so that a chatty program never blocks.
bool ReadSome(int fd, std::string& out, size_t limit) {
    char buffer[16384];
    ssize_t n = read(fd, buffer, sizeof buffer);
    // An interrupted or empty read leaves the stream open; any other error counts as its end.
    if (n < 0)
        return errno == EINTR || errno == EAGAIN;
    if (n == 0)
        return false;
    // With a limit of 100 and 90 bytes held, a read of 50 adds 10. The size test also keeps the
    // unsigned subtraction from wrapping.
    if (out.size() < limit)
        out.append(buffer, std::min(static_cast<size_t>(n), limit - out.size()));
    return true;
}

// A program ended by a signal gives -1, which no normal exit status (0 to 255) can equal.
int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string_view* input,
                         std::string* output, std::optional<std::chrono::milliseconds> waitLimit,
                         std::string* errors) {
    ProcessResult result;
    if (argv.empty())
        return result;
    const bool limited = waitLimit.has_value();
    // Taken before the set-up, so the limit covers starting the program too. Without a limit the
    // value is never consulted.
    const Clock::time_point deadline =
        Clock::now() + waitLimit.value_or(std::chrono::milliseconds(0));

    Fd inParent, inChild, outParent, outChild, errParent, errChild;
    if (input) {
        // A socket, written with MSG_NOSIGNAL: a reader that goes away gives
        // EPIPE, not SIGPIPE.
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            return result;
        inParent.Value = pair[0];
        inChild.Value = pair[1];
        // Applies to our end only; the child's end stays blocking, as programs expect of their
        // standard input.
        fcntl(inParent.Value, F_SETFL, O_NONBLOCK);
    } else {
        // Without input the child reads end of file at once instead of consuming the host's
        // standard input.
        inChild.Value = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (inChild.Value < 0)
            return result;
    }
    if (output && !MakePipe(outParent, outChild))
        return result;
    if (errors && !MakePipe(errParent, errChild))
        return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate made by dup2 does not inherit close-on-exec, so it survives into the program
    // while the original closes.
    posix_spawn_file_actions_adddup2(&actions, inChild.Value, STDIN_FILENO);
    if (output)
        posix_spawn_file_actions_adddup2(&actions, outChild.Value, STDOUT_FILENO);
    if (errors)
        posix_spawn_file_actions_adddup2(&actions, errChild.Value, STDERR_FILENO);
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
    // There is no PATH search, so argv[0] must be a path to the program.
    int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // While we held the child's ends, our reads would never reach end of stream and a vanished
    // reader would go unnoticed.
    inChild.Close();
    outChild.Close();
    errChild.Close();
    if (rc != 0)
        return result;
    result.Started = true;
    result.Pid = pid;

    // Milliseconds left in the form poll takes: -1 waits without end, 0 means time is up.
    auto remaining = [&]() -> int {
        if (!limited)
            return -1;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    };

    // Input, output and error output are served together, so that a program
    // that writes much before it reads never waits for us.
    std::string_view pending = input ? *input : std::string_view();
    // Closing our end is what tells the child that its input is complete.
    if (input && pending.empty())
        inParent.Close();
    // Set when the loop below has already reaped the child, so that the pid is not waited for
    // twice.
    std::optional<int> endedStatus;
    while (inParent.Value >= 0 || outParent.Value >= 0 || errParent.Value >= 0) {
        pollfd fds[3];
        nfds_t count = 0;
        if (inParent.Value >= 0)
            fds[count++] = {inParent.Value, POLLOUT, 0};
        if (outParent.Value >= 0)
            fds[count++] = {outParent.Value, POLLIN, 0};
        if (errParent.Value >= 0)
            fds[count++] = {errParent.Value, POLLIN, 0};
        int timeout = remaining();
        if (limited && timeout == 0)
            break;
        // Once the input is handed over, a helper the program left running
        // may hold its error output open: look now and then whether the
        // program itself has ended.
        const bool onlyErrors = inParent.Value < 0 && outParent.Value < 0;
        // An endless wait or 5000 ms becomes 100 ms, while 40 ms stays 40.
        if (onlyErrors && (timeout < 0 || timeout > 100))
            timeout = 100;
        int ready = poll(fds, count, timeout);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0) {
            int status = 0;
            if (onlyErrors && waitpid(pid, &status, WNOHANG) == pid) {
                endedStatus = status;
                // The helper may still hold the pipe open, so the last read must fail with EAGAIN
                // rather than wait for it.
                fcntl(errParent.Value, F_SETFL, O_NONBLOCK);
                char buffer[4096];
                for (ssize_t n; (n = read(errParent.Value, buffer, sizeof buffer)) > 0;)
                    if (errors->size() < kErrorOutputLimit)
                        errors->append(buffer, std::min(static_cast<size_t>(n),
                                                        kErrorOutputLimit - errors->size()));
                break;
            }
            continue;
        }
        for (nfds_t i = 0; i < count; ++i) {
            // Any event counts, since a hang-up or error may arrive without POLLIN or POLLOUT; the
            // read or send then finds the end.
            if (!fds[i].revents)
                continue;
            if (fds[i].fd == inParent.Value) {
                // May take only part of the data; the rest waits for the next round. After a
                // failure the loop still collects output.
                ssize_t n = send(inParent.Value, pending.data(), pending.size(),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    pending.remove_prefix(static_cast<size_t>(n));
                else if (n < 0 && errno != EINTR && errno != EAGAIN)
                    result.InputComplete = false;
                if (pending.empty() || !result.InputComplete)
                    inParent.Close();
            } else if (fds[i].fd == outParent.Value) {
                if (!ReadSome(outParent.Value, *output, std::string::npos))
                    outParent.Close();
            } else if (fds[i].fd == errParent.Value) {
                if (!ReadSome(errParent.Value, *errors, kErrorOutputLimit))
                    errParent.Close();
            }
        }
    }
    // Covers leaving the loop with input unsent, as when time runs out.
    if (!pending.empty())
        result.InputComplete = false;

    int status = endedStatus.value_or(0);
    // Without a limit this blocks. With one it looks at least once even after the deadline, so a
    // program that has just ended is still reaped.
    while (!endedStatus) {
        pid_t done = waitpid(pid, &status, limited ? WNOHANG : 0);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return result;
        if (limited && remaining() == 0) {
            result.StillRunning = true;
            return result;
        }
        if (limited)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(20, remaining())));
    }
    result.ExitCode = ExitCodeOf(status);
    return result;
}

// No value means still running. Once a status has been returned the pid is free for reuse and must
// not be asked about again.
std::optional<int> TryReap(pid_t pid) {
    int status = 0;
    pid_t done;
    while ((done = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (done == pid)
        return ExitCodeOf(status);
    if (done < 0)
        return -1; // no longer our child: nothing more to learn
    return std::nullopt;
}

// The callback runs on the detached thread, so whatever it captures must stay valid until the
// program ends. It may be empty, and gets -1 when the wait fails.
void ReapInBackground(pid_t pid, std::function<void(int)> ended) {
    std::thread([pid, ended = std::move(ended)] {
        int status = 0;
        pid_t done;
        while ((done = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (ended)
            ended(done == pid ? ExitCodeOf(status) : -1);
    }).detach();
}

std::string FirstLines(const std::string& text, size_t maxLines, size_t maxLineBytes) {
    // Replaces invalid bytes, so that the cut below can rely on well-formed characters.
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string clean(valid);
    g_free(valid);
    std::string result;
    size_t lines = 0, start = 0;
    while (start < clean.size() && lines < maxLines) {
        size_t end = clean.find('\n', start);
        if (end == std::string::npos)
            end = clean.size();
        std::string line = clean.substr(start, end - start);
        start = end + 1;
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                c = ' ';
        size_t first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
        // Blank lines are skipped without counting towards maxLines.
        if (first == std::string::npos)
            continue;
        line = line.substr(first, last - first + 1);
        if (line.size() > maxLineBytes) {
            size_t cut = maxLineBytes;
            // Steps back over continuation bytes to the start of a character. With a limit of 4,
            // "abcéd" has the second byte of é at index 4, so the cut moves to 3 and gives "abc…".
            // The ellipsis comes on top of the limit.
            while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
                --cut;
            line = line.substr(0, cut) + "…";
        }
        if (!result.empty())
            result += '\n';
        result += line;
        ++lines;
    }
    return result;
}

} // namespace qsmapi

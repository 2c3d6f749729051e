// Starting helper programs (compose command, sendmail, xdg-mime) from an
// argument vector: no shell is involved, so nothing in a subject, name or
// path can change what runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qsmapi {

struct ProcessResult {
    bool Started = false;      // the program could be executed
    bool InputComplete = true; // all of `input` was handed to the program
    int ExitCode = -1;         // exit status; -1 when it died from a signal
    bool StillRunning = false; // the wait limit passed first
    pid_t Pid = -1;            // the program's process; the caller reaps it when StillRunning
    bool Succeeded() const { return Started && InputComplete && !StillRunning && ExitCode == 0; }
};

// Runs argv[0] (a full path) with the arguments and waits for it to end, or
// at most `waitLimit` when given (a program still running then is left to
// run: the caller hands it to ReapInBackground or polls TryReap). `input`,
// when given, is written to its standard input (otherwise it reads
// /dev/null); `output`, when given, receives its standard output; `errors`,
// when given, receives the first kErrorOutputLimit bytes of its standard
// error (the rest is read and dropped; without it the program writes to
// ours). The program inherits no other descriptor.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string_view* input,
                         std::string* output,
                         std::optional<std::chrono::milliseconds> waitLimit = std::nullopt,
                         std::string* errors = nullptr);

constexpr size_t kErrorOutputLimit = 16 * 1024;

// The exit code of a program that has ended (-1: killed by a signal), or
// nothing while it still runs. Reaps it once it has ended.
std::optional<int> TryReap(pid_t pid);

// Waits for the program on a thread of its own; `ended`, when given, is
// called there with its exit code.
void ReapInBackground(pid_t pid, std::function<void(int exitCode)> ended = {});

// The first `maxLines` non-empty lines of a program's error output, each
// made valid UTF-8 and cut to `maxLineBytes`.
std::string FirstLines(const std::string& text, size_t maxLines = 5, size_t maxLineBytes = 200);

} // namespace qsmapi

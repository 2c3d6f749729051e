// Starting helper programs (compose command, sendmail, xdg-mime) from an
// argument vector: no shell is involved, so nothing in a subject, name or
// path can change what runs.
#pragma once

#include <chrono>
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
    bool Succeeded() const { return Started && InputComplete && !StillRunning && ExitCode == 0; }
};

// Runs argv[0] (a full path) with the arguments and waits for it to end, or
// at most `waitLimit` when given (a program still running then is left to
// run and reaped in the background). `input`, when given, is written to its
// standard input (otherwise it reads /dev/null); `output`, when given,
// receives its standard output. The program inherits no descriptor beyond
// these three.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string_view* input,
                         std::string* output,
                         std::optional<std::chrono::milliseconds> waitLimit = std::nullopt);

} // namespace qsmapi

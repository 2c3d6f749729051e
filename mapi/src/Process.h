// Starting helper programs (compose command, sendmail, xdg-mime) from an
// argument vector: no shell is involved, so nothing in a subject, name or
// path can change what runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qsmapi {

struct ProcessResult {
    bool Started = false;       // the program could be executed
    bool InputComplete = true;  // all of `input` was handed to the program
    int ExitCode = -1;          // exit status; -1 when it died from a signal
    bool Succeeded() const { return Started && InputComplete && ExitCode == 0; }
};

// Runs argv[0] (a full path) with the arguments, waits for it to end.
// `input`, when given, is written to its standard input (otherwise it reads
// /dev/null); `output`, when given, receives its standard output.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string_view* input,
                         std::string* output);

}  // namespace qsmapi

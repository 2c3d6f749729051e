// Records what the shell layer would start instead of starting it: one line
// per launch, the program followed by its arguments.
#pragma once

#include "ShellApi.h"

#include <string>
#include <vector>

namespace testsupport {

class LaunchRecorder {
public:
    LaunchRecorder() {
        Lines().clear();
        SetShellLaunchHandler(&Record);
    }
    ~LaunchRecorder() { SetShellLaunchHandler(nullptr); }
    LaunchRecorder(const LaunchRecorder&) = delete;
    LaunchRecorder& operator=(const LaunchRecorder&) = delete;

    const std::vector<std::string>& Launched() const { return Lines(); }

private:
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static BOOL Record(LPCSTR program, const char* const* args, int count) {
        std::string line = program;
        for (int i = 0; i < count; ++i)
            line += std::string(" ") + args[i];
        Lines().push_back(line);
        return TRUE;
    }
};

} // namespace testsupport

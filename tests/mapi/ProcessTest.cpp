// Running helper programs: what they inherit and how their end is judged.
#include "Process.h"

#include "MapiTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using qsmapi::RunProcess;

// Runs small system programs through RunProcess and checks the result that comes back: whether the
// program started, its exit code, its output and whether it is still running. The tests go from
// what a child inherits, through input, exit codes and death by signal, to a program that outlasts
// the wait limit. After that limit the child is the caller's to end and reap, by polling TryReap
// or by handing the pid to ReapInBackground.
TEST(ProcessTest, ChildSeesOnlyItsStandardDescriptors) {
    int devNull = open("/dev/null", O_RDONLY);
    int leaked = fcntl(devNull, F_DUPFD, 50); // inheritable on purpose, above what ls opens itself
    close(devNull);
    ASSERT_GE(leaked, 50);
    std::string output;
    auto result = RunProcess({"/bin/sh", "-c", "ls /proc/self/fd"}, nullptr, &output);
    close(leaked);
    ASSERT_TRUE(result.Succeeded());
    EXPECT_EQ(output.find("\n" + std::to_string(leaked) + "\n"), std::string::npos) << output;
}

TEST(ProcessTest, ExitStatusInputAndMissingPrograms) {
    std::string_view input("message");
    std::string output;
    auto echoed = RunProcess({"/bin/cat"}, &input, &output);
    EXPECT_TRUE(echoed.Succeeded());
    EXPECT_EQ(output, "message");

    auto failed = RunProcess({"/bin/sh", "-c", "exit 3"}, nullptr, nullptr);
    EXPECT_TRUE(failed.Started);
    EXPECT_EQ(failed.ExitCode, 3);
    EXPECT_FALSE(failed.Succeeded());

    // $$ is the shell's own pid, so the shell dies by a signal and has no exit status; -1 stands
    // for that.
    auto killed = RunProcess({"/bin/sh", "-c", "kill -9 $$"}, nullptr, nullptr);
    EXPECT_EQ(killed.ExitCode, -1);
    EXPECT_FALSE(killed.Succeeded());

    EXPECT_FALSE(RunProcess({"/nonexistent/program"}, nullptr, nullptr).Started);
}

TEST(ProcessTest, ProgramOutlastingTheWaitLimitIsLeftRunningForTheCallerToReap) {
    auto result = RunProcess({"/bin/sleep", "5"}, nullptr, nullptr, std::chrono::milliseconds(100));
    EXPECT_TRUE(result.Started);
    EXPECT_TRUE(result.StillRunning);
    EXPECT_FALSE(result.Succeeded()) << "the caller decides what a program still running means";
    EXPECT_EQ(qsmapi::TryReap(result.Pid), std::nullopt);
    kill(result.Pid, SIGTERM);
    qsmapi::ReapInBackground(result.Pid);

    auto slow = RunProcess({"/bin/sh", "-c", "sleep 0.3; exit 7"}, nullptr, nullptr,
                           std::chrono::milliseconds(50));
    ASSERT_TRUE(slow.StillRunning);
    std::optional<int> code;
    // Up to 200 polls 10 ms apart give about two seconds to a child that needs 0.3. The loop stops
    // at the first status.
    for (int i = 0; i < 200 && !code; ++i) {
        code = qsmapi::TryReap(slow.Pid);
        usleep(10000);
    }
    EXPECT_EQ(code, 7);

    auto quick = RunProcess({"/bin/true"}, nullptr, nullptr, std::chrono::seconds(10));
    EXPECT_TRUE(quick.Succeeded());
}

} // namespace

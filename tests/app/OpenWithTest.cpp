// "Open with" while a copy runs: the second copy hands its photos over a socket in the user's
// private folder (beside the single-instance lock, never in a shared folder), and waits for a
// copy that is still starting to listen instead of giving up.
#include "UiTestSupport.h"

#include "WinBase.h"
#include "app/OpenWith.h"
#include "photo/IK5Library.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

namespace uitest {
namespace {

namespace fs = std::filesystem;

class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

void PumpFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        DrainMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class OpenWithTest : public UiWindowTest {
protected:
    void SetUp() override {
        UiWindowTest::SetUp();
        WriteSetting("Split", 0);
        static const bool loaded = LoadIK5Library();
        (void)loaded;
    }
    TempDir runtime, shared;
    ScopedVariable runtimeVariable{"XDG_RUNTIME_DIR", runtime.Path()};
    ScopedVariable temporaryVariable{"TMPDIR", shared.Path()};
};

TEST_F(OpenWithTest, AHandOverWaitsForACopyStillStartingAndUsesThePrivateFolder) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string photo = std::string(QS_TEST_PHOTOS) + "/orient1.jpg";
    std::atomic<int> handed{-1};
    std::thread second(
        [&] { handed = OpenWith::HandToRunningCopy({CString(photo.c_str())}) ? 1 : 0; });
    // The running copy is still starting: it listens only a moment later.
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(handed.load(), -1) << "the second copy gave up before the first one listened";
    ASSERT_TRUE(OpenWith::ReceiveFromOtherCopies(frame));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (handed.load() == -1 && std::chrono::steady_clock::now() < deadline)
        PumpFor(std::chrono::milliseconds(20));
    second.join();
    DrainMessages();

    // The socket is beside the lock in the private folder; nothing is in the shared ones.
    const std::string socket = std::string(GetPrivateFolder()) + OpenWith::kInstanceName + ".sock";
    struct stat st {};
    EXPECT_EQ(::lstat(socket.c_str(), &st), 0) << socket;
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    for (const std::string& folder : {runtime.Path(), shared.Path()})
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_FALSE(entry.is_socket()) << entry.path();
    OpenWith::StopReceiving();

    EXPECT_EQ(handed.load(), 1);
    ASSERT_EQ(doc->Items.GetSize(), 1);
    EXPECT_STREQ(doc->Items[0]->Name.GetString(), "orient1.jpg");
}

// Nobody starts: the second copy gives up after a few seconds, not at once and not never.
TEST_F(OpenWithTest, AHandOverThatNobodyTakesEndsAfterAFewSeconds) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(OpenWith::HandToRunningCopy({CString("/photos/a.jpg")}));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::seconds(4));
    EXPECT_LT(waited, std::chrono::seconds(30));
}

} // namespace
} // namespace uitest

// The SMTP account's password in a Secret Service: a keyring daemon of the
// test's own on a private session bus, with the test's own HOME. The
// password is filed and read under the server and user, a send takes it
// from there without asking, and no file under HOME holds it afterwards.
#include "Keyring.h"
#include "SmtpTestSupport.h"

#include <fcntl.h>

#include <gtest/gtest.h>

namespace {

using mapitest::AccountServer;
using mapitest::ReadAll;
using mapitest::TestCertificates;
using mapitest::WriteAll;

constexpr const char* kPassword = "Qs-秘密-8472 pass";

pid_t Spawn(const std::vector<std::string>& args, int stdinFd = -1) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdinFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

class KeyringTest : public mapitest::ProviderFixture {
protected:
    void SetUp() override {
        ProviderFixture::SetUp();
        m_certs = TestCertificates(Path("ca"));
        ASSERT_TRUE(m_certs.Made);
        const std::string home = Path("home"), run = Path("home/run");
        std::filesystem::create_directories(run);
        chmod(run.c_str(), 0700);
        m_env.Set("HOME", home);
        m_env.Set("XDG_RUNTIME_DIR", run);
        m_env.Set("XDG_DATA_HOME", home + "/.local/share");
        // A bus of our own: no service is started on demand, so nothing but
        // the daemon below answers for the Secret Service.
        const std::string bus = home + "/bus";
        WriteAll(Path("bus.conf"),
                 "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                 "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>unix:path=" +
                     bus +
                     "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                     "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                     "<allow own=\"*\"/></policy></busconfig>\n");
        m_bus = Spawn({"/usr/bin/dbus-daemon", "--config-file=" + Path("bus.conf"), "--nofork"});
        ASSERT_GT(m_bus, 0);
        ASSERT_TRUE(mapitest::WaitForFile(bus, std::chrono::seconds(60)));
        m_env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus);
        int in[2];
        ASSERT_EQ(pipe2(in, O_CLOEXEC),
                  0); // the daemon reads to the end: it must not hold the writing end
        m_keyring = Spawn(
            {"/usr/bin/gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
            in[0]);
        close(in[0]);
        const std::string unlock = "keyring-unlock";
        EXPECT_EQ(write(in[1], unlock.data(), unlock.size()), static_cast<ssize_t>(unlock.size()));
        close(in[1]);
        ASSERT_GT(m_keyring, 0);
        bool up = false;
        for (int i = 0; i < 300 && !up; ++i) {
            std::string output;
            qsmapi::RunProcess({"/usr/bin/dbus-send", "--session", "--dest=org.freedesktop.DBus",
                                "--type=method_call", "--print-reply", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus.NameHasOwner",
                                "string:org.freedesktop.secrets"},
                               nullptr, &output);
            up = output.find("boolean true") != std::string::npos;
            if (!up)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(up) << "the keyring daemon did not come up";
    }
    void TearDown() override {
        Stop(m_keyring);
        Stop(m_bus);
        ProviderFixture::TearDown();
    }
    TestCertificates m_certs;
    pid_t m_bus = -1, m_keyring = -1;
};

TEST_F(KeyringTest, PasswordComesFromTheKeyringAndNoFileUnderHomeHoldsIt) {
    std::string password;
    EXPECT_EQ(qsmapi::LookUpPassword("127.0.0.1", "taro", password),
              qsmapi::KeyringAnswer::NotFound);
    ASSERT_TRUE(qsmapi::StorePassword("127.0.0.1", "taro", kPassword));
    EXPECT_EQ(qsmapi::LookUpPassword("127.0.0.1", "taro", password), qsmapi::KeyringAnswer::Found);
    EXPECT_EQ(password, kPassword);
    EXPECT_EQ(qsmapi::LookUpPassword("127.0.0.1", "hanako", password),
              qsmapi::KeyringAnswer::NotFound)
        << "filed under the server and the user";
    EXPECT_EQ(qsmapi::LookUpPassword("smtp.example.jp", "taro", password),
              qsmapi::KeyringAnswer::NotFound);

    // A send through the loaded provider takes it from the keyring: no window
    // asks (there is none here), and the server's login check passes.
    AccountServer server(Path("server"), m_certs, {"--user", "taro", "--password", kPassword});
    ASSERT_GT(server.Port(), 0);
    WriteConfig("Route=smtp\nSmtpServer=127.0.0.1\nSmtpPort=" + std::to_string(server.Port()) +
                "\nSmtpUser=taro\nSmtpCaFile=" + m_certs.CaFile +
                "\nSenderAddress=taro@example.jp\n");
    WriteAll(Path("photos/写真.jpg"), "\xFF\xD8\xFF photo");
    const std::string photo = Path("photos/写真.jpg");
    MapiRecipDesc to{0, MAPI_TO, (char*)"", (char*)"hanako@example.jp", 0, nullptr};
    MapiFileDesc file{0,       0,      static_cast<ULONG>(-1), const_cast<char*>(photo.c_str()),
                      nullptr, nullptr};
    MapiMessage message{};
    message.lpszSubject = (char*)"写真";
    message.lpszNoteText = (char*)"本文";
    message.nRecipCount = 1;
    message.lpRecips = &to;
    message.nFileCount = 1;
    message.lpFiles = &file;
    EXPECT_EQ(P().SendMail(0, 0, &message, 0, 0), static_cast<ULONG>(SUCCESS_SUCCESS));
    EXPECT_EQ(server.Accepted(), 1);

    // Neither the keyring's files nor the provider's hold it in clear: every
    // file of the test (HOME, settings, cache, outbox) is searched.
    std::error_code ec;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root, ec)) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        EXPECT_EQ(ReadAll(entry.path()).find("8472 pass"), std::string::npos) << entry.path();
    }
    EXPECT_GT(files, 0);
}

} // namespace

// Helpers shared by the mail provider tests: a private folder per test, an
// environment that points the provider at it, and the provider library
// loaded the way the program loads it.
#pragma once

#include "MAPI.h"
#include "MapiProfile.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mapitest {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& data, mode_t mode = 0644) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << data;
    }
    chmod(path.c_str(), mode);
}

// Sets environment variables for the life of the object and restores them.
class ScopedEnv {
public:
    ~ScopedEnv() {
        for (auto& [name, old] : m_saved) {
            if (old)
                setenv(name.c_str(), old->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    void Set(const std::string& name, const std::string& value) {
        Remember(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void Unset(const std::string& name) {
        Remember(name);
        unsetenv(name.c_str());
    }

private:
    void Remember(const std::string& name) {
        if (m_saved.count(name))
            return;
        const char* v = getenv(name.c_str());
        m_saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

// The provider as the program binds it: by name from MAPI32.so.
struct Provider {
    void* Handle = nullptr;
    LPMAPISENDMAIL SendMail = nullptr;
    LPMAPIADDRESS Address = nullptr;
    LPMAPIFREEBUFFER FreeBuffer = nullptr;
    LPQSMAPIPROFILEMAILMAPI ProfileMailMapi = nullptr;
    LPQSMAPIMAILTOCOMMAND MailtoCommand = nullptr;

    Provider() {
        Handle = dlopen(QS_MAPI32_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!Handle)
            return;
        SendMail = reinterpret_cast<LPMAPISENDMAIL>(dlsym(Handle, "MAPISendMail"));
        Address = reinterpret_cast<LPMAPIADDRESS>(dlsym(Handle, "MAPIAddress"));
        FreeBuffer = reinterpret_cast<LPMAPIFREEBUFFER>(dlsym(Handle, "MAPIFreeBuffer"));
        ProfileMailMapi =
            reinterpret_cast<LPQSMAPIPROFILEMAILMAPI>(dlsym(Handle, "QsMapiProfileMailMapi"));
        MailtoCommand =
            reinterpret_cast<LPQSMAPIMAILTOCOMMAND>(dlsym(Handle, "QsMapiMailtoCommand"));
    }
    bool Complete() const {
        return SendMail && Address && FreeBuffer && ProfileMailMapi && MailtoCommand;
    }
};

// The library stays loaded for the whole test program, as in the program.
inline Provider& LoadedProvider() {
    static Provider provider;
    return provider;
}

// A fresh folder with the provider's settings ($XDG_CONFIG_HOME), data
// ($XDG_DATA_HOME), cache with the outbox ($XDG_CACHE_HOME) and temporary
// folder ($TMPDIR) inside it.
class ProviderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qs-mapi-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(Path("tmp"));
        m_env.Set("XDG_CONFIG_HOME", Path("config"));
        m_env.Set("XDG_DATA_HOME", Path("data"));
        m_env.Set("TMPDIR", Path("tmp"));
        m_env.Set("XDG_CACHE_HOME", Path("cache"));
        // No keyring is reached unless a test starts its own: never the user's.
        m_env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + Path("no-bus"));
        ASSERT_TRUE(LoadedProvider().Complete()) << dlerror();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    std::string Path(const std::string& relative) const { return m_root + "/" + relative; }
    void WriteConfig(const std::string& body) {
        WriteAll(Path("config/quillsnap/mail.ini"), "[Mail]\n" + body);
    }
    Provider& P() { return LoadedProvider(); }
    std::string Outbox() const { return Path("cache/quillsnap/outbox"); }
    // The outbox's mail folders, each holding one mail's attachment copies.
    std::vector<std::string> OutboxMails() const {
        std::vector<std::string> folders;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(Outbox(), ec))
            folders.push_back(entry.path().string());
        return folders;
    }

    std::string m_root;
    ScopedEnv m_env;
};

} // namespace mapitest

// Helpers for the SMTP route's tests: a test CA and a server certificate for
// 127.0.0.1 made with openssl for the test run, and the test SMTP server
// (data/smtp_account_server.py) started for one test and stopped with it.
#pragma once

#include "MapiTestSupport.h"
#include "Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace mapitest {

inline bool WaitForFile(const std::string& path, std::chrono::seconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A CA and a certificate it signed for 127.0.0.1 and localhost, made in the
// test's folder.
struct TestCertificates {
    std::string Folder, CaFile, CertFile, KeyFile;
    bool Made = false;

    explicit TestCertificates(const std::string& folder) { *this = Make(folder); }
    TestCertificates() = default;

private:
    static bool Run(const std::vector<std::string>& argv) {
        std::string errors;
        return qsmapi::RunProcess(argv, nullptr, nullptr, std::nullopt, &errors).Succeeded();
    }
    static TestCertificates Make(const std::string& folder) {
        TestCertificates c;
        std::filesystem::create_directories(folder);
        c.Folder = folder;
        c.CaFile = c.Folder + "/ca.pem";
        c.CertFile = c.Folder + "/server.pem";
        c.KeyFile = c.Folder + "/server.key";
        const std::string caKey = c.Folder + "/ca.key", csr = c.Folder + "/server.csr",
                          ext = c.Folder + "/ext.cnf";
        WriteAll(ext, "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                      "extendedKeyUsage=serverAuth\n");
        const std::string openssl = "/usr/bin/openssl";
        c.Made = Run({openssl,
                      "req",
                      "-x509",
                      "-newkey",
                      "ec",
                      "-pkeyopt",
                      "ec_paramgen_curve:prime256v1",
                      "-nodes",
                      "-keyout",
                      caKey,
                      "-out",
                      c.CaFile,
                      "-days",
                      "2",
                      "-subj",
                      "/CN=Quillsnap Test CA",
                      "-addext",
                      "basicConstraints=critical,CA:TRUE",
                      "-addext",
                      "keyUsage=critical,keyCertSign"}) &&
                 Run({openssl, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                      "-nodes", "-keyout", c.KeyFile, "-out", csr, "-subj", "/CN=127.0.0.1"}) &&
                 Run({openssl, "x509", "-req", "-in", csr, "-CA", c.CaFile, "-CAkey", caKey,
                      "-CAcreateserial", "-out", c.CertFile, "-days", "2", "-extfile", ext});
        return c;
    }
};

// The test SMTP server: `options` are the script's own (--security, --user,
// --password, --refuse, --size-limit, --close-in-data); the certificate is
// the test CA's.
class AccountServer {
public:
    AccountServer(std::string folder, const TestCertificates& certs,
                  std::vector<std::string> options)
        : m_folder(std::move(folder)) {
        std::filesystem::create_directories(m_folder);
        std::vector<std::string> args = {"/usr/bin/python3",
                                         QS_MAPI_TEST_DATA "/smtp_account_server.py",
                                         m_folder,
                                         "--cert",
                                         certs.CertFile,
                                         "--key",
                                         certs.KeyFile,
                                         "--lifetime",
                                         "250"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        // Generous: the machine may be busy with other work.
        if (m_pid > 0 && WaitForFile(m_folder + "/port", std::chrono::seconds(60)))
            m_port = std::stoi(ReadAll(m_folder + "/port"));
    }
    ~AccountServer() {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 400; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    int Port() const { return m_port; }
    std::string Message(int n) const { return m_folder + "/" + std::to_string(n) + ".eml"; }
    // The envelope: the sender's address, then each recipient's, one a line.
    std::string Envelope(int n) const { return m_folder + "/" + std::to_string(n) + ".env"; }
    // How many messages the server accepted.
    int Accepted() const {
        int n = 0;
        while (std::filesystem::exists(Message(n + 1)))
            ++n;
        return n;
    }

private:
    std::string m_folder;
    pid_t m_pid = -1;
    int m_port = 0;
};

} // namespace mapitest

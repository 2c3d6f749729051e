// The answers the platform layer asks the provider for: whether a mail
// route exists (the profile key MAIL/MAPI) and the desktop's mailto handler
// (the registry's mailto command).
#include "MailtoHandler.h"
#include "MapiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using mapitest::WriteAll;

// Asks the provider for its mail route flag and its mailto command, on a desktop made of files
// under the fixture's own folders. SetUp puts fake mail programs first in PATH and points the XDG
// search at those folders; RegisterMailer then adds a default handler, and a test that does not
// call it sees none. The table of Exec lines further down calls CommandFromExec directly and
// reuses the fixture for its PATH, so that a bare fakemail resolves to the bin folder.
class ProfileAnswersTest : public mapitest::ProviderFixture {
protected:
    void SetUp() override {
        ProviderFixture::SetUp();
        WriteAll(Path("bin/fakemail"), "#!/bin/sh\nexit 0\n", 0755);
        WriteAll(Path("bin/sendmail"), "#!/bin/sh\ncat > /dev/null\n", 0755);
        m_env.Set("PATH", Path("bin") + ":/usr/bin:/bin");
        m_env.Set("XDG_DATA_DIRS", Path("system-data"));
        m_env.Set("XDG_CONFIG_DIRS", Path("system-config"));
        // The xdg tools choose their lookup by the running desktop. With these unset they read
        // mimeapps.list themselves and do not ask the session the tests run in.
        m_env.Unset("XDG_CURRENT_DESKTOP");
        m_env.Unset("KDE_FULL_SESSION");
        m_env.Unset("GNOME_DESKTOP_SESSION_ID");
        m_env.Unset("DESKTOP_SESSION");
    }
    void RegisterMailer(const std::string& desktopRelative, const std::string& exec) {
        std::string id = desktopRelative;
        // A desktop file in a subfolder has an id with dashes for slashes: vendor/mailer.desktop
        // is registered as vendor-mailer.desktop, while the file itself stays in vendor/.
        for (char& c : id)
            if (c == '/')
                c = '-';
        WriteAll(Path("config/mimeapps.list"),
                 "[Default Applications]\nx-scheme-handler/mailto=" + id + "\n");
        WriteAll(Path("data/applications/" + desktopRelative),
                 "[Desktop Entry]\nType=Application\nName=Fake mailer\nExec=" + exec + "\n");
    }
};

TEST_F(ProfileAnswersTest, MailMapiIsOneExactlyWhenARouteExists) {
    struct Row {
        const char* Label;
        std::string Config;
        UINT Expected;
    };
    // Either program is enough for 1. BrokenSettingsFile names a compose command that exists and
    // still expects 0, because one bad line spoils the whole file.
    std::vector<Row> rows = {
        {"ComposeCommandOnly", "ComposeCommand=fakemail -x\nSendmailCommand=/nonexistent\n", 1},
        {"SendmailOnly",
         "ComposeCommand=/nonexistent\nSendmailCommand=" + Path("bin/sendmail") + " -v\n", 1},
        {"NeitherProgramExists", "ComposeCommand=/nonexistent\nSendmailCommand=nosuchsendmail\n",
         0},
        {"UnparsableCommands", "ComposeCommand=\"fakemail\nSendmailCommand='sendmail\n", 0},
        {"BrokenSettingsFile", "ComposeCommand=fakemail\nthis line is no setting\n", 0},
        {"DefaultComposeIsXdgEmail", "SendmailCommand=/nonexistent\n",
         std::filesystem::exists("/usr/bin/xdg-email") ? 1u : 0u},
    };
    for (const Row& row : rows) {
        WriteConfig(row.Config);
        EXPECT_EQ(P().ProfileMailMapi(), row.Expected) << row.Label;
    }
}

TEST_F(ProfileAnswersTest, MailtoCommandIsTheDesktopHandlerWithItsProgramQuoted) {
    if (!std::filesystem::exists("/usr/bin/xdg-mime"))
        GTEST_SKIP() << "xdg-utils is not installed";
    // The handler's %u goes, %% becomes a single %, and the quoted argument keeps its quotes.
    RegisterMailer("vendor/mailer.desktop", "fakemail --compose %u \"--profile=My Mail\" 100%%");
    const std::string expected =
        "\"" + Path("bin/fakemail") + "\" --compose \"--profile=My Mail\" 100%";

    char buffer[MAX_PATH];
    ULONG length = P().MailtoCommand(buffer, sizeof buffer);
    EXPECT_EQ(length, expected.size());
    EXPECT_EQ(std::string(buffer), expected);

    // Eight bytes take the first seven characters and the closing null.
    char small[8];
    EXPECT_EQ(P().MailtoCommand(small, sizeof small), expected.size())
        << "the full length tells the size needed";
    EXPECT_EQ(std::string(small), expected.substr(0, 7));
    EXPECT_EQ(P().MailtoCommand(nullptr, 0), expected.size());
}

TEST_F(ProfileAnswersTest, NoRegisteredHandlerGivesNothing) {
    char buffer[16] = "stale";
    EXPECT_EQ(P().MailtoCommand(buffer, sizeof buffer), 0u);
    EXPECT_EQ(buffer[0], '\0');
}

struct ExecCase {
    const char* Label;
    const char* Exec;
    const char* Expected; // with @ standing for the program folder
};

// GoogleTest finds this overload by the argument's type and prints the label where it would
// otherwise dump the struct's bytes.
void PrintTo(const ExecCase& c, std::ostream* os) {
    *os << c.Label;
}

class CommandFromExecTest : public ProfileAnswersTest,
                            public ::testing::WithParamInterface<ExecCase> {};

TEST_P(CommandFromExecTest, RemovesFieldCodesAndQuotesTheProgram) {
    std::string expected = GetParam().Expected;
    if (size_t at = expected.find('@'); at != std::string::npos)
        expected.replace(at, 1, Path("bin"));
    EXPECT_EQ(qsmapi::CommandFromExec(GetParam().Exec), expected);
}

// An argument that is only a field code disappears, but a code inside an argument leaves the rest:
// --url=%u becomes --url=. The labels become part of the test names, so they must be plain letters
// and digits, and unique.
INSTANTIATE_TEST_SUITE_P(
    Exec, CommandFromExecTest,
    ::testing::Values(ExecCase{"BareNameIsResolved", "fakemail %u", "\"@/fakemail\""},
                      ExecCase{"FullPathKept", "/opt/mail/bin/mail -compose %U",
                               "\"/opt/mail/bin/mail\" -compose"},
                      ExecCase{"QuotedProgramWithSpace", "\"/opt/My Mail/mail\" --new %F %i %c %k",
                               "\"/opt/My Mail/mail\" --new"},
                      ExecCase{"CodeInsideArgument", "fakemail --url=%u --pct=5%%",
                               "\"@/fakemail\" --url= --pct=5%"},
                      ExecCase{"UnknownProgramKeptAsWritten", "nosuchmailer %u",
                               "\"nosuchmailer\""},
                      ExecCase{"Unparsable", "\"broken", ""}),
    [](const auto& info) { return std::string(info.param.Label); });

} // namespace

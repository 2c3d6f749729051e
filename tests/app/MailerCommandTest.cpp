// The mail program named by the desktop's mailto command: the quoted program path alone.
#include "app/MailerCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The name becomes part of the gtest test name, so it must be unique and use only letters, digits
// and underscores.
struct MailerCase {
    const char* name;
    const char* command;
    const char* program;
};

class MailerCommandTest : public ::testing::TestWithParam<MailerCase> {};

TEST_P(MailerCommandTest, CutAfterTheClosingQuote) {
    // The result keeps its surrounding quotes, and a blank between them does not end the path.
    // Without a complete pair of quotes nothing is cut, so an unquoted command keeps its
    // parameters.
    EXPECT_STREQ(MailerProgramFromCommand(GetParam().command).GetString(), GetParam().program);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MailerCommandTest,
    ::testing::Values(
        MailerCase{"quoted_with_parameters", "\"/usr/bin/mailer\" --compose %u",
                   "\"/usr/bin/mailer\""},
        MailerCase{"quoted_with_blank", "\"/opt/my mail/run\" -x", "\"/opt/my mail/run\""},
        MailerCase{"unquoted_kept_whole", "/usr/bin/mailer --compose", "/usr/bin/mailer --compose"},
        MailerCase{"unclosed_quote_kept_whole", "\"/usr/bin/mailer", "\"/usr/bin/mailer"},
        MailerCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

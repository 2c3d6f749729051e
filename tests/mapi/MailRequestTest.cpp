// Checking and cleaning what the caller hands over, before any program runs.
#include "MailRequest.h"

#include "MapiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace qsmapi;

// Feeds single values and whole MAPI messages to the request checks and compares the results with
// tables of expected answers. The address and file name tables run as parameterized tests, one per
// row, whose label becomes part of the test name. The text helpers are checked directly. The last
// test passes full messages through ReadMailRequest, using real files in the fixture's folder, to
// see which error code each fault gives.
struct AddressCase {
    const char* Label;
    const char* Address;
    bool Plain;
};

// GoogleTest finds this by argument-dependent lookup and prints the label on a failure instead of
// the raw bytes of the struct.
void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << c.Label;
}

// 254 bytes is the longest address a path of 256 octets (RFC 5321) can carry.
const std::string kLongest = std::string(242, 'a') + "@example.com";
// 243 letters and the 12 bytes of "@example.com" make 255, one over the limit. The table keeps a
// pointer into this string, so it has to live as long as the tests do.
const std::string kTooLong = std::string(243, 'a') + "@example.com";

class PlainAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PlainAddressTest, AcceptsOnlyMailboxAddresses) {
    EXPECT_EQ(IsPlainAddress(GetParam().Address), GetParam().Plain);
}

// Labels must be unique and made of letters, digits or underscores, or GoogleTest rejects the
// names. The full-width comma, bracket and at sign turn into ASCII delimiters under Unicode
// compatibility mapping, so an address could change its meaning after the check; full-width
// letters only turn into letters and are accepted.
INSTANTIATE_TEST_SUITE_P(
    Addresses, PlainAddressTest,
    ::testing::Values(AddressCase{"Simple", "taro@example.jp", true},
                      AddressCase{"PlusAndDots", "first.last+tag@mail.example.co.jp", true},
                      AddressCase{"InternationalDomain", "user@例え.jp", true},
                      AddressCase{"Empty", "", false},
                      AddressCase{"NoAt", "taro.example.jp", false},
                      AddressCase{"TwoAts", "a@b@c", false},
                      AddressCase{"NothingAfterAt", "taro@", false},
                      AddressCase{"CrLfInjection", "a@b.example\r\nBcc: evil@x.example", false},
                      AddressCase{"Comma", "a@b.example,c@d.example", false},
                      AddressCase{"AngleBrackets", "<a@b.example>", false},
                      AddressCase{"Space", "a b@c.example", false},
                      AddressCase{"LeadingDashLooksLikeOption", "-oQ/tmp@x.example", false},
                      AddressCase{"MailtoUriLookalike", "mailto:a@b.example", false},
                      AddressCase{"InvalidUtf8", "\xFF@b.example", false},
                      AddressCase{"FullWidthCommaInDomain", "victim@，evil@example.org", false},
                      AddressCase{"FullWidthCommaOnly", "m@，_o_", false},
                      AddressCase{"FullWidthAngleBracket", "a@b.example＞", false},
                      AddressCase{"FullWidthAt", "a＠b@c.example", false},
                      AddressCase{"FullWidthLettersInDomain", "user@ｅｘａｍｐｌｅ.jp", true},
                      AddressCase{"DoubleDot", "a..b@example.com", false},
                      AddressCase{"DotAtTheEnd", "a.@example.com", false},
                      AddressCase{"Longest", kLongest.c_str(), true},
                      AddressCase{"OneByteTooLong", kTooLong.c_str(), false}),
    [](const auto& info) { return std::string(info.param.Label); });

struct NameCase {
    const char* Label;
    const char* Path;
    // May be null or empty, and in both cases the name comes from Path.
    const char* FileName;
    const char* Expected;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.Label;
}

class AttachmentNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(AttachmentNameTest, IsAPlainFileName) {
    EXPECT_EQ(AttachmentName(GetParam().Path, GetParam().FileName), GetParam().Expected);
}

// Only the forward slash separates folders: "../../etc/passwd" gives "passwd", while "a\b.jpg"
// stays whole. A name of ".." leaves nothing usable and falls back to the path's name. Each
// control character becomes one space, so a carriage return and line feed give two.
INSTANTIATE_TEST_SUITE_P(
    Names, AttachmentNameTest,
    ::testing::Values(
        NameCase{"GivenName", "/p/IMG_0001[1].jpg", "旅行.jpg", "旅行.jpg"},
        NameCase{"NullUsesPathName", "/p/IMG_0001[1].jpg", nullptr, "IMG_0001[1].jpg"},
        NameCase{"EmptyUsesPathName", "/p/a.jpg", "", "a.jpg"},
        NameCase{"FoldersAreStripped", "/p/a.jpg", "../../etc/passwd", "passwd"},
        NameCase{"BackslashesAreKept", "/p/a.jpg", "a\\b.jpg", "a\\b.jpg"},
        NameCase{"BackslashesOfThePathAreKept", "/p/x\\y.jpg", nullptr, "x\\y.jpg"},
        NameCase{"DotDotFallsBack", "/p/a.jpg", "..", "a.jpg"},
        NameCase{"ControlCharactersBecomeSpaces", "/p/a.jpg", "x\r\ny.jpg", "x  y.jpg"}),
    [](const auto& info) { return std::string(info.param.Label); });

TEST(MailRequestText, HeaderTextCannotStartANewHeaderAndBodyGetsLineFeeds) {
    // The line break turns into two spaces, which leaves the rest as harmless text within the same
    // header.
    EXPECT_EQ(HeaderText("件名\r\nBcc: evil@x.example"), "件名  Bcc: evil@x.example");
    // A byte that is not valid UTF-8 is replaced by U+FFFD, written here as its three bytes.
    EXPECT_EQ(HeaderText("ok\xFF"), "ok\xEF\xBF\xBD");
    // A CR LF pair counts as one line break, and a lone CR as one too.
    EXPECT_EQ(BodyText("a\r\nb\rc\nd"), "a\nb\nc\nd");
    // The address field wins and loses its SMTP: prefix. When it is empty the name is used if it
    // is itself an address; "Taro" is not, so the result is empty.
    EXPECT_EQ(RecipientAddress("x", "SMTP:taro@example.jp"), "taro@example.jp");
    EXPECT_EQ(RecipientAddress("taro@example.jp", ""), "taro@example.jp");
    EXPECT_EQ(RecipientAddress("Taro", nullptr), "");
}

class MailRequestCodes : public mapitest::ProviderFixture {};

TEST_F(MailRequestCodes, RejectsBadRecipientsAndMissingFilesWithTheirCodes) {
    mapitest::WriteAll(Path("a.jpg"), "jpeg");
    // The fixture has already created the tmp folder, so that path exists without being a regular
    // file. Nothing creates gone.jpg.
    std::string present = Path("a.jpg"), missing = Path("gone.jpg"), folder = Path("tmp");
    struct Row {
        const char* Label;
        MapiRecipDesc Recipient;
        // Held as a std::string because the file descriptor below needs a mutable char pointer to
        // it.
        std::string File;
        ULONG Code;
    };
    // Each failing row has a single fault, so the code can be traced to it: for instance, the
    // recipient rows all name the file that exists.
    std::vector<Row> rows = {
        {"Valid",
         {0, MAPI_TO, (char*)"Taro", (char*)"taro@example.jp", 0, nullptr},
         present,
         SUCCESS_SUCCESS},
        {"OriginatorClass",
         {0, MAPI_ORIG, (char*)"T", (char*)"t@example.jp", 0, nullptr},
         present,
         MAPI_E_BAD_RECIPTYPE},
        {"NoAddress",
         {0, MAPI_CC, (char*)"Taro", nullptr, 0, nullptr},
         present,
         MAPI_E_UNKNOWN_RECIPIENT},
        {"InjectedAddress",
         {0, MAPI_TO, (char*)"T", (char*)"t@x.example\nBcc: y@z.example", 0, nullptr},
         present,
         MAPI_E_INVALID_RECIPS},
        {"MissingFile",
         {0, MAPI_TO, (char*)"T", (char*)"t@example.jp", 0, nullptr},
         missing,
         MAPI_E_ATTACHMENT_NOT_FOUND},
        {"FolderIsNoAttachment",
         {0, MAPI_TO, (char*)"T", (char*)"t@example.jp", 0, nullptr},
         folder,
         MAPI_E_ATTACHMENT_NOT_FOUND},
    };
    // Taken by non-const reference, since the message points straight at the row's recipient and
    // path.
    for (Row& row : rows) {
        MapiFileDesc file{0, 0, static_cast<ULONG>(-1), row.File.data(), nullptr, nullptr};
        MapiMessage message{};
        message.nRecipCount = 1;
        message.lpRecips = &row.Recipient;
        message.nFileCount = 1;
        message.lpFiles = &file;
        // A new request for each row keeps recipients and files of earlier rows out of the result.
        MailRequest request;
        EXPECT_EQ(ReadMailRequest(&message, request), row.Code) << row.Label;
    }
    MailRequest request;
    // A null message has to be answered with a code rather than read.
    EXPECT_EQ(ReadMailRequest(nullptr, request), static_cast<ULONG>(MAPI_E_INVALID_MESSAGE));
}

} // namespace

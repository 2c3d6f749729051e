// vCard reading, one row per kind of file that mail programs and phones
// write. The cards are written by hand in the forms those exports take.
#include "vcard/VCardReader.h"

#include "TempDir.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>

namespace {

using qsvcard::ParseVCards;
using qsvcard::VCardContact;

// One contact as the parser should return it. The address lists are compared whole, so their order
// counts as well as their contents.
struct Expected {
    std::string Name;
    std::vector<std::string> Emails;
};

// A row of the table. Label becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores. An empty Contacts means that the data must give no contact at
// all.
struct VCardCase {
    const char* Label;
    std::string Data;
    std::vector<Expected> Contacts;
};

// Puts a carriage return before each line feed, so the input must have bare line feeds: a CRLF
// already there would get a second carriage return. Rows that don't go through here test plain LF
// line ends.
std::string Crlf(std::string s) {
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// "山田 太郎" in Shift_JIS, quoted-printable, as a Japanese 2.1 export writes it.
const std::string kSjisQp = "=8ER=93c =91=BE=98Y";

// The rows also fix the order of addresses and the choice of name. Preferred addresses come first:
// PREF=1, then PREF=2, then the one without PREF, although the file lists them as none, 2, 1. The
// name is FN; without it, N is used, and without both, the first part of ORG. N:Doe;Jane gives
// "Jane Doe", but a Japanese N keeps the family name in front.
std::vector<VCardCase> Cases() {
    return {
        {"Version21ShiftJisQuotedPrintable",
         Crlf("BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8ER=93c;="
              "91=BE=98Y\n"
              "FN;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:" +
              kSjisQp +
              "\n"
              "EMAIL;PREF;INTERNET:taro@example.jp\nEND:VCARD\n"),
         {{"山田 太郎", {"taro@example.jp"}}}},
        {"Version21SoftLineBreakAndBareParameters",
         Crlf("BEGIN:VCARD\nVERSION:2.1\nFN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=E9=88=B4=E6="
              "9C=A8 =\n"
              "=E8=8A=B1=E5=AD=90\nEMAIL;INTERNET:hanako@example.jp\nEMAIL;INTERNET;PREF:hanako@"
              "work.example\n"
              "END:VCARD\n"),
         {{"鈴木 花子", {"hanako@work.example", "hanako@example.jp"}}}},
        {"Version30GroupsEscapesAndFolding",
         Crlf("BEGIN:VCARD\nVERSION:3.0\nN:Appleseed;John;;;\nFN:John Appleseed\\, Jr.\n"
              "item1.EMAIL;type=INTERNET;type=HOME:john@home.example\n"
              "item2.EMAIL;type=INTERNET;type=WORK;type=pref:jo\n hn@work.example\n"
              "item1.X-ABLabel:_$!<Home>!$_\nEND:VCARD\n"),
         {{"John Appleseed, Jr.", {"john@work.example", "john@home.example"}}}},
        {"Version30NameFromStructuredName",
         "BEGIN:VCARD\nVERSION:3.0\nN:Doe;Jane;Q.;Dr.;\nEMAIL;TYPE=INTERNET:jane@example.org\nEND:"
         "VCARD\n",
         {{"Jane Doe", {"jane@example.org"}}}},
        {"JapaneseStructuredNameFamilyFirst",
         "BEGIN:VCARD\nVERSION:3.0\nN:佐藤;次郎;;;\nEMAIL:jiro@example.jp\nEND:VCARD\n",
         {{"佐藤 次郎", {"jiro@example.jp"}}}},
        {"Version40PrefParameterAndQuotedValues",
         "BEGIN:VCARD\nVERSION:4.0\nFN:Ana; \"Bee\"\nEMAIL;TYPE=home:ana@home.example\n"
         "EMAIL;PREF=2:ana@second.example\nEMAIL;TYPE=\"work,voice\";PREF=1:ana@work.example\nEND:"
         "VCARD\n",
         {{"Ana; \"Bee\"", {"ana@work.example", "ana@second.example", "ana@home.example"}}}},
        {"SeveralCardsBomLowerCaseAndNoEmail",
         "\xEF\xBB\xBF"
         "begin:vcard\nversion:3.0\nfn:Only Phone\ntel:+81 3 0000 0000\nend:vcard\n"
         "BEGIN:VCARD\nVERSION:3.0\nORG:Example Ltd.;Sales\nEMAIL:sales@example.com\nEND:VCARD\n",
         {{"Only Phone", {}}, {"Example Ltd.", {"sales@example.com"}}}},
        {"NestedAgentCardIsNotAContact",
         Crlf("BEGIN:VCARD\nVERSION:2.1\nFN:Boss\nEMAIL:boss@example.com\nAGENT:\nBEGIN:"
              "VCARD\nVERSION:2.1\n"
              "FN:Assistant\nEMAIL:assistant@example.com\nEND:VCARD\nEND:VCARD\n"),
         {{"Boss", {"boss@example.com"}}}},
        {"UnlabelledShiftJisIsRead",
         "BEGIN:VCARD\nVERSION:2.1\nFN:\x8E\x52\x93\x63\nEMAIL:y@example.jp\nEND:VCARD\n",
         {{"山田", {"y@example.jp"}}}},
        {"MailtoValueNewlineEscapeAndBrokenAddress",
         "BEGIN:VCARD\nVERSION:4.0\nFN:Line\\nBreak\nEMAIL:mailto:lb@example.com\nEMAIL:l "
         "b@example.com\n"
         "END:VCARD\n",
         {{"Line Break", {"lb@example.com"}}}},
        {"TruncatedCardIsDropped",
         "BEGIN:VCARD\nVERSION:3.0\nFN:Half\nEMAIL:half@example.com\n",
         {}},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// VCardCase. Without it, a failure would print the raw bytes of the struct.
void PrintTo(const VCardCase& c, std::ostream* os) {
    *os << c.Label;
}

class VCardReaderTest : public ::testing::TestWithParam<VCardCase> {};

TEST_P(VCardReaderTest, ReadsNamesAndAddresses) {
    const VCardCase& c = GetParam();
    std::vector<VCardContact> contacts = ParseVCards(c.Data);
    // An assertion, not an expectation: with a different count the loop below could index past the
    // end of the expected contacts.
    ASSERT_EQ(contacts.size(), c.Contacts.size());
    for (size_t i = 0; i < contacts.size(); ++i) {
        EXPECT_EQ(contacts[i].Name, c.Contacts[i].Name) << "contact " << i;
        EXPECT_EQ(contacts[i].Emails, c.Contacts[i].Emails) << "contact " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, VCardReaderTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.Label); });

// Damaged files: every prefix of every case, and random byte changes, must
// read without faults (the sanitizer build watches) and give valid UTF-8.
TEST(VCardReaderDamage, TruncatedAndCorruptedFilesAreReadSafely) {
    // The fixed seed gives the same damage on every run, so a failure can be repeated. Adding or
    // changing a case shifts the random numbers for those after it.
    std::mt19937 generator(7);
    for (const VCardCase& c : Cases()) {
        // Runs from the empty string up to the complete file, so cuts also fall inside escapes,
        // multi-byte characters and the byte order mark. The results are dropped; only reading
        // without a fault matters here.
        for (size_t n = 0; n <= c.Data.size(); ++n)
            ParseVCards(std::string_view(c.Data).substr(0, n));
        for (int round = 0; round < 200; ++round) {
            // Each round starts from a fresh copy, so at most four bytes differ from the case;
            // fewer when positions repeat.
            std::string data = c.Data;
            for (int k = 0; k < 4; ++k) {
                size_t at = generator() % data.size();
                const char specials[] = {'=', ';', ':', '\\', '"', '\n', ' ', '\x80', ','};
                // About half the changes put in a character that vCard syntax gives a meaning, or
                // a stray 0x80, to reach the parser's branches more often than arbitrary bytes
                // would. The array has no terminating zero, so sizeof is exactly the number of
                // choices.
                data[at] = (generator() % 2) ? specials[generator() % sizeof specials]
                                             : static_cast<char>(generator());
            }
            for (const VCardContact& contact : ParseVCards(data)) {
                // With an explicit length, g_utf8_validate also refuses a zero byte inside the
                // text, so a NUL put in by the damage must not reach a name or an address.
                EXPECT_TRUE(g_utf8_validate(contact.Name.data(),
                                            static_cast<gssize>(contact.Name.size()), nullptr));
                for (const std::string& e : contact.Emails)
                    EXPECT_TRUE(g_utf8_validate(e.data(), static_cast<gssize>(e.size()), nullptr));
            }
        }
    }
}

TEST(VCardReaderCategories, ListsEachCategoryOnce) {
    auto contacts = ParseVCards("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\n"
                                "CATEGORIES:家族, 友人 ,,Work\\, Team\r\n"
                                "item1.CATEGORIES:Golf\r\nEND:VCARD\r\n"
                                "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:B\r\nEND:VCARD\r\n");
    ASSERT_EQ(contacts.size(), 2u);
    // Commas separate the entries, the spaces around them are trimmed and the empty entry between
    // ",," is dropped. The escaped comma stays in its value, giving "Work, Team". The grouped
    // second line adds to the same list instead of replacing it.
    EXPECT_EQ(contacts[0].Categories,
              (std::vector<std::string>{"家族", "友人", "Work, Team", "Golf"}));
    EXPECT_TRUE(contacts[1].Categories.empty());
}

TEST(VCardReaderUtf16, ReadsLittleEndianWithByteOrderMark) {
    std::string utf8 =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Wide\r\nEMAIL:w@example.com\r\nEND:VCARD\r\n";
    std::string utf16 = "\xFF\xFE";
    // Adding a zero high byte after each character is correct UTF-16LE only because the text is
    // pure ASCII: "B" becomes 42 00.
    for (char c : utf8) {
        utf16 += c;
        // Appended as a char so that the zero counts in the string's length; appending it as a C
        // string would add nothing.
        utf16 += '\0';
    }
    auto contacts = ParseVCards(utf16);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].Emails, std::vector<std::string>{"w@example.com"});
}

class VCardFolderTest : public ::testing::Test {
protected:
    std::string Path(const std::string& relative) const { return m_dir / relative; }
    // Creates the parent folders first, as book/sub does not exist yet. The mode is set after
    // writing, so even a file with mode 0000 gets its contents.
    static void WriteAll(const std::string& path, const std::string& data, mode_t mode = 0644) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        TempDir::WriteBytes(path, data);
        ::chmod(path.c_str(), mode);
    }

    TempDir m_dir;
};

// The order is by path and not by contact name: book/b.vcf sorts before book/sub/a.VCF, so B comes
// first. The upper-case extension counts as a card file, while notes.txt is skipped although it
// holds a card.
TEST_F(VCardFolderTest, ReadsEveryCardFileBelowAFolderInPathOrder) {
    WriteAll(Path("book/b.vcf"), "BEGIN:VCARD\nVERSION:3.0\nFN:B\nEMAIL:b@x.example\nEND:VCARD\n");
    WriteAll(Path("book/sub/a.VCF"),
             "BEGIN:VCARD\nVERSION:3.0\nFN:A\nEMAIL:a@x.example\nEND:VCARD\n");
    WriteAll(Path("book/notes.txt"), "BEGIN:VCARD\nFN:Not read\nEND:VCARD\n");
    std::vector<VCardContact> contacts;
    ASSERT_TRUE(qsvcard::LoadVCardContacts(Path("book"), contacts));
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[0].Name, "B");
    EXPECT_EQ(contacts[1].Name, "A");
}

TEST_F(VCardFolderTest, MissingOrUnreadableSourceFails) {
    std::vector<VCardContact> contacts;
    EXPECT_FALSE(qsvcard::LoadVCardContacts(Path("nothing.vcf"), contacts));
    // Root reads any file whatever its mode; this process's memory file,
    // whose reads fail at offset 0, stands in for an unreadable one then.
    std::string unreadable = geteuid() == 0 ? std::string("/proc/self/mem") : Path("locked.vcf");
    // As root, nothing may be written here, since the path then names the process's own memory.
    if (geteuid() != 0)
        WriteAll(unreadable, "BEGIN:VCARD\nFN:X\nEND:VCARD\n", 0000);
    EXPECT_FALSE(qsvcard::LoadVCardContacts(unreadable, contacts));
}

} // namespace

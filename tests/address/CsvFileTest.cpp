/*
 * Pins down how address book rows turn into text and back. Tables of rows check the parser and the
 * formatter separately, then files in a temporary folder check them together with the file layer.
 * Written files are compared as raw bytes or read back, and rows that are read are compared field
 * by field. Parse and Fields convert between CStringArray and standard containers, so a case can
 * be written as a plain list.
 */
#include "address/CsvFile.h"
#include "TempDir.h"
#include "WinBase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace {
std::vector<std::string> Parse(const std::string& line) {
    CStringArray fields;
    CCsvFile::ParseLine(line, fields);
    std::vector<std::string> out;
    for (const CString& f : fields)
        out.push_back(f.GetString());
    return out;
}

CStringArray Fields(std::initializer_list<const char*> list) {
    CStringArray a;
    for (const char* s : list)
        a.Add(s);
    return a;
}
} // namespace

struct ParseRow {
    const char* name;
    std::string line;
    std::vector<std::string> fields;
};

TEST(CsvFile, ParsesRowsAsTheAddressBookWritesThem) {
    // A comma ends a field but does not open one after it: "a ,b," gives two fields and "," gives
    // one empty field, while a quoted empty field at the line end still counts, so x,"" gives two.
    // Blanks and tabs are cut at the end of an unquoted field but kept at its start. A quote is
    // special only as the first character of a field; in a"b it is ordinary text.
    const ParseRow rows[] = {
        {"quoted comma, doubled quote, plain",
         "\"a,b\",\"say \"\"hi\"\"\",plain",
         {"a,b", "say \"hi\"", "plain"}},
        {"trailing blank and final comma", "a ,b,", {"a", "b"}},
        {"empty line", "", {}},
        {"empty middle field", "a,,c", {"a", "", "c"}},
        {"leading blank kept", "  a,\tb\t", {"  a", "\tb"}},
        {"text after closing quote", "\"ab\"cd,e", {"abcd", "e"}},
        {"quote inside unquoted text", "a\"b,c", {"a\"b", "c"}},
        {"unclosed quote runs to the end", "\"a,b", {"a,b"}},
        {"closing quote at line end", "x,\"\"", {"x", ""}},
        {"japanese", "山田 太郎,taro@example.jp,友人", {"山田 太郎", "taro@example.jp", "友人"}},
        {"lone comma", ",", {""}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Parse(r.line), r.fields) << r.name;
}

struct FormatRow {
    const char* name;
    std::vector<const char*> fields;
    bool quoteAll;
    std::string line;
};

TEST(CsvFile, FormatsRowsWithoutControlCharacters) {
    // Tabs, carriage returns and line feeds vanish without leaving a blank, so na<tab>me becomes
    // name. Quotes are doubled even when the field itself is not quoted. The two bytes of the cut
    // character form one unfinished sequence and give a single blank. The line ends in a bare line
    // feed here.
    const FormatRow rows[] = {
        {"quote all", {"na\tme", "a@x", ""}, true, "\"name\",\"a@x\",\"\"\n"},
        {"plain", {"a", "b\"c"}, false, "a,b\"\"c\n"},
        {"cut character", {"ab\xE5\x86", "x"}, false, "ab ,x\n"},
        {"line breaks dropped", {"a\r\nb"}, true, "\"ab\"\n"},
    };
    for (const auto& r : rows) {
        CStringArray fields;
        for (const char* f : r.fields)
            fields.Add(f);
        EXPECT_EQ(CCsvFile::FormatLine(fields, r.quoteAll), r.line) << r.name;
    }
}

TEST(CsvFile, RoundTripsThroughTheFileWithCrLf) {
    TempDir dir;
    std::string path = dir / "AddressBook.csv";
    {
        CCsvFile f;
        // modeNoTruncate would keep the content of an existing file; in this fresh folder the file
        // starts empty. With typeText the line feed from the formatter reaches the disk as CR LF,
        // which the byte comparison below expects.
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite |
                                             CFile::modeNoTruncate | CFile::shareExclusive |
                                             CFile::typeText));
        f.m_quoteAll = true;
        f.WriteRow(Fields({"山田, 太郎", "taro@example.jp", "友人"}));
        f.WriteRow(Fields({"b", "b@x", ""}));
        f.Close();
    }
    EXPECT_EQ(TempDir::ReadBytes(path),
              "\"山田, 太郎\",\"taro@example.jp\",\"友人\"\r\n\"b\",\"b@x\",\"\"\r\n");
    CCsvFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    CStringArray row;
    ASSERT_TRUE(f.ReadRow(row));
    ASSERT_EQ(row.GetSize(), 3);
    EXPECT_EQ(row[0], "山田, 太郎");
    ASSERT_TRUE(f.ReadRow(row));
    EXPECT_EQ(row[2], "");
    // The CR LF that ends the last row must not be taken as the start of another, empty row.
    EXPECT_FALSE(f.ReadRow(row));
}

// The whole book in one replacement: the same bytes as row by row, the old file's mode kept, and
// a file another open holds exclusively left as it was.
TEST(CsvFile, SaveRowsReplacesTheWholeFileOrLeavesIt) {
    TempDir dir;
    const std::string path = dir / "AddressBook.csv";
    TempDir::WriteBytes(path, "old\r\n");
    // Owner-only access differs from the usual mode of a new file, so finding 0600 after the save
    // shows that the mode was carried over to the replacement.
    chmod(path.c_str(), 0600);
    const std::vector<CStringArray> rows = {Fields({"山田, 太郎", "taro@example.jp", "友人"}),
                                            Fields({"b", "b@x", ""})};
    ASSERT_TRUE(CCsvFile::SaveRows(path.c_str(), rows, true));
    EXPECT_EQ(TempDir::ReadBytes(path),
              "\"山田, 太郎\",\"taro@example.jp\",\"友人\"\r\n\"b\",\"b@x\",\"\"\r\n");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string before = TempDir::ReadBytes(path);
    // The hold lasts until the end of the test, so both the failed save and the comparison after
    // it happen while the file is locked.
    CFile hold;
    ASSERT_TRUE(hold.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive));
    EXPECT_FALSE(CCsvFile::SaveRows(path.c_str(), {Fields({"c", "c@x", ""})}, true));
    // Checked directly after the save, because a later call could overwrite the thread's last
    // error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(TempDir::ReadBytes(path), before);
}

TEST(CsvFile, ReadsAWindowsJapaneseFile) {
    TempDir dir;
    std::string path = dir / "AddressBook.csv";
    // 山田,yamada@x,友人 in code page 932.
    TempDir::WriteBytes(path, "\x8eR\x93\x63,yamada@x,\x97\x46\x90\x6c\r\n");
    CCsvFile f;
    // The open names no code page, so the reader has to choose it from the content. The first
    // byte, 0x8e, can only continue a UTF-8 character, never start one, which rules out UTF-8 for
    // this file.
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    CStringArray row;
    ASSERT_TRUE(f.ReadRow(row));
    ASSERT_EQ(row.GetSize(), 3);
    EXPECT_EQ(row[0], "山田");
    EXPECT_EQ(row[2], "友人");
}

// A field with broken UTF-8 never splits its row and never turns the file into one that
// is read as code page 932: each broken byte becomes a blank, whole characters stay.
TEST(CsvFile, BrokenUtf8NeverBreaksTheLineOrTheFile) {
    // A lead byte must not swallow the character after it. In the first row 0xE3 becomes a blank
    // and the line feed is then dropped by itself, giving "a b"; in the second the quote is still
    // doubled, and in the third the comma stays inside the quotes. The encoded surrogate is no
    // valid sequence at any length, so its three bytes give three blanks.
    const FormatRow rows[] = {
        {"lead byte then line feed", {"a\xE3\nb", "x"}, false, "a b,x\n"},
        {"lead byte then quote", {"\xC3\"", "x"}, true, "\" \"\"\",\"x\"\n"},
        {"lead byte then comma", {"\xF0,写"}, true, "\" ,写\"\n"},
        {"stray continuation byte", {"\x80名"}, false, " 名\n"},
        {"surrogate", {"\xED\xA0\x80z"}, false, "   z\n"},
    };
    TempDir dir;
    for (const auto& r : rows) {
        CStringArray fields;
        for (const char* f : r.fields)
            fields.Add(f);
        const std::string line = CCsvFile::FormatLine(fields, r.quoteAll);
        EXPECT_EQ(line, r.line) << r.name;
        // Written and read back: one row with as many fields, in a UTF-8 file.
        std::string path = dir / "book.csv";
        {
            CCsvFile f;
            // Each case reuses the same path, and modeCreate without modeNoTruncate empties the
            // file first. Rows left from the previous case would make the last ReadRow below
            // succeed.
            ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
            f.m_quoteAll = r.quoteAll;
            f.WriteRow(fields);
            // This valid row is the witness: it reads back as 写真 only if the damaged row before it
            // neither ran on into this line nor changed the encoding chosen for the file.
            f.WriteRow(Fields({"写真", "y"}));
            f.Close();
        }
        CCsvFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead));
        CStringArray row;
        ASSERT_TRUE(f.ReadRow(row)) << r.name;
        EXPECT_EQ(row.GetSize(), fields.GetSize()) << r.name;
        ASSERT_TRUE(f.ReadRow(row)) << r.name;
        EXPECT_EQ(row[0], "写真") << r.name << ": not read as UTF-8";
        EXPECT_FALSE(f.ReadRow(row)) << r.name;
    }
}

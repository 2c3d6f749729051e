#include "address/CsvFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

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
    EXPECT_FALSE(f.ReadRow(row));
}

TEST(CsvFile, ReadsAWindowsJapaneseFile) {
    TempDir dir;
    std::string path = dir / "AddressBook.csv";
    // 山田,yamada@x,友人 in code page 932.
    TempDir::WriteBytes(path, "\x8eR\x93\x63,yamada@x,\x97\x46\x90\x6c\r\n");
    CCsvFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    CStringArray row;
    ASSERT_TRUE(f.ReadRow(row));
    ASSERT_EQ(row.GetSize(), 3);
    EXPECT_EQ(row[0], "山田");
    EXPECT_EQ(row[2], "友人");
}

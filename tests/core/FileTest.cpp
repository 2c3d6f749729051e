#include "File.h"
#include "Archive.h"
#include "TempDir.h"

#include <gtest/gtest.h>

TEST(StdioFile, TextModeTranslatesLineEnds) {
    TempDir dir;
    std::string path = dir / "t.txt";
    {
        CStdioFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        f.WriteString("one\ntwo\r\n\nlast");
        f.Close();
    }
    EXPECT_EQ(TempDir::ReadBytes(path), "one\r\ntwo\r\r\n\r\nlast");
    CStdioFile f(path.c_str(), CFile::modeRead | CFile::typeText);
    CString line;
    std::vector<std::string> lines;
    while (f.ReadString(line))
        lines.push_back(line.GetString());
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two\r", "", "last"}));
}

TEST(StdioFile, ReadsLinesLongerThanItsBuffer) {
    TempDir dir;
    std::string path = dir / "long.txt";
    std::string longLine(100000, 'a');
    TempDir::WriteBytes(path, longLine + "\r\nb");
    CStdioFile f(path.c_str(), CFile::modeRead);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line.GetLength(), 100000);
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "b");
    EXPECT_FALSE(f.ReadString(line));
}

TEST(File, ExclusiveOpenIsASharingViolationAndNeverTruncates) {
    TempDir dir;
    std::string path = dir / "x.csv";
    TempDir::WriteBytes(path, "keep");
    CStdioFile holder;
    ASSERT_TRUE(holder.Open(path.c_str(), CFile::modeReadWrite | CFile::modeCreate |
                                              CFile::modeNoTruncate | CFile::shareExclusive));
    CFile other;
    CFileException error;
    EXPECT_FALSE(other.Open(path.c_str(),
                            CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error));
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    EXPECT_EQ(TempDir::ReadBytes(path), "keep");
    EXPECT_FALSE(other.Open((dir / "none").c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_THROW(CFile((dir / "none").c_str(), CFile::modeRead), CFileException);
}

struct PrefixRow {
    size_t length;
    std::string prefix;
};

TEST(Archive, StringLengthPrefixesMatchTheStoredFormat) {
    const PrefixRow rows[] = {
        {0, std::string("\x00", 1)},
        {254, "\xFE"},
        {255, std::string("\xFF\xFF\x00", 3)},
        {300, std::string("\xFF\x2C\x01", 3)},
        {65533, std::string("\xFF\xFD\xFF", 3)},
        {65534, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
        {70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)},
    };
    TempDir dir;
    for (const auto& r : rows) {
        std::string path = dir / "s.bin";
        CString text(std::string(r.length, 'q'));
        {
            CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&f, CArchive::store);
            ar << text;
            ar.Close();
        }
        std::string bytes = TempDir::ReadBytes(path);
        EXPECT_EQ(bytes.substr(0, r.prefix.size()), r.prefix) << r.length;
        EXPECT_EQ(bytes.size(), r.prefix.size() + r.length);
        CFile f(path.c_str(), CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        CString back;
        ar >> back;
        EXPECT_EQ(back, text) << r.length;
    }
}

TEST(Archive, ReadsWideStringsAndRejectsImpossibleLengths) {
    TempDir dir;
    std::string path = dir / "w.bin";
    struct Row {
        const char* name;
        std::string bytes;
        bool ok;
        const char* text;
    } rows[] = {
        {"wide", std::string("\xFF\xFE\xFF\x02\x42\x30\x61\x00", 8), true, "あa"},
        {"wide long prefix", std::string("\xFF\xFE\xFF\xFF\x01\x00\x41\x00", 8), true, "A"},
        {"eight-byte length",
         std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01\x00\x00\x00\x00\x00\x00\x00z", 16), true,
         "z"},
        {"length past the end", std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7) + "abc", false, ""},
        {"length over 2 GiB",
         std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x01\x00\x00\x00", 15), false,
         ""},
        {"cut prefix", std::string("\xFF\x10", 2), false, ""},
        {"empty file", "", false, ""},
    };
    for (const auto& r : rows) {
        TempDir::WriteBytes(path, r.bytes);
        CFile f(path.c_str(), CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        CString s;
        if (r.ok) {
            ar >> s;
            EXPECT_EQ(s, r.text) << r.name;
        } else {
            EXPECT_THROW(ar >> s, CArchiveException) << r.name;
        }
    }
}

#include "Profile.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <string>

namespace {
std::string Read(const std::string& file, const char* section, const char* key,
                 const char* def = "", DWORD size = 256) {
    char buffer[1024];
    DWORD n = GetPrivateProfileString(section, key, def, buffer, size, file.c_str());
    return std::string(buffer, n);
}
} // namespace

TEST(Profile, ReadsWithWindowsSemantics) {
    TempDir dir;
    std::string ini = dir / "a.ini";
    TempDir::WriteBytes(ini, "; comment\r\n[Setup]\r\n  Width = 1 \r\nName=\"  quoted  \"\r\n"
                             "Empty=\r\n[setup2]\r\nWidth=9\r\n[ Other ]\r\nX=-12abc\r\nY=abc\r\n");
    struct Row {
        const char* section;
        const char* key;
        const char* expected;
    } rows[] = {
        {"Setup", "Width", "1"},  {"SETUP", "WIDTH", "1"},     {"Setup", "Name", "  quoted  "},
        {"Setup", "Empty", ""},   {"Setup", "Missing", "def"}, {"Nothing", "Width", "def"},
        {"Other", "X", "-12abc"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Read(ini, r.section, r.key, "def"), r.expected) << r.section << "/" << r.key;
    EXPECT_EQ(GetPrivateProfileInt("Other", "X", 5, ini.c_str()), static_cast<UINT>(-12));
    EXPECT_EQ(GetPrivateProfileInt("Other", "Y", 5, ini.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileInt("Other", "Z", 5, ini.c_str()), 5u);
    EXPECT_EQ(GetPrivateProfileInt("Setup", "Empty", 5, ini.c_str()), 5u);
    EXPECT_EQ(GetPrivateProfileInt("Setup", "Width", 5, (dir / "missing.ini").c_str()), 5u);
    EXPECT_EQ(Read(ini, "Setup", "Name", "", 5), "  qu"); // at most size - 1 characters
    EXPECT_EQ(Read(ini, "Setup", "Missing", "trailing   "), "trailing");
    EXPECT_EQ(Read(ini, "Setup", nullptr), std::string("Width\0Name\0Empty\0", 17));
    EXPECT_EQ(Read(ini, nullptr, nullptr), std::string("Setup\0setup2\0Other\0", 19));
}

TEST(Profile, WritesUpdateTheFileAtOnceByteExact) {
    TempDir dir;
    std::string ini = dir / "b.ini";
    WritePrivateProfileString("Setup", "Width", "1", ini.c_str());
    WritePrivateProfileString("Setup", "Quality", "7", ini.c_str());
    WritePrivateProfileString("Signature", "Line1", "'abc", ini.c_str());
    WritePrivateProfileString("SETUP", "width", "0", ini.c_str());
    EXPECT_EQ(TempDir::ReadBytes(ini),
              "[Setup]\r\nwidth=0\r\nQuality=7\r\n[Signature]\r\nLine1='abc\r\n");
    WritePrivateProfileString("Setup", "Quality", nullptr, ini.c_str());   // delete a key
    WritePrivateProfileString("Signature", nullptr, nullptr, ini.c_str()); // delete a section
    EXPECT_EQ(TempDir::ReadBytes(ini), "[Setup]\r\nwidth=0\r\n");
    // A value cannot break out of its line.
    WritePrivateProfileString("Setup", "Folder", "a\r\n[Evil]\nX=1", ini.c_str());
    EXPECT_EQ(Read(ini, "Evil", "X", "none"), "none");
    EXPECT_EQ(Read(ini, "Setup", "Folder"), "a  [Evil] X=1");
}

TEST(Profile, KeepsCommentsAndReadsWindowsJapaneseFiles) {
    TempDir dir;
    std::string ini = dir / "c.ini";
    // Code page 932 bytes for 写真, as a file written on Windows holds them.
    TempDir::WriteBytes(ini, ";keep\r\n[NoteFont]\r\nName=\x8e\xca\x90\x5e\r\n");
    EXPECT_EQ(Read(ini, "NoteFont", "Name"), "写真");
    WritePrivateProfileString("NoteFont", "Height", "-17", ini.c_str());
    EXPECT_EQ(TempDir::ReadBytes(ini), ";keep\r\n[NoteFont]\r\nName=写真\r\nHeight=-17\r\n");
}

TEST(Profile, UnwritableFileFailsWithoutLosingIt) {
    TempDir dir;
    // A settings file whose folder cannot take new files (here: the "folder" is a file).
    TempDir::WriteBytes(dir / "notafolder", "x");
    std::string ini = dir / "notafolder/d.ini";
    EXPECT_FALSE(WritePrivateProfileString("Setup", "Width", "0", ini.c_str()));
    EXPECT_EQ(GetPrivateProfileInt("Setup", "Width", 7, ini.c_str()), 7u);
    EXPECT_EQ(TempDir::ReadBytes(dir / "notafolder"), "x");
}

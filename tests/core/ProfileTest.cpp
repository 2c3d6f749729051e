#include "Profile.h"
#include "File.h"
#include "TempDir.h"
#include "WinBase.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

// A section's key list names the lines that assign a value; a stray line of words (a note
// someone typed, a half-deleted entry) is no key. The returned size counts only the keys.
TEST(Profile, KeyListsLeaveOutLinesWithoutEquals) {
    TempDir dir;
    std::string ini = dir / "stray.ini";
    TempDir::WriteBytes(ini, "[Setup]\r\nstray words\r\nWidth=1\r\n  Name =  \r\nHeight\r\n"
                             "=orphan\r\n[Other]\r\nonly words\r\n");
    EXPECT_EQ(Read(ini, "Setup", nullptr), std::string("Width\0Name\0", 11));
    EXPECT_EQ(Read(ini, "Other", nullptr), "");
    EXPECT_EQ(Read(ini, nullptr, nullptr), std::string("Setup\0Other\0", 12));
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

// Lists into buffers of every size: nothing is written past the buffer, and a list that
// does not fit is cut to size - 2 bytes and ended by two NULs, as Windows does.
TEST(Profile, ListsFitAnyBufferAndAreCutAsWindowsCutsThem) {
    TempDir dir;
    std::string ini = dir / "lists.ini";
    TempDir::WriteBytes(ini, "[Setup]\r\nWidth=1\r\nQ=2\r\n[写真]\r\nX=1\r\n");
    struct Case {
        const char* section; // null: section names
        std::string full;    // the whole list without its final NUL
    } cases[] = {{nullptr, std::string("Setup\0写真\0", 13)},
                 {"Setup", std::string("Width\0Q\0", 8)}};
    for (const Case& c : cases) {
        for (DWORD size = 0; size <= c.full.size() + 3; ++size) {
            std::string buffer(size + 16, '#');
            DWORD n =
                GetPrivateProfileString(c.section, nullptr, "", buffer.data(), size, ini.c_str());
            SCOPED_TRACE(testing::Message()
                         << (c.section ? c.section : "(sections)") << " size " << size);
            EXPECT_EQ(buffer.substr(size), std::string(16, '#')) << "written past the buffer";
            if (size < 2)
                continue;
            if (c.full.size() + 1 <= size) {
                EXPECT_EQ(n, c.full.size());
                EXPECT_EQ(buffer.substr(0, n + 1), c.full + '\0');
            } else {
                EXPECT_EQ(n, size - 2);
                EXPECT_EQ(buffer[size - 1], '\0');
                EXPECT_EQ(buffer[size - 2], '\0');
                // What is kept is the start of the list, never half a character.
                std::string kept = buffer.substr(0, buffer.find('\0', 0) + 1);
                EXPECT_EQ(c.full.compare(0, kept.size() - 1, kept, 0, kept.size() - 1), 0);
            }
        }
    }
}

// Hand-edited or transferred files may end lines in CR alone; Windows reads them line by
// line all the same, and a write puts the key into the right section.
TEST(Profile, ReadsAndUpdatesFilesWithCarriageReturnLineEnds) {
    TempDir dir;
    std::string ini = dir / "cr.ini";
    TempDir::WriteBytes(ini, "[A]\rX=1\r[B]\rY=2\r\r\n[C]\nZ=3");
    EXPECT_EQ(Read(ini, "B", "Y"), "2");
    EXPECT_EQ(Read(ini, "C", "Z"), "3");
    EXPECT_EQ(Read(ini, nullptr, nullptr), std::string("A\0B\0C\0", 6));
    EXPECT_TRUE(WritePrivateProfileString("B", "W", "4", ini.c_str()));
    EXPECT_EQ(TempDir::ReadBytes(ini), "[A]\r\nX=1\r\n[B]\r\nY=2\r\nW=4\r\n\r\n[C]\r\nZ=3\r\n");
}

// Names asked for are trimmed like the names in the file: a name with blanks around it
// finds its entry, and a write neither adds a second section nor a second key.
TEST(Profile, TrimsSectionAndKeyNamesAsWindowsDoes) {
    TempDir dir;
    std::string ini = dir / "trim.ini";
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(WritePrivateProfileString("Setup ", " Width\t", "1", ini.c_str()));
        EXPECT_TRUE(WritePrivateProfileString(" Setup", "Width ", "2", ini.c_str()));
    }
    EXPECT_EQ(TempDir::ReadBytes(ini), "[Setup]\r\nWidth=2\r\n");
    EXPECT_EQ(Read(ini, "  Setup  ", " Width "), "2");
    EXPECT_EQ(GetPrivateProfileInt("Setup\t", "\tWidth", 0, ini.c_str()), 2u);
    EXPECT_EQ(Read(ini, " Setup ", nullptr), std::string("Width\0", 6));
    // A name cannot break out of its line either.
    EXPECT_TRUE(WritePrivateProfileString("Setup", "K\r\n[Evil]\nX", "v", ini.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("S\nX=1", "K", "v", ini.c_str()));
    EXPECT_EQ(Read(ini, "Evil", "X", "none"), "none");
    EXPECT_EQ(Read(ini, "S", "X", "none"), "none");
    EXPECT_EQ(Read(ini, "Setup", "K  [Evil] X"), "v");
    EXPECT_EQ(Read(ini, "S X=1", "K"), "v");
}

TEST(Profile, NumbersPastThirtyTwoBitsWrapLikeA32BitAccumulator) {
    TempDir dir;
    std::string ini = dir / "n.ini";
    TempDir::WriteBytes(ini, "[N]\r\na=4294967295\r\nb=4294967297\r\nc=-4294967297\r\n"
                             "d=99999999999999999999999\r\ne=+7x\r\nf=-0\r\n");
    struct Row {
        const char* key;
        UINT expected;
    } rows[] = {{"a", 0xFFFFFFFFu}, {"b", 1u}, {"c", 0xFFFFFFFFu},
                {"d", 4135583743u}, {"e", 7u}, {"f", 0u}};
    for (const Row& r : rows)
        EXPECT_EQ(GetPrivateProfileInt("N", r.key, 5, ini.c_str()), r.expected) << r.key;
}

TEST(Profile, DeletingWhatIsNotThereLeavesTheFileAlone) {
    TempDir dir;
    std::string missing = dir / "missing.ini";
    EXPECT_TRUE(WritePrivateProfileString("Setup", nullptr, nullptr, missing.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Setup", "Width", nullptr, missing.c_str()));
    EXPECT_FALSE(std::filesystem::exists(missing)) << "a delete created the file";
    std::string ini = dir / "e.ini";
    TempDir::WriteBytes(ini, "[A]\nX=1\n");
    EXPECT_TRUE(WritePrivateProfileString("B", nullptr, nullptr, ini.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("A", "Y", nullptr, ini.c_str()));
    EXPECT_EQ(TempDir::ReadBytes(ini), "[A]\nX=1\n") << "rewritten for nothing";
}

// A failed write says why, and an exclusive hold of the file is honoured.
TEST(Profile, WriteFailuresAreReportedAndExclusiveHoldsHonoured) {
    TempDir dir;
    TempDir::WriteBytes(dir / "notafolder", "x");
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", (dir / "notafolder/a.ini").c_str()));
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

    std::string ini = dir / "held.ini";
    TempDir::WriteBytes(ini, "[S]\r\nK=old\r\n");
    {
        CFile held(ini.c_str(), CFile::modeRead | CFile::shareExclusive);
        EXPECT_FALSE(WritePrivateProfileString("S", "K", "new", ini.c_str()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    EXPECT_EQ(Read(ini, "S", "K"), "old");
    EXPECT_TRUE(WritePrivateProfileString("S", "K", "new", ini.c_str()));
    EXPECT_EQ(Read(ini, "S", "K"), "new");
}

TEST(Profile, WriteBatchCommitsOnceAsOneReplacement) {
    TempDir dir;
    std::string ini = dir / "batch.ini";
    TempDir::WriteBytes(ini, ";keep\r\n[Signature]\r\nLine1=old\r\n");
    {
        CProfileWriteBatch batch(ini.c_str());
        EXPECT_TRUE(WritePrivateProfileString("Signature", nullptr, nullptr, ini.c_str()));
        EXPECT_TRUE(WritePrivateProfileString("Signature", "Line1", "new", ini.c_str()));
        EXPECT_TRUE(WritePrivateProfileString("Setup", "Width", "640", ini.c_str()));
        {
            CProfileWriteBatch inner(ini.c_str()); // joins the outer batch
            EXPECT_TRUE(WritePrivateProfileString("Setup", "Height", "480", ini.c_str()));
            EXPECT_TRUE(inner.Commit());
        }
        // Reads inside the batch see its writes; the file does not, yet.
        EXPECT_EQ(Read(ini, "Signature", "Line1"), "new");
        EXPECT_EQ(GetPrivateProfileInt("Setup", "Height", 0, ini.c_str()), 480u);
        EXPECT_EQ(TempDir::ReadBytes(ini), ";keep\r\n[Signature]\r\nLine1=old\r\n");
        EXPECT_TRUE(batch.Commit());
        EXPECT_EQ(TempDir::ReadBytes(ini),
                  ";keep\r\n[Signature]\r\nLine1=new\r\n[Setup]\r\nWidth=640\r\nHeight=480\r\n");
        // After the commit, writes go to the file at once again.
        EXPECT_TRUE(WritePrivateProfileString("Setup", "Width", "1", ini.c_str()));
        EXPECT_EQ(GetPrivateProfileInt("Setup", "Width", 0, ini.c_str()), 1u);
    }
    // A batch that cannot write its file says so and leaves the file as it was.
    std::string held = dir / "held.ini";
    TempDir::WriteBytes(held, "[S]\r\nK=old\r\n");
    CProfileWriteBatch batch(held.c_str());
    EXPECT_TRUE(WritePrivateProfileString("S", "K", "new", held.c_str()));
    CFile hold(held.c_str(), CFile::modeRead | CFile::shareExclusive);
    EXPECT_FALSE(batch.Commit());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(TempDir::ReadBytes(held), "[S]\r\nK=old\r\n");
}

// The settings file as people keep it: a link to where a dotfile manager keeps the file is
// written through and stays a link; the file is the user's alone, however it was made; two
// byte order marks at its start read as one and keep meaning the same after a write.
TEST(Profile, LinkedSettingsStayLinkedPrivateAndReadAlike) {
    TempDir dir, dotfiles;
    const std::string ini = dir / "Quillsnap.ini", kept = dotfiles / "Quillsnap.ini";
    TempDir::WriteBytes(kept, "\xEF\xBB\xBF\xEF\xBB\xBF[Setup]\r\nWidth=640\r\n");
    ::chmod(kept.c_str(), 0644);
    ASSERT_EQ(::symlink(kept.c_str(), ini.c_str()), 0);
    EXPECT_EQ(GetPrivateProfileInt("Setup", "Width", 0, ini.c_str()), 640u);
    ASSERT_TRUE(WritePrivateProfileString("Setup", "Height", "480", ini.c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(ini)) << "the link was replaced by a file";
    EXPECT_EQ(TempDir::ReadBytes(kept), "[Setup]\r\nWidth=640\r\nHeight=480\r\n");
    EXPECT_EQ(GetPrivateProfileInt("Setup", "Width", 0, ini.c_str()), 640u);
    struct stat st {};
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string fresh = dir / "new.ini";
    ASSERT_TRUE(WritePrivateProfileString("Setup", "Width", "1", fresh.c_str()));
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

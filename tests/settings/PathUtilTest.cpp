#include "settings/PathUtil.h"
#include "Collections.h"
#include "TempDir.h"
#include "WinBase.h"
#include "settings/ProfileUtil.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

struct PathRow {
    const char* path;
    const char* fileName;
    const char* folder;
    const char* withoutExtension;
};

TEST(PathUtil, SplitsNativePaths) {
    const PathRow rows[] = {
        {"/Photos/IMG_1.JPG", "IMG_1.JPG", "/Photos", "/Photos/IMG_1"},
        {"/IMG.jpg", "IMG.jpg", "/", "/IMG"},
        {"/a.b/c", "c", "/a.b", "/a.b/c"},
        {"/写真/旅行.jpeg", "旅行.jpeg", "/写真", "/写真/旅行"},
        {"name.tar.gz", "name.tar.gz", "", "name.tar"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(PathFileName(r.path), r.fileName) << r.path;
        EXPECT_EQ(PathFolder(r.path), r.folder) << r.path;
        EXPECT_EQ(PathWithoutExtension(r.path), r.withoutExtension) << r.path;
    }
    EXPECT_EQ(PathJoin("/Photos", "/Resize"), "/Photos/Resize");
    EXPECT_EQ(PathJoin("/Photos/", "Resize"), "/Photos/Resize");
    EXPECT_EQ(PathJoin("/", "Resize"), "/Resize");
    EXPECT_EQ(PathJoin("/opt/q", "Quillsnap.ini"), "/opt/q/Quillsnap.ini");
}

// Names made from other files' names: control characters become '_', and the stem is cut at a
// character boundary so that the name with its suffix fits in 255 bytes.
struct FitRow {
    const char* what;
    std::string stem;
    std::string suffix;
    std::string expected;
};

TEST(PathUtil, FitFileNameCleansAndShortensTheStem) {
    const std::string a251(251, 'a');
    auto repeat = [](const std::string& unit, int count) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += unit;
        return s;
    };
    const std::string ja = "写"; // three bytes
    const FitRow rows[] = {
        {"plain", "IMG_0001", ".jpg", "IMG_0001.jpg"},
        {"C0 and DEL", "a\nb\tc\x7f\x01", ".jpg", "a_b_c__.jpg"},
        {"C1 is one character", "a\xc2\x85z", ".jpg", "a_z.jpg"},
        {"Latin-1 letters stay", "caf\xc3\xa9", ".jpg", "caf\xc3\xa9.jpg"},
        {"control in the suffix", "p", ".jp\ng", "p.jp_g"},
        {"exactly at the limit", a251, ".jpg", a251 + ".jpg"},
        {"one byte over", a251 + "b", ".jpg", a251 + ".jpg"},
        {"numbered suffix", a251 + "b", "[12].jpg", std::string(247, 'a') + "[12].jpg"},
        {"Japanese cut between characters", repeat(ja, 100), ".jpg", repeat(ja, 83) + ".jpg"},
        {"four-byte character not split", std::string(249, 'a') + "\xf0\x9f\x93\xb7", ".jpg",
         std::string(249, 'a') + ".jpg"},
        {"stray bytes count one each", std::string(300, '\xff'), ".jpg",
         std::string(251, '\xff') + ".jpg"},
        {"suffix alone too long", "stem", std::string(300, 's'), std::string(255, 's')},
    };
    for (const auto& r : rows) {
        const std::string fitted(FitFileName(r.stem.c_str(), r.suffix.c_str()));
        EXPECT_EQ(fitted, r.expected) << r.what;
        EXPECT_LE(fitted.size(), static_cast<size_t>(kMaxFileNameBytes)) << r.what;
    }
}

TEST(PathUtil, ProgramFolderAndVersionComeFromTheRunningFile) {
    CString folder = GetProgramFolder();
    char exe[4096];
    GetModuleFileName(nullptr, exe, sizeof exe);
    // The running test program lies in that folder, whatever its name.
    EXPECT_EQ(std::string(PathFolder(exe)), std::string(folder));
    EXPECT_TRUE(std::filesystem::exists(std::string(PathJoin(folder, PathFileName(exe)))));
    DWORD ms = 0, ls = 0;
    ASSERT_TRUE(GetFileVersion(exe, ms, ls));
    EXPECT_EQ(HIWORD(ms), 1);
}

TEST(PathUtil, CreateFolderTreeMakesMissingFoldersOfAbsolutePaths) {
    TempDir dir;
    EXPECT_TRUE(CreateFolderTree("/"));
    EXPECT_FALSE(CreateFolderTree("relative/path"));
    EXPECT_FALSE(CreateFolderTree(""));
    std::string deep = dir / "a/b/写真/";
    EXPECT_TRUE(CreateFolderTree(deep.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/写真"));
    EXPECT_TRUE(CreateFolderTree(deep.c_str())); // existing folder
    TempDir::WriteBytes(dir / "file", "x");
    EXPECT_FALSE(CreateFolderTree((dir / "file").c_str()));
    // A middle component that is a file stops the walk; what was made stays.
    std::filesystem::create_directory(dir / "new");
    TempDir::WriteBytes(dir / "new/file2", "x");
    EXPECT_FALSE(CreateFolderTree((dir / "new/file2/x").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "new"));
    // Folders made before the failing component stay in place.
    std::filesystem::create_directories(dir / "m");
    TempDir::WriteBytes(dir / "m/f", "x");
    EXPECT_FALSE(CreateFolderTree((dir / "k/l/../../m/f/y").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "k/l"));
}

// Where the settings, the history and the address book live: beside the program in a portable
// install, else in the user's configuration folder.
TEST(PathUtil, UserFilesBesideAPortableProgramElseInTheConfigFolder) {
    TempDir dir;
    const std::string program = dir / "program";
    const std::string config = dir / "config";
    std::filesystem::create_directories(program);
    struct EnvGuard {
        std::string saved;
        bool had;
        EnvGuard() : had(std::getenv("XDG_CONFIG_HOME") != nullptr) {
            if (had)
                saved = std::getenv("XDG_CONFIG_HOME");
        }
        ~EnvGuard() {
            if (had)
                ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
            else
                ::unsetenv("XDG_CONFIG_HOME");
        }
    } guard;
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    // Installed: no marker. The folder is made, private to the user.
    EXPECT_STREQ(GetUserFilesFolder(program.c_str()).GetString(), (config + "/quillsnap").c_str());
    const auto perms = std::filesystem::status(config + "/quillsnap").permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);

    // Portable: the marker and a folder the user may write.
    TempDir::WriteBytes(program + "/" + kPortableMarker, "");
    EXPECT_STREQ(GetUserFilesFolder(program.c_str()).GetString(), program.c_str());

    // A marker in a read-only folder (a system-wide copy) does not make it portable; root may
    // write anywhere, so this part holds for ordinary users only.
    if (::geteuid() != 0) {
        std::filesystem::permissions(program, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        EXPECT_STREQ(GetUserFilesFolder(program.c_str()).GetString(),
                     (config + "/quillsnap").c_str());
    }
}

TEST(ProfileUtil, NumberListsAndNumberedLists) {
    TempDir dir;
    std::string ini = dir / "q.ini";
    int values[7] = {};
    TempDir::WriteBytes(ini,
                        "[AddressBook]\r\nOrder=3,1,2\r\nWidth= 10,,x, -4 ,20,30,40,50,60\r\n");
    EXPECT_EQ(ReadProfileNumberList("AddressBook", "Order", values, 7, ini.c_str()), 3);
    EXPECT_EQ(values[0], 3);
    EXPECT_EQ(ReadProfileNumberList("AddressBook", "Width", values, 7, ini.c_str()), 7);
    EXPECT_EQ(values[1], 0);  // "x" converts like atoi
    EXPECT_EQ(values[2], -4); // leading blanks skipped
    EXPECT_EQ(values[6], 50);
    EXPECT_EQ(ReadProfileNumberList("AddressBook", "Missing", values, 7, ini.c_str()), 0);
    const int order[7] = {0, 1, 2, 3, 4, 5, 6};
    WriteProfileNumberList("AddressBook", "Order", order, 7, ini.c_str());
    WriteProfileNumber("Setup", "WindowX", -2147483647 - 1, ini.c_str());
    CStringArray list;
    for (int i = 1; i <= 25; ++i) {
        CString s;
        s.Format("subject %d", i);
        list.Add(s);
    }
    WriteProfileList("SubjectHistory", list, ini.c_str());
    const std::string head =
        "[AddressBook]\r\nOrder=0,1,2,3,4,5,6\r\nWidth= 10,,x, -4 ,20,30,40,50,60\r\n"
        "[Setup]\r\nWindowX=-2147483648\r\n[SubjectHistory]\r\n1=subject 6\r\n";
    EXPECT_EQ(TempDir::ReadBytes(ini).substr(0, head.size()), head);
    CStringArray back;
    ReadProfileList("SubjectHistory", 260, back, ini.c_str());
    ASSERT_EQ(back.GetSize(), 20);
    EXPECT_EQ(back[0], "subject 6");
    EXPECT_EQ(back[19], "subject 25");
    CString text;
    WriteProfileText("Setup", "LastFolder", "/写真/旅行", ini.c_str());
    EXPECT_EQ(ReadProfileText("Setup", "LastFolder", "", text, 4, ini.c_str()), 3);
    EXPECT_EQ(text, "/写真"); // at most maximum - 1 characters, never half of one
}

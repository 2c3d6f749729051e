/*
 * Exercises the Windows-style calls for files, paths, mutexes, libraries and version records
 * against real files, links and processes. Error checks read GetLastError straight after the
 * failing call, because a later call may overwrite it. TMPDIR and XDG_RUNTIME_DIR steer where the
 * temporary and lock files go; they belong to the whole process, so ScopedEnv puts them back in
 * the tests that use it. Tests that need a second process or user fork a child, which reports
 * through its exit code because a gtest failure recorded there would not reach the parent.
 */
#include "WinBase.h"
#include "File.h"
#include "FileVersion.h"
#include "TempDir.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct MulDivRow {
    int a, b, c, expected;
};

TEST(WinBase, MulDivRoundsHalvesAwayFromZero) {
    // 5*1/2 is 2.5 and gives 3, and -2.5 gives -3; 7/3 goes down to 2 and 8/3 up to 3. A zero
    // divisor and a result too big for int both give -1, as with INT_MAX*2/1.
    // INT_MAX*INT_MAX/INT_MAX must still come out exact, so the product needs more than 32 bits.
    const MulDivRow rows[] = {
        {560, 3000, 4000, 420},
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {5, -1, 2, -3},
        {-5, -1, 2, 3},
        {7, 1, 3, 2},
        {8, 1, 3, 3},
        {1, 1, 0, -1},
        {INT_MAX, 2, 1, -1},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, 1, 1, INT_MIN},
        {1000000, 1000000, 3, -1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(MulDiv(r.a, r.b, r.c), r.expected) << r.a << "*" << r.b << "/" << r.c;
}

TEST(WinBase, TempPathEndsWithSeparatorAndHonoursTmpdir) {
    const char* old = getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("TMPDIR", "/var/tmp", 1);
    char buffer[MAX_PATH];
    // On success the length comes back without the terminator: "/var/tmp/" is 9 characters. With a
    // buffer of 5 the answer is 10, which counts the terminator too.
    EXPECT_EQ(GetTempPath(MAX_PATH, buffer), 9u);
    EXPECT_STREQ(buffer, "/var/tmp/");
    EXPECT_EQ(GetTempPath(5, buffer), 10u); // too small: the size needed
    // With TMPDIR unset the private folder takes its place. This also leaves the variable as it
    // was if it had not been set at the start, so only a saved value needs putting back.
    unsetenv("TMPDIR");
    EXPECT_EQ(GetTempPathString(), GetPrivateFolder());
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
}

TEST(WinBase, FileOperationsReportWindowsErrors) {
    TempDir dir;
    std::string a = dir / "a.jpg", b = dir / "b.jpg";
    TempDir::WriteBytes(a, "data");
    EXPECT_EQ(GetFileAttributes((dir / "none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(GetFileAttributes(dir.Path().c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(GetFileAttributes(a.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    // TRUE means fail if the target exists. The first copy passes because b.jpg is not there yet;
    // the same call again must fail and leave ERROR_FILE_EXISTS.
    EXPECT_TRUE(CopyFile(a.c_str(), b.c_str(), TRUE));
    EXPECT_EQ(TempDir::ReadBytes(b), "data");
    EXPECT_FALSE(CopyFile(a.c_str(), b.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    // The new text differs from what b.jpg holds, so the next read shows that FALSE really
    // overwrites. Its 5 bytes are also the size checked at the end.
    TempDir::WriteBytes(a, "newer");
    EXPECT_TRUE(CopyFile(a.c_str(), b.c_str(), FALSE));
    EXPECT_EQ(TempDir::ReadBytes(b), "newer");
    EXPECT_FALSE(CopyFile((dir / "none").c_str(), b.c_str(), FALSE));
    EXPECT_EQ(TempDir::ReadBytes(b), "newer"); // a failed copy leaves the target alone
    EXPECT_TRUE(DeleteFile(b.c_str()));
    EXPECT_FALSE(DeleteFile(b.c_str()));
    // A folder is refused by DeleteFile, even though it exists.
    EXPECT_FALSE(DeleteFile(dir.Path().c_str()));
    EXPECT_TRUE(CreateDirectory((dir / "sub").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectory((dir / "sub").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(GetFileSizeOf(a.c_str()), 5);
}

TEST(WinBase, FindFileMatchesPatternCaseInsensitively) {
    TempDir dir;
    // A.JPG must match *.jpg despite its case, while d.jpeg must not match on the strength of a
    // similar extension.
    for (const char* name : {"A.JPG", "b.jpg", "c.png", "d.jpeg"})
        TempDir::WriteBytes(dir / name, "x");
    std::set<std::string> found;
    WIN32_FIND_DATA data;
    HANDLE h = FindFirstFile((dir / "*.jpg").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // FindFirstFile has already filled data with the first match, so the loop uses data before it
    // asks for the next one.
    do
        found.insert(data.cFileName);
    while (FindNextFile(h, &data));
    FindClose(h);
    EXPECT_EQ(found, (std::set<std::string>{"A.JPG", "b.jpg"}));
    // A pattern without a match and a folder that does not exist both give INVALID_HANDLE_VALUE,
    // so there is no handle to close.
    EXPECT_EQ(FindFirstFile((dir / "*.gif").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFile((dir / "none/*").c_str(), &data), INVALID_HANDLE_VALUE);
}

// A folder is listed as Windows lists it: by name, upper-cased, in UTF-16
// order ('_' after the letters, full-width letters last), "." and ".."
// first, whatever order the names were created in.
TEST(WinBase, FindFileListsAFolderInWindowsOrder) {
    TempDir dir;
    // A.JPG comes before a1.jpg because case is ignored and '.' sorts before '1'. The name written
    // as four escaped bytes becomes a surrogate pair in UTF-16, which sorts before the full-width
    // letters; plain byte order would put it after them.
    const std::vector<std::string> windowsOrder = {
        "10.jpg", "9.jpg", "A.JPG",  "a1.jpg",     "b.jpg",    "e.jpg",
        "sub",    "Z.jpg", "_x.jpg", "Éclair.jpg", "写真.jpg", "\xF0\x9F\x98\x80.jpg",
        "ｂ.jpg", "ｃ.JPG"};
    std::vector<std::string> scrambled = windowsOrder;
    // Sorting by hash gives a creation order that has nothing to do with the names, yet needs no
    // random seed.
    std::sort(scrambled.begin(), scrambled.end(), [](const std::string& a, const std::string& b) {
        return std::hash<std::string>()(a) < std::hash<std::string>()(b);
    });
    for (const std::string& name : scrambled) {
        if (name == "sub")
            CreateDirectory((dir / name).c_str(), nullptr);
        else
            TempDir::WriteBytes(dir / name, "x");
    }
    std::vector<std::string> expected = windowsOrder;
    // The pattern "*" also yields the two dot entries, so they belong in the expected list.
    expected.insert(expected.begin(), {".", ".."});

    auto list = [&](const char* pattern) {
        std::vector<std::string> names;
        WIN32_FIND_DATA data;
        HANDLE h = FindFirstFile((dir / pattern).c_str(), &data);
        if (h == INVALID_HANDLE_VALUE)
            return names;
        do
            names.push_back(data.cFileName);
        while (FindNextFile(h, &data));
        FindClose(h);
        return names;
    };
    EXPECT_EQ(list("*"), expected);
    std::vector<std::string> jpegs;
    // The size test comes first because size() - 4 would wrap round for "." and "..", and substr
    // would then throw.
    for (const std::string& n : expected)
        if (n.size() > 4 && CompareNoCaseUtf8(n.substr(n.size() - 4), ".jpg") == 0)
            jpegs.push_back(n);
    // Filtering must keep the same relative order as the full listing.
    EXPECT_EQ(list("*.jpg"), jpegs);
}

TEST(WinBase, NamedMutexTellsASecondHolderItExists) {
    TempDir dir;
    // The lock file lives under the runtime folder, so the test's own folder keeps it apart from a
    // running program's lock.
    setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    HANDLE first = CreateMutex(nullptr, FALSE, "QuillsnapTest");
    ASSERT_NE(first, nullptr);
    // A new mutex must set the last error to ERROR_SUCCESS itself: callers tell new from existing
    // by this value alone, and an old error left standing would mislead them.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(first, INFINITE), WAIT_OBJECT_0);
    // Another process sees the mutex as existing while this one lives.
    pid_t child = fork();
    if (child == 0) {
        // The handle does not matter here, only the last error that the call leaves behind.
        [[maybe_unused]] HANDLE second = CreateMutex(nullptr, FALSE, "QuillsnapTest");
        // _exit ends the child without running the exit handlers and buffers it inherited from the
        // test program.
        _exit(GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // WIFEXITED comes first because the exit code means nothing if a signal ended the child.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(ReleaseMutex(first));
    EXPECT_TRUE(CloseHandle(first));
    // Once the only holder has closed its handle the name counts as new again, even if a lock file
    // should remain from before.
    HANDLE again = CreateMutex(nullptr, FALSE, "QuillsnapTest");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(again);
}

TEST(WinBase, LoadLibrarySearchesTheProgramFolderFirst) {
    // The Windows name is given with its .DLL ending, but the file loaded is QSTESTLIB.so, as the
    // module path below shows.
    HMODULE lib = LoadLibrary("QSTESTLIB.DLL");
    ASSERT_NE(lib, nullptr);
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(lib, "QsTestAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(lib, "Missing"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    char path[MAX_PATH * 4];
    EXPECT_GT(GetModuleFileName(lib, path, sizeof path), 0u);
    EXPECT_NE(std::string(path).find("QSTESTLIB.so"), std::string::npos);
    EXPECT_TRUE(FreeLibrary(lib));
    EXPECT_EQ(LoadLibrary("NOSUCHLIB.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(FileVersion, ReadsTheRecordTheBuildEmbedded) {
    char exe[MAX_PATH * 4];
    // A null module stands for the running program, whose own file carries the version record.
    ASSERT_GT(GetModuleFileName(nullptr, exe, sizeof exe), 0u);
    DWORD ms = 0, ls = 0;
    ASSERT_TRUE(ReadFixedFileVersion(exe, ms, ls));
    // Each DWORD packs two numbers, the first in the high 16 bits: major 2 and minor 3 would give
    // 0x00020003.
    EXPECT_EQ(ms, (QS_VERSION_MAJOR << 16) | QS_VERSION_MINOR);
    EXPECT_EQ(ls, (QS_VERSION_PATCH << 16) | QS_VERSION_TWEAK);
    TempDir dir;
    // A large file without a record must be refused, just like a file that is not there.
    TempDir::WriteBytes(dir / "plain", std::string(100000, 'x'));
    EXPECT_FALSE(ReadFixedFileVersion((dir / "plain").c_str(), ms, ls));
    EXPECT_FALSE(ReadFixedFileVersion((dir / "none").c_str(), ms, ls));
}

namespace {
// Sets an environment variable (null: unsets it) for one scope.
class ScopedEnv {
public:
    // The old value is copied before setenv can invalidate it. Only the pointer to the name is
    // kept, so the name must outlive the object; the callers here pass literals.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        const char* old = getenv(name);
        m_had = old != nullptr;
        m_old = old ? old : "";
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // Objects for the same variable may overlap: they are destroyed in reverse order, so each puts
    // back what it found.
    ~ScopedEnv() { m_had ? setenv(m_name, m_old.c_str(), 1) : unsetenv(m_name); }

private:
    const char* m_name;
    // Tells a variable that was unset from one that was set to an empty string.
    bool m_had;
    std::string m_old;
};

// Permission bits only, without the file type. lstat looks at a link itself when the path has no
// trailing slash. A missing path gives 0, which cannot pass for the 0700 or 0600 the tests expect.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
} // namespace

// Without $TMPDIR the temporary folder is the user's own: 0700, never a link, and made
// private again when it was opened up.
TEST(WinBase, TemporaryFolderIsPrivateToTheUser) {
    TempDir dir;
    ScopedEnv tmpdir("TMPDIR", nullptr);
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path().c_str());
    const std::string own = dir / "quillsnap";
    EXPECT_EQ(GetTempPathString(), own + "/");
    EXPECT_EQ(ModeOf(own), 0700u);
    ::chmod(own.c_str(), 0755);
    // Asking again must return the same folder and also take back the access that chmod has just
    // opened up.
    EXPECT_EQ(GetTempPathString(), own + "/");
    EXPECT_EQ(ModeOf(own), 0700u);

    // A link planted at the name is not followed.
    TempDir other;
    TempDir planted;
    ScopedEnv runtime2("XDG_RUNTIME_DIR", planted.Path().c_str());
    ASSERT_EQ(::symlink(other.Path().c_str(), (planted / "quillsnap").c_str()), 0);
    const CString chosen = GetTempPathString();
    // Neither the link's name nor the folder it points to may be chosen; Find gives -1 when the
    // text does not occur.
    EXPECT_NE(chosen, planted / "quillsnap/");
    EXPECT_EQ(chosen.Find(other.Path().c_str()), -1);
    EXPECT_EQ(ModeOf(std::string(chosen)), 0700u);

    // Without a runtime folder: a folder of the user's own under /tmp.
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    // The effective user id makes the name, so user 1000 gets /tmp/quillsnap-1000/.
    const std::string inTmp = "/tmp/quillsnap-" + std::to_string(geteuid());
    EXPECT_EQ(GetTempPathString(), inTmp + "/");
    EXPECT_EQ(ModeOf(inTmp), 0700u);
}

// Names are chosen as Windows chooses them: a dangling link is a name that exists.
// Copies are their owner's only.
TEST(WinBase, DanglingLinksExistAndCopiesArePrivate) {
    TempDir dir;
    const std::string link = dir / "photo.jpg";
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), link.c_str()), 0);
    // The attributes are those of the link, not of its missing target. Otherwise the name would
    // look free and could be picked for a new file.
    EXPECT_NE(GetFileAttributes(link.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributes((dir / "nowhere").c_str()), INVALID_FILE_ATTRIBUTES);

    const std::string source = dir / "source.jpg", copy = dir / "copy.jpg";
    TempDir::WriteBytes(source, "jpeg");
    ::chmod(source.c_str(), 0644);
    ASSERT_TRUE(CopyFile(source.c_str(), copy.c_str(), FALSE));
    // The source is 0644, so this shows that the copy does not take over the mode of its source.
    EXPECT_EQ(ModeOf(copy), 0600u);
    EXPECT_EQ(TempDir::ReadBytes(copy), "jpeg");
}

// The single-instance lock lives in the private folder: a link at its name is not
// followed, and a file there that is not the user's own is not used.
TEST(WinBase, NamedMutexFollowsNoLinkAndTakesNoOneElsesFile) {
    TempDir dir;
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path().c_str());
    // Asking for the folder also creates it, which the link planted in it below depends on.
    const std::string folder = std::string(GetPrivateFolder());
    ASSERT_EQ(folder, dir / "quillsnap/");
    const std::string lock = folder + "LinkTest.lock";
    const std::string victim = dir / "victim";
    // The target does not exist on purpose: an open that followed the link and was allowed to
    // create would make the victim file, and the access check below would find it.
    ASSERT_EQ(::symlink(victim.c_str(), lock.c_str()), 0);
    HANDLE h = CreateMutex(nullptr, FALSE, "LinkTest");
    EXPECT_EQ(h, nullptr);
    if (h)
        CloseHandle(h);
    EXPECT_NE(::access(victim.c_str(), F_OK), 0) << "a file was made where the link points";

    HANDLE own = CreateMutex(nullptr, FALSE, "OwnTest");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(ModeOf(folder + "OwnTest.lock"), 0600u);
    CloseHandle(own);
    if (geteuid() != 0)
        return; // handing a file to another user needs root
    // The file is made under the name the mutex will look for and then given to another user. It
    // is in the right place, so only its owner can be the reason for refusing it.
    const std::string foreign = folder + "ForeignTest.lock";
    TempDir::WriteBytes(foreign, "");
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    h = CreateMutex(nullptr, FALSE, "ForeignTest");
    EXPECT_EQ(h, nullptr);
    if (h)
        CloseHandle(h);
}

// Two users on one machine: what the program writes to its temporary folder cannot be
// read by the other one.
TEST(WinBase, AnotherUserCannotReadTheTemporaryFolder) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755); // a shared place, like /tmp
    ScopedEnv tmpdir("TMPDIR", nullptr);
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path().c_str());
    const std::string folder = std::string(GetTempPathString());
    const std::string photo = folder + "photo.jpg", copy = folder + "copy.jpg";
    // The length is passed separately: "exif+gps" is 8 bytes, without the terminator.
    ASSERT_TRUE(WriteFileAtomically(photo.c_str(), "exif+gps", 8, 0600));
    ASSERT_TRUE(CopyFile(photo.c_str(), copy.c_str(), FALSE));
    pid_t child = fork();
    if (child == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it. Exit code 2 keeps a failed switch apart from a file that could be read.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        int readable = 0;
        // The folder is tried as well: opening it would let the other user list the names in it.
        for (const std::string& path : {photo, copy, folder})
            if (::open(path.c_str(), O_RDONLY) >= 0)
                ++readable;
        _exit(readable == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user read a private file";
}

// With no runtime folder, the private folder's usual name in /tmp can be taken by another user
// (here a link planted there, in a /tmp of the test's own): the process gets a stand-in folder
// of its own, says so, and the stand-in goes with everything in it when the process ends.
TEST(WinBase, AStandInPrivateFolderIsSaidAndRemovedAtExit) {
    const pid_t child = fork();
    if (child == 0) {
        // The child gets its own mount namespace and makes its mounts private, so the empty /tmp
        // mounted here does not show up in the rest of the system. Code 77 makes the parent skip
        // the test where this is not permitted.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/tmp", "tmpfs", 0, "mode=1777") != 0)
            _exit(77);
        unsetenv("XDG_RUNTIME_DIR");
        const std::string usual = "/tmp/quillsnap-" + std::to_string(::geteuid());
        if (::symlink("/nowhere", usual.c_str()) != 0)
            _exit(2);
        // The program's part runs in a further process, because the clean-up happens as that
        // process ends. The one waiting shares its /tmp and can look at what is left.
        const pid_t process = fork();
        if (process == 0) {
            if (PrivateFolderIsStandIn())
                _exit(3);
            const std::string folder(GetPrivateFolder());
            const bool standIn = PrivateFolderIsStandIn() && folder.rfind(usual + "-", 0) == 0;
            HANDLE lock = CreateMutex(nullptr, FALSE, "StandIn");
            const bool written =
                WriteFileAtomically((folder + "photo.jpg").c_str(), "jpeg", 4, 0600);
            // std::exit, unlike _exit, runs the exit handlers, and the removal under test happens
            // at a normal exit. The lock is left open and the photo in place, so the folder is not
            // empty when it has to go.
            std::exit(standIn && lock && written && std::string(UsualPrivateFolder()) == usual + "/"
                          ? 0
                          : 4);
        }
        int status = 0;
        ::waitpid(process, &status, 0);
        // The inner code is passed on unchanged, so the message at the end can name the step; 5
        // stands for a process ended by a signal.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 5);
        int left = 0;
        // Only the planted link may remain, so anything else in /tmp counts as left behind.
        for (const auto& entry : std::filesystem::directory_iterator("/tmp"))
            left += entry.path() != usual;
        _exit(left == 0 ? 0 : 6);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "needs a mount namespace of its own (root)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: said before, 4: no stand-in, 6: left behind";
}

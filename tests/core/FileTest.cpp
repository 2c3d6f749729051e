/*
 * Checks file access against real files: line handling, sharing, the archive's string format,
 * whole-file reads and atomic replacement. Each test works in its own temporary folder, and many
 * read the raw bytes back without the classes under test, so a writing fault cannot be hidden by a
 * matching reading fault. The replacement tests also look at modes, locks and leftover names, and
 * one kills a child process in the middle of its writes.
 */
#include "File.h"
#include "Archive.h"
#include "TempDir.h"
#include "WinBase.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

TEST(StdioFile, TextModeTranslatesLineEnds) {
    TempDir dir;
    std::string path = dir / "t.txt";
    {
        CStdioFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        // Each \n becomes \r\n whatever stands before it, so "two\r\n" is stored as "two\r\r\n".
        // Reading strips one \r\n pair, which is why the second line comes back as "two\r".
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
    // The second read must go on right after the \r\n of the long line, and a last line without a
    // line end still counts as a line.
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "b");
    EXPECT_FALSE(f.ReadString(line));
}

TEST(File, ExclusiveOpenIsASharingViolationAndNeverTruncates) {
    TempDir dir;
    std::string path = dir / "x.csv";
    TempDir::WriteBytes(path, "keep");
    CStdioFile holder;
    // modeNoTruncate lets modeCreate open the existing file without emptying it, so "keep"
    // survives the holder's own open.
    ASSERT_TRUE(holder.Open(path.c_str(), CFile::modeReadWrite | CFile::modeCreate |
                                              CFile::modeNoTruncate | CFile::shareExclusive));
    CFile other;
    CFileException error;
    // This open lacks modeNoTruncate and would empty the file if it succeeded. The content check
    // below shows that the sharing conflict is found before anything is cut.
    EXPECT_FALSE(other.Open(path.c_str(),
                            CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error));
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    EXPECT_EQ(TempDir::ReadBytes(path), "keep");
    EXPECT_FALSE(other.Open((dir / "none").c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    // The constructor has no result to return, so it throws where Open gives FALSE.
    EXPECT_THROW(CFile((dir / "none").c_str(), CFile::modeRead), CFileException);
}

struct PrefixRow {
    size_t length;
    std::string prefix;
};

TEST(Archive, StringLengthPrefixesMatchTheStoredFormat) {
    // Lengths up to 254 take one byte. From 255 on, FF is followed by a 16-bit little-endian
    // length: 300 is 0x012C, stored as FF 2C 01. From 65534 on, FF FF FF is followed by 32 bits:
    // 70000 is 0x11170, stored as 70 11 01 00. 65534 itself cannot use the 16-bit form, because FF
    // FE FF marks a wide string.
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
            // Declared after the file it writes through, so it is also destroyed first; closing it
            // puts the buffered text into the file before the bytes are read back.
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
    // FF FE FF announces UTF-16LE text, and an ordinary length prefix counting 16-bit units
    // follows: 02, then 42 30 and 61 00, gives two characters. Seven FF bytes lead to a 64-bit
    // length. The first bad length is 0x7FFFFFFF with three bytes behind it, the second
    // 0x100000000. The explicit sizes keep the embedded NUL bytes in the strings.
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
            // The length comes from the file, so it must end in an archive exception and not in a
            // huge allocation or a short string.
            EXPECT_THROW(ar >> s, CArchiveException) << r.name;
        }
    }
}

TEST(File, WriteFileAtomicallyReplacesWholeKeepsModeAndHonoursHolds) {
    TempDir dir;
    std::string path = dir / "h.dat";
    // The file does not exist yet, so the mode passed here applies; the later call without one
    // must take over the 0640 set in between.
    ASSERT_TRUE(WriteFileAtomically(path.c_str(), "first", 5, 0600));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomically(path.c_str(), "second", 6));
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replaced file's mode is kept";
    EXPECT_EQ(TempDir::ReadBytes(path), "second");
    {
        // Held by an exclusive open: a sharing violation, and the file stays.
        CFile held(path.c_str(), CFile::modeRead | CFile::shareExclusive);
        EXPECT_FALSE(WriteFileAtomically(path.c_str(), "third", 5));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    EXPECT_EQ(TempDir::ReadBytes(path), "second");
    // A folder that takes no file: the old file is neither cut nor lost.
    TempDir::WriteBytes(dir / "notafolder", "x");
    // "notafolder" is a regular file, so no temporary file can be created beneath it.
    EXPECT_FALSE(WriteFileAtomically((dir / "notafolder/y").c_str(), "y", 1));
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(WriteFileAtomically(dir.Path().c_str(), "y", 1)) << "a folder is no file";
    // Only h.dat and notafolder may remain; a third entry would be a temporary file from one of
    // the failed replacements.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 2u) << "a temporary file was left behind";
}

// Whole-file reads fail one way: FALSE, the reason in GetLastError, and nothing of the file.
TEST(File, ReadWholeFileGivesAllOrNothing) {
    TempDir dir;
    const std::string big(200000, 'q'); // more than one read
    TempDir::WriteBytes(dir / "big", big);
    TempDir::WriteBytes(dir / "empty", "");
    // Filled beforehand so that the checks can tell a replaced or cleared string from one that was
    // never touched.
    std::string content = "left over";
    ASSERT_TRUE(ReadWholeFile((dir / "big").c_str(), content));
    EXPECT_EQ(content, big);
    ASSERT_TRUE(ReadWholeFile((dir / "empty").c_str(), content));
    EXPECT_EQ(content, "");

    struct Case {
        const char* name;
        std::string path;
        DWORD error; // 0: any error
    };
    const Case cases[] = {
        {"missing", dir / "missing", ERROR_FILE_NOT_FOUND},
        {"a folder", dir.Path(), 0},
        // Reads of this process's memory file fail at offset 0, after the open succeeded.
        {"a read that fails", "/proc/self/mem", 0},
    };
    for (const Case& c : cases) {
        // Refilled each time, because the failure before it has already emptied the string.
        content = "left over";
        EXPECT_FALSE(ReadWholeFile(c.path.c_str(), content)) << c.name;
        EXPECT_EQ(content, "") << c.name;
        if (c.error)
            EXPECT_EQ(GetLastError(), c.error) << c.name;
        else
            EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << c.name;
    }
}

// A child writes a large file again and again and is killed at random moments: the file
// read after each kill is always one whole version, never a mix or a cut one.
TEST(File, KilledWhileReplacingLeavesTheOldOrTheNewFile) {
    TempDir dir;
    std::string path = dir / "k.dat";
    // The two versions differ in both letter and length, so a cut or mixed file equals neither.
    const std::string a(300000, 'a'), b(200000, 'b');
    ASSERT_TRUE(WriteFileAtomically(path.c_str(), a.data(), a.size()));
    std::mt19937 random(19);
    for (int round = 0; round < 20; ++round) {
        pid_t child = fork();
        if (child == 0) {
            // The child never leaves this loop, so it cannot run on into the rest of the test; the
            // parent's SIGKILL ends it. Starting with b makes the first replacement of round 0
            // change the file, which holds a.
            for (int i = 0;; ++i) {
                const std::string& text = i % 2 ? a : b;
                WriteFileAtomically(path.c_str(), text.data(), text.size());
            }
        }
        // The wait is 0 to 29999 microseconds, so kills fall at different points of a replacement.
        // The fixed seed repeats the same waits on each run.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        kill(child, SIGKILL);
        // Reaps the child and makes sure that it is gone, so nothing writes while the file is
        // read.
        waitpid(child, nullptr, 0);
        std::string now = TempDir::ReadBytes(path);
        EXPECT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    }
}

// A replacement killed half-way leaves its "NAME.tmp-XXXXXXXX" file; the next replacement of
// that name removes it, and only it: not a file another writer still holds, not one just
// made, not another file's, not one that merely looks alike.
TEST(File, LeftoversOfKilledReplacementsGoAtTheNextOne) {
    TempDir dir;
    const std::string path = dir / "AddressBook.csv";
    auto make = [&](const std::string& name, bool old) {
        TempDir::WriteBytes(dir / name, "partial");
        if (old) {
            // Sets access and modification time 60 seconds back, enough for the file to count as
            // abandoned and not as just made.
            const timespec times[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
            ::utimensat(AT_FDCWD, (dir / name).c_str(), times, 0);
        }
    };
    // Only this file meets every condition: the right name, eight lowercase letters or digits, old
    // and not locked. The others each break one: locked, new, another file's name, uppercase
    // letters, nine characters, a different suffix.
    make("AddressBook.csv.tmp-k3j9x0qa", true);
    make("AddressBook.csv.tmp-held0000", true);
    make("AddressBook.csv.tmp-justnow1", false);
    make("Other.csv.tmp-k3j9x0qa", true);
    make("AddressBook.csv.tmp-K3J9X0QA", true);
    make("AddressBook.csv.tmp-k3j9x0qa1", true);
    make("AddressBook.csv.bak", true);
    const int held = ::open((dir / "AddressBook.csv.tmp-held0000").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // An flock lock belongs to this one open of the file, so it conflicts with a lock tried
    // through another open even in the same process. The descriptor must stay open until the
    // replacement is done, since closing it drops the lock.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(WriteFileAtomically(path.c_str(), "rows", 4));
    ::close(held);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted. The comparison goes by byte value,
    // which puts the uppercase K3J9X0QA before held0000.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "AddressBook.csv", "AddressBook.csv.bak", "AddressBook.csv.tmp-K3J9X0QA",
                         "AddressBook.csv.tmp-held0000", "AddressBook.csv.tmp-justnow1",
                         "AddressBook.csv.tmp-k3j9x0qa1", "Other.csv.tmp-k3j9x0qa"}));
}

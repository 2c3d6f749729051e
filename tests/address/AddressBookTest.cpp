// The address book file on a full disk. A child process whose files may not grow past a
// limit stands in for the disk: its writes beyond the limit fail as they would with no space
// left, while the parent looks at what is left on the disk afterwards.
#include "address/AddressBook.h"

#include "TempDir.h"
#include "settings/ProfileUtil.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs `body` in a child process whose files may not grow past `limit` bytes and returns
// its exit status.
int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the child
        rlimit r{};
        ::getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = limit;
        ::_exit(::setrlimit(RLIMIT_FSIZE, &r) == 0 ? body() : 99);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<AddressBookEntry> Entries(int count) {
    std::vector<AddressBookEntry> entries;
    for (int i = 0; i < count; ++i) {
        CString name, address;
        name.Format("山田 太郎 %d", i);
        address.Format("taro%d@example.jp", i);
        entries.push_back({name, address, "友人"});
    }
    return entries;
}

// The text a save of the entries journals (lines ending in LF).
std::string JournalText(const std::vector<AddressBookEntry>& entries) {
    std::string text;
    for (const AddressBookEntry& e : entries)
        text += "\"" + e.Name.Str() + "\",\"" + e.Address.Str() + "\",\"" + e.Group.Str() + "\"\n";
    return text;
}

class AddressBookFile : public ::testing::Test {
protected:
    void SetUp() override { ProgramFolder = m_dir.Path().c_str(); }

    std::string Book() const { return TempDir::ReadBytes(m_dir / "AddressBook.csv"); }
    // Compares the book with `bytes`, naming only the lengths when they differ.
    void ExpectBook(const std::string& bytes) const {
        const std::string book = Book();
        EXPECT_TRUE(book == bytes)
            << "the book has " << book.size() << " bytes, not " << bytes.size();
    }
    std::string Journal() const { return m_dir / "AddressBook.csv.saving"; }
    // Writes the entries as the book through an ordinary save.
    void SaveBook(const std::vector<AddressBookEntry>& entries) {
        CAddressBook book;
        ASSERT_EQ(book.Open(), CAddressBook::OpenResult::Opened);
        ASSERT_TRUE(book.Save(entries));
    }

    TempDir m_dir;
};

// The journal fits on the disk but the longer book does not: the save fails before the book
// is touched, and no journal is left to finish a save the user was told failed.
TEST_F(AddressBookFile, AFullDiskLeavesTheBookWholeAndNoJournal) {
    ASSERT_NO_FATAL_FAILURE(SaveBook(Entries(300)));
    const std::string before = Book();
    const std::vector<AddressBookEntry> more = Entries(320);
    const size_t journalSize = JournalText(more).size(); // the book adds a CR per line

    const int status = RunWithFileSizeLimit(journalSize, [&] {
        CAddressBook book;
        if (book.Open() != CAddressBook::OpenResult::Opened || book.Rows().size() != 300)
            return 2;
        return book.Save(more) ? 1 : 0;
    });
    EXPECT_EQ(status, 0) << "1: the save reported success, 2: the book did not open";
    ExpectBook(before);
    EXPECT_FALSE(std::filesystem::exists(Journal()));

    // With room again the same save goes through.
    CAddressBook book;
    ASSERT_EQ(book.Open(), CAddressBook::OpenResult::Opened);
    EXPECT_TRUE(book.Save(more));
    book.Close();
    ASSERT_EQ(book.Open(), CAddressBook::OpenResult::Opened);
    EXPECT_EQ(book.Rows().size(), 320u);
}

// A save cut short left the book cut and its journal whole. While the disk is still full
// the journal cannot be finished: the book does not open (so no save can replace the journal
// with the cut rows), and both files stay as they are until there is room.
TEST_F(AddressBookFile, ASaveCutShortIsFinishedOnlyWhenItCanBeWhole) {
    const std::vector<AddressBookEntry> entries = Entries(300);
    ASSERT_NO_FATAL_FAILURE(SaveBook(entries));
    const std::string whole = Book();
    const std::string cut = whole.substr(0, 12288);
    TempDir::WriteBytes(m_dir / "AddressBook.csv", cut);
    const std::string journal = JournalText(entries);
    TempDir::WriteBytes(Journal(), journal);

    const int status = RunWithFileSizeLimit(journal.size(), [] {
        CAddressBook book;
        switch (book.Open()) {
        case CAddressBook::OpenResult::Failed:
            return book.IsOpen() ? 3 : 0;
        case CAddressBook::OpenResult::Opened:
            // What a later OK would do with the rows shown.
            book.Save(book.Rows());
            return 1;
        default:
            return 2;
        }
    });
    EXPECT_EQ(status, 0) << "1: the book opened with the cut rows and was saved";
    ExpectBook(cut);
    EXPECT_TRUE(TempDir::ReadBytes(Journal()) == journal) << "the journal changed";

    CAddressBook book;
    ASSERT_EQ(book.Open(), CAddressBook::OpenResult::Opened);
    EXPECT_EQ(book.Rows().size(), 300u);
    ExpectBook(whole);
    EXPECT_FALSE(std::filesystem::exists(Journal()));
}

} // namespace

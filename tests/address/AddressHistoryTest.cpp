#include "address/AddressHistory.h"
#include "File.h"
#include "KillLoop.h"
#include "TempDir.h"
#include "mail/MapiMail.h"
#include "settings/ProfileUtil.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {
class AddressHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { ProgramFolder = dir.Path().c_str(); }
    std::string DatPath() const { return dir / "AddressHistory.dat"; }

    static CRecipientSet* Set(std::initializer_list<std::pair<const char*, const char*>> pairs) {
        auto* set = new CRecipientSet;
        for (auto& [n, a] : pairs)
            set->m_pairs.Add(CAddressPair(n, a));
        return set;
    }
    void Record(std::initializer_list<std::tuple<const char*, const char*, ULONG>> recipients) {
        CMapiMail mail;
        for (auto& [n, a, c] : recipients)
            mail.AddRecipient(n, a, c);
        history.RecordMail(mail);
    }
    std::vector<std::string> Addresses() {
        std::vector<std::string> out;
        EXPECT_TRUE(history.LoadFromFile());
        for (int i = 0; i < history.GetCount(); ++i) {
            std::string line;
            for (const CAddressPair& p : history.GetSet(i, false)->m_pairs)
                line += std::string(line.empty() ? "" : " ") + p.m_address.GetString();
            out.push_back(line);
        }
        return out;
    }
    TempDir dir;
    CAddressHistory history;
};
} // namespace

TEST_F(AddressHistoryTest, FileBytesAreExact) {
    ASSERT_TRUE(history.LoadFromFile()); // no file yet: an empty history
    EXPECT_EQ(history.GetCount(), 0);
    history.AddSet(Set({{"a", "b"}}));
    history.AddSet(Set({{std::string(300, 'n').c_str(), "写"}}));
    history.SaveToFile();
    EXPECT_EQ(history.GetCount(), 0); // emptied after every save
    std::string expected = std::string("\x01\x00\x00\x00\x01"
                                       "a"
                                       "\x01"
                                       "b",
                                       8) +
                           std::string("\x01\x00\x00\x00\xFF\x2C\x01", 7) + std::string(300, 'n') +
                           "\x03写";
    EXPECT_EQ(TempDir::ReadBytes(DatPath()), expected);
}

TEST_F(AddressHistoryTest, RecordMailStoresToCcBccAsSetsBccNewest) {
    Record({{"", "t1@x", 1}, {"", "c1@x", 2}, {"", "t2@x", 1}, {"", "b1@x", 3}, {"", "o@x", 0}});
    EXPECT_EQ(Addresses(), (std::vector<std::string>{"t1@x t2@x", "c1@x", "b1@x"}));
    Record({{"", "only@x", 1}}); // empty CC and BCC sets are never stored
    EXPECT_EQ(Addresses(), (std::vector<std::string>{"t1@x t2@x", "c1@x", "b1@x", "only@x"}));
    Record({{"", "t1@x", 1}, {"", "t2@x", 1}}); // the same To list again becomes the newest
    EXPECT_EQ(Addresses(), (std::vector<std::string>{"c1@x", "b1@x", "only@x", "t1@x t2@x"}));
}

TEST_F(AddressHistoryTest, KeepsTheNewestTwentySets) {
    for (int i = 1; i <= 25; ++i) {
        std::string a = "r" + std::to_string(i);
        Record({{"", a.c_str(), 1}});
    }
    std::vector<std::string> got = Addresses();
    ASSERT_EQ(got.size(), 20u);
    EXPECT_EQ(got.front(), "r6");
    EXPECT_EQ(got.back(), "r25");
    EXPECT_EQ(history.GetSet(20, false), nullptr);
    EXPECT_EQ(history.GetSet(-1, false), nullptr);
    // Picking a set moves it to the end.
    CRecipientSet* picked = history.GetSet(0, true);
    EXPECT_EQ(history.GetSet(19, false), picked);
}

TEST_F(AddressHistoryTest, EqualityIsExactAndOrderSensitive) {
    ASSERT_TRUE(history.LoadFromFile());
    history.AddSet(Set({{"A", "a@x"}, {"B", "b@x"}}));
    history.AddSet(Set({{"a", "a@x"}, {"B", "b@x"}})); // case differs: another set
    history.AddSet(Set({{"B", "b@x"}, {"A", "a@x"}})); // order differs: another set
    history.AddSet(Set({}));                           // empty: dropped
    history.AddSet(Set({{"A", "a@x"}, {"B", "b@x"}})); // equal to the first: moved to the end
    ASSERT_EQ(history.GetCount(), 3);
    EXPECT_EQ(history.GetSet(2, false)->m_pairs[0].m_name, "A");
    EXPECT_EQ(history.GetSet(0, false)->m_pairs[0].m_name, "a");
}

struct DamageRow {
    const char* name;
    std::string bytes;
    int setsKept;
};

TEST_F(AddressHistoryTest, DamagedFilesKeepWhatWasReadBefore) {
    const std::string good = std::string("\x01\x00\x00\x00\x01"
                                         "a"
                                         "\x01"
                                         "b",
                                         8);
    const DamageRow rows[] = {
        {"cut in a string",
         good + std::string("\x01\x00\x00\x00\x05"
                            "ab",
                            7),
         1},
        {"cut in a count", good + std::string("\x01\x00", 2), 1},
        {"huge pair count",
         good + std::string("\xFF\xFF\xFF\x7F\x01"
                            "a"
                            "\x01"
                            "b",
                            8),
         1},
        {"length past the end",
         good + std::string("\x01\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 11), 1},
        {"zero count is an empty set", good + std::string("\x00\x00\x00\x00", 4), 2},
        {"negative count is an empty set", std::string("\xFF\xFF\xFF\xFF", 4) + good, 2},
        {"garbage", "\x07\x00\x00\x00garbage!", 0},
    };
    for (const auto& r : rows) {
        TempDir::WriteBytes(DatPath(), r.bytes);
        EXPECT_TRUE(history.LoadFromFile()) << r.name;
        EXPECT_EQ(history.GetCount(), r.setsKept) << r.name;
    }
    // The next save rewrites the file with what was read.
    TempDir::WriteBytes(DatPath(), good + "\x01\x00");
    history.LoadFromFile();
    history.SaveToFile();
    EXPECT_EQ(TempDir::ReadBytes(DatPath()), good);
}

TEST_F(AddressHistoryTest, UnopenableFileIsAFailureAndRecordsNothing) {
    // A folder where the file should be: it exists but cannot be opened as a file.
    mkdir(DatPath().c_str(), 0755);
    EXPECT_FALSE(history.LoadFromFile());
    Record({{"", "t@x", 1}});
    EXPECT_FALSE(history.LoadFromFile());
}

TEST_F(AddressHistoryTest, ReadsWideStringsWrittenByOtherBuilds) {
    // One pair whose name is stored as UTF-16 text.
    TempDir::WriteBytes(DatPath(),
                        std::string("\x01\x00\x00\x00\xFF\xFE\xFF\x02\x42\x30\x44\x30\x01"
                                    "x",
                                    14));
    ASSERT_TRUE(history.LoadFromFile());
    ASSERT_EQ(history.GetCount(), 1);
    EXPECT_EQ(history.GetSet(0, false)->m_pairs[0].m_name, "あい");
}

namespace {
// Saves a history of `count` sets whose addresses carry the tag, so that two saves differ in
// every set and in length.
bool SaveTagged(CAddressHistory& history, const char* tag, int count) {
    for (int i = 0; i < count; ++i) {
        auto* set = new CRecipientSet;
        CString address;
        address.Format("%s%d@example.com", tag, i);
        set->m_pairs.Add(CAddressPair(tag, address));
        history.AddSet(set);
    }
    return history.SaveToFile();
}
} // namespace

// A save killed at any moment leaves the old history or the new one, whole. A name in the way
// of a fixed temporary name does not make it write the file in place.
TEST_F(AddressHistoryTest, SaveKilledAtRandomLeavesTheOldOrTheNewFileWhole) {
    ASSERT_EQ(mkdir((DatPath() + ".tmp").c_str(), 0755), 0);
    ASSERT_TRUE(SaveTagged(history, "new", 5));
    const std::string newer = TempDir::ReadBytes(DatPath());
    ASSERT_TRUE(SaveTagged(history, "old", 3));
    const std::string older = TempDir::ReadBytes(DatPath());
    int bad = 0;
    RunKillLoop(
        60,
        [](unsigned i) {
            CAddressHistory h;
            SaveTagged(h, i % 2 ? "old" : "new", i % 2 ? 3 : 5);
        },
        [&](int round) {
            const std::string bytes = TempDir::ReadBytes(DatPath());
            if (bytes != older && bytes != newer) {
                ADD_FAILURE() << "round " << round << ": " << bytes.size() << " bytes";
                ++bad;
            }
        });
    EXPECT_EQ(bad, 0);
}

// While another open holds the file exclusively, a save fails as an exclusive create would, the
// file stays as it was, and the user is told once (not once per save).
TEST_F(AddressHistoryTest, SaveHonoursAnExclusiveHoldAndTellsTheUserOnce) {
    static std::vector<std::string> shown;
    shown.clear();
    ResetSaveFailureReports();
    SetSaveFailureHandler([](const char* text) { shown.emplace_back(text); });
    ASSERT_TRUE(SaveTagged(history, "old", 3));
    const std::string before = TempDir::ReadBytes(DatPath());
    {
        CFile hold;
        ASSERT_TRUE(hold.Open(DatPath().c_str(), CFile::modeRead | CFile::shareExclusive));
        EXPECT_FALSE(SaveTagged(history, "new", 5));
        EXPECT_FALSE(SaveTagged(history, "new", 2));
    }
    SetSaveFailureHandler(nullptr);
    EXPECT_EQ(TempDir::ReadBytes(DatPath()), before);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("宛先の履歴を保存できませんでした。"), std::string::npos);
    EXPECT_NE(shown[0].find(DatPath()), std::string::npos);
    ResetSaveFailureReports();
}

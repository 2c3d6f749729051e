// The attachment document: adding and removing photos, names, the size limit,
// recipients, a new mail, re-resizing, saving, and command enabling.
#include "DocFixture.h"

#include "CmdTarget.h"
#include "CmdUI.h"
#include "Profile.h"
#include "address/AddressHistory.h"
#include "res/Resource.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using doctest::FakeProgressWindow;
using doctest::TestDoc;

namespace {

// Tests compare the whole type value, so a message with the right icon but other buttons fails
// too.
const UINT kWarning = MB_ICONEXCLAMATION | MB_OK;
const UINT kQuestion = MB_ICONQUESTION | MB_YESNO;

std::string NameOf(const CPhotoItem* item) {
    return std::string(item->Name);
}

// A repeated path returns 0 like a fresh one, so the caller sees success. The item count and
// TotalSize show that the photo is neither listed nor counted a second time.
TEST_F(DocTest, AddingAPathTwiceAddsItOnce) {
    const std::string path = Photo("a/IMG.JPG");
    EXPECT_EQ(Add(path), 0);
    EXPECT_EQ(Add(path), 0);
    ASSERT_EQ(m_doc->Items.GetSize(), 1);
    EXPECT_EQ(m_doc->TotalSize, m_doc->Items[0]->Resized.Size);
    EXPECT_EQ(std::string(m_doc->LastFolder), m_dir / "a");
    EXPECT_TRUE(m_doc->Messages.empty());
}

TEST_F(DocTest, PathsDifferingInCaseAreDifferentFiles) {
    EXPECT_EQ(Add(Photo("a/IMG.JPG")), 0);
    EXPECT_EQ(Add(Photo("A/img.jpg")), 0);
    ASSERT_EQ(m_doc->Items.GetSize(), 2);
    EXPECT_EQ(NameOf(m_doc->Items[1]), "img[1].jpg") << "attachment names ignore case";
    EXPECT_EQ(m_doc->TotalSize, m_doc->Items[0]->Resized.Size + m_doc->Items[1]->Resized.Size);
}

// The sources differ in extension, but each attachment ends in .jpg, so all three want IMG.jpg.
// The first keeps it and the later ones take the next free number.
TEST_F(DocTest, AttachmentNamesAreNumberedWhenTaken) {
    EXPECT_EQ(Add(Photo("a/IMG.JPG")), 0);
    EXPECT_EQ(Add(Photo("b/IMG.png")), 0);
    EXPECT_EQ(Add(Photo("c/IMG.gif")), 0);
    ASSERT_EQ(m_doc->Items.GetSize(), 3);
    EXPECT_EQ(NameOf(m_doc->Items[0]), "IMG.jpg");
    EXPECT_EQ(NameOf(m_doc->Items[1]), "IMG[1].jpg");
    EXPECT_EQ(NameOf(m_doc->Items[2]), "IMG[2].jpg");
    EXPECT_TRUE(m_doc->NameExists("img.JPG"));
    // Ignoring case does not go as far as treating full-width letters as their ASCII counterparts.
    EXPECT_TRUE(m_doc->NameExists("ＩＭＧ.jpg") == false);
    // Changing the stored name's case directly shows that the lookup ignores case on the list's
    // side as well as in the argument.
    m_doc->Items[0]->Name = "img.JPG";
    EXPECT_TRUE(m_doc->NameExists("IMG.jpg"));
    EXPECT_FALSE(m_doc->NameExists("IMG[3].jpg"));
    // A photo renaming itself is not in its own way; the others still are.
    EXPECT_FALSE(m_doc->NameExists("IMG.jpg", m_doc->Items[0]));
    EXPECT_TRUE(m_doc->NameExists("img[1].JPG", m_doc->Items[0]));
}

// The count is in units, not bytes: Repeat(kJa, 84) is 84 characters but 252 bytes.
std::string Repeat(const std::string& unit, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += unit;
    return s;
}
// 251 letters plus the four bytes of .jpg make exactly 255, the longest name that needs no cut.
const std::string kA251(251, 'a');
const std::string kJa = "写"; // three bytes of UTF-8

// Names taken from source file names: control characters are replaced, a name
// that would pass the file system's 255 bytes is cut at a character boundary
// (the numbered ones too, so they stay distinct), and the resized file gets
// the same name and is written.
struct DerivedNameCase {
    const char* name;
    // 1 puts the resized file into a Resize folder beside its source, 0 into the tmp folder.
    int folderSetting;
    // Added in this order, which matters for numbering; names[i] is the name expected for
    // sources[i].
    std::vector<std::string> sources;
    std::vector<std::string> names;
};

class DerivedNameTest : public DocTest, public testing::WithParamInterface<DerivedNameCase> {};

// Adds the sources one by one, then checks each name in two places: on the item, which is what the
// mail shows, and on the file on disk. The two must agree byte for byte.
TEST_P(DerivedNameTest, NamesFitAFileNameAndAMailHeader) {
    const DerivedNameCase& c = GetParam();
    m_doc->Settings.Folder = c.folderSetting;
    for (const std::string& source : c.sources)
        ASSERT_EQ(Add(Photo(source)), 0) << source;
    ASSERT_EQ(m_doc->Items.GetSize(), static_cast<INT_PTR>(c.names.size()));
    for (size_t i = 0; i < c.names.size(); ++i) {
        const CPhotoItem* item = m_doc->Items[static_cast<INT_PTR>(i)];
        EXPECT_EQ(NameOf(item), c.names[i]);
        const fs::path resized(std::string(item->Resized.Path));
        EXPECT_EQ(resized.filename().string(), c.names[i]);
        EXPECT_EQ(resized.parent_path().filename().string(),
                  c.folderSetting == 1 ? "Resize" : "tmp");
        EXPECT_TRUE(fs::is_regular_file(resized));
    }
}

// The limits come from 255 bytes less the ending. With .jpg 251 remain: 84 three-byte characters
// need 252, so 83 are kept. With [1].jpg, seven bytes, 248 remain: 248 letters, or 82 characters
// with two bytes unused. A control character becomes one underscore even when it takes two bytes,
// as \xc2\x85 does. In the last case the line feed is cut off with the tail, so both names shrink
// to the same 83 characters and the second has to be numbered.
INSTANTIATE_TEST_SUITE_P(
    Cases, DerivedNameTest,
    testing::Values(
        DerivedNameCase{"ControlCharacters", 0, {"a/day\n1\tb.png"}, {"day_1_b.jpg"}},
        DerivedNameCase{"DeleteAndC1Control", 0, {"a/x\x7fy\xc2\x85z.bmp"}, {"x_y_z.jpg"}},
        DerivedNameCase{"LongestNameIsKept", 0, {"a/" + kA251 + ".png"}, {kA251 + ".jpg"}},
        DerivedNameCase{"LongNameIsCut", 0, {"a/" + kA251 + "bcde"}, {kA251 + ".jpg"}},
        DerivedNameCase{"JapaneseIsCutBetweenCharacters",
                        0,
                        {"a/" + Repeat(kJa, 84) + "a.p"},
                        {Repeat(kJa, 83) + ".jpg"}},
        DerivedNameCase{
            "CutNamesStayDistinct",
            0,
            {"a/" + kA251 + "X", "b/" + kA251 + "Y", "c/" + kA251 + "Z"},
            {kA251 + ".jpg", std::string(248, 'a') + "[1].jpg", std::string(248, 'a') + "[2].jpg"}},
        DerivedNameCase{"JapaneseNumbered",
                        0,
                        {"a/" + Repeat(kJa, 85), "b/" + Repeat(kJa, 85)},
                        {Repeat(kJa, 83) + ".jpg", Repeat(kJa, 82) + "[1].jpg"}},
        DerivedNameCase{"InTheResizeFolder",
                        1,
                        {"a/" + Repeat(kJa, 85), "a/" + Repeat(kJa, 84) + "\n"},
                        {Repeat(kJa, 83) + ".jpg", Repeat(kJa, 82) + "[1].jpg"}}),
    [](const auto& info) { return info.param.name; });

// Result 1 means the file could not be read as a photo. The failed attempt must leave no trace: no
// item, no size and no change of the last folder.
TEST_F(DocTest, UnreadableFileIsNotAdded) {
    const std::string path = m_dir / "notes.txt";
    TempDir::WriteBytes(path, "plain text");
    EXPECT_EQ(Add(path), 1);
    EXPECT_TRUE(m_doc->Items.IsEmpty());
    EXPECT_EQ(m_doc->TotalSize, 0);
    EXPECT_TRUE(m_doc->LastFolder.IsEmpty());
    EXPECT_TRUE(m_doc->Messages.empty()) << "the caller lists failed files";
}

// A plain file named Resize stands where the folder would go, so creating it fails. Unlike an
// unreadable photo, this gives result 2 and the document shows the message itself, so the caller
// has nothing left to report.
TEST_F(DocTest, UncreatableResizeFolderStopsWithItsMessage) {
    m_doc->Settings.Folder = 1;
    const std::string path = Photo("shot/a.bmp");
    TempDir::WriteBytes(m_dir / "shot/Resize", "a file where the folder should be");
    EXPECT_EQ(Add(path), 2);
    EXPECT_TRUE(m_doc->Items.IsEmpty());
    ASSERT_EQ(m_doc->Messages.size(), 1u);
    EXPECT_EQ(m_doc->Messages[0].text,
              "フォルダを作成することが出来ません。\n" + (m_dir / "shot/Resize"));
    EXPECT_EQ(m_doc->Messages[0].type, kWarning);
}

// Setting 2 uses the folder named in CreateFolder. The test makes neither out nor out/deep, so
// adding has to create both levels.
TEST_F(DocTest, ChosenFolderIsCreatedWhenAdding) {
    m_doc->Settings.Folder = 2;
    m_doc->Settings.CreateFolder = (m_dir / "out/deep").c_str();
    ASSERT_EQ(Add(Photo("p.bmp")), 0);
    EXPECT_EQ(std::string(m_doc->Items[0]->Resized.Path), m_dir / "out/deep/p.jpg");
}

// Removing one photo deletes its resized file even from a Resize folder, whereas a new mail leaves
// such files in place.
TEST_F(DocTest, RemovingAnItemDeletesItsFileWhateverTheFolder) {
    m_doc->Settings.Folder = 1;
    ASSERT_EQ(Add(Photo("s/one.bmp")), 0);
    ASSERT_EQ(Add(Photo("s/two.bmp")), 0);
    const std::string removed(m_doc->Items[0]->Resized.Path);
    const int kept = m_doc->Items[1]->Resized.Size;
    // An index past the end or below zero is ignored, and no hint goes out because nothing
    // changed.
    m_doc->RemoveItem(5);
    m_doc->RemoveItem(-1);
    EXPECT_TRUE(m_doc->Hints.empty());
    m_doc->RemoveItem(0);
    EXPECT_FALSE(fs::exists(removed));
    ASSERT_EQ(m_doc->Items.GetSize(), 1);
    EXPECT_EQ(m_doc->TotalSize, kept);
    EXPECT_EQ(m_doc->Hints, std::vector<int>{CQuillsnapDoc::HINT_ITEMS});
}

// The setting changes between the two adds, so one file lies in tmp and one in a Resize folder.
// The temporary file is deleted although the setting is 1 by then: what counts is where each file
// lies, not the current setting.
TEST_F(DocTest, NewMailKeepsResizeFolderFilesAndDropsTemporaryOnes) {
    ASSERT_EQ(Add(Photo("t.bmp")), 0);
    const std::string temporary(m_doc->Items[0]->Resized.Path);
    EXPECT_EQ(temporary, Tmp("t.jpg"));
    m_doc->Settings.Folder = 1;
    ASSERT_EQ(Add(Photo("r/k.bmp")), 0);
    const std::string kept(m_doc->Items[1]->Resized.Path);
    // Without a main window no question is asked, so the photos are dropped at once.
    m_doc->HasMainWindow = false;
    EXPECT_TRUE(m_doc->OnNewDocument());
    EXPECT_TRUE(m_doc->Items.IsEmpty());
    EXPECT_EQ(m_doc->TotalSize, 0);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(fs::exists(kept));
}

struct LimitCase {
    const char* name;
    bool split;
    // In units of 1048576 bytes, while total is in bytes.
    int splitSize;
    int total;
    bool within;
};

class SizeLimitTest : public DocTest, public testing::WithParamInterface<LimitCase> {};

// TotalSize is set by hand, so the comparison is tested without making photos of an exact size.
TEST_P(SizeLimitTest, ComparesTheTotalWithTheLimit) {
    const LimitCase& c = GetParam();
    m_doc->Settings.Split = c.split;
    m_doc->Settings.SplitSize = c.splitSize;
    m_doc->TotalSize = c.total;
    EXPECT_EQ(m_doc->IsWithinSizeLimit(), c.within);
}

// Reaching the limit already counts as too large: 1048575 passes and 1048576 does not. Case Above
// compares 3000000 with 2 * 1048576 = 2097152. A limit of 4096 is 4294967296 bytes, which would
// become 0 in 32 bits and turn even 5 bytes away, so the product needs a wider type.
INSTANTIATE_TEST_SUITE_P(Cases, SizeLimitTest,
                         testing::Values(LimitCase{"SplitOff", false, 1, 50000000, true},
                                         LimitCase{"JustBelow", true, 1, 1048575, true},
                                         LimitCase{"ExactlyTheLimit", true, 1, 1048576, false},
                                         LimitCase{"Above", true, 2, 3000000, false},
                                         LimitCase{"LargeLimitDoesNotWrap", true, 4096, 5, true}),
                         [](const auto& info) { return info.param.name; });

struct NewMailCase {
    const char* name;
    const char* subject;
    const char* body;
    bool autoSignature;
    bool recipient;
    bool photo;
    // Whether the document must ask before it clears itself.
    bool asks;
};

class NewMailTest : public DocTest, public testing::WithParamInterface<NewMailCase> {};

// Runs a new mail once with the answer No and, if a question came, again with Yes. Both ways end
// in the same empty document, which the checks at the end share.
TEST_P(NewMailTest, AsksOnlyWhenThereIsDataToLose) {
    const NewMailCase& c = GetParam();
    m_doc->Settings.Signature = "--\n署名";
    m_doc->Settings.AutoSignature = c.autoSignature;
    // The typed text sits in the double until the document sends the pull hint, as it would in the
    // compose view. Subject and Body are still unset before that.
    m_doc->PullText = true;
    m_doc->TypedSubject = c.subject;
    m_doc->TypedBody = c.body;
    if (c.recipient)
        m_doc->Mail.AddRecipient("a", "a@example.jp", MAPI_TO);
    if (c.photo) {
        ASSERT_EQ(Add(Photo("n.bmp")), 0);
    }

    // The user keeps the data.
    m_doc->Answers = {IDNO};
    const BOOL result = m_doc->OnNewDocument();
    // The pull has to come first. If the document looked for data before it, text typed but not
    // yet stored would be lost without a question.
    EXPECT_EQ(m_doc->Hints.front(), CQuillsnapDoc::HINT_PULL_TEXT);
    if (c.asks) {
        ASSERT_EQ(m_doc->Messages.size(), 1u);
        EXPECT_EQ(m_doc->Messages[0].text, "現在のデータを消去して、新しいメールを作成します。");
        EXPECT_EQ(m_doc->Messages[0].type, kQuestion);
        EXPECT_FALSE(result);
        EXPECT_EQ(std::string(m_doc->Body), c.body) << "nothing changed";
        EXPECT_EQ(m_doc->Items.GetSize(), c.photo ? 1 : 0);
        // Now the user agrees.
        m_doc->Answers = {IDYES};
        // The typed text is still in the double, so this call pulls it in again and asks again
        // before it clears everything.
        EXPECT_TRUE(m_doc->OnNewDocument());
    } else {
        EXPECT_TRUE(m_doc->Messages.empty());
        EXPECT_TRUE(result);
    }
    EXPECT_TRUE(m_doc->Subject.IsEmpty());
    // Holds with the automatic signature on as well: the document itself does not put the
    // signature into the new body.
    EXPECT_TRUE(m_doc->Body.IsEmpty());
    EXPECT_TRUE(m_doc->Mail.Recipients.IsEmpty());
    EXPECT_TRUE(m_doc->Items.IsEmpty());
}

// A body equal to the signature is no user data, but only while the automatic signature is on;
// with it off, the user must have put that text there. The match is exact, so a single trailing
// space makes the body count as edited.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewMailTest,
    testing::Values(NewMailCase{"Empty", "", "", true, false, false, false},
                    NewMailCase{"OnlyTheSignature", "", "--\n署名", true, false, false, false},
                    NewMailCase{"SignatureWithoutAutoSignature", "", "--\n署名", false, false,
                                false, true},
                    NewMailCase{"EditedBody", "", "--\n署名 ", true, false, false, true},
                    NewMailCase{"Subject", "件名", "", true, false, false, true},
                    NewMailCase{"Recipient", "", "", true, true, false, true},
                    NewMailCase{"Photo", "", "", true, false, true, true}),
    [](const auto& info) { return info.param.name; });

// With no main window there is no view to pull text from and nobody to ask, so the leftover
// subject is cleared with neither hint nor message.
TEST_F(DocTest, NewMailAtStartUpAsksNothing) {
    m_doc->HasMainWindow = false;
    m_doc->Subject = "left over";
    EXPECT_TRUE(m_doc->OnNewDocument());
    EXPECT_TRUE(m_doc->Hints.empty());
    EXPECT_TRUE(m_doc->Messages.empty());
    EXPECT_TRUE(m_doc->Subject.IsEmpty());
}

TEST_F(DocTest, LastFolderIsReadAtConstructionAndWrittenAtDestruction) {
    ASSERT_EQ(Add(Photo("holiday/a.bmp")), 0);
    // Destroying the document writes the folder, so the file can be read only after this.
    m_doc.reset();
    char value[300] = {};
    // The default is empty, so a missing entry fails the comparison below.
    GetPrivateProfileString("Setup", "LastFolder", "", value, sizeof value, IniFilePath);
    EXPECT_EQ(std::string(value), m_dir / "holiday");
    m_doc = std::make_unique<TestDoc>();
    EXPECT_EQ(std::string(m_doc->LastFolder), m_dir / "holiday");
    m_doc->OnOpenLastFolder();
    ASSERT_EQ(m_doc->OpenedFolders.size(), 1u);
    EXPECT_EQ(m_doc->OpenedFolders[0].first, m_dir / "holiday");
    // The last folder is opened without an owner window, unlike the folder opened after saving.
    EXPECT_EQ(m_doc->OpenedFolders[0].second, nullptr);
}

// Checks each command before and after its condition is met. The photo commands need at least one
// item, and opening the last folder needs a folder, which the add supplies.
TEST_F(DocTest, CommandsAreEnabledByTheirRules) {
    const UINT photoCommands[] = {ID_RESIZE_AGAIN, ID_SAVE_RESIZED, ID_SEND_MAIL,
                                  ID_SEND_MAIL_DIALOG, ID_SEND_ORIGINAL};
    for (UINT id : photoCommands)
        EXPECT_FALSE(m_doc->IsCommandEnabled(id)) << id;
    EXPECT_FALSE(m_doc->IsCommandEnabled(ID_ADDRESS_BOOK));
    EXPECT_FALSE(m_doc->IsCommandEnabled(ID_OPEN_LAST_FOLDER));
    ASSERT_EQ(Add(Photo("e.bmp")), 0);
    // The address book depends on this setting, not on the photos: with a photo but without this
    // line it stays disabled, as the message table test below shows.
    m_doc->Settings.ShowAddress = 1;
    for (UINT id : photoCommands)
        EXPECT_TRUE(m_doc->IsCommandEnabled(id)) << id;
    EXPECT_TRUE(m_doc->IsCommandEnabled(ID_ADDRESS_BOOK));
    EXPECT_TRUE(m_doc->IsCommandEnabled(ID_OPEN_LAST_FOLDER));
}

// A menu item double: remembers what the update handler decided.
class RecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        // BOOL is an integer and any value but FALSE means on, so it is compared rather than
        // converted.
        Enabled = on != FALSE;
    }
    // Starts as false, so a true value proves that a handler called Enable.
    bool Enabled = false;
};

// Goes the way the framework does, through OnCmdMsg, so a command missing from the table fails
// here even if its function works when called directly.
TEST_F(DocTest, CommandsAndTheirEnablingGoThroughTheMessageTable) {
    ASSERT_EQ(Add(Photo("m.bmp")), 0);
    RecordingCmdUI ui;
    ui.m_nID = ID_SEND_MAIL;
    EXPECT_TRUE(m_doc->OnCmdMsg(ui.m_nID, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    EXPECT_TRUE(ui.Enabled);
    ui.m_nID = ID_ADDRESS_BOOK;
    EXPECT_TRUE(m_doc->OnCmdMsg(ui.m_nID, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    // The same object was enabled by the first update, so false here means that the second handler
    // really ran and turned it off.
    EXPECT_FALSE(ui.Enabled);

    EXPECT_TRUE(m_doc->OnCmdMsg(ID_SEND_MAIL_DIALOG, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(m_rec->sendCalls, 1);
    // Compared for equality, so a send with further flags fails as well.
    EXPECT_EQ(m_rec->flags, static_cast<FLAGS>(MAPI_DIALOG));
}

// Entries are joined with a semicolon and a space in list order, skipping other classes. A
// recipient without a name leaves an empty place between the separators; the address is not put in
// its stead.
TEST_F(DocTest, RecipientTextJoinsTheNamesOfOneClass) {
    m_doc->Mail.AddRecipient("太郎", "taro@example.jp", MAPI_TO);
    m_doc->Mail.AddRecipient("花子", "hanako@example.jp", MAPI_CC);
    m_doc->Mail.AddRecipient("", "x@example.jp", MAPI_TO);
    m_doc->Mail.AddRecipient("次郎", "jiro@example.jp", MAPI_TO);
    EXPECT_EQ(std::string(m_doc->GetRecipientText(MAPI_TO)), "太郎; ; 次郎");
    EXPECT_EQ(std::string(m_doc->GetRecipientText(MAPI_CC)), "花子");
    EXPECT_EQ(std::string(m_doc->GetRecipientText(MAPI_BCC)), "");
    m_doc->ClearRecipients();
    EXPECT_TRUE(m_doc->Mail.Recipients.IsEmpty());
    EXPECT_EQ(m_doc->Hints, std::vector<int>{CQuillsnapDoc::HINT_RECIPIENTS});
}

// Choosing from the history replaces only the recipients of the given class: old gives way to A
// and B, while keep, a CC, stays.
TEST_F(DocTest, HistoryEntryReplacesTheRecipientsOfOneClass) {
    CMapiMail sent;
    sent.AddRecipient("A", "a@example.jp", MAPI_TO);
    sent.AddRecipient("B", "b@example.jp", MAPI_TO);
    sent.AddRecipient("C", "c@example.jp", MAPI_CC);
    m_doc->History.RecordMail(sent); // sets: [To A,B] [CC C]
    m_doc->Mail.AddRecipient("old", "old@example.jp", MAPI_TO);
    m_doc->Mail.AddRecipient("keep", "keep@example.jp", MAPI_CC);

    // Not loaded by a menu first: the document reads the file itself.
    m_doc->SetRecipientsFromHistory(MAPI_TO, 0);
    EXPECT_EQ(std::string(m_doc->GetRecipientText(MAPI_TO)), "A; B");
    EXPECT_EQ(std::string(m_doc->GetRecipientText(MAPI_CC)), "keep");
    EXPECT_EQ(m_doc->Hints, std::vector<int>{CQuillsnapDoc::HINT_RECIPIENTS});
    // The chosen entry became the newest, and the file still holds both.
    CAddressHistory check;
    ASSERT_TRUE(check.LoadFromFile());
    ASSERT_EQ(check.GetCount(), 2);
    // The newest set is at the end. The file held the To set and then the CC set; using the To set
    // moves it from index 0 to index 1 without adding a copy.
    EXPECT_EQ(std::string(check.GetSet(1, false)->m_pairs[0].m_name), "A");

    // An index past the list clears the class and leaves the file alone.
    m_doc->SetRecipientsFromHistory(MAPI_CC, 7);
    EXPECT_EQ(std::string(m_doc->GetRecipientText(MAPI_CC)), "");
    ASSERT_TRUE(check.LoadFromFile());
    EXPECT_EQ(check.GetCount(), 2);
}

class ResizeAgainTest : public DocTest {
protected:
    // Each photo gets its own folder, so a test can block or delete one without touching the
    // others. A failed assertion leaves only this helper, not the test that called it.
    void AddThree() {
        for (const char* name : {"x/1.bmp", "y/2.bmp", "z/3.bmp"})
            ASSERT_EQ(Add(Photo(name, 300, 200)), 0);
        // The tests compare the whole hint list, so the hints sent while adding must not be in it.
        m_doc->Hints.clear();
    }
};

// Each 300 by 200 photo is made again to fit 100 by 100, which gives width 100. TotalSize must
// equal the new sizes alone, without the old ones, and one hint is sent for the whole run rather
// than one per photo.
TEST_F(ResizeAgainTest, RemakesEveryFileLastToFirst) {
    AddThree();
    m_doc->Settings.WidthValue = 100;
    m_doc->Settings.HeightValue = 100;
    m_doc->OnResizeAgain();
    EXPECT_EQ(m_doc->StartedFiles,
              (std::vector<std::string>{m_dir / "z/3.bmp", m_dir / "y/2.bmp", m_dir / "x/1.bmp"}));
    EXPECT_TRUE(m_doc->ProgressClosed);
    EXPECT_EQ(m_doc->Hints, std::vector<int>{CQuillsnapDoc::HINT_ITEMS});
    ASSERT_EQ(m_doc->Items.GetSize(), 3);
    int total = 0;
    for (CPhotoItem* item : m_doc->Items) {
        EXPECT_EQ(item->Resized.Width, 100);
        total += item->Resized.Size;
    }
    EXPECT_EQ(m_doc->TotalSize, total);
    EXPECT_TRUE(m_doc->LoadErrorLists.empty());
    EXPECT_TRUE(m_doc->Messages.empty());
}

TEST_F(ResizeAgainTest, FailedItemsAreDroppedAndListed) {
    AddThree();
    // The source is gone when the photo is made again, so this item fails between two that
    // succeed. The others keep their names and order, and the failed one no longer counts in the
    // total.
    fs::remove(m_dir / "y/2.bmp");
    m_doc->OnResizeAgain();
    ASSERT_EQ(m_doc->Items.GetSize(), 2);
    EXPECT_EQ(NameOf(m_doc->Items[0]), "1.jpg");
    EXPECT_EQ(NameOf(m_doc->Items[1]), "3.jpg");
    ASSERT_EQ(m_doc->LoadErrorLists.size(), 1u);
    EXPECT_EQ(m_doc->LoadErrorLists[0], std::vector<std::string>{m_dir / "y/2.bmp"});
    EXPECT_EQ(m_doc->TotalSize, m_doc->Items[0]->Resized.Size + m_doc->Items[1]->Resized.Size);
}

// The cancel arrives at the first report, before any photo is finished, so all three go. Photos
// dropped this way did not fail, so they are not listed as load errors.
TEST_F(ResizeAgainTest, CancelDropsTheRestWithoutTheErrorList) {
    AddThree();
    FakeProgressWindow::OnReport = [] { ProgressCancelled = true; };
    m_doc->OnResizeAgain();
    // The callback is static and outlives the test; left in place it would cancel the runs of
    // later tests.
    FakeProgressWindow::OnReport = nullptr;
    EXPECT_TRUE(m_doc->Items.IsEmpty());
    EXPECT_EQ(m_doc->TotalSize, 0);
    EXPECT_TRUE(m_doc->LoadErrorLists.empty());
    EXPECT_EQ(m_doc->Hints, std::vector<int>{CQuillsnapDoc::HINT_ITEMS});
}

// All folders are made before the first photo is touched. Going from z to x, the run makes
// z/Resize, fails at y and never reaches x. No progress window opens, and the items keep their old
// files, even the one whose new folder was ready.
TEST_F(ResizeAgainTest, OneUncreatableFolderLeavesEveryItemUntouched) {
    AddThree();
    std::vector<std::string> before;
    for (CPhotoItem* item : m_doc->Items)
        before.emplace_back(item->Resized.Path);
    m_doc->Settings.Folder = 1;
    TempDir::WriteBytes(m_dir / "y/Resize", "blocks the folder");
    m_doc->OnResizeAgain();
    EXPECT_TRUE(fs::is_directory(m_dir / "z/Resize")) << "folders are made last to first";
    EXPECT_FALSE(fs::exists(m_dir / "x/Resize"));
    ASSERT_EQ(m_doc->Messages.size(), 1u);
    EXPECT_EQ(m_doc->Messages[0].text,
              "フォルダを作成することが出来ません。\n再リサイズは行いません。\n" +
                  (m_dir / "y/Resize"));
    EXPECT_EQ(m_doc->Messages[0].type, kWarning);
    EXPECT_EQ(m_doc->ProgressWindowsCreated, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::string(m_doc->Items[i]->Resized.Path), before[size_t(i)]);
        EXPECT_TRUE(fs::exists(before[size_t(i)]));
    }
    EXPECT_TRUE(m_doc->Hints.empty());
}

TEST_F(ResizeAgainTest, SizeNoticeShowsWholeKilobytes) {
    AddThree();
    // A limit of zero makes any total too large, so the notice appears whatever size the photos
    // come out at.
    m_doc->Settings.SplitSize = 0;
    m_doc->OnResizeAgain();
    ASSERT_EQ(m_doc->Messages.size(), 1u);
    // Whole division rounds down: 2047 bytes would be shown as 1.
    EXPECT_EQ(m_doc->Messages[0].text, "添付ファイルの合計サイズが " +
                                           std::to_string(m_doc->TotalSize / 1024) +
                                           " KBytes になりました。");
    EXPECT_EQ(m_doc->Messages[0].type, UINT(MB_ICONINFORMATION | MB_OK));
}

TEST_F(DocTest, ActionsArrivingDuringABatchDoNotDestroyItsItems) {
    // While the pipeline runs, the progress window dispatches messages: a
    // Delete key, a new mail or a second drop may arrive in the middle.
    ASSERT_EQ(Add(Photo("a/IMG.bmp", 300, 200)), 0);
    ASSERT_EQ(Add(Photo("b/pic.bmp", 300, 200)), 0);
    int nested = -1;
    bool once = false;
    FakeProgressWindow::OnReport = [&] {
        // The nested add can report progress too and would enter this callback again; the flag,
        // set before the actions, lets them run once.
        if (once)
            return;
        once = true;
        m_doc->RemoveItem(0);
        // Rules out the question as the reason for a refusal, so the false result below comes from
        // the running batch.
        m_doc->HasMainWindow = false;
        EXPECT_FALSE(m_doc->OnNewDocument());
        nested = m_doc->AddFile(Photo("c/IMG.bmp").c_str());
    };
    m_doc->OnResizeAgain();
    // The callback refers to local variables of this test and must not outlive them.
    FakeProgressWindow::OnReport = nullptr;
    EXPECT_EQ(nested, 0);
    ASSERT_EQ(m_doc->Items.GetSize(), 3);
    // The nested add is allowed and goes to the end. Photo 0 was not removed and still holds
    // IMG.jpg, so the new one is numbered.
    EXPECT_EQ(NameOf(m_doc->Items[2]), "IMG[1].jpg");
}

// Code outside the document can hold its items in place with BeginBatch and EndBatch. Calls in
// between are refused, not put off: the photo is still there after EndBatch and goes only with the
// second RemoveItem.
TEST_F(DocTest, ABatchOutsideTheDocumentHoldsRemovalAndNewMail) {
    ASSERT_EQ(Add(Photo("r.bmp")), 0);
    m_doc->HasMainWindow = false;
    m_doc->BeginBatch(); // a rotate command turning this photo
    m_doc->RemoveItem(0);
    EXPECT_FALSE(m_doc->OnNewDocument());
    EXPECT_EQ(m_doc->Items.GetSize(), 1);
    m_doc->EndBatch();
    EXPECT_FALSE(m_doc->InBatch());
    m_doc->RemoveItem(0);
    EXPECT_TRUE(m_doc->Items.IsEmpty());
}

TEST_F(DocTest, ASecondDropDuringAnAddGetsItsOwnName) {
    std::vector<std::string> started;
    bool closed = false;
    // Its constructor makes it the current progress window, so the reports of the plain add below
    // reach the callback.
    FakeProgressWindow progress(started, closed);
    int nested = -1;
    bool once = false;
    const std::string second = Photo("b/IMG.png");
    FakeProgressWindow::OnReport = [&] {
        if (once)
            return;
        once = true;
        nested = m_doc->AddFile(second.c_str());
    };
    // The second photo arrives while the first is still being made, and both want IMG.jpg. A name
    // chosen only from finished items could be given out twice.
    EXPECT_EQ(Add(Photo("a/IMG.jpg", 300, 200)), 0);
    FakeProgressWindow::OnReport = nullptr;
    EXPECT_EQ(nested, 0);
    ASSERT_EQ(m_doc->Items.GetSize(), 2);
    // Either photo may get the number; what matters is that the names differ without regard to
    // case, as mail attachments need.
    EXPECT_NE(m_doc->Items[0]->Name.CompareNoCase(m_doc->Items[1]->Name), 0);
}

TEST_F(DocTest, SavingCopiesEveryResizedFileUnderItsName) {
    ASSERT_EQ(Add(Photo("a/one.bmp")), 0);
    ASSERT_EQ(Add(Photo("b/one.png")), 0);
    // No folder is set in the double yet, which stands for a cancelled chooser. The command then
    // ends without a message.
    m_doc->OnSaveResizedFiles(); // the chooser is cancelled
    EXPECT_TRUE(m_doc->Messages.empty());

    const std::string target = m_dir / "saved";
    fs::create_directory(target);
    m_doc->FolderToChoose = target;
    // Answers the question whether to open the folder; the saving is already done by then.
    m_doc->Answers = {IDNO};
    m_doc->OnSaveResizedFiles();
    EXPECT_EQ(TempDir::ReadBytes(target + "/one.jpg"),
              TempDir::ReadBytes(std::string(m_doc->Items[0]->Resized.Path)));
    EXPECT_EQ(TempDir::ReadBytes(target + "/one[1].jpg"),
              TempDir::ReadBytes(std::string(m_doc->Items[1]->Resized.Path)));
    ASSERT_EQ(m_doc->Messages.size(), 1u);
    EXPECT_EQ(m_doc->Messages[0].text, "保存が完了しました。\n保存したフォルダを開きますか？");
    EXPECT_EQ(m_doc->Messages[0].type, kQuestion);
    EXPECT_TRUE(m_doc->OpenedFolders.empty());
    EXPECT_EQ(std::string(m_doc->SaveFolder), target);

    m_doc->Answers = {IDYES};
    // The target already holds both files from the first save, and the second save still runs
    // through to the question.
    m_doc->OnSaveResizedFiles();
    ASSERT_EQ(m_doc->OpenedFolders.size(), 1u);
    EXPECT_EQ(m_doc->OpenedFolders[0].first, target);
    EXPECT_EQ(m_doc->OpenedFolders[0].second, TestDoc::MainWindowHandle());
}

} // namespace

#include "settings/SetupInfo.h"
#include "File.h"
#include "KillLoop.h"
#include "TempDir.h"
#include "WinBase.h"
#include "settings/ProfileUtil.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
class SetupInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramFolder = dir.Path().c_str();
        IniFilePath = (dir / "Quillsnap.ini").c_str();
    }
    TempDir dir;
};
} // namespace

TEST_F(SetupInfoTest, MissingFileGivesTheDefaults) {
    CSetupInfo s;
    EXPECT_EQ(s.Width, 1);
    EXPECT_EQ(s.Height, 1);
    EXPECT_EQ(s.WidthValue, 560);
    EXPECT_EQ(s.HeightValue, 560);
    EXPECT_EQ(s.Quality, 7);
    EXPECT_EQ(s.Folder, 0);
    EXPECT_EQ(s.Split, 1);
    EXPECT_EQ(s.SplitSize, 1);
    EXPECT_EQ(s.AutoSignature, 1);
    EXPECT_EQ(s.Signature, "");
    EXPECT_EQ(s.MapiAddressBook, 1);
    EXPECT_EQ(s.ShowCharMaker, 1);
    EXPECT_EQ(s.CharMaker, 70);
    EXPECT_EQ(s.ShowAddress + s.ShowTitle + s.ShowResizeBar + s.MailDialog + s.Expand +
                  s.OriginalImage,
              0);
    EXPECT_EQ(s.NoteFont.lfHeight, -17);
    EXPECT_EQ(s.NoteFont.lfWeight, 400);
    EXPECT_EQ(s.NoteFont.lfCharSet, 128);
    EXPECT_EQ(s.NoteFont.lfPitchAndFamily, 1);
    EXPECT_EQ(s.NoteFont.lfOutPrecision, 7);
    EXPECT_EQ(s.NoteFont.lfClipPrecision, 2);
    EXPECT_EQ(s.NoteFont.lfQuality, 1);
    EXPECT_STREQ(s.NoteFont.lfFaceName, "ＭＳ 明朝");
    EXPECT_NE(s.NoteFontObject, nullptr);
    EXPECT_EQ(s.MaxMegapixels, 100);
}

// The largest photo is set by hand in the file (huge panoramas); a value that is no size
// gives the default, and Save leaves the key as the user wrote it.
TEST_F(SetupInfoTest, PixelLimitComesFromTheFileAndIsNeverWritten) {
    const std::pair<const char*, int> rows[] = {{"400", 400}, {"0", 100}, {"-5", 100}};
    for (const auto& [stored, expected] : rows) {
        const std::string text = std::string("[Setup]\r\nMaxMegapixels=") + stored + "\r\n";
        TempDir::WriteBytes(IniFilePath.GetString(), text);
        CSetupInfo s;
        EXPECT_EQ(s.MaxMegapixels, expected) << stored;
        s.MaxMegapixels = 7;
        s.Save();
        CSetupInfo again;
        EXPECT_EQ(again.MaxMegapixels, expected) << stored;
    }
}

TEST_F(SetupInfoTest, StoredValuesAreUsedUnclamped) {
    TempDir::WriteBytes(
        IniFilePath.GetString(),
        "[Setup]\r\nQuality=0\r\nWidth=5\r\nWidthValue=-3\r\nFolder=7\r\nCreateFolder=/out/\r\n");
    CSetupInfo s;
    EXPECT_EQ(s.Quality, 0);
    EXPECT_EQ(s.Width, 1); // any non-zero number is true
    EXPECT_EQ(s.WidthValue, -3);
    EXPECT_EQ(s.GetResizeFolder("/Photos/IMG_1.JPG"), "/out/");
}

TEST_F(SetupInfoTest, SaveWritesEveryKeyInOrderByteExact) {
    CSetupInfo s;
    s.Signature = "abc\r\n\r\n  def\r\n";
    s.CreateFolder = "/写真/";
    s.Save();
    EXPECT_EQ(TempDir::ReadBytes(IniFilePath.GetString()),
              "[Setup]\r\nWidth=1\r\nHeight=1\r\nWidthValue=560\r\nHeightValue=560\r\nQuality=7\r\n"
              "OriginalImage=0\r\nExpand=0\r\nFolder=0\r\nCreateFolder=/写真/"
              "\r\nSplit=1\r\nSplitSize=1\r\n"
              "MailDialog=0\r\nNoSubjectOK=0\r\nNoNoteOK=0\r\nShowCharMaker=1\r\nCharMaker=70\r\n"
              "ShowAddress=0\r\nShowTitle=0\r\nShowResizeBar=0\r\nMapiAddressBook="
              "1\r\nAutoSignature=1\r\n"
              "[Signature]\r\nLine1='abc\r\nLine2='\r\nLine3='  def\r\nLineNums=3\r\n"
              "[NoteFont]\r\nHeight=-17\r\nWeight=400\r\nCharSet=128\r\nItalic=0\r\nPitch="
              "1\r\nName=ＭＳ 明朝\r\n");
}

// The resize bar and the address book question write one key at once: that key alone, under
// its name in the table.
TEST_F(SetupInfoTest, SaveFieldWritesTheOneKey) {
    CSetupInfo s;
    s.Quality = 3;
    s.Width = 0;
    EXPECT_TRUE(s.SaveField(&CSetupInfo::Quality));
    EXPECT_TRUE(s.SaveField(&CSetupInfo::MapiAddressBook));
    EXPECT_EQ(TempDir::ReadBytes(IniFilePath.GetString()),
              "[Setup]\r\nQuality=3\r\nMapiAddressBook=1\r\n");
}

struct SignatureRow {
    const char* name;
    const char* signature;
    int lines;
    const char* readBack;
};

TEST_F(SetupInfoTest, SignatureLinesRoundTrip) {
    const SignatureRow rows[] = {
        {"two lines", "abc\r\ndef", 2, "abc\r\ndef"},
        {"final break dropped", "abc\r\n", 1, "abc"},
        {"empty middle line", "a\r\n\r\nb", 3, "a\r\n\r\nb"},
        {"leading blanks kept", "  x", 1, "  x"},
        {"empty", "", 0, ""},
        {"lone CR at the end", "a\r", 1, "a"},
    };
    for (const auto& r : rows) {
        {
            CSetupInfo s;
            s.Signature = r.signature;
            s.Save();
        }
        CSetupInfo back;
        EXPECT_EQ(ReadProfileNumber("Signature", "LineNums", -1, IniFilePath), r.lines) << r.name;
        EXPECT_EQ(back.Signature, r.readBack) << r.name;
    }
    // A stored line of an apostrophe, two blanks and x reads back as two blanks and x;
    // a line stored without its apostrophe is taken as it is.
    TempDir::WriteBytes(IniFilePath.GetString(),
                        "[Signature]\r\nLineNums=2\r\nLine1='  x\r\nLine2=y\r\n");
    CSetupInfo s;
    EXPECT_EQ(s.Signature, "  x\r\ny");
}

TEST_F(SetupInfoTest, ResizeFolderFollowsTheFolderSetting) {
    CSetupInfo s;
    EXPECT_EQ(s.GetResizeFolder("/Photos/IMG_1.JPG"), GetTempPathString());
    s.Folder = 1;
    EXPECT_EQ(s.GetResizeFolder("/Photos/IMG_1.JPG"), "/Photos/Resize");
    EXPECT_EQ(s.GetResizeFolder("/IMG_1.JPG"), "/Resize");
    s.Folder = 2;
    s.CreateFolder = "/mine/";
    EXPECT_EQ(s.GetResizeFolder("/Photos/IMG_1.JPG"), "/mine/");
}

TEST_F(SetupInfoTest, LongFaceNamesAreCutAtACharacterBoundary) {
    TempDir::WriteBytes(IniFilePath.GetString(),
                        "[NoteFont]\r\nName=あいうえおかきくけこさしす\r\n");
    CSetupInfo s;
    EXPECT_STREQ(s.NoteFont.lfFaceName, "あいうえおかきくけこ"); // 30 bytes fit in 31
    LOGFONT f = s.NoteFont;
    f.lfHeight = -20;
    s.SetNoteFont(f);
    EXPECT_EQ(s.NoteFont.lfHeight, -20);
    EXPECT_NE(s.NoteFontObject, nullptr);
}

namespace {
// Two complete records the kill loop alternates between; every field differs between them.
struct SetupState {
    int number; // every numeric "Setup" field
    const char* folder;
    const char* signature;
    int noteHeight;
    const char* face;
};
const SetupState kStates[2] = {
    {3, "/first/", "first one\r\nfirst two\r\nfirst three", -11, "FaceA"},
    {7, "/second/", "second\r\n\r\nsecond end", -23, "FaceB"},
};

void Apply(CSetupInfo& s, const SetupState& state) {
    s.Width = s.Height = s.OriginalImage = s.Expand = state.number & 1;
    s.WidthValue = s.HeightValue = s.Quality = s.Folder = s.SplitSize = s.CharMaker = state.number;
    s.CreateFolder = state.folder;
    s.Signature = state.signature;
    LOGFONT font = s.NoteFont;
    font.lfHeight = state.noteHeight;
    std::strcpy(font.lfFaceName, state.face);
    s.SetNoteFont(font);
}

// Empty when the record read back is exactly one of the states; else what is mixed.
std::string Mixed(const CSetupInfo& s) {
    const SetupState& st = kStates[s.Quality == kStates[1].number ? 1 : 0];
    std::string wrong;
    auto expect = [&](bool ok, const char* what) {
        if (!ok)
            wrong += std::string(what) + " ";
    };
    expect(s.Quality == st.number, "Quality");
    expect(s.WidthValue == st.number && s.HeightValue == st.number, "size");
    expect(s.Folder == st.number && s.SplitSize == st.number && s.CharMaker == st.number,
           "numbers");
    expect(s.Width == (st.number & 1) && s.Expand == (st.number & 1), "flags");
    expect(s.CreateFolder == st.folder, "CreateFolder");
    expect(s.Signature == st.signature, "Signature");
    expect(s.NoteFont.lfHeight == st.noteHeight, "NoteFont.Height");
    expect(std::strcmp(s.NoteFont.lfFaceName, st.face) == 0, "NoteFont.Name");
    return wrong;
}
} // namespace

// A save killed at any moment leaves the old record or the new one: never a mix of the two,
// never the signature deleted and not yet rewritten.
TEST_F(SetupInfoTest, SaveKilledAtRandomLeavesTheOldOrTheNewRecord) {
    {
        CSetupInfo s;
        Apply(s, kStates[0]);
        ASSERT_TRUE(s.Save());
    }
    int mixed = 0;
    RunKillLoop(
        60,
        [](unsigned i) {
            CSetupInfo s;
            Apply(s, kStates[i % 2]);
            s.Save();
        },
        [&](int round) {
            CSetupInfo back;
            const std::string wrong = Mixed(back);
            if (!wrong.empty()) {
                ADD_FAILURE() << "round " << round << ": mixed " << wrong;
                ++mixed;
            }
        });
    EXPECT_EQ(mixed, 0);
}

// A file that cannot be replaced (another open holds it exclusively) is left as it was, Save
// says so, and the user is told once for the file, not once per save.
TEST_F(SetupInfoTest, SaveThatCannotWriteFailsAndTellsTheUserOnce) {
    static std::vector<std::string> shown;
    shown.clear();
    ResetSaveFailureReports();
    SetSaveFailureHandler([](const char* text) { shown.emplace_back(text); });
    {
        CSetupInfo s;
        Apply(s, kStates[0]);
        ASSERT_TRUE(s.Save());
    }
    const std::string before = TempDir::ReadBytes(IniFilePath.GetString());
    {
        CFile hold;
        ASSERT_TRUE(hold.Open(IniFilePath, CFile::modeRead | CFile::shareExclusive));
        CSetupInfo s;
        Apply(s, kStates[1]);
        EXPECT_FALSE(s.Save());
        EXPECT_FALSE(s.Save());
        EXPECT_FALSE(WriteProfileNumber("Setup", "WindowX", 5, IniFilePath));
    }
    SetSaveFailureHandler(nullptr);
    EXPECT_EQ(TempDir::ReadBytes(IniFilePath.GetString()), before);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("設定を保存できませんでした。"), std::string::npos);
    EXPECT_NE(shown[0].find(IniFilePath.GetString()), std::string::npos);
    ResetSaveFailureReports();
}

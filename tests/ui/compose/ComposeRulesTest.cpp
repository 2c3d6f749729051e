// The compose pane's rules without windows: the layout of the form for the
// ShowAddress/ShowTitle settings, the marker's column, the input filter and
// filtered paste, candidate prefix matching, body template text, menu texts,
// the recent lists in the settings file and the file dialog's filter text.
#include "FileDialog.h"
#include "TempDir.h"
#include "settings/ProfileUtil.h"
#include "ui/compose/ComposeLayout.h"
#include "ui/compose/FilterEdit.h"
#include "ui/compose/HistoryEdit.h"
#include "ui/compose/MailView.h"
#include "ui/compose/RecentList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ComposeLayout::Controls;

// The form as created at 96 dpi with "MS Shell Dlg" 8 pt (base units 6 x 13):
// the template's dialog units in pixels.
RECT Du(int x, int y, int w, int h) {
    // Both edges are scaled from the origin and truncated separately, so a size can differ from
    // the scaled width or height. Du(186, 4, 30, 12) gives left 279, top 6, right 324, bottom 26:
    // 20 pixels high, although 12 * 13 / 8 alone truncates to 19.
    return RECT{x * 6 / 4, y * 13 / 8, (x + w) * 6 / 4, (y + h) * 13 / 8};
}
Controls TemplateControls() {
    Controls c{};
    c.send = Du(418, 4, 50, 44);
    c.subjectButton = Du(186, 4, 30, 12);
    c.bodyButton = Du(186, 20, 30, 12);
    c.subject = Du(218, 4, 192, 12);
    c.body = Du(218, 20, 195, 40);
    c.to = Du(36, 4, 148, 12);
    c.cc = Du(36, 20, 148, 12);
    c.bcc = Du(36, 36, 106, 12);
    c.clear = Du(144, 36, 40, 12);
    return c;
}
// The left edges of the two button columns, 6 and 279 pixels. Arrange is given them separately
// from the control rectangles.
const int kToX = Du(4, 4, 30, 12).left;
const int kSubjectX = Du(186, 4, 30, 12).left;

// One combination of the two settings; the name becomes the suffix of the generated test's name.
struct ComposeLayoutCase {
    const char* name;
    bool showAddress;
    bool showTitle;
};

class ComposeLayoutTest : public testing::TestWithParam<ComposeLayoutCase> {};

// Lays the template out in a 1000 x 160 client area and checks each group of controls only where
// its setting makes it visible. For a hidden group, one rectangle is checked to have kept its
// template position.
TEST_P(ComposeLayoutTest, ColumnsFollowTheSettingsAndTheClientSize) {
    const ComposeLayoutCase& c = GetParam();
    const Controls from = TemplateControls();
    const int width = 1000, height = 160;
    // The send button keeps its width of 75, so here it spans 917 to 992, and the fields ending 8
    // before it end at 909.
    const Controls to =
        ComposeLayout::Arrange(from, width, height, {c.showAddress, c.showTitle, kToX, kSubjectX});
    // The send button: right edge 8 from the client's, bottom 8 above its bottom.
    EXPECT_EQ(to.send.right, width - 8);
    EXPECT_EQ(to.send.bottom, height - 8);
    EXPECT_EQ(to.send.top, from.send.top);
    EXPECT_EQ(to.send.right - to.send.left, from.send.right - from.send.left);
    // With the title group shown, the address fields stop 8 short of its column, at 271. Without
    // it they stretch to 909, 8 before the send button.
    const int addressEnd = c.showTitle ? kSubjectX - 8 : to.send.left - 8;
    if (c.showAddress) {
        EXPECT_EQ(to.to.right, addressEnd);
        EXPECT_EQ(to.cc.right, addressEnd);
        EXPECT_EQ(to.clear.right, addressEnd);
        // The clear button shares the bcc row, so bcc ends before that button instead of at the
        // common right edge.
        EXPECT_EQ(to.bcc.right, to.clear.left - 8);
        EXPECT_EQ(to.to.left, from.to.left);
    } else {
        EXPECT_EQ(to.to.right, from.to.right);
    }
    if (c.showTitle) {
        // Without the address group the title group moves left into the address column, from 279
        // to 6.
        const int column = c.showAddress ? kSubjectX : kToX;
        EXPECT_EQ(to.subjectButton.left, column);
        EXPECT_EQ(to.bodyButton.left, column);
        EXPECT_EQ(to.bodyButton.top, to.subjectButton.bottom + 10);
        // The fields start 4 pixels after the buttons, which are 45 wide: at 328 beside the
        // addresses, at 55 when the title group stands alone.
        const int fieldLeft = column + (from.bodyButton.right - from.bodyButton.left) + 4;
        EXPECT_EQ(to.subject.left, fieldLeft);
        EXPECT_EQ(to.subject.right, to.send.left - 8);
        EXPECT_EQ(to.body.left, fieldLeft);
        EXPECT_EQ(to.body.top, to.bodyButton.top);
        EXPECT_EQ(to.body.right, to.send.left - 8);
        EXPECT_EQ(to.body.bottom, height - 8);
    } else {
        EXPECT_EQ(to.subject.left, from.subject.left);
    }
}

// All four combinations of the two settings, since each group's position depends on whether the
// other is shown.
INSTANTIATE_TEST_SUITE_P(Settings, ComposeLayoutTest,
                         testing::Values(ComposeLayoutCase{"Both", true, true},
                                         ComposeLayoutCase{"AddressOnly", true, false},
                                         ComposeLayoutCase{"TitleOnly", false, true},
                                         ComposeLayoutCase{"Neither", false, false}),
                         [](const auto& info) { return info.param.name; });

TEST(FormWidthTest, AtTheFormWidthTheColumnsStillFit) {
    // The frame never gets narrower than the form; at exactly its width every
    // field keeps a positive width and nothing overlaps the send button.
    const Controls from = TemplateControls();
    // Integer arithmetic gives 703 pixels. The send button then ends at 695, slightly left of its
    // template edge at 702, so the fields have to give way.
    const int width = 469 * 6 / 4;
    const Controls to = ComposeLayout::Arrange(from, width, 115, {true, true, kToX, kSubjectX});
    EXPECT_GT(to.subject.right - to.subject.left, 0);
    EXPECT_LE(to.subject.right, to.send.left - 8);
    EXPECT_GT(to.bcc.right - to.bcc.left, 0);
    // The two groups must not touch even at this width: the clear button ends left of the subject
    // button's column.
    EXPECT_LT(to.clear.right, to.subjectButton.left);
}

// The marker's x is the field's left edge plus its margin plus columns times character width, less
// the horizontal scroll. The visibility limits, the strip above the field and the fixed pitch test
// are checked on their own afterwards.
TEST(MarkerTest, ColumnWidthMarginAndScrollPlaceTheMarker) {
    // 70 columns of 7 pixels from a field at 327 with a 1-pixel margin.
    EXPECT_EQ(ComposeLayout::MarkerX(70, 7, 327, 1, 0), 327 + 1 + 490);
    // Scrolling the text by 100 pixels moves the marker left by the same amount, from 818 to 718.
    EXPECT_EQ(ComposeLayout::MarkerX(70, 7, 327, 1, 100), 327 + 1 + 390);
    // Shown only while the centre lies strictly between left - 4 and right + 4.
    EXPECT_TRUE(ComposeLayout::MarkerShown(100, 100, 400));
    EXPECT_TRUE(ComposeLayout::MarkerShown(97, 100, 400));
    EXPECT_FALSE(ComposeLayout::MarkerShown(96, 100, 400));
    EXPECT_TRUE(ComposeLayout::MarkerShown(403, 100, 400));
    EXPECT_FALSE(ComposeLayout::MarkerShown(404, 100, 400));
    // The strip is the 8 pixels directly above the field, widened by 8 on both sides, so a marker
    // centred near either end still has room.
    const RECT strip = ComposeLayout::MarkerStrip(RECT{100, 50, 400, 120});
    EXPECT_EQ(strip.left, 92);
    EXPECT_EQ(strip.top, 42);
    EXPECT_EQ(strip.right, 408);
    EXPECT_EQ(strip.bottom, 50);
    // The values are in the LOGFONT sense, where FIXED_PITCH means fixed. The TMPF_FIXED_PITCH bit
    // of TEXTMETRIC has the opposite meaning, so the two must not be mixed. DEFAULT_PITCH promises
    // nothing and counts as not fixed.
    EXPECT_TRUE(ComposeLayout::IsFixedPitch(FIXED_PITCH | FF_MODERN));
    EXPECT_FALSE(ComposeLayout::IsFixedPitch(VARIABLE_PITCH | FF_MODERN));
    EXPECT_FALSE(ComposeLayout::IsFixedPitch(DEFAULT_PITCH));
}

// One typed character c against the text already in the field. It is a code point, not a byte, so
// kana fit in one value; selectionStart is where the character would go.
struct FilterCase {
    const char* name;
    DWORD flags;
    unsigned c;
    const char* text;
    int selectionStart;
    bool passes;
};

class FilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, Character) {
    const FilterCase& c = GetParam();
    EXPECT_EQ(CFilterEdit::PassesFilter(c.flags, c.c, c.text, c.selectionStart), c.passes);
}

// Sign and decimal point each need their own flag beside HES_NUMBER and may occur once. The minus
// is also bound to position 0: "SecondMinus" is at the start and still fails because "-12" already
// has one. HES_NOCASE alone restricts no character.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTest,
    testing::Values(FilterCase{"ControlAlwaysPasses", HES_NUMBER, '\b', "", 0, true},
                    FilterCase{"DigitInNumber", HES_NUMBER, '7', "12", 2, true},
                    FilterCase{"LetterInNumber", HES_NUMBER, 'a', "12", 2, false},
                    FilterCase{"MinusNeedsFlag", HES_NUMBER, '-', "", 0, false},
                    FilterCase{"MinusAtStart", HES_NUMBER | HES_MINUS, '-', "12", 0, true},
                    FilterCase{"MinusNotAtStart", HES_NUMBER | HES_MINUS, '-', "12", 1, false},
                    FilterCase{"SecondMinus", HES_NUMBER | HES_MINUS, '-', "-12", 0, false},
                    FilterCase{"Point", HES_NUMBER | HES_DECIMAL, '.', "12", 2, true},
                    FilterCase{"SecondPoint", HES_NUMBER | HES_DECIMAL, '.', "1.2", 3, false},
                    FilterCase{"AlnumLetter", HES_ALNUM, 'Q', "", 0, true},
                    FilterCase{"AlnumSign", HES_ALNUM, '+', "", 0, false},
                    FilterCase{"AlnumKana", HES_ALNUM, 0x3042, "", 0, false},
                    FilterCase{"NoFilterKana", HES_NOCASE, 0x3042, "", 0, true}),
    [](const auto& info) { return info.param.name; });

// The pasted text is filtered character by character, what is left replaces the selection, and the
// caret is returned through the last argument.
TEST(PasteTest, PasteKeepsWhatPassesAndPutsTheCaretAfterIt) {
    int caret = 0;
    // Only "34" survives from "a3b4-". It replaces the first 9, at positions 2 to 3, giving "12" +
    // "34" + "9", and the caret lands at 2 + 2 = 4.
    EXPECT_EQ(CFilterEdit::FilteredPaste(HES_NUMBER, "1299", 2, 3, "a3b4-", caret),
              CString("12349"));
    EXPECT_EQ(caret, 4);
    EXPECT_EQ(CFilterEdit::FilteredPaste(HES_NUMBER | HES_DECIMAL, "1", 1, 1, "2.5x", caret),
              CString("12.5"));
    EXPECT_EQ(caret, 4);
    // The caret still holds 4 from the paste before, so the 0 expected below shows that it is
    // written even when nothing is pasted.
    EXPECT_EQ(CFilterEdit::FilteredPaste(HES_ALNUM, "", 0, 0, "", caret), CString(""));
    EXPECT_EQ(caret, 0);
}

// The prefix is what has been typed so far, and the candidate is the longer text it might complete
// to.
struct PrefixCase {
    const char* name;
    const char* candidate;
    const char* prefix;
    bool noCase;
    bool matches;
};

class PrefixTest : public testing::TestWithParam<PrefixCase> {};

TEST_P(PrefixTest, Matches) {
    const PrefixCase& c = GetParam();
    EXPECT_EQ(CHistoryEdit::MatchesPrefix(c.candidate, c.prefix, c.noCase), c.matches);
}

// Ignoring case also covers full-width letters, which a comparison folding ASCII alone would miss.
// A candidate shorter than the prefix fails, while one equal to it matches.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefixTest,
    testing::Values(PrefixCase{"ExactCase", "Holiday photos", "Holi", false, true},
                    PrefixCase{"CaseDiffersExact", "Holiday photos", "holi", false, false},
                    PrefixCase{"CaseDiffersNoCase", "HOLIDAY photos", "holi", true, true},
                    PrefixCase{"FullWidthNoCase", "ＡＢＣ写真", "ａｂ", true, true},
                    PrefixCase{"Japanese", "旅行の写真", "旅行", true, true},
                    PrefixCase{"JapaneseOther", "旅館の写真", "旅行", true, false},
                    PrefixCase{"ShorterCandidate", "旅", "旅行", true, false},
                    // A prefix ending inside a character never matches part of
                    // another character with the same first bytes.
                    PrefixCase{"CutSequence", "あい", "\xE3\x81", true, false},
                    PrefixCase{"WholeText", "写真", "写真", false, true}),
    [](const auto& info) { return info.param.name; });

// The bytes are the raw content of a file; the note is the text expected from it.
struct NoteCase {
    const char* name;
    std::string bytes;
    const char* note;
};

class NoteTextTest : public testing::TestWithParam<NoteCase> {};

TEST_P(NoteTextTest, LinesJoinedWithCrLf) {
    const NoteCase& c = GetParam();
    EXPECT_EQ(CMailView::NoteFromFileBytes(c.bytes), CString(c.note));
}

// Line breaks act as separators: a final one adds no empty line, empty lines in between stay, and
// a lone LF comes out as CR LF.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoteTextTest,
    testing::Values(NoteCase{"Empty", "", ""}, NoteCase{"OneLine", "abc", "abc"},
                    NoteCase{"TrailingBreakDropped", "a\r\nb\r\n", "a\r\nb"},
                    NoteCase{"EmptyLineKept", "a\r\n\r\nb", "a\r\n\r\nb"},
                    NoteCase{"LoneLf", "a\nb", "a\r\nb"},
                    // "こんにちは" saved by the Windows program in code page 932.
                    NoteCase{"CodePage932",
                             "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\r\n\x93\xfa\x96\x7b",
                             "こんにちは\r\n日本"}),
    [](const auto& info) { return info.param.name; });

// A single ampersand in a menu text marks the next character as the access key and is not drawn,
// so each one has to be doubled.
TEST(MenuTextTest, AmpersandShowsAsItself) {
    EXPECT_EQ(CMailView::MenuText("Tom & Jerry"), CString("Tom && Jerry"));
    EXPECT_EQ(CMailView::MenuText("/home/a&b/x.txt"), CString("/home/a&&b/x.txt"));
    EXPECT_EQ(CMailView::MenuText("plain"), CString("plain"));
}

// The list runs from oldest to newest, so index 0 is the entry that has gone unused longest. The
// steps share one list, and each expectation depends on the calls before it.
TEST(RecentListTest, AddMoveLoadAndSave) {
    TempDir dir;
    const std::string ini = dir / "q.ini";
    // Only the numbered keys are entries; LastPath shares the section and must not be loaded as
    // one.
    TempDir::WriteBytes(ini, "[NoteFile]\r\n1=/a.txt\r\n2=/b.txt\r\nLastPath=/home\r\n");
    CRecentList list;
    list.LoadFromProfile(ini.c_str(), "NoteFile");
    ASSERT_EQ(list.GetSize(), 2);
    // An empty text is ignored, so the size stays at 2.
    list.AddRecent("");
    list.AddRecent("/a.txt"); // moves to the end instead of a second copy
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list[0], CString("/b.txt"));
    EXPECT_EQ(list[1], CString("/a.txt"));
    list.MoveToEnd(0);
    EXPECT_EQ(list[1], CString("/b.txt"));
    // Together with the two paths this makes 27 entries, more than the 20 that are saved. The
    // paths and s0 to s4 are the ones left out.
    for (int i = 0; i < 25; ++i) {
        CString s;
        s.Format("s%d", i);
        list.AddRecent(s);
    }
    list.SaveToProfile(ini.c_str(), "SubjectHistory");
    CRecentList again;
    again.LoadFromProfile(ini.c_str(), "SubjectHistory");
    ASSERT_EQ(again.GetSize(), 20); // the newest 20, oldest first
    EXPECT_EQ(again[0], CString("s5"));
    EXPECT_EQ(again[19], CString("s24"));
    EXPECT_EQ(list.GetSize(), 27); // the list itself is not shortened
}

// Bars separate descriptions and patterns, and become the NUL-separated list that lpstrFilter
// takes, ended by an extra NUL.
TEST(FileDialogTest, BarsBecomeTheLayersFilterList) {
    // The explicit length is needed because a std::string built from a literal alone would stop at
    // the first NUL. Here 21 also counts the literal's own terminator, so three NULs are expected
    // at the end.
    EXPECT_EQ(CFileDialog::FilterFromBars("Text (*.txt)|*.txt||"),
              std::string("Text (*.txt)\0*.txt\0\0", 21));
    // Without closing bars the list must still end in a double NUL: 15 characters plus 2 make 17.
    EXPECT_EQ(CFileDialog::FilterFromBars("A|*.a|B|*.b;*.c"),
              std::string("A\0*.a\0B\0*.b;*.c\0\0", 17));
    CFileDialog dialog(FALSE, "txt", "name", OFN_OVERWRITEPROMPT, "T|*.txt||");
    EXPECT_EQ(std::string(dialog.m_ofn.lpstrFile), "name");
    EXPECT_STREQ(dialog.m_ofn.lpstrDefExt, "txt");
    EXPECT_TRUE(dialog.m_ofn.Flags & OFN_OVERWRITEPROMPT);
    // The filter contains NULs, so it is compared by a fixed count of 10 bytes, again including
    // the literal's own terminator.
    EXPECT_EQ(std::string(dialog.m_ofn.lpstrFilter, 10), std::string("T\0*.txt\0\0", 10));
}

} // namespace

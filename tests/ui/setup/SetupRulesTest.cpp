// The settings dialog's plain rules: digits-only numbers, the unit label, the
// font text and the stored form of the chosen folder.
#include "ui/setup/SetupRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace SetupRules;

namespace {

// Reading stops at the first character that is not a digit, so "12ab" gives 12 and "ab12" gives 0.
// Null counts as empty.
TEST(SetupRulesTest, DigitsGiveTheirNumberAndSaturateInsteadOfWrapping) {
    struct Case {
        const char* text;
        int number;
    };
    // 2147483648 is the first number past the largest int. The long run of zeros before 42 shows
    // that the value decides, not how many digits there are.
    for (const Case& c :
         {Case{"", 0}, Case{nullptr, 0}, Case{"0", 0}, Case{"70", 70}, Case{"12ab", 12},
          Case{"ab12", 0}, Case{"2147483647", 2147483647}, Case{"2147483648", 2147483647},
          Case{"999999999999", 2147483647}, Case{"00000000000000000000042", 42}})
        EXPECT_EQ(NumberFromDigits(c.text), c.number) << (c.text ? c.text : "(null)");
}

TEST(SetupRulesTest, UnitLabelSaysAtMostOnlyWhenBothSizesAreTicked) {
    EXPECT_STREQ(UnitLabel(true, true), "ドット以内にする");
    EXPECT_STREQ(UnitLabel(true, false), "ドットにする");
    EXPECT_STREQ(UnitLabel(false, true), "ドットにする");
    EXPECT_STREQ(UnitLabel(false, false), "ドットにする");
}

TEST(SetupRulesTest, FontTextGivesFaceAndPoints) {
    LOGFONT font{};
    std::strcpy(font.lfFaceName, "ＭＳ 明朝");
    // 17 * 72 / 96 = 12.75, rounded to 13.
    font.lfHeight = -17;
    EXPECT_STREQ(FontText(font, 96).GetString(), "ＭＳ 明朝  <13 pt>");
    font.lfHeight = 16; // a cell height counts by its size as well
    EXPECT_STREQ(FontText(font, 96).GetString(), "ＭＳ 明朝  <12 pt>");
    // The same 16 pixels at 120 dpi: 9.6, rounded to 10.
    EXPECT_STREQ(FontText(font, 120).GetString(), "ＭＳ 明朝  <10 pt>");
}

TEST(SetupRulesTest, ChosenFolderEndsWithOneSeparator) {
    EXPECT_STREQ(FolderWithSeparator("/tmp/Out").GetString(), "/tmp/Out/");
    EXPECT_STREQ(FolderWithSeparator("/tmp/Out/").GetString(), "/tmp/Out/");
    // Empty stays empty instead of turning into "/", the root folder.
    EXPECT_STREQ(FolderWithSeparator("").GetString(), "");
    EXPECT_STREQ(FolderWithSeparator("/写真").GetString(), "/写真/");
}

} // namespace

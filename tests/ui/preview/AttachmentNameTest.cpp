// The attachment name rules of the property dialog, without a window.
#include "ui/preview/AttachmentName.h"

#include <gtest/gtest.h>

namespace {

// Checks two functions on plain strings: one decides whether a typed attachment name is
// acceptable, the other cuts the extension off a name.
struct NameCase {
    const char* name;
    const char* text;
    bool acceptable;
};

class AttachmentNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(AttachmentNameTest, SeparatorsAndControlCharactersAreRefused) {
    EXPECT_EQ(IsAcceptableAttachmentName(GetParam().text), GetParam().acceptable);
}

// The Japanese row also guards against testing single bytes: 写 is E5 86 99 in UTF-8, and 86 and 99
// alone would look like C1 controls. The real C1 control is the pair C2 85.
INSTANTIATE_TEST_SUITE_P(
    Names, AttachmentNameTest,
    testing::Values(NameCase{"Plain", "trip", true}, NameCase{"WithDots", "trip.2026.jpg", true},
                    NameCase{"Japanese", "写真　一枚目", true},
                    NameCase{"SpacesAndSymbols", "a b (1) [x] #&%", true},
                    NameCase{"DotDotWithoutSeparator", "..", true},
                    NameCase{"Slash", "../../.bashrc", false},
                    NameCase{"SlashAtTheEnd", "trip/", false}, NameCase{"Backslash", "a\\b", false},
                    NameCase{"Tab", "a\tb", false}, NameCase{"LineFeed", "a\nb", false},
                    NameCase{"Delete", "a\x7f", false}, NameCase{"C1Control", "a\xc2\x85z", false},
                    NameCase{"LatinOneLetterIsNoControl", "caf\xc3\xa9", true}),
    [](const auto& info) { return info.param.name; });

// Only the last extension goes, so trip.jpg.jpg keeps its first one. Without a dot the name is
// returned whole, and .jpg leaves an empty stem.
TEST(AttachmentNameStemTest, RemovesFromTheLastDot) {
    EXPECT_STREQ(AttachmentNameStem("IMG_0001.jpg").GetString(), "IMG_0001");
    EXPECT_STREQ(AttachmentNameStem("trip.jpg.jpg").GetString(), "trip.jpg");
    EXPECT_STREQ(AttachmentNameStem("noext").GetString(), "noext");
    EXPECT_STREQ(AttachmentNameStem(".jpg").GetString(), "");
}

} // namespace

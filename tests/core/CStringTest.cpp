/*
 * Pins the edge behaviour of string, text conversion and string array calls with literal inputs
 * and exact results. Each test builds its own values and shares no state with the others, so they
 * can run alone or in any order. Positions and lengths count bytes, and the literals outside ASCII
 * must stay UTF-8 in this source for the conversion checks to hold.
 */
#include "CString.h"
#include "Collections.h"
#include "Exceptions.h"
#include "TextCodec.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(CString, SubstringsClampLikeMfc) {
    CString s("Photos/IMG_1.JPG");
    EXPECT_EQ(s.Left(6), "Photos");
    EXPECT_EQ(s.Left(99), s);
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Right(3), "JPG");
    EXPECT_EQ(s.Mid(7), "IMG_1.JPG");
    EXPECT_EQ(s.Mid(7, 5), "IMG_1");
    EXPECT_EQ(s.Mid(99), "");
    EXPECT_EQ(s.Find('/'), 6);
    // The start index is inclusive, and the result counts from the beginning of the string, not
    // from that index.
    EXPECT_EQ(s.Find("JPG", 13), 13);
    EXPECT_EQ(s.Find('x'), -1);
    EXPECT_EQ(s.ReverseFind('.'), 12);
    EXPECT_THROW(s.GetAt(99), CInvalidArgException);
}

TEST(CString, FormatHasPrintfSemanticsForAnyLength) {
    CString s;
    s.Format("%s[%d].jpg", "IMG", 2);
    EXPECT_EQ(s, "IMG[2].jpg");
    std::string longText(1000, 'x');
    s.Format("%s!", longText.c_str());
    EXPECT_EQ(s.GetLength(), 1001);
    s.AppendFormat(" %05.1f", 3.14159);
    EXPECT_EQ(s.Right(6), " 003.1");
}

TEST(CString, TrimReplaceTokenize) {
    CString s("  a,b,,c \t");
    s.Trim();
    EXPECT_EQ(s, "a,b,,c");
    int pos = 0;
    std::vector<std::string> tokens;
    // The loop ends on pos, which turns negative once no token is left. Adjacent commas yield no
    // empty token, so "a,b,,c" gives three.
    for (CString t = s.Tokenize(",", pos); pos >= 0; t = s.Tokenize(",", pos))
        tokens.push_back(t.GetString());
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(s.Replace(",", ";;"), 3);
    EXPECT_EQ(s, "a;;b;;;;c");
}

TEST(CString, BufferRoundTrip) {
    CString s("abc");
    char* p = s.GetBuffer(10);
    std::strcpy(p, "hello");
    // Without an argument the length is taken from the NUL that strcpy wrote: 5, not the 10 asked
    // for.
    s.ReleaseBuffer();
    EXPECT_EQ(s, "hello");
    EXPECT_EQ(s.GetLength(), 5);
}

struct NoCaseRow {
    const char* a;
    const char* b;
    // Compared exactly, so a result of the right sign but another size fails.
    int expected;
};

TEST(CString, CompareNoCaseFoldsUnicodeLetters) {
    const NoCaseRow rows[] = {
        {"IMG.JPG", "img.jpg", 0},
        {"ＡＢＣ", "ａｂｃ", 0},     // full-width Latin
        {"ÄÖÜ", "äöü", 0},           // Latin-1
        {"ΑΒΓ", "αβγ", 0},           // Greek
        {"写真.JPG", "写真.jpg", 0}, // CJK untouched, Latin folded
        {"a", "b", -1},
        {"abc", "ab", 1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(CString(r.a).CompareNoCase(r.b), r.expected) << r.a << " vs " << r.b;
}

TEST(TextCodec, ValidatesAndConvertsWindowsText) {
    EXPECT_TRUE(IsValidUtf8("写真 photo"));
    EXPECT_FALSE(IsValidUtf8("\x8e\xca\x90\x5e")); // 写真 in code page 932
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));         // overlong '/'
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));     // surrogate
    // The same bytes failed the UTF-8 check above, so they are converted from code page 932; valid
    // UTF-8 passes unchanged.
    EXPECT_EQ(TextToUtf8("\x8e\xca\x90\x5e"), "写真");
    EXPECT_EQ(TextToUtf8("plain"), "plain");
    // UTF-16LE with a surrogate pair and an unpaired surrogate.
    EXPECT_EQ(Utf16LeToUtf8(std::string("A\0\x3D\xD8\x00\xDE\x00\xD8", 8)), "A😀\xEF\xBF\xBD");
}

TEST(Collections, BadIndexRaisesInvalidArgument) {
    CStringArray a;
    a.Add("x");
    a.Add("y");
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a[1], "y");
    EXPECT_THROW(a.GetAt(2), CInvalidArgException);
    EXPECT_THROW(a.GetAt(-1), CInvalidArgException);
    EXPECT_THROW(a.RemoveAt(1, 2), CInvalidArgException);
    // Writing at index 4 of a two-element array grows it to five, and the gap at 2 and 3 holds
    // empty strings.
    a.SetAtGrow(4, "z");
    EXPECT_EQ(a.GetSize(), 5);
    EXPECT_EQ(a[3], "");
}

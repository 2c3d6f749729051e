// The font dialog object: it starts from the given LOGFONT, answers the
// chosen font's description, and leaves it alone on cancel.
#include "FontDialog.h"

#include "DialogAnswer.h"

#include <QFont>
#include <QFontDialog>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using testsupport::Answer;

class FontDialogTest : public ::testing::Test {
protected:
    // The toolkit must run before the answering timers are made.
    void SetUp() override { ::GetStockObject(DEFAULT_GUI_FONT); }
};

TEST_F(FontDialogTest, StartsFromTheGivenFontAndAnswersTheChosenOne) {
    LOGFONT initial{};
    initial.lfHeight = -16;
    initial.lfWeight = FW_NORMAL;
    std::strcpy(initial.lfFaceName, "IPAGothic");
    CFontDialog dialog(&initial, CF_SCREENFONTS);
    EXPECT_TRUE(dialog.m_cf.Flags & CF_INITTOLOGFONTSTRUCT);

    QString shownFamily;
    Answer<QFontDialog> answer([&](QFontDialog* d) {
        shownFamily = d->currentFont().family();
        d->setCurrentFont(QFont(QStringLiteral("IPAPGothic"), 20));
        d->accept();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shownFamily.toStdString(), "IPAGothic");
    EXPECT_EQ(dialog.GetFaceName(), CString("IPAPGothic"));
    EXPECT_EQ(dialog.GetSize(), 200); // tenths of a point
    EXPECT_FALSE(dialog.IsItalic());
    EXPECT_FALSE(dialog.IsUnderline());
    LOGFONT chosen{};
    dialog.GetCurrentFont(&chosen);
    EXPECT_STREQ(chosen.lfFaceName, "IPAPGothic");
    EXPECT_LT(chosen.lfHeight, 0);
}

TEST_F(FontDialogTest, CancelLeavesTheFontAsItWas) {
    LOGFONT initial{};
    initial.lfHeight = -17;
    std::strcpy(initial.lfFaceName, "IPAMincho");
    CFontDialog dialog(&initial, CF_SCREENFONTS);
    Answer<QFontDialog> answer([](QFontDialog* d) {
        d->setCurrentFont(QFont(QStringLiteral("IPAPGothic"), 30));
        d->reject();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(answer.Answered());
    EXPECT_STREQ(dialog.m_lf.lfFaceName, "IPAMincho");
    EXPECT_EQ(dialog.m_lf.lfHeight, -17);
}

} // namespace

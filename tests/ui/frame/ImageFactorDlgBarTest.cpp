// The resize bar, headless: a tool tip for every control, the status-bar
// prompt under the mouse (greyed edits and labels included) as the
// application's message loop shows it, typing into the width edit and the
// arrow keys of the quality field.
#include "UiTestSupport.h"

#include "CommCtrl.h"
#include "GuiInternal.h" // the widget behind a window, to feed it toolkit input
#include "StatusBar.h"
#include "res/Resource.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <string>
#include <vector>

namespace uitest {
namespace {

// Every test opens the window through OpenWithBar first; the other helpers look up the bar and its
// controls through the live frame.
class ImageFactorDlgBarTest : public UiWindowTest {
protected:
    void OpenWithBar() {
        // Stored before Open so that the frame starts with the bar showing.
        WriteSetting("ShowResizeBar", 1);
        // A fatal failure only leaves this helper, which is why callers wrap it in the same macro
        // to stop the test as well.
        ASSERT_NO_FATAL_FAILURE(Open());
        Pump();
    }
    CImageFactorDlgBar& Bar() { return frame->GetResizeBar(); }
    HWND Control(int id) { return ::GetDlgItem(Bar(), id); }

    // The mouse moves over the middle of a child of the bar.
    void MoveOver(HWND child) {
        QWidget* widget = gui::W(child) ? gui::W(child)->client.data() : nullptr;
        ASSERT_NE(widget, nullptr);
        QPoint at(widget->width() / 2, widget->height() / 2);
        // Carries the local point and its global position with no button held, so it is a plain
        // hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(at),
                         QPointF(widget->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent delivers at once; Pump then handles whatever the move left queued.
        QApplication::sendEvent(widget, &move);
        Pump();
    }
    std::string Prompt() { return frame->GetStatusBar().GetPaneText(0).GetString(); }
    void Key(HWND control, int qtKey, const QString& text = QString()) {
        QWidget* widget = gui::W(control) ? gui::W(control)->client.data() : nullptr;
        ASSERT_NE(widget, nullptr);
        // A widget may hand its focus to an inner one; the keys must go to the widget that would
        // really receive them.
        if (QWidget* proxy = widget->focusProxy())
            widget = proxy;
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &release);
        Pump();
    }
};

TEST_F(ImageFactorDlgBarTest, EveryControlHasItsToolTip) {
    ASSERT_NO_FATAL_FAILURE(OpenWithBar());
    HWND tips = Bar().m_prompts.m_toolTip.GetSafeHwnd();
    ASSERT_NE(tips, nullptr);
    // Equals the number of rows in the table below, so a tool added without a row there fails
    // here.
    EXPECT_EQ(::SendMessage(tips, TTM_GETTOOLCOUNT, 0, 0), 7);
    struct Tip {
        int id;
        const char* text;
    };
    for (const Tip& tip :
         {Tip{IDC_WIDTH_CHECK, "幅を指定"}, Tip{IDC_WIDTH_EDIT, "リサイズする幅"},
          Tip{IDC_HEIGHT_CHECK, "高さを指定"}, Tip{IDC_HEIGHT_EDIT, "リサイズする高さ"},
          Tip{IDC_QUALITY_EDIT, "画質を指定"}, Tip{IDC_QUALITY_SPIN, "画質を指定"},
          Tip{IDC_ORIGINAL_CHECK, "オリジナルのまま添付"}}) {
        // Cleared for each control, so a missing tip reads as empty and not as the previous
        // control's text.
        char text[256] = "";
        TOOLINFO info{};
        info.cbSize = sizeof info;
        // With this flag uId is the control's window handle, not a number, and hwnd is the bar
        // that owns it.
        info.uFlags = TTF_IDISHWND;
        info.hwnd = Bar().GetSafeHwnd();
        info.uId = reinterpret_cast<UINT_PTR>(Control(tip.id));
        info.lpszText = text;
        ::SendMessage(tips, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&info));
        EXPECT_STREQ(text, tip.text) << "control " << tip.id;
    }
}

TEST_F(ImageFactorDlgBarTest, PromptsFollowTheMouseOverControlsGreyedOrNot) {
    // Must be stored before the window opens, since the greyed state is checked right after
    // start-up.
    WriteSetting("Height", 0); // the height edit is greyed
    ASSERT_NO_FATAL_FAILURE(OpenWithBar());
    ASSERT_TRUE(Bar().IsWindowVisible());
    ASSERT_FALSE(::IsWindowEnabled(Control(IDC_HEIGHT_EDIT)));
    struct Case {
        int id;
        const char* prompt;
    };
    const std::vector<Case> cases = {
        {IDC_WIDTH_CHECK, "幅を指定してリサイズするときチェックしてください。"},
        {IDC_WIDTH_EDIT, "リサイズする幅を入力してください。"},
        {IDC_WIDTH_UNIT, ""}, // a label without a prompt empties the pane
        {IDC_HEIGHT_CHECK, "高さを指定してリサイズするときチェックしてください。"},
        {IDC_HEIGHT_EDIT, "リサイズする高さを入力してください。"},
        {IDC_QUALITY_EDIT, "リサイズ時のJpeg画質を指定してください。"},
        {IDC_QUALITY_SPIN, "リサイズ時のJpeg画質を指定してください。"},
        {IDC_ORIGINAL_CHECK, "リサイズも画質も変更しないで添付するときチェック。"},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(MoveOver(Control(c.id)));
        EXPECT_EQ(Prompt(), c.prompt) << "over control " << c.id;
    }
    // Original unticks both sizes: both edits greyed, their prompts still shown.
    ::SendMessage(Control(IDC_ORIGINAL_CHECK), BM_CLICK, 0, 0);
    Pump();
    ASSERT_FALSE(::IsWindowEnabled(Control(IDC_WIDTH_EDIT)));
    ASSERT_NO_FATAL_FAILURE(MoveOver(Control(IDC_WIDTH_EDIT)));
    EXPECT_EQ(Prompt(), "リサイズする幅を入力してください。");

    // The quality label has no id: the idle text.
    HWND label = nullptr;
    // A control with id -1 reports it as the 16-bit value 0xFFFF, so it can't be fetched by id and
    // the bar's children are walked instead.
    for (HWND child = ::GetWindow(Bar(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::GetDlgCtrlID(child) == 0xFFFF)
            label = child;
    ASSERT_NE(label, nullptr);
    ASSERT_NO_FATAL_FAILURE(MoveOver(label));
    EXPECT_EQ(Prompt(), "レディ");
}

TEST_F(ImageFactorDlgBarTest, AHiddenBarShowsNoPrompts) {
    ASSERT_NO_FATAL_FAILURE(OpenWithBar());
    // The bar is hidden while the frame runs, so its controls still exist and can receive the
    // move.
    doc->Settings.ShowResizeBar = FALSE;
    frame->SendMessage(WM_MAINFRAME_APPLYSETTINGS);
    ASSERT_FALSE(Bar().IsWindowVisible());
    // A marker text: a prompt, an emptied pane or the idle text would each replace it.
    frame->SetMessageText("before");
    ASSERT_NO_FATAL_FAILURE(MoveOver(Control(IDC_WIDTH_EDIT)));
    EXPECT_EQ(Prompt(), "before");
}

TEST_F(ImageFactorDlgBarTest, TypingIntoTheWidthStoresEachStepWith160AsTheSmallest) {
    ASSERT_NO_FATAL_FAILURE(OpenWithBar());
    HWND edit = Control(IDC_WIDTH_EDIT);
    ::SetWindowText(edit, "");
    ::SetFocus(edit);
    std::vector<int> stored;
    for (const char* key : {"8", "0", "x", "0"}) {
        // The digit key codes are consecutive, so "8" gives Qt::Key_0 + 8; the string is the text
        // the key types.
        Key(edit, key[0] == 'x' ? Qt::Key_X : Qt::Key_0 + (key[0] - '0'), QString(key));
        stored.push_back(ReadSetting("WidthValue"));
    }
    // The letter is refused by the digits-only edit.
    EXPECT_EQ(stored, (std::vector<int>{160, 160, 160, 800}));
    char text[32] = "";
    ::GetWindowText(edit, text, sizeof text);
    // The minimum applies to the stored value only. Were 160 written back into the field after
    // "8", 800 could not be typed.
    EXPECT_STREQ(text, "800");
    EXPECT_EQ(doc->Settings.WidthValue, 800);
}

TEST_F(ImageFactorDlgBarTest, ArrowKeysInTheQualityFieldStepWithinOneToTen) {
    WriteSetting("Quality", 9);
    ASSERT_NO_FATAL_FAILURE(OpenWithBar());
    HWND quality = Control(IDC_QUALITY_EDIT);
    ::SetFocus(quality);
    std::vector<int> stored;
    // From 9 the steps give 10, 10 and 9. The second Up is not remembered, so a single Down leaves
    // the limit at once.
    for (int key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down}) {
        Key(quality, key);
        stored.push_back(ReadSetting("Quality"));
    }
    EXPECT_EQ(stored, (std::vector<int>{10, 10, 9}));
    char text[8] = "";
    ::GetWindowText(quality, text, sizeof text);
    EXPECT_STREQ(text, "9");
}

} // namespace
} // namespace uitest

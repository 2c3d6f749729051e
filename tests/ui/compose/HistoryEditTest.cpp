// The subject field's candidate list in the started program: what the list
// shows for a typed prefix and where, the keys, choosing with the mouse,
// closing on a click elsewhere (that press swallowed), Ctrl+END and
// Ctrl+Delete, input-method composition, and the "Subject" section.
#include "ComposeTestSupport.h"

#include "app/QuillsnapApp.h"
#include "settings/ProfileUtil.h"

#include "GuiInternal.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPalette>
#include <QWidget>

namespace uitest {
namespace {

class HistoryEditTest : public ComposeTest {
protected:
    void SetUp() override {
        ComposeTest::SetUp();
        m_mouseHook = ::SetWindowsHookEx(WH_MOUSE, &CQuillsnapApp::MouseHookProc, nullptr,
                                         GetCurrentThreadId());
    }
    void TearDown() override {
        ::UnhookWindowsHookEx(m_mouseHook);
        ComposeTest::TearDown();
    }
    void WriteCandidates(const std::vector<const char*>& texts) {
        int i = 1;
        for (const char* text : texts) {
            CString key;
            key.Format("%d", i++);
            WriteProfileText("Subject", key, text, IniFilePath);
        }
    }
    CHistoryEdit& Edit() { return View()->SubjectEdit(); }
    HWND Subject() { return Control(IDC_MAIL_SUBJECT); }
    HWND List() { return Edit().GetCandidateListWindow(); }
    std::vector<std::string> Shown() {
        std::vector<std::string> items;
        if (!Edit().IsCandidateListVisible())
            return items;
        const int n = static_cast<int>(::SendMessage(List(), LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[300] = {};
            ::SendMessage(List(), LB_GETTEXT, static_cast<WPARAM>(i),
                          reinterpret_cast<LPARAM>(text));
            items.emplace_back(text);
        }
        return items;
    }
    int Selected() { return static_cast<int>(::SendMessage(List(), LB_GETCURSEL, 0, 0)); }
    HHOOK m_mouseHook = nullptr;
};

TEST_F(HistoryEditTest, TypedPrefixListsMatchesIgnoringCase) {
    WriteCandidates({"Holiday", "HOLD on", "旅行の写真", "旅館", "other"});
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    Focus(Subject());
    Type(Subject(), "ho");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"HOLD on", "Holiday"}));
    EXPECT_EQ(Selected(), -1);
    // Deleting back to empty hides the list.
    Key(Subject(), Qt::Key_Backspace, Qt::NoModifier, "\b");
    Key(Subject(), Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_TRUE(Shown().empty());
    // A Japanese prefix through the input method.
    Commit(Subject(), "旅行");
    EXPECT_EQ(Shown(), std::vector<std::string>{"旅行の写真"});
    EXPECT_EQ(::GetFocus(), Subject());
}

TEST_F(HistoryEditTest, ListGeometryUnderTheField) {
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i)
        many.push_back("item " + std::to_string(10 + i));
    std::vector<const char*> texts;
    for (const auto& s : many)
        texts.push_back(s.c_str());
    WriteCandidates(texts);
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    Focus(Subject());
    Type(Subject(), "item");
    ASSERT_EQ(Shown().size(), 12u);
    CRect edit, popup;
    ::GetWindowRect(Subject(), &edit);
    ::GetWindowRect(Edit().GetCandidatePopupWindow(), &popup);
    const int rowHeight = static_cast<int>(::SendMessage(List(), LB_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ(popup.left, edit.left);
    EXPECT_EQ(popup.top, edit.bottom);
    EXPECT_EQ(popup.Width(), edit.Width() + ::GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(popup.Height(), 10 * rowHeight + 2 * ::GetSystemMetrics(SM_CYBORDER));
    // The list paints in the candidate colour its owner answers.
    auto* listWidget = qobject_cast<QAbstractScrollArea*>(gui::W(List())->frame.data());
    ASSERT_NE(listWidget, nullptr);
    listWidget->viewport()->repaint();
    Pump();
    EXPECT_EQ(listWidget->palette().color(QPalette::Base), QColor(255, 255, 200));
    // Ten matches fill the ten rows without a scroll bar; two make two rows.
    View()->SetDlgItemText(IDC_MAIL_SUBJECT, "item 1");
    ASSERT_EQ(Shown().size(), 10u);
    ::GetWindowRect(Edit().GetCandidatePopupWindow(), &popup);
    EXPECT_EQ(popup.Width(), edit.Width());
    View()->SetDlgItemText(IDC_MAIL_SUBJECT, "item 2");
    ASSERT_EQ(Shown(), (std::vector<std::string>{"item 20", "item 21"}));
    ::GetWindowRect(Edit().GetCandidatePopupWindow(), &popup);
    EXPECT_EQ(popup.Width(), edit.Width());
    EXPECT_EQ(popup.Height(), 2 * rowHeight + 2 * ::GetSystemMetrics(SM_CYBORDER));
}

TEST_F(HistoryEditTest, KeysMoveChooseAndClose) {
    WriteCandidates({"alpha", "beta", "gamma"});
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    Focus(Subject());
    // Down in the empty field: every candidate, the first selected.
    Key(Subject(), Qt::Key_Down);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(Selected(), 0);
    Key(Subject(), Qt::Key_Down);
    Key(Subject(), Qt::Key_Down);
    Key(Subject(), Qt::Key_Down); // stays on the last
    EXPECT_EQ(Selected(), 2);
    Key(Subject(), Qt::Key_Up);
    EXPECT_EQ(Selected(), 1);
    // Enter takes it, closes the list without reopening it, and moves to the body.
    Key(Subject(), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(Text(IDC_MAIL_SUBJECT), CString("beta"));
    EXPECT_FALSE(Edit().IsCandidateListVisible());
    EXPECT_EQ(::GetFocus(), Control(IDC_MAIL_BODY));
    // Escape closes.
    Focus(Subject());
    View()->SetDlgItemText(IDC_MAIL_SUBJECT, "");
    Key(Subject(), Qt::Key_Down);
    EXPECT_TRUE(Edit().IsCandidateListVisible());
    Key(Subject(), Qt::Key_Escape);
    EXPECT_FALSE(Edit().IsCandidateListVisible());
}

TEST_F(HistoryEditTest, CtrlDeleteRemovesAndTheSectionIsRewritten) {
    WriteCandidates({"alpha", "beta", "gamma"});
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    Focus(Subject());
    Key(Subject(), Qt::Key_Down);
    Key(Subject(), Qt::Key_Down);
    Key(Subject(), Qt::Key_Down);
    ASSERT_EQ(Selected(), 2);
    Key(Subject(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(Selected(), 1); // the new last item
    Key(Subject(), Qt::Key_Delete, Qt::ControlModifier);
    Key(Subject(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(Edit().IsCandidateListVisible()); // the only item went: closed
    Edit().SaveCandidates(IniFilePath, "Subject", 20);
    EXPECT_EQ(Ini().find("[Subject]"), std::string::npos);
}

TEST_F(HistoryEditTest, ClickOnACandidateChoosesIt) {
    WriteCandidates({"alpha", "beta", "gamma"});
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    Focus(Subject());
    Key(Subject(), Qt::Key_Down);
    ASSERT_TRUE(Edit().IsCandidateListVisible());
    CRect item;
    ::SendMessage(List(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    const QPoint at(item.left + 5, item.top + item.Height() / 2);
    // Hovering selects; the press is not swallowed and the list stays open
    // until the release lands on the item.
    Hover(List(), at);
    EXPECT_EQ(Selected(), 1);
    Press(List(), at);
    EXPECT_TRUE(Edit().IsCandidateListVisible());
    EXPECT_EQ(::GetFocus(), Subject());
    Release(List(), at);
    EXPECT_EQ(Text(IDC_MAIL_SUBJECT), CString("beta"));
    EXPECT_FALSE(Edit().IsCandidateListVisible());
    EXPECT_EQ(::GetFocus(), Control(IDC_MAIL_BODY));
}

TEST_F(HistoryEditTest, ClickElsewhereClosesTheListAndIsSwallowed) {
    WriteCandidates({"alpha", "beta"});
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    Focus(Subject());
    Key(Subject(), Qt::Key_Down);
    ASSERT_TRUE(Edit().IsCandidateListVisible());
    // The press on the body closes the list and never reaches the body: the
    // focus stays in the subject field.
    Click(Control(IDC_MAIL_BODY), QPoint(10, 10));
    EXPECT_FALSE(Edit().IsCandidateListVisible());
    EXPECT_EQ(::GetFocus(), Subject());
    // With the list closed the next click goes through.
    Click(Control(IDC_MAIL_BODY), QPoint(10, 10));
    EXPECT_EQ(::GetFocus(), Control(IDC_MAIL_BODY));
}

TEST_F(HistoryEditTest, ComposingKeysNeitherChooseNorOpen) {
    WriteCandidates({"旅行の写真", "旅館"});
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    Focus(Subject());
    Preedit(Subject(), "りょ");
    Key(Subject(), Qt::Key_Down);
    EXPECT_FALSE(Edit().IsCandidateListVisible());
    Commit(Subject(), "旅");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"旅行の写真", "旅館"}));
    // Enter converts while composing: nothing is chosen, the focus stays.
    Preedit(Subject(), "こう");
    Key(Subject(), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(::GetFocus(), Subject());
    Commit(Subject(), "行");
    EXPECT_EQ(Text(IDC_MAIL_SUBJECT), CString("旅行"));
    EXPECT_EQ(Shown(), std::vector<std::string>{"旅行の写真"});
    // The body takes Japanese input the same way.
    Focus(Control(IDC_MAIL_BODY));
    Preedit(Control(IDC_MAIL_BODY), "にほん");
    Commit(Control(IDC_MAIL_BODY), "日本");
    EXPECT_EQ(Text(IDC_MAIL_BODY), CString("日本"));
}

TEST_F(HistoryEditTest, SwitchedOffWithCtrlEndAndOnAgain) {
    WriteCandidates({"alpha"});
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    Focus(Subject());
    Key(Subject(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(Edit().IsCandidateFeatureOn());
    Type(Subject(), "al");
    EXPECT_FALSE(Edit().IsCandidateListVisible());
    Focus(Control(IDC_MAIL_BODY)); // leaving stores nothing
    Edit().SaveCandidates(IniFilePath, "Subject", 20);
    EXPECT_NE(Ini().find("[Subject]\r\n1=alpha\r\nEnable=0\r\n"), std::string::npos) << Ini();

    // Switched on again without adding anything: stored as on.
    Focus(Subject());
    Key(Subject(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(Edit().IsCandidateFeatureOn());
    Edit().SaveCandidates(IniFilePath, "Subject", 20);
    EXPECT_EQ(ReadProfileNumber("Subject", "Enable", 1, IniFilePath), 1);
}

TEST_F(HistoryEditTest, LeavingStoresTheTextOnceAsNewest) {
    WriteCandidates({"abc", "other"});
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    for (int round = 0; round < 2; ++round) {
        Focus(Subject());
        View()->SetDlgItemText(IDC_MAIL_SUBJECT, "");
        Type(Subject(), "abc");
        Focus(Control(IDC_MAIL_BODY));
    }
    Edit().SaveCandidates(IniFilePath, "Subject", 20);
    EXPECT_NE(Ini().find("[Subject]\r\n1=other\r\n2=abc\r\n"), std::string::npos) << Ini();
}

} // namespace
} // namespace uitest

namespace uitest {
namespace {

TEST_F(HistoryEditTest, HintsInTheStatusBarOnTheFirstFocusAndListOpening) {
    WriteCandidates({"alpha"});
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    ::SetCursorPos(5000, 5000); // the mouse away from the view's prompts
    const auto Pane = [&] { return std::string(frame->GetStatusBar().GetPaneText(0).GetString()); };
    Focus(Subject());
    EXPECT_EQ(Pane(), "Ctrl+ENDで候補リストの有効・無効を反転することができます。");
    Focus(Control(IDC_MAIL_BODY));
    EXPECT_EQ(Pane(), "レディ");
    // The next 49 focus gains and list openings show nothing; the 50th does.
    for (int i = 1; i < 50; ++i) {
        Focus(Subject());
        EXPECT_EQ(Pane(), "レディ") << i;
        Focus(Control(IDC_MAIL_BODY));
    }
    Focus(Subject());
    EXPECT_EQ(Pane(), "Ctrl+ENDで候補リストの有効・無効を反転することができます。");
    Focus(Control(IDC_MAIL_BODY));
    CHistoryEdit::ResetHintCounter();
    Focus(Subject()); // shows the switch hint, counts 1
    for (int i = 1; i < 50; ++i) {
        Focus(Control(IDC_MAIL_BODY));
        Focus(Subject());
    }
    Key(Subject(), Qt::Key_Down); // the 50th: the list opening shows its hint
    EXPECT_EQ(Pane(), "Ctrl+Delete で選択中の文字列を削除できます。");
}

} // namespace
} // namespace uitest

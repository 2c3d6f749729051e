/*
 * Menus, file dialogs and message boxes return preset answers at once, so a test never waits for a
 * user, and what was asked piles up in static vectors for later checks. The fixture registers the
 * view class, writes settings, opens the program and then reaches controls by id through the view.
 * Input goes straight to a control's Qt widget, and the message queue is pumped after each event
 * so that its effects are visible when the helper returns.
 */
#include "ComposeTestSupport.h"

#include "GuiInternal.h"
#include "TempDir.h"
#include "settings/ProfileUtil.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace uitest {

// The frame creates the view from its runtime class, so a test sets answers through statics before
// any instance exists.
IMPLEMENT_DYNCREATE(CTestMailView, CMailView)

std::vector<CTestMailView::OpenedMenu> CTestMailView::Menus;
UINT CTestMailView::MenuAnswer = 0;
std::string CTestMailView::FileAnswer;
std::vector<bool> CTestMailView::FileDialogsSave;
std::vector<std::string> CTestMailView::Messages;

void CTestMailView::Reset() {
    Menus.clear();
    MenuAnswer = 0;
    FileAnswer.clear();
    FileDialogsSave.clear();
    Messages.clear();
}

UINT CTestMailView::TrackMenu(HMENU menu, int x, int y) {
    OpenedMenu opened;
    opened.at = POINT{x, y};
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        char text[512] = {};
        ::GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        opened.items.emplace_back(text);
        opened.ids.push_back(::GetMenuItemID(menu, i));
    }
    // Text and id at the same index belong to the same menu position.
    Menus.push_back(opened);
    return MenuAnswer;
}

// A cancelled request is recorded too, and leaves path untouched.
bool CTestMailView::ChooseFile(bool save, CString& path) {
    FileDialogsSave.push_back(save);
    if (FileAnswer.empty())
        return false;
    path = FileAnswer.c_str();
    return true;
}

int CTestMailView::ShowMessage(const char* text, UINT) {
    Messages.emplace_back(text);
    return IDOK;
}

void ComposeTest::SetUp() {
    UiWindowTest::SetUp();
    CTestMailView::Reset();
    // The hint count outlives a test; left alone, it would make the status bar hints depend on
    // which tests ran before.
    CHistoryEdit::ResetHintCounter();
    CMainFrame::ComposeViewClass = RUNTIME_CLASS(CTestMailView);
}

void ComposeTest::TearDown() {
    UiWindowTest::TearDown();
    // The view class is static, so it is put back for fixtures that do not set it.
    CMainFrame::ComposeViewClass = RUNTIME_CLASS(CComposeStandIn);
}

void ComposeTest::OpenCompose(bool showAddress, bool showTitle) {
    // Settings go in before Open so that the starting program finds them.
    WriteSetting("ShowAddress", showAddress ? 1 : 0);
    WriteSetting("ShowTitle", showTitle ? 1 : 0);
    ASSERT_NO_FATAL_FAILURE(Open());
    frame->MoveWindow(0, 0, 1000, 700);
    frame->RecalcLayout();
    Pump();
    ASSERT_NE(View(), nullptr);
}

// Null if the pane holds another kind of view. Control, Text and Placement dereference the result,
// so OpenCompose must have succeeded first.
CMailView* ComposeTest::View() const {
    return dynamic_cast<CMailView*>(frame->GetSplitter().GetPane(0, 0));
}

HWND ComposeTest::Control(int id) const {
    return ::GetDlgItem(View()->GetSafeHwnd(), id);
}

CString ComposeTest::Text(int id) const {
    CString text;
    View()->GetDlgItemText(id, text);
    return text;
}

CRect ComposeTest::Placement(int id) const {
    WINDOWPLACEMENT p{};
    // The call requires the structure's length to be filled in beforehand.
    p.length = sizeof p;
    ::GetWindowPlacement(Control(id), &p);
    return CRect(p.rcNormalPosition);
}

namespace {

QWidget* InputWidget(HWND hwnd) {
    QWidget* w = gui::W(hwnd) ? gui::W(hwnd)->client.data() : nullptr;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        return area->viewport();
    return w;
}

void SendMouse(HWND target, QEvent::Type type, QPoint client, Qt::MouseButton button) {
    QWidget* w = InputWidget(target);
    ASSERT_NE(w, nullptr);
    // Client coordinates of the window; the viewport of a scrolling control lies inside it.
    POINT origin{0, 0};
    ::ClientToScreen(target, &origin);
    // With the control at screen (100,200) and its viewport at (102,202), client (5,5) becomes
    // global (105,205) and local (3,3).
    const QPoint global(origin.x + client.x(), origin.y + client.y());
    const QPoint local = w->mapFromGlobal(global);
    // Qt reports the buttons still held after the event, hence none on release.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
    QMouseEvent e(type, QPointF(local), QPointF(local), QPointF(global),
                  type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

void ComposeTest::Focus(HWND target) {
    ::SetFocus(target);
    Pump();
}

void ComposeTest::Key(HWND target, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
    // Looked up once: the release goes to the same widget even if the press moved the focus, as
    // Enter in the subject does.
    QWidget* w = InputWidget(target);
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QApplication::sendEvent(w, &press);
    Pump();
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QApplication::sendEvent(w, &release);
    Pump();
}

void ComposeTest::Type(HWND target, const QString& text) {
    // ASCII as key presses with their text; anything else as the input
    // method's committed text, as a Japanese input method delivers it.
    for (QChar c : text) {
        // Qt's letter key codes are the capitals: "a" is sent as key 0x41 with text "a".
        if (c.unicode() > ' ' && c.unicode() < 127)
            Key(target, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        else if (c == ' ')
            Key(target, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        else
            Commit(target, QString(c));
    }
}

void ComposeTest::Press(HWND target, QPoint client, Qt::MouseButton button) {
    SendMouse(target, QEvent::MouseButtonPress, client, button);
    Pump();
}

void ComposeTest::Release(HWND target, QPoint client, Qt::MouseButton button) {
    SendMouse(target, QEvent::MouseButtonRelease, client, button);
    Pump();
}

void ComposeTest::Click(HWND target, QPoint client, Qt::MouseButton button) {
    Press(target, client, button);
    Release(target, client, button);
}

void ComposeTest::Hover(HWND target, QPoint client) {
    SendMouse(target, QEvent::MouseMove, client, Qt::NoButton);
    Pump();
}

void ComposeTest::Preedit(HWND target, const QString& text) {
    QInputMethodEvent e(text, {});
    QApplication::sendEvent(InputWidget(target), &e);
    Pump();
}

void ComposeTest::Commit(HWND target, const QString& text) {
    QInputMethodEvent e;
    // The event's empty preedit ends the composition: preedit "こう", then commit "行", leaves only
    // "行".
    e.setCommitString(text);
    QApplication::sendEvent(InputWidget(target), &e);
    Pump();
}

// Shows the file as it is on disk, so candidates must have been saved, or the program closed,
// beforehand.
std::string ComposeTest::Ini() const {
    return TempDir::ReadBytes(IniFilePath.GetString());
}

} // namespace uitest

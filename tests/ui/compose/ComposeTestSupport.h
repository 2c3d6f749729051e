// The compose view in the started program, headless: the real CMailView in
// the splitter's top row, with its menus, file dialogs and message boxes
// answered by the test, and input given as toolkit events (keys, clicks and
// input-method composition) so that it takes the program's own path.
#pragma once

#include "UiTestSupport.h"

#include "ui/compose/MailView.h"

#include <QEvent>
#include <QPoint>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace uitest {

class CTestMailView : public CMailView {
    DECLARE_DYNCREATE(CTestMailView)
public:
    // Every menu opened: its items' texts, and where it opened (screen).
    struct OpenedMenu {
        std::vector<std::string> items;
        std::vector<UINT> ids;
        POINT at;
    };
    static std::vector<OpenedMenu> Menus;
    // The menu's answer: an item id, or 0 to close it.
    static UINT MenuAnswer;
    // The file dialogs' answer: a path, or empty to cancel; and what was asked.
    static std::string FileAnswer;
    static std::vector<bool> FileDialogsSave;
    static std::vector<std::string> Messages;
    static void Reset();

protected:
    UINT TrackMenu(HMENU menu, int x, int y) override;
    bool ChooseFile(bool save, CString& path) override;
    int ShowMessage(const char* text, UINT type) override;
};

class ComposeTest : public UiWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens the program with both compose groups shown unless told otherwise.
    void OpenCompose(bool showAddress = true, bool showTitle = true);
    CMailView* View() const;
    HWND Control(int id) const;
    CString Text(int id) const;
    CRect Placement(int id) const;
    void Key(HWND target, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier,
             const QString& text = QString());
    void Type(HWND target, const QString& text);
    void Click(HWND target, QPoint client, Qt::MouseButton button = Qt::LeftButton);
    void Press(HWND target, QPoint client, Qt::MouseButton button = Qt::LeftButton);
    void Release(HWND target, QPoint client, Qt::MouseButton button = Qt::LeftButton);
    void Hover(HWND target, QPoint client);
    // Input-method composition in the focused widget: a preedit string, then a commit.
    void Preedit(HWND target, const QString& text);
    void Commit(HWND target, const QString& text);
    void Focus(HWND target);
    std::string Ini() const;
};

} // namespace uitest

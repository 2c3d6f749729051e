// The application's own commands and start-up rules, headless: starting the
// mail client from the desktop's mailto handler, opening My Computer, Ctrl
// held while the main window is made, and the input hooks fed by toolkit
// input as a user's presses arrive.
#include "UiTestSupport.h"

#include "GuiInternal.h" // the widget behind a window, to feed it toolkit input
#include "LaunchRecorder.h"
#include "MessageBoxes.h"
#include "ShellApi.h"
#include "app/QuillsnapApp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace uitest {
namespace {

void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    void Set(const char* name, const std::optional<std::string>& value) {
        if (!m_saved.count(name)) {
            const char* old = std::getenv(name);
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

class AppCommandsTest : public UiWindowTest {
protected:
    testsupport::LaunchRecorder launches;
    std::string Path(const std::string& relative) const { return dir.Path() + "/" + relative; }
};

TEST_F(AppCommandsTest, StartMailerRunsTheMailtoHandlersProgramWithoutItsParameters) {
    // A desktop whose mailto handler is a program with parameters. The
    // registry's command text has the program in quotes; the command cuts the
    // text after them and starts the program alone.
    ScopedEnv env;
    for (const char* folder : {"config", "data", "data/applications", "bin"})
        mkdir(Path(folder).c_str(), 0755);
    env.Set("XDG_CONFIG_HOME", Path("config"));
    env.Set("XDG_DATA_HOME", Path("data"));
    env.Set("XDG_DATA_DIRS", Path("no-system-data"));
    env.Set("XDG_CONFIG_DIRS", Path("no-system-config"));
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "DESKTOP_SESSION"})
        env.Set(name, std::nullopt);
    const std::string program = Path("bin/mail-program");
    WriteFile(program, "#!/bin/sh\n", 0755);
    WriteFile(Path("config/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/mailto=qstest-mailer.desktop\n");
    WriteFile(Path("data/applications/qstest-mailer.desktop"),
              "[Desktop Entry]\nType=Application\nName=Mailer\nExec=" + program + " -compose %u\n");
    ASSERT_NO_FATAL_FAILURE(Open());
    {
        MessageBoxes boxes;
        frame->SendMessage(WM_COMMAND, ID_START_MAILER, 0);
        EXPECT_TRUE(boxes.shown.empty());
    }
    EXPECT_EQ(launches.Launched(), (std::vector<std::string>{program}));

    // Without a handler the user is told, and nothing starts.
    WriteFile(Path("config/mimeapps.list"), "[Default Applications]\n");
    MessageBoxes boxes;
    frame->SendMessage(WM_COMMAND, ID_START_MAILER, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "メーラーの起動が出来ません。");
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Warning);
    EXPECT_EQ(launches.Launched().size(), 1u);
}

TEST_F(AppCommandsTest, MyComputerOpensTheFileSystemRoot) {
    ASSERT_NO_FATAL_FAILURE(Open());
    frame->SendMessage(WM_COMMAND, ID_OPEN_MY_COMPUTER, 0);
    EXPECT_EQ(launches.Launched(), (std::vector<std::string>{"xdg-open /"}));
}

// Presses or releases Ctrl on a window of the program, as the keyboard would.
void CtrlKey(HWND hwnd, bool down) {
    QWidget* widget = gui::W(hwnd) ? gui::W(hwnd)->client.data() : nullptr;
    ASSERT_NE(widget, nullptr);
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Control,
                down ? Qt::ControlModifier : Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
}

TEST_F(AppCommandsTest, CtrlHeldAtStartIgnoresTheStoredPlacementAndSplitterHeight) {
    WriteSetting("ShowAddress", 1);
    WriteSetting("WindowX", 40);
    WriteSetting("WindowY", 30);
    WriteSetting("WindowCX", 700);
    WriteSetting("WindowCY", 500);
    WriteSetting("SplitterHeight", 260);
    CWnd probe;
    ASSERT_TRUE(
        probe.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    ASSERT_NO_FATAL_FAILURE(CtrlKey(probe.GetSafeHwnd(), true));
    ASSERT_TRUE(GetAsyncKeyState(VK_CONTROL) & 0x8000);
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(CtrlKey(probe.GetSafeHwnd(), false));
    probe.DestroyWindow();

    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    frame->GetWindowPlacement(&placement);
    EXPECT_NE(placement.rcNormalPosition, (RECT{40, 30, 740, 530}));
    EXPECT_EQ(frame->GetSplitter().GetRowIdeal(0), 120) << "the form's design height";
    // The stored values stay until the next close writes the current ones.
    EXPECT_EQ(ReadSetting("WindowCX"), 700);
    EXPECT_EQ(ReadSetting("SplitterHeight"), 260);
}

// A press of the left button on a window, delivered through the toolkit.
void LeftPress(HWND hwnd, QPoint at) {
    QWidget* widget = gui::W(hwnd) ? gui::W(hwnd)->client.data() : nullptr;
    ASSERT_NE(widget, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(at),
                      QPointF(widget->mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(at),
                        QPointF(widget->mapToGlobal(at)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    DrainMessages(); // input waits in the queue like a user's
}

TEST_F(AppCommandsTest, HookedPressesReachTheMainWindowFirstAndCanBeSwallowed) {
    ASSERT_NO_FATAL_FAILURE(Open());
    AddItems({MakeItem("a.jpg", 200, 133, 1000), MakeItem("b.jpg", 200, 133, 1000)});
    CThumbnailView* view = SingleView();
    view->MoveWindow(0, 0, 600, 400);
    HHOOK mouse =
        SetWindowsHookEx(WH_MOUSE, &CQuillsnapApp::MouseHookProc, nullptr, GetCurrentThreadId());
    HHOOK keyboard = SetWindowsHookEx(WH_KEYBOARD, &CQuillsnapApp::KeyboardHookProc, nullptr,
                                      GetCurrentThreadId());
    ASSERT_TRUE(mouse && keyboard);

    // A candidate list was open and is closed by the press: the press is gone.
    CComposeStandIn::Answer = true;
    ASSERT_NO_FATAL_FAILURE(LeftPress(view->GetSafeHwnd(), QPoint(300, 50)));
    EXPECT_EQ(view->GetSelectedIndex(), -1) << "the swallowed press selected nothing";
    // No list open: the press goes on and selects the item under it.
    CComposeStandIn::Answer = false;
    ASSERT_NO_FATAL_FAILURE(LeftPress(view->GetSafeHwnd(), QPoint(300, 50)));
    EXPECT_EQ(view->GetSelectedIndex(), 1);
    EXPECT_EQ(CComposeStandIn::Targets,
              (std::vector<HWND>{view->GetSafeHwnd(), view->GetSafeHwnd()}));

    // Alt pressed on any window asks as well, with no window.
    QWidget* widget = gui::W(view->GetSafeHwnd())->client.data();
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(widget, &alt);
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(widget, &altUp);
    DrainMessages();
    EXPECT_EQ(CComposeStandIn::Targets.size(), 4u);
    EXPECT_EQ(CComposeStandIn::Targets.back(), nullptr);

    UnhookWindowsHookEx(keyboard);
    UnhookWindowsHookEx(mouse);
}

} // namespace
} // namespace uitest

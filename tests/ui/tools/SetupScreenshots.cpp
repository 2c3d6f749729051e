// The settings dialog and the rebar with the resize bar, in a real X server
// (its own Xvfb): the main window opens with the bar shown, the pointer rests
// on the bar's width box until its tool tip appears, and the settings command
// opens the dialog; both are saved as screenshots for a person to look at.
// Passes when the tool tip and the prompts showed (the one of the greyed
// height edit too, reached by a real pointer) and both pictures hold more than
// a few colours. Usage: setup_screenshots <folder>. Exit 77 without Xvfb.
#include "Xvfb.h"

#include "CommCtrl.h"
#include "DocTemplate.h"
#include "app/QuillsnapApp.h"
#include "doc/QuillsnapDoc.h"
#include "res/DialogsSetup.h"
#include "res/ProgramResources.h"
#include "res/Resource.h"
#include "settings/PathUtil.h"
#include "settings/ProfileUtil.h"
#include "ui/adding/ResizeingDialog.h"
#include "ui/common/UiMessages.h"
#include "ui/frame/MainFrame.h"
#include "ui/thumbnail/ThumbnailView.h"

#include "GuiInternal.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QToolTip>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

CQuillsnapApp theApp;

// Runs the application's loop (pre-translation included) for a while.
void PumpFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    MSG msg{};
    while (clock.elapsed() < ms) {
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                continue;
            if (!theApp.PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
        usleep(10000);
    }
}

QImage Shot(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(gui::ToQt(r));
}

int Colours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: setup_screenshots <folder>\n");
        return 2;
    }
    const std::string out = argv[1];
    pid_t xvfb = testsupport::StartXvfb();
    if (xvfb < 0) {
        std::fprintf(stderr, "no Xvfb: skipped\n");
        return 77;
    }
    char folder[] = "/tmp/qs-setup-shots-XXXXXX";
    ProgramFolder = ::mkdtemp(folder);
    IniFilePath = PathJoin(ProgramFolder, "Quillsnap.ini");
    WriteProfileNumber("Setup", "ShowResizeBar", 1, IniFilePath);
    WriteProfileNumber("Setup", "WindowX", 0, IniFilePath);
    WriteProfileNumber("Setup", "WindowY", 0, IniFilePath);
    WriteProfileNumber("Setup", "WindowCX", 900, IniFilePath);
    WriteProfileNumber("Setup", "WindowCY", 600, IniFilePath);
    RegisterProgramResources();
    RegisterPhotoDialogs();
    RegisterSetupDialogResources();

    int status = 1;
    theApp.AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CQuillsnapDoc),
                                                 RUNTIME_CLASS(CMainFrame),
                                                 RUNTIME_CLASS(CThumbnailView)));
    CCommandLineInfo info;
    auto* frame =
        theApp.ProcessShellCommand(info) ? dynamic_cast<CMainFrame*>(theApp.m_pMainWnd) : nullptr;
    if (frame) {
        frame->SendMessage(WM_MAINFRAME_APPLYSETTINGS);
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        PumpFor(500);

        // The pointer rests on the width box of the resize bar.
        HWND width = ::GetDlgItem(frame->GetResizeBar(), IDC_WIDTH_CHECK);
        RECT box{};
        ::GetWindowRect(width, &box);
        QCursor::setPos((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        PumpFor(2000);
        const bool tipShown = QToolTip::isVisible() && QToolTip::text() == QString("幅を指定");
        const CString prompt = frame->GetStatusBar().GetPaneText(0);
        const QImage rebar = Shot(frame->GetSafeHwnd());
        rebar.save(QString::fromStdString(out + "/rebar-tooltip.png"));
        std::printf("rebar: tool tip %s, prompt \"%s\", %d colours\n",
                    tipShown ? "shown" : "missing", prompt.GetString(), Colours(rebar));

        // A real pointer over the greyed height edit: the bar still shows its prompt.
        ::SendMessage(::GetDlgItem(frame->GetResizeBar(), IDC_HEIGHT_CHECK), BM_CLICK, 0, 0);
        HWND height = ::GetDlgItem(frame->GetResizeBar(), IDC_HEIGHT_EDIT);
        RECT edit{};
        ::GetWindowRect(height, &edit);
        QCursor::setPos((edit.left + edit.right) / 2, (edit.top + edit.bottom) / 2);
        PumpFor(500);
        const CString greyedPrompt = frame->GetStatusBar().GetPaneText(0);
        const bool greyed = !::IsWindowEnabled(height);
        std::printf("greyed height edit (%s): prompt \"%s\"\n", greyed ? "disabled" : "enabled",
                    greyedPrompt.GetString());

        // The settings command, photographed from inside its modal loop.
        QImage settings;
        QTimer::singleShot(1000, [&] {
            HWND dialog = ::FindWindow(nullptr, "設定");
            if (dialog) {
                settings = Shot(dialog);
                ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
        });
        frame->SendMessage(WM_COMMAND, ID_SETUP, 0);
        settings.save(QString::fromStdString(out + "/settings-dialog.png"));
        std::printf("settings: %dx%d, %d colours\n", settings.width(), settings.height(),
                    Colours(settings));
        const bool promptShown =
            prompt == CString("幅を指定してリサイズするときチェックしてください。");
        const bool greyedPromptShown =
            greyed && greyedPrompt == CString("リサイズする高さを入力してください。");
        status = tipShown && promptShown && greyedPromptShown && Colours(rebar) > 20 &&
                         Colours(settings) > 20
                     ? 0
                     : 1;
        theApp.CWinApp::ExitInstance();
    }
    testsupport::StopXvfb(xvfb);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}

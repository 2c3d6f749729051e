// Shows a dialog with Japanese text and every standard control in a real X
// server (its own Xvfb), takes a screenshot, and checks that it is not blank.
// Usage: gui_screenshot <output.png>. Exit 77 (skipped) without Xvfb.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QWidget>

#include <cstdio>

#include "GuiInternal.h"
#include "Xvfb.h"

namespace {

// Builds one modeless dialog from a static template, fills its controls in the dialog procedure,
// pumps messages for a while, then grabs the screen, cuts out the dialog's rectangle, saves it and
// counts its distinct colours. The control ids are the link between the parts: Proc addresses
// controls by these numbers, so an id changed here must change there too. The exit status is 0 for
// more than 20 colours, 1 for a failure, 2 for wrong usage and 77 when no server starts.
const DLGITEMTEMPLATE kItems[] = {
    {BS_GROUPBOX, 0, 8, 6, 200, 92, 0xFFFF, WC_BUTTON, "リサイズファイル設定", nullptr},
    {BS_AUTOCHECKBOX | WS_TABSTOP, 0, 16, 20, 37, 10, 2005, WC_BUTTON, "幅を", nullptr},
    {ES_NUMBER | ES_CENTER | WS_BORDER | WS_TABSTOP, 0, 53, 19, 40, 12, 2006, WC_EDIT, "560",
     nullptr},
    {SS_LEFT, 0, 96, 21, 50, 8, 1007, WC_STATIC, "ドットにする", nullptr},
    {BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, 16, 36, 120, 10, 1017, WC_BUTTON,
     "テンポラリフォルダに作成", nullptr},
    {BS_AUTORADIOBUTTON, 0, 16, 48, 120, 10, 1019, WC_BUTTON, "指定のフォルダ", nullptr},
    {SS_LEFT, 0, 16, 64, 27, 8, 0xFFFF, WC_STATIC, "低画質", nullptr},
    {TBS_AUTOTICKS | TBS_TOP | WS_TABSTOP, 0, 44, 60, 122, 20, 1012, TRACKBAR_CLASS, "", nullptr},
    {SS_RIGHT, 0, 168, 64, 30, 8, 0xFFFF, WC_STATIC, "高画質", nullptr},
    {ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 214, 10, 150, 40, 1036,
     WC_EDIT, "署名\r\n写真を送ります。", nullptr},
    {LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 214, 56, 150, 40, 1029,
     WC_LISTBOX, "", nullptr},
    {ES_READONLY | ES_CENTER | WS_BORDER, 0, 16, 104, 26, 12, 2047, WC_EDIT, "", nullptr},
    {UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ARROWKEYS, 0, 44, 103,
     11, 14, 2046, UPDOWN_CLASS, "", nullptr},
    {SS_CENTER, 0, 60, 106, 140, 8, 1027, WC_STATIC, "IMG_0001.JPG", nullptr},
    {PBS_SMOOTH | WS_BORDER, 0, 60, 118, 140, 10, 1028, PROGRESS_CLASS, "", nullptr},
    {SS_ICON, 0, 16, 120, 20, 20, 0xFFFF, WC_STATIC, "#128", nullptr},
    {BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP, 0, 214, 102, 50, 30, 1022, WC_BUTTON,
     "メール送信\n(Ctrl+M)", nullptr},
    {BS_PUSHBUTTON | BS_FLAT | WS_TABSTOP, 0, 268, 102, 30, 12, 1025, WC_BUTTON, "宛先", nullptr},
    {BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 268, 124, 44, 14, IDOK, WC_BUTTON, "OK", nullptr},
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 316, 124, 48, 14, IDCANCEL, WC_BUTTON, "キャンセル", nullptr},
};
// WS_VISIBLE is needed because main has no ShowWindow call. The item count is computed from
// kItems, so a control added there is picked up without another edit.
const DLGTEMPLATE kDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT |
                                 WS_VISIBLE,
                             0,
                             sizeof kItems / sizeof kItems[0],
                             10,
                             10,
                             372,
                             146,
                             nullptr,
                             nullptr,
                             "設定 — 日本語のダイアログ",
                             8,
                             FW_NORMAL,
                             0,
                             SHIFTJIS_CHARSET,
                             "MS Shell Dlg",
                             kItems};

INT_PTR Proc(HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
        // The range goes in before the position, as a position is held within the range in force.
        // The low word is the minimum, 1, and the high word the maximum, 10.
        SendDlgItemMessage(dlg, 1012, TBM_SETRANGE, TRUE, MAKELPARAM(1, 10));
        SendDlgItemMessage(dlg, 1012, TBM_SETPOS, TRUE, 7);
        CheckDlgButton(dlg, 2005, BST_CHECKED);
        // Checks 1017 and clears the other buttons with ids from 1017 to 1019.
        CheckRadioButton(dlg, 1017, 1019, 1017);
        for (const char* s :
             {"/home/user/写真/IMG_0003.JPG", "/home/user/写真/IMG_0001.JPG", "/tmp/壊れた.jpg"})
            SendDlgItemMessage(dlg, 1029, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // An up-down control takes its upper limit in the low word, the reverse of the trackbar
        // above: this is 1 to 10.
        SendDlgItemMessage(dlg, 2046, UDM_SETRANGE, 0, MAKELPARAM(10, 1));
        // UDS_AUTOBUDDY picks the control created just before, so edit 2047 must stay directly
        // ahead of this one in kItems to receive the 7.
        SendDlgItemMessage(dlg, 2046, UDM_SETPOS, 0, MAKELPARAM(7, 0));
        SendDlgItemMessage(dlg, 1028, PBM_SETRANGE, 0, MAKELPARAM(0, 400));
        // The position travels in wParam here; 250 of 400 fills five eighths of the bar.
        SendDlgItemMessage(dlg, 1028, PBM_SETPOS, 250, 0);
        return TRUE;
    }
    return FALSE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gui_screenshot <output.png>\n");
        return 2;
    }
    // The server has to run before the Qt application is created, which connects to its display at
    // that point.
    pid_t xvfb = testsupport::StartXvfb();
    if (xvfb < 0) {
        std::fprintf(stderr, "no Xvfb: skipped\n");
        return 77;
    }
    // Stays 1 if the dialog cannot be created, so that counts as a failure.
    int status = 1;
    {
        // A drawn icon for the static icon control.
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        // Paints a 24 x 24 checkerboard of 4-pixel cells and leaves a transparent border of 4. At
        // (4, 4) the sum is 1 + 1, even, so yellow; at (8, 4) it is 3, so blue.
        for (int y = 4; y < 28; ++y)
            for (int x = 4; x < 28; ++x)
                icon.setPixel(x, y, ((x / 4 + y / 4) % 2) ? qRgb(30, 90, 200) : qRgb(250, 200, 40));
        gui::EnsureApplication();
        // Registered before the dialog exists, because the "#128" item looks the icon up by this
        // number.
        RegisterIconHandle(128, gui::NewIcon(icon));
        HWND dlg = CreateDialogIndirectParam(nullptr, &kDialog, nullptr, Proc, 0);
        if (dlg) {
            MSG m;
            // PeekMessage does not wait, so the 40 rounds of 10 ms give painting about 0.4 seconds
            // to finish.
            for (int i = 0; i < 40; ++i) {
                while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&m);
                    DispatchMessage(&m);
                }
                usleep(10000);
            }
            QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            RECT r{};
            GetWindowRect(dlg, &r);
            QImage part = shot.copy(gui::ToQt(r));
            part.save(QString::fromLocal8Bit(argv[1]));
            QSet<QRgb> colours;
            // Samples every second pixel in both directions, a quarter of the picture. A blank
            // window would yield a single colour.
            for (int y = 0; y < part.height(); y += 2)
                for (int x = 0; x < part.width(); x += 2)
                    colours.insert(part.pixel(x, y));
            std::printf("screenshot %dx%d, %d colours\n", part.width(), part.height(),
                        static_cast<int>(colours.size()));
            status = colours.size() > 20 ? 0 : 1;
            DestroyWindow(dlg);
        }
    }
    testsupport::StopXvfb(xvfb);
    return status;
}

/*
 * Supplies the layouts of two small dialogs, one showing a running resize with a cancel button and
 * one listing files that could not be read. Constant item arrays feed the templates, whose
 * addresses are registered under the dialog ids.
 */
#include "res/DialogsProgress.h"

#include "CommCtrl.h"
#include "GuiResources.h"

namespace {

constexpr WORD kNoId = 0xFFFF; // -1: a control the program never addresses

// The file name and count texts start empty but have ids of their own, so they can be filled while
// the work runs.
const DLGITEMTEMPLATE kResizeingItems[] = {
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 70, 70, 50, 14, IDCANCEL, WC_BUTTON, "キャンセル", nullptr},
    {SS_LEFT, 0, 16, 12, 140, 8, kNoId, WC_STATIC, "ファイルをリサイズしています。", nullptr},
    {SS_CENTER, 0, 14, 28, 160, 8, IDC_RESIZE_FILENAME, WC_STATIC, "", nullptr},
    {PBS_SMOOTH | WS_BORDER, 0, 14, 44, 160, 10, IDC_RESIZE_PROGRESS, PROGRESS_CLASS, "", nullptr},
    {SS_CENTER, 0, 14, 57, 160, 8, IDC_RESIZE_COUNT, WC_STATIC, "", nullptr},
};

// WS_VISIBLE makes the window appear on creation, without a separate show call; the error list
// below does not set it.
const DLGTEMPLATE kResizeing = {
    DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
    0,
    static_cast<WORD>(sizeof kResizeingItems / sizeof kResizeingItems[0]),
    0,
    0,
    187,
    97,
    nullptr,
    nullptr,
    "Quillsnap",
    8,
    0,
    0,
    0,
    "MS Shell Dlg",
    kResizeingItems,
};

// LBS_SORT orders added strings alphabetically, so a row's index says nothing about load order.
// LBS_NOINTEGRALHEIGHT keeps the box at its full 64 units instead of shrinking it to whole rows.
const DLGITEMTEMPLATE kLoaderrItems[] = {
    {BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 266, 94, 50, 14, IDOK, WC_BUTTON, "OK", nullptr},
    {LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 0, 12, 22,
     308, 64, IDC_LOADERR_LIST, WC_LISTBOX, "", nullptr},
    {SS_LEFT, 0, 12, 10, 160, 8, kNoId, WC_STATIC, "以下のファイルは読むことが出来ませんでした。",
     nullptr},
};

const DLGTEMPLATE kLoaderr = {
    DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    static_cast<WORD>(sizeof kLoaderrItems / sizeof kLoaderrItems[0]),
    0,
    0,
    327,
    117,
    nullptr,
    nullptr,
    "Quillsnap",
    8,
    0,
    0,
    0,
    "MS Shell Dlg",
    kLoaderrItems,
};

} // namespace

void RegisterProgressDialogResources() {
    RegisterDialogResource(IDD_RESIZEING, &kResizeing);
    RegisterDialogResource(IDD_LOADERR, &kLoaderr);
}

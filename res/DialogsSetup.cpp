/*
 * Lays out the settings dialog in two columns: resize options and display switches on the left,
 * mail options and the body font on the right. The shared style constants keep check boxes and
 * number fields uniform, the item array places the controls, and the template wraps that array for
 * registration under one dialog id. No setting values are stored here; fields start empty and have
 * to be filled when the dialog opens.
 */
#include "res/DialogsSetup.h"

#include "CommCtrl.h"
#include "GuiResources.h"
#include "res/Resource.h"

namespace {

constexpr WORD kNoId = 0xFFFF; // -1: a control the program never addresses
constexpr DWORD kTab = WS_TABSTOP;
// The auto style toggles the tick on a click by itself, so no handler is needed just to change the
// state.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | kTab;
// ES_NUMBER stops letters, signs and decimal points from being typed, but it sets no range and
// allows an empty field, so whoever reads the value must still check it.
constexpr DWORD kNumber = ES_NUMBER | ES_CENTER | ES_AUTOHSCROLL | WS_BORDER | kTab;

// Array order matters for the radio buttons: WS_GROUP on the first opens their group and WS_GROUP
// on the browse button ends it, so choosing one folder option clears the other two. The quality
// slider has low quality on its left and high on its right, so larger positions must mean better
// quality. A tick in IDC_SETUP_MAIL_DIALOG asks for the compose window before every send, while
// ticks in the two boxes below it suppress that window when subject or body is missing.
// ES_WANTRETURN lets Enter start a new signature line instead of pressing OK.
const DLGITEMTEMPLATE kSetupItems[] = {
    {BS_GROUPBOX, 0, 12, 10, 248, 164, kNoId, WC_BUTTON, "リサイズファイル設定", nullptr},
    {kCheck, 0, 26, 25, 37, 10, IDC_WIDTH_CHECK, WC_BUTTON, "幅を", nullptr},
    {kNumber, 0, 63, 24, 40, 12, IDC_WIDTH_EDIT, WC_EDIT, "", nullptr},
    {SS_LEFT, 0, 106, 26, 42, 8, IDC_WIDTH_UNIT, WC_STATIC, "ドットにする", nullptr},
    {kCheck | BS_VCENTER, 0, 26, 40, 37, 12, IDC_HEIGHT_CHECK, WC_BUTTON, "高さを", nullptr},
    {kNumber, 0, 63, 40, 40, 12, IDC_HEIGHT_EDIT, WC_EDIT, "", nullptr},
    {SS_LEFT, 0, 106, 42, 44, 8, IDC_HEIGHT_UNIT, WC_STATIC, "ドットにする", nullptr},
    {SS_LEFT, 0, 26, 64, 27, 8, kNoId, WC_STATIC, "低画質", nullptr},
    {TBS_AUTOTICKS | TBS_TOP | kTab, 0, 56, 60, 122, 20, IDC_SETUP_QUALITY, TRACKBAR_CLASS, "",
     nullptr},
    {SS_LEFT, 0, 182, 64, 27, 8, kNoId, WC_STATIC, "高画質", nullptr},
    {kCheck, 0, 26, 84, 216, 10, IDC_SETUP_EXPAND, WC_BUTTON,
     "オリジナルのイメージが指定サイズよりも小さいときは拡大する", nullptr},
    {BS_GROUPBOX, 0, 26, 102, 224, 64, kNoId, WC_BUTTON, "リサイズファイルの作成場所", nullptr},
    {BS_AUTORADIOBUTTON | WS_GROUP | kTab, 0, 34, 114, 114, 10, IDC_SETUP_FOLDER_TEMP, WC_BUTTON,
     "テンポラリフォルダに作成", nullptr},
    {BS_AUTORADIOBUTTON, 0, 34, 126, 198, 10, IDC_SETUP_FOLDER_RESIZE, WC_BUTTON,
     "オリジナルファイルのあるフォルダの中の Resize フォルダ", nullptr},
    {BS_AUTORADIOBUTTON, 0, 34, 138, 76, 10, IDC_SETUP_FOLDER_CHOSEN, WC_BUTTON, "指定のフォルダ",
     nullptr},
    {BS_PUSHBUTTON | WS_GROUP | kTab, 0, 180, 138, 50, 12, IDC_SETUP_BROWSE, WC_BUTTON, "参照...",
     nullptr},
    {ES_AUTOHSCROLL | WS_BORDER | kTab, 0, 48, 150, 186, 12, IDC_SETUP_FOLDER, WC_EDIT, "",
     nullptr},
    {BS_GROUPBOX, 0, 268, 10, 220, 170, kNoId, WC_BUTTON, "メール設定", nullptr},
    {kCheck | BS_VCENTER, 0, 278, 24, 116, 12, IDC_SETUP_SPLIT, WC_BUTTON,
     "添付ファイルの合計サイズが", nullptr},
    {kNumber, 0, 300, 36, 20, 12, IDC_SETUP_SPLIT_SIZE, WC_EDIT, "", nullptr},
    {SS_LEFT, 0, 323, 38, 154, 8, kNoId, WC_STATIC, "MBytesを超えたとき確認メッセージを表示する",
     nullptr},
    {kCheck, 0, 278, 54, 204, 10, IDC_SETUP_MAIL_DIALOG, WC_BUTTON,
     "送信前に必ずメール作成ウインドウを表示する", nullptr},
    {kCheck, 0, 278, 66, 204, 10, IDC_SETUP_NO_SUBJECT_OK, WC_BUTTON,
     "件名が無い場合でもメール作成ウインドウを表示しない", nullptr},
    {kCheck, 0, 278, 78, 204, 10, IDC_SETUP_NO_NOTE_OK, WC_BUTTON,
     "本文が無い場合でもメール作成ウインドウを表示しない", nullptr},
    {kCheck, 0, 278, 90, 204, 10, IDC_SETUP_SHOW_CHAR_MARKER, WC_BUTTON, "文字数マーカーを表示する",
     nullptr},
    {SS_LEFT, 0, 358, 102, 50, 8, kNoId, WC_STATIC, "マーカー位置", nullptr},
    {kNumber, 0, 410, 100, 26, 12, IDC_SETUP_CHAR_MARKER, WC_EDIT, "", nullptr},
    {SS_LEFT, 0, 438, 102, 36, 8, kNoId, WC_STATIC, "文字目", nullptr},
    {SS_LEFT, 0, 278, 114, 30, 8, kNoId, WC_STATIC, "署名", nullptr},
    {kCheck, 0, 309, 113, 166, 10, IDC_SETUP_AUTO_SIGNATURE, WC_BUTTON, "署名を新規作成時に入れる",
     nullptr},
    // Lines beyond the visible four scroll into view, so a longer signature
    // can still be typed.
    {ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_BORDER | kTab, 0, 280, 126,
     194, 46, IDC_SETUP_SIGNATURE, WC_EDIT, "", nullptr},
    {BS_GROUPBOX, 0, 10, 178, 250, 72, kNoId, WC_BUTTON, "その他", nullptr},
    {kCheck | BS_VCENTER, 0, 26, 192, 104, 12, IDC_SETUP_SHOW_ADDRESS, WC_BUTTON,
     "アドレス欄を表示する", nullptr},
    {kCheck | BS_VCENTER, 0, 26, 206, 112, 12, IDC_SETUP_SHOW_TITLE, WC_BUTTON,
     "件名・本文欄を表示する", nullptr},
    {kCheck | BS_VCENTER, 0, 26, 220, 152, 12, IDC_SETUP_SHOW_RESIZE_BAR, WC_BUTTON,
     "サイズ指定ツールバーを表示する", nullptr},
    {kCheck, 0, 26, 234, 172, 10, IDC_SETUP_MAPI_ADDRESS_BOOK, WC_BUTTON,
     "MAPI対応メーラーのアドレス帳を使用する", nullptr},
    {BS_GROUPBOX, 0, 268, 182, 220, 42, kNoId, WC_BUTTON, "本文表示用フォント", nullptr},
    {BS_PUSHBUTTON | kTab, 0, 420, 190, 50, 12, IDC_SETUP_FONT, WC_BUTTON, "設定...", nullptr},
    {ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | kTab, 0, 284, 204, 192, 12, IDC_SETUP_FONT_TEXT,
     WC_EDIT, "", nullptr},
    {BS_DEFPUSHBUTTON | kTab, 0, 322, 228, 88, 24, IDOK, WC_BUTTON, "OK", nullptr},
    {BS_PUSHBUTTON | kTab, 0, 422, 228, 60, 24, IDCANCEL, WC_BUTTON, "キャンセル", nullptr},
};

// The size must enclose both columns: the right one ends at 268 + 220 = 488 of 499 units, and the
// lowest buttons end at 228 + 24 = 252 of 262. Enlarge it when adding rows below.
const DLGTEMPLATE kSetup = {
    DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    static_cast<WORD>(sizeof kSetupItems / sizeof kSetupItems[0]),
    0,
    0,
    499,
    262,
    nullptr,
    nullptr,
    "設定",
    8,
    0,
    0,
    0,
    "MS Shell Dlg",
    kSetupItems,
};

} // namespace

void RegisterSetupDialogResources() {
    RegisterDialogResource(IDD_SETUP, &kSetup);
}

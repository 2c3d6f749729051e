// The program's resources as the GUI layer reads them: string table, main
// menu, accelerators, tool bar, icons and the dialog templates of the about
// box, the resize bar and the compose form.
#include "res/ProgramResources.h"

#include "CommCtrl.h"
#include "GuiResources.h"
#include "WinGdi.h"
#include "res/DialogsProperty.h"
#include "res/ImageData.h"
#include "res/Resource.h"

namespace {

// The tables below take the standard command numbers from these constants, so the prompt, menu
// item, key and button of one command stay tied together.
constexpr UINT kFileNew = 57600;
constexpr UINT kAppAbout = 57664;
constexpr UINT kAppExit = 57665;
constexpr UINT kAppTitle = 57344;
constexpr UINT kIdleMessage = 57345;
// For fixed labels and icons that need no number of their own; several controls of one dialog may
// carry it.
constexpr WORD kNoId = 0xFFFF;

// Strings, commands and control prompts share one number space, so a new id must not meet one used
// here or in the compose prompts. The document string holds seven fields split by "\n", and empty
// fields must keep their "\n" or the later ones move up. A command placed on the tool bar needs
// the part after "\n" for its tool tip; ID_SEND_MAIL_DIALOG has no button and therefore none.
const STRINGRESOURCE kStrings[] = {
    {IDS_DOCUMENT_STRING, "Quillsnap\n\nQuillsnap\n\n\nQuillsnap.Document\nQuillsnap.Document"},
    {kAppTitle, "Quillsnap"},
    {kIdleMessage, "レディ"},
    {ID_INDICATOR_FILES, "\t添付ファイル数 9999"},
    {ID_INDICATOR_TOTALSIZE, "\t合計サイズ 99999 KBytes"},
    {IDS_CAPTION_NEW, "新規作成"},
    {IDS_CAPTION_SEND, "メール送信"},
    {IDS_CAPTION_ADDRESS_BOOK, "アドレス帳"},
    {IDS_CAPTION_MY_COMPUTER, "ﾏｲｺﾝﾋﾟｭｰﾀ"},
    {IDS_CAPTION_SETUP, "設\u3000定"},
    {IDS_CAPTION_LAST_FOLDER, "最後のﾌｫﾙﾀﾞ"},
    {IDS_CAPTION_MAILER, "ﾒｰﾗｰ起動"},
    // Command strings: the status-bar prompt, then after "\n" the tool tip.
    {kFileNew, "新規にメールを作成します。(Ctrl+N)\n新規メール(Ctrl+N)"},
    {ID_SEND_MAIL,
     "メールを送信します。(添付ファイルが無いときは有効になりません)\nメール送信(Ctrl+M)"},
    {ID_ADDRESS_BOOK, "アドレス帳を表示します。(Ctrl+B)\nアドレス帳を表示(Ctrl+B)"},
    {ID_START_MAILER, "メーラーを起動します。\nメーラーの起動(Ctrl+E)"},
    {ID_OPEN_MY_COMPUTER, "マイコンピュータを開きます。\nマイコンピュータを開く"},
    {ID_OPEN_LAST_FOLDER, "最後に使用したフォルダを開きます。\n最後に使用したフォルダを開く"},
    {ID_SETUP, "動作設定を行います。\n設定"},
    {ID_RESIZE_AGAIN, "現在の設定でリサイズしたファイルを作り直します。\n再リサイズ"},
    {ID_SAVE_RESIZED, "リサイズしたファイルを保存します。\nリサイズファイル保存"},
    {ID_SEND_MAIL_DIALOG,
     "メーラーのメール作成ウインドウを表示します。(添付ファイルが無いときは有効"
     "になりません)"},
    {ID_INSERT_SIGNATURE, "署名を本文の最後に追加します。"},
    {ID_SAVE_BODY, "本文をテキストファイルに保存します。"},
    {kAppAbout, "プログラム情報、バージョン、著作権を表示します。\nバージョン情報"},
    {kAppExit, "アプリケーションを終了します。"},
    // Prompts of the resize bar's controls, by control id.
    {IDC_WIDTH_CHECK, "幅を指定してリサイズするときチェックしてください。"},
    {IDC_WIDTH_EDIT, "リサイズする幅を入力してください。"},
    {IDC_HEIGHT_CHECK, "高さを指定してリサイズするときチェックしてください。"},
    {IDC_HEIGHT_EDIT, "リサイズする高さを入力してください。"},
    {IDC_QUALITY_SPIN, "リサイズ時のJpeg画質を指定してください。"},
    {IDC_QUALITY_EDIT, "リサイズ時のJpeg画質を指定してください。"},
    {IDC_ORIGINAL_CHECK, "リサイズも画質も変更しないで添付するときチェック。"},
};

// The menu tree as a flat list: a MF_POPUP entry is followed by its own items, up to the one with
// MF_END. MF_END on a popup itself marks the last one of the bar, so the help menu carries it
// twice, once on the popup and once on its single item. An item appended to a popup must take
// MF_END over from the item before it. The key after "\t" is display text; the key itself works
// through kAccelerators.
const MENURESOURCEITEM kMainMenu[] = {
    {MF_POPUP, 0, "ファイル(&F)"},
    {MF_STRING, kFileNew, "新規作成(&N)\tCtrl+N"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_RESIZE_AGAIN, "再リサイズ"},
    {MF_STRING, ID_SAVE_RESIZED, "リサイズファイルの保存(&S)..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_SAVE_BODY, "本文保存..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_SETUP, "設定(&S)..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, kAppExit, "アプリケーションの終了(&X)"},
    {MF_POPUP, 0, "メール(&M)"},
    {MF_STRING, ID_SEND_MAIL, "メール送信(&M)\tCtrl+M"},
    {MF_STRING, ID_SEND_MAIL_DIALOG, "メール作成ウインドウを表示(&S)..."},
    {MF_STRING, ID_SEND_ORIGINAL, "オリジナルファイルを添付して送信..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_INSERT_SIGNATURE, "署名の挿入"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_ADDRESS_BOOK, "アドレス帳(&B)...\tCtrl+B"},
    {MF_STRING | MF_END, ID_START_MAILER, "メーラーを起動する(&E)...\tCtrl+E"},
    {MF_POPUP | MF_END, 0, "ヘルプ(&H)"},
    {MF_STRING | MF_END, kAppAbout, "バージョン情報 Quillsnap(&A)..."},
};

// FVIRTKEY makes 'N' a key code and not a character, so Caps Lock makes no difference. The key
// names are repeated in the menu, the tool tips and the send button of the compose form, and have
// to be changed along with this table.
const ACCEL kAccelerators[] = {
    {FVIRTKEY | FCONTROL, 'N', kFileNew},
    {FVIRTKEY | FCONTROL, 'B', ID_ADDRESS_BOOK},
    {FVIRTKEY | FCONTROL, 'M', ID_SEND_MAIL},
    {FVIRTKEY | FCONTROL, 'E', ID_START_MAILER},
};

// 0 marks a separator.
const WORD kToolBarButtons[] = {
    kFileNew,
    0,
    ID_SEND_MAIL,
    ID_ADDRESS_BOOK,
    ID_START_MAILER,
    0,
    ID_OPEN_MY_COMPUTER,
    ID_OPEN_LAST_FOLDER,
    0,
    ID_SETUP,
};
// The count includes the separators: ten entries for seven buttons.
const TOOLBARRESOURCE kToolBar = {16, 20, IDB_TOOLBAR, kToolBarButtons,
                                  sizeof kToolBarButtons / sizeof kToolBarButtons[0]};

constexpr DWORD kTab = WS_TABSTOP;

// "#128" and "#138" name icons by number, here IDR_MAINFRAME and IDI_ABOUT_LOGO. They are plain
// text, so renumbering those constants does not reach them. Positions and sizes are in dialog
// units.
const DLGITEMTEMPLATE kAboutItems[] = {
    {SS_ICON, 0, 12, 12, 20, 20, kNoId, WC_STATIC, "#128", nullptr},
    {SS_LEFT | SS_NOPREFIX, 0, 40, 10, 119, 8, kNoId, WC_STATIC, "Quillsnap", nullptr},
    {SS_LEFT | SS_NOPREFIX, 0, 74, 22, 89, 8, IDC_ABOUT_VERSION, WC_STATIC, "", nullptr},
    {SS_ICON, 0, 32, 30, 20, 20, kNoId, WC_STATIC, "#138", nullptr},
    {BS_DEFPUSHBUTTON | WS_GROUP | kTab, 0, 178, 6, 50, 12, IDOK, WC_BUTTON, "OK", nullptr},
};
// DS_SETFONT puts the font fields at the end into effect. Dialog units derive from the font, so
// another face or size rescales the whole box.
const DLGTEMPLATE kAboutDialog = {DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                  0,
                                  sizeof kAboutItems / sizeof kAboutItems[0],
                                  0,
                                  0,
                                  235,
                                  59,
                                  nullptr,
                                  nullptr,
                                  "バージョン情報 Quillsnap",
                                  9,
                                  0,
                                  0,
                                  SHIFTJIS_CHARSET,
                                  "MS UI Gothic",
                                  kAboutItems};

// The order of the items matters: UDS_AUTOBUDDY couples the spin control to the control just
// before it, so the quality edit must stay directly in front. UDS_SETBUDDYINT writes the position
// into that edit, which is read-only, so the user changes the quality with the arrows and does not
// type it. The item order is also the Tab order.
const DLGITEMTEMPLATE kResizeBarItems[] = {
    {BS_AUTOCHECKBOX | kTab, 0, 8, 3, 22, 11, IDC_WIDTH_CHECK, WC_BUTTON, "幅", nullptr},
    {ES_CENTER | ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | kTab, 0, 30, 2, 35, 13, IDC_WIDTH_EDIT,
     WC_EDIT, "", nullptr},
    {SS_LEFT, 0, 65, 4, 19, 9, IDC_WIDTH_UNIT, WC_STATIC, "ドット", nullptr},
    {BS_AUTOCHECKBOX | BS_VCENTER | kTab, 0, 90, 2, 28, 13, IDC_HEIGHT_CHECK, WC_BUTTON, "高さ",
     nullptr},
    {ES_CENTER | ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | kTab, 0, 119, 2, 35, 13, IDC_HEIGHT_EDIT,
     WC_EDIT, "", nullptr},
    {SS_LEFT, 0, 155, 4, 16, 9, IDC_HEIGHT_UNIT, WC_STATIC, "ドット", nullptr},
    {SS_LEFT, 0, 180, 4, 16, 8, kNoId, WC_STATIC, "画質", nullptr},
    {ES_CENTER | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | kTab, 0, 200, 2, 26, 12,
     IDC_QUALITY_EDIT, WC_EDIT, "", nullptr},
    {UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ARROWKEYS | kTab, 0,
     229, 1, 11, 14, IDC_QUALITY_SPIN, UPDOWN_CLASS, "", nullptr},
    {BS_AUTOCHECKBOX | kTab, 0, 248, 3, 78, 10, IDC_ORIGINAL_CHECK, WC_BUTTON,
     "オリジナル(Jpegのみ)", nullptr},
};
// WS_CHILD without a caption: the bar sits inside another window. The last check box ends at 248 +
// 78 = 326, which leaves 4 of the 330 units; a wider label needs a wider bar.
const DLGTEMPLATE kResizeBarDialog = {DS_SETFONT | WS_CHILD,
                                      0,
                                      sizeof kResizeBarItems / sizeof kResizeBarItems[0],
                                      0,
                                      0,
                                      330,
                                      16,
                                      nullptr,
                                      nullptr,
                                      "",
                                      9,
                                      0,
                                      0,
                                      SHIFTJIS_CHARSET,
                                      "MS UI Gothic",
                                      kResizeBarItems};

// Without kTab, so the Tab key passes over the address fields; being read-only, they take no
// typing.
constexpr DWORD kAddressEdit = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER;
// The numbers are the IDC_MAIL_ values of Resource.h and are repeated in the compose prompts, so
// the three places must agree. Tab follows the item order and not the layout: it starts at the
// subject edit (1001) and comes last to the subject button (1030). ES_WANTRETURN lets Enter start
// a new line in the body instead of pressing a default button.
const DLGITEMTEMPLATE kMailFormItems[] = {
    {ES_AUTOHSCROLL | WS_BORDER | kTab, 0, 218, 4, 192, 12, 1001, WC_EDIT, "", nullptr},
    {BS_FLAT | BS_CENTER | kTab, 0, 186, 20, 30, 12, 1028, WC_BUTTON, "本文", nullptr},
    {ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_BORDER | kTab,
     0, 218, 20, 195, 40, 1002, WC_EDIT, "", nullptr},
    {BS_FLAT | kTab, 0, 4, 4, 30, 12, 1025, WC_BUTTON, "宛先", nullptr},
    {kAddressEdit, 0, 36, 4, 148, 12, 1003, WC_EDIT, "", nullptr},
    {BS_FLAT | kTab, 0, 4, 20, 30, 12, 1026, WC_BUTTON, "CC", nullptr},
    {kAddressEdit, 0, 36, 20, 148, 12, 1004, WC_EDIT, "", nullptr},
    {BS_FLAT | kTab, 0, 4, 36, 30, 12, 1027, WC_BUTTON, "BCC", nullptr},
    {kAddressEdit, 0, 36, 36, 106, 12, 1005, WC_EDIT, "", nullptr},
    {BS_PUSHBUTTON | kTab, 0, 144, 36, 40, 12, 1016, WC_BUTTON, "宛名消去", nullptr},
    {BS_PUSHBUTTON | BS_MULTILINE | kTab, 0, 418, 4, 50, 44, 1022, WC_BUTTON,
     "メール送信\n(Ctrl+M)", nullptr},
    {SS_LEFT, 0, 20, 52, 178, 18, 1031, WC_STATIC,
     "宛先、件名、本文をここで入力しない場合は\nお使いのメールソフトのウインドウで入力できます。",
     nullptr},
    {SS_RIGHT, 0, 6, 52, 12, 8, 1035, WC_STATIC, "※", nullptr},
    {BS_FLAT | kTab, 0, 186, 4, 30, 12, 1030, WC_BUTTON, "件名", nullptr},
};
// Uses a different font from the two dialogs above, so its units have a different size and
// coordinates cannot be copied between them unchanged.
const DLGTEMPLATE kMailFormDialog = {DS_SETFONT | WS_CHILD,
                                     0,
                                     sizeof kMailFormItems / sizeof kMailFormItems[0],
                                     0,
                                     0,
                                     469,
                                     71,
                                     nullptr,
                                     nullptr,
                                     "",
                                     8,
                                     0,
                                     0,
                                     0,
                                     "MS Shell Dlg",
                                     kMailFormItems};

} // namespace

void RegisterProgramResources() {
    static bool registered = false;
    if (registered)
        return;
    // Set before the work begins, so a repeated call returns at once and registers nothing twice.
    registered = true;
    RegisterStringTable(kStrings, sizeof kStrings / sizeof kStrings[0]);
    // Number 128 serves as menu, accelerators, tool bar, bitmap, icon and the resize bar's dialog.
    // That works because each kind of resource has its own number space; two dialogs with one
    // number would clash.
    RegisterMenuResource(IDR_MAINFRAME, kMainMenu, sizeof kMainMenu / sizeof kMainMenu[0]);
    RegisterAcceleratorResource(IDR_MAINFRAME, kAccelerators,
                                sizeof kAccelerators / sizeof kAccelerators[0]);
    RegisterToolBarResource(IDR_MAINFRAME, &kToolBar);
    // The strip goes under the number that kToolBar refers to.
    RegisterBitmapResource(IDB_TOOLBAR, &ToolBarStripImage);
    RegisterIconResource(IDR_MAINFRAME, &ProgramIconImage);
    RegisterIconResource(IDI_ABOUT_LOGO, &AboutIconImage);
    RegisterDialogResource(IDD_ABOUTBOX, &kAboutDialog);
    RegisterDialogResource(IDD_RESIZEBAR, &kResizeBarDialog);
    RegisterDialogResource(IDD_MAILFORM, &kMailFormDialog);
    // Passes on to the property dialog's own registration, so the caller need not know of it.
    RegisterPropertyDialogResources();
}

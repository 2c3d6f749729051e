/*
 * Describes two dialogs as constant tables, the address list and the form for one mail address,
 * and hands them to the GUI layer under their resource ids, along with three recipient icons. Each
 * dialog is an item array that a template points at, and registration passes on the template's
 * address. The tables have static storage, so those pointers stay valid for the whole run.
 */
#include "res/DialogsAddressBook.h"

#include "CommCtrl.h"
#include "GuiResources.h"
#include "res/ImageDataAddressBook.h"
#include "res/Resource.h"

namespace {

constexpr WORD kNoId = 0xFFFF; // -1: a control the program never addresses

// WyvTableCtrl is a custom window class that the template only names, so the class has to exist
// before this dialog is created.
const DLGITEMTEMPLATE kAddressBookItems[] = {
    {BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 350, 8, 60, 12, IDOK, WC_BUTTON, "OK", nullptr},
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 350, 26, 60, 12, IDCANCEL, WC_BUTTON, "キャンセル", nullptr},
    {WS_BORDER | WS_TABSTOP, 0, 8, 8, 336, 138, IDC_ADDRESS_TABLE, "WyvTableCtrl", "カスタム1",
     nullptr},
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 350, 94, 60, 12, IDC_ADDRESS_NEW, WC_BUTTON, "新規(&N)...",
     nullptr},
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 350, 112, 60, 12, IDC_ADDRESS_CHANGE, WC_BUTTON, "変更(&M)...",
     nullptr},
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 350, 132, 60, 12, IDC_ADDRESS_DELETE, WC_BUTTON, "削除(&D)",
     nullptr},
};

// The item count is computed from the array, here 6, so a new row above needs no second edit.
const DLGTEMPLATE kAddressBook = {
    DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    static_cast<WORD>(sizeof kAddressBookItems / sizeof kAddressBookItems[0]),
    0,
    0,
    418,
    153,
    nullptr,
    nullptr,
    "アドレス帳",
    8,
    0,
    0,
    0,
    "MS Shell Dlg",
    kAddressBookItems,
};

// Without ES_AUTOHSCROLL, typing would stop at the right edge of the 194-unit fields. The ES_ bits
// mean other things to other control classes, so this fits WC_EDIT only.
constexpr DWORD kEditStyle = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;

const DLGITEMTEMPLATE kMailAddressItems[] = {
    {SS_LEFT, 0, 10, 12, 46, 8, kNoId, WC_STATIC, "名前", nullptr},
    {kEditStyle, 0, 20, 22, 194, 12, IDC_MAILADDRESS_NAME, WC_EDIT, "", nullptr},
    {SS_LEFT, 0, 12, 40, 48, 8, kNoId, WC_STATIC, "メールアドレス", nullptr},
    {kEditStyle, 0, 20, 50, 194, 12, IDC_MAILADDRESS_ADDRESS, WC_EDIT, "", nullptr},
    {SS_LEFT, 0, 12, 68, 48, 8, kNoId, WC_STATIC, "グループ", nullptr},
    {kEditStyle, 0, 20, 78, 194, 12, IDC_MAILADDRESS_GROUP, WC_EDIT, "", nullptr},
    {BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 50, 102, 60, 12, IDOK, WC_BUTTON, "OK", nullptr},
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 122, 102, 60, 12, IDCANCEL, WC_BUTTON, "キャンセル", nullptr},
};

const DLGTEMPLATE kMailAddress = {
    DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    static_cast<WORD>(sizeof kMailAddressItems / sizeof kMailAddressItems[0]),
    0,
    0,
    231,
    124,
    nullptr,
    nullptr,
    "メールアドレス",
    8,
    0,
    0,
    0,
    "MS Shell Dlg",
    kMailAddressItems,
};

} // namespace

void RegisterAddressBookResources() {
    RegisterDialogResource(IDD_ADDRESSBOOK, &kAddressBook);
    RegisterDialogResource(IDD_MAILADDRESS, &kMailAddress);
    RegisterIconResource(IDI_RECIPIENT_TO, &BadgeToImage);
    RegisterIconResource(IDI_RECIPIENT_CC, &BadgeCcImage);
    RegisterIconResource(IDI_RECIPIENT_BCC, &BadgeBccImage);
}

/*
 * Lays out the dialog that shows an attachment's name together with the path, byte size and pixel
 * size of its original and its resized file. The style constants decide what the user may edit,
 * the item array places the controls, and the template wraps that array for registration.
 */
#include "res/DialogsProperty.h"

#include "CommCtrl.h"
#include "GuiResources.h"
#include "res/Resource.h"

namespace {

constexpr WORD kNoId = 0xFFFF; // -1: a control the program never addresses
constexpr DWORD kField = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// A read-only edit still takes focus and lets its text be selected, copied and scrolled, which a
// static label would not offer for a long path.
constexpr DWORD kReadOnly = kField | ES_READONLY;
// Right-aligned and read-only, so these fields are for display; the values have to be written by
// code.
constexpr DWORD kNumber = WS_BORDER | WS_TABSTOP | ES_READONLY | ES_RIGHT;

// The attachment name is the one editable field. The second group repeats the first 76 units
// lower, for example the path at 68 and 144, so move both blocks together. Group boxes only draw a
// frame: item positions are relative to the dialog, and moving a box leaves its contents behind.
const DLGITEMTEMPLATE kPropertyItems[] = {
    {SS_LEFT, 0, 10, 10, 86, 8, kNoId, WC_STATIC, "添付名", nullptr},
    {kField, 0, 22, 20, 244, 12, IDC_PROPERTY_NAME, WC_EDIT, "", nullptr},
    {BS_GROUPBOX, 0, 10, 44, 262, 72, kNoId, WC_BUTTON, "オリジナルファイル", nullptr},
    {SS_LEFT, 0, 18, 58, 86, 8, kNoId, WC_STATIC, "ファイル名", nullptr},
    {kReadOnly, 0, 21, 68, 245, 12, IDC_PROPERTY_SOURCE_PATH, WC_EDIT, "", nullptr},
    {SS_LEFT, 0, 18, 86, 52, 8, kNoId, WC_STATIC, "ファイルサイズ", nullptr},
    {kNumber, 0, 74, 84, 88, 12, IDC_PROPERTY_SOURCE_BYTES, WC_EDIT, "", nullptr},
    {SS_LEFT, 0, 18, 100, 52, 8, kNoId, WC_STATIC, "イメージサイズ", nullptr},
    {kNumber, 0, 74, 98, 88, 12, IDC_PROPERTY_SOURCE_PIXELS, WC_EDIT, "", nullptr},
    {BS_GROUPBOX, 0, 10, 120, 262, 72, kNoId, WC_BUTTON, "リサイズファイル", nullptr},
    {SS_LEFT, 0, 18, 134, 86, 8, kNoId, WC_STATIC, "ファイル名", nullptr},
    {kReadOnly, 0, 21, 144, 245, 12, IDC_PROPERTY_RESIZED_PATH, WC_EDIT, "", nullptr},
    {SS_LEFT, 0, 18, 162, 52, 8, kNoId, WC_STATIC, "ファイルサイズ", nullptr},
    {kNumber, 0, 74, 160, 88, 12, IDC_PROPERTY_RESIZED_BYTES, WC_EDIT, "", nullptr},
    {SS_LEFT, 0, 18, 176, 52, 8, kNoId, WC_STATIC, "イメージサイズ", nullptr},
    {kNumber, 0, 74, 174, 88, 12, IDC_PROPERTY_RESIZED_PIXELS, WC_EDIT, "", nullptr},
    {BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 146, 204, 60, 12, IDOK, WC_BUTTON, "OK", nullptr},
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 210, 204, 60, 12, IDCANCEL, WC_BUTTON, "キャンセル", nullptr},
};

const DLGTEMPLATE kProperty = {
    DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    static_cast<WORD>(sizeof kPropertyItems / sizeof kPropertyItems[0]),
    0,
    0,
    286,
    224,
    nullptr,
    nullptr,
    "プロパティ",
    8,
    0,
    0,
    0,
    "MS Shell Dlg",
    kPropertyItems,
};

} // namespace

void RegisterPropertyDialogResources() {
    RegisterDialogResource(IDD_PROPERTY, &kProperty);
}

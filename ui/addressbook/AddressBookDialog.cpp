/*
 * Runs the address book on a table that serves as the working copy of the entries: rows are loaded
 * when the dialog starts, edited in place and read back from the cells on saving. A row's
 * recipient class lives in its row data, which ShowClass sets together with colour and icon and
 * OnOK reads to rebuild the mail's recipients. m_modified records changes to the entries or their
 * order and decides whether SaveBook writes at all. SetUpTable must run before rows are added;
 * column order and widths are kept in the ini file between runs.
 */
#include "ui/addressbook/AddressBookDialog.h"

#include "CommCtrl.h"
#include "ShellApi.h"
#include "WinApp.h"
#include "WinBase.h"
#include "WinGdi.h"
#include "address/AddressBookImport.h"
#include "mail/MapiMail.h"
#include "res/DialogsAddressBook.h"
#include "res/Resource.h"
#include "settings/ProfileUtil.h"
#include "ui/addressbook/MailAddress.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kSection = "AddressBook";
constexpr const char* kCannotOpen = "アドレス帳を開くことが出来ません。";
constexpr const char* kCannotSave = "アドレス帳を保存することが出来ません。";
// %s takes the paths that failed, one per line.
constexpr const char* kCannotImport = "連絡先ファイルを読むことが出来ません。\n%s";
constexpr const char* kDeleteQuestion = "選択されているアドレスを消去します。\nよろしいですか？";

// The look of a row for one recipient class. The class is the index into kClassLooks and image the
// index into m_imageList, so the order of both must match.
struct ClassLook {
    int checkColumn; // 0: none
    COLORREF background;
    int image; // -1: none
};

// Row data 0 (none), 1 (To), 2 (CC), 3 (BCC).
const ClassLook kClassLooks[] = {
    {0, RGB(255, 255, 255), -1},
    {CAddressBookDialog::COL_TO, RGB(255, 200, 200), 0},
    {CAddressBookDialog::COL_CC, RGB(200, 255, 200), 1},
    {CAddressBookDialog::COL_BCC, RGB(255, 255, 120), 2},
};

} // namespace

// Dropped files reach the dialog by way of the table, which passes WM_DROPFILES on to its parent.
MESSAGE_MAP(CAddressBookDialog, CDialog){
    On::Command<&CAddressBookDialog::OnNewEntry>(IDC_ADDRESS_NEW),
    On::Command<&CAddressBookDialog::OnChangeEntry>(IDC_ADDRESS_CHANGE),
    On::Command<&CAddressBookDialog::OnDeleteEntries>(IDC_ADDRESS_DELETE),
    On::Message<&CAddressBookDialog::OnTableNotify>(WM_WYVTABLE_NOTIFY),
    On::DropFiles<&CAddressBookDialog::OnDropFiles>(),
    On::Destroy<&CAddressBookDialog::OnDestroy>(),
};

CAddressBookDialog::CAddressBookDialog(CWnd* pParent, CMapiMail& mail)
    : CDialog(IDD_ADDRESSBOOK, pParent), m_mail(mail) {
    // The dialog template holds a control of this class, so the class must exist before the window
    // is created.
    CWyvTableCtrl::RegisterWindowClass();
}

// The book is closed (and unlocked) with the dialog object.
CAddressBookDialog::~CAddressBookDialog() {
    // A window still open (a modeless run) goes first, while the table it
    // reports on exists.
    if (GetSafeHwnd())
        DestroyWindow();
    m_addressBook.Close();
}

int CAddressBookDialog::ShowMessage(const char* text, UINT type) {
    return AfxMessageBox(text, type);
}

bool CAddressBookDialog::EditEntry(CMailAddress& dialog) {
    return dialog.DoModal() == IDOK;
}

BOOL CAddressBookDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // The control must be attached to m_table before SetUpTable, since all later calls go through
    // that object.
    m_table.SubclassDlgItem(IDC_ADDRESS_TABLE, this);
    SetUpTable();
    const bool opened = OpenBook();
    // SetUpTable switched drawing off so that the rows could be added without repainting.
    m_table.SetRedraw(TRUE);
    ApplyWidths();
    m_table.SetColumnFixedWidth(COL_ICON, TRUE);
    m_table.SetRedraw(TRUE);
    UpdateButtons();
    m_table.DragAcceptFiles(TRUE);
    // No row was loaded and m_modified is still false, so OnCancel writes nothing to the book and
    // just ends the dialog with IDCANCEL.
    if (!opened)
        OnCancel();
    return TRUE;
}

void CAddressBookDialog::SetUpTable() {
    m_table.InitTable(0, COLUMN_COUNT);
    m_table.SetRedraw(FALSE);
    m_table.m_nCellMargin = 4;
    m_table.m_bMultiSelect = TRUE;
    m_table.ShowHeaderColumn(FALSE);
    m_table.m_bShowFocusRect = FALSE;

    m_table.SetColumnHeader(COL_ICON, "", WYVTA_LEFT, WYVTA_VCENTER, 0);
    m_table.SetColumnHeader(COL_TO, "TO", WYVTA_CENTER, WYVTA_VCENTER, 0);
    m_table.SetColumnHeader(COL_CC, "CC", WYVTA_CENTER, WYVTA_VCENTER, 0);
    m_table.SetColumnHeader(COL_BCC, "BCC", WYVTA_CENTER, WYVTA_VCENTER, 0);
    m_table.SetColumnHeader(COL_NAME, "名前", WYVTA_LEFT, WYVTA_VCENTER, 0);
    m_table.SetColumnHeader(COL_ADDRESS, "メールアドレス", WYVTA_LEFT, WYVTA_VCENTER, 0);
    m_table.SetColumnHeader(COL_GROUP, "グループ", WYVTA_LEFT, WYVTA_VCENTER, 0);
    m_table.SetColumnAlign(COL_ICON, WYVTA_CENTER, WYVTA_VCENTER);
    m_table.SetColumnBkColor(COL_NAME, RGB(200, 200, 255));

    // The loop below gives To image 0, CC image 1 and BCC image 2, the numbers kClassLooks uses.
    m_imageList.Create(24, 16, ILC_COLOR24 | ILC_MASK, 3, 1);
    for (UINT icon : {IDI_RECIPIENT_TO, IDI_RECIPIENT_CC, IDI_RECIPIENT_BCC})
        m_imageList.Add(::LoadIcon(::GetModuleHandle(nullptr), MAKEINTRESOURCE(icon)));
    m_table.SetColumnImageList(COL_ICON, &m_imageList, WYVTA_LEFT, WYVTA_VCENTER);

    for (int column : {COL_TO, COL_CC, COL_BCC})
        m_table.SetColumnCheckBox(column, TRUE, WYVTA_CENTER, WYVTA_VCENTER, RGB(0, 150, 0));

    // There is room for one number more than there are columns, so that a stored list that is too
    // long can be told from a complete one. Unless exactly COLUMN_COUNT numbers are read, the
    // default order stays.
    int order[COLUMN_COUNT + 1] = {};
    if (ReadProfileNumberList(kSection, "Order", order, COLUMN_COUNT + 1, IniFilePath) ==
        COLUMN_COUNT)
        m_table.SetColumnOrder(order);
}

bool CAddressBookDialog::OpenBook() {
    // A missing program folder leaves the book empty and unsaved; anything else
    // (locked by another copy, no permission, unreadable, a save cut short that
    // cannot be finished) is reported, nothing is changed and the dialog closes.
    if (m_addressBook.Open() == CAddressBook::OpenResult::Failed) {
        ShowMessage(kCannotOpen, MB_ICONEXCLAMATION | MB_OK);
        return false;
    }
    for (const AddressBookEntry& entry : m_addressBook.Rows())
        ShowRow(entry);
    return true;
}

// A row of the book, marked with the class of the mail's recipients that match it.
void CAddressBookDialog::ShowRow(const AddressBookEntry& entry) {
    const int row = AddEntry(entry.Name, entry.Address, entry.Group);
    // There is no break, and the loop runs from last to first: if several recipients match the
    // entry, the one with the lowest index is applied last and wins. With To at index 0 and CC at
    // index 2, the row ends up as To.
    for (INT_PTR i = m_mail.Recipients.GetUpperBound(); i >= 0; --i) {
        const CMailRecipient* recipient = m_mail.Recipients[i];
        if (recipient->Name != entry.Name || recipient->Address != entry.Address)
            continue;
        const ULONG recipClass = recipient->RecipClass;
        if (recipClass >= 1 && recipClass <= 3) {
            // The check notification clears the other boxes and colours the row.
            m_table.SetCheck(row, kClassLooks[recipClass].checkColumn, WYVTC_CHECKED, FALSE);
        } else {
            for (int column : {COL_TO, COL_CC, COL_BCC})
                m_table.SetCheck(row, column, WYVTC_UNCHECKED, FALSE);
        }
        // Called for other classes too: a class above 3 looks like none but stays in the row data,
        // so OnOK still passes it on.
        ShowClass(row, recipClass);
    }
}

void CAddressBookDialog::ApplyWidths() {
    int widths[COLUMN_COUNT + 1] = {};
    if (ReadProfileNumberList(kSection, "Width", widths, COLUMN_COUNT + 1, IniFilePath) ==
        COLUMN_COUNT) {
        // Columns count from 1 and the array from 0; a negative stored width becomes 0.
        for (int column = 1; column <= COLUMN_COUNT; ++column)
            m_table.SetColumnWidth(column, std::max(0, widths[column - 1]));
    } else {
        const int w = m_table.GetAverageCharWidth();
        m_table.SetColumnWidth(COL_TO, 4 * w);
        m_table.SetColumnWidth(COL_CC, 4 * w);
        m_table.SetColumnWidth(COL_BCC, 4 * w);
        m_table.SetColumnWidth(COL_NAME, 20 * w);
        m_table.SetColumnWidth(COL_ADDRESS, 30 * w);
        RECT client{};
        m_table.GetClientRect(&client);
        m_table.SetColumnWidth(COL_GROUP, GroupColumnWidth(client.right - client.left, w));
    }
    // Set last, so that it overrides whatever width was stored for the icon column.
    m_table.SetColumnWidth(COL_ICON, kIconColumnWidth);
}

// The group fills the rest of the table beside the icon column (33), the
// three check columns (4 characters each), the name (20) and the address (30),
// so that no horizontal scroll bar appears. With a wide font there is no rest,
// and the column keeps the width of a check column instead of going negative.
int CAddressBookDialog::GroupColumnWidth(int clientWidth, int averageCharWidth) {
    // 62 is 3 * 4 + 20 + 30 characters. With a character width of 8, a client width of 600 leaves
    // 600 - 496 - 33 = 71; a width of 500 would leave -29, so the column gets 4 * 8 = 32.
    const int rest = clientWidth - 62 * averageCharWidth - kIconColumnWidth;
    return std::max(4 * averageCharWidth, rest);
}

void CAddressBookDialog::ShowClass(int nRow, DWORD recipClass) {
    // The test keeps the index inside the four looks; the row data below still gets the class as
    // it was passed.
    const ClassLook& look = kClassLooks[recipClass <= 3 ? recipClass : 0];
    m_table.SetRowData(nRow, recipClass);
    m_table.SetRowBkColor(nRow, look.background);
    m_table.SetCellImage(nRow, COL_ICON, look.image);
}

// Leaves m_modified alone, because loading the book uses it too; callers that add something new
// set the flag themselves.
int CAddressBookDialog::AddEntry(const char* name, const char* address, const char* group) {
    const int row = m_table.AddRow();
    m_table.SetItemText(row, COL_NAME, name);
    m_table.SetItemText(row, COL_ADDRESS, address);
    m_table.SetItemText(row, COL_GROUP, group);
    return row;
}

// The table may return a null pointer for a cell; callers get an empty string instead and can
// compare or store it directly.
CString CAddressBookDialog::CellText(int nRow, int nCol) const {
    LPCSTR text = m_table.GetItemText(nRow, nCol);
    return text ? CString(text) : CString();
}

// Both name and address must be equal, including case; the group is not compared. The same address
// under another name therefore counts as a new entry.
bool CAddressBookDialog::HasEntry(const CString& name, const CString& address) const {
    const int count = static_cast<int>(m_table.GetRowCount());
    // Entries start at position 1, so a row count of 4 means positions 1 to 3. WyvDisplayIndex
    // turns the position shown into the row index that the cell functions take.
    for (int position = 1; position < count; ++position) {
        const int row = WyvDisplayIndex(position);
        if (CellText(row, COL_NAME) == name && CellText(row, COL_ADDRESS) == address)
            return true;
    }
    return false;
}

void CAddressBookDialog::UpdateButtons() {
    // Changing works on exactly one row, deleting on one or more.
    const int selected = m_table.GetSelectedCount();
    if (CWnd* change = GetDlgItem(IDC_ADDRESS_CHANGE))
        change->EnableWindow(selected == 1);
    if (CWnd* remove = GetDlgItem(IDC_ADDRESS_DELETE))
        remove->EnableWindow(selected >= 1);
}

void CAddressBookDialog::OnNewEntry() {
    CMailAddress dialog(this);
    if (!EditEntry(dialog))
        return;
    AddEntry(dialog.m_name, dialog.m_address, dialog.m_group);
    m_modified = true;
}

void CAddressBookDialog::OnChangeEntry() {
    // The first selected row in display order (position 0: none).
    int position = m_table.GetFirstSelectedRowPosition();
    if (position == 0)
        return;
    // Only the three texts of this row are replaced below; its recipient class and check boxes
    // stay as they are.
    const int row = m_table.GetNextSelectedRow(position);
    CMailAddress dialog(this);
    dialog.m_name = CellText(row, COL_NAME);
    dialog.m_address = CellText(row, COL_ADDRESS);
    dialog.m_group = CellText(row, COL_GROUP);
    if (!EditEntry(dialog))
        return;
    m_table.SetItemText(row, COL_NAME, dialog.m_name);
    m_table.SetItemText(row, COL_ADDRESS, dialog.m_address);
    m_table.SetItemText(row, COL_GROUP, dialog.m_group);
    m_modified = true;
}

void CAddressBookDialog::OnDeleteEntries() {
    if (ShowMessage(kDeleteQuestion, MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
        return;
    m_table.DeleteSelectedRows();
    m_modified = true;
    // The selected rows are gone, so the buttons must follow the new selection.
    UpdateButtons();
}

LRESULT CAddressBookDialog::OnTableNotify(WPARAM, LPARAM lParam) {
    const auto* notify = reinterpret_cast<const WYVTABLE_NOTIFY*>(lParam);
    switch (notify->code) {
    case WYVTN_SELCHANGED:
        UpdateButtons();
        break;
    case WYVTN_CHECKCHANGING: {
        DWORD recipClass = 0;
        if (notify->nValue == WYVTC_CHECKED) {
            // The notification gives the column as displayed, and the user's column order may
            // differ from the physical one, so it is converted before comparing with the COL_
            // values. A tick in COL_CC gives 3 - 2 + 1 = 2, the class for CC.
            const int column = m_table.ToPhysicalColumn(notify->nCol);
            if (column >= COL_TO && column <= COL_BCC)
                recipClass = static_cast<DWORD>(column - COL_TO + 1);
        }
        // Clears all three boxes so that a row has at most one class; ticking the new box is left
        // to the table. m_modified is not set, because the class belongs to the mail and is not
        // saved in the book.
        for (int column : {COL_TO, COL_CC, COL_BCC})
            m_table.SetCheck(notify->nRow, column, WYVTC_UNCHECKED, FALSE);
        ShowClass(notify->nRow, recipClass);
        break;
    }
    case WYVTN_SORTED:
        // The book is saved in display order, so sorting alone is a change worth writing.
        m_modified = true;
        break;
    case WYVTN_DELETEKEY:
        // The key can arrive with nothing selected, when the delete button would be disabled;
        // without this test the question would appear for no rows.
        if (m_table.GetSelectedCount() > 0)
            OnDeleteEntries();
        break;
    default:
        break;
    }
    return 0;
}

void CAddressBookDialog::OnDropFiles(HDROP hDrop) {
    const UINT count = DragQueryFile(hDrop, 0xFFFFFFFF, nullptr, 0);
    std::vector<AddressBookEntry> entries;
    CString unreadable;
    for (UINT i = 0; i < count; ++i) {
        // Without a buffer the call returns the length without the terminating null, hence the
        // extra character below, which resize then drops again.
        const UINT length = DragQueryFile(hDrop, i, nullptr, 0);
        std::string path(length + 1, '\0');
        DragQueryFile(hDrop, i, path.data(), length + 1);
        path.resize(length);
        // A path that fails is only noted, so the remaining ones are still read; one message at
        // the end names them all.
        if (!ReadContactsFile(path.c_str(), entries)) {
            if (!unreadable.IsEmpty())
                unreadable += "\n";
            unreadable += path.c_str();
        }
    }
    DragFinish(hDrop);
    m_table.SetRedraw(FALSE);
    for (const AddressBookEntry& entry : entries) {
        // Each accepted entry is in the table before the next is checked, so duplicates within the
        // dropped files are skipped as well as those already in the book.
        if (entry.Address.IsEmpty() || HasEntry(entry.Name, entry.Address))
            continue;
        AddEntry(entry.Name, entry.Address, entry.Group);
        m_modified = true;
    }
    m_table.SetRedraw(TRUE);
    if (!unreadable.IsEmpty()) {
        CString text;
        text.Format(kCannotImport, static_cast<const char*>(unreadable));
        ShowMessage(text, MB_ICONEXCLAMATION | MB_OK);
    }
}

void CAddressBookDialog::OnOK() {
    m_mail.RemoveAllRecipients();
    const int count = static_cast<int>(m_table.GetRowCount());
    for (int position = 1; position < count; ++position) {
        const int row = WyvDisplayIndex(position);
        // Row data 0 means not marked. The others are added in display order, which becomes the
        // order of the mail's recipients.
        const DWORD recipClass = m_table.GetRowData(row);
        if (recipClass != 0)
            m_mail.AddRecipient(CellText(row, COL_NAME), CellText(row, COL_ADDRESS), recipClass);
    }
    SaveBook();
    EndDialog(IDOK);
}

void CAddressBookDialog::OnCancel() {
    SaveBook();
    EndDialog(IDCANCEL);
}

void CAddressBookDialog::SaveBook() {
    if (!m_modified)
        return;
    std::vector<AddressBookEntry> entries;
    const int count = static_cast<int>(m_table.GetRowCount());
    for (int position = 1; position < count; ++position) {
        const int row = WyvDisplayIndex(position);
        entries.push_back(
            {CellText(row, COL_NAME), CellText(row, COL_ADDRESS), CellText(row, COL_GROUP)});
    }
    // The flag is cleared only on success, so after a failed save the entries still count as
    // changed.
    if (m_addressBook.Save(entries))
        m_modified = false;
    else
        ShowMessage(kCannotSave, MB_ICONEXCLAMATION | MB_OK);
}

void CAddressBookDialog::OnDestroy() {
    // The table still exists here, since a parent gets WM_DESTROY before its children are
    // destroyed. The layout is stored however the dialog ends, even after Cancel.
    int order[COLUMN_COUNT] = {};
    m_table.GetColumnOrder(order);
    WriteProfileNumberList(kSection, "Order", order, COLUMN_COUNT, IniFilePath);
    int widths[COLUMN_COUNT] = {};
    for (int column = 1; column <= COLUMN_COUNT; ++column)
        widths[column - 1] = m_table.GetColumnWidth(column);
    WriteProfileNumberList(kSection, "Width", widths, COLUMN_COUNT, IniFilePath);
    CDialog::OnDestroy();
}

INT_PTR RunAddressBook(HWND owner, CMapiMail& mail) {
    // The dialog object lives only for this call, so the book is closed and unlocked again on
    // return.
    CAddressBookDialog dialog(CWnd::FromHandle(owner), mail);
    return dialog.DoModal();
}

void RegisterAddressBookDialogs() {
    RegisterAddressBookResources();
    CWyvTableCtrl::RegisterWindowClass();
}

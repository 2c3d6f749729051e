// CAddressBookDialog: the program's own address book. It shows the entries of
// AddressBook.csv in a table, lets the user add, change, delete and sort them
// and mark each as a To, CC or BCC recipient of the mail. OK replaces the
// mail's recipients by the marked entries in the order shown; OK and Cancel
// both write the entries back when they were changed. The book (CAddressBook)
// stays open and locked while the dialog object exists.
#pragma once

#include "Dialog.h"
#include "MessageMapEntries.h"
#include "address/AddressBook.h"
#include "ui/addressbook/AddressBookTable.h"

class CMapiMail;
class CMailAddress;

class CAddressBookDialog : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    // Physical columns of the table.
    enum {
        COL_ICON = 1,
        COL_TO = 2,
        COL_CC = 3,
        COL_BCC = 4,
        COL_NAME = 5,
        COL_ADDRESS = 6,
        COL_GROUP = 7,
        COLUMN_COUNT = 7,
    };
    static constexpr int kIconColumnWidth = 33;

    CAddressBookDialog(CWnd* pParent, CMapiMail& mail);
    ~CAddressBookDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Default width of the group column: the rest of the table's client width.
    static int GroupColumnWidth(int clientWidth, int averageCharWidth);

    CAddressBookTable m_table;
    CAddressBook m_addressBook;
    CImageList m_imageList;
    CMapiMail& m_mail;
    bool m_modified = false;

protected:
    void OnNewEntry();
    void OnChangeEntry();
    void OnDeleteEntries();
    LRESULT OnTableNotify(WPARAM wParam, LPARAM lParam);
    void OnDropFiles(HDROP hDrop);
    void OnDestroy();

    // The windows the dialog opens, so that its rules can be driven without them.
    virtual int ShowMessage(const char* text, UINT type);
    // Runs the entry dialog; true on OK.
    virtual bool EditEntry(CMailAddress& dialog);

    void SetUpTable();
    // Opens the book and shows its rows; false (after the message) when it exists but
    // cannot be used.
    bool OpenBook();
    void ShowRow(const AddressBookEntry& entry);
    void ApplyWidths();
    // Row data, background and icon of a row from its recipient class.
    void ShowClass(int nRow, DWORD recipClass);
    int AddEntry(const char* name, const char* address, const char* group);
    bool HasEntry(const CString& name, const CString& address) const;
    void UpdateButtons();
    // Writes the rows in display order when something changed.
    void SaveBook();
    CString CellText(int nRow, int nCol) const;
};

// Registers the address book's resources and the table's window class; called
// once at start-up.
void RegisterAddressBookDialogs();
// Runs the address book modally over owner, showing and setting the
// recipients of mail; the dialog's result (IDOK, IDCANCEL; 0 when it could not run).
INT_PTR RunAddressBook(HWND owner, CMapiMail& mail);

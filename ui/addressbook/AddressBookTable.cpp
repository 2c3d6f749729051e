#include "ui/addressbook/AddressBookTable.h"

#include "ShellApi.h"

MESSAGE_MAP(CAddressBookTable, CWyvTableCtrl){
    On::DropFiles<&CAddressBookTable::OnDropFiles>(),
};

void CAddressBookTable::OnDropFiles(HDROP hDrop) {
    // The owner reads the paths and finishes the drop handle.
    if (CWnd* owner = GetParent())
        owner->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(hDrop), 0);
    else
        DragFinish(hDrop);
}

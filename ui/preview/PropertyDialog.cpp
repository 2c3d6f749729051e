#include "ui/preview/PropertyDialog.h"

#include "CommCtrl.h"
#include "WinApp.h"
#include "doc/QuillsnapDoc.h"
#include "photo/PhotoItem.h"
#include "res/Resource.h"
#include "settings/PathUtil.h"
#include "ui/preview/AttachmentName.h"

namespace {

CString BytesText(int bytes) {
    CString text;
    text.Format("%d Bytes", bytes);
    return text;
}

CString PixelsText(int width, int height) {
    CString text;
    text.Format("%d x %d pixel", width, height);
    return text;
}

} // namespace

CPropertyDialog::CPropertyDialog(CWnd* pParent, CQuillsnapDoc* document, CPhotoItem* item)
    : CDialog(IDD_PROPERTY, pParent), m_document(document), m_item(item) {}

BOOL CPropertyDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_initialName = AttachmentNameStem(m_item->Name);
    SetDlgItemText(IDC_PROPERTY_NAME, m_initialName);
    SetDlgItemText(IDC_PROPERTY_SOURCE_PATH, m_item->Source.Path);
    SetDlgItemText(IDC_PROPERTY_RESIZED_PATH, m_item->Resized.Path);
    SetDlgItemText(IDC_PROPERTY_SOURCE_BYTES, BytesText(m_item->Source.Size));
    SetDlgItemText(IDC_PROPERTY_RESIZED_BYTES, BytesText(m_item->Resized.Size));
    SetDlgItemText(IDC_PROPERTY_SOURCE_PIXELS,
                   PixelsText(m_item->Source.Width, m_item->Source.Height));
    SetDlgItemText(IDC_PROPERTY_RESIZED_PIXELS,
                   PixelsText(m_item->Resized.Width, m_item->Resized.Height));
    return TRUE; // the focus goes to the first control, the name field
}

void CPropertyDialog::OnOK() {
    CString typed;
    GetDlgItemText(IDC_PROPERTY_NAME, typed);
    if (typed.IsEmpty()) {
        AfxMessageBox(kEmptyNameMessage, MB_OK | MB_ICONWARNING);
        SetDlgItemText(IDC_PROPERTY_NAME, m_initialName);
        SelectName();
        return;
    }
    // Unchanged, byte for byte: a change of letter case only is a change.
    if (typed == m_initialName) {
        EndDialog(IDCANCEL);
        return;
    }
    if (!IsAcceptableAttachmentName(typed)) {
        AfxMessageBox(kBadCharacterMessage, MB_OK | MB_ICONWARNING);
        SelectName();
        return;
    }
    // The extension is always added, also to a name that already ends in one.
    typed += ".jpg";
    // The name is a file name too (saved copies, the mail program's copy): it
    // must fit the file system's limit, counted in bytes of UTF-8, so that a
    // Japanese name reaches it at a third of the characters.
    if (typed.GetLength() > kMaxFileNameBytes) {
        AfxMessageBox(kNameTooLongMessage, MB_OK | MB_ICONWARNING);
        SelectName();
        return;
    }
    // Compared with every other item without regard to case: a name another
    // photo has in any letter case is refused, while this photo may change the
    // case of its own name.
    if (m_document->NameExists(typed, m_item)) {
        AfxMessageBox(kNameUsedMessage, MB_OK | MB_ICONWARNING);
        SelectName();
        return;
    }
    m_item->Name = typed;
    EndDialog(IDOK);
}

void CPropertyDialog::SelectName() {
    CWnd* field = GetDlgItem(IDC_PROPERTY_NAME);
    if (!field)
        return;
    GotoDlgCtrl(field);
    field->SendMessage(EM_SETSEL, 0, -1);
    field->SendMessage(EM_SCROLLCARET);
}

// The provider's address book window: the user's contacts with a search
// field, buttons that add the selection as To, CC or BCC, and one list per
// recipient class showing the recipients chosen so far.
#pragma once

#include "MAPI.h"
#include "vcard/VCardReader.h"

#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QTreeWidget;

namespace qsmapi {

struct PickedRecipient {
    ULONG RecipClass = MAPI_TO;
    std::string Name;
    std::string Address;
    std::vector<unsigned char> EntryId; // kept as given for recipients passed in
};

class AddressPickerDialog : public QDialog {
public:
    // `editFields`: 0 browse only, 1 To, 2 To and CC, 3 or 4 To, CC and BCC;
    // `label` names the To list when there is only one. Recipients passed in
    // of a class beyond `editFields` still get their list, so none is lost.
    AddressPickerDialog(QWidget* owner, const QString& caption, int editFields,
                        const QString& label, const std::vector<qsvcard::VCardContact>& contacts,
                        const std::vector<PickedRecipient>& recipients);

    // The recipients of the lists: To, then CC, then BCC, each in list order.
    std::vector<PickedRecipient> Recipients() const;

    // Adds the selected contacts to the list of `recipClass`.
    void AddSelection(ULONG recipClass);
    // Removes the selected entries of every list.
    void RemoveSelection();
    // Shows only the contacts whose name or address contains `text`.
    void Filter(const QString& text);

private:
    void AddRecipient(const PickedRecipient& recipient);
    QListWidget* ListOf(ULONG recipClass) const;

    QLineEdit* m_search = nullptr;
    QTreeWidget* m_contacts = nullptr;
    QListWidget* m_lists[3] = {};
    std::vector<PickedRecipient> m_entries; // indexed by the list items' data
};

} // namespace qsmapi

/*
 * Shows the contacts beside three recipient lists and returns what the lists hold. Recipients
 * passed in and contacts picked later both go through AddRecipient, which stores the record in
 * m_entries and gives the list item only its index. m_entries only grows: removing deletes list
 * items but not records, so the remaining indices stay right. Recipients() follows the indices
 * back, which also carries a passed-in EntryId through unchanged. Filter hides contact rows
 * without removing them.
 */
#include "AddressPicker.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qsmapi {
namespace {

constexpr int kEntryRole = Qt::UserRole + 1;

QString Display(const PickedRecipient& r) {
    QString address = QString::fromStdString(r.Address);
    if (r.Name.empty())
        return address;
    return QStringLiteral("%1 <%2>").arg(QString::fromStdString(r.Name), address);
}

} // namespace

AddressPickerDialog::AddressPickerDialog(QWidget* owner, const QString& caption, int editFields,
                                         const QString& label,
                                         const std::vector<qsvcard::VCardContact>& contacts,
                                         const std::vector<PickedRecipient>& recipients)
    : QDialog(owner) {
    setWindowTitle(caption.isEmpty() ? QStringLiteral("アドレス帳") : caption);
    setModal(true);

    m_search = new QLineEdit(this);
    m_search->setObjectName("search");
    m_search->setPlaceholderText(QStringLiteral("検索"));
    m_search->setClearButtonEnabled(true);

    m_contacts = new QTreeWidget(this);
    m_contacts->setObjectName("contacts");
    m_contacts->setColumnCount(2);
    m_contacts->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("メールアドレス")});
    m_contacts->setRootIsDecorated(false);
    m_contacts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_contacts->setSortingEnabled(true);
    for (const qsvcard::VCardContact& contact : contacts) {
        // One row per address: a contact with three addresses gives three rows, one without an
        // address gives none.
        for (const std::string& email : contact.Emails) {
            auto* item = new QTreeWidgetItem(m_contacts);
            item->setText(0, QString::fromStdString(contact.Name));
            item->setText(1, QString::fromStdString(email));
        }
    }
    m_contacts->sortByColumn(0, Qt::AscendingOrder);
    m_contacts->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    auto* grid = new QGridLayout;
    const char* names[3] = {"toList", "ccList", "bccList"};
    const char* buttonNames[3] = {"addTo", "addCc", "addBcc"};
    const QString buttonTexts[3] = {editFields == 1 && !label.isEmpty()
                                        ? label + QStringLiteral(" ->")
                                        : QStringLiteral("宛先(To) ->"),
                                    QStringLiteral("CC ->"), QStringLiteral("BCC ->")};
    // Number of lists to show: the edit fields capped at 3, raised to the highest class passed in.
    // With editFields 1 and a BCC recipient (class 3), shown becomes 3, so all three lists appear
    // but only the To button does.
    int shown = editFields >= 3 ? 3 : editFields;
    for (const PickedRecipient& r : recipients)
        shown = std::max<int>(shown, static_cast<int>(r.RecipClass));
    for (int i = 0; i < 3; ++i) {
        m_lists[i] = new QListWidget(this);
        m_lists[i]->setObjectName(names[i]);
        m_lists[i]->setSelectionMode(QAbstractItemView::ExtendedSelection);
        auto* button = new QPushButton(buttonTexts[i], this);
        button->setObjectName(buttonNames[i]);
        const ULONG recipClass = static_cast<ULONG>(i + 1);
        connect(button, &QPushButton::clicked, this,
                [this, recipClass] { AddSelection(recipClass); });
        grid->addWidget(button, i, 0, Qt::AlignTop);
        grid->addWidget(m_lists[i], i, 1);
        bool visible = i < shown;
        button->setVisible(visible && i < editFields);
        m_lists[i]->setVisible(visible);
    }
    auto* remove = new QPushButton(QStringLiteral("削除"), this);
    remove->setObjectName("remove");
    remove->setVisible(shown > 0);
    connect(remove, &QPushButton::clicked, this, [this] { RemoveSelection(); });
    grid->addWidget(remove, 3, 1, Qt::AlignRight);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(m_search);
    left->addWidget(m_contacts);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(grid, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { Filter(text); });
    // A double click adds whatever is selected as To; in browse-only mode it does nothing.
    connect(m_contacts, &QTreeWidget::itemDoubleClicked, this, [this, editFields] {
        if (editFields > 0)
            AddSelection(MAPI_TO);
    });

    // The lists must exist by now, since AddRecipient looks them up; a recipient with a class
    // outside To to BCC is dropped there.
    for (const PickedRecipient& r : recipients)
        AddRecipient(r);
    resize(720, 420);
}

QListWidget* AddressPickerDialog::ListOf(ULONG recipClass) const {
    // MAPI_TO (1) maps to index 0 and MAPI_BCC (3) to index 2. MAPI_ORIG (0) gives null; without
    // the check the unsigned subtraction would wrap to a huge index.
    return (recipClass >= MAPI_TO && recipClass <= MAPI_BCC) ? m_lists[recipClass - 1] : nullptr;
}

void AddressPickerDialog::AddRecipient(const PickedRecipient& recipient) {
    QListWidget* list = ListOf(recipient.RecipClass);
    if (!list)
        return;
    for (int row = 0; row < list->count(); ++row) {
        const PickedRecipient& existing =
            m_entries[list->item(row)->data(kEntryRole).toULongLong()];
        // Duplicates are sought only within one list, so the same person may stand in To and CC.
        // The earlier entry wins, so picking a contact equal to a passed-in recipient keeps the
        // entry identifier that came with it.
        if (existing.Address == recipient.Address && existing.Name == recipient.Name)
            return;
    }
    auto* item = new QListWidgetItem(Display(recipient), list);
    // The size before push_back is the index the new record is about to get.
    item->setData(kEntryRole, static_cast<qulonglong>(m_entries.size()));
    m_entries.push_back(recipient);
}

void AddressPickerDialog::AddSelection(ULONG recipClass) {
    for (QTreeWidgetItem* item : m_contacts->selectedItems()) {
        // Filter only hides rows, so a row picked before the search text changed must not be added
        // unseen.
        if (item->isHidden())
            continue;
        PickedRecipient r;
        r.RecipClass = recipClass;
        r.Name = item->text(0).toStdString();
        r.Address = item->text(1).toStdString();
        AddRecipient(r);
    }
}

void AddressPickerDialog::RemoveSelection() {
    // Deleting an item takes it out of its list. The record stays in m_entries: with entries 0, 1
    // and 2, erasing 1 would shift 2 and leave its item pointing past the end.
    for (QListWidget* list : m_lists)
        qDeleteAll(list->selectedItems());
}

void AddressPickerDialog::Filter(const QString& text) {
    // A needle of blanks only counts as empty and shows all rows again.
    const QString needle = text.trimmed();
    for (int i = 0; i < m_contacts->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_contacts->topLevelItem(i);
        bool match = needle.isEmpty() || item->text(0).contains(needle, Qt::CaseInsensitive) ||
                     item->text(1).contains(needle, Qt::CaseInsensitive);
        item->setHidden(!match);
    }
}

std::vector<PickedRecipient> AddressPickerDialog::Recipients() const {
    std::vector<PickedRecipient> result;
    for (QListWidget* list : m_lists) {
        for (int row = 0; row < list->count(); ++row) {
            // The record is copied before the move, so m_entries stays whole and the method can be
            // called again.
            PickedRecipient r = m_entries[list->item(row)->data(kEntryRole).toULongLong()];
            result.push_back(std::move(r));
        }
    }
    return result;
}

} // namespace qsmapi

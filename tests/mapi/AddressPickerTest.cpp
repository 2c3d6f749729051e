// The address book: the picker window driven as a user drives it, and
// MAPIAddress of the loaded provider around it.
#include "AddressPicker.h"
#include "MapiTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

using qsmapi::AddressPickerDialog;
using qsmapi::PickedRecipient;
using qsvcard::VCardContact;

// Looks a widget up by its Qt object name. A miss is reported with that name but does not stop the
// test, so the caller receives null.
template <typename T> T* Child(QWidget* dialog, const char* name) {
    T* widget = dialog->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// A hidden button fails the test here, as a user could not click it. The assertion leaves only
// this helper; the calling test goes on.
void Click(QWidget* dialog, const char* name) {
    auto* button = Child<QPushButton>(dialog, name);
    ASSERT_TRUE(button->isVisible()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Real key events make the filter run as it does while a user types. Without the clear, a second
// search would be appended to the first.
void Search(QWidget* dialog, const QString& text) {
    auto* search = Child<QLineEdit>(dialog, "search");
    search->clear();
    QTest::keyClicks(search, text);
}

// Used after Search, where the tests expect only the rows that match to be added.
void SelectAllContacts(QWidget* dialog) {
    Child<QTreeWidget>(dialog, "contacts")->selectAll();
}

// Filtered rows stay in the tree and are merely hidden, so the item count alone would not show the
// effect of a search.
int VisibleContacts(QWidget* dialog) {
    auto* tree = Child<QTreeWidget>(dialog, "contacts");
    int n = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        n += tree->topLevelItem(i)->isHidden() ? 0 : 1;
    return n;
}

const std::vector<VCardContact> kContacts = {
    {"山田 太郎", {"taro@example.jp", "taro@home.example"}},
    {"鈴木 花子", {"hanako@example.jp"}},
    {"Bob Smith", {"bob@example.com"}},
};

// Adds one To and two Bcc recipients to a passed Cc one, then removes the Cc entry again.
TEST(AddressPickerDialogTest, SearchAddAndRemoveBuildTheRecipientLists) {
    PickedRecipient passed{MAPI_CC, "Kept", "kept@example.jp", {1, 2, 3}};
    AddressPickerDialog dialog(nullptr, QString(), 3, QString(), kContacts, {passed});
    dialog.show();

    EXPECT_EQ(VisibleContacts(&dialog), 4) << "one row per address";
    Search(&dialog, "HANA");
    EXPECT_EQ(VisibleContacts(&dialog), 1);
    SelectAllContacts(&dialog);
    Click(&dialog, "addTo");
    Click(&dialog, "addTo"); // the same entry twice stays one recipient

    Search(&dialog, "taro");
    EXPECT_EQ(VisibleContacts(&dialog), 2) << "the search looks at addresses too";
    SelectAllContacts(&dialog);
    Click(&dialog, "addBcc");

    auto result = dialog.Recipients();
    // One To, one Cc and two Bcc: the second click on addTo added nothing, and the first contact
    // gives one recipient for each of its two addresses.
    ASSERT_EQ(result.size(), 4u);
    EXPECT_EQ(result[0].Name, "鈴木 花子");
    EXPECT_EQ(result[0].RecipClass, static_cast<ULONG>(MAPI_TO));
    // The passed recipient was there first but comes second, because the result is ordered To, Cc,
    // Bcc. Its entry identifier must survive the dialog.
    EXPECT_EQ(result[1].Address, "kept@example.jp");
    EXPECT_EQ(result[1].EntryId, (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(result[2].RecipClass, static_cast<ULONG>(MAPI_BCC));
    EXPECT_EQ(result[3].RecipClass, static_cast<ULONG>(MAPI_BCC));

    Child<QListWidget>(&dialog, "ccList")->selectAll();
    Click(&dialog, "remove");
    result = dialog.Recipients();
    ASSERT_EQ(result.size(), 3u);
    for (const auto& r : result)
        EXPECT_NE(r.Address, "kept@example.jp");
}

TEST(AddressPickerDialogTest, FewerEditFieldsHideButtonsButKeepPassedRecipients) {
    PickedRecipient bcc{MAPI_BCC, "Hidden", "hidden@example.jp", {}};
    // One edit field offers To only, and its label replaces the usual text on the add button.
    AddressPickerDialog dialog(nullptr, "宛先の選択", 1, "送信先", kContacts, {bcc});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "宛先の選択");
    EXPECT_EQ(Child<QPushButton>(&dialog, "addTo")->text(), "送信先 ->");
    EXPECT_FALSE(Child<QPushButton>(&dialog, "addCc")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(&dialog, "addBcc")->isVisible());
    // The Bcc list is shown although its button is not, since it holds a passed recipient that the
    // user should see.
    EXPECT_TRUE(Child<QListWidget>(&dialog, "bccList")->isVisible());
    ASSERT_EQ(dialog.Recipients().size(), 1u);
}

// MAPIAddress runs the window modally; the test acts once it is up.
class MapiAddressTest : public mapitest::ProviderFixture {
protected:
    // The base SetUp runs first, because the provider and the folders behind Path belong to the
    // fixture.
    void SetUp() override {
        ProviderFixture::SetUp();
        mapitest::WriteAll(
            Path("data/contacts/people.vcf"),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:鈴木 花子\r\nEMAIL:hanako@example.jp\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob Smith\r\nEMAIL:bob@example.com\r\nEND:VCARD\r\n");
    }
    // MAPIAddress does not return while its window is open, so the action must be scheduled before
    // the call. The timer looks every 10 ms for a modal window and acts once.
    void WhenDialogShows(std::function<void(QWidget*)> act) {
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                // The timer is stopped before act runs, as act may process events and let it fire
                // again. deleteLater is needed because this code runs from the timer's own signal.
                timer->deleteLater();
                timer->stop();
                act(dialog);
            }
        });
        timer->start(10);
    }
    // The list is taken by value because the provider expects a pointer to records that are not
    // const. An empty list is passed as null.
    ULONG Address(std::vector<MapiRecipDesc> in, ULONG& count, lpMapiRecipDesc& out,
                  ULONG editFields = 3) {
        // Both outputs start with values no test expects, so a later 0 or null proves that the
        // provider wrote them. The pointer is never followed.
        count = 99;
        out = reinterpret_cast<lpMapiRecipDesc>(this);
        return P().Address(0, 0, nullptr, editFields, nullptr, static_cast<ULONG>(in.size()),
                           in.empty() ? nullptr : in.data(), 0, 0, &count, &out);
    }
};

TEST_F(MapiAddressTest, ReturnsTheChosenListAndItsBlockIsFreedOnce) {
    unsigned char entryId[] = {9, 8, 7, 6};
    // The fields are reserved, class, name, address, identifier size and identifier. The casts are
    // there because MAPI declares its strings as non-const.
    MapiRecipDesc passed{
        0, MAPI_TO, (char*)"山田 太郎", (char*)"taro@example.jp", sizeof entryId, entryId};
    WhenDialogShows([](QWidget* dialog) {
        Search(dialog, "bob");
        SelectAllContacts(dialog);
        Click(dialog, "addCc");
        // Not Return: the add button just clicked may have taken the focus (depending on when
        // the window became active), and a focused button takes Return for itself.
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("OK"))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    ULONG count = 0;
    lpMapiRecipDesc recipients = nullptr;
    ASSERT_EQ(Address({passed}, count, recipients), static_cast<ULONG>(SUCCESS_SUCCESS));
    // The passed recipient comes back along with the one picked in the dialog.
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(recipients[0].lpszName, "山田 太郎");
    EXPECT_EQ(recipients[0].ulRecipClass, static_cast<ULONG>(MAPI_TO));
    // The identifier returns byte for byte, while the contact picked from the book has none and
    // reports size 0.
    ASSERT_EQ(recipients[0].ulEIDSize, sizeof entryId);
    EXPECT_EQ(std::memcmp(recipients[0].lpEntryID, entryId, sizeof entryId), 0);
    EXPECT_STREQ(recipients[1].lpszName, "Bob Smith");
    EXPECT_STREQ(recipients[1].lpszAddress, "bob@example.com");
    EXPECT_EQ(recipients[1].ulRecipClass, static_cast<ULONG>(MAPI_CC));
    EXPECT_EQ(recipients[1].ulEIDSize, 0u);
    EXPECT_EQ(P().FreeBuffer(recipients), static_cast<ULONG>(SUCCESS_SUCCESS));
    EXPECT_EQ(P().FreeBuffer(recipients), static_cast<ULONG>(MAPI_E_FAILURE))
        << "a block is freed only once";
    // Null is not treated like a block already freed: there is nothing to release, and the call
    // succeeds.
    EXPECT_EQ(P().FreeBuffer(nullptr), static_cast<ULONG>(SUCCESS_SUCCESS));
}

TEST_F(MapiAddressTest, CancelIsUserAbortAndReturnsNothing) {
    // Escape closes the dialog as a cancel, and the provider must then reset both outputs.
    WhenDialogShows([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    ULONG count = 0;
    lpMapiRecipDesc recipients = nullptr;
    EXPECT_EQ(Address({}, count, recipients), static_cast<ULONG>(MAPI_USER_ABORT));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(recipients, nullptr);
}

// No action is scheduled here, so each call has to return before opening a window; otherwise the
// test would hang.
TEST_F(MapiAddressTest, CodesWithoutADialog) {
    ULONG count = 0;
    lpMapiRecipDesc recipients = nullptr;
    // Simple MAPI defines edit field values from 0 to 4, so 5 is the first one out of range.
    EXPECT_EQ(Address({}, count, recipients, 5), static_cast<ULONG>(MAPI_E_INVALID_EDITFIELDS));
    // MAPI_ORIG marks the sender and is no class for a recipient.
    MapiRecipDesc orig{0, MAPI_ORIG, (char*)"", (char*)"a@b.example", 0, nullptr};
    EXPECT_EQ(Address({orig}, count, recipients), static_cast<ULONG>(MAPI_E_BAD_RECIPTYPE));

    WriteConfig("Contacts=" + Path("missing.vcf") + "\n");
    EXPECT_EQ(Address({}, count, recipients), static_cast<ULONG>(MAPI_E_FAILURE))
        << "a configured source must exist";

    WriteConfig("");
    // The configuration is emptied first, or the missing file named there would still give the
    // general failure. Only then does removing the default folder leave no address book.
    std::filesystem::remove_all(Path("data/contacts"));
    EXPECT_EQ(Address({}, count, recipients), static_cast<ULONG>(MAPI_E_NOT_SUPPORTED))
        << "no address book at all";
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(recipients, nullptr);
}

// The folder holds one good file and one that cannot be read. The call must fail as a whole
// instead of offering half an address book.
TEST_F(MapiAddressTest, UnreadableContactsFileIsAFailure) {
    // Root reads any file whatever its mode; a file whose reads fail (this
    // process's memory file, unmapped at offset 0) stands in for it then.
    std::filesystem::create_directories(Path("book"));
    mapitest::WriteAll(Path("book/a.vcf"), "BEGIN:VCARD\nFN:A\nEMAIL:a@example.jp\nEND:VCARD\n");
    if (geteuid() == 0)
        std::filesystem::create_symlink("/proc/self/mem", Path("book/broken.vcf"));
    else
        mapitest::WriteAll(Path("book/broken.vcf"), "BEGIN:VCARD\nFN:X\nEND:VCARD\n", 0000);
    WriteConfig("Contacts=" + Path("book") + "\n");
    ULONG count = 0;
    lpMapiRecipDesc recipients = nullptr;
    EXPECT_EQ(Address({}, count, recipients), static_cast<ULONG>(MAPI_E_FAILURE));
}

} // namespace

// The tests bring their own main because Qt widgets need a QApplication that lives for the whole
// run.
int main(int argc, char** argv) {
    // Test discovery runs the program without the test environment.
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The platform variable must be set before this line, since Qt chooses its platform plugin
    // while the application object is built.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The address book as the document runs it: through the hook the window layer
// registers, modally, ended by the keys and buttons a user presses inside its
// own message loop.
#include "AddressBookTestSupport.h"
#include "MessageBoxes.h"

#include "File.h"
#include "WinApp.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

using abtest::AddressBookTest;

// The toolkit behind the windows starts with the first message; timers need it.
void StartToolkit() {
    ::PostMessage(nullptr, WM_NULL, 0, 0);
}

// Inside the dialog's modal loop: finds it by its caption and posts what the user does.
void WhenShown(std::function<void(HWND)> act) {
    StartToolkit();
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        HWND book = ::FindWindow(nullptr, "アドレス帳");
        if (!book || !::IsWindowVisible(book))
            return;
        timer->stop();
        timer->deleteLater();
        act(book);
    });
    timer->start(10);
}

TEST_F(AddressBookTest, RunAddressBookRunsTheDialogModally) {
    WriteCsv("\"山田 太郎\",\"taro@example.jp\",\"\"\r\n\"Bob\",\"bob@example.com\",\"\"\r\n");
    m_mail.AddRecipient("Bob", "bob@example.com", MAPI_CC);
    m_mail.AddRecipient("Stranger", "who@example.org", MAPI_TO);

    // Escape cancels: the mail keeps its recipients.
    WhenShown([](HWND book) { ::PostMessage(book, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(RunAddressBook(nullptr, m_mail), IDCANCEL);
    EXPECT_EQ(m_mail.Recipients.GetSize(), 2);

    // OK: the marked entries replace the recipients; the stranger is dropped.
    WhenShown([](HWND book) {
        ::PostMessage(book, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                      reinterpret_cast<LPARAM>(::GetDlgItem(book, IDOK)));
    });
    EXPECT_EQ(RunAddressBook(nullptr, m_mail), IDOK);
    ASSERT_EQ(m_mail.Recipients.GetSize(), 1);
    EXPECT_EQ(std::string(m_mail.Recipients[0]->Name), "Bob");
    EXPECT_EQ(m_mail.Recipients[0]->RecipClass, static_cast<ULONG>(MAPI_CC));

    // The dialog object is gone with its run: the file is free again.
    CFile other;
    EXPECT_TRUE(other.Open(CsvPath().c_str(), CFile::modeRead | CFile::shareExclusive));
}

TEST_F(AddressBookTest, TheDeleteKeyAsksInsideTheModalLoop) {
    // Keys reach a control's PreTranslateMessage in a modal loop through the
    // application object's message filter, as in the running program.
    CWinApp app("Quillsnap");
    WriteCsv("\"A\",\"a@example.jp\",\"\"\r\n\"B\",\"b@example.jp\",\"\"\r\n");
    StartToolkit();
    uitest::MessageBoxes boxes; // answered with their default button, OK
    WhenShown([](HWND hwnd) {
        auto* book = dynamic_cast<CAddressBookDialog*>(CWnd::FromHandlePermanent(hwnd));
        ASSERT_NE(book, nullptr);
        book->m_table.SelectRow(WyvDisplayIndex(1), FALSE, TRUE);
        ::SetFocus(book->m_table.m_hWnd);
        ::PostMessage(book->m_table.m_hWnd, WM_KEYDOWN, VK_DELETE, 1);
        // The user closes the book once the question has been answered.
        QTimer::singleShot(300, [hwnd] { ::PostMessage(hwnd, WM_COMMAND, IDCANCEL, 0); });
    });
    EXPECT_EQ(RunAddressBook(nullptr, m_mail), IDCANCEL);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "選択されているアドレスを消去します。\nよろしいですか？");
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Question);
    EXPECT_EQ(ReadCsv(), "\"B\",\"b@example.jp\",\"\"\r\n");
}

TEST_F(AddressBookTest, AnUnopenableBookEndsAtOnceAsCancelled) {
    CFile holder;
    WriteCsv("\"A\",\"a@example.jp\",\"\"\r\n");
    ASSERT_TRUE(holder.Open(CsvPath().c_str(), CFile::modeReadWrite | CFile::shareExclusive));
    m_mail.AddRecipient("A", "a@example.jp", MAPI_TO);
    StartToolkit();
    uitest::MessageBoxes boxes;
    EXPECT_EQ(RunAddressBook(nullptr, m_mail), IDCANCEL);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "アドレス帳を開くことが出来ません。");
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Warning);
    EXPECT_EQ(m_mail.Recipients.GetSize(), 1);
}

} // namespace

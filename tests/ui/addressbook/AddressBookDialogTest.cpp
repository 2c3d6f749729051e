// The address book headless: loading AddressBook.csv with the mail's recipients
// marked, check boxes as exclusive recipient classes, new, change, delete,
// sorting, OK and Cancel with the file's bytes afterwards, the INI lists, the
// file's lock and its failures, and contacts dropped from the desktop.
#include "AddressBookTestSupport.h"

#include "File.h"
#include "Profile.h"
#include "table/WyvTableDefs.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

// Fontconfig's caches, made once by the toolkit behind the windows, live until
// the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace {

using abtest::AddressBookTest;
using Dialog = CAddressBookDialog;

constexpr const char* kBook = "\"山田 太郎\",\"taro@example.jp\",\"友人\"\r\n"
                              "\"Alice\",\"alice@example.com\",\"\"\r\n"
                              "\"佐藤 花子\",\"hanako@example.jp\",\"会社\"\r\n"
                              "\"Bob\",\"bob@example.com\",\"\"\r\n";

std::string Recipients(const CMapiMail& mail) {
    std::string out;
    for (const CMailRecipient* r : mail.Recipients)
        out += std::to_string(r->RecipClass) + ":" + std::string(r->Name) + "<" +
               std::string(r->Address) + ">;";
    return out;
}

TEST_F(AddressBookTest, SetUpBuildsTheSevenColumns) {
    WriteCsv(kBook);
    auto& book = Open();
    auto& table = Table();
    char caption[64] = {};
    ::GetWindowText(book.m_hWnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "アドレス帳");
    ASSERT_EQ(table.GetColumnCount(), 8u);
    EXPECT_TRUE(table.GetColumn(0)->IsHidden());
    const struct {
        int column;
        const char* title;
        int hAlign;
    } headers[] = {{1, "", WYVTA_LEFT},        {2, "TO", WYVTA_CENTER},
                   {3, "CC", WYVTA_CENTER},    {4, "BCC", WYVTA_CENTER},
                   {5, "名前", WYVTA_LEFT},    {6, "メールアドレス", WYVTA_LEFT},
                   {7, "グループ", WYVTA_LEFT}};
    for (const auto& h : headers) {
        SCOPED_TRACE(h.column);
        const CWyvTableCell& header = table.GetColumn(h.column)->header;
        EXPECT_EQ(std::string(header.text), h.title);
        EXPECT_EQ(header.m_format.Field(WYVTS_TEXT_H), h.hAlign);
        EXPECT_EQ(header.m_format.Field(WYVTS_TEXT_V), WYVTA_VCENTER);
    }
    EXPECT_EQ(table.GetColumn(Dialog::COL_NAME)->m_format.bkColor, RGB(200, 200, 255));
    for (int c : {Dialog::COL_TO, Dialog::COL_CC, Dialog::COL_BCC})
        EXPECT_TRUE(table.GetCell(Row(1), c)->HasCheckBox()) << c;
    EXPECT_FALSE(table.GetCell(Row(1), Dialog::COL_NAME)->HasCheckBox());
    EXPECT_EQ(Names(), (std::vector<std::string>{"山田 太郎", "Alice", "佐藤 花子", "Bob"}));
    EXPECT_EQ(Text(1, Dialog::COL_GROUP), "友人");

    // Widths: check columns 4w, name 20w, address 30w, the group the rest, icon 33.
    const int w = table.GetAverageCharWidth();
    RECT client{};
    table.GetClientRect(&client);
    EXPECT_EQ(table.GetColumnWidth(Dialog::COL_ICON), 33);
    EXPECT_EQ(table.GetColumnWidth(Dialog::COL_TO), 4 * w);
    EXPECT_EQ(table.GetColumnWidth(Dialog::COL_NAME), 20 * w);
    EXPECT_EQ(table.GetColumnWidth(Dialog::COL_ADDRESS), 30 * w);
    EXPECT_EQ(table.GetColumnWidth(Dialog::COL_GROUP),
              Dialog::GroupColumnWidth(client.right - client.left, w));
    // The columns fill the table's width exactly: no horizontal scroll bar.
    int total = 0;
    for (int c = 1; c <= 7; ++c)
        total += table.GetColumnWidth(c);
    EXPECT_EQ(total, client.right - client.left);
    EXPECT_FALSE(::GetWindowLong(table.m_hWnd, GWL_STYLE) & WS_HSCROLL);
    EXPECT_FALSE(Enabled(IDC_ADDRESS_CHANGE));
    EXPECT_FALSE(Enabled(IDC_ADDRESS_DELETE));
    EXPECT_TRUE(Enabled(IDC_ADDRESS_NEW));
}

TEST(AddressBookWidths, TheGroupColumnIsNeverNegative) {
    const struct {
        int client, charWidth, expected;
    } cases[] = {
        {600, 6, 600 - 372 - 33}, // the rest beside the other columns
        {400, 6, 24},             // no rest: the width of a check column
        {300, 12, 48},            // a wide font
        {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dialog::GroupColumnWidth(c.client, c.charWidth), c.expected)
            << c.client << " " << c.charWidth;
}

TEST_F(AddressBookTest, TheMailsRecipientsAreMarkedWithClassColourAndIcon) {
    WriteCsv(kBook + std::string("\"Alice\",\"alice@example.com\",\"\"\r\n"
                                 "only-one-field\r\n"));
    m_mail.AddRecipient("Alice", "alice@example.com", MAPI_BCC);
    // The same person twice: the first in mail order wins.
    m_mail.AddRecipient("山田 太郎", "taro@example.jp", MAPI_CC);
    m_mail.AddRecipient("山田 太郎", "taro@example.jp", MAPI_TO);
    m_mail.AddRecipient("Bob", "BOB@example.com", MAPI_TO); // differs in case: no match
    Open();
    auto& table = Table();
    ASSERT_EQ(Names().size(), 5u); // the line with one field is dropped
    const struct {
        int position;
        DWORD recipClass;
        int checked; // column, 0 none
        COLORREF background;
        int image;
    } rows[] = {
        {1, MAPI_CC, Dialog::COL_CC, RGB(200, 255, 200), 1},
        {2, MAPI_BCC, Dialog::COL_BCC, RGB(255, 255, 120), 2},
        {3, 0, 0, RGB(255, 255, 255), -1},
        {4, 0, 0, RGB(255, 255, 255), -1},
        {5, MAPI_BCC, Dialog::COL_BCC, RGB(255, 255, 120), 2}, // a second Alice
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.position);
        EXPECT_EQ(Class(r.position), r.recipClass);
        for (int c : {Dialog::COL_TO, Dialog::COL_CC, Dialog::COL_BCC})
            EXPECT_EQ(Check(r.position, c), c == r.checked ? WYVTC_CHECKED : WYVTC_UNCHECKED);
        EXPECT_EQ(table.GetCell(Row(r.position), Dialog::COL_ADDRESS)->m_format.bkColor,
                  r.background);
        EXPECT_EQ(table.GetCell(Row(r.position), Dialog::COL_ICON)->image, r.image);
    }
}

TEST_F(AddressBookTest, ClassBoxesAreExclusivePerRow) {
    WriteCsv(kBook);
    m_mail.AddRecipient("Alice", "alice@example.com", MAPI_TO);
    Open();
    ClickCell(2, Dialog::COL_CC);
    EXPECT_EQ(Class(2), static_cast<DWORD>(MAPI_CC));
    EXPECT_EQ(Check(2, Dialog::COL_TO), WYVTC_UNCHECKED);
    EXPECT_EQ(Check(2, Dialog::COL_CC), WYVTC_CHECKED);
    EXPECT_EQ(Table().GetCell(Row(2), Dialog::COL_ADDRESS)->m_format.bkColor, RGB(200, 255, 200));
    EXPECT_EQ(Table().GetCell(Row(2), Dialog::COL_ICON)->image, 1);

    ClickCell(2, Dialog::COL_CC); // unchecking clears the class
    EXPECT_EQ(Class(2), 0u);
    EXPECT_EQ(Check(2, Dialog::COL_CC), WYVTC_UNCHECKED);
    EXPECT_EQ(Table().GetCell(Row(2), Dialog::COL_ADDRESS)->m_format.bkColor, RGB(255, 255, 255));
    EXPECT_EQ(Table().GetCell(Row(2), Dialog::COL_ICON)->image, -1);

    ClickCell(4, Dialog::COL_BCC);
    EXPECT_EQ(Class(4), static_cast<DWORD>(MAPI_BCC));
    EXPECT_FALSE(m_book->m_modified); // classes are not stored in the file
}

TEST_F(AddressBookTest, OkReplacesTheRecipientsInDisplayOrderAndWritesNothingUnchanged) {
    WriteCsv(kBook);
    m_mail.AddRecipient("Stranger", "who@example.org", MAPI_TO); // not in the book: dropped
    m_mail.AddRecipient("Bob", "bob@example.com", MAPI_CC);
    Open();
    ClickCell(3, Dialog::COL_TO);
    ClickCell(1, Dialog::COL_BCC);
    Command(IDOK);
    EXPECT_EQ(m_book->Ended, IDOK);
    EXPECT_EQ(Recipients(m_mail), "3:山田 太郎<taro@example.jp>;1:佐藤 花子<hanako@example.jp>;"
                                  "2:Bob<bob@example.com>;");
    Close();
    EXPECT_EQ(ReadCsv(), kBook);
}

TEST_F(AddressBookTest, SortingByAHeaderClickIsSavedEvenOnCancel) {
    WriteCsv(kBook);
    m_mail.AddRecipient("Bob", "bob@example.com", MAPI_TO);
    Open();
    ClickCell(0, Dialog::COL_ADDRESS);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alice", "Bob", "佐藤 花子", "山田 太郎"}));
    EXPECT_TRUE(m_book->m_modified);
    Command(IDCANCEL);
    EXPECT_EQ(m_book->Ended, IDCANCEL);
    EXPECT_EQ(Recipients(m_mail), "1:Bob<bob@example.com>;"); // Cancel leaves the mail
    // The whole file is the sorted rows: no NUL bytes where the old rows ended.
    const std::string sorted = "\"Alice\",\"alice@example.com\",\"\"\r\n"
                               "\"Bob\",\"bob@example.com\",\"\"\r\n"
                               "\"佐藤 花子\",\"hanako@example.jp\",\"会社\"\r\n"
                               "\"山田 太郎\",\"taro@example.jp\",\"友人\"\r\n";
    EXPECT_EQ(ReadCsv(), sorted);
}

// A save writes the whole book beside it first and rewrites the book in place
// after: a journal left over (the program stopped half-way) is finished when
// the book is opened again, and a journal that cannot be written stops the save
// before the book is touched.
TEST_F(AddressBookTest, ASaveCutShortIsFinishedAtTheNextOpening) {
    const std::string journal = CsvPath() + ".saving";
    const std::string saved = "\"Bob\",\"bob@example.com\",\"\"\r\n"
                              "\"佐藤 花子\",\"hanako@example.jp\",\"会社\"\r\n";
    WriteCsv(kBook);
    // The journal holds the text the book is written from: lines end in LF,
    // which the book's text-mode file writes as CR LF.
    TempDir::WriteBytes(journal, "\"Bob\",\"bob@example.com\",\"\"\n"
                                 "\"佐藤 花子\",\"hanako@example.jp\",\"会社\"\n");
    Open();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Bob", "佐藤 花子"}));
    EXPECT_EQ(ReadCsv(), saved);
    EXPECT_FALSE(std::filesystem::exists(journal));

    // An ordinary save leaves no journal behind.
    ClickCell(0, Dialog::COL_ADDRESS);
    Command(IDCANCEL);
    EXPECT_EQ(ReadCsv(), "\"Bob\",\"bob@example.com\",\"\"\r\n"
                         "\"佐藤 花子\",\"hanako@example.jp\",\"会社\"\r\n");
    EXPECT_FALSE(std::filesystem::exists(journal));
    Close();

    // No journal can be written (a folder holds its name): the save is refused
    // and the book keeps its rows.
    WriteCsv(kBook);
    std::filesystem::create_directory(journal);
    Open();
    ClickCell(0, Dialog::COL_ADDRESS);
    Command(IDCANCEL);
    ASSERT_EQ(m_book->Messages.size(), 1u);
    EXPECT_EQ(m_book->Messages[0].text, "アドレス帳を保存することが出来ません。");
    EXPECT_EQ(ReadCsv(), kBook);
}

TEST_F(AddressBookTest, DeleteAsksAndCancelStillSavesTheDeletion) {
    WriteCsv(kBook);
    Open();
    ClickCell(2, Dialog::COL_NAME);
    EXPECT_TRUE(Enabled(IDC_ADDRESS_CHANGE));
    EXPECT_TRUE(Enabled(IDC_ADDRESS_DELETE));

    m_book->Answers = {IDCANCEL};
    Key(VK_DELETE);
    ASSERT_EQ(m_book->Messages.size(), 1u);
    EXPECT_EQ(m_book->Messages[0].text, "選択されているアドレスを消去します。\nよろしいですか？");
    EXPECT_EQ(m_book->Messages[0].type, UINT(MB_ICONQUESTION | MB_OKCANCEL));
    EXPECT_EQ(Names().size(), 4u); // the table did not delete on its own

    Key(VK_DELETE); // answered OK
    EXPECT_EQ(Names(), (std::vector<std::string>{"山田 太郎", "佐藤 花子", "Bob"}));
    EXPECT_FALSE(Enabled(IDC_ADDRESS_DELETE));

    ClickCell(1, Dialog::COL_NAME);
    Command(IDC_ADDRESS_DELETE);
    EXPECT_EQ(Names(), (std::vector<std::string>{"佐藤 花子", "Bob"}));
    Command(IDCANCEL);
    EXPECT_EQ(ReadCsv(), "\"佐藤 花子\",\"hanako@example.jp\",\"会社\"\r\n"
                         "\"Bob\",\"bob@example.com\",\"\"\r\n");
}

TEST_F(AddressBookTest, NewAndChangeGoThroughTheEntryDialog) {
    WriteCsv(kBook);
    m_mail.AddRecipient("Alice", "alice@example.com", MAPI_TO);
    Open();
    m_book->EntriesToType = {{"鈴木 一郎", "ichiro@example.jp", "野球, 会社"}};
    Command(IDC_ADDRESS_NEW);
    ASSERT_EQ(m_book->EntriesShown.size(), 1u);
    EXPECT_EQ(m_book->EntriesShown[0].name, ""); // a new entry starts empty
    EXPECT_EQ(Names().back(), "鈴木 一郎");
    EXPECT_EQ(Class(5), 0u);

    ClickCell(2, Dialog::COL_NAME);
    ASSERT_EQ(Table().GetSelectedCount(), 1);
    m_book->EntriesToType = {{"Alice Smith", "alice@example.com", "Work\t\"A\""}};
    Command(IDC_ADDRESS_CHANGE);
    EXPECT_EQ(m_book->EntriesShown[1].name, "Alice"); // pre-filled from the row
    EXPECT_EQ(m_book->EntriesShown[1].address, "alice@example.com");
    EXPECT_EQ(Text(2, Dialog::COL_NAME), "Alice Smith");
    EXPECT_EQ(Class(2), static_cast<DWORD>(MAPI_TO)); // the class stays

    Command(IDC_ADDRESS_CHANGE); // the entry dialog cancelled: nothing changes
    EXPECT_EQ(Text(2, Dialog::COL_NAME), "Alice Smith");

    Command(IDOK);
    EXPECT_EQ(Recipients(m_mail), "1:Alice Smith<alice@example.com>;");
    EXPECT_EQ(ReadCsv(), "\"山田 太郎\",\"taro@example.jp\",\"友人\"\r\n"
                         "\"Alice Smith\",\"alice@example.com\",\"Work\"\"A\"\"\"\r\n"
                         "\"佐藤 花子\",\"hanako@example.jp\",\"会社\"\r\n"
                         "\"Bob\",\"bob@example.com\",\"\"\r\n"
                         "\"鈴木 一郎\",\"ichiro@example.jp\",\"野球, 会社\"\r\n");
}

TEST_F(AddressBookTest, ColumnOrderAndWidthsAreKeptInTheIni) {
    WriteCsv(kBook);
    Open();
    int order[7] = {1, 2, 3, 4, 6, 5, 7};
    ASSERT_TRUE(Table().SetColumnOrder(order));
    Table().SetColumnWidth(Dialog::COL_NAME, 150);
    Table().SetColumnWidth(Dialog::COL_ICON, 50);
    Close();
    CString text;
    ReadProfileText("AddressBook", "Order", "", text, 256, IniFilePath);
    EXPECT_EQ(std::string(text), "1,2,3,4,6,5,7");
    int saved[8] = {};
    ASSERT_EQ(ReadProfileNumberList("AddressBook", "Width", saved, 8, IniFilePath), 7);
    EXPECT_EQ(saved[0], 50);
    EXPECT_EQ(saved[4], 150);

    // Opened again: the order and widths come back, except the icon column's 33.
    Open();
    int again[7] = {};
    Table().GetColumnOrder(again);
    EXPECT_TRUE(std::equal(order, order + 7, again));
    EXPECT_EQ(Table().GetColumnWidth(Dialog::COL_NAME), 150);
    EXPECT_EQ(Table().GetColumnWidth(Dialog::COL_TO), saved[1]);
    EXPECT_EQ(Table().GetColumnWidth(Dialog::COL_ICON), 33);
    Close();

    // A damaged list (six numbers, or not a permutation) is ignored.
    WritePrivateProfileString("AddressBook", "Order", "7,6,5,4,3,2", IniFilePath);
    WritePrivateProfileString("AddressBook", "Width", "1,2,3", IniFilePath);
    Open();
    Table().GetColumnOrder(again);
    EXPECT_EQ(again[0], 1);
    EXPECT_EQ(again[6], 7);
    EXPECT_EQ(Table().GetColumnWidth(Dialog::COL_NAME), 20 * Table().GetAverageCharWidth());
}

TEST_F(AddressBookTest, CodePage932FileIsReadAndWrittenBackAsUtf8) {
    // "山田 太郎","taro@example.jp","友人", and a name with a 0x5C second byte (表) and
    // characters of the vendor extensions (① from NEC's row 13, 髙 from IBM's) and ～.
    const std::string cp932 = "\"\x8E\x52\x93\x63 \x91\xBE\x98\x59\",\"taro@example.jp\","
                              "\"\x97\x46\x90\x6C\"\r\n"
                              "\x95\x5C\x96\xD8\x87\x40\xFB\xFC\x81\x60,hyo@example.jp,"
                              "\x83\x65\x83\x58\x83\x67\r\n";
    WriteCsv(cp932);
    Open();
    EXPECT_EQ(Names(), (std::vector<std::string>{"山田 太郎", "表木①髙～"}));
    EXPECT_EQ(Text(2, Dialog::COL_GROUP), "テスト");
    Command(IDCANCEL);
    EXPECT_EQ(ReadCsv(), cp932); // nothing changed: the file stays as it was
    Close();

    Open();
    ClickCell(0, Dialog::COL_ADDRESS); // sorted: the file is rewritten in UTF-8
    Command(IDOK);
    const std::string utf8 = "\"表木①髙～\",\"hyo@example.jp\",\"テスト\"\r\n"
                             "\"山田 太郎\",\"taro@example.jp\",\"友人\"\r\n";
    EXPECT_EQ(ReadCsv(), utf8);
}

TEST_F(AddressBookTest, TheFileIsLockedWhileTheDialogExists) {
    WriteCsv(kBook);
    Open();
    Command(IDOK);
    CFile other;
    EXPECT_FALSE(other.Open(CsvPath().c_str(), CFile::modeRead | CFile::shareExclusive));
    Close();
    EXPECT_TRUE(other.Open(CsvPath().c_str(), CFile::modeRead | CFile::shareExclusive));
}

TEST_F(AddressBookTest, ALockedOrUnreadableFileIsReportedAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    CFile holder;
    const Case cases[] = {
        {"locked by another copy",
         [&] {
             WriteCsv(kBook);
             ASSERT_TRUE(
                 holder.Open(CsvPath().c_str(), CFile::modeReadWrite | CFile::shareExclusive));
         }},
        {"a folder in its place",
         [&] {
             std::filesystem::remove(CsvPath());
             ::mkdir(CsvPath().c_str(), 0700);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_mail.RemoveAllRecipients();
        m_mail.AddRecipient("Alice", "alice@example.com", MAPI_TO);
        c.prepare();
        const std::string before = ReadCsv();
        Open();
        ASSERT_EQ(m_book->Messages.size(), 1u);
        EXPECT_EQ(m_book->Messages[0].text, "アドレス帳を開くことが出来ません。");
        EXPECT_EQ(m_book->Messages[0].type, UINT(MB_ICONEXCLAMATION | MB_OK));
        EXPECT_EQ(m_book->Ended, IDCANCEL);
        Close();
        EXPECT_EQ(Recipients(m_mail), "1:Alice<alice@example.com>;");
        EXPECT_EQ(ReadCsv(), before);
        holder.Abort();
    }
}

TEST_F(AddressBookTest, AVanishedProgramFolderLeavesAnEmptyBookThatNeverWrites) {
    ProgramFolder = (m_dir / "gone").c_str();
    m_mail.AddRecipient("Alice", "alice@example.com", MAPI_TO);
    Open();
    EXPECT_TRUE(m_book->Messages.empty());
    EXPECT_EQ(Names().size(), 0u);
    m_book->EntriesToType = {{"B", "b@example.jp", ""}, {"A", "a@example.jp", ""}};
    Command(IDC_ADDRESS_NEW);
    Command(IDC_ADDRESS_NEW);
    ClickCell(0, Dialog::COL_NAME);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
    ClickCell(1, Dialog::COL_TO);
    Command(IDOK);
    EXPECT_EQ(m_book->Ended, IDOK);
    EXPECT_EQ(Recipients(m_mail), "1:A<a@example.jp>;");
    Close();
    struct stat st {};
    EXPECT_NE(::stat((m_dir / "gone").c_str(), &st), 0);
}

TEST_F(AddressBookTest, AMissingFileIsCreatedEmpty) {
    Open();
    EXPECT_EQ(Names().size(), 0u);
    EXPECT_TRUE(m_book->Messages.empty());
    Command(IDOK);
    Close();
    struct stat st {};
    ASSERT_EQ(::stat(CsvPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
}

TEST_F(AddressBookTest, DroppedContactsAreAddedOnceWithTheirGroups) {
    WriteCsv(kBook);
    const std::string vcf = m_dir / "contacts.vcf";
    TempDir::WriteBytes(vcf, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:高橋 健\r\nN:高橋;健;;;\r\n"
                             "EMAIL;TYPE=INTERNET:ken@example.jp\r\n"
                             "CATEGORIES:家族,友人\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Alice\r\n"
                             "EMAIL:alice@example.com\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=SHIFT_JIS:\x89\xC1\x93\xA1;"
                             "\x8F\x7E\r\nEMAIL;PREF;INTERNET:jun@example.jp\r\n"
                             "EMAIL;INTERNET:jun2@example.jp\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:No Mail\r\nEND:VCARD\r\n");
    TempDir::WriteBytes(m_dir / "notes.txt", "BEGIN:VCARD\r\nFN:X\r\nEMAIL:x@x\r\nEND:VCARD\r\n");
    Open();
    Drop({vcf, vcf, m_dir / "notes.txt"});
    EXPECT_EQ(Names(), (std::vector<std::string>{"山田 太郎", "Alice", "佐藤 花子", "Bob",
                                                 "高橋 健", "加藤 淳", "加藤 淳"}));
    EXPECT_EQ(Text(5, Dialog::COL_GROUP), "家族, 友人");
    EXPECT_EQ(Text(6, Dialog::COL_ADDRESS), "jun@example.jp");
    EXPECT_EQ(Text(7, Dialog::COL_ADDRESS), "jun2@example.jp");
    // The text file is no contacts file: the user is told.
    ASSERT_EQ(m_book->Messages.size(), 1u);
    EXPECT_NE(m_book->Messages[0].text.find("notes.txt"), std::string::npos);
    EXPECT_TRUE(m_book->m_modified);
    Command(IDCANCEL);
    EXPECT_EQ(ReadCsv(), kBook + std::string("\"高橋 健\",\"ken@example.jp\",\"家族, 友人\"\r\n"
                                             "\"加藤 淳\",\"jun@example.jp\",\"\"\r\n"
                                             "\"加藤 淳\",\"jun2@example.jp\",\"\"\r\n"));
}

} // namespace

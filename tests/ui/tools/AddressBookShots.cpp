// Not a test: shows the address book (Japanese names, each recipient class,
// sorted by name) and then the mail address dialog on the display, and saves a
// screenshot of the screen after each with ImageMagick's import. Run under Xvfb:
//   Xvfb :97 -screen 0 900x500x24 & DISPLAY=:97 addressbook_shots /tmp/shots
#include "WinUser.h"
#include "mail/MapiMail.h"
#include "res/Resource.h"
#include "settings/ProfileUtil.h"
#include "ui/addressbook/AddressBookDialog.h"
#include "ui/addressbook/MailAddress.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Both dialogs are created modeless, so this loop is what delivers their messages while main
// waits. Each pass empties the queue and then sleeps 10 ms, so painting goes on without a busy
// wait; the time is checked between passes, not between messages.
void Pump(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// std::system returns after import has ended, so the picture is taken before main changes the
// windows again. Its exit status is not looked at.
void Shoot(const std::string& path) {
    std::system(("import -window root '" + path + "'").c_str());
}

} // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : ".";
    char pattern[] = "/tmp/qs-addressbook-shots-XXXXXX";
    // mkdtemp writes the final name over the X's, which is why the pattern is a writable array and
    // not a pointer to a literal.
    const std::string folder = mkdtemp(pattern);
    ProgramFolder = folder.c_str();
    IniFilePath = (folder + "/Quillsnap.ini").c_str();
    // The stream is a temporary: it is closed at the end of this statement, so the rows are on
    // disk before any dialog exists.
    std::ofstream(folder + "/AddressBook.csv", std::ios::binary)
        << "\"山田 太郎\",\"taro@example.jp\",\"友人\"\r\n"
           "\"佐藤 花子\",\"hanako@example.jp\",\"会社\"\r\n"
           "\"鈴木 一郎\",\"ichiro@example.jp\",\"野球\"\r\n"
           "\"高橋 健\",\"ken@example.jp\",\"家族\"\r\n"
           "\"Alice Smith\",\"alice@example.com\",\"Work\"\r\n"
           "\"田中 美咲\",\"misaki@example.jp\",\"友人\"\r\n";
    RegisterAddressBookDialogs();

    // The three recipients have the same addresses as rows of the file, with the MAPI classes 1
    // (To), 2 (Cc) and 3 (Bcc).
    CMapiMail mail;
    mail.AddRecipient("山田 太郎", "taro@example.jp", 1);
    mail.AddRecipient("佐藤 花子", "hanako@example.jp", 2);
    mail.AddRecipient("高橋 健", "ken@example.jp", 3);
    CAddressBookDialog book(nullptr, mail);
    book.Create(IDD_ADDRESSBOOK, nullptr);
    book.SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Sort before selecting: the row below is given by its place in the list as displayed, not by
    // its place in the file.
    book.m_table.SortByColumn(CAddressBookDialog::COL_NAME);
    book.m_table.SelectRow(WyvDisplayIndex(4), FALSE, TRUE);
    book.ShowWindow(SW_SHOW);
    Pump(1500);
    Shoot(out + "/addressbook.png");

    CMailAddress entry(&book);
    entry.m_name = "鈴木 一郎";
    entry.m_address = "ichiro@example.jp";
    entry.m_group = "野球";
    // The members are filled before Create because an MFC dialog moves its data into the controls
    // while it is being initialised. The address book stays open, so the second picture shows both
    // windows.
    entry.Create(IDD_MAILADDRESS, &book);
    entry.SetWindowPos(nullptr, 200, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    entry.ShowWindow(SW_SHOW);
    Pump(1500);
    Shoot(out + "/mailaddress.png");
    entry.DestroyWindow();
    book.DestroyWindow();
    std::system(("rm -rf '" + folder + "'").c_str());
    return 0;
}

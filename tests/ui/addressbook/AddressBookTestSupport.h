// A headless address book: the dialog created modeless over a temporary program
// folder, with its message boxes and entry dialogs answered by the test, and
// the table driven by the messages a user's clicks and keys produce.
#pragma once

#include "TempDir.h"

#include "ShellApi.h"
#include "WinUser.h"
#include "mail/MapiMail.h"
#include "res/Resource.h"
#include "settings/ProfileUtil.h"
#include "ui/addressbook/AddressBookDialog.h"
#include "ui/addressbook/MailAddress.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace abtest {

struct Shown {
    std::string text;
    UINT type;
};

struct Entry {
    std::string name, address, group;
};

class TestBook : public CAddressBookDialog {
public:
    using CAddressBookDialog::CAddressBookDialog;
    using CAddressBookDialog::OnDropFiles;

    std::vector<Shown> Messages;
    std::deque<int> Answers;         // for questions; IDOK when empty
    std::deque<Entry> EntriesToType; // an entry dialog with none left is cancelled
    std::vector<Entry> EntriesShown; // what each entry dialog held when it opened
    int Ended = 0;                   // IDOK or IDCANCEL once closed

    void OnOK() override {
        CAddressBookDialog::OnOK();
        Ended = IDOK;
    }
    void OnCancel() override {
        CAddressBookDialog::OnCancel();
        Ended = IDCANCEL;
    }

protected:
    int ShowMessage(const char* text, UINT type) override {
        Messages.push_back({text, type});
        if (Answers.empty())
            return IDOK;
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    bool EditEntry(CMailAddress& dialog) override {
        EntriesShown.push_back({std::string(dialog.m_name), std::string(dialog.m_address),
                                std::string(dialog.m_group)});
        if (EntriesToType.empty())
            return false;
        const Entry e = EntriesToType.front();
        EntriesToType.pop_front();
        dialog.m_name = e.name.c_str();
        dialog.m_address = e.address.c_str();
        dialog.m_group = e.group.c_str();
        return true;
    }
};

class AddressBookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterAddressBookDialogs(); }
    void SetUp() override {
        ProgramFolder = m_dir.Path().c_str();
        IniFilePath = (m_dir / "Quillsnap.ini").c_str();
    }
    void TearDown() override { Close(); }

    std::string CsvPath() const { return m_dir / "AddressBook.csv"; }
    void WriteCsv(const std::string& bytes) const { TempDir::WriteBytes(CsvPath(), bytes); }
    // The file's bytes; a folder in its place reads as "<folder>".
    std::string ReadCsv() const {
        if (std::filesystem::is_directory(CsvPath()))
            return "<folder>";
        return TempDir::ReadBytes(CsvPath());
    }

    // Opens the dialog (set-up runs) and shows it.
    TestBook& Open() {
        m_book = std::make_unique<TestBook>(nullptr, m_mail);
        EXPECT_TRUE(m_book->Create(IDD_ADDRESSBOOK, nullptr));
        if (m_book->Ended == 0)
            m_book->ShowWindow(SW_SHOW);
        return *m_book;
    }
    // Destroys the dialog object, which closes the file.
    void Close() { m_book.reset(); }

    CAddressBookTable& Table() { return m_book->m_table; }
    static int Row(int position) { return WyvDisplayIndex(position); }
    std::string Text(int position, int column) {
        LPCSTR text = Table().GetItemText(Row(position), column);
        return text ? text : "";
    }
    // Names in display order.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int p = 1; p < static_cast<int>(Table().GetRowCount()); ++p)
            names.push_back(Text(p, CAddressBookDialog::COL_NAME));
        return names;
    }
    DWORD Class(int position) { return Table().GetRowData(Row(position)); }
    int Check(int position, int column) { return Table().GetCheck(Row(position), column); }

    // What the mouse produces at a client point of the table.
    void Mouse(UINT message, POINT pt, WPARAM flags = 0) {
        HWND table = Table().m_hWnd;
        POINT screen = pt;
        ::ClientToScreen(table, &screen);
        ::SetCursorPos(screen.x, screen.y);
        if (!::GetCapture())
            ::SendMessage(table, WM_SETCURSOR, reinterpret_cast<WPARAM>(table),
                          MAKELPARAM(HTCLIENT, message));
        ::SendMessage(table, message, flags, MAKELPARAM(pt.x, pt.y));
    }
    // A click in the middle of a cell (row 0 is the header).
    void ClickCell(int position, int column) {
        RECT r = Table().GetCellRect(position == 0 ? 0 : Row(position), column);
        POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        Mouse(WM_LBUTTONDOWN, pt, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, pt);
    }
    BOOL Key(UINT vk) {
        MSG msg{Table().m_hWnd, WM_KEYDOWN, vk, 1, 0, {0, 0}, 0};
        return Table().PreTranslateMessage(&msg);
    }
    void Command(int id) { m_book->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(m_book->m_hWnd, id)) != FALSE; }
    void Drop(const std::vector<std::string>& paths) {
        std::vector<const char*> raw;
        for (const auto& p : paths)
            raw.push_back(p.c_str());
        HDROP drop = CreateDropHandle(raw.data(), static_cast<UINT>(raw.size()), POINT{40, 40});
        Table().SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    }

    TempDir m_dir;
    CMapiMail m_mail;
    std::unique_ptr<TestBook> m_book;
};

} // namespace abtest

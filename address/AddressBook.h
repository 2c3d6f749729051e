// CAddressBook: the address book file AddressBook.csv beside the program, one row per
// entry (name, address, group), every field quoted. It is held open and locked against
// other opens from Open to Close, which the address book dialog spans.
//
// A save writes the whole book to a journal beside it first and then rewrites the book in
// place, so that the lock stays on the one open file. The rewrite starts only once the disk
// space for the whole new book is reserved: a full disk leaves the book as it was. A journal
// found at opening is a save cut short (a crash, a failing disk) and is finished before the
// rows are read; when it cannot be finished, the book does not open, so that no later save
// replaces the journal with a cut book.
#pragma once

#include "CString.h"
#include "address/CsvFile.h"

#include <memory>
#include <string>
#include <vector>

struct AddressBookEntry {
    CString Name;
    CString Address;
    CString Group;
};

class CAddressBook {
public:
    enum class OpenResult {
        Opened,   // the rows are read; the file is held until Close
        NotFound, // the program folder is gone: the book is empty and never written
        Failed,   // held by another copy, unreadable, or a save cut short cannot be finished
    };

    CAddressBook() = default;
    ~CAddressBook();
    CAddressBook(const CAddressBook&) = delete;
    CAddressBook& operator=(const CAddressBook&) = delete;

    // Opens the book (created when missing, never cut on opening), finishes a save cut short
    // and reads the rows; rows with fewer than two fields are dropped. After Failed the file
    // is closed and nothing on the disk has changed.
    OpenResult Open();
    bool IsOpen() const { return m_file && m_file->IsOpen(); }
    // The rows Open read, in file order.
    const std::vector<AddressBookEntry>& Rows() const { return m_rows; }
    // Writes the entries as the whole book. True when they are written, or when there is no
    // file to write (NotFound). False, with the book whole as it was before, when the journal
    // or the space for the new book cannot be had (a full disk); false too when the rewrite
    // failed part way, and then the journal finishes the save at the next opening.
    bool Save(const std::vector<AddressBookEntry>& entries);
    // Closes and unlocks the file.
    void Close();

    // ProgramFolder joined with "AddressBook.csv".
    static CString FilePath();
    // The journal: the book's text with lines ending in LF, as the book's text-mode file is
    // written from it. Removed once the book itself is rewritten.
    static CString JournalPath();

private:
    enum class Rewrite { Done, NotStarted, CutShort };
    // Replaces the open file's content with `text` (written in text mode) from its start.
    Rewrite RewriteInPlace(const std::string& text);
    bool FinishCutSave();
    bool ReadRows();

    std::unique_ptr<CCsvFile> m_file;
    std::vector<AddressBookEntry> m_rows;
};

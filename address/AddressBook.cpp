#include "address/AddressBook.h"

#include "File.h"
#include "WinBase.h"

#include "settings/PathUtil.h"
#include "settings/ProfileUtil.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CAddressBook::~CAddressBook() {
    Close();
}

CString CAddressBook::FilePath() {
    return PathJoin(ProgramFolder, "AddressBook.csv");
}

CString CAddressBook::JournalPath() {
    return FilePath() + ".saving";
}

CAddressBook::OpenResult CAddressBook::Open() {
    Close();
    m_rows.clear();
    m_file = std::make_unique<CCsvFile>();
    m_file->m_quoteAll = true;
    CFileException error;
    if (!m_file->Open(FilePath(),
                      CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate |
                          CFile::shareExclusive | CFile::typeText,
                      &error)) {
        m_file.reset();
        return error.m_cause == CFileException::fileNotFound ? OpenResult::NotFound
                                                             : OpenResult::Failed;
    }
    if (!FinishCutSave() || !ReadRows()) {
        m_rows.clear();
        Close();
        return OpenResult::Failed;
    }
    return OpenResult::Opened;
}

void CAddressBook::Close() {
    if (m_file)
        m_file->Abort();
    m_file.reset();
}

// A journal left over holds the whole book as a save cut short wrote it.
bool CAddressBook::FinishCutSave() {
    const CString journal = JournalPath();
    struct stat st {};
    // A folder or a link in its place is no journal of ours.
    if (::lstat(journal, &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    std::string saved;
    if (!ReadWholeFile(journal, saved) || RewriteInPlace(saved) != Rewrite::Done)
        return false;
    ::DeleteFile(journal);
    m_file->SeekToBegin();
    return true;
}

bool CAddressBook::ReadRows() {
    CStringArray fields;
    try {
        while (m_file->ReadRow(fields)) {
            if (fields.GetSize() < 2)
                continue;
            m_rows.push_back({fields[0], fields[1], fields.GetSize() >= 3 ? fields[2] : CString()});
        }
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

bool CAddressBook::Save(const std::vector<AddressBookEntry>& entries) {
    // Without an open file (the program folder is gone) there is nowhere to write.
    if (!IsOpen())
        return true;
    std::string text;
    CStringArray fields;
    fields.SetSize(3);
    for (const AddressBookEntry& entry : entries) {
        fields[0] = entry.Name;
        fields[1] = entry.Address;
        fields[2] = entry.Group;
        text += CCsvFile::FormatLine(fields, m_file->m_quoteAll);
    }
    const CString journal = JournalPath();
    if (!WriteFileAtomically(journal, text.data(), text.size(), 0600))
        return false;
    switch (RewriteInPlace(text)) {
    case Rewrite::Done:
        ::DeleteFile(journal);
        return true;
    case Rewrite::NotStarted:
        // The book is whole as it was; the journal would finish a save the user was told failed.
        ::DeleteFile(journal);
        return false;
    case Rewrite::CutShort:
        break;
    }
    return false;
}

// The book is rewritten from its start and cut at the end of what was written (the reading
// position after loading is the end of the old rows, and writing there would leave the old
// length as NUL bytes). The whole new length is reserved first, so that a full disk stops
// the rewrite before the first byte instead of leaving the book cut.
CAddressBook::Rewrite CAddressBook::RewriteInPlace(const std::string& text) {
    CCsvFile& file = *m_file;
    const int fd = file.GetDescriptor();
    // In text mode every LF is written as CR LF.
    const off_t length =
        static_cast<off_t>(text.size() + std::count(text.begin(), text.end(), '\n'));
    const ULONGLONG before = file.GetLength();
    if (length > 0) {
        int err = 0;
        do
            err = ::posix_fallocate(fd, 0, length);
        while (err == EINTR);
        if (err != 0) {
            // A reservation that failed part way may have lengthened the file.
            if (file.GetLength() != before && ::ftruncate(fd, static_cast<off_t>(before)) != 0)
                return Rewrite::CutShort;
            SetLastErrorFromErrno(err);
            return Rewrite::NotStarted;
        }
    }
    try {
        file.SeekToBegin();
        file.Write(text.data(), static_cast<UINT>(text.size()));
        file.Flush();
        file.SetLength(file.GetPosition());
    } catch (const CFileException&) {
        return Rewrite::CutShort;
    }
    // The new book reaches the disk before its journal goes.
    return ::fsync(fd) == 0 ? Rewrite::Done : Rewrite::CutShort;
}

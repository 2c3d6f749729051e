#include "address/AddressHistory.h"

#include "File.h"

#include "mail/MapiMail.h"
#include "settings/PathUtil.h"
#include "settings/ProfileUtil.h"

#include <string>

namespace {
// A file that keeps what is written to it in memory.
class CBytesFile : public CFile {
public:
    void Write(const void* buffer, UINT count) override {
        m_bytes.append(static_cast<const char*>(buffer), count);
    }
    void Flush() override {}
    void Close() override {}
    void Abort() override {}
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};
} // namespace

CAddressHistory::~CAddressHistory() {
    DeleteAll();
}

CString CAddressHistory::FilePath() {
    return PathJoin(ProgramFolder, "AddressHistory.dat");
}

void CAddressHistory::DeleteAll() {
    for (CRecipientSet* set : m_sets)
        delete set;
    m_sets.RemoveAll();
}

bool CAddressHistory::LoadFromFile() {
    DeleteAll();
    CFile file;
    CFileException error;
    if (!file.Open(FilePath(), CFile::modeRead | CFile::shareExclusive, &error))
        return error.m_cause == CFileException::fileNotFound;
    CArchive ar(&file, CArchive::load, 4096);
    for (;;) {
        auto* set = new CRecipientSet;
        try {
            set->Serialize(ar);
        } catch (const CException&) {
            // End of file or damage: the set being read is dropped, the ones before stay.
            delete set;
            break;
        }
        m_sets.Add(set);
    }
    // Only the newest sets can ever be shown or saved; an older program's
    // longer file is cut to them here.
    while (m_sets.GetSize() > kMaxSets) {
        delete m_sets[0];
        m_sets.RemoveAt(0);
    }
    return true;
}

bool CAddressHistory::SaveToFile() {
    // The sets are stored in memory first and the file replaced in one step (a new file beside
    // it, flushed, renamed over it): a crash, a full disk or a folder without room for the new
    // file leaves the old history whole, never an empty or cut one.
    CBytesFile bytes;
    bool ok = true;
    try {
        CArchive ar(&bytes, CArchive::store, 4096);
        INT_PTR first = m_sets.GetSize() > kMaxSets ? m_sets.GetSize() - kMaxSets : 0;
        for (INT_PTR i = first; i < m_sets.GetSize(); ++i)
            m_sets[i]->Serialize(ar);
        ar.Close();
    } catch (const CException&) {
        ok = false;
    }
    const CString path = FilePath();
    if (ok)
        ok = WriteFileAtomically(path, bytes.Bytes().data(), bytes.Bytes().size(),
                                 kPrivateFileMode) != FALSE;
    if (!ok)
        ReportSaveFailure(kHistoryNotSaved, path);
    DeleteAll();
    return ok;
}

void CAddressHistory::AddSet(CRecipientSet* set) {
    if (!set)
        return;
    if (set->m_pairs.IsEmpty()) {
        delete set;
        return;
    }
    for (INT_PTR i = m_sets.GetSize() - 1; i >= 0; --i) {
        if (*m_sets[i] == *set) {
            delete m_sets[i];
            m_sets.RemoveAt(i);
            break;
        }
    }
    m_sets.Add(set);
}

CRecipientSet* CAddressHistory::GetSet(int index, bool moveToNewest) {
    if (index < 0 || index >= std::min<int>(kMaxSets, GetCount()))
        return nullptr;
    CRecipientSet* set = m_sets[index];
    if (moveToNewest) {
        m_sets.RemoveAt(index);
        m_sets.Add(set);
    }
    return set;
}

void CAddressHistory::RecordMail(const CMapiMail& mail) {
    if (!LoadFromFile())
        return;
    CRecipientSet* sets[3] = {new CRecipientSet, new CRecipientSet, new CRecipientSet};
    for (const CMailRecipient* recipient : mail.Recipients) {
        if (recipient->RecipClass >= 1 && recipient->RecipClass <= 3)
            sets[recipient->RecipClass - 1]->m_pairs.Add(
                CAddressPair(recipient->Name, recipient->Address));
    }
    for (CRecipientSet* set : sets)
        AddSet(set);
    SaveToFile();
}

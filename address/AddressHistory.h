// CAddressHistory: the recipient history in AddressHistory.dat beside the
// program, oldest set first. The list in memory is transient: it is filled by
// LoadFromFile and emptied again by SaveToFile; every change goes load, change, save.
#pragma once

#include "address/RecipientSet.h"

class CMapiMail;

// What the user is told when the history cannot be written.
inline constexpr char kHistoryNotSaved[] = "宛先の履歴を保存できませんでした。";

class CAddressHistory {
public:
    static constexpr int kMaxSets = 20;

    CAddressHistory() = default;
    ~CAddressHistory();
    CAddressHistory(const CAddressHistory&) = delete;
    CAddressHistory& operator=(const CAddressHistory&) = delete;

    // True when the list holds what the file holds (also when there is no file);
    // false when the file exists but cannot be opened. A damaged file keeps the
    // sets read before the damage.
    bool LoadFromFile();
    // Writes the newest 20 sets as one replacement of the file and empties the list, whether
    // or not the file could be written. False when it could not (a full disk, a folder the
    // user may not write, another open holding the file exclusively): the old file is then
    // left whole and the user has been told (once per run).
    bool SaveToFile();
    // Takes ownership. An empty set is deleted; an equal older set is removed,
    // and the set becomes the newest.
    void AddSet(CRecipientSet* set);
    // Null when index is not below min(20, count); moveToNewest moves the set to the end first.
    CRecipientSet* GetSet(int index, bool moveToNewest);
    int GetCount() const { return static_cast<int>(m_sets.GetSize()); }
    // Records the To, CC and BCC recipients of a mail as three sets (BCC newest).
    void RecordMail(const CMapiMail& mail);

    // The file's path: ProgramFolder joined with "AddressHistory.dat".
    static CString FilePath();

private:
    void DeleteAll();
    CTypedPtrArray<CRecipientSet*> m_sets;
};

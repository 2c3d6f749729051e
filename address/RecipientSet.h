// CRecipientSet: the To, CC or BCC recipients of one sent mail, in mail order.
// Serialised as a 4-byte signed pair count followed by name and address strings.
#pragma once

#include "Archive.h"
#include "Collections.h"
#include "address/AddressPair.h"

class CRecipientSet {
public:
    // Equal when the pairs match one by one, byte for byte.
    bool operator==(const CRecipientSet& other) const;
    void Serialize(CArchive& ar);

    CArray<CAddressPair> m_pairs;
};

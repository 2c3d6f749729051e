#include "address/RecipientSet.h"

bool CRecipientSet::operator==(const CRecipientSet& other) const {
    if (m_pairs.GetSize() != other.m_pairs.GetSize())
        return false;
    for (INT_PTR i = 0; i < m_pairs.GetSize(); ++i)
        if (!(m_pairs[i] == other.m_pairs[i]))
            return false;
    return true;
}

void CRecipientSet::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << static_cast<LONG>(m_pairs.GetSize());
        for (const CAddressPair& pair : m_pairs)
            ar << pair.m_name << pair.m_address;
        return;
    }
    LONG count = 0;
    ar >> count;
    // Pairs are added as they are read, so an absurd count in a damaged file
    // ends at the first failed read instead of allocating for it up front.
    for (LONG i = 0; i < count; ++i) {
        CAddressPair pair;
        ar >> pair.m_name >> pair.m_address;
        m_pairs.Add(pair);
    }
}

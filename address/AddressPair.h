// One recipient of a stored set: a display name (may be empty) and an address.
#pragma once

#include "CString.h"

class CAddressPair {
public:
    CAddressPair() = default;
    CAddressPair(const CString& name, const CString& address) : m_name(name), m_address(address) {}
    bool operator==(const CAddressPair& other) const = default;

    CString m_name;
    CString m_address;
};

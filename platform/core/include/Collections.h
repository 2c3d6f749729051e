// The framework's arrays: index-checked, raising CInvalidArgException on a bad
// index. CTypedPtrArray holds pointers it does not own; owners delete them.
#pragma once

#include "CString.h"
#include "Exceptions.h"

#include <vector>

// Shared storage for the array classes below, which add no members. Indexed access goes through
// Check; the methods that may grow the array or take a range test their own arguments.
template <typename T> class CArrayBase {
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    // Sizes are signed, so an empty array gives -1 here and a loop up to this bound does not run.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }
    void SetSize(INT_PTR size) {
        if (size < 0)
            AfxThrowInvalidArgException();
        // Growing adds value-initialised elements (0 for numbers, null for pointers); shrinking
        // drops the tail.
        m_items.resize(static_cast<size_t>(size));
    }
    void RemoveAll() { m_items.clear(); }

    const T& GetAt(INT_PTR i) const { return m_items[Check(i)]; }
    T& ElementAt(INT_PTR i) { return m_items[Check(i)]; }
    void SetAt(INT_PTR i, const T& v) { m_items[Check(i)] = v; }
    const T& operator[](INT_PTR i) const { return GetAt(i); }
    T& operator[](INT_PTR i) { return ElementAt(i); }

    INT_PTR Add(const T& v) {
        m_items.push_back(v);
        return GetSize() - 1;
    }
    // Grows the array when the index lies past its end, as MFC's SetAtGrow does.
    void SetAtGrow(INT_PTR i, const T& v) {
        if (i < 0)
            AfxThrowInvalidArgException();
        if (i >= GetSize())
            m_items.resize(static_cast<size_t>(i) + 1);
        m_items[static_cast<size_t>(i)] = v;
    }
    void InsertAt(INT_PTR i, const T& v, INT_PTR count = 1) {
        if (i < 0 || count < 0)
            AfxThrowInvalidArgException();
        // An index past the end first pads the array up to it: inserting 2 at index 5 of a
        // 3-element array leaves 7, with 3 and 4 value-initialised.
        if (i > GetSize())
            m_items.resize(static_cast<size_t>(i));
        m_items.insert(m_items.begin() + i, static_cast<size_t>(count), v);
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1) {
        // A range that overruns the end throws before anything is removed, rather than being cut
        // short: index 3, count 2 fails on 4 elements.
        if (i < 0 || count < 0 || i + count > GetSize())
            AfxThrowInvalidArgException();
        m_items.erase(m_items.begin() + i, m_items.begin() + i + count);
    }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

protected:
    size_t Check(INT_PTR i) const {
        // The test runs on the signed value, because a negative index cast to size_t would become
        // a huge one.
        if (i < 0 || i >= GetSize())
            AfxThrowInvalidArgException();
        return static_cast<size_t>(i);
    }
    std::vector<T> m_items;
};

class CStringArray : public CArrayBase<CString> {};
class CDWordArray : public CArrayBase<DWORD> {};
class CUIntArray : public CArrayBase<UINT> {};
class CPtrArray : public CArrayBase<void*> {};

template <typename T> class CArray : public CArrayBase<T> {};

// An array of pointers to T; the pointers are not owned.
template <typename TPtr> class CTypedPtrArray : public CArrayBase<TPtr> {};

// The rows or the columns of the table along one axis: the objects by physical
// index, the display order, and two caches rebuilt on demand (the display
// position of each physical index and the start offset of each position), so
// that conversions and offsets stay cheap in tables of many thousands of rows.
#pragma once

#include "Exceptions.h"
#include "table/WyvTableDefs.h"

#include <algorithm>
#include <memory>
#include <vector>

template <typename T> class CWyvTableAxis {
public:
    std::vector<std::unique_ptr<T>> items; // by physical index
    std::vector<DWORD> order;              // physical index at each display position

    int Count() const { return static_cast<int>(items.size()); }

    // Call after any change of the order, of a size or of a hidden bit.
    void Touch() { m_dirty = true; }

    T* Item(int physical) const {
        if (physical < 0 || physical >= Count())
            return nullptr;
        return items[static_cast<size_t>(physical)].get();
    }
    // The physical index at a plain display position; an order entry that points
    // outside the objects is a broken table and raises the invalid-argument error.
    int At(int position) const {
        if (position < 0 || position >= static_cast<int>(order.size()))
            AfxThrowInvalidArgException();
        DWORD physical = order[static_cast<size_t>(position)];
        if (physical >= items.size())
            AfxThrowInvalidArgException();
        return static_cast<int>(physical);
    }
    T* ItemAt(int position) const { return items[static_cast<size_t>(At(position))].get(); }

    int ToPhysical(int index) const {
        if (index == -1)
            return -1;
        if (WyvIsDisplayIndex(index)) {
            int position = WyvDisplayPosition(index);
            return position < Count() ? At(position) : -1;
        }
        return index < Count() ? index : -1;
    }
    int ToDisplay(int index) const {
        if (WyvIsDisplayIndex(index))
            return WyvDisplayPosition(index) < Count() ? index : -1;
        if (index == 0)
            return 0;
        if (index >= Count())
            return -1;
        Rebuild();
        int position = m_position[static_cast<size_t>(index)];
        return position < 0 ? -1 : WyvDisplayIndex(position);
    }
    // The plain display position of an index in either form, or -1.
    int Position(int index) const {
        int display = ToDisplay(index);
        return display == -1 ? -1 : WyvDisplayPosition(display);
    }

    // Sum of the sizes of the positions before `position` (0 .. Count()).
    int Offset(int position) const {
        Rebuild();
        return m_prefix[static_cast<size_t>(std::clamp(position, 0, Count()))];
    }
    int ExtentAt(int position) const { return ItemAt(position)->Extent(); }

    // The first position from `start` on whose end lies beyond `coord`, or -1.
    int PositionFromOffset(int coord, int start) const {
        Rebuild();
        auto first = m_prefix.begin() + 1 + std::clamp(start, 0, Count());
        auto it = std::upper_bound(first, m_prefix.end(), coord);
        if (it == m_prefix.end())
            return -1;
        return static_cast<int>(it - m_prefix.begin()) - 1;
    }

    // Removes every object and the order.
    void Clear() {
        items.clear();
        order.clear();
        Touch();
    }

private:
    void Rebuild() const {
        if (!m_dirty)
            return;
        size_t n = items.size();
        m_position.assign(n, -1);
        m_prefix.assign(n + 1, 0);
        int sum = 0;
        for (size_t p = 0; p < n && p < order.size(); ++p) {
            DWORD physical = order[p];
            if (physical >= n)
                AfxThrowInvalidArgException();
            m_position[physical] = static_cast<int>(p);
            sum += items[physical]->Extent();
            m_prefix[p + 1] = sum;
        }
        m_dirty = false;
    }

    mutable bool m_dirty = true;
    mutable std::vector<int> m_position;
    mutable std::vector<int> m_prefix;
};

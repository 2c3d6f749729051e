// One row of the table: format, state (hidden, selected), caller data, height,
// header cell and the owned cells, one per data column (entry c - 1 holds the
// cell of physical column c).
#pragma once

#include "table/WyvTableCell.h"

#include <memory>
#include <vector>

class CWyvTableRow {
public:
    WYVTABLE_FORMAT m_format;
    BYTE state = 0; // bit 0: hidden, bit 1: selected
    DWORD data = 0;
    int height = 1;
    bool fixed = false;
    CWyvTableCell header;
    std::vector<std::unique_ptr<CWyvTableCell>> cells;

    bool IsHidden() const { return (state & 1) != 0; }
    bool IsSelected() const { return (state & 2) != 0; }
    void SetSelected(bool on) { state = static_cast<BYTE>(on ? (state | 2) : (state & ~2)); }
    int Extent() const { return IsHidden() ? 0 : height; }

    // The cell of physical column nCol (1 and up), or null.
    CWyvTableCell* Cell(int nCol) const {
        if (nCol < 1 || static_cast<size_t>(nCol) > cells.size())
            return nullptr;
        return cells[static_cast<size_t>(nCol - 1)].get();
    }
    // Surplus cells are deleted from the end; missing ones are made with defaults.
    void ResizeCells(int count) {
        size_t n = count < 0 ? 0 : static_cast<size_t>(count);
        while (cells.size() > n)
            cells.pop_back();
        while (cells.size() < n)
            cells.push_back(std::make_unique<CWyvTableCell>());
    }
};

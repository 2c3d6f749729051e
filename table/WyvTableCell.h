// One cell of the table: text with its value type, check state, image number
// and the cell's own format record. Header cells of rows and columns are cells
// too.
#pragma once

#include "CString.h"
#include "table/WyvTableDefs.h"

class CWyvTableCell {
public:
    WYVTABLE_FORMAT m_format;
    BYTE type = WYVTV_TEXT;
    CString text;
    BYTE check = WYVTC_UNCHECKED;
    SHORT image = -1;

    bool HasCheckBox() const { return (m_format.flags & WYVTF_CHECKBOX) != 0; }
};

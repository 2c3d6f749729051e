// One column of the table: its format, width, header cell and the image list
// its cells draw their images from (owned by the caller).
#pragma once

#include "table/WyvTableCell.h"

class CWyvTableColumn {
public:
    WYVTABLE_FORMAT m_format;
    BYTE state = 0; // bit 0: hidden
    DWORD data = 0;
    int width = 1;
    bool fixed = false;
    CWyvTableCell header;
    HIMAGELIST imageList = nullptr;
    int imageWidth = 0;
    int imageHeight = 0;

    bool IsHidden() const { return (state & 1) != 0; }
    // The size along the axis the column lies on; a hidden column takes no room.
    int Extent() const { return IsHidden() ? 0 : width; }
};

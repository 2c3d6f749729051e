/*
 * Tests an attachment name byte by byte and cuts off extensions, leaving the caller's string
 * unchanged.
 */
#include "ui/preview/AttachmentName.h"

bool IsAcceptableAttachmentName(const char* name) {
    if (!name)
        return false;
    // Read as signed char, bytes from 0x80 up could be negative and fail the 0x20 test, rejecting
    // Japanese names.
    const auto* p = reinterpret_cast<const unsigned char*>(name);
    for (; *p; ++p) {
        if (*p < 0x20 || *p == 0x7F || *p == '/' || *p == '\\')
            return false;
        // U+0080..U+009F are encoded as C2 80..C2 9F.
        if (*p == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F)
            return false;
    }
    return true;
}

CString AttachmentNameStem(const CString& name) {
    const int dot = name.ReverseFind('.');
    // "a.tar.gz" gives "a.tar"; ".txt" gives an empty stem.
    return dot < 0 ? name : name.Left(dot);
}

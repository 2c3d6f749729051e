/*
 * Keeps age purely by position: new text goes to the end, so the last element is the newest, and
 * loading and saving pass the array through the profile helpers.
 */
#include "ui/compose/RecentList.h"

#include "settings/ProfileUtil.h"

namespace {
// Entries are read into a 260-character buffer: 259 characters at most.
constexpr int kMaximumEntry = 260;
} // namespace

void CRecentList::LoadFromProfile(const char* file, const char* section) {
    CStringArray read;
    ReadProfileList(section, kMaximumEntry, read, file);
    for (INT_PTR i = 0; i < read.GetSize(); ++i)
        Add(read[i]);
}

void CRecentList::SaveToProfile(const char* file, const char* section) const {
    WriteProfileList(section, *this, file);
}

void CRecentList::AddRecent(const CString& text) {
    if (text.IsEmpty())
        return;
    for (INT_PTR i = GetUpperBound(); i >= 0; --i) {
        if (GetAt(i) == text) {
            RemoveAt(i);
            break;
        }
    }
    Add(text);
}

void CRecentList::MoveToEnd(INT_PTR index) {
    if (index < 0 || index >= GetSize())
        return;
    // The copy must come before RemoveAt: with A, B, C, index 0 gives B, C, A.
    const CString entry = GetAt(index);
    RemoveAt(index);
    Add(entry);
}

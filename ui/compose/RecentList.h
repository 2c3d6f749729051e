// CRecentList: strings the user used, oldest first and newest last, kept in a
// numbered section of the settings file ("1", "2", ...). The compose view keeps
// its body template files and its sent subjects in two of them.
#pragma once

#include "Collections.h"

class CRecentList : public CStringArray {
public:
    // Appends the values of keys "1", "2", ... up to the first empty or missing one.
    void LoadFromProfile(const char* file, const char* section);
    // Rewrites the section with the newest 20 entries; the list itself keeps all.
    void SaveToProfile(const char* file, const char* section) const;
    // Moves an equal entry (the newest one found) to the end, or appends the
    // text; an empty text changes nothing.
    void AddRecent(const CString& text);
    void MoveToEnd(INT_PTR index);
};

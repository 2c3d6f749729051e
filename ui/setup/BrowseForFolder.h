// The shell's folder-selection dialog with the program's defaults: the one
// folder chooser of the program (the settings dialog, saving resized files).
#pragma once

#include "CString.h"

// Shows the dialog with the title (null: "フォルダの選択") and the folder in
// path preselected (none when path is empty); only file-system folders can be chosen. OK: path
// becomes the chosen folder and the result is true; cancel: path is unchanged and the result is
// false.
bool BrowseForFolder(HWND owner, CString& path, const char* title = nullptr);

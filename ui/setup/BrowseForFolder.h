// The shell's folder-selection dialog with the program's defaults.
#pragma once

#include "CString.h"

// Shows the dialog with the title (null: "フォルダの選択") and the folder in
// path preselected. OK: path becomes the chosen folder and the result is true;
// cancel: path is unchanged and the result is false.
bool BrowseForFolder(HWND owner, CString& path, const char* title = nullptr);

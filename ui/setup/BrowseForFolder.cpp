/*
 * Runs the shell's folder chooser modally and turns the chosen item into a path string.
 */
#include "ui/setup/BrowseForFolder.h"

#include "ShellApi.h"
#include "WinUser.h"

namespace {
// Preselects the current folder, if any, as soon as the dialog has initialised.
int PreselectFolder(HWND dialog, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED && data)
        SendMessage(dialog, BFFM_SETSELECTION, TRUE, data);
    return 0;
}
} // namespace

bool BrowseForFolder(HWND owner, CString& path, const char* title) {
    char displayName[MAX_PATH] = {};
    BROWSEINFO info{};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = title ? title : "フォルダの選択";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = PreselectFolder;
    // The callback gets this value as data; it points into path's own text, so path must not
    // change while the dialog is open.
    info.lParam = path.IsEmpty() ? 0 : reinterpret_cast<LPARAM>(path.GetString());
    LPITEMIDLIST chosen = SHBrowseForFolder(&info);
    if (!chosen)
        return false;
    char folder[MAX_PATH] = {};
    bool ok = SHGetPathFromIDList(chosen, folder) != FALSE;
    // The shell allocated the item list, so it is freed here whether or not the conversion
    // succeeded.
    CoTaskMemFree(chosen);
    if (ok)
        path = folder;
    return ok;
}

// Shell services: files dropped on a window, opening documents and folders with
// the desktop, special folders as item lists, display names and icons, and the
// folder-selection dialog.
#pragma once

#include "WinUser.h"

// ---------------------------------------------------------------------------
// Drag and drop of files
// ---------------------------------------------------------------------------
// A window that accepts files gets WM_DROPFILES (wParam = HDROP) for every drop of
// files or folders from the desktop; the receiver releases it with DragFinish.
void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFFFFFF: the number of paths. buffer null: the length of path `index`
// in bytes without the NUL. Otherwise copies the path and returns its length.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
BOOL DragQueryPoint(HDROP drop, LPPOINT point); // client coordinates of the drop
void DragFinish(HDROP drop);
// Makes a drop handle as the desktop would (the layer's own; used when files
// are handed to a window by other means, and by tests).
HDROP CreateDropHandle(const char* const* paths, UINT count, POINT point);

// ---------------------------------------------------------------------------
// Item lists
// ---------------------------------------------------------------------------
// An item list names a shell item: a path or a special folder.
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005 // My Documents: the XDG documents folder
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_DRIVES 0x0011 // My Computer: the file system root
#define CSIDL_APPDATA 0x001A
#define CSIDL_MYPICTURES 0x0027

using HRESULT = LONG;
#define S_OK 0L
#define S_FALSE 1L
#define E_FAIL static_cast<HRESULT>(0x80004005L)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057L)
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST* list);
BOOL SHGetPathFromIDList(LPCITEMIDLIST list, LPSTR path); // path: MAX_PATH bytes
LPITEMIDLIST ILCreateFromPath(LPCSTR path);
void ILFree(LPITEMIDLIST list);
// The shell's allocator: item lists handed out by the shell are freed with it.
void CoTaskMemFree(LPVOID memory);

#define SHGFI_LARGEICON 0x000000000
#define SHGFI_SMALLICON 0x000000001
#define SHGFI_OPENICON 0x000000002
#define SHGFI_PIDL 0x000000008 // path is an LPCITEMIDLIST
#define SHGFI_USEFILEATTRIBUTES 0x000000010
#define SHGFI_ICON 0x000000100
#define SHGFI_DISPLAYNAME 0x000000200
#define SHGFI_TYPENAME 0x000000400
#define SHGFI_ATTRIBUTES 0x000000800
#define SHGFI_SYSICONINDEX 0x000004000
struct SHFILEINFO {
    HICON hIcon; // owned by the caller (DestroyIcon)
    int iIcon;
    DWORD dwAttributes;
    char szDisplayName[MAX_PATH];
    char szTypeName[80];
};
// Non-zero on success. Display names and icons come from the desktop theme.
DWORD_PTR SHGetFileInfo(LPCSTR pathOrList, DWORD fileAttributes, SHFILEINFO* info, UINT infoSize,
                        UINT flags);

// ---------------------------------------------------------------------------
// Opening with the desktop
// ---------------------------------------------------------------------------
#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_CLASSNAME 0x00000001
#define SEE_MASK_IDLIST 0x00000004
#define SEE_MASK_INVOKEIDLIST 0x0000000C
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_NO_UI 0x00000400
#define SEE_MASK_NOASYNC 0x00000100
struct SHELLEXECUTEINFO {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp; // > 32 on success, as on Windows
    void* lpIDList;
    LPCSTR lpClass;
    void* hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};
using LPSHELLEXECUTEINFO = SHELLEXECUTEINFO*;
// The verb "open" (or null) on a document or folder opens it with the desktop's
// default application (xdg-open); on a program file it starts the program.
BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info);
HINSTANCE ShellExecute(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                       int showCmd);
// Lets a test or a special platform see what would be started instead of
// starting it: the handler receives the program and its arguments and returns
// whether the start succeeded. Null restores the real start.
using SHELLLAUNCHPROC = BOOL (*)(LPCSTR program, const char* const* arguments, int count);
void SetShellLaunchHandler(SHELLLAUNCHPROC handler);

// ---------------------------------------------------------------------------
// Folder selection
// ---------------------------------------------------------------------------
using BFFCALLBACK = int (*)(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data);
#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_EDITBOX 0x00000010
#define BIF_VALIDATE 0x00000020
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_SETSELECTION (WM_USER + 102) // wParam TRUE: lParam is a path
#define BFFM_SETSTATUSTEXT (WM_USER + 100)
#define BFFM_ENABLEOK (WM_USER + 101)
struct BROWSEINFO {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;
    LPSTR pszDisplayName; // MAX_PATH bytes: the chosen folder's display name
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn; // gets BFFM_INITIALIZED with the dialog's window
    LPARAM lParam;
    int iImage;
};
using LPBROWSEINFO = BROWSEINFO*;
// Modal; returns the chosen folder's item list (free it with CoTaskMemFree), or
// null on cancel.
LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFO info);

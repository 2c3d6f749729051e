// Shell services: drop handles, item lists for paths and the special folders,
// display names and icons from the desktop theme, opening with the desktop's
// default application, the folder-selection dialog, and the clipboard.
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>

#include <cstring>
#include <set>

#include "GuiInternal.h"

// Provides the Windows shell and clipboard calls on top of Qt and the desktop. Drop handles, item
// lists and memory blocks are recorded in shared tables, which is how later calls recognize the
// values they are given and find what belongs to them. Opening a file goes from ShellExecute
// through ShellExecuteEx to Launch, which uses an installed handler or starts a process. Folder
// selection runs a Qt dialog and returns an item list that the caller frees. Clipboard data can be
// read or set only between OpenClipboard and CloseClipboard.
struct ITEMIDLIST {
    int csidl; // -1 for a plain path
    std::string path;
};

namespace gui {
namespace {

// The order of the paths matters, because DragQueryFile addresses them by index.
struct Drop {
    std::vector<std::string> paths;
    POINT point;
};
std::unordered_map<HDROP, Drop>& Drops() {
    static std::unordered_map<HDROP, Drop> drops;
    return drops;
}
// Holds the address of each list handed out. Lookups compare only the pointer value, so an unknown
// pointer can be rejected without reading through it.
std::set<ITEMIDLIST*>& Lists() {
    static std::set<ITEMIDLIST*> lists;
    return lists;
}
SHELLLAUNCHPROC g_launch = nullptr;

// Lists given to callers are made here so that they are registered; the caller releases them with
// ILFree or CoTaskMemFree.
ITEMIDLIST* NewList(int csidl, std::string path) {
    auto* l = new ITEMIDLIST{csidl, std::move(path)};
    Lists().insert(l);
    return l;
}

QString DisplayName(const ITEMIDLIST* l) {
    if (l->csidl == CSIDL_DRIVES)
        return QString::fromUtf8("コンピュータ");
    QFileInfo fi(QString::fromStdString(l->path));
    // QFileInfo::fileName() is empty for the root directory, so the root needs a name of its own.
    if (fi.isRoot())
        return QStringLiteral("/");
    return fi.fileName();
}

QImage IconFor(const ITEMIDLIST* l, bool small) {
    // Icons are rendered through pixmaps, which need a running Qt application object.
    EnsureApplication();
    QFileIconProvider provider;
    QIcon icon = l->csidl == CSIDL_DRIVES
                     ? provider.icon(QFileIconProvider::Computer)
                     : provider.icon(QFileInfo(QString::fromStdString(l->path)));
    int size = small ? 16 : 32;
    QImage img = icon.pixmap(size, size).toImage();
    // A theme may offer only a smaller picture than requested. It is enlarged with its proportions
    // kept, so a 16 by 12 picture becomes 32 by 24 for a large icon.
    if (!img.isNull() && img.size() != QSize(size, size))
        img = img.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return img;
}

// An installed handler takes the place of process creation entirely, and its result is returned as
// it is.
bool Launch(const QString& program, const QStringList& args) {
    if (g_launch) {
        std::vector<std::string> utf8;
        for (const QString& a : args)
            utf8.push_back(ToUtf8(a));
        // The pointers are collected only after all the strings are in place, because a growing
        // vector moves its strings and would leave earlier pointers dangling. They hold only until
        // this function returns.
        std::vector<const char*> raw;
        for (const auto& a : utf8)
            raw.push_back(a.c_str());
        return g_launch(ToUtf8(program).c_str(), raw.data(), static_cast<int>(raw.size())) != FALSE;
    }
    return QProcess::startDetached(program, args);
}

// Splits a parameter string the way a command line is split (double quotes group).
QStringList SplitParameters(const QString& s) {
    // The parameters -o "my file.txt" become two arguments, -o and my file.txt.
    return QProcess::splitCommand(s);
}

// The open flag belongs to this layer and does not lock the desktop's clipboard. The text block is
// the one last returned by GetClipboardData and is owned here, not by the caller.
struct Clipboard {
    bool open = false;
    HGLOBAL text = nullptr;
};
Clipboard& Clip() {
    static Clipboard c;
    return c;
}

// A block keeps its address until it is freed: its vector is not resized after allocation, and
// adding other blocks to the map does not move it.
std::unordered_map<HGLOBAL, std::vector<char>>& Blocks() {
    static std::unordered_map<HGLOBAL, std::vector<char>> blocks;
    return blocks;
}

} // namespace
} // namespace gui

using namespace gui;

// A null path is stored as an empty string, so the remaining paths keep their indices. The handle
// stays valid until DragFinish.
HDROP CreateDropHandle(const char* const* paths, UINT count, POINT point) {
    HDROP h = reinterpret_cast<HDROP>(NewHandleValue());
    Drop d;
    for (UINT i = 0; i < count; ++i)
        d.paths.emplace_back(paths[i] ? paths[i] : "");
    d.point = point;
    Drops()[h] = std::move(d);
    return h;
}

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    Window* w = W(hwnd);
    if (!w)
        return;
    // The flag, the extended style and the Qt widget are changed together so that they agree on
    // whether drops are accepted.
    w->acceptFiles = accept != FALSE;
    if (accept)
        w->exStyle |= WS_EX_ACCEPTFILES;
    else
        w->exStyle &= ~WS_EX_ACCEPTFILES;
    if (w->client)
        w->client->setAcceptDrops(w->acceptFiles);
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
    auto it = Drops().find(drop);
    if (it == Drops().end())
        return 0;
    const auto& paths = it->second.paths;
    // The index 0xFFFFFFFF asks for the number of files.
    if (index == 0xFFFFFFFF)
        return static_cast<UINT>(paths.size());
    if (index >= paths.size())
        return 0;
    if (!buffer)
        return static_cast<UINT>(paths[index].size());
    return static_cast<UINT>(CopyOut(paths[index], buffer, static_cast<int>(size)));
}

BOOL DragQueryPoint(HDROP drop, LPPOINT point) {
    auto it = Drops().find(drop);
    if (it == Drops().end() || !point)
        return FALSE;
    *point = it->second.point;
    return TRUE;
}

void DragFinish(HDROP drop) {
    Drops().erase(drop);
}

// The output is cleared before the lookup, so it is null after any later failure. A known folder
// that does not exist as a directory gives E_FAIL, and a folder number not handled here gives
// E_INVALIDARG.
HRESULT SHGetSpecialFolderLocation(HWND, int folder, LPITEMIDLIST* list) {
    if (!list)
        return E_INVALIDARG;
    *list = nullptr;
    // Qt builds the application data path from the application's name, so the application object
    // has to exist before the path is requested.
    EnsureApplication();
    switch (folder) {
    case CSIDL_DRIVES:
        *list = NewList(CSIDL_DRIVES, "/");
        return S_OK;
    case CSIDL_DESKTOP: {
        QString p = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        if (!QFileInfo(p).isDir())
            return E_FAIL;
        *list = NewList(folder, ToUtf8(p));
        return S_OK;
    }
    case CSIDL_PERSONAL:
    case CSIDL_MYPICTURES:
    case CSIDL_APPDATA: {
        QString p = QStandardPaths::writableLocation(
            folder == CSIDL_PERSONAL     ? QStandardPaths::DocumentsLocation
            : folder == CSIDL_MYPICTURES ? QStandardPaths::PicturesLocation
                                         : QStandardPaths::AppDataLocation);
        if (p.isEmpty() || !QFileInfo(p).isDir())
            return E_FAIL;
        *list = NewList(folder, ToUtf8(p));
        return S_OK;
    }
    }
    return E_INVALIDARG;
}

// The caller's buffer must have room for MAX_PATH bytes, since no size is passed in.
BOOL SHGetPathFromIDList(LPCITEMIDLIST list, LPSTR path) {
    if (!list || !path || !Lists().count(const_cast<ITEMIDLIST*>(list)))
        return FALSE;
    CopyOut(list->path, path, MAX_PATH);
    return TRUE;
}

// Only an existing path gets a list. It is stored as given, so a relative path still depends on
// the current directory when it is used later.
LPITEMIDLIST ILCreateFromPath(LPCSTR path) {
    if (!path || !QFileInfo::exists(QString::fromUtf8(path)))
        return nullptr;
    return NewList(-1, path);
}

void ILFree(LPITEMIDLIST list) {
    CoTaskMemFree(list);
}

void CoTaskMemFree(LPVOID memory) {
    auto* l = static_cast<ITEMIDLIST*>(memory);
    // Item lists come from new and must be deleted; other memory passed here must come from
    // malloc. Removal from the table tells the two apart and also ends the list's registration. A
    // null pointer is not in the table and reaches free, which ignores it.
    if (Lists().erase(l)) {
        delete l;
        return;
    }
    std::free(memory);
}

DWORD_PTR SHGetFileInfo(LPCSTR pathOrList, DWORD, SHFILEINFO* info, UINT, UINT flags) {
    if (!pathOrList || !info)
        return 0;
    ITEMIDLIST temp{-1, {}};
    const ITEMIDLIST* l;
    // With SHGFI_PIDL the first argument is really an item list and must be a registered one.
    // Otherwise a temporary list wraps the path, so that the code below handles both cases alike.
    if (flags & SHGFI_PIDL) {
        l = reinterpret_cast<const ITEMIDLIST*>(pathOrList);
        if (!Lists().count(const_cast<ITEMIDLIST*>(l)))
            return 0;
    } else {
        temp.path = pathOrList;
        // SHGFI_USEFILEATTRIBUTES lets a caller ask about a name that need not exist on disk.
        if (!(flags & SHGFI_USEFILEATTRIBUTES) && !QFileInfo::exists(QString::fromUtf8(pathOrList)))
            return 0;
        l = &temp;
    }
    *info = SHFILEINFO{};
    if (flags & SHGFI_DISPLAYNAME)
        CopyOut(ToUtf8(DisplayName(l)), info->szDisplayName, MAX_PATH);
    if (flags & SHGFI_ICON) {
        QImage img = IconFor(l, (flags & SHGFI_SMALLICON) != 0);
        // Each call creates a new icon handle, unlike the shared icons returned by
        // FindIconResource.
        info->hIcon = img.isNull() ? nullptr : NewIcon(img);
    }
    if (flags & SHGFI_TYPENAME)
        CopyOut(QFileInfo(QString::fromStdString(l->path)).isDir() ? "フォルダ" : "ファイル",
                info->szTypeName, 80);
    return 1;
}

BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info) {
    if (!info)
        return FALSE;
    // The failure code is set first, so every later early return leaves it in place. Callers
    // follow the Windows convention that a value above 32 means success, hence 2 for failure and
    // 42 for success.
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(2)); // SE_ERR_FNF
    std::string verb = info->lpVerb ? info->lpVerb : "open";
    // A missing verb counts as open; verbs other than open and explore fail before the target is
    // looked at.
    if (verb != "open" && verb != "explore")
        return FALSE;
    QString target;
    if ((info->fMask & SEE_MASK_IDLIST) && info->lpIDList) {
        auto* l = static_cast<ITEMIDLIST*>(info->lpIDList);
        if (!Lists().count(l))
            return FALSE;
        target = QString::fromStdString(l->path);
    } else if (info->lpFile) {
        target = QString::fromUtf8(info->lpFile);
        // A file name in double quotes names the file between them, as on Windows.
        if (target.size() >= 2 && target.startsWith(QLatin1Char('"')) &&
            target.endsWith(QLatin1Char('"')))
            target = target.mid(1, target.size() - 2);
    }
    if (target.isEmpty())
        return FALSE;
    QFileInfo fi(target);
    bool ok;
    // Folders usually carry the execute permission too, so isFile() is needed to keep them from
    // being started as programs.
    if (fi.isFile() && fi.isExecutable()) {
        // A program starts with its parameters; documents and folders open with
        // the desktop's default application.
        QStringList args = info->lpParameters
                               ? SplitParameters(QString::fromUtf8(info->lpParameters))
                               : QStringList();
        ok = Launch(target, args);
    } else if (fi.exists() || target.contains(QLatin1String("://"))) {
        ok = Launch(QStringLiteral("xdg-open"), {target});
    } else {
        ok = false;
    }
    if (ok)
        info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(42));
    return ok ? TRUE : FALSE;
}

HINSTANCE ShellExecute(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                       int showCmd) {
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.hwnd = hwnd;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = directory;
    info.nShow = showCmd;
    // The return value can be ignored, because hInstApp already tells success from failure.
    ShellExecuteEx(&info);
    return info.hInstApp;
}

// Passing null removes the handler, and Launch goes back to starting processes itself.
void SetShellLaunchHandler(SHELLLAUNCHPROC handler) {
    g_launch = handler;
}

// ----- folder selection ----------------------------------------------------------

namespace {
// Points to the dialog now open, which is a local variable of SHBrowseForFolder, and is null when
// there is none.
QFileDialog* g_browse = nullptr;

LRESULT BrowseProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == BFFM_SETSELECTION && g_browse && lParam) {
        // A nonzero wParam means that lParam is a path string; zero means that it is an item list.
        QString path = wParam ? QString::fromUtf8(reinterpret_cast<LPCSTR>(lParam))
                              : QString::fromStdString(reinterpret_cast<ITEMIDLIST*>(lParam)->path);
        QFileInfo fi(path);
        // A selection that is not an existing directory leaves the dialog unchanged, though the
        // message still counts as handled.
        if (fi.isDir()) {
            g_browse->setDirectory(fi.absoluteFilePath());
            g_browse->selectFile(fi.absoluteFilePath());
        }
        return TRUE;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
} // namespace

LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFO info) {
    if (!info)
        return nullptr;
    EnsureApplication();
    // The window class is registered once and serves all later calls.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = BrowseProc;
        wc.lpszClassName = "QsBrowseForFolder";
        RegisterClass(&wc);
        registered = true;
    }
    QFileDialog dialog(OwnerWidget(info->hwndOwner));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setWindowTitle(info->lpszTitle ? QString::fromUtf8(info->lpszTitle)
                                          : QString::fromUtf8("フォルダの参照"));
    if (info->pidlRoot)
        dialog.setDirectory(QString::fromStdString(info->pidlRoot->path));
    // A window of the layer stands for the dialog, so that the callback can
    // send it BFFM_SETSELECTION as on Windows.
    HWND stand = CreateWindowEx(0, "QsBrowseForFolder", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                nullptr, nullptr);
    // The previous dialog is remembered so that a folder selection opened from within another one
    // gives control back to the outer dialog.
    QFileDialog* saved = g_browse;
    g_browse = &dialog;
    // The callback runs before the dialog is shown, so a folder it selects in answer to
    // BFFM_INITIALIZED is already set when the user sees the dialog.
    if (info->lpfn)
        info->lpfn(stand, BFFM_INITIALIZED, 0, info->lParam);
    int result = RunToolkitDialog(dialog, info->hwndOwner, MSGF_DIALOGBOX);
    // This has to happen before the function returns, or BrowseProc could reach a dialog that no
    // longer exists.
    g_browse = saved;
    DestroyWindow(stand);
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return nullptr;
    QString chosen = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    ITEMIDLIST* l = NewList(-1, ToUtf8(chosen));
    if (info->pszDisplayName)
        CopyOut(ToUtf8(DisplayName(l)), info->pszDisplayName, MAX_PATH);
    return l;
}

// ----- clipboard -----------------------------------------------------------------

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
    HGLOBAL h = reinterpret_cast<HGLOBAL>(NewHandleValue());
    // At least one byte is allocated, so GlobalLock returns a usable pointer even for a request of
    // 0, and GlobalSize then reports 1. The block is zeroed whatever the flags say.
    Blocks()[h] = std::vector<char>(std::max<size_t>(bytes, 1), 0);
    (void)flags;
    return h;
}
LPVOID GlobalLock(HGLOBAL mem) {
    auto it = Blocks().find(mem);
    return it == Blocks().end() ? nullptr : it->second.data();
}
// Blocks never move, so no lock count is kept; the result only says whether the handle is known.
BOOL GlobalUnlock(HGLOBAL mem) {
    return Blocks().count(mem) ? TRUE : FALSE;
}
size_t GlobalSize(HGLOBAL mem) {
    auto it = Blocks().find(mem);
    return it == Blocks().end() ? 0 : it->second.size();
}
// As on Windows, null means success, and an unknown handle is returned unchanged.
HGLOBAL GlobalFree(HGLOBAL mem) {
    return Blocks().erase(mem) ? nullptr : mem;
}

// A second call fails until CloseClipboard, even when it comes from the same window.
BOOL OpenClipboard(HWND) {
    EnsureApplication();
    if (Clip().open)
        return FALSE;
    Clip().open = true;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!Clip().open)
        return FALSE;
    Clip().open = false;
    // The block from GetClipboardData ends here, so a caller that needs the text longer must copy
    // it before closing.
    if (Clip().text) {
        GlobalFree(Clip().text);
        Clip().text = nullptr;
    }
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!Clip().open)
        return FALSE;
    QGuiApplication::clipboard()->clear();
    return TRUE;
}

HANDLE GetClipboardData(UINT format) {
    if (!Clip().open || (format != CF_TEXT && format != CF_UNICODETEXT))
        return nullptr;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return nullptr;
    std::string text = ToUtf8(data->text());
    // Each call replaces the previous block, so a handle from an earlier call is no longer valid.
    if (Clip().text)
        GlobalFree(Clip().text);
    // The extra byte holds the terminator: the text abc takes 4 bytes.
    Clip().text = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(Clip().text), text.c_str(), text.size() + 1);
    return Clip().text;
}

// On success the block is consumed, and the returned handle only signals success and must not be
// locked or freed. On failure the caller still owns the block.
HANDLE SetClipboardData(UINT format, HANDLE data) {
    if (!Clip().open || format != CF_TEXT || !GlobalLock(data))
        return nullptr;
    const char* text = static_cast<const char*>(GlobalLock(data));
    // The length stops at the end of the block, so text without a terminator is not read past it.
    // Qt takes its own copy, which is why the block can be freed right afterwards.
    QGuiApplication::clipboard()->setText(
        QString::fromUtf8(text, static_cast<int>(strnlen(text, GlobalSize(data)))));
    GlobalFree(data);
    return data;
}

// This can be asked without opening the clipboard, for example to enable a Paste command.
BOOL IsClipboardFormatAvailable(UINT format) {
    EnsureApplication();
    if (format != CF_TEXT && format != CF_UNICODETEXT)
        return FALSE;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText() ? TRUE : FALSE;
}

#include "app/QuillsnapApp.h"

#include "DocTemplate.h"
#include "MessageMapEntries.h"
#include "WinBase.h"
#include "WinReg.h"
#include "app/AboutDlg.h"
#include "app/MailerCommand.h"
#include "app/OpenWith.h"
#include "app/ProgramWindows.h"
#include "doc/QuillsnapDoc.h"
#include "photo/IK5Library.h"
#include "res/DialogsSetup.h"
#include "res/ProgramResources.h"
#include "res/Resource.h"
#include "settings/PathUtil.h"
#include "settings/ProfileUtil.h"
#include "ui/adding/ResizeingDialog.h"
#include "ui/addressbook/AddressBookDialog.h"
#include "ui/common/ImageDrawing.h"
#include "ui/common/UiMessages.h"
#include "ui/frame/MainFrame.h"
#include "ui/setup/SetupDialog.h"
#include "ui/thumbnail/ThumbnailView.h"

namespace {

HHOOK MouseHook = nullptr;
HHOOK KeyboardHook = nullptr;

// The designed message, and a line on what a Linux user can do about it.
constexpr const char* kNoMapiMessage =
    "MAPI対応のメールソフトがインストールされていません。\n"
    "メールソフトをインストールして既定のメールソフトに設定するか、"
    "~/.config/quillsnap/mail.ini に sendmail 互換のプログラムを設定してください。";
constexpr const char* kMailerFailedMessage = "メーラーの起動が出来ません。";
// The private folder (lock, "Open with" socket, temporary photos) cannot be had.
constexpr const char* kNoPrivateFolderMessage =
    "作業用フォルダ %s を使用できないため、Quillsnap を起動できません。";
constexpr const char* kStandInFolderMessage =
    "作業用フォルダ %s は他のユーザーが使用しているため、別のフォルダで起動します。\n"
    "このため、続けて起動した Quillsnap は、起動中の Quillsnap に写真を渡せません。";

HWND MainWindowHandle() {
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

bool IsMouseButtonPress(WPARAM message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        return true;
    default:
        return false;
    }
}

} // namespace

MESSAGE_MAP(CQuillsnapApp, CWinApp){
    On::Command<&CQuillsnapApp::OnAppAbout>(ID_APP_ABOUT),
    On::Command<&CQuillsnapApp::OnOpenMyComputer>(ID_OPEN_MY_COMPUTER),
    On::Command<&CQuillsnapApp::OnSetup>(ID_SETUP),
    On::Command<&CQuillsnapApp::OnStartMailer>(ID_START_MAILER),
};

CQuillsnapApp::CQuillsnapApp() : CWinApp("Quillsnap") {}

bool IsSimpleMapiAvailable() {
    if (GetProfileInt("MAIL", "MAPI", 0) == 0)
        return false;
    char found[MAX_PATH * 4] = {};
    return SearchPath(nullptr, "MAPI32.DLL", nullptr, sizeof found, found, nullptr) > 0;
}

BOOL CQuillsnapApp::InitInstance() {
    RegisterProgramResources();
    RegisterPhotoDialogs();
    RegisterAddressBookDialogs();
    RegisterSetupDialogResources();
    ConnectProgramWindows();
    InitCommonControls();

    // Photos and folders the file manager gave us ("Open with").
    const std::vector<CString> openWith = OpenWith::PathsFromArguments(m_argc, m_argv);

    m_mutex = CreateMutex(nullptr, FALSE, "Quillsnap");
    if (!m_mutex) {
        const CString folder = GetPrivateFolder();
        CString text;
        text.Format(kNoPrivateFolderMessage,
                    (folder.IsEmpty() ? UsualPrivateFolder() : folder).GetString());
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // Another copy runs, or is still starting: it takes our photos, and we end silently.
        // Should it end before it listens, this copy runs in its place.
        if (openWith.empty() || OpenWith::HandToRunningCopy(openWith, m_mutex) ||
            WaitForSingleObject(m_mutex, 0) != WAIT_OBJECT_0)
            return FALSE;
    }
    WaitForSingleObject(m_mutex, INFINITE);
    m_ownsMutex = true;
    if (PrivateFolderIsStandIn()) {
        // The usual private folder is someone else's: this copy has one of its own, where a
        // second copy cannot find it. Said once, at start.
        CString text;
        text.Format(kStandInFolderMessage, UsualPrivateFolder().GetString());
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    }

    if (!IsSimpleMapiAvailable()) {
        AfxMessageBox(kNoMapiMessage, MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    if (!CWinApp::InitInstance())
        return FALSE;

    // The folder of the program's own files: the program folder of a portable install, else
    // the user's configuration folder.
    ProgramFolder = GetUserFilesFolder(GetProgramFolder());
    if (ProgramFolder.IsEmpty())
        ProgramFolder = GetProgramFolder();
    IniFilePath = PathJoin(ProgramFolder, "Quillsnap.ini");
    // A settings or history file that cannot be written is said once, not dropped silently.
    SetSaveFailureHandler([](const char* text) { AfxMessageBox(text, MB_OK | MB_ICONWARNING); });
    InstallHooks();
    LoadIK5Library(); // missing libraries only make photo operations fail
    ConnectImageDrawing();

    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CQuillsnapDoc),
                                          RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CThumbnailView)));
    // Always a new mail: paths on the command line are photos to add, not a document to open.
    CCommandLineInfo commandLine;
    if (!ProcessShellCommand(commandLine))
        return FALSE;

    m_pMainWnd->SendMessage(WM_MAINFRAME_APPLYSETTINGS, 0, 0);
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();

    auto* frame = static_cast<CFrameWnd*>(m_pMainWnd);
    OpenWith::ReceiveFromOtherCopies(frame);
    SetSessionEndWindow(frame->GetSafeHwnd());
    OpenWith::AddLater(openWith);
    return TRUE;
}

int CQuillsnapApp::ExitInstance() {
    SetSessionEndWindow(nullptr);
    OpenWith::StopReceiving();
    RemoveHooks();
    DisconnectImageDrawing();
    FreeIK5Library();
    if (m_mutex) {
        if (m_ownsMutex)
            ReleaseMutex(m_mutex);
        CloseHandle(m_mutex);
        m_mutex = nullptr;
        m_ownsMutex = false;
    }
    return CWinApp::ExitInstance();
}

void CQuillsnapApp::InstallHooks() {
    if (!MouseHook)
        MouseHook = SetWindowsHookEx(WH_MOUSE, &MouseHookProc, nullptr, GetCurrentThreadId());
    if (!KeyboardHook)
        KeyboardHook =
            SetWindowsHookEx(WH_KEYBOARD, &KeyboardHookProc, nullptr, GetCurrentThreadId());
}

void CQuillsnapApp::RemoveHooks() {
    if (MouseHook) {
        UnhookWindowsHookEx(MouseHook);
        MouseHook = nullptr;
    }
    if (KeyboardHook) {
        UnhookWindowsHookEx(KeyboardHook);
        KeyboardHook = nullptr;
    }
}

bool CQuillsnapApp::HooksInstalled() {
    return MouseHook != nullptr && KeyboardHook != nullptr;
}

LRESULT CQuillsnapApp::MouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && IsMouseButtonPress(wParam)) {
        if (HWND main = MainWindowHandle()) {
            const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
            const WPARAM target = reinterpret_cast<WPARAM>(info ? info->hwnd : nullptr);
            if (::SendMessage(main, WM_MAINFRAME_CLOSECANDIDATES, target, 0) != 0)
                return 1; // the press closed the list and is not delivered
        }
    }
    return CallNextHookEx(MouseHook, code, wParam, lParam);
}

LRESULT CQuillsnapApp::KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && wParam == VK_MENU) {
        if (HWND main = MainWindowHandle())
            ::SendMessage(main, WM_MAINFRAME_CLOSECANDIDATES, 0, 0);
    }
    return CallNextHookEx(KeyboardHook, code, wParam, lParam);
}

void CQuillsnapApp::OnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}

void CQuillsnapApp::OnOpenMyComputer() {
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &list)) || !list)
        return;
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_IDLIST;
    info.lpVerb = "open";
    info.lpIDList = list;
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteEx(&info);
    CoTaskMemFree(list);
}

void CQuillsnapApp::OnSetup() {
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    auto* doc = frame ? dynamic_cast<CQuillsnapDoc*>(frame->GetActiveDocument()) : nullptr;
    if (!doc)
        return;
    CSetupDialog dialog(doc->Settings, frame);
    if (dialog.DoModal() != IDOK)
        return;
    // The dialog has posted the request to reapply the settings to the bars;
    // the layout and the views follow now.
    frame->SyncClientLayout();
    doc->UpdateAllViews(nullptr, CQuillsnapDoc::HINT_SETTINGS);
}

void CQuillsnapApp::OnStartMailer() {
    char command[260] = {};
    bool started = false;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, "mailto\\shell\\open\\command", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        DWORD type = 0;
        DWORD size = sizeof command;
        const LSTATUS status =
            RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(command), &size);
        RegCloseKey(key);
        if (status == ERROR_SUCCESS) {
            command[sizeof command - 1] = '\0';
            const CString program = MailerProgramFromCommand(command);
            started = reinterpret_cast<INT_PTR>(ShellExecute(nullptr, nullptr, program, nullptr,
                                                             nullptr, SW_SHOWNORMAL)) > 32;
        }
    }
    if (!started)
        AfxMessageBox(kMailerFailedMessage, MB_OK | MB_ICONWARNING);
}

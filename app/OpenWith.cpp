#include "app/OpenWith.h"

#include "FrameWnd.h"
#include "WinBase.h"
#include "doc/QuillsnapDoc.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace OpenWith {

namespace {

// How long a second copy waits for the running one to listen and to take its paths, and how
// often it knocks meanwhile.
constexpr DWORD kHandOverTimeout = 5000;
constexpr int kRetryInterval = 50;
constexpr const char* kReceiverClass = "QuillsnapOpenWith";

// Queued paths are looked at again this often while a modal dialog keeps them waiting.
constexpr UINT kRetryTimer = 1;
constexpr UINT kRetryMilliseconds = 100;
constexpr UINT kAddQueuedMessage = WM_APP + 1;

HWND g_receiver = nullptr;
// The main window, by handle: it may be gone (closed) while paths still wait.
HWND g_frame = nullptr;
// Paths handed over and not added yet.
std::vector<CString> g_queued;

bool IsFlag(const char* arg) {
    // The framework's rule: '-' starts a flag, and so does a short '/x' with no second '/'.
    if (arg[0] == '-')
        return true;
    return arg[0] == '/' && arg[1] != '\0' && std::strchr(arg + 1, '/') == nullptr &&
           std::strlen(arg) <= 3;
}

// Adds the queued paths to the document, unless a modal dialog is open (the frame is disabled):
// then they are looked at again a little later.
void AddQueued() {
    auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(g_frame));
    if (g_queued.empty() || !frame || !::IsWindow(g_frame)) {
        KillTimer(g_receiver, kRetryTimer);
        return;
    }
    if (!::IsWindowEnabled(g_frame)) {
        SetTimer(g_receiver, kRetryTimer, kRetryMilliseconds, nullptr);
        return;
    }
    KillTimer(g_receiver, kRetryTimer);
    auto* doc = dynamic_cast<CQuillsnapDoc*>(frame->GetActiveDocument());
    if (!doc)
        return;
    CStringArray paths;
    for (const CString& path : g_queued)
        paths.Add(path);
    g_queued.clear();
    doc->AddPaths(paths);
}

LRESULT ReceiverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!data || data->dwData != kCopyDataPaths || !g_frame)
            return 0;
        return AddLater(Unpack(data->lpData, data->cbData)) ? 1 : 0;
    }
    case WM_TIMER:
        if (wParam == kRetryTimer)
            AddQueued();
        return 0;
    case kAddQueuedMessage:
        AddQueued();
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

std::vector<CString> PathsFromArguments(int argc, char** argv) {
    std::vector<CString> paths;
    CString current;
    if (char* cwd = ::getcwd(nullptr, 0)) {
        current = cwd;
        std::free(cwd);
    }
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg || !*arg || IsFlag(arg))
            continue;
        CString path(arg);
        if (path[0] != '/' && !current.IsEmpty())
            path = current + "/" + path;
        paths.push_back(path);
    }
    return paths;
}

std::string Pack(const std::vector<CString>& paths) {
    std::string block;
    for (const CString& path : paths) {
        block += path.GetString();
        block += '\0';
    }
    return block;
}

std::vector<CString> Unpack(const void* data, size_t size) {
    std::vector<CString> paths;
    const char* p = static_cast<const char*>(data);
    size_t start = 0;
    for (size_t i = 0; p && i < size; ++i) {
        if (p[i] != '\0')
            continue;
        if (i > start)
            paths.emplace_back(std::string(p + start, i - start).c_str());
        start = i + 1;
    }
    return paths;
}

bool AddLater(const std::vector<CString>& paths) {
    if (paths.empty() || !g_receiver)
        return false;
    g_queued.insert(g_queued.end(), paths.begin(), paths.end());
    // Posted: a hand-over arrives inside whatever the user-interface thread is doing.
    return ::PostMessage(g_receiver, kAddQueuedMessage, 0, 0) != FALSE;
}

bool ReceiveFromOtherCopies(CFrameWnd* frame) {
    g_frame = frame ? frame->GetSafeHwnd() : nullptr;
    if (!g_receiver) {
        WNDCLASS wc{};
        wc.lpfnWndProc = ReceiverProc;
        wc.lpszClassName = kReceiverClass;
        RegisterClass(&wc);
        g_receiver = CreateWindowEx(0, kReceiverClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    nullptr, nullptr);
    }
    return g_receiver && RegisterInstanceWindow(kInstanceName, g_receiver);
}

void StopReceiving() {
    UnregisterInstanceWindow(kInstanceName);
    g_queued.clear();
    if (g_receiver)
        DestroyWindow(g_receiver);
    g_receiver = nullptr;
    g_frame = nullptr;
}

bool HandToRunningCopy(const std::vector<CString>& paths, HANDLE runningLock) {
    const std::string block = Pack(paths);
    COPYDATASTRUCT data{};
    data.dwData = kCopyDataPaths;
    data.cbData = static_cast<DWORD>(block.size());
    data.lpData = const_cast<char*>(block.data());
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandOverTimeout);
    for (;;) {
        LRESULT taken = 0;
        if (SendCopyDataToInstance(kInstanceName, &data, kHandOverTimeout, &taken))
            return taken != 0;
        // Nobody listens yet: the running copy is still starting, or has just ended.
        if (runningLock && WaitForSingleObject(runningLock, 0) == WAIT_OBJECT_0)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryInterval));
    }
}

} // namespace OpenWith

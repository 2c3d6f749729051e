#include "app/OpenWith.h"

#include "Document.h"
#include "FrameWnd.h"
#include "ShellApi.h"
#include "WinBase.h"
#include "ui/thumbnail/ThumbnailView.h"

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

HWND g_receiver = nullptr;
CFrameWnd* g_frame = nullptr;

bool IsFlag(const char* arg) {
    // The framework's rule: '-' starts a flag, and so does a short '/x' with no second '/'.
    if (arg[0] == '-')
        return true;
    return arg[0] == '/' && arg[1] != '\0' && std::strchr(arg + 1, '/') == nullptr &&
           std::strlen(arg) <= 3;
}

LRESULT ReceiverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!data || data->dwData != kCopyDataPaths || !g_frame)
            return 0;
        return DropOnView(g_frame, Unpack(data->lpData, data->cbData)) ? 1 : 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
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

bool DropOnView(CFrameWnd* frame, const std::vector<CString>& paths) {
    if (!frame || paths.empty() || !::IsWindowEnabled(frame->GetSafeHwnd()))
        return false;
    CDocument* doc = frame->GetActiveDocument();
    if (!doc)
        return false;
    CThumbnailView* target = nullptr;
    for (CView* view : doc->GetViews()) {
        auto* thumbnails = dynamic_cast<CThumbnailView*>(view);
        if (thumbnails && ::IsWindowVisible(thumbnails->GetSafeHwnd()))
            target = thumbnails;
    }
    if (!target)
        return false;
    std::vector<const char*> names;
    for (const CString& path : paths)
        names.push_back(path.GetString());
    HDROP drop = CreateDropHandle(names.data(), static_cast<UINT>(names.size()), POINT{0, 0});
    if (!drop)
        return false;
    if (!::PostMessage(target->GetSafeHwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) {
        DragFinish(drop);
        return false;
    }
    return true;
}

bool ReceiveFromOtherCopies(CFrameWnd* frame) {
    g_frame = frame;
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

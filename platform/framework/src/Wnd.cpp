/*
 * Ties window handles to CWnd objects and routes messages to them. A permanent map holds the
 * attached objects, and a temporary one holds the wrappers that FromHandle makes on demand. During
 * creation a hook attaches the object, so that AfxWndProc can find it and pass messages through
 * WindowProc and OnWndMsg to the class's message map. What no handler takes goes to the window's
 * earlier procedure or the system default. Commands and notifications are offered to the sending
 * control first and then to OnCmdMsg. After WM_NCDESTROY the object detaches, and PostNcDestroy
 * may delete it.
 */
#include "Wnd.h"

#include "CmdUI.h"
#include "FrameWnd.h"
#include "MessageMapEntries.h"
#include "WinApp.h"

#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

MESSAGE_MAP(CWnd, CCmdTarget){};

namespace {

// Windows with an object attached for their whole life.
std::unordered_map<HWND, CWnd*>& PermanentMap() {
    // Made on first use, so it does not matter in which order global objects are constructed.
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}
// Wrappers made on request for windows without an object.
std::unordered_map<HWND, std::unique_ptr<CWnd>>& TemporaryMap() {
    // The map owns the wrappers. A pointer to one ends at DeleteTempMap, or when an object is
    // attached to the same window.
    static std::unordered_map<HWND, std::unique_ptr<CWnd>> map;
    return map;
}

// The messages being handled, innermost last, for Default().
std::vector<MSG>& CurrentMessages() {
    // A stack is needed because handling one message often sends another.
    static std::vector<MSG> stack;
    return stack;
}

// The object to attach to the next window created on this thread.
CWnd* g_pWndInit = nullptr;
HHOOK g_hCbtHook = nullptr;

LRESULT CreationHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && g_pWndInit != nullptr) {
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        CWnd* pWnd = g_pWndInit;
        // Cleared before the object is attached: PreSubclassWindow may create further windows,
        // which must not take the same object.
        g_pWndInit = nullptr;
        pWnd->SubclassWindow(hWnd);
    }
    return CallNextHookEx(g_hCbtHook, code, wParam, lParam);
}

} // namespace

void AfxHookWindowCreate(CWnd* pWnd) {
    // The hook is installed once and stays. While g_pWndInit is null it just passes calls on.
    if (g_hCbtHook == nullptr)
        g_hCbtHook = SetWindowsHookEx(WH_CBT, &CreationHook, nullptr, GetCurrentThreadId());
    g_pWndInit = pWnd;
}

// Returns true when the hook has taken the object, which means that a window did begin to exist.
// The hook itself stays installed.
bool AfxUnhookWindowCreate() {
    bool unused = g_pWndInit != nullptr;
    g_pWndInit = nullptr;
    return !unused;
}

LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == nullptr)
        return ::DefWindowProc(hWnd, message, wParam, lParam);
    return AfxCallWndProc(pWnd, hWnd, message, wParam, lParam);
}

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& stack = CurrentMessages();
    MSG msg{};
    msg.hwnd = hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    stack.push_back(msg);
    // A handler may destroy the window and so delete pWnd. The test further down therefore only
    // compares the pointer with the map entry before using it.
    LRESULT result = pWnd->WindowProc(message, wParam, lParam);
    stack.pop_back();
    // After the last message the object lets go of the window; PostNcDestroy
    // may delete the object.
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd)
        pWnd->OnNcDestroy();
    return result;
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    // Entries are not removed, so a returned name stays valid for later window creation.
    static std::unordered_map<std::string, std::unique_ptr<std::string>> names;
    char buffer[128];
    // The name is made from all four arguments: equal arguments share one class, and different
    // ones get a class of their own.
    std::snprintf(buffer, sizeof buffer, "Afx:%x:%p:%p:%p", nClassStyle,
                  static_cast<void*>(hCursor), static_cast<void*>(hbrBackground),
                  static_cast<void*>(hIcon));
    auto it = names.find(buffer);
    if (it != names.end())
        return it->second->c_str();
    auto name = std::make_unique<std::string>(buffer);
    WNDCLASS wc{};
    wc.style = nClassStyle;
    wc.lpfnWndProc = &AfxWndProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = name->c_str();
    RegisterClass(&wc);
    return names.emplace(buffer, std::move(name)).first->second->c_str();
}

CString AfxLoadString(UINT nID) {
    return CString(FindStringResource(nID));
}

CWnd::~CWnd() {
    // Temporary wrappers are not in the permanent map, so their end leaves the window alone. In
    // this destructor virtual calls reach CWnd's own versions, so a derived PostNcDestroy with
    // "delete this" does not run a second time.
    if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    if (hWnd == nullptr)
        return nullptr;
    auto& map = PermanentMap();
    auto it = map.find(hWnd);
    return it == map.end() ? nullptr : it->second;
}

// Gives null only for a null handle. A wrapper made here lasts until the next DeleteTempMap, which
// idle time calls, so use the pointer at once and do not store it.
CWnd* CWnd::FromHandle(HWND hWnd) {
    if (hWnd == nullptr)
        return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd))
        return p;
    auto& map = TemporaryMap();
    auto it = map.find(hWnd);
    if (it != map.end())
        return it->second.get();
    auto wnd = std::make_unique<CWnd>();
    wnd->m_hWnd = hWnd;
    return map.emplace(hWnd, std::move(wnd)).first->second.get();
}

void CWnd::DeleteTempMap() {
    // A wrapper does not own its window; with the handle cleared its destructor has nothing to
    // destroy.
    for (auto& [h, wnd] : TemporaryMap())
        wnd->m_hWnd = nullptr;
    TemporaryMap().clear();
}

void CWnd::AttachWindow(HWND hWnd) {
    m_hWnd = hWnd;
    PermanentMap()[hWnd] = this;
    // A temporary wrapper made earlier for this window would shadow nothing, but drop it.
    auto& temp = TemporaryMap();
    auto it = temp.find(hWnd);
    if (it != temp.end()) {
        it->second->m_hWnd = nullptr;
        temp.erase(it);
    }
}

BOOL CWnd::Attach(HWND hWnd) {
    // An object holds one window at a time, so an attached object must be detached first.
    if (hWnd == nullptr || m_hWnd != nullptr)
        return FALSE;
    AttachWindow(hWnd);
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    if (hWnd != nullptr) {
        auto& map = PermanentMap();
        auto it = map.find(hWnd);
        // The entry may belong to another object for the same window, which must stay attached.
        if (it != map.end() && it->second == this)
            map.erase(it);
    }
    m_hWnd = nullptr;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd))
        return FALSE;
    auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hWnd, GWLP_WNDPROC));
    // Windows of classes made by AfxRegisterWndClass already use AfxWndProc, so m_pfnSuper stays
    // null and DefWindowProc uses the system default. Other windows, such as system controls, have
    // their own procedure saved here and called for what the object does not handle.
    if (current != &AfxWndProc) {
        m_pfnSuper = current;
        ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    }
    // The handle is attached by now, so an override can use the window.
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    HWND hWnd = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return hWnd != nullptr && SubclassWindow(hWnd);
}

HWND CWnd::UnsubclassWindow() {
    // The old procedure must be put back before Detach clears m_hWnd.
    if (m_pfnSuper != nullptr) {
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = nullptr;
    }
    return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (cs.lpszClass == nullptr)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam) {
    // The arguments are gathered in one structure so that PreCreateWindow can change them before
    // the window is made.
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = GetModuleHandle(nullptr);
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        // A failure also ends in PostNcDestroy, so an object that deletes itself there is not
        // leaked. After FALSE the caller must not assume that such an object still exists.
        PostNcDestroy();
        return FALSE;
    }
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName,
                                 static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                 cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // Must follow creation on success and failure alike: an object left waiting would be attached
    // to the next window created on this thread.
    bool attached = AfxUnhookWindowCreate();
    if (hWnd == nullptr) {
        // A window that existed (its WM_CREATE failed) has had its WM_NCDESTROY,
        // which may have deleted this object; one that never existed ends here.
        if (!attached)
            PostNcDestroy();
        return FALSE;
    }
    // Attaches the object in case the hook has not done so.
    if (m_hWnd == nullptr)
        SubclassWindow(hWnd);
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    // The edges become a size, so left 10 and right 110 give a width of 100. A child's id travels
    // in the menu argument.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID,
                    pContext);
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr)
        return FALSE;
    // The object lets go of the window at its WM_NCDESTROY, and may be deleted
    // then: nothing here touches it afterwards.
    return ::DestroyWindow(m_hWnd);
}

void CWnd::OnNcDestroy() {
    CWinApp* pApp = AfxGetApp();
    // Losing the main window ends the program: the quit message makes PumpMessage return FALSE,
    // and Run goes to ExitInstance.
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
        pApp->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    if (m_pfnSuper != nullptr) {
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = nullptr;
    }
    Detach();
    // Has to come last, since an override may delete the object.
    PostNcDestroy();
}

BOOL CWnd::PreTranslateDialogInput(MSG* pMsg) {
    // Mouse and other messages are left for normal dispatch.
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    // The enclosing frames are asked first, innermost to outermost, so their accelerators win over
    // dialog keys such as Tab and Enter.
    for (CFrameWnd* frame = GetParentFrame(); frame != nullptr; frame = frame->GetParentFrame())
        if (frame->PreTranslateMessage(pMsg))
            return TRUE;
    return ::IsDialogMessage(m_hWnd, pMsg);
}

// Null when no message is being handled. The pointer refers into the stack, so it must not be kept
// across a call that may send another message.
const MSG* CWnd::GetCurrentMessage() {
    auto& stack = CurrentMessages();
    return stack.empty() ? nullptr : &stack.back();
}

LRESULT CWnd::Default() {
    // Uses the message as it arrived; changes a handler made to its own parameters have no effect
    // here.
    const MSG* msg = GetCurrentMessage();
    if (msg == nullptr)
        return 0;
    return DefWindowProc(msg->message, msg->wParam, msg->lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper != nullptr)
        return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *pResult = 1;
            return TRUE;
        }
        // FALSE lets WindowProc go on to the default procedure.
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
        LRESULT result = 0;
        if (nmhdr != nullptr && nmhdr->hwndFrom != nullptr && OnNotify(wParam, lParam, &result)) {
            *pResult = result;
            return TRUE;
        }
        return FALSE;
    }
    const MessageMap* map = GetMessageMap();
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // The control may choose its own colours first.
        CWnd* pChild = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
        // lParam names the window whose colours are wanted. For WM_CTLCOLORDLG that is the dialog
        // itself, which must not be asked as its own child.
        if (pChild != nullptr && pChild != this &&
            pChild->OnChildNotify(message, wParam, lParam, pResult))
            return TRUE;
        if (const MessageEntry* e = FindEntry(map, MessageKind::CtlColor, message, 0, 0)) {
            MessageCall call{message, wParam, lParam};
            e->thunk(this, call);
            *pResult = call.result;
            return TRUE;
        }
        return FALSE;
    }
    const MessageEntry* e = FindEntry(map, MessageKind::Window, message, 0, 0);
    if (e == nullptr)
        return FALSE;
    MessageCall call{message, wParam, lParam};
    // A handler can decline by returning FALSE, and the message then goes to the default procedure
    // although an entry was found.
    BOOL handled = e->thunk(this, call);
    *pResult = call.result;
    return handled;
}

namespace {

// Asks the update handlers whether a menu or accelerator command is enabled now.
class CTestCmdUI : public CCmdUI {
public:
    // Starts as TRUE, so a command without an update handler counts as enabled.
    BOOL m_bEnabled = TRUE;
    void Enable(BOOL bOn) override {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR) override {}
};

} // namespace

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    if (hWndCtrl == nullptr) {
        // Menus and accelerators: a command its update handler disables is dropped.
        CTestCmdUI state;
        state.m_nID = nID;
        // An accelerator can arrive without its menu having been opened, so the state is asked for
        // at this moment.
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        if (!state.m_bEnabled)
            return TRUE;
        // The high word is 0 for a menu and 1 for an accelerator. Both become CN_COMMAND, so one
        // map entry serves both.
        nCode = CN_COMMAND;
    } else if (::GetParent(hWndCtrl) == m_hWnd) {
        // Only a direct child reflects: a bar passing on its control's
        // notification has offered it to the control already.
        CWnd* pChild = FromHandlePermanent(hWndCtrl);
        if (pChild != nullptr && pChild != this &&
            pChild->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
    // As in OnCommand, only a direct child with a permanent object is offered its own
    // notification.
    CWnd* pChild =
        ::GetParent(nmhdr->hwndFrom) == m_hWnd ? FromHandlePermanent(nmhdr->hwndFrom) : nullptr;
    if (pChild != nullptr && pChild != this && pChild->OnChildNotify(WM_NOTIFY, 0, lParam, pResult))
        return TRUE;
    AFX_NOTIFY notify{pResult, nmhdr};
    // The code goes in the low word and WM_NOTIFY in the high word. WM_COMMAND codes have a high
    // word of 0, so the two kinds cannot be mixed up.
    return OnCmdMsg(static_cast<UINT>(nmhdr->idFrom),
                    static_cast<int>(MAKELONG(static_cast<WORD>(nmhdr->code), WM_NOTIFY)), &notify,
                    nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Lets a control handle a message that it caused at its parent. The entries have kinds of their
// own, apart from those for messages sent to the control itself, and FALSE leaves the message to
// the parent.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const MessageMap* map = GetMessageMap();
    const MessageEntry* e = nullptr;
    MessageCall call{message, wParam, lParam};
    if (message == WM_COMMAND) {
        // The control itself is the sender, so the entry is found by the notification code and no
        // id is needed.
        e = FindEntry(map, MessageKind::ReflectedCommand, 0, HIWORD(wParam), 0);
    } else if (message == WM_NOTIFY) {
        auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
        e = FindEntry(map, MessageKind::ReflectedNotify, 0, nmhdr->code, 0);
    } else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        e = FindEntry(map, MessageKind::ReflectedCtlColor, 0, 0, 0);
    }
    if (e == nullptr)
        return FALSE;
    BOOL handled = e->thunk(this, call);
    // OnCommand passes a null pResult, because it has no result to hand back.
    if (handled && pResult != nullptr)
        *pResult = call.result;
    return handled;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

CFrameWnd* CWnd::GetParentFrame() const {
    if (m_hWnd == nullptr)
        return nullptr;
    for (HWND h = ::GetParent(m_hWnd); h != nullptr; h = ::GetParent(h)) {
        CWnd* p = FromHandlePermanent(h);
        if (p != nullptr && p->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(p);
        // For a window without WS_CHILD, GetParent may give its owner, which does not enclose it,
        // so the search ends here.
        if ((::GetWindowLong(h, GWL_STYLE) & WS_CHILD) == 0)
            break;
    }
    return nullptr;
}

CWnd* CWnd::GetTopLevelParent() const {
    HWND h = m_hWnd;
    while (h != nullptr && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD) != 0)
        h = ::GetParent(h);
    return FromHandle(h);
}

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const {
    // All direct children are checked before the second loop goes deeper, so a direct child wins
    // over a nested one with the same id.
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(h) == nID) {
            CWnd* p = bOnlyPerm ? FromHandlePermanent(h) : FromHandle(h);
            if (p != nullptr)
                return p;
        }
    }
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
        // The recursion needs an object, so an empty CWnd borrows the handle. It is cleared again
        // before the destructor runs.
        CWnd tmp;
        tmp.m_hWnd = h;
        CWnd* p = tmp.GetDescendantWindow(nID, bOnlyPerm);
        tmp.m_hWnd = nullptr;
        if (p != nullptr)
            return p;
    }
    return nullptr;
}

void CWnd::SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                    BOOL bDeep, BOOL bOnlyPerm) {
    for (HWND h = ::GetWindow(hWnd, GW_CHILD); h != nullptr;) {
        // Fetched before the message is sent, because its handler may destroy this window.
        HWND next = ::GetWindow(h, GW_HWNDNEXT);
        if (bOnlyPerm) {
            if (CWnd* p = FromHandlePermanent(h))
                AfxCallWndProc(p, h, message, wParam, lParam);
        } else {
            ::SendMessage(h, message, wParam, lParam);
        }
        // The window may be gone by now; if so, its children are skipped.
        if (bDeep && ::IsWindow(h))
            SendMessageToDescendants(h, message, wParam, lParam, bDeep, bOnlyPerm);
        h = next;
    }
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                                    BOOL bOnlyPerm) {
    SendMessageToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    DWORD style = GetStyle();
    // A bit named in both arguments ends up set, since adding comes after removing.
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    // FALSE means that there was nothing to change.
    if (style == newStyle)
        return FALSE;
    ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(newStyle));
    if (nFlags != 0)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    DWORD style = GetExStyle();
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle)
        return FALSE;
    ::SetWindowLong(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(newStyle));
    if (nFlags != 0)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

void CWnd::GetWindowText(CString& text) const {
    int length = GetWindowTextLength();
    // One more character than the text, for the closing zero. The resize below then cuts the
    // buffer to what was really copied, or to nothing when the call failed.
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    int got = GetWindowText(buffer.data(), length + 1);
    buffer.resize(static_cast<size_t>(got > 0 ? got : 0));
    text = CString(std::move(buffer));
}

void CWnd::GetDlgItemText(int nID, CString& text) const {
    CWnd* pItem = GetDlgItem(nID);
    if (pItem != nullptr)
        pItem->GetWindowText(text);
    else
        text.Empty();
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    CRect area;
    // A child window is centred on its parent, even when another window is passed in. Other
    // windows use the alternate or else their owner, and the work area when that one is missing or
    // hidden.
    HWND hCenter = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    if ((GetStyle() & WS_CHILD) != 0)
        hCenter = ::GetParent(m_hWnd);
    if (hCenter != nullptr && ::IsWindowVisible(hCenter)) {
        ::GetWindowRect(hCenter, &area);
    } else {
        ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    }
    CRect rect;
    GetWindowRect(&rect);
    // For an area from 100 to 900 and a window 300 wide, x is 100 + (800 - 300) / 2 = 350.
    int x = area.left + (area.Width() - rect.Width()) / 2;
    int y = area.top + (area.Height() - rect.Height()) / 2;
    if ((GetStyle() & WS_CHILD) != 0) {
        // So far the position is in screen coordinates, but a child is placed relative to its
        // parent's client area.
        CPoint p(x, y);
        ::ScreenToClient(::GetParent(m_hWnd), &p);
        x = p.x, y = p.y;
    }
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) {
    CString title;
    if (caption == nullptr) {
        if (CWinApp* pApp = AfxGetApp())
            title = pApp->m_pszAppName;
        caption = title;
    }
    return ::MessageBox(m_hWnd, text, caption, type);
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) const {
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, bar, info);
}

int CWnd::GetScrollLimit(int bar) const {
    SCROLLINFO info{};
    if (!GetScrollInfo(bar, &info, SIF_RANGE | SIF_PAGE))
        return 0;
    // A range of 0 to 99 with a page of 10 ends at 99 - 9 = 90. Without a page the limit is nMax,
    // and a page larger than the range gives nMin.
    int limit = info.nMax - (info.nPage > 0 ? static_cast<int>(info.nPage) - 1 : 0);
    return limit > info.nMin ? limit : info.nMin;
}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL) {
    // A control of a dialog bar stands for the command of its id: its update
    // handler may enable it. Controls without a handler are left alone, since
    // they are ordinary controls the owner manages itself.
    class CControlCmdUI : public CCmdUI {
    public:
        void Enable(BOOL bOn) override {
            m_bEnableChanged = TRUE;
            // A disabled window gets no keyboard input, so the focus moves to the parent before
            // the control is disabled.
            if (m_pOther != nullptr && !bOn && ::GetFocus() == m_pOther->m_hWnd)
                ::SetFocus(::GetParent(m_pOther->m_hWnd));
            if (m_pOther != nullptr)
                ::EnableWindow(m_pOther->m_hWnd, bOn);
        }
        void SetCheck(int nCheck) override {
            if (m_pOther != nullptr)
                ::SendMessage(m_pOther->m_hWnd, BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
        }
        void SetText(LPCTSTR text) override {
            if (m_pOther != nullptr)
                ::SetWindowText(m_pOther->m_hWnd, text);
        }
    };
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
        int id = ::GetDlgCtrlID(h);
        // Such ids do not stand for a command; static texts often have -1.
        if (id <= 0 || id >= 0xFFFF)
            continue;
        CControlCmdUI state;
        state.m_nID = static_cast<UINT>(id);
        // Borrows the handle for this one update, so no wrapper is added to the temporary map. It
        // is cleared before tmp ends.
        CWnd tmp;
        tmp.m_hWnd = h;
        state.m_pOther = &tmp;
        // Only commands with an update handler change; controls keep their state otherwise.
        AFX_CMDHANDLERINFO info{};
        if (pTarget->OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, &info))
            state.DoUpdate(pTarget, FALSE);
        tmp.m_hWnd = nullptr;
    }
}

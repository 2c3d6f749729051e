// The one path every message takes: sending, posting, the queue with its
// Windows retrieval order, the thread hooks, timers, translation, dispatch and
// the trace switch.
#include <QAbstractEventDispatcher>
#include <QBasicTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimerEvent>

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "GuiInternal.h"
#include "MessageNames.h"
#include "WinBase.h"

namespace gui {

namespace {

// One entry per window procedure now running, pushed by CallProc and popped when it returns. It
// ties a running message to the Qt event it came from, which CurrentEvent and ReplayCurrentEvent
// look up. A sent message has no event, so both pointers are empty for it.
struct Frame {
    HWND hwnd;
    UINT msg;
    std::shared_ptr<QEvent> event;
    QPointer<QWidget> target;
};

struct Hook {
    HHOOK handle;
    int type;
    HOOKPROC proc;
};

// One Win32 timer backed by a Qt timer. Expiry only sets due, so several expiries before the
// program retrieves messages collapse into a single WM_TIMER.
struct Timer {
    HWND hwnd;
    UINT_PTR id;
    TIMERPROC proc;
    int qtId;
    bool due;
};

class TimerHost : public QObject {
public:
    void timerEvent(QTimerEvent* e) override;
};

struct State {
    std::deque<QueuedMessage> queue;
    std::vector<Frame> stack;
    std::vector<Hook> hooks; // newest first within each type
    std::vector<Timer> timers;
    TimerHost* timerHost = nullptr;
    bool quitPending = false;
    int quitCode = 0;
    DWORD lastTime = 0;
    POINT lastPos{};
    // Serial number stamped into MSG::lPrivate of input messages. It starts at 1 because a zero
    // lPrivate marks messages that have no Qt event behind them.
    DWORD nextPrivate = 1;
    // Recently retrieved input messages, so that TranslateMessage and
    // DispatchMessage find the event a message came from.
    std::deque<QueuedMessage> retrieved;
    // Three states: -1 means the environment has not been read yet, 0 is off, 1 is on.
    int trace = -1;
    // Number of SendMessage calls in progress. Dispatched messages do not count, which is how
    // InSendMessage tells the two apart.
    int sendDepth = 0;
};

State& S() {
    static State s;
    return s;
}

bool IsMouseMessage(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
           (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}
bool IsKeyMessage(UINT m) {
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

// The window filter also accepts descendants of the given window. A range of 0 to 0 means no
// range; otherwise both ends are inclusive.
bool Matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
    if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd))
        return false;
    if ((lo || hi) && (m.message < lo || m.message > hi))
        return false;
    return true;
}

// Ends a WaitForMoreEvents in progress so that GetMessage looks at the queue again. Without a
// dispatcher there is no wait to end.
void Wake() {
    if (auto* d = QAbstractEventDispatcher::instance())
        d->wakeUp();
}

// Calls just the newest hook of the type; older ones run only if that hook passes the call on
// through CallNextHookEx. Returning straight from the call means the loop never resumes, so a hook
// may remove itself while it runs. With no hook the answer is 0, which callers read as "carry on".
LRESULT RunHooks(int type, int code, WPARAM wParam, LPARAM lParam) {
    for (const Hook& h : S().hooks)
        if (h.type == type)
            return h.proc(code, wParam, lParam);
    return 0;
}

} // namespace

// Never calls the timer procedure itself. It marks the timer due, TakeMessage later turns that
// into WM_TIMER, and DispatchMessage makes the call from the program's own loop.
void TimerHost::timerEvent(QTimerEvent* e) {
    for (Timer& t : S().timers)
        if (t.qtId == e->timerId()) {
            t.due = true;
            return;
        }
}

void SetMessageTraceFlag(bool on) {
    S().trace = on ? 1 : 0;
}

void Trace(const char* what, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    if (s.trace < 0) {
        const char* env = std::getenv("QS_TRACE_MESSAGES");
        // Unset, empty or starting with '0' counts as off. The result is stored, so later changes
        // to the environment have no effect; SetMessageTraceFlag still does.
        s.trace = env && *env && *env != '0' ? 1 : 0;
    }
    if (!s.trace)
        return;
    const char* name = GetMessageName(msg);
    char number[16];
    if (!name) {
        std::snprintf(number, sizeof number, "0x%04X", msg);
        name = number;
    }
    // The width given to the empty string indents by two spaces per running window procedure, so a
    // message sent from within another appears nested beneath it.
    std::fprintf(stderr, "[msg] %*s%-8s %p %-20s %#zx %#zx\n", 2 * static_cast<int>(s.stack.size()),
                 "", what, static_cast<void*>(hwnd), name, static_cast<size_t>(wParam),
                 static_cast<size_t>(lParam));
}

DWORD MessageTime() {
    return S().lastTime;
}

int DispatchDepth() {
    return static_cast<int>(S().stack.size());
}

// Shared last step of SendMessage and DispatchMessage. A null from means the message was sent, so
// its frame carries no event.
LRESULT CallProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam, const QueuedMessage* from) {
    State& s = S();
    // Handle and procedure are copied first because the procedure may destroy its own window; w is
    // not touched after the call.
    HWND h = w->handle;
    WNDPROC proc = w->proc;
    if (!proc)
        return 0;
    Trace(from ? "dispatch" : "send", h, msg, wParam, lParam);
    s.stack.push_back(Frame{h, msg, from ? from->event : nullptr, from ? from->target : nullptr});
    // Popping in a destructor keeps the stack balanced when the procedure leaves by an exception
    // too.
    struct Pop {
        ~Pop() { S().stack.pop_back(); }
    } pop;
    return proc(h, msg, wParam, lParam);
}

std::shared_ptr<QEvent> CurrentEvent(HWND hwnd, UINT msg) {
    State& s = S();
    // Searches from the innermost call outwards, so when the same message is nested for one window
    // the most recent one answers.
    for (auto it = s.stack.rbegin(); it != s.stack.rend(); ++it)
        if (it->hwnd == hwnd && it->msg == msg)
            return it->event;
    return nullptr;
}

// Entry point for messages made from Qt events. The input flag set here is what makes TakeMessage
// run the hooks, click activation and cursor handling, and then remember the message in retrieved.
void QueueInput(const MSG& msg, std::shared_ptr<QEvent> event, QWidget* target) {
    State& s = S();
    QueuedMessage q;
    q.msg = msg;
    q.target = target;
    q.msg.time = static_cast<DWORD>(GetTickCount());
    q.msg.lPrivate = s.nextPrivate++;
    q.event = std::move(event);
    q.input = true;
    // Mouse moves are coalesced: a newer move replaces a waiting one.
    if (msg.message == WM_MOUSEMOVE && !s.queue.empty()) {
        QueuedMessage& last = s.queue.back();
        // Only the very last entry may be replaced. With a click queued between two moves, both
        // moves stay, so the order of moves and clicks is kept.
        if (last.input && last.msg.message == WM_MOUSEMOVE && last.msg.hwnd == msg.hwnd) {
            last = q;
            return;
        }
    }
    Trace("queue", msg.hwnd, msg.message, msg.wParam, msg.lParam);
    s.queue.push_back(std::move(q));
    Wake();
}

// Hands the event behind a running message to the widget's native handling. Returns false if no
// such message is running, if it was sent rather than dispatched from input, or if the widget has
// since been destroyed.
bool ReplayCurrentEvent(HWND hwnd, UINT msg) {
    State& s = S();
    for (auto it = s.stack.rbegin(); it != s.stack.rend(); ++it) {
        if (it->hwnd != hwnd || it->msg != msg)
            continue;
        if (!it->event || !it->target)
            return false;
        // Moving the event out of the frame allows one replay per frame: a second request during
        // the delivery finds it empty and gets false.
        std::shared_ptr<QEvent> e = std::move(it->event);
        QPointer<QWidget> target = it->target;
        e->setAccepted(true);
        DeliverNative(target, e.get());
        return true;
    }
    return false;
}

// Puts a message ahead of everything waiting. It does not set the input flag, so the hooks are not
// asked about it.
void QueueFront(const MSG& msg) {
    QueuedMessage q;
    q.msg = msg;
    q.msg.time = static_cast<DWORD>(GetTickCount());
    S().queue.push_front(q);
}

// The due flag goes with the entry, so an expired but unretrieved timer yields no WM_TIMER for
// this window.
void RemoveTimers(HWND hwnd) {
    State& s = S();
    for (auto it = s.timers.begin(); it != s.timers.end();) {
        if (it->hwnd == hwnd) {
            if (s.timerHost)
                s.timerHost->killTimer(it->qtId);
            it = s.timers.erase(it);
        } else {
            ++it;
        }
    }
}

void RemoveWindowMessages(HWND hwnd) {
    State& s = S();
    for (auto it = s.queue.begin(); it != s.queue.end();)
        it = it->msg.hwnd == hwnd ? s.queue.erase(it) : it + 1;
}

// Asks the window under the mouse for its cursor before the program receives the mouse message.
// While the mouse is captured, WM_SETCURSOR is not sent.
static void SendSetCursor(const MSG& m) {
    if (CaptureWindow() || !W(m.hwnd))
        return;
    WORD hit = HTCLIENT;
    if (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK)
        hit = static_cast<WORD>(m.wParam);
    UINT mouseMsg = m.message;
    // The non-client messages run parallel to the client ones, so shifting by the base converts
    // them: WM_NCLBUTTONDOWN, 0x00A1, becomes 0x00A1 - 0x00A0 + 0x0200 = 0x0201, WM_LBUTTONDOWN.
    if (mouseMsg >= WM_NCMOUSEMOVE && mouseMsg <= WM_NCMBUTTONDBLCLK)
        mouseMsg = mouseMsg - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
    extern HWND g_cursorWindow;
    // Saved and restored rather than cleared, because handling WM_SETCURSOR can lead to another
    // call of this function.
    HWND saved = g_cursorWindow;
    g_cursorWindow = m.hwnd;
    SendMessage(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd),
                MAKELPARAM(hit, static_cast<WORD>(mouseMsg)));
    g_cursorWindow = saved;
}

// The input hooks see a message when it leaves the queue; a non-zero answer
// swallows it.
static bool Swallowed(const MSG& m) {
    if (IsMouseMessage(m.message)) {
        MOUSEHOOKSTRUCT mh{m.pt, m.hwnd, HTCLIENT, 0};
        // Non-client mouse messages carry their hit-test code in wParam; client ones carry key
        // state there, so they keep HTCLIENT.
        if (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK)
            mh.wHitTestCode = static_cast<UINT>(m.wParam);
        return RunHooks(WH_MOUSE, HC_ACTION, m.message, reinterpret_cast<LPARAM>(&mh)) != 0;
    }
    if (IsKeyMessage(m.message))
        return RunHooks(WH_KEYBOARD, HC_ACTION, m.wParam, m.lParam) != 0;
    return false;
}

static bool IsButtonDown(UINT m) {
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN ||
           m == WM_NCLBUTTONDOWN || m == WM_NCRBUTTONDOWN || m == WM_NCMBUTTONDOWN;
}

// Click activation: a button press on a child window, or on a top-level window
// that is not active, first asks the window with WM_MOUSEACTIVATE (its default
// handling asks the parent chain). MA_ACTIVATE activates the top-level window;
// the *ANDEAT answers swallow the press. True when the press is eaten.
static bool MouseActivationEats(const MSG& m) {
    if (!IsButtonDown(m.message) || CaptureWindow() || !W(m.hwnd))
        return false;
    HWND top = GetAncestor(m.hwnd, GA_ROOT);
    const bool child = top != m.hwnd;
    // A press on the already active top-level window itself needs no question. A press on a child
    // is asked about even when its top-level window is active.
    if (!child && GetActiveWindow() == top)
        return false;
    WORD hit = HTCLIENT;
    UINT mouseMsg = m.message;
    if (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK) {
        hit = static_cast<WORD>(m.wParam);
        mouseMsg = m.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
    }
    LRESULT answer = SendMessage(m.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                 MAKELPARAM(hit, static_cast<WORD>(mouseMsg)));
    // Answering may have destroyed the top-level window or activated it already, so both are
    // checked again after the send.
    if ((answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) && W(top) &&
        GetActiveWindow() != top && !(W(top)->exStyle & WS_EX_NOACTIVATE))
        SetActiveWindow(top);
    return answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
}

// Finds the next window that needs WM_PAINT, parents before their children. Meeting an invisible
// window skips its whole subtree. Windows marked control are never returned, but their children
// are still searched.
static HWND PaintTarget(HWND filter) {
    for (HWND t : TopLevelWindows()) {
        std::vector<HWND> stack{t};
        while (!stack.empty()) {
            HWND h = stack.back();
            stack.pop_back();
            Window* w = W(h);
            if (!w || !(w->style & WS_VISIBLE))
                continue;
            if ((!w->updateRegion.isEmpty() || w->internalPaint) && !w->control &&
                (!filter || h == filter || IsChild(filter, h)))
                return h;
            // Pushed in reverse so that the first child is popped, and therefore painted, first.
            for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
                stack.push_back(*it);
        }
    }
    return nullptr;
}

// Retrieves one message without waiting, in the order queue, quit, paint, timer. The last three
// are made up on the spot from state, so they appear only when no queued message matches. Hooks,
// activation and cursor handling run only on removal; a peek leaves them for later.
static bool TakeMessage(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    State& s = S();
    for (auto it = s.queue.begin(); it != s.queue.end();) {
        // The window died after the message was queued. Messages with a null window belong to the
        // thread and are kept.
        if (it->msg.hwnd && !W(it->msg.hwnd)) {
            it = s.queue.erase(it);
            continue;
        }
        if (!Matches(it->msg, filter, lo, hi)) {
            ++it;
            continue;
        }
        if (!remove) {
            *out = it->msg;
            return true;
        }
        // Taken out of the queue before any hook or window is called, since those calls can post,
        // remove or retrieve messages themselves.
        QueuedMessage q = std::move(*it);
        s.queue.erase(it);
        if (q.input) {
            if (Swallowed(q.msg)) {
                Trace("swallow", q.msg.hwnd, q.msg.message, q.msg.wParam, q.msg.lParam);
                // The calls above may have changed the queue and invalidated the iterator, so the
                // scan starts over.
                it = s.queue.begin();
                continue;
            }
            if (MouseActivationEats(q.msg)) {
                Trace("eaten", q.msg.hwnd, q.msg.message, q.msg.wParam, q.msg.lParam);
                it = s.queue.begin();
                continue;
            }
            if (IsMouseMessage(q.msg.message))
                SendSetCursor(q.msg);
            s.retrieved.push_back(q);
            // Keeps the latest 16 input messages. An older one can no longer be linked to its
            // event, and TranslateMessage then derives its text from the virtual key.
            while (s.retrieved.size() > 16)
                s.retrieved.pop_front();
        }
        // Set only for messages removed from the queue. Quit, paint and timer messages reuse
        // lastPos and leave both values alone.
        s.lastTime = q.msg.time;
        s.lastPos = q.msg.pt;
        *out = q.msg;
        return true;
    }
    // A retrieval limited to one window does not see the quit. The flag stays set until WM_QUIT is
    // removed, so peeking can report it repeatedly.
    if (s.quitPending && !filter && (!(lo || hi) || (WM_QUIT >= lo && WM_QUIT <= hi))) {
        *out = MSG{nullptr,
                   WM_QUIT,
                   static_cast<WPARAM>(s.quitCode),
                   0,
                   static_cast<DWORD>(GetTickCount()),
                   s.lastPos,
                   0};
        if (remove)
            s.quitPending = false;
        return true;
    }
    if (!(lo || hi) || (WM_PAINT >= lo && WM_PAINT <= hi)) {
        // Nothing is consumed here even when remove is set: WM_PAINT keeps coming until the
        // window's update state is cleared, at the latest by DispatchMessage.
        if (HWND p = PaintTarget(filter)) {
            *out = MSG{p, WM_PAINT, 0, 0, static_cast<DWORD>(GetTickCount()), s.lastPos, 0};
            return true;
        }
    }
    if (!(lo || hi) || (WM_TIMER >= lo && WM_TIMER <= hi)) {
        for (Timer& t : s.timers) {
            if (!t.due || (filter && t.hwnd != filter && !IsChild(filter, t.hwnd)))
                continue;
            *out = MSG{t.hwnd,
                       WM_TIMER,
                       t.id,
                       reinterpret_cast<LPARAM>(t.proc),
                       static_cast<DWORD>(GetTickCount()),
                       s.lastPos,
                       0};
            if (remove)
                t.due = false;
            return true;
        }
    }
    return false;
}

// Lets the toolkit deliver its events; they are new input even when this loop
// runs inside the native delivery of an earlier event.
static void PumpToolkit(QEventLoop::ProcessEventsFlags flags) {
    NativeDeliveryPause pause;
    QCoreApplication::processEvents(flags);
}

static void Housekeeping() {
    // Objects are freed only when no window procedure is on the stack, because a running one may
    // still be using them.
    if (DispatchDepth() == 0) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReleaseGraveyard();
    }
}

// Nested loop for modal states. Each message goes first to the message-filter hooks, then to the
// caller's filter, and is translated and dispatched only if neither takes it. Returns true once
// done() holds, false if a quit arrived.
bool RunModalLoop(const std::function<bool()>& done, int filterCode,
                  const std::function<bool(MSG&)>& filter) {
    MSG msg{};
    while (!done()) {
        BOOL r = GetMessage(&msg, nullptr, 0, 0);
        if (r <= 0) {
            // GetMessage consumed the quit, so it is raised again with the same exit code for the
            // enclosing loop to end too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (CallMsgFilter(&msg, filterCode))
            continue;
        if (filter && filter(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

} // namespace gui

using namespace gui;

void SetMessageTrace(BOOL on) {
    SetMessageTraceFlag(on != FALSE);
}

// Calls the window procedure directly, bypassing the queue, and returns its answer. An unknown
// window gives 0.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    bool hasCallHook = false;
    for (const auto& h : S().hooks)
        hasCallHook = hasCallHook || h.type == WH_CALLWNDPROC;
    if (hasCallHook) {
        CWPSTRUCT cwp{lParam, wParam, msg, hwnd};
        RunHooks(WH_CALLWNDPROC, HC_ACTION, 0, reinterpret_cast<LPARAM>(&cwp));
        // The hook may have destroyed the window, so the pointer is looked up again. The hook's
        // answer is ignored: it can watch the message but not stop it.
        w = W(hwnd);
        if (!w)
            return 0;
    }
    ++S().sendDepth;
    struct Dec {
        ~Dec() { --S().sendDepth; }
    } dec;
    return CallProc(w, msg, wParam, lParam, nullptr);
}

// Runs synchronously like SendMessage, discards the answer and reports TRUE even when the window
// does not exist.
BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    SendMessage(hwnd, msg, wParam, lParam);
    return TRUE;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !W(hwnd))
        return FALSE;
    EnsureApplication();
    Trace("post", hwnd, msg, wParam, lParam);
    QueuedMessage q;
    q.msg = MSG{hwnd, msg, wParam, lParam, static_cast<DWORD>(GetTickCount()), S().lastPos, 0};
    S().queue.push_back(q);
    Wake();
    return TRUE;
}

// The thread id is ignored. The message is queued with a null window, so the program's loop has to
// recognise it itself.
BOOL PostThreadMessage(DWORD, UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostMessage(nullptr, msg, wParam, lParam);
}

// Sets a flag instead of queueing a message, so everything already in the queue is retrieved
// before WM_QUIT. A second call before that replaces the exit code.
void PostQuitMessage(int exitCode) {
    S().quitPending = true;
    S().quitCode = exitCode;
    Wake();
}

// Blocks until a matching message exists. Returns FALSE for WM_QUIT, TRUE for others and -1 for a
// null msg, so a loop testing only for non-zero would continue on -1.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg)
        return -1;
    EnsureApplication();
    for (;;) {
        Housekeeping();
        if (TakeMessage(msg, hwnd, filterMin, filterMax, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        PumpToolkit(QEventLoop::AllEvents);
        // The pump may just have queued something. Without this second look the wait below could
        // block while a message is ready.
        if (TakeMessage(msg, hwnd, filterMin, filterMax, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        PumpToolkit(QEventLoop::WaitForMoreEvents);
    }
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg)
        return FALSE;
    EnsureApplication();
    Housekeeping();
    bool remove = (removeFlags & PM_REMOVE) != 0;
    if (TakeMessage(msg, hwnd, filterMin, filterMax, remove))
        return TRUE;
    // Toolkit events are let in only when nothing was ready at first. PM_NOYIELD suppresses this,
    // leaving just what is already queued or due.
    if (!(removeFlags & PM_NOYIELD))
        PumpToolkit(QEventLoop::AllEvents);
    return TakeMessage(msg, hwnd, filterMin, filterMax, remove) ? TRUE : FALSE;
}

// Waits for toolkit activity once at most. That activity need not produce a message, so the caller
// has to check for one afterwards.
BOOL WaitMessage() {
    EnsureApplication();
    MSG m{};
    if (TakeMessage(&m, nullptr, 0, 0, false))
        return TRUE;
    PumpToolkit(QEventLoop::WaitForMoreEvents);
    return TRUE;
}

DWORD GetQueueStatus(UINT flags) {
    State& s = S();
    DWORD status = 0;
    for (const auto& q : s.queue) {
        UINT m = q.msg.message;
        if (IsKeyMessage(m) || m == WM_CHAR)
            status |= QS_KEY;
        else if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE)
            status |= QS_MOUSEMOVE;
        else if (IsMouseMessage(m))
            status |= QS_MOUSEBUTTON;
        else
            status |= QS_POSTMESSAGE;
    }
    for (const auto& t : s.timers)
        if (t.due)
            status |= QS_TIMER;
    if (PaintTarget(nullptr))
        status |= QS_PAINT;
    status &= flags;
    // Both words get the same bits: a lone waiting key gives 0x00010001. No separate record of
    // newly arrived messages is kept.
    return status | (status << 16);
}

// Turns a key-down into character messages. If the message is still in retrieved, the text comes
// from its Qt key event, which respects the keyboard layout; otherwise it is worked out from the
// virtual key. Returns TRUE only if characters were queued.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    UINT charMsg = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    QString text;
    bool found = false;
    for (const auto& q : S().retrieved) {
        if (q.msg.lPrivate && q.msg.lPrivate == msg->lPrivate) {
            if (auto* ke = dynamic_cast<QKeyEvent*>(q.event.get()))
                text = ke->text();
            found = true;
            break;
        }
    }
    if (!found) {
        // A key-down made by the program: the characters Windows would make.
        UINT vk = static_cast<UINT>(msg->wParam);
        bool shift = GetKeyState(VK_SHIFT) < 0;
        bool ctrl = GetKeyState(VK_CONTROL) < 0;
        // With Ctrl, letters become control codes: 'C' gives 67 - 65 + 1 = 3. Without it, 'A' (65)
        // stays as it is with Shift and otherwise becomes 97, 'a'.
        if (vk >= 'A' && vk <= 'Z')
            text = ctrl ? QString(QChar(vk - 'A' + 1)) : QString(QChar(shift ? vk : vk + 32));
        else if (vk >= '0' && vk <= '9' && !ctrl)
            text = QString(QChar(vk));
        else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB ||
                 vk == VK_ESCAPE)
            text = QString(QChar(vk));
    }
    if (text.isEmpty())
        return FALSE;
    // The characters come next, before any later input.
    std::vector<MSG> chars;
    // One message per code point, so a character outside the basic plane arrives whole in a single
    // wParam instead of as two surrogates.
    for (uint cp : text.toUcs4())
        chars.push_back(MSG{msg->hwnd, charMsg, cp, msg->lParam, msg->time, msg->pt, 0});
    // Each insertion goes to the very front, so the last character is inserted first: for "ab", b
    // and then a, leaving a ahead of b.
    for (auto it = chars.rbegin(); it != chars.rend(); ++it)
        QueueFront(*it);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg)
        return 0;
    // TakeMessage stored the timer procedure in lParam. It is called directly, without a window
    // procedure or a stack frame, and so also works for timers that have no window.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(GetTickCount()));
        return 0;
    }
    Window* w = W(msg->hwnd);
    if (!w)
        return 0;
    const QueuedMessage* from = nullptr;
    for (const auto& q : S().retrieved)
        if (q.msg.lPrivate && q.msg.lPrivate == msg->lPrivate && q.msg.message == msg->message)
            from = &q;
    // A copy is needed because the window procedure may run its own message loop, which can push
    // the entry out of retrieved while it is in use.
    QueuedMessage copy;
    if (from)
        copy = *from;
    else
        copy.msg = *msg;
    LRESULT r = CallProc(w, msg->message, msg->wParam, msg->lParam, &copy);
    if (msg->message == WM_PAINT) {
        // A window procedure that does not validate would be painted forever.
        if (Window* pw = W(msg->hwnd)) {
            pw->internalPaint = false;
            if (!pw->updateRegion.isEmpty()) {
                pw->updateRegion = QRegion();
                pw->updateErase = false;
            }
        }
    }
    return r;
}

LONG GetMessageTime() {
    return static_cast<LONG>(S().lastTime);
}

DWORD GetMessagePos() {
    // Each coordinate is cut to 16 bits, x in the low word and y in the high word. Negative values
    // must be read back as signed: -5 is stored as 0xFFFB.
    return MAKELONG(static_cast<WORD>(S().lastPos.x), static_cast<WORD>(S().lastPos.y));
}

BOOL InSendMessage() {
    return S().sendDepth > 0 ? TRUE : FALSE;
}

// ----- hooks -------------------------------------------------------------------

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE, DWORD) {
    if (!proc)
        return nullptr;
    switch (idHook) {
    case WH_MSGFILTER:
    case WH_KEYBOARD:
    case WH_GETMESSAGE:
    case WH_CALLWNDPROC:
    case WH_CBT:
    case WH_MOUSE:
        break;
    default:
        return nullptr;
    }
    HHOOK h = reinterpret_cast<HHOOK>(NewHandleValue());
    // Inserting at the front keeps the newest-first order that RunHooks and CallNextHookEx depend
    // on.
    S().hooks.insert(S().hooks.begin(), Hook{h, idHook, proc});
    return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    auto& hooks = S().hooks;
    for (auto it = hooks.begin(); it != hooks.end(); ++it)
        if (it->handle == hook) {
            hooks.erase(it);
            return TRUE;
        }
    return FALSE;
}

// Continues from the given hook to the next older one of the same type. Returns 0 at the end of
// the chain, or if the hook is no longer installed.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    auto& hooks = S().hooks;
    auto it =
        std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end())
        return 0;
    int type = it->type;
    for (++it; it != hooks.end(); ++it)
        if (it->type == type)
            return it->proc(code, wParam, lParam);
    return 0;
}

BOOL CallMsgFilter(LPMSG msg, int code) {
    return RunHooks(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) != 0 ? TRUE : FALSE;
}

LRESULT RunCbtHook(int code, WPARAM wParam, LPARAM lParam) {
    return RunHooks(WH_CBT, code, wParam, lParam);
}

DWORD GetCurrentThreadId() {
    return 1;
}

// ----- timers ------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    if (hwnd && !W(hwnd))
        return 0;
    EnsureApplication();
    State& s = S();
    if (!s.timerHost)
        s.timerHost = new TimerHost;
    // Intervals are raised to at least 10 ms, so a request for 0 fires about every 10 ms.
    int ms = static_cast<int>(std::max<UINT>(elapseMs, 10));
    // Without a window the caller's id is replaced by a fresh one, which the caller needs from the
    // return value to stop the timer.
    if (!hwnd)
        id = NewHandleValue();
    for (Timer& t : s.timers) {
        if (t.hwnd == hwnd && t.id == id) {
            s.timerHost->killTimer(t.qtId);
            t.qtId = s.timerHost->startTimer(ms, Qt::PreciseTimer);
            t.proc = proc;
            t.due = false;
            return hwnd ? 1 : id;
        }
    }
    s.timers.push_back(Timer{hwnd, id, proc, s.timerHost->startTimer(ms, Qt::PreciseTimer), false});
    return hwnd ? (id ? id : 1) : id;
}

// Removing the entry also discards a pending expiry. FALSE means no timer matched both window and
// id.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    State& s = S();
    for (auto it = s.timers.begin(); it != s.timers.end(); ++it)
        if (it->hwnd == hwnd && it->id == id) {
            if (s.timerHost)
                s.timerHost->killTimer(it->qtId);
            s.timers.erase(it);
            return TRUE;
        }
    return FALSE;
}

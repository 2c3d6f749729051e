/*
 * Gives GUI tests a window class whose procedure records each message on arrival, along with the
 * pumping, filtering and formatting needed to check that record. Input goes in through Mouse and
 * Key, which send toolkit events straight to the widget behind a window; the resulting messages
 * land in one shared log, which Messages filters and Diff compares with an expected sequence. The
 * log and the handler are process-wide and outlive a test, so tests clear and reset them
 * themselves.
 */
#include "GuiTestSupport.h"
#include "MessageNames.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>

#include <map>
#include <sstream>

#include "GuiInternal.h"

namespace guitest {

namespace {
Handler g_handler;

LRESULT LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Logged before the handler runs, so a message stands ahead of those its handling sends, and
    // is recorded even when the handler answers it.
    Log().push_back(Logged{hwnd, msg, wParam, lParam});
    LRESULT result = 0;
    // Calling an empty std::function throws, hence the first check. When the handler returns
    // false, whatever it put in result is ignored.
    if (g_handler && g_handler(hwnd, msg, wParam, lParam, &result))
        return result;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

std::string NameOf(UINT m) {
    if (const char* n = GetMessageName(m))
        return n;
    // WM_USER + 3 prints as "WM_USER+3". WM_USER itself and values from WM_APP up fall through to
    // hex.
    if (m > WM_USER && m < WM_APP)
        return "WM_USER+" + std::to_string(m - WM_USER);
    std::ostringstream s;
    s << "0x" << std::hex << m;
    return s.str();
}
} // namespace

std::vector<Logged>& Log() {
    static std::vector<Logged> log;
    return log;
}

void SetHandler(Handler handler) {
    g_handler = std::move(handler);
}

const char* LoggingClass(UINT classStyle) {
    static std::map<UINT, std::string> names;
    auto it = names.find(classStyle);
    if (it != names.end())
        return it->second.c_str();
    std::string name = "QsTestLogger" + std::to_string(classStyle);
    WNDCLASS wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = LoggingProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // Map nodes stay put when others are added, so the returned c_str() pointers remain valid as
    // more styles are registered.
    std::string& stored = names[classStyle] = name;
    wc.lpszClassName = stored.c_str();
    RegisterClass(&wc);
    return stored.c_str();
}

HWND CreateLogged(DWORD style, int x, int y, int cx, int cy, HWND parent, UINT classStyle,
                  UINT id) {
    return CreateWindowEx(0, LoggingClass(classStyle), "test", style, x, y, cx, cy, parent,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
}

void Pump() {
    MSG msg;
    // Dispatching a message can give rise to toolkit events and the other way round, so both are
    // drained in turn, with three rounds as the bound.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

bool PumpUntil(const std::function<bool()>& pred, int ms) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds succeeds even with ms at
    // 0. It is tested again after each dispatched message.
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
    }
    return true;
}

std::vector<UINT> Messages(HWND hwnd, const std::vector<UINT>& only) {
    std::vector<UINT> out;
    for (const Logged& l : Log())
        if (l.hwnd == hwnd &&
            (only.empty() || std::find(only.begin(), only.end(), l.msg) != only.end()))
            out.push_back(l.msg);
    return out;
}

std::string Names(const std::vector<UINT>& msgs) {
    std::string s;
    for (UINT m : msgs)
        s += (s.empty() ? "" : ", ") + NameOf(m);
    return s;
}

std::string Diff(const std::vector<UINT>& expected, const std::vector<UINT>& actual) {
    if (expected == actual)
        return {};
    std::ostringstream s;
    s << "\n  #  expected              actual\n";
    // Rows pair up by index: expected A, B, C against actual A, C marks row 1 (B, C) and row 2 (C,
    // -).
    for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        std::string e = i < expected.size() ? NameOf(expected[i]) : "-";
        std::string a = i < actual.size() ? NameOf(actual[i]) : "-";
        // Pads the first name to 22 characters, so one of 10 gets 12 spaces; names of 22 or more
        // get one.
        s << (e == a ? "   " : " ! ") << i << "  " << e
          << std::string(e.size() < 22 ? 22 - e.size() : 1, ' ') << a << "\n";
    }
    return s.str();
}

QWidget* ClientOf(HWND hwnd) {
    return gui::W(hwnd) ? gui::W(hwnd)->client.data() : nullptr;
}
QWidget* FrameOf(HWND hwnd) {
    return gui::W(hwnd) ? gui::W(hwnd)->frame.data() : nullptr;
}

void Mouse(HWND hwnd, QEvent::Type type, Qt::MouseButton button, QPoint client,
           Qt::KeyboardModifiers mods) {
    QWidget* w = ClientOf(hwnd);
    QPoint global = w->mapToGlobal(client);
    // The toolkit's buttons value is the state after the event: a release leaves none held, and
    // moves here are always sent with no button down.
    Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent e(type, QPointF(client), QPointF(client), QPointF(global),
                  type == QEvent::MouseMove ? Qt::NoButton : button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

void Key(HWND hwnd, QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
    QWidget* w = gui::W(hwnd) ? gui::W(hwnd)->client.data() : nullptr;
    // Real key input goes to the widget that has the focus, which is the proxy when the client
    // widget names one.
    if (QWidget* proxy = w ? w->focusProxy() : nullptr)
        w = proxy;
    QKeyEvent e(type, qtKey, mods, text);
    QApplication::sendEvent(w, &e);
}

COLORREF ClientPixel(HWND hwnd, int x, int y) {
    UpdateWindow(hwnd);
    HDC dc = GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

} // namespace guitest

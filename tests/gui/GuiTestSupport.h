// Helpers for the GUI layer's tests: a window class that logs its messages,
// message pumping, readable comparison of message sequences, and access to the
// widgets behind windows for feeding them toolkit events.
#pragma once

#include <QEvent>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "WinGui.h"

namespace guitest {

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message a logging window gets is appended here.
std::vector<Logged>& Log();
// Per-test handler: return true to answer a message with *result instead of
// DefWindowProc.
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
void SetHandler(Handler handler);
// Registers (once) and returns a logging class name with the given class style.
const char* LoggingClass(UINT classStyle = 0);
HWND CreateLogged(DWORD style, int x, int y, int cx, int cy, HWND parent = nullptr,
                  UINT classStyle = 0, UINT id = 0);
// Dispatches every waiting message (and toolkit event).
void Pump();
// Waits up to ms for a message matching pred, dispatching everything.
bool PumpUntil(const std::function<bool()>& pred, int ms = 2000);
// The messages of one window, optionally only those in `only`.
std::vector<UINT> Messages(HWND hwnd, const std::vector<UINT>& only = {});
std::string Names(const std::vector<UINT>& msgs);
// A row-by-row comparison: empty when equal, else a table of both sides.
std::string Diff(const std::vector<UINT>& expected, const std::vector<UINT>& actual);

QWidget* ClientOf(HWND hwnd);
QWidget* FrameOf(HWND hwnd);
// Sends a toolkit mouse event to the widget behind hwnd at a client point.
void Mouse(HWND hwnd, QEvent::Type type, Qt::MouseButton button, QPoint client,
           Qt::KeyboardModifiers mods = Qt::NoModifier);
void Key(HWND hwnd, QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier,
         const QString& text = QString());
// Pixel of a window's client area as painted (after UpdateWindow).
COLORREF ClientPixel(HWND hwnd, int x, int y);

} // namespace guitest

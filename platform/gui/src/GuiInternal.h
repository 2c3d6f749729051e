// The layer's private view of windows, classes and handles. Only files of
// platform/gui (and its tests) include this header; it is where Qt meets the
// Windows-shaped public interface.
#pragma once

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>

class QDialog;

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "WinGui.h"

namespace gui {

// Creates the toolkit application on first use: the layer needs no explicit
// start-up call.
QApplication* EnsureApplication();

QString ToQt(LPCSTR utf8, int count = -1);
std::string ToUtf8(const QString& text);
QRect ToQt(const RECT& r);
RECT ToRect(const QRect& r);
QColor ToQColor(COLORREF c);
COLORREF ToColorRef(const QColor& c);
// Copies text into a caller's buffer the Windows way: truncated to maxCount - 1
// bytes (never splitting a UTF-8 sequence) and NUL-terminated; returns the bytes
// copied without the NUL.
int CopyOut(const std::string& text, LPSTR buffer, int maxCount);

// Handles are small integers that are never reused, so a stale handle is
// recognised as invalid instead of pointing at freed memory.
UINT_PTR NewHandleValue();

enum class ControlKind {
    None,
    Button,
    Edit,
    Static,
    ListBox,
    ScrollBar,
    UpDown,
    TrackBar,
    Progress,
    ToolTips,
    Dialog
};

struct ClassInfo {
    std::string name;
    WNDCLASSEX wc{};
    ControlKind kind = ControlKind::None;
};
std::shared_ptr<ClassInfo> FindClass(LPCSTR name);

class ControlBase;

// What a dialog keeps besides its window: the dialog procedure lives in the
// DWLP_DLGPROC window bytes as on Windows.
struct DialogState {
    bool ended = false;
    INT_PTR result = 0;
    SIZE baseUnits{4, 8};
    HFONT font{};
    bool ownsFont = false;
    WORD defaultId = IDOK;
    HWND lastFocus{};
    bool modal = false;
    ~DialogState();
};

struct ScrollBarState {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 0, 0};
    bool shown = false;
    bool enabled = true;
};

struct Window {
    HWND handle{};
    std::shared_ptr<ClassInfo> cls;
    WNDPROC proc{};
    DWORD style{};
    DWORD exStyle{};
    UINT_PTR id{};
    HWND parent{};
    HWND owner{};
    std::vector<HWND> children; // creation order = Z order from the top, as templates give it
    std::string text;
    LONG_PTR userData{};
    std::vector<LONG_PTR> extra; // cbWndExtra, in LONG_PTR slots
    std::map<std::string, HANDLE> props;
    QPointer<QWidget> frame;  // the window rectangle
    QPointer<QWidget> client; // the client area: paints, takes input, holds children
    HFONT font{};
    HMENU menu{};
    bool destroying = false;
    bool destroyed = false;
    bool redraw = true;
    // Painting: the retained pixels of a custom window and what must be painted.
    QImage surface;
    QRegion updateRegion;
    bool updateErase = false;
    bool internalPaint = false;
    // Geometry as last reported with WM_MOVE / WM_SIZE.
    QPoint lastPos{INT32_MIN, INT32_MIN};
    QSize lastSize{-1, -1};
    RECT normalRect{};
    bool maximized = false;
    bool minimized = false;
    ScrollBarState hscroll, vscroll;
    bool acceptFiles = false;
    int settingGeometry = 0; // the layer itself is moving or sizing the window
    QRect lastFrame;         // the frame rectangle last seen, for WM_SIZING
    HCURSOR cursor{};
    std::unique_ptr<ControlBase> control;
    std::unique_ptr<DialogState> dialog;
    HWND lastFocus{}; // the control that had the focus when a top-level lost activation

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    ~Window();
};

Window* W(HWND hwnd); // null for an invalid or destroyed handle
Window* WidgetWindow(const QWidget* widget);
HWND HandleOf(const QWidget* widget); // the window a widget (or its ancestor) belongs to
std::vector<HWND> TopLevelWindows();
// The window flags of a top-level window owned by `owner` (null for none).
Qt::WindowFlags OwnedWindowFlags(Qt::WindowFlags flags, const QWidget* owner);
// Gives the window manager a top-level window's size limits from its styles
// and its minimum tracking size; ResizeTopLevel sizes the window past them
// (the program may size a window as it likes) and applies them again.
void ApplySizeHints(Window* w);
void ResizeTopLevel(Window* w, QSize size);
// Activates and raises the window that keeps a disabled top-level window
// disabled (a click on the owner of a modal dialog brings the dialog forward).
void BringOwnedWindowForward(HWND disabled);
// Client-area origin of a window inside its frame widget.
QPoint ClientOrigin(Window* w);
void LayoutFrame(Window* w);
void SendGeometryMessages(Window* w);
void InvalidateAll(Window* w, bool erase);
// Sends WM_PAINT to every window with a pending update (as UpdateWindow does).
void PaintPending(Window* w);
QFont FontForWindow(HWND hwnd);

// ----- dispatcher --------------------------------------------------------
// An input message waiting in the queue may carry the toolkit event it was made
// from, so that the control's default handling can replay it.
struct QueuedMessage {
    MSG msg{};
    std::shared_ptr<QEvent> event;
    QPointer<QWidget> target; // the widget the event was meant for
    bool input = false;
};
void QueueInput(const MSG& msg, std::shared_ptr<QEvent> event, QWidget* target);
// Gives the toolkit event of the message being handled for hwnd to its widget,
// once; false when the message was not made from an event.
bool ReplayCurrentEvent(HWND hwnd, UINT msg);
void QueueFront(const MSG& msg);
LRESULT CallProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam, const QueuedMessage* from);
// The toolkit event of the message being dispatched to hwnd right now, if any.
std::shared_ptr<QEvent> CurrentEvent(HWND hwnd, UINT msg);
void Trace(const char* what, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
DWORD MessageTime();
void RemoveTimers(HWND hwnd);
void RemoveWindowMessages(HWND hwnd);
int DispatchDepth();
void ReleaseGraveyard();
// Runs the dialog-box style loop until `done` says so: GetMessage, the
// WH_MSGFILTER hooks with `filterCode`, `filter` (for example IsDialogMessage),
// TranslateMessage and DispatchMessage. Returns false when WM_QUIT arrived (which
// is posted again for the outer loop).
bool RunModalLoop(const std::function<bool()>& done, int filterCode,
                  const std::function<bool(MSG&)>& filter);
// Shows a toolkit dialog (message box, file, font or folder dialog) modally in
// that loop: the owner's top-level window is disabled meanwhile and activated
// again afterwards. Returns the dialog's result (QDialog::Accepted or Rejected).
int RunToolkitDialog(QDialog& dialog, HWND owner, int filterCode);
// The SB_ code of a toolkit scroll bar action (a QAbstractSlider::SliderAction),
// or -1 for an action that has none.
int ScrollCodeOfAction(int action);
// The widget of an owner window's top-level window, to parent a toolkit dialog.
QWidget* OwnerWidget(HWND owner);
// The top-left corner that centres a window of `size` over the owner's
// window rectangle (the work area without an owner), kept inside the work
// area, as Windows places message boxes and dialogs that do not place
// themselves.
POINT CentredPosition(HWND owner, SIZE size);
// Delivers a toolkit event to a widget past the layer's event filters.
bool DeliverNative(QObject* target, QEvent* event);
bool IsDeliveringNative();
// A message loop that runs inside a natively delivered event (a button's
// click replayed to its widget opens a modal dialog) pumps new input: while it
// waits for toolkit events, those must become messages like any others.
class NativeDeliveryPause {
public:
    NativeDeliveryPause();
    ~NativeDeliveryPause();
    NativeDeliveryPause(const NativeDeliveryPause&) = delete;
    NativeDeliveryPause& operator=(const NativeDeliveryPause&) = delete;

private:
    int m_saved;
};

// ----- input -------------------------------------------------------------
void InstallControlFilter(QWidget* widget);
// Whether a control's widget took the focus on a click before the layer
// moved that to the control's default handling of the button-down.
bool TakesClickFocus(QWidget* widget);
UINT KeyToVirtualKey(int qtKey, quint32 nativeVirtualKey);
int VirtualKeyToQtKey(UINT vk);
void NoteKeyState(UINT vk, bool down);
HWND CaptureWindow();
void ApplyCursor(HWND hwnd);
QPoint ClampToClipCursor(QPoint screen);

// ----- controls ----------------------------------------------------------
// The toolkit side of a standard control. The class window procedure calls
// Handle for every message; what it does not handle goes to DefWindowProc.
class ControlBase {
public:
    explicit ControlBase(HWND hwnd) : m_hwnd(hwnd) {}
    virtual ~ControlBase() = default;
    virtual QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) = 0;
    virtual LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
    // WM_CTLCOLORxxx sent before the control paints; 0 for none.
    virtual UINT ColorMessage() const { return 0; }
    virtual void ApplyColors(const QColor& text, const QColor& back, bool haveBrush) {
        (void)text;
        (void)back;
        (void)haveBrush;
    }
    virtual void ApplyFont(const QFont& font);
    virtual void SetText(const std::string& text) { (void)text; }
    virtual std::string GetText() { return W(m_hwnd) ? W(m_hwnd)->text : std::string(); }
    virtual bool WantsDoubleClicks() const { return true; }
    HWND Handle() const { return m_hwnd; }
    QWidget* Widget() const;

protected:
    void Notify(WORD code);           // WM_COMMAND to the parent
    LRESULT NotifyHdr(NMHDR* header); // WM_NOTIFY to the parent
    HWND m_hwnd;
};
std::unique_ptr<ControlBase> MakeControl(ControlKind kind, HWND hwnd, DWORD style);
LRESULT ControlWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Toolkit events of a window's widgets become messages here (EventTranslation.cpp);
// true when the event was taken.
bool TranslateEvent(HWND hwnd, QWidget* widget, QEvent* event, bool isClient);
void RegisterSystemClasses();
std::shared_ptr<ClassInfo> AddSystemClass(const char* name, ControlKind kind, UINT style,
                                          WNDPROC proc, HBRUSH background, int extra);
// Sends the control-colour message for a control before it paints and applies the
// answer; returns whether a brush was given.
void UpdateControlColors(Window* w);

// ----- GDI bridge --------------------------------------------------------
QFont FontFromLogFont(const LOGFONT& lf);
LOGFONT LogFontFromFont(HFONT font);
QFont QtFont(HFONT font); // the default GUI font for null
HFONT DefaultGuiFont();
QImage* BitmapImage(HBITMAP bitmap);
HBITMAP NewBitmap(QImage image);
QColor BrushColor(HBRUSH brush, bool* isNull = nullptr);
QImage IconImage(HICON icon);
HICON NewIcon(QImage image, QPoint hotspot = {}, bool isIcon = true);
QRegion RegionOf(HRGN region);
HDC CreateWindowDC(Window* w, bool paint, const QRegion& clip);
void FreeWindowDCs(HWND hwnd);
QCursor CursorOf(HCURSOR cursor);
int ScreenDpi();
int PointsToPixels(int points);

// ----- menus -------------------------------------------------------------
void AttachMenuBar(Window* w);
bool MenuBarHasFocus();

} // namespace gui

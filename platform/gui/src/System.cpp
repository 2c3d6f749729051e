// System metrics, system colours, system parameters, cursors, icons and the
// rectangle helpers.
#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QScreen>
#include <QStyle>

#include <cstring>

#include "GdiInternal.h"

// Answers the Windows calls about the desktop: metrics, colours, parameters, cursors, resource
// loading and rectangle arithmetic. Screen sizes and the UI font come from Qt, while most metrics
// and the colours are fixed numbers. The cursor calls share g_currentCursor, which SetCursor
// stores and ApplyCursor puts on a window's client widget. LoadImage only dispatches to the loader
// for each type, and resources are found by integer id. The rectangle helpers stand apart from the
// rest, keep no state and treat right and bottom as exclusive.
HICON SystemIcon(UINT_PTR id);
HICON FindIconResource(UINT id);
HBITMAP FindBitmapResource(UINT id);

namespace gui {
extern HWND g_cursorWindow;
HCURSOR g_currentCursor = nullptr;
// Goes up and down with ShowCursor and may become negative.
int g_cursorShowCount = 0;

// Puts the current cursor on the client widget of a window. A handle without a window or client
// widget is ignored.
void ApplyCursor(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w || !w->client)
        return;
    QCursor c = CursorOf(g_currentCursor);
    // Skips the call if the widget already has this shape. Bitmap cursors all report the same
    // shape, so two different ones cannot be told apart here and are set each time.
    if (w->client->cursor().shape() != c.shape() || c.shape() == Qt::BitmapCursor)
        w->client->setCursor(c);
}

} // namespace gui

using namespace gui;

int GetSystemMetrics(int index) {
    EnsureApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a primary screen a 1024 x 768 desktop is assumed, so callers that divide by or
    // centre on these sizes still get usable numbers.
    QRect g = s ? s->geometry() : QRect(0, 0, 1024, 768);
    QRect a = s ? s->availableGeometry() : g;
    switch (index) {
    case SM_CXSCREEN:
        return g.width();
    case SM_CYSCREEN:
        return g.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CXHTHUMB:
    case SM_CYVTHUMB:
        return 16;
    case SM_CYCAPTION:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 19;
    case SM_CXFULLSCREEN:
        return a.width();
    case SM_CYFULLSCREEN:
        // The work area less the 19 pixel caption that SM_CYCAPTION reports: 768 gives 749. Keep
        // the two numbers in step.
        return a.height() - 19;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMINTRACK:
        return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    }
    // An index not listed yields 0, which a caller cannot tell from a real measurement of 0.
    return 0;
}

// The classic desktop colours the program was designed against.
DWORD GetSysColor(int index) {
    // The values are constants, so the user's desktop theme has no influence on them.
    switch (index) {
    case COLOR_SCROLLBAR:
        return RGB(212, 208, 200);
    case COLOR_BACKGROUND:
        return RGB(58, 110, 165);
    case COLOR_ACTIVECAPTION:
        return RGB(10, 36, 106);
    case COLOR_INACTIVECAPTION:
        return RGB(128, 128, 128);
    case COLOR_MENU:
        return RGB(212, 208, 200);
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME:
        return RGB(0, 0, 0);
    case COLOR_MENUTEXT:
        return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT:
        return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT:
        return RGB(255, 255, 255);
    case COLOR_ACTIVEBORDER:
        return RGB(212, 208, 200);
    case COLOR_INACTIVEBORDER:
        return RGB(212, 208, 200);
    case COLOR_APPWORKSPACE:
        return RGB(128, 128, 128);
    case COLOR_HIGHLIGHT:
        return RGB(10, 36, 106);
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
        return RGB(212, 208, 200);
    case COLOR_BTNSHADOW:
        return RGB(128, 128, 128);
    case COLOR_GRAYTEXT:
        return RGB(128, 128, 128);
    case COLOR_BTNTEXT:
        return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT:
        return RGB(212, 208, 200);
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW:
        return RGB(64, 64, 64);
    case COLOR_3DLIGHT:
        return RGB(212, 208, 200);
    case COLOR_INFOTEXT:
        return RGB(0, 0, 0);
    case COLOR_INFOBK:
        return RGB(255, 255, 225);
    }
    // An unknown index gives 0, the same value as black.
    return 0;
}

BOOL SystemParametersInfo(UINT action, UINT, LPVOID param, UINT) {
    EnsureApplication();
    switch (action) {
    case SPI_GETICONTITLELOGFONT: {
        if (!param)
            return FALSE;
        // The desktop's general UI font, as a LOGFONT with a pixel height.
        QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        // Qt reports a pixel size of -1 for a font specified in points, so the size is then
        // converted at 72 points to the inch: 9 points at 96 dpi is 12 pixels.
        int px = f.pixelSize() > 0 ? f.pixelSize() : qRound(f.pointSizeF() * ScreenDpi() / 72.0);
        LOGFONT lf{};
        // A negative lfHeight asks for the character height; a positive one would mean the cell
        // height, including internal leading, and give smaller text.
        lf.lfHeight = -px;
        lf.lfWeight = f.bold() ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = f.italic() ? 1 : 0;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        std::string family = ToUtf8(f.family());
        // Copies at most LF_FACESIZE - 1 bytes; the zero-initialised structure supplies the
        // terminator when a long name is cut.
        std::strncpy(lf.lfFaceName, family.c_str(), LF_FACESIZE - 1);
        *static_cast<LOGFONT*>(param) = lf;
        return TRUE;
    }
    case SPI_GETWORKAREA: {
        if (!param)
            return FALSE;
        QScreen* s = QGuiApplication::primaryScreen();
        *static_cast<RECT*>(param) = ToRect(s ? s->availableGeometry() : QRect(0, 0, 1024, 768));
        return TRUE;
    }
    }
    // Actions other than the two above fail and leave the caller's buffer untouched.
    return FALSE;
}

// Makes the cursor current and shows it at once on one window: g_cursorWindow if set, else the
// window holding the capture, else the one under the pointer. With no such window the cursor is
// only remembered. Returns the previous cursor so that the caller can restore it.
HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = g_currentCursor;
    g_currentCursor = cursor;
    HWND target = g_cursorWindow ? g_cursorWindow : GetCapture();
    if (!target) {
        POINT pt{};
        GetCursorPos(&pt);
        target = WindowFromPoint(pt);
    }
    if (target)
        ApplyCursor(target);
    return old;
}

HCURSOR GetCursor() {
    return g_currentCursor;
}

// Returns the count after the change, so starting from 0 two calls with FALSE give -1 and then -2.
int ShowCursor(BOOL show) {
    g_cursorShowCount += show ? 1 : -1;
    return g_cursorShowCount;
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    EnsureApplication();
    // Only integer ids are supported; a name given as a string finds nothing.
    if (!IS_INTRESOURCE(name))
        return nullptr;
    UINT_PTR id = reinterpret_cast<UINT_PTR>(name);
    // A null instance means a predefined system icon, whose ids run from 32512 to 32517. With an
    // instance the id is looked up in the program's own resources, and which instance it was makes
    // no difference.
    if (!instance)
        return id >= 32512 && id <= 32517 ? SystemIcon(id) : nullptr;
    return FindIconResource(static_cast<UINT>(id));
}

// The requested size and load flags are ignored, so an image is neither scaled here nor read from
// a file.
HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT) {
    switch (type) {
    case IMAGE_ICON:
        return LoadIcon(instance, name);
    case IMAGE_CURSOR:
        return LoadCursor(instance, name);
    case IMAGE_BITMAP:
        return LoadBitmap(instance, name);
    }
    return nullptr;
}

HBITMAP LoadBitmap(HINSTANCE, LPCSTR name) {
    if (!IS_INTRESOURCE(name))
        return nullptr;
    return FindBitmapResource(static_cast<UINT>(reinterpret_cast<UINT_PTR>(name)));
}

BOOL MessageBeep(UINT) {
    QApplication::beep();
    return TRUE;
}

// No control classes need registering here; the call just makes sure the application object
// exists.
void InitCommonControls() {
    EnsureApplication();
}
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) {
    EnsureApplication();
    return TRUE;
}

// ----- rectangles ----------------------------------------------------------------

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (!r)
        return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT r) {
    return SetRect(r, 0, 0, 0, 0);
}
BOOL CopyRect(LPRECT dst, LPCRECT src) {
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}
// Moves each side outwards, so the width grows by twice dx: {10, 10, 20, 20} with 2 and 3 becomes
// {8, 7, 22, 23}. Negative amounts shrink it and may cross the sides over, which IsRectEmpty then
// reports as empty.
BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r)
        return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
// A null pointer counts as empty, and so does a rectangle with zero or negative width or height.
BOOL IsRectEmpty(LPCRECT r) {
    return !r || r->right <= r->left || r->bottom <= r->top ? TRUE : FALSE;
}
BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b)
        return FALSE;
    // Computed in a local first, so dst may be the same rectangle as a or b.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Rectangles that merely touch do not intersect: {0, 0, 10, 10} and {10, 0, 20, 10} give left
    // and right both 10, which is empty.
    if (IsRectEmpty(&r)) {
        *dst = RECT{};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}
BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b)
        return FALSE;
    // Empty rectangles are left out of the union. Otherwise {0, 0, 0, 0} would stretch the result
    // to the origin.
    if (IsRectEmpty(a)) {
        *dst = IsRectEmpty(b) ? RECT{} : *b;
        return !IsRectEmpty(dst);
    }
    if (IsRectEmpty(b)) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}
// Removes b from a only where the remainder is still one rectangle, that is when the overlap spans
// the full width or height and touches an edge. From {0, 0, 10, 10}, removing {0, 0, 10, 4} leaves
// {0, 4, 10, 10}, while removing the corner {0, 0, 5, 5} changes nothing. If b covers a, top moves
// down to bottom and the result is empty, hence FALSE.
BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b)
        return FALSE;
    RECT r = *a;
    RECT i{};
    if (IntersectRect(&i, a, b)) {
        if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top)
                r.top = i.bottom;
            else if (i.bottom == r.bottom)
                r.bottom = i.top;
        } else if (i.top == r.top && i.bottom == r.bottom) {
            if (i.left == r.left)
                r.left = i.right;
            else if (i.right == r.right)
                r.right = i.left;
        }
    }
    *dst = r;
    return IsRectEmpty(&r) ? FALSE : TRUE;
}
// The left and top edges are inside, right and bottom are not, so a point on the border of two
// adjoining rectangles belongs to just one.
BOOL PtInRect(LPCRECT r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom ? TRUE : FALSE;
}
BOOL EqualRect(LPCRECT a, LPCRECT b) {
    return a && b && *a == *b ? TRUE : FALSE;
}

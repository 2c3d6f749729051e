// Start-up of the toolkit and the small conversions every part of the layer uses.
#include <QFontDatabase>
#include <QPalette>
#include <QScreen>

#include "GuiInternal.h"
#include "WinBase.h"

namespace gui {

// Creates the toolkit application on demand and converts strings, rectangles, colours and lengths
// between the Windows-shaped interface and Qt. The first call builds the QApplication and gives it
// a palette made from the system colours; later calls return the existing instance. ScreenDpi goes
// through it because the primary screen can only be asked for once an application exists, and
// PointsToPixels builds on that.
QApplication* EnsureApplication() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    // QApplication keeps a reference to argc and uses argv for its whole life, so these must be
    // static rather than locals.
    static int argc = 1;
    static char name[] = "quillsnap";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends; the layer has no shut-down call.
    auto* app = new QApplication(argc, argv);
    app->setQuitOnLastWindowClosed(false);
    // Toolkit widgets take the system colours the windows are painted with.
    QPalette p = QApplication::palette();
    auto c = [](int index) { return ToQColor(GetSysColor(index)); };
    p.setColor(QPalette::Window, c(COLOR_BTNFACE));
    p.setColor(QPalette::Button, c(COLOR_BTNFACE));
    p.setColor(QPalette::WindowText, c(COLOR_WINDOWTEXT));
    p.setColor(QPalette::ButtonText, c(COLOR_BTNTEXT));
    p.setColor(QPalette::Base, c(COLOR_WINDOW));
    p.setColor(QPalette::Text, c(COLOR_WINDOWTEXT));
    p.setColor(QPalette::Highlight, c(COLOR_HIGHLIGHT));
    p.setColor(QPalette::HighlightedText, c(COLOR_HIGHLIGHTTEXT));
    p.setColor(QPalette::ToolTipBase, c(COLOR_INFOBK));
    p.setColor(QPalette::ToolTipText, c(COLOR_INFOTEXT));
    p.setColor(QPalette::Disabled, QPalette::WindowText, c(COLOR_GRAYTEXT));
    p.setColor(QPalette::Disabled, QPalette::Text, c(COLOR_GRAYTEXT));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c(COLOR_GRAYTEXT));
    QApplication::setPalette(p);
    return app;
}

QString ToQt(LPCSTR utf8, int count) {
    if (!utf8)
        return {};
    // A count of -1 reads up to the terminating NUL; otherwise exactly count bytes are decoded.
    return QString::fromUtf8(utf8, count);
}

std::string ToUtf8(const QString& text) {
    QByteArray b = text.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// RECT excludes its right and bottom edges while QRect's corner is inclusive: {0, 0, 10, 5} gets
// the corner (9, 4) and keeps its size of 10 by 5.
QRect ToQt(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

COLORREF ToColorRef(const QColor& c) {
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

int CopyOut(const std::string& text, LPSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0)
        return 0;
    size_t n = text.size();
    // With "aéb" (4 bytes) and maxCount 3, n starts at 2, which is the second byte of "é"; it
    // steps back to 1, so only "a" is copied.
    if (n > static_cast<size_t>(maxCount - 1)) {
        n = static_cast<size_t>(maxCount - 1);
        // Do not cut a UTF-8 sequence in two.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// The first value returned is 0x10004, and the step of 4 keeps the low two bits clear.
UINT_PTR NewHandleValue() {
    static UINT_PTR next = 0x10000;
    next += 4;
    return next;
}

int ScreenDpi() {
    EnsureApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? qRound(s->logicalDotsPerInchY()) : 96;
}

// A point is 1/72 inch and MulDiv rounds to nearest: 10 points at 96 dpi give 13 pixels.
int PointsToPixels(int points) { return MulDiv(points, ScreenDpi(), 72); }

} // namespace gui

// Static controls: text (left, centred, right, with '&' mnemonics unless
// SS_NOPREFIX), icons, bitmaps, rectangles and etched lines.
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

#include "GuiInternal.h"

// Shows a classic static control with one QLabel, whether its content is text, an icon, a bitmap,
// a filled rectangle or an etched line. CreateWidget reads the style once and sets the label up;
// the initial caption or icon then goes through the same SetText and SetIcon that serve later
// changes. Handle answers the STM_ messages and turns clicks into notifications. The label must
// exist before the other methods run, since they use m_label unchecked. Icon and bitmap handles
// are kept only to be handed back, and nothing here destroys them.
HICON FindIconResource(UINT id);

namespace gui {

namespace {

// Drops each '&' and copies the character after it unread, so a doubled one leaves a single '&':
// "&File" gives "File" and "A && B" gives "A & B". A lone '&' at the very end has nothing to mark
// and is kept.
QString WithoutPrefix(const QString& s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('&') && i + 1 < s.size()) {
            ++i;
        }
        out += s.at(i);
    }
    return out;
}

class StaticControl : public ControlBase {
public:
    // The type bits hold one enumerated value, not independent flags, so m_type is masked out once
    // and compared with ==. Flags such as SS_NOTIFY are tested in m_style.
    StaticControl(HWND hwnd, DWORD style)
        : ControlBase(hwnd), m_style(style), m_type(style & SS_TYPEMASK) {}

    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override {
        m_label = new QLabel(parent);
        m_label->setFocusPolicy(Qt::NoFocus);
        // Without SS_NOTIFY a static is transparent to the mouse, as on Windows.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents, !(m_style & SS_NOTIFY));
        Qt::Alignment h = m_type == SS_CENTER  ? Qt::AlignHCenter
                          : m_type == SS_RIGHT ? Qt::AlignRight
                                               : Qt::AlignLeft;
        Qt::Alignment v = (m_style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
        m_label->setAlignment(h | v);
        // Wrapping is for the three plain text types; the other types keep their text on one line
        // unless it holds line breaks.
        m_label->setWordWrap(m_type == SS_LEFT || m_type == SS_CENTER || m_type == SS_RIGHT);
        // Without this QLabel would guess the format, and a caption containing tags could be
        // rendered as rich text.
        m_label->setTextFormat(Qt::PlainText);
        m_label->setMargin(0);
        m_label->setIndent(0);
        switch (m_type) {
        case SS_BLACKRECT:
            m_label->setStyleSheet(QStringLiteral("background: black"));
            break;
        case SS_GRAYRECT:
            m_label->setStyleSheet(QStringLiteral("background: gray"));
            break;
        case SS_WHITERECT:
            m_label->setStyleSheet(QStringLiteral("background: white"));
            break;
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME:
            m_label->setFrameStyle(QFrame::Box | QFrame::Plain);
            break;
        case SS_ETCHEDHORZ:
            m_label->setFrameStyle(QFrame::HLine | QFrame::Sunken);
            break;
        case SS_ETCHEDVERT:
            m_label->setFrameStyle(QFrame::VLine | QFrame::Sunken);
            break;
        case SS_ETCHEDFRAME:
            m_label->setFrameStyle(QFrame::Box | QFrame::Sunken);
            break;
        default:
            break;
        }
        // Runs after the switch on purpose: setFrameStyle replaces the whole style, so a sunken
        // border wins over a frame chosen by type.
        if (m_style & SS_SUNKEN)
            m_label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        const char* name = cs.lpszName;
        // For an icon control the window name identifies a resource: either an integer resource,
        // or a string such as "#101", which becomes id 101. Any other name leaves the icon null.
        if (m_type == SS_ICON) {
            HICON icon = nullptr;
            if (name && IS_INTRESOURCE(name))
                icon = LoadIcon(cs.hInstance, name);
            else if (name && name[0] == '#')
                icon = LoadIcon(cs.hInstance ? cs.hInstance : GetModuleHandle(nullptr),
                                MAKEINTRESOURCE(static_cast<UINT>(std::atoi(name + 1))));
            SetIcon(icon);
        } else if (name && !IS_INTRESOURCE(name)) {
            SetText(name);
        }
        return m_label;
    }

    // Remembers the handle for STM_GETICON and shows its image. A null image clears the label.
    void SetIcon(HICON icon) {
        m_icon = icon;
        QImage img = IconImage(icon);
        m_label->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
    }

    UINT ColorMessage() const override { return WM_CTLCOLORSTATIC; }

    void ApplyColors(const QColor& text, const QColor& back, bool haveBrush) override {
        // The palette is set only if a colour differs, which spares the label a palette change
        // event when the same colours are applied again.
        QPalette p = m_label->palette();
        QPalette want = p;
        want.setColor(QPalette::WindowText, text);
        want.setColor(QPalette::Window, back);
        if (want != p)
            m_label->setPalette(want);
        m_label->setAutoFillBackground(haveBrush);
    }

    // Icon and bitmap controls ignore text, because setting text on a QLabel would discard its
    // pixmap.
    void SetText(const std::string& t) override {
        if (m_type == SS_ICON || m_type == SS_BITMAP)
            return;
        QString s = ToQt(t.c_str());
        s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        m_label->setText((m_style & SS_NOPREFIX) ? s : WithoutPrefix(s));
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        switch (msg) {
        case STM_SETICON: {
            // The old handle is read before SetIcon overwrites it; it goes back to the sender, who
            // decides whether to destroy it.
            HICON old = m_icon;
            SetIcon(reinterpret_cast<HICON>(wParam));
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETICON:
            return reinterpret_cast<LRESULT>(m_icon);
        case STM_SETIMAGE:
            if (wParam == IMAGE_ICON) {
                HICON old = m_icon;
                SetIcon(reinterpret_cast<HICON>(lParam));
                return reinterpret_cast<LRESULT>(old);
            }
            if (wParam == IMAGE_BITMAP) {
                HBITMAP old = m_bitmap;
                m_bitmap = reinterpret_cast<HBITMAP>(lParam);
                // The pixmap is a snapshot, so later drawing into the bitmap appears only after
                // another STM_SETIMAGE.
                QImage* img = BitmapImage(m_bitmap);
                m_label->setPixmap(img ? QPixmap::fromImage(*img) : QPixmap());
                return reinterpret_cast<LRESULT>(old);
            }
            return 0;
        case STM_GETIMAGE:
            return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(m_icon)
                                        : reinterpret_cast<LRESULT>(m_bitmap);
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        // Mouse messages count as handled even without SS_NOTIFY; the style only decides whether
        // the owner is told.
        case WM_LBUTTONUP:
            if (m_style & SS_NOTIFY)
                Notify(STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (m_style & SS_NOTIFY)
                Notify(STN_DBLCLK);
            return 0;
        }
        handled = false;
        return 0;
    }

private:
    DWORD m_style;
    DWORD m_type;
    QLabel* m_label = nullptr;
    HICON m_icon{};
    HBITMAP m_bitmap{};
};

} // namespace

std::unique_ptr<ControlBase> MakeStatic(HWND hwnd, DWORD style) {
    return std::make_unique<StaticControl>(hwnd, style);
}

} // namespace gui

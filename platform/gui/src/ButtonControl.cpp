// Buttons: push and default push buttons (flat, multi-line), check boxes,
// radio buttons with automatic groups, and group boxes.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "GuiInternal.h"

namespace gui {

namespace {

// Makes one Win32 button window out of a Qt push button, check box, radio button or group box,
// chosen by the type bits of the style. CreateWidget builds the widget and routes its clicks to
// Clicked, which settles the check state and then notifies the owner. Handle answers the button
// messages against the same widget, and radio groups are kept exclusive by sending BM_SETCHECK to
// sibling windows. A group box has no QAbstractButton, so code shared by all types tests m_button
// or m_group first.
class ButtonControl : public ControlBase {
public:
    ButtonControl(HWND hwnd, DWORD style) : ControlBase(hwnd), m_type(style & BS_TYPEMASK), m_style(style) {}

    // User and owner-drawn buttons count as push buttons here, which means they have no check
    // state and keep their own colours.
    bool IsPush() const { return m_type == BS_PUSHBUTTON || m_type == BS_DEFPUSHBUTTON || m_type == BS_USERBUTTON || m_type == BS_OWNERDRAW; }
    bool IsCheck() const { return m_type == BS_CHECKBOX || m_type == BS_AUTOCHECKBOX || m_type == BS_3STATE || m_type == BS_AUTO3STATE; }
    bool IsRadio() const { return m_type == BS_RADIOBUTTON || m_type == BS_AUTORADIOBUTTON; }
    // Automatic types keep the state Qt gave them on a click; for the other check and radio types
    // Clicked takes it back.
    bool IsAuto() const { return m_type == BS_AUTOCHECKBOX || m_type == BS_AUTO3STATE || m_type == BS_AUTORADIOBUTTON; }

    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override {
        // lpszName may hold a small integer identifier instead of a pointer. It must not be read
        // as a string then, so the text is left empty.
        QString text = ToQt(cs.lpszName && !IS_INTRESOURCE(cs.lpszName) ? cs.lpszName : "");
        if (m_type == BS_GROUPBOX) {
            m_group = new QGroupBox(text, parent);
            m_group->setFlat(false);
            // Lets clicks inside the frame reach the widgets lying beneath it.
            m_group->setAttribute(Qt::WA_TransparentForMouseEvents);
            return m_group;
        }
        if (IsCheck()) {
            auto* c = new QCheckBox(text, parent);
            c->setTristate(m_type == BS_3STATE || m_type == BS_AUTO3STATE);
            m_button = c;
        } else if (IsRadio()) {
            auto* r = new QRadioButton(text, parent);
            // Qt would otherwise make all radio buttons under one parent exclusive, whereas groups
            // here are bounded by WS_GROUP. It would also refuse to uncheck the checked button
            // directly.
            r->setAutoExclusive(false);
            m_button = r;
        } else {
            auto* p = new QPushButton(text, parent);
            p->setAutoDefault(false);
            p->setDefault(m_type == BS_DEFPUSHBUTTON);
            p->setFlat(m_style & BS_FLAT);
            m_button = p;
        }
        m_button->setFocusPolicy(Qt::StrongFocus);
        // The clicked signal is used because setChecked does not emit it, so setting the state by
        // message does not notify the owner, while a mouse click, the keyboard or BM_CLICK does.
        QObject::connect(m_button, &QAbstractButton::clicked, m_button, [this] { Clicked(); });
        return m_button;
    }

    bool WantsDoubleClicks() const override { return IsRadio() || m_type == BS_USERBUTTON || m_type == BS_OWNERDRAW; }

    UINT ColorMessage() const override { return IsPush() ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC; }

    void ApplyColors(const QColor& text, const QColor& back, bool haveBrush) override {
        if (IsPush())
            return;
        QWidget* w = Widget();
        QPalette p = w->palette();
        QPalette want = p;
        want.setColor(QPalette::WindowText, text);
        want.setColor(QPalette::Window, back);
        want.setColor(QPalette::Button, back);
        // Setting a palette triggers change events and a repaint, so it is skipped when nothing
        // differs.
        if (want != p)
            w->setPalette(want);
        // A group box is never filled, as that would paint over siblings lying under its frame.
        w->setAutoFillBackground(haveBrush && !m_group);
    }

    void SetText(const std::string& t) override {
        if (m_group)
            m_group->setTitle(ToQt(t.c_str()));
        else
            m_button->setText(ToQt(t.c_str()));
    }

    void Clicked() {
        // The toolkit toggled already; Windows leaves non-automatic buttons to the owner.
        if ((IsCheck() || IsRadio()) && !IsAuto()) {
            // The owner must find the old state during BN_CLICKED: an unchecked BS_CHECKBOX is
            // toggled on by Qt, set back to unchecked here, and checked only if the owner sends
            // BM_SETCHECK. Blocking signals hides the reversal from listeners.
            m_button->blockSignals(true);
            m_button->setChecked(!m_button->isChecked());
            m_button->blockSignals(false);
        }
        // Done before the notification, so the owner already sees the whole group in its final
        // state.
        if (m_type == BS_AUTORADIOBUTTON)
            CheckInGroup();
        Notify(BN_CLICKED);
    }

    // An automatic radio button unchecks the other automatic radio buttons of its group.
    void CheckInGroup() {
        // With Qt's exclusivity off, clicking a checked radio button toggles it off; this turns it
        // on again.
        m_button->setChecked(true);
        HWND first = m_hwnd;
        // Walks back to the sibling that starts the group, or to the first sibling if none has
        // WS_GROUP. For A (WS_GROUP), B, C, D (WS_GROUP), a click on C finds A; the loop below
        // then visits A, B and C, unchecks A and B, and stops at D.
        while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP)) {
            HWND prev = GetWindow(first, GW_HWNDPREV);
            if (!prev)
                break;
            first = prev;
        }
        for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
            if (h != first && (GetWindowLong(h, GWL_STYLE) & WS_GROUP))
                break;
            if (h != m_hwnd && (GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
                // The low style bits mean something else in other window classes, so the class
                // name has to match too. A name cut off by the small buffer is still longer than
                // "Button" and cannot match.
                char cls[16];
                GetClassName(h, cls, sizeof cls);
                if (QString::fromLatin1(cls).compare(QLatin1String("Button"), Qt::CaseInsensitive) == 0)
                    SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
            }
        }
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        switch (msg) {
        case BM_GETCHECK: {
            if (!m_button || IsPush())
                return BST_UNCHECKED;
            // The third state has to be tested first, since isChecked can only answer yes or no.
            if (auto* c = qobject_cast<QCheckBox*>(m_button); c && c->checkState() == Qt::PartiallyChecked)
                return BST_INDETERMINATE;
            return m_button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        }
        case BM_SETCHECK:
            if (m_button && !IsPush()) {
                m_button->blockSignals(true);
                // For a check box, a nonzero value other than BST_INDETERMINATE means checked; a
                // radio button accepts only BST_CHECKED.
                if (auto* c = qobject_cast<QCheckBox*>(m_button))
                    c->setCheckState(wParam == BST_INDETERMINATE ? Qt::PartiallyChecked : wParam ? Qt::Checked : Qt::Unchecked);
                else
                    m_button->setChecked(wParam == BST_CHECKED);
                m_button->blockSignals(false);
            }
            return 0;
        case BM_GETSTATE: {
            LRESULT s = 0;
            if (m_button) {
                // Starts from the check state, which is 0 for push buttons, and adds the pressed
                // and focus bits.
                s = Handle(BM_GETCHECK, 0, 0, handled);
                if (m_button->isDown())
                    s |= BST_PUSHED;
                if (m_button->hasFocus())
                    s |= BST_FOCUS;
            }
            return s;
        }
        case BM_SETSTATE:
            if (m_button)
                m_button->setDown(wParam != 0);
            return 0;
        case BM_CLICK:
            if (m_button && m_button->isEnabled())
                m_button->click();
            return 0;
        case BM_SETSTYLE: {
            DWORD type = static_cast<DWORD>(wParam) & BS_TYPEMASK;
            // Only switching between plain and default push button is possible, because other
            // types would need a different widget. The cast gives null for those, and the message
            // then changes nothing. Type, widget and window style are updated together so that
            // later queries agree.
            if (auto* p = qobject_cast<QPushButton*>(m_button); p && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) {
                m_type = type;
                p->setDefault(type == BS_DEFPUSHBUTTON);
                if (Window* w = W(m_hwnd))
                    w->style = (w->style & ~BS_TYPEMASK) | type;
            }
            return 0;
        }
        case BM_SETIMAGE: {
            if (!m_button)
                return 0;
            QImage img = wParam == IMAGE_ICON ? IconImage(reinterpret_cast<HICON>(lParam))
                                             : (BitmapImage(reinterpret_cast<HBITMAP>(lParam)) ? *BitmapImage(reinterpret_cast<HBITMAP>(lParam)) : QImage());
            m_button->setIcon(QIcon(QPixmap::fromImage(img)));
            // Without this Qt would scale a large image down to its default icon size.
            m_button->setIconSize(img.size());
            return 0;
        }
        case WM_GETDLGCODE:
            if (m_group)
                return DLGC_STATIC;
            if (IsRadio())
                return DLGC_BUTTON | DLGC_RADIOBUTTON;
            // Reads m_type, not the creation style, so a change made through BM_SETSTYLE shows up
            // here.
            if (IsPush())
                return DLGC_BUTTON | (m_type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
            return DLGC_BUTTON;
        case WM_SETFOCUS:
            // Focus changes are reported only to owners that asked for them with BS_NOTIFY.
            if (m_style & BS_NOTIFY)
                Notify(BN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            if (m_style & BS_NOTIFY)
                Notify(BN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDBLCLK:
            // A double click on a radio button is a second click for the toolkit.
            if (IsRadio()) {
                Notify(BN_DOUBLECLICKED);
                return 0;
            }
            break;
        }
        handled = false;
        return 0;
    }

private:
    // Current type bits, which BM_SETSTYLE may change; m_style keeps the style from creation.
    DWORD m_type;
    DWORD m_style;
    // After CreateWidget exactly one of m_button and m_group is set.
    QAbstractButton* m_button = nullptr;
    QGroupBox* m_group = nullptr;
};

} // namespace

std::unique_ptr<ControlBase> MakeButton(HWND hwnd, DWORD style) { return std::make_unique<ButtonControl>(hwnd, style); }

} // namespace gui

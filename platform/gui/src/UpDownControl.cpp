// The up-down control: two arrow buttons stepping a position within a range,
// asking the owner first (UDN_DELTAPOS, which may refuse), then reporting with a
// scroll message; optionally with a buddy edit that shows the number, placed to
// its right, and stepped by the arrow keys.
#include <QToolButton>
#include <QVBoxLayout>

#include "GuiInternal.h"

namespace gui {

namespace {

// Steps a number with two arrow buttons and can keep a neighbouring buddy window in step with it.
// Button clicks and the buddy's arrow keys both end in Step, which asks the owner, limits the
// result, stores it through SetPos and reports it to the parent. SetBuddy replaces the buddy's
// window procedure with BuddyProc, which finds its way back through two window properties. The
// position lives in m_pos, but queries go through BuddyValue so that a number typed into the buddy
// counts.
const char* const kBuddyProp = "qs_updown_oldproc";
// Holds the handle of the up-down control that the buddy's arrow keys should step.
const char* const kBuddyOwner = "qs_updown";

class UpDownControl : public ControlBase {
public:
    UpDownControl(HWND hwnd, DWORD style) : ControlBase(hwnd), m_style(style) {}

    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT&) override {
        m_widget = new QWidget(parent);
        auto* layout = new QVBoxLayout(m_widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_up = new QToolButton(m_widget);
        m_down = new QToolButton(m_widget);
        m_up->setArrowType(Qt::UpArrow);
        m_down->setArrowType(Qt::DownArrow);
        for (QToolButton* b : {m_up, m_down}) {
            // Holding a button down repeats its clicked signal, and each repeat is a full Step
            // that the owner can refuse.
            b->setAutoRepeat(true);
            b->setFocusPolicy(Qt::NoFocus);
            // Ignoring the size hints lets the layout split whatever height there is between the
            // buttons, even in a very small control.
            b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            layout->addWidget(b);
        }
        QObject::connect(m_up, &QToolButton::clicked, m_up, [this] { Step(+1); });
        QObject::connect(m_down, &QToolButton::clicked, m_down, [this] { Step(-1); });
        return m_widget;
    }

    void AfterCreate() {
        if (m_style & UDS_AUTOBUDDY) {
            // The automatic buddy is the preceding sibling in window order, so the edit should be
            // created just before this control.
            HWND prev = GetWindow(m_hwnd, GW_HWNDPREV);
            if (prev)
                SetBuddy(prev);
        }
    }

    // Up means towards the upper limit (the range may be reversed).
    void Step(int direction) {
        // With the default range, lower 100 and upper 0, the up button gives -1 and takes 50 to
        // 49.
        int delta = m_upper >= m_lower ? direction : -direction;
        NMUPDOWN nm{};
        nm.hdr.code = UDN_DELTAPOS;
        nm.iPos = m_pos;
        nm.iDelta = delta;
        if (NotifyHdr(&nm.hdr))
            return; // refused by the owner
        if (!W(m_hwnd))
            return;
        int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
        // The delta is read back from the structure, so the owner can change the step as well as
        // refuse it.
        int next = m_pos + nm.iDelta;
        // In a range of 0 to 10, stepping up from 10 gives 11, which wraps to 0; without UDS_WRAP
        // the clamp below holds it at 10.
        if (m_style & UDS_WRAP) {
            if (next > hi)
                next = lo;
            else if (next < lo)
                next = hi;
        }
        next = std::clamp(next, lo, hi);
        SetPos(next);
        // The parent is told even when the position stayed at a limit. The message carries only
        // the low 16 bits of the position, so -5 arrives as 65531 and must be read as a signed
        // short.
        HWND parent = GetParent(m_hwnd);
        if (parent)
            SendMessage(parent, (m_style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                        MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(m_pos)),
                        reinterpret_cast<LPARAM>(m_hwnd));
        if (parent && W(m_hwnd))
            SendMessage(parent, (m_style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                        MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(m_pos)),
                        reinterpret_cast<LPARAM>(m_hwnd));
    }

    // Stores the position as given without checking the range; Step and UDM_SETPOS clamp before
    // calling.
    void SetPos(int pos) {
        m_pos = pos;
        if ((m_style & UDS_SETBUDDYINT) && W(m_buddy)) {
            QString text = QString::number(pos);
            // From 1000 upwards, in either sign, the text gets separators: 1500 becomes "1,500".
            // The English locale is fixed because BuddyValue strips exactly the comma when reading
            // the text back.
            if (!(m_style & UDS_NOTHOUSANDS) && std::abs(pos) >= 1000)
                text = QLocale(QLocale::English).toString(pos);
            SetWindowText(m_buddy, ToUtf8(text).c_str());
        }
    }

    // Window procedure placed in front of the buddy's own. It is static, so the control is found
    // through the owner property, and only if that window still exists. Up and down keys are
    // consumed when UDS_ARROWKEYS is set; everything else goes on to the earlier procedure.
    static LRESULT BuddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto old = reinterpret_cast<WNDPROC>(GetProp(hwnd, kBuddyProp));
        auto owner = static_cast<HWND>(GetProp(hwnd, kBuddyOwner));
        if (msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && W(owner)) {
            auto* self = static_cast<UpDownControl*>(W(owner)->control.get());
            if (self->m_style & UDS_ARROWKEYS) {
                self->Step(wParam == VK_UP ? +1 : -1);
                return 0;
            }
        }
        // The properties go with the window's last message. The old procedure was read at the top,
        // so this message can still be forwarded.
        if (msg == WM_NCDESTROY) {
            RemoveProp(hwnd, kBuddyProp);
            RemoveProp(hwnd, kBuddyOwner);
        }
        return old ? CallWindowProc(old, hwnd, msg, wParam, lParam)
                   : DefWindowProc(hwnd, msg, wParam, lParam);
    }

    HWND SetBuddy(HWND buddy) {
        HWND old = m_buddy;
        m_buddy = buddy;
        if (!W(buddy))
            return old;
        // Replace the procedure only once. On a second pass BuddyProc would be saved as its own
        // predecessor and call itself without end.
        if (!GetProp(buddy, kBuddyProp)) {
            auto prev = SetWindowLongPtr(buddy, GWLP_WNDPROC,
                                         reinterpret_cast<LONG_PTR>(&UpDownControl::BuddyProc));
            SetProp(buddy, kBuddyProp, reinterpret_cast<HANDLE>(prev));
        }
        SetProp(buddy, kBuddyOwner, m_hwnd);
        if (m_style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
            RECT br{}, mine{};
            GetWindowRect(buddy, &br);
            GetWindowRect(m_hwnd, &mine);
            HWND parent = GetParent(buddy);
            // GetWindowRect gives screen coordinates, while MoveWindow expects a child's position
            // relative to its parent.
            POINT tl{br.left, br.top};
            ScreenToClient(parent, &tl);
            int bw = br.right - br.left, bh = br.bottom - br.top, w = mine.right - mine.left;
            // The control takes its width out of the buddy, so the pair fills the buddy's former
            // place. A buddy at x 10, 100 wide, with a control 16 wide becomes 84 wide, and the
            // control sits at x 94. If both alignment styles are set, right wins.
            if (m_style & UDS_ALIGNRIGHT) {
                MoveWindow(buddy, tl.x, tl.y, bw - w, bh, TRUE);
                MoveWindow(m_hwnd, tl.x + bw - w, tl.y, w, bh, TRUE);
            } else {
                MoveWindow(buddy, tl.x + w, tl.y, bw - w, bh, TRUE);
                MoveWindow(m_hwnd, tl.x, tl.y, w, bh, TRUE);
            }
        }
        // Writes the current position into the new buddy straight away.
        if (m_style & UDS_SETBUDDYINT)
            SetPos(m_pos);
        return old;
    }

    // Reads the number from the buddy's text when UDS_SETBUDDYINT links the two, so "1,500" gives
    // 1500. Text that is not a number sets ok to false and yields the last stored position. The
    // value read is neither clamped nor stored.
    int BuddyValue(bool* ok) const {
        *ok = true;
        if (!(m_style & UDS_SETBUDDYINT) || !W(m_buddy))
            return m_pos;
        char buf[64];
        GetWindowText(m_buddy, buf, sizeof buf);
        QString s = QString::fromUtf8(buf).remove(QLatin1Char(','));
        int v = s.toInt(ok);
        return *ok ? v : m_pos;
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        switch (msg) {
        case WM_CREATE:
            AfterCreate();
            // WM_CREATE is only observed here; leaving it unhandled lets normal processing
            // continue.
            handled = false;
            return 0;
        case UDM_SETRANGE:
            // The low word is the upper limit and the high word the lower one, both signed 16-bit.
            // Changing the range does not move m_pos; the next step or UDM_SETPOS brings it
            // inside.
            m_upper = static_cast<short>(LOWORD(lParam));
            m_lower = static_cast<short>(HIWORD(lParam));
            return 0;
        case UDM_GETRANGE:
            return MAKELONG(static_cast<WORD>(m_upper), static_cast<WORD>(m_lower));
        case UDM_SETRANGE32:
            m_lower = static_cast<int>(wParam);
            m_upper = static_cast<int>(lParam);
            return 0;
        case UDM_GETRANGE32:
            if (wParam)
                *reinterpret_cast<int*>(wParam) = m_lower;
            if (lParam)
                *reinterpret_cast<int*>(lParam) = m_upper;
            return 0;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            int old = m_pos;
            int v =
                msg == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam);
            // std::clamp needs its bounds in ascending order, so a reversed range is sorted first.
            SetPos(std::clamp(v, std::min(m_lower, m_upper), std::max(m_lower, m_upper)));
            return old;
        }
        case UDM_GETPOS: {
            bool ok;
            int v = BuddyValue(&ok);
            // The high word is the error flag: 0 for a valid number, 1 when the buddy's text could
            // not be read.
            return MAKELONG(static_cast<WORD>(v), ok ? 0 : 1);
        }
        case UDM_GETPOS32: {
            bool ok;
            int v = BuddyValue(&ok);
            if (lParam)
                *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
            return v;
        }
        case UDM_SETBUDDY:
            return reinterpret_cast<LRESULT>(SetBuddy(reinterpret_cast<HWND>(wParam)));
        case UDM_GETBUDDY:
            return reinterpret_cast<LRESULT>(m_buddy);
        case UDM_SETBASE:
            // UDM_SETBASE returns the previous base, which is always 10 because the control stays
            // decimal.
            return 10;
        case UDM_GETBASE:
            return 10;
        case UDM_SETACCEL:
        case UDM_GETACCEL:
            return 0;
        case WM_GETDLGCODE:
            return 0;
        }
        handled = false;
        return 0;
    }

private:
    DWORD m_style;
    QWidget* m_widget = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    HWND m_buddy{};
    int m_lower = 100; // Windows' default range is 100 .. 0
    int m_upper = 0;
    int m_pos = 0;
};

} // namespace

std::unique_ptr<ControlBase> MakeUpDown(HWND hwnd, DWORD style) {
    return std::make_unique<UpDownControl>(hwnd, style);
}

} // namespace gui

// The track bar, the progress bar and the scroll bar control.
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>

#include "GuiInternal.h"

namespace gui {

namespace {

// Puts Qt sliders, progress bars and scroll bars behind the Win32 messages of the matching common
// controls. An object is built from a window handle and style, creates its Qt widget in
// CreateWidget, and from then on answers messages in Handle, which relies on that widget, so
// CreateWidget has to run first. User input travels the other way: Qt signals of the track bar and
// scroll bar pass through Report and reach the parent window as WM_HSCROLL or WM_VSCROLL, while
// the progress bar sends nothing. The track bar lets Qt move the thumb and reports the result; the
// scroll bar leaves line and page moves to its owner.
class TrackBarControl : public ControlBase {
public:
    TrackBarControl(HWND hwnd, DWORD style) : ControlBase(hwnd), m_style(style) {}

    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT&) override {
        m_slider = new QSlider((m_style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        m_slider->setRange(0, 100);
        m_slider->setPageStep(20);
        m_slider->setSingleStep(1);
        m_slider->setFocusPolicy(Qt::StrongFocus);
        // The tests run in order of precedence: TBS_NOTICKS beats TBS_BOTH, which beats TBS_TOP.
        // On a vertical slider Qt takes "above" as left and "below" as right.
        if (m_style & TBS_NOTICKS)
            m_slider->setTickPosition(QSlider::NoTicks);
        else if (m_style & TBS_BOTH)
            m_slider->setTickPosition(QSlider::TicksBothSides);
        else if (m_style & TBS_TOP)
            m_slider->setTickPosition(QSlider::TicksAbove);
        else
            m_slider->setTickPosition(QSlider::TicksBelow);
        m_slider->setTickInterval(1);
        // Qt emits actionTriggered before it commits the new value, so this handler only stores
        // the scroll code. The valueChanged handler below sends it together with the final
        // position. If the thumb is already at its limit, the value does not change and nothing is
        // sent.
        QObject::connect(m_slider, &QSlider::actionTriggered, m_slider, [this](int action) {
            WORD code;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd:
                code = TB_LINEDOWN;
                break;
            case QAbstractSlider::SliderSingleStepSub:
                code = TB_LINEUP;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                code = TB_PAGEDOWN;
                break;
            case QAbstractSlider::SliderPageStepSub:
                code = TB_PAGEUP;
                break;
            case QAbstractSlider::SliderToMinimum:
                code = TB_TOP;
                break;
            case QAbstractSlider::SliderToMaximum:
                code = TB_BOTTOM;
                break;
            case QAbstractSlider::SliderMove:
                code = TB_THUMBTRACK;
                break;
            default:
                return;
            }
            m_pending = code;
        });
        // Example: a page step from 40 with page size 20 first stores TB_PAGEDOWN, then arrives
        // here with 60, and the parent gets TB_PAGEDOWN followed by TB_ENDTRACK. While the thumb
        // is held, only TB_THUMBTRACK goes out, and the end is left to the release handler.
        QObject::connect(m_slider, &QSlider::valueChanged, m_slider, [this](int v) {
            if (m_quiet)
                return;
            // A move made without holding the thumb, such as one by the mouse wheel, is already
            // final, so it is reported as TB_THUMBPOSITION instead of TB_THUMBTRACK.
            Report(m_pending == TB_THUMBTRACK && !m_slider->isSliderDown() ? TB_THUMBPOSITION
                                                                           : m_pending,
                   v);
            if (!m_slider->isSliderDown())
                Report(TB_ENDTRACK, v);
        });
        // Letting go of the thumb need not change the value, so valueChanged cannot be relied on
        // to close a drag. This handler sends the closing pair itself.
        QObject::connect(m_slider, &QSlider::sliderReleased, m_slider, [this] {
            Report(TB_THUMBPOSITION, m_slider->value());
            Report(TB_ENDTRACK, m_slider->value());
        });
        return m_slider;
    }

    // The position shares wParam with the code and keeps only its low 16 bits: -10 arrives as
    // 0xFFF6. An owner with a wider range has to ask for the full value with TBM_GETPOS.
    void Report(WORD code, int pos) {
        HWND parent = GetParent(m_hwnd);
        if (parent)
            SendMessage(parent, (m_style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL,
                        MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(m_hwnd));
    }

    // Runs a change requested by message without reporting it back as if the user had made it.
    // Range changes need this too, because Qt pulls the value into the new range and then emits
    // valueChanged. Calls must not be nested, since the inner one would clear the flag for the
    // rest of the outer one.
    void Quiet(const std::function<void()>& f) {
        m_quiet = true;
        f();
        m_quiet = false;
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        // Set up front so that each case can simply return; only a message that drops out of the
        // switch resets it to false.
        handled = true;
        switch (msg) {
        case TBM_GETPOS:
            return m_slider->value();
        case TBM_SETPOS:
            Quiet([&] { m_slider->setValue(static_cast<int>(lParam)); });
            return 0;
        case TBM_SETRANGE:
            Quiet([&] {
                // Both limits are packed as signed 16-bit halves, so the casts to short keep
                // negative limits: a low word of 0xFFF6 becomes -10.
                m_slider->setRange(static_cast<short>(LOWORD(lParam)),
                                   static_cast<short>(HIWORD(lParam)));
            });
            return 0;
        case TBM_SETRANGEMIN:
            Quiet([&] { m_slider->setMinimum(static_cast<int>(lParam)); });
            return 0;
        case TBM_SETRANGEMAX:
            Quiet([&] { m_slider->setMaximum(static_cast<int>(lParam)); });
            return 0;
        case TBM_GETRANGEMIN:
            return m_slider->minimum();
        case TBM_GETRANGEMAX:
            return m_slider->maximum();
        case TBM_SETTICFREQ:
            // The lower bound of 1 matters because Qt treats an interval of 0 as "choose one
            // automatically".
            m_slider->setTickInterval(std::max(1, static_cast<int>(wParam)));
            return 0;
        case TBM_GETNUMTICS: {
            // A tick at every interval from the minimum, and one at the maximum.
            if (m_style & TBS_NOTICKS)
                return 0;
            const int span = m_slider->maximum() - m_slider->minimum();
            const int interval = std::max(1, m_slider->tickInterval());
            // Range 0 to 100 with interval 30 gives 3 + 1 + 1 = 5 ticks: 0, 30, 60, 90 and 100.
            // With interval 25 the last step lands on the maximum, so the extra tick is not added:
            // 4 + 1 = 5.
            return span / interval + 1 + (span % interval != 0 ? 1 : 0);
        }
        case TBM_SETTIC:
            return TRUE;
        case TBM_CLEARTICS:
            return 0;
        case TBM_SETPAGESIZE: {
            int old = m_slider->pageStep();
            m_slider->setPageStep(static_cast<int>(lParam));
            return old;
        }
        case TBM_GETPAGESIZE:
            return m_slider->pageStep();
        case TBM_SETLINESIZE: {
            int old = m_slider->singleStep();
            m_slider->setSingleStep(static_cast<int>(lParam));
            return old;
        }
        case TBM_GETLINESIZE:
            return m_slider->singleStep();
        case WM_GETDLGCODE:
            // Keeps arrow keys for moving the thumb; otherwise dialog keyboard handling would use
            // them to change the focus.
            return DLGC_WANTARROWS;
        }
        handled = false;
        return 0;
    }

private:
    DWORD m_style;
    QSlider* m_slider = nullptr;
    // Scroll code of the latest user action, read when the value changes.
    WORD m_pending = TB_THUMBPOSITION;
    bool m_quiet = false;
};

class ProgressControl : public ControlBase {
public:
    ProgressControl(HWND hwnd, DWORD style) : ControlBase(hwnd), m_style(style) {}

    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT&) override {
        m_bar = new QProgressBar(parent);
        m_bar->setOrientation((m_style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
        m_bar->setTextVisible(false);
        m_bar->setRange(0, 100);
        // A new QProgressBar holds -1 until a value is set, and PBM_GETPOS would return that.
        m_bar->setValue(0);
        m_bar->setFocusPolicy(Qt::NoFocus);
        return m_bar;
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        // Read before anything changes, because the messages that move the bar return the previous
        // position.
        int old = m_bar->value();
        switch (msg) {
        case PBM_SETRANGE: {
            // The previous limits go back packed, minimum in the low word: 0 to 100 is returned as
            // 0x00640000. The new limits are read as unsigned words, so larger or negative ones
            // need PBM_SETRANGE32.
            int oldRange =
                MAKELONG(static_cast<WORD>(m_bar->minimum()), static_cast<WORD>(m_bar->maximum()));
            m_bar->setRange(LOWORD(lParam), HIWORD(lParam));
            return oldRange;
        }
        case PBM_SETRANGE32:
            m_bar->setRange(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case PBM_GETRANGE: {
            // The pointer is optional. When given, it receives minimum and maximum as two
            // consecutive ints, whichever of them wParam selects as the return value.
            if (lParam) {
                auto* r = reinterpret_cast<int*>(lParam);
                r[0] = m_bar->minimum();
                r[1] = m_bar->maximum();
            }
            return wParam ? m_bar->minimum() : m_bar->maximum();
        }
        case PBM_SETPOS:
            // QProgressBar ignores a value outside its range, so without the clamp a position past
            // the end would leave the bar where it was instead of filling it.
            m_bar->setValue(
                std::clamp(static_cast<int>(wParam), m_bar->minimum(), m_bar->maximum()));
            return old;
        case PBM_DELTAPOS:
            m_bar->setValue(
                std::clamp(old + static_cast<int>(wParam), m_bar->minimum(), m_bar->maximum()));
            return old;
        case PBM_SETSTEP: {
            int s = m_step;
            m_step = static_cast<int>(wParam);
            return s;
        }
        case PBM_STEPIT: {
            int next = old + m_step;
            // Stepping past the maximum wraps round and carries the excess over: on 0 to 100, 95 +
            // 10 = 105 becomes 5. Landing exactly on 100 stays there.
            if (next > m_bar->maximum())
                next = m_bar->minimum() + (next - m_bar->maximum());
            m_bar->setValue(next);
            return old;
        }
        case PBM_GETPOS:
            return old;
        case PBM_SETBARCOLOR:
            return CLR_DEFAULT;
        }
        handled = false;
        return 0;
    }

private:
    DWORD m_style;
    QProgressBar* m_bar = nullptr;
    int m_step = 10;
};

class ScrollBarControl : public ControlBase {
public:
    ScrollBarControl(HWND hwnd, DWORD style) : ControlBase(hwnd), m_style(style) {}

    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT&) override {
        m_bar = new QScrollBar((m_style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        QObject::connect(m_bar, &QAbstractSlider::actionTriggered, m_bar, [this](int action) {
            const int code = ScrollCodeOfAction(action);
            // During a drag only nTrackPos follows the thumb; nPos stays until the owner sets it.
            // The message carries 16 bits, while nTrackPos keeps the full position for
            // SBM_GETSCROLLINFO.
            if (code == SB_THUMBTRACK) {
                m_info.nTrackPos = m_bar->sliderPosition();
                Report(SB_THUMBTRACK, m_bar->sliderPosition());
                return;
            }
            if (code < 0)
                return;
            // Qt has already moved the slider position but not yet committed it, so putting nPos
            // back cancels the step and lets the owner decide. This must come before Report:
            // SendMessage returns only after the owner has responded, and a later reset would undo
            // the position it set.
            m_bar->setSliderPosition(m_info.nPos);
            Report(static_cast<WORD>(code), m_info.nPos);
        });
        QObject::connect(m_bar, &QAbstractSlider::sliderReleased, m_bar,
                         [this] { Report(SB_THUMBPOSITION, m_bar->sliderPosition()); });
        return m_bar;
    }

    void Report(WORD code, int pos) {
        HWND parent = GetParent(m_hwnd);
        if (parent)
            SendMessage(parent, (m_style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL,
                        MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(m_hwnd));
    }

    LRESULT Handle(UINT msg, WPARAM, LPARAM lParam, bool& handled) override {
        handled = true;
        if (msg == 0x00E9) { // SBM_SETSCROLLINFO
            auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
            // Only the fields named in fMask are taken over; the others keep their earlier values
            // and still count in the limits computed below.
            if (si->fMask & SIF_RANGE) {
                m_info.nMin = si->nMin;
                m_info.nMax = si->nMax;
            }
            if (si->fMask & SIF_PAGE)
                m_info.nPage = si->nPage;
            if (si->fMask & SIF_POS)
                m_info.nPos = si->nPos;
            // The last position is the one where the final page ends at nMax: 0 to 100 with page
            // 10 gives 100 - 9 = 91. A page of 0 takes nothing off, and a page larger than the
            // range yields nMin, which also keeps the clamp bounds in order.
            int maxPos = std::max(m_info.nMin,
                                  m_info.nMax - std::max(static_cast<int>(m_info.nPage) - 1, 0));
            m_info.nPos = std::clamp(m_info.nPos, m_info.nMin, maxPos);
            // Signals stay blocked so that no listener sees the new range with the old position.
            // The range goes first because setValue limits the value to the range in force.
            m_bar->blockSignals(true);
            m_bar->setRange(m_info.nMin, maxPos);
            m_bar->setPageStep(std::max(1, static_cast<int>(m_info.nPage)));
            m_bar->setValue(m_info.nPos);
            m_bar->blockSignals(false);
            return m_info.nPos;
        }
        if (msg == 0x00EA) { // SBM_GETSCROLLINFO
            auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
            si->nMin = m_info.nMin;
            si->nMax = m_info.nMax;
            si->nPage = m_info.nPage;
            si->nPos = m_info.nPos;
            si->nTrackPos = m_info.nTrackPos;
            return TRUE;
        }
        handled = false;
        return 0;
    }

private:
    DWORD m_style;
    QScrollBar* m_bar = nullptr;
    // Scroll state in Win32 terms, starting as range 0 to 100, page 0, position 0. nMax is kept as
    // the owner gave it, whereas the widget gets the maximum reduced by the page.
    SCROLLINFO m_info{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 0, 0};
};

} // namespace

// The control classes are local to this source, so callers get them only through these factories,
// as owning ControlBase pointers. The Qt widget does not exist until CreateWidget is called.
std::unique_ptr<ControlBase> MakeTrackBar(HWND hwnd, DWORD style) {
    return std::make_unique<TrackBarControl>(hwnd, style);
}
std::unique_ptr<ControlBase> MakeProgress(HWND hwnd, DWORD style) {
    return std::make_unique<ProgressControl>(hwnd, style);
}
std::unique_ptr<ControlBase> MakeScrollBarControl(HWND hwnd, DWORD style) {
    return std::make_unique<ScrollBarControl>(hwnd, style);
}

} // namespace gui

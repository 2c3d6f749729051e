// Tool tips: a tool is a control window (TTF_IDISHWND) or a rectangle of a
// window; its text is given, a string resource, or asked for with
// TTN_GETDISPINFO. The toolkit's own hover detection decides when a tip shows,
// so relayed mouse messages (TTM_RELAYEVENT) need no work.
#include <QHelpEvent>
#include <QToolTip>

#include <cstring>

#include "GuiInternal.h"

namespace gui {

namespace {

// Gives windows tool tips by catching Qt's own tool tip events. Adding a tool stores a record in
// m_tools and installs a TipFilter on the widgets of the window concerned. When Qt reports a
// hover, the filter translates the position and calls Show, which looks for a matching tool, gets
// its text and passes it to QToolTip. Tools are identified by window and id together. The filter
// keeps just the tip window's handle and looks the control up at each event.
struct Tool {
    UINT flags;
    HWND hwnd;
    // With TTF_IDISHWND this is the handle of the tool's window; otherwise it is a number chosen
    // by the owner.
    UINT_PTR id;
    // In client coordinates of hwnd, and used only for tools without TTF_IDISHWND.
    RECT rect;
    HINSTANCE hinst;
    std::string text;
    // When set, text is empty and the owner is asked each time the text is needed.
    bool callback;
    bool resource;
    LPARAM lParam;
};

class ToolTipControl;

// Forwards hover events from watched widgets to the tool tip control that owns it.
class TipFilter : public QObject {
public:
    explicit TipFilter(HWND tooltip) : m_tooltip(tooltip) {}
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    HWND m_tooltip;
};

class ToolTipControl : public ControlBase {
public:
    ToolTipControl(HWND hwnd, DWORD) : ControlBase(hwnd) {}
    // The filter has no QObject parent, so it must be deleted here. Qt detaches a destroyed filter
    // object from the widgets it watched.
    ~ToolTipControl() override { delete m_filter; }

    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT&) override {
        m_widget = new QWidget(parent);
        // This widget merely stands for the tip window and never appears on screen; QToolTip draws
        // the visible tip.
        m_widget->setAttribute(Qt::WA_DontShowOnScreen);
        m_filter = new TipFilter(m_hwnd);
        return m_widget;
    }

    // Produces the text for a tool, either the stored string or the owner's answer to
    // TTN_GETDISPINFO. The owner may answer with a resource id, a string pointer or the szText
    // buffer, checked in that order. lpszText starts out null, so an owner that fills only szText
    // is still understood.
    QString TextOf(Tool& t) {
        if (t.callback) {
            NMTTDISPINFO info{};
            info.hdr.hwndFrom = m_hwnd;
            info.hdr.idFrom = t.id;
            info.hdr.code = TTN_GETDISPINFO;
            info.lParam = t.lParam;
            info.uFlags = t.flags;
            SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&info));
            if (info.lpszText && IS_INTRESOURCE(info.lpszText)) {
                char buf[512];
                LoadString(info.hinst, static_cast<UINT>(reinterpret_cast<UINT_PTR>(info.lpszText)),
                           buf, sizeof buf);
                return QString::fromUtf8(buf);
            }
            // LPSTR_TEXTCALLBACK is a marker value, not an address, and must not be read as a
            // string.
            if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACK)
                return QString::fromUtf8(info.lpszText);
            return QString::fromUtf8(info.szText);
        }
        return QString::fromUtf8(t.text.c_str());
    }

    // The tip for a toolkit hover over the widget of window `over` at a client point.
    bool Show(HWND over, QPoint client, QPoint global) {
        if (!m_active)
            return false;
        for (Tool& t : m_tools) {
            // A tool that is a whole window matches by handle alone; a rectangle tool needs both
            // its window and the point inside.
            bool hit = (t.flags & TTF_IDISHWND)
                           ? reinterpret_cast<HWND>(t.id) == over
                           : t.hwnd == over && PtInRect(&t.rect, POINT{client.x(), client.y()});
            if (!hit)
                continue;
            QString text = TextOf(t);
            // The first matching tool decides. If its text is empty no tip appears, even if a
            // later tool covers the same point.
            if (text.isEmpty())
                return false;
            QToolTip::showText(global, text);
            return true;
        }
        return false;
    }

    // Installs the filter on the client widget and on those inner widgets that belong to the same
    // window, because Qt delivers the hover to the innermost widget. Child windows have handles of
    // their own and are left out. Adding several tools for one window is harmless, since Qt does
    // not install the same filter twice on an object.
    void Watch(HWND h) {
        if (Window* w = W(h))
            if (w->client) {
                w->client->installEventFilter(m_filter);
                for (QWidget* c : w->client->findChildren<QWidget*>())
                    if (HandleOf(c) == h)
                        c->installEventFilter(m_filter);
            }
    }

    Tool* Find(const TOOLINFO* ti) {
        for (Tool& t : m_tools)
            if (t.hwnd == ti->hwnd && t.id == ti->uId)
                return &t;
        return nullptr;
    }

    // Replaces the text source of a tool. Resource strings are loaded now and kept as text, while
    // a callback is only noted. A null text leaves the tool with no tip to show.
    void SetTextFrom(Tool& t, const TOOLINFO* ti) {
        t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
        t.text.clear();
        if (!t.callback && ti->lpszText) {
            if (IS_INTRESOURCE(ti->lpszText)) {
                char buf[512];
                LoadString(ti->hinst, static_cast<UINT>(reinterpret_cast<UINT_PTR>(ti->lpszText)),
                           buf, sizeof buf);
                t.text = buf;
            } else {
                t.text = ti->lpszText;
            }
        }
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
        switch (msg) {
        case TTM_ADDTOOL: {
            if (!ti)
                return FALSE;
            Tool t{ti->uFlags, ti->hwnd, ti->uId, ti->rect,  ti->hinst,
                   {},         false,    false,   ti->lParam};
            SetTextFrom(t, ti);
            m_tools.push_back(t);
            // The window to watch is the tool itself for TTF_IDISHWND, otherwise the window
            // containing the rectangle.
            Watch((ti->uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(ti->uId) : ti->hwnd);
            return TRUE;
        }
        case TTM_DELTOOL:
            // Only the record goes; the filter stays installed, as other tools may share the
            // window, and a hover there simply finds no match.
            for (auto it = m_tools.begin(); it != m_tools.end(); ++it)
                if (ti && it->hwnd == ti->hwnd && it->id == ti->uId) {
                    m_tools.erase(it);
                    break;
                }
            return 0;
        case TTM_NEWTOOLRECT:
            if (Tool* t = ti ? Find(ti) : nullptr)
                t->rect = ti->rect;
            return 0;
        case TTM_UPDATETIPTEXT:
            if (Tool* t = ti ? Find(ti) : nullptr)
                SetTextFrom(*t, ti);
            return 0;
        case TTM_GETTOOLCOUNT:
            return static_cast<LRESULT>(m_tools.size());
        case TTM_GETTEXT:
            if (Tool* t = ti ? Find(ti) : nullptr) {
                std::string s = ToUtf8(TextOf(*t));
                if (ti->lpszText)
                    std::strcpy(ti->lpszText, s.c_str());
            }
            return 0;
        case TTM_ACTIVATE:
            m_active = wParam != 0;
            // Deactivating also takes down a tip that is already visible.
            if (!m_active)
                QToolTip::hideText();
            return 0;
        case TTM_POP:
            QToolTip::hideText();
            return 0;
        case TTM_RELAYEVENT:
        case TTM_SETDELAYTIME:
        case TTM_SETMAXTIPWIDTH:
            return 0;
        case WM_SHOWWINDOW:
            return 0;
        }
        handled = false;
        return 0;
    }

    bool Active() const { return m_active; }

private:
    QWidget* m_widget = nullptr;
    TipFilter* m_filter = nullptr;
    std::vector<Tool> m_tools;
    bool m_active = true;
};

// Returns true only when a tip was shown, which consumes the event; otherwise the widget goes on
// to handle it as usual.
bool TipFilter::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() != QEvent::ToolTip)
        return false;
    Window* tip = W(m_tooltip);
    auto* widget = qobject_cast<QWidget*>(obj);
    if (!tip || !widget)
        return false;
    HWND over = HandleOf(widget);
    auto* he = static_cast<QHelpEvent*>(e);
    // The event may have reached an inner widget, so its local position would be relative to that.
    // Starting from the global position gives client coordinates of the window, which the tool
    // rectangles use.
    POINT client{he->globalPos().x(), he->globalPos().y()};
    ScreenToClient(over, &client);
    return static_cast<ToolTipControl*>(tip->control.get())
        ->Show(over, QPoint(client.x, client.y), he->globalPos());
}

} // namespace

std::unique_ptr<ControlBase> MakeToolTips(HWND hwnd, DWORD style) {
    return std::make_unique<ToolTipControl>(hwnd, style);
}

} // namespace gui

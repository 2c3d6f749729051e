// The list box: strings with item data, sorted insertion (LBS_SORT), single
// and multiple selection, item height and rectangles, top index, and the
// LBN_ notifications for user actions.
#include <QListWidget>
#include <QScrollBar>

#include "GuiInternal.h"

namespace gui {

namespace {

// Translates LB_ messages into calls on a QListWidget. A list row lives in two places that must
// keep the same length and order: the widget holds the text, m_data the LPARAM set for it, so code
// that adds or removes a row has to change both. CreateWidget must run before anything that
// touches rows, font or colours, because m_list is null until then and is used unchecked.
class ListBoxControl : public ControlBase {
public:
    ListBoxControl(HWND hwnd, DWORD style) : ControlBase(hwnd), m_style(style) {}

    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override {
        m_list = new QListWidget(parent);
        bool border = (m_style & WS_BORDER) || (cs.dwExStyle & WS_EX_CLIENTEDGE);
        m_list->setFrameStyle(border ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
        // Per-item scrolling makes the scroll bar count rows instead of pixels, which is why
        // LB_GETTOPINDEX and LB_SETTOPINDEX can use its value as a row index.
        m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        m_list->setUniformItemSizes(true);
        m_list->setVerticalScrollBarPolicy(
            (m_style & WS_VSCROLL)
                ? ((m_style & LBS_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded)
                : Qt::ScrollBarAlwaysOff);
        m_list->setHorizontalScrollBarPolicy((m_style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                    : Qt::ScrollBarAlwaysOff);
        // The order of the tests decides when several styles are set: LBS_NOSEL wins over
        // LBS_EXTENDEDSEL, which wins over LBS_MULTIPLESEL. LB_GETCURSEL depends on the mode
        // chosen here.
        if (m_style & LBS_NOSEL)
            m_list->setSelectionMode(QAbstractItemView::NoSelection);
        else if (m_style & LBS_EXTENDEDSEL)
            m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        else if (m_style & LBS_MULTIPLESEL)
            m_list->setSelectionMode(QAbstractItemView::MultiSelection);
        else
            m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setSpacing(0);
        UpdateItemHeight();
        // The signal also fires when a message changes the selection. Handle raises m_quiet around
        // such changes so that LBN_SELCHANGE is sent for user actions alone. The lambda uses this,
        // so the control object must live as long as the widget can emit.
        QObject::connect(m_list, &QListWidget::itemSelectionChanged, m_list, [this] {
            if (!m_quiet && (m_style & LBS_NOTIFY))
                Notify(LBN_SELCHANGE);
        });
        QObject::connect(m_list, &QListWidget::itemDoubleClicked, m_list, [this] {
            if (m_style & LBS_NOTIFY)
                Notify(LBN_DBLCLK);
        });
        // The toolkit emits actionTriggered after it has moved sliderPosition but before value
        // follows, so the new position has to be read from sliderPosition. Actions without a
        // scroll code go out as SB_ENDSCROLL.
        QObject::connect(
            m_list->verticalScrollBar(), &QScrollBar::actionTriggered, m_list, [this](int action) {
                const int known = ScrollCodeOfAction(action);
                const WORD code = known < 0 ? SB_ENDSCROLL : static_cast<WORD>(known);
                SendMessage(m_hwnd, WM_VSCROLL,
                            MAKEWPARAM(code, static_cast<WORD>(
                                                 m_list->verticalScrollBar()->sliderPosition())),
                            0);
            });
        return m_list;
    }

    // A height fixed by LB_SETITEMHEIGHT survives a font change; otherwise the height follows the
    // new font.
    void ApplyFont(const QFont& font) override {
        m_list->setFont(font);
        if (!m_heightSet)
            UpdateItemHeight();
    }

    // Size hints are stored per item, so a new height has to be written to the rows already
    // present; InsertAt does the same for later ones. The font is measured only while no explicit
    // height is set, because LB_SETITEMHEIGHT calls this too.
    void UpdateItemHeight() {
        if (!m_heightSet)
            m_itemHeight = QFontMetrics(m_list->font()).height();
        for (int i = 0; i < m_list->count(); ++i)
            m_list->item(i)->setSizeHint(QSize(-1, m_itemHeight));
    }

    UINT ColorMessage() const override { return WM_CTLCOLORLISTBOX; }

    void ApplyColors(const QColor& text, const QColor& back, bool haveBrush) override {
        QPalette p = m_list->palette();
        QPalette want = p;
        want.setColor(QPalette::Text, text);
        if (haveBrush)
            want.setColor(QPalette::Base, back);
        // Setting a palette makes the toolkit send change events and repaint, so an unchanged one
        // is not set again.
        if (want != p)
            m_list->setPalette(want);
    }

    // Adds the text to the widget, which takes ownership of the item, and a zero to m_data at the
    // same row. An index below 0 or past the end appends, so LB_INSERTSTRING with -1 adds at the
    // end. Returns the row really used.
    int InsertAt(int index, const QString& text) {
        auto* item = new QListWidgetItem(text);
        item->setSizeHint(QSize(-1, m_itemHeight));
        if (index < 0 || index > m_list->count())
            index = m_list->count();
        m_list->insertItem(index, item);
        m_data.insert(m_data.begin() + index, 0);
        return index;
    }

    // Looks for a match without regard to case, starting after row start and wrapping round so
    // that start itself is tested last. With 5 rows and start 2 the order is 3, 4, 0, 1, 2. A
    // negative start searches from row 0. An empty list skips the loop, so the modulo never sees
    // zero.
    int Find(const QString& s, int start, bool exact) const {
        int n = m_list->count();
        for (int k = 1; k <= n; ++k) {
            int i = (start + k) % n;
            if (start < 0)
                i = k - 1;
            QString t = m_list->item(i)->text();
            if (exact ? t.compare(s, Qt::CaseInsensitive) == 0
                      : t.startsWith(s, Qt::CaseInsensitive))
                return i;
        }
        return LB_ERR;
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        int n = m_list->count();
        // Going through INT_PTR keeps the sign, so a wParam of -1 arrives as -1 and fails the
        // range checks below. The meaning depends on the message: a row, a start row or, for
        // LB_GETSELITEMS, a capacity.
        int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        switch (msg) {
        case LB_ADDSTRING: {
            QString s = ToQt(reinterpret_cast<LPCSTR>(lParam));
            int at = n;
            if (m_style & LBS_SORT) {
                at = 0;
                // Stops at the first row that sorts after the new text, so equal texts keep the
                // order in which they were added: "pear" added to "apple", "Pear" lands in row 2.
                // This relies on the rows being in order already, and LB_INSERTSTRING does not
                // keep them so.
                while (at < n && m_list->item(at)->text().compare(s, Qt::CaseInsensitive) <= 0)
                    ++at;
            }
            return InsertAt(at, s);
        }
        case LB_INSERTSTRING:
            return InsertAt(index, ToQt(reinterpret_cast<LPCSTR>(lParam)));
        case LB_DELETESTRING:
            if (index < 0 || index >= n)
                return LB_ERR;
            m_quiet = true;
            // takeItem hands the item back to the caller, hence the delete. Removing a selected
            // row can change the selection, which must not reach the owner as a user action.
            delete m_list->takeItem(index);
            m_quiet = false;
            m_data.erase(m_data.begin() + index);
            return n - 1;
        case LB_RESETCONTENT:
            m_quiet = true;
            m_list->clear();
            m_quiet = false;
            m_data.clear();
            return 0;
        case LB_GETCOUNT:
            return n;
        case LB_GETTEXT: {
            if (index < 0 || index >= n)
                return LB_ERR;
            // The caller's buffer must hold the UTF-8 bytes plus a terminator, that is
            // LB_GETTEXTLEN + 1. Both messages count bytes, not characters, and leave out the
            // terminator.
            std::string t = ToUtf8(m_list->item(index)->text());
            std::copy(t.begin(), t.end(), reinterpret_cast<char*>(lParam));
            reinterpret_cast<char*>(lParam)[t.size()] = '\0';
            return static_cast<LRESULT>(t.size());
        }
        case LB_GETTEXTLEN:
            if (index < 0 || index >= n)
                return LB_ERR;
            return static_cast<LRESULT>(m_list->item(index)->text().toUtf8().size());
        case LB_SETCURSEL:
            m_quiet = true;
            // Any index outside the list clears the selection and the current row; -1 is the
            // regular way to ask for that and returns 0, other values return LB_ERR.
            if (index < 0 || index >= n) {
                m_list->clearSelection();
                m_list->setCurrentRow(-1);
                m_quiet = false;
                return index == -1 ? 0 : LB_ERR;
            }
            m_list->setCurrentRow(index);
            m_list->scrollToItem(m_list->item(index));
            m_quiet = false;
            return index;
        case LB_GETCURSEL: {
            // Outside single selection the current row stands for the caret, whether selected or
            // not. In single selection the selected row counts, because a current row can exist
            // with nothing selected.
            if (m_list->selectionMode() != QAbstractItemView::SingleSelection)
                return m_list->currentRow();
            auto sel = m_list->selectedItems();
            return sel.isEmpty() ? LB_ERR : m_list->row(sel.first());
        }
        case LB_SETSEL: {
            int i = static_cast<int>(lParam);
            m_quiet = true;
            // An lParam of -1 applies the new state to all rows.
            for (int k = 0; k < n; ++k)
                if (i == -1 || k == i)
                    m_list->item(k)->setSelected(wParam != 0);
            m_quiet = false;
            return 0;
        }
        case LB_GETSEL:
            return index >= 0 && index < n && m_list->item(index)->isSelected() ? 1 : 0;
        case LB_GETSELCOUNT:
            return static_cast<LRESULT>(m_list->selectedItems().size());
        case LB_GETSELITEMS: {
            auto* out = reinterpret_cast<int*>(lParam);
            int c = 0;
            // Writes the selected rows in ascending order and stops at the capacity given in
            // wParam, so the array is not overrun.
            for (int k = 0; k < n && c < index; ++k)
                if (m_list->item(k)->isSelected())
                    out[c++] = k;
            return c;
        }
        case LB_GETTOPINDEX:
            return m_list->verticalScrollBar()->value();
        case LB_SETTOPINDEX:
            // The max lets index 0 pass on an empty list, where it is the only accepted value.
            if (index < 0 || index >= std::max(n, 1))
                return LB_ERR;
            m_list->verticalScrollBar()->setValue(index);
            return 0;
        case LB_GETITEMHEIGHT:
            return m_itemHeight;
        case LB_SETITEMHEIGHT:
            m_itemHeight = std::max(1, static_cast<int>(LOWORD(lParam)));
            m_heightSet = true;
            UpdateItemHeight();
            return 0;
        case LB_GETITEMRECT: {
            if (index < 0 || index >= n)
                return LB_ERR;
            // visualItemRect answers in viewport coordinates. Adding the viewport's position gives
            // coordinates of the whole control: with a 2-pixel frame, a row at (0, 13) is reported
            // at (2, 15). LB_ITEMFROMPOINT subtracts the same offset.
            QRect r = m_list->visualItemRect(m_list->item(index));
            r.translate(m_list->viewport()->pos());
            *reinterpret_cast<RECT*>(lParam) = ToRect(r);
            return 1;
        }
        case LB_ITEMFROMPOINT: {
            QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            QListWidgetItem* it = m_list->itemAt(p - m_list->viewport()->pos());
            // A point that hits no row yields the last row, or 0 for an empty list, with 1 in the
            // high word to mark it as outside.
            int row = it ? m_list->row(it) : std::max(0, n - 1);
            return MAKELONG(static_cast<WORD>(row), it ? 0 : 1);
        }
        case LB_GETITEMDATA:
            return index >= 0 && index < n ? m_data[static_cast<size_t>(index)] : LB_ERR;
        case LB_SETITEMDATA:
            if (index < 0 || index >= n)
                return LB_ERR;
            m_data[static_cast<size_t>(index)] = lParam;
            return 0;
        case LB_FINDSTRING:
            return n ? Find(ToQt(reinterpret_cast<LPCSTR>(lParam)), index, false) : LB_ERR;
        case LB_FINDSTRINGEXACT:
            return n ? Find(ToQt(reinterpret_cast<LPCSTR>(lParam)), index, true) : LB_ERR;
        case LB_SELECTSTRING: {
            int i = n ? Find(ToQt(reinterpret_cast<LPCSTR>(lParam)), index, false) : LB_ERR;
            // Going through LB_SETCURSEL gives the same scrolling and the same silence towards the
            // owner as a direct call.
            if (i != LB_ERR)
                Handle(LB_SETCURSEL, static_cast<WPARAM>(i), 0, handled);
            return i;
        }
        case LB_SETCARETINDEX:
            // NoUpdate moves the caret row without touching the selection.
            m_list->setCurrentRow(index, QItemSelectionModel::NoUpdate);
            return 0;
        case LB_GETCARETINDEX:
            return m_list->currentRow();
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
            if (m_style & LBS_NOTIFY)
                Notify(LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            if (m_style & LBS_NOTIFY)
                Notify(LBN_KILLFOCUS);
            return 0;
        case WM_VSCROLL:
            return 0; // the toolkit has scrolled already
        }
        // Reached only by messages without a case above; it takes back the true set at the start,
        // so the caller knows the message is still open.
        handled = false;
        return 0;
    }

private:
    DWORD m_style;
    QListWidget* m_list = nullptr;
    // One entry per row, in row order, zero until LB_SETITEMDATA.
    std::vector<LPARAM> m_data;
    int m_itemHeight = 13;
    // Set by LB_SETITEMHEIGHT and not cleared again; from then on fonts no longer decide the
    // height.
    bool m_heightSet = false;
    bool m_quiet = false;
};

} // namespace

std::unique_ptr<ControlBase> MakeListBox(HWND hwnd, DWORD style) {
    return std::make_unique<ListBoxControl>(hwnd, style);
}

} // namespace gui

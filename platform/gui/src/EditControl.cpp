// The edit control: single-line (QLineEdit) or multi-line (QPlainTextEdit),
// with Windows' styles, byte offsets into the UTF-8 text with CR LF line ends,
// its messages and its notifications.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "GuiInternal.h"

namespace gui {

namespace {

// Byte offset in the Windows text (UTF-8, CR LF) of a position in the widget's text.
int ToByte(const QString& text, int index, bool crlf) {
    // An index outside the text is clamped, so 0 and the text's byte length are the limits of the
    // result. With CR LF on, the text "é\nb" at index 2 gives 3 bytes of UTF-8 plus 1 for the line
    // break's CR: 4.
    index = std::clamp(index, 0, static_cast<int>(text.size()));
    QString head = text.left(index);
    int bytes = static_cast<int>(head.toUtf8().size());
    if (crlf)
        bytes += static_cast<int>(head.count(QLatin1Char('\n')));
    return bytes;
}

// The way back from ToByte, with the same crlf setting. A negative offset and one past the end
// both give the end of the text. An offset inside a two- or three-byte character, or between CR
// and LF, moves on to the next position: byte 1 of "é" gives index 1.
int ToIndex(const QString& text, int byte, bool crlf) {
    if (byte < 0)
        return static_cast<int>(text.size());
    int bytes = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (bytes >= byte)
            return i;
        QChar c = text.at(i);
        // A character outside the basic plane is two QChars but four UTF-8 bytes, so both halves
        // are taken in one step. An offset that falls inside it goes back to its first half, which
        // keeps a cursor from landing between the two.
        if (c.isHighSurrogate() && i + 1 < text.size()) {
            bytes += 4;
            ++i;
            if (bytes > byte)
                return i - 1;
            continue;
        }
        int n = c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
        if (crlf && c == QLatin1Char('\n'))
            n = 2;
        bytes += n;
    }
    return static_cast<int>(text.size());
}

// Gives the layer the caret rectangle the line edit keeps to itself.
class LineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QRect CaretRect() const { return cursorRect(); }
};

// ES_MULTILINE decides once, at construction, which of the two widgets backs the control, and
// m_multi then selects the branch in the methods. Positions inside the class are indexes into the
// widget's text; they become byte offsets where a message takes or returns them.
class EditControl : public ControlBase {
public:
    EditControl(HWND hwnd, DWORD style)
        : ControlBase(hwnd), m_style(style), m_multi((style & ES_MULTILINE) != 0) {}

    // Builds the one widget the styles ask for. The initial text is set before the change signals
    // are connected, so creating the control sends no EN_UPDATE or EN_CHANGE to a parent that may
    // still be setting itself up.
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override {
        Qt::Alignment align = (m_style & ES_CENTER)  ? Qt::AlignHCenter
                              : (m_style & ES_RIGHT) ? Qt::AlignRight
                                                     : Qt::AlignLeft;
        bool border = (m_style & WS_BORDER) || (cs.dwExStyle & WS_EX_CLIENTEDGE);
        QString text = ToQt(cs.lpszName && !IS_INTRESOURCE(cs.lpszName) ? cs.lpszName : "");
        if (m_multi) {
            m_text = new QPlainTextEdit(parent);
            m_text->setFrameStyle(border ? (QFrame::StyledPanel | QFrame::Sunken)
                                         : QFrame::NoFrame);
            // Either horizontal scrolling style turns wrapping off. Without one the text wraps at
            // the widget's width, and a paragraph can then take several rows, which LineCount
            // takes into account.
            m_text->setLineWrapMode((m_style & (ES_AUTOHSCROLL | WS_HSCROLL))
                                        ? QPlainTextEdit::NoWrap
                                        : QPlainTextEdit::WidgetWidth);
            m_text->setVerticalScrollBarPolicy((m_style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                      : Qt::ScrollBarAlwaysOff);
            m_text->setHorizontalScrollBarPolicy((m_style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAlwaysOff);
            m_text->setReadOnly(m_style & ES_READONLY);
            m_text->setTabChangesFocus(false);
            QTextOption opt = m_text->document()->defaultTextOption();
            opt.setAlignment(align);
            m_text->document()->setDefaultTextOption(opt);
            m_text->setPlainText(text.replace(QLatin1String("\r\n"), QLatin1String("\n")));
            // TextLeft adds this margin back when it works out where the first column starts.
            m_text->document()->setDocumentMargin(1);
            QObject::connect(m_text, &QPlainTextEdit::textChanged, m_text, [this] { Changed(); });
            QObject::connect(m_text->horizontalScrollBar(), &QScrollBar::valueChanged, m_text,
                             [this] { Notify(EN_HSCROLL); });
            QObject::connect(m_text->verticalScrollBar(), &QScrollBar::valueChanged, m_text,
                             [this] { Notify(EN_VSCROLL); });
            return m_text;
        }
        m_line = new LineEdit(parent);
        m_line->setFrame(border);
        m_line->setAlignment(align | Qt::AlignVCenter);
        m_line->setReadOnly(m_style & ES_READONLY);
        if (m_style & ES_PASSWORD)
            m_line->setEchoMode(QLineEdit::Password);
        m_line->setMaxLength(32767);
        m_line->setText(text);
        QObject::connect(m_line, &QLineEdit::textChanged, m_line, [this] { Changed(); });
        // The line edit has no signal for its own sideways scrolling. Moving the cursor is what
        // causes it, so the offset is compared after cursor moves as well as after changes of the
        // text.
        QObject::connect(m_line, &QLineEdit::cursorPositionChanged, m_line,
                         [this] { CheckHorizontalScroll(); });
        return m_line;
    }

    // Read-only is asked of the widget, because EM_SETREADONLY can change it after creation while
    // m_style keeps the first value. A read-only or disabled edit asks for its colours as a static
    // control does, as on Windows.
    UINT ColorMessage() const override {
        bool readOnly = m_line ? m_line->isReadOnly() : m_text->isReadOnly();
        Window* w = W(m_hwnd);
        bool disabled = w && (w->style & WS_DISABLED);
        return readOnly || disabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    }

    // Without a brush from the window procedure, the background returns to the application's own
    // base colour, so a colour set earlier does not stick.
    void ApplyColors(const QColor& text, const QColor& back, bool haveBrush) override {
        QWidget* w = Widget();
        QPalette p = w->palette();
        QPalette want = p;
        want.setColor(QPalette::Text, text);
        if (haveBrush) {
            want.setColor(QPalette::Base, back);
        } else {
            want.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
        }
        // Setting a palette causes another paint, and painting is when the colours are asked for.
        // Setting it just when it differs keeps that from going round without end.
        if (want != p)
            w->setPalette(want);
    }

    void SetText(const std::string& t) override {
        QString s = ToQt(t.c_str());
        if (m_multi) {
            // The document holds a bare LF per line break, so CR LF is folded here and put back by
            // GetText. Setting the whole text also clears the undo history.
            m_text->setPlainText(s.replace(QLatin1String("\r\n"), QLatin1String("\n")));
        } else if (m_line->text() != s) {
            m_line->setText(s);
        } else {
            Changed(); // Windows notifies a change for every WM_SETTEXT
        }
    }

    std::string GetText() override {
        if (m_multi)
            return ToUtf8(m_text->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
        return ToUtf8(m_line->text());
    }

    // The text in the widget's own form, with LF line ends. Cursor positions index this string
    // directly, which is why ToByte and ToIndex are given it and not the result of GetText.
    QString Text() const { return m_multi ? m_text->toPlainText() : m_line->text(); }

    // Gives the selection as widget indexes with start not above end, whichever end the cursor is
    // at. With nothing selected both are the cursor position; the line edit needs its own branch
    // for that, since its selectionStart() is then -1.
    void Selection(int& start, int& end) const {
        if (m_multi) {
            QTextCursor c = m_text->textCursor();
            start = c.selectionStart();
            end = c.selectionEnd();
        } else if (m_line->hasSelectedText()) {
            start = m_line->selectionStart();
            end = start + static_cast<int>(m_line->selectedText().size());
        } else {
            start = end = m_line->cursorPosition();
        }
    }

    // Takes byte offsets as EM_SETSEL passes them. A negative end stands for the end of the text,
    // so (0, -1) selects everything. The first offset becomes the anchor and the second the
    // cursor, so (6, 2) selects the same text as (2, 6) with the caret at the other end.
    void Select(int start, int end) {
        QString t = Text();
        int a = ToIndex(t, start, m_multi);
        int b = end < 0 ? static_cast<int>(t.size()) : ToIndex(t, end, m_multi);
        if (start < 0) {
            // (-1, x) removes the selection.
            b = a = CurrentCursor();
        }
        if (m_multi) {
            QTextCursor c = m_text->textCursor();
            // The first call drops any old selection and sets the anchor; the second moves just
            // the cursor. The cursor object is a copy, so nothing shows until setTextCursor hands
            // it back.
            c.setPosition(a);
            c.setPosition(b, QTextCursor::KeepAnchor);
            m_text->setTextCursor(c);
        } else {
            m_line->setSelection(a, b - a);
        }
    }

    int CurrentCursor() const {
        return m_multi ? m_text->textCursor().position() : m_line->cursorPosition();
    }

    // How many pixels the text is scrolled to the left. For a line edit it is worked out from the
    // caret: if the text before the cursor is 300 pixels wide but the caret stands 100 pixels from
    // the text's left edge, the offset is 200.
    int HorizontalOffset() const {
        if (m_multi)
            return m_text->horizontalScrollBar()->value();
        // The line edit scrolls its text so that the cursor shows.
        QFontMetrics fm(m_line->font());
        int cursor = m_line->cursorPosition();
        int expected = fm.horizontalAdvance(m_line->text().left(cursor));
        int origin = TextLeft();
        int shown = m_line->CaretRect().center().x() - origin + 1;
        // Centred or right-aligned text does not start at TextLeft, so the comparison would give a
        // meaningless number; such a line edit reports no scrolling.
        if (m_line->alignment() & (Qt::AlignHCenter | Qt::AlignRight))
            return 0;
        return std::max(0, expected - shown);
    }

    // Pixels from the edit's left edge to its first character column.
    int TextLeft() const {
        if (m_multi)
            return m_text->viewport()->geometry().left() +
                   static_cast<int>(m_text->document()->documentMargin());
        // The frame width has to be in the option before the style is asked for the contents
        // rectangle, since the style takes the frame off with it. The text margins set by
        // EM_SETMARGINS come on top: contents at 3 and a left margin of 5 give 3 + 5 + 2 = 10.
        QStyleOptionFrame opt;
        opt.initFrom(m_line);
        opt.lineWidth =
            m_line->hasFrame()
                ? m_line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, m_line)
                : 0;
        QRect r = m_line->style()->subElementRect(QStyle::SE_LineEditContents, &opt, m_line);
        return r.left() + m_line->textMargins().left() + 2;
    }

    // Reports scrolling of the line edit by comparing with the offset last reported. The new value
    // is stored before the notification goes out, so a handler that causes another check does not
    // get the same change twice. The multi-line edit notifies from its scroll bars instead.
    void CheckHorizontalScroll() {
        int now = HorizontalOffset();
        if (now != m_lastOffset) {
            m_lastOffset = now;
            Notify(EN_HSCROLL);
        }
    }

    // Windows' order is EN_UPDATE first, then EN_CHANGE. The scroll check comes last, because the
    // new text may have moved the line edit's contents.
    void Changed() {
        if (m_quiet)
            return;
        Notify(EN_UPDATE);
        Notify(EN_CHANGE);
        if (!m_multi)
            CheckHorizontalScroll();
    }

    // Counts rows as laid out: a paragraph wrapped over three rows counts as three. A block that
    // has no rows yet counts as one, and an empty text still has one line, as on Windows.
    int LineCount() const {
        if (!m_multi)
            return 1;
        int n = 0;
        for (QTextBlock b = m_text->document()->begin(); b.isValid(); b = b.next())
            n += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
        return std::max(1, n);
    }

    // Types one code point by giving the widget a key press that carries text but no key, so the
    // widget's own rules on selection, length and undo apply. DeliverNative is needed: sent in the
    // usual way, the press would be caught by the event filter and become a key message again.
    void InsertChar(uint cp) {
        QWidget* target = m_multi ? static_cast<QWidget*>(m_text) : m_line;
        char32_t c = static_cast<char32_t>(cp);
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&c, 1));
        DeliverNative(target, &e);
    }

    // The answer counts as handled unless a case clears the flag. Clearing it leaves the message
    // to the caller's default processing, as for ordinary key presses and for messages not listed
    // here.
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        QString t;
        switch (msg) {
        case WM_CHAR: {
            uint cp = static_cast<uint>(wParam);
            bool readOnly = m_multi ? m_text->isReadOnly() : m_line->isReadOnly();
            if (readOnly)
                return 0;
            // Tab is the one control character that is inserted, and just in a multi-line edit, so
            // it has to be tested before the line below drops the control characters.
            if (cp == '\t' && m_multi) {
                InsertChar(cp);
                return 0;
            }
            if (cp < 32 || cp == 127)
                return 0; // control keys already acted on key-down
            // Filters typed characters: with ES_NUMBER a "-" or "." beeps and is dropped. Text
            // that comes by WM_PASTE or EM_REPLACESEL does not pass through here.
            if ((m_style & ES_NUMBER) && (cp < '0' || cp > '9')) {
                MessageBeep(0);
                return 0;
            }
            InsertChar(cp);
            return 0;
        }
        case WM_KEYDOWN: {
            // The toolkit event behind this message, needed to recognise the platform's clipboard
            // shortcuts. If it is no key event, the message goes on to default processing.
            std::shared_ptr<QEvent> ev = CurrentEvent(m_hwnd, msg);
            if (auto* ke = dynamic_cast<QKeyEvent*>(ev.get())) {
                // Clipboard keys become the edit's clipboard messages.
                if (ke->matches(QKeySequence::Paste)) {
                    // Sent as a message and not done by a direct call, so that a window procedure
                    // placed in front of the control sees WM_PASTE and can change or refuse it.
                    // Cut and copy do the same.
                    SendMessage(m_hwnd, WM_PASTE, 0, 0);
                    return 0;
                }
                if (ke->matches(QKeySequence::Cut)) {
                    SendMessage(m_hwnd, WM_CUT, 0, 0);
                    return 0;
                }
                if (ke->matches(QKeySequence::Copy)) {
                    SendMessage(m_hwnd, WM_COPY, 0, 0);
                    return 0;
                }
                // Tab stops here so that the widget does not act on the key itself. In a
                // multi-line edit the tab character comes in through WM_CHAR.
                if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab)
                    return 0;
                if (!m_multi && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter))
                    return 0;
            }
            handled = false;
            return 0;
        }
        case WM_PASTE:
            if (m_multi)
                m_text->paste();
            else
                m_line->paste();
            return 0;
        case WM_CUT:
            if (m_multi)
                m_text->cut();
            else
                m_line->cut();
            return 0;
        case WM_COPY:
            if (m_multi)
                m_text->copy();
            else
                m_line->copy();
            return 0;
        case WM_CLEAR:
            // textCursor() returns a copy, but removing its selected text edits the shared
            // document, so the widget shows the result without the cursor being set again.
            if (m_multi)
                m_text->textCursor().removeSelectedText();
            else
                m_line->del();
            return 0;
        case WM_UNDO:
        case EM_UNDO:
            if (m_multi)
                m_text->undo();
            else
                m_line->undo();
            return TRUE;
        case EM_CANUNDO:
            return m_multi ? m_text->document()->isUndoAvailable() : m_line->isUndoAvailable();
        case WM_SETFOCUS:
            Notify(EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            Notify(EN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE: {
            // Tells the dialog code which keys the edit keeps: characters and arrows in both
            // forms, and all keys, Enter included, for a multi-line edit with ES_WANTRETURN.
            // Without that style Enter stays with the dialog's default button.
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            if (m_multi && (m_style & ES_WANTRETURN))
                code |= DLGC_WANTALLKEYS;
            if (lParam) {
                auto* m = reinterpret_cast<MSG*>(lParam);
                if (m_multi && m->message == WM_KEYDOWN && m->wParam == VK_RETURN &&
                    (m_style & ES_WANTRETURN))
                    code |= DLGC_WANTMESSAGE;
            }
            return code;
        }
        case EM_GETSEL: {
            int a, b;
            Selection(a, b);
            t = Text();
            int sa = ToByte(t, a, m_multi), sb = ToByte(t, b, m_multi);
            // Either pointer may be null. The returned value has just 16 bits for each end, so an
            // offset of 70000 comes back there as 4464; longer texts need the pointers.
            if (wParam)
                *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(sa);
            if (lParam)
                *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(sb);
            return MAKELONG(static_cast<WORD>(sa), static_cast<WORD>(sb));
        }
        case EM_SETSEL:
            Select(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case EM_REPLACESEL: {
            QString s = ToQt(reinterpret_cast<LPCSTR>(lParam));
            // Both calls replace the selection, or insert at the cursor when there is none. The
            // multi-line document again needs its line ends as bare LF.
            if (m_multi)
                m_text->insertPlainText(s.replace(QLatin1String("\r\n"), QLatin1String("\n")));
            else
                m_line->insert(s);
            return 0;
        }
        case EM_SCROLLCARET:
            if (m_multi) {
                m_text->ensureCursorVisible();
            } else {
                // The line edit scrolls its text to the cursor when it paints:
                // paint now, so that the offset (and EN_HSCROLL) follow at once.
                const int start = m_line->selectionStart();
                const int length = m_line->selectedText().size();
                // The selection is read before the cursor is set, because setCursorPosition
                // removes it.
                const int cursor = m_line->cursorPosition();
                m_line->setCursorPosition(cursor);
                // Restores the selection with the caret at the end it had. For a selection from 2
                // to 6 with the cursor at 2, the call is setSelection(6, -4), which leaves the
                // cursor at 2 again.
                if (length > 0)
                    m_line->setSelection(start == cursor ? start + length : start,
                                         start == cursor ? -length : length);
                if (m_line->isVisible())
                    m_line->repaint();
                CheckHorizontalScroll();
            }
            return TRUE;
        case EM_GETLINECOUNT:
            return LineCount();
        case EM_LINESCROLL:
            if (m_multi) {
                // The vertical bar of a plain text edit counts lines, so the line count is added
                // as it stands. The horizontal bar counts pixels, so characters are multiplied by
                // the width of an "x": 3 characters at 7 pixels move it by 21. The bars clamp the
                // sum to their range.
                m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->value() +
                                                      static_cast<int>(lParam));
                QFontMetrics fm(m_text->font());
                m_text->horizontalScrollBar()->setValue(m_text->horizontalScrollBar()->value() +
                                                        static_cast<int>(wParam) *
                                                            fm.horizontalAdvance(QLatin1Char('x')));
            }
            return m_multi ? TRUE : FALSE;
        case EM_GETFIRSTVISIBLELINE:
            return m_multi ? m_text->verticalScrollBar()->value() : 0;
        case EM_GETMODIFY:
            return m_multi ? m_text->document()->isModified() : m_line->isModified();
        case EM_SETMODIFY:
            if (m_multi)
                m_text->document()->setModified(wParam != 0);
            else
                m_line->setModified(wParam != 0);
            return 0;
        case EM_SETREADONLY:
            if (m_multi)
                m_text->setReadOnly(wParam != 0);
            else
                m_line->setReadOnly(wParam != 0);
            // Keeps the style bit of the window in step with the widget. m_style is left alone and
            // still holds the value from creation.
            if (Window* w = W(m_hwnd))
                w->style = wParam ? (w->style | ES_READONLY) : (w->style & ~ES_READONLY);
            return TRUE;
        case EM_LIMITTEXT:
            if (!m_multi)
                m_line->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
            m_limit = static_cast<int>(wParam);
            return 0;
        case EM_GETLIMITTEXT:
            // Zero means that no limit was set, or that it was reset by a limit of 0; the default
            // for the kind of edit is reported then.
            return m_limit ? m_limit : (m_multi ? 0x7FFFFFFE : 32767);
        case EM_SETMARGINS:
            if (!m_multi) {
                // Starts from the present margins so that a side whose flag is missing keeps its
                // value. The left margin is in the low word and the right one in the high word;
                // EC_USEFONTINFO gives 0.
                QMargins mg = m_line->textMargins();
                if (wParam & EC_LEFTMARGIN)
                    mg.setLeft(LOWORD(lParam) == EC_USEFONTINFO ? 0 : LOWORD(lParam));
                if (wParam & EC_RIGHTMARGIN)
                    mg.setRight(HIWORD(lParam) == EC_USEFONTINFO ? 0 : HIWORD(lParam));
                m_line->setTextMargins(mg);
            }
            return 0;
        case EM_GETMARGINS: {
            int left = TextLeft();
            return MAKELONG(static_cast<WORD>(left), static_cast<WORD>(left));
        }
        case EM_LINEINDEX: {
            if (!m_multi)
                return 0;
            // The cast through INT_PTR keeps -1 negative. A negative number asks for the line that
            // holds the cursor; a number past the last line gives an invalid block and the answer
            // -1.
            int line = static_cast<int>(static_cast<INT_PTR>(wParam));
            t = Text();
            QTextBlock b = line < 0 ? m_text->textCursor().block()
                                    : m_text->document()->findBlockByNumber(line);
            if (!b.isValid())
                return -1;
            return ToByte(t, b.position(), true);
        }
        case EM_LINEFROMCHAR: {
            if (!m_multi)
                return 0;
            t = Text();
            int idx = static_cast<INT_PTR>(wParam) < 0 ? CurrentCursor()
                                                       : ToIndex(t, static_cast<int>(wParam), true);
            return m_text->document()->findBlock(idx).blockNumber();
        }
        case EM_LINELENGTH: {
            t = Text();
            if (!m_multi)
                return static_cast<LRESULT>(t.toUtf8().size());
            // The parameter is a byte offset somewhere in the line, not a line number. The length
            // returned is in bytes and leaves out the line end.
            int idx = ToIndex(t, static_cast<int>(wParam), true);
            return static_cast<LRESULT>(m_text->document()->findBlock(idx).text().toUtf8().size());
        }
        case EM_GETLINE: {
            QString line =
                m_multi ? m_text->document()->findBlockByNumber(static_cast<int>(wParam)).text()
                        : m_line->text();
            auto* buf = reinterpret_cast<char*>(lParam);
            if (!buf)
                return 0;
            // The caller puts the buffer's size into its first WORD, so it must be read before the
            // copy overwrites it. No terminating zero is added; the caller goes by the returned
            // count, which is 0 for a line that does not exist.
            WORD size = *reinterpret_cast<WORD*>(buf);
            std::string u = ToUtf8(line);
            size_t n = std::min<size_t>(u.size(), size);
            std::copy(u.begin(), u.begin() + static_cast<std::ptrdiff_t>(n), buf);
            return static_cast<LRESULT>(n);
        }
        case EM_POSFROMCHAR: {
            t = Text();
            int idx = ToIndex(t, static_cast<int>(wParam), m_multi);
            QRect r;
            if (m_multi) {
                QTextCursor c(m_text->document());
                c.setPosition(idx);
                r = m_text->cursorRect(c);
                // cursorRect() counts from the viewport; the viewport's position is added to get
                // coordinates of the whole control. EM_CHARFROMPOS subtracts it again on the way
                // in.
                r.translate(m_text->viewport()->pos());
            } else {
                QFontMetrics fm(m_line->font());
                r = QRect(TextLeft() + fm.horizontalAdvance(t.left(idx)) - HorizontalOffset(), 0, 1,
                          1);
            }
            return MAKELONG(static_cast<WORD>(r.left()), static_cast<WORD>(r.top()));
        }
        case EM_CHARFROMPOS: {
            QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            t = Text();
            int idx = m_multi ? m_text->cursorForPosition(p - m_text->viewport()->pos()).position()
                              : m_line->cursorPositionAt(p);
            return ToByte(t, idx, m_multi);
        }
        case 0x00EA: { // SBM_GETSCROLLINFO asked through GetScrollInfo
            auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
            if (wParam == SB_HORZ) {
                si->nPos = HorizontalOffset();
                si->nMin = 0;
                si->nMax = m_multi ? m_text->horizontalScrollBar()->maximum() : 0;
                si->nTrackPos = si->nPos;
                return TRUE;
            }
            if (wParam == SB_VERT && m_multi) {
                QScrollBar* sb = m_text->verticalScrollBar();
                si->nPos = si->nTrackPos = sb->value();
                si->nMin = 0;
                // Windows' range includes the page and the toolkit's maximum does not. With 100
                // lines and a page of 20, the bar's maximum is 80 and nMax becomes 99; a program
                // that computes nMax - nPage + 1 gets 80 back.
                si->nMax = sb->maximum() + sb->pageStep() - 1;
                si->nPage = static_cast<UINT>(sb->pageStep());
                return TRUE;
            }
            return FALSE;
        }
        }
        handled = false;
        return 0;
    }

private:
    // The styles from creation. ES_NUMBER and ES_WANTRETURN are read from here for the whole life
    // of the control, while the read-only state is kept by the widget.
    DWORD m_style;
    bool m_multi;
    // CreateWidget sets one of these two pointers, the one that matches m_multi, and the other
    // stays null. The methods use them without a test, so none that touches the widget may run
    // before CreateWidget.
    LineEdit* m_line = nullptr;
    QPlainTextEdit* m_text = nullptr;
    // The horizontal offset last reported with EN_HSCROLL; used for the line edit.
    int m_lastOffset = 0;
    int m_limit = 0;
    bool m_quiet = false;
};

} // namespace

// Makes the control object alone; its widget comes later, from CreateWidget.
std::unique_ptr<ControlBase> MakeEdit(HWND hwnd, DWORD style) {
    return std::make_unique<EditControl>(hwnd, style);
}

} // namespace gui

// The table as a window: created from its class name like a dialog template
// item, attached by subclassing, and driven by the messages a user's actions
// produce. The owner is a real window that answers the notifications.
#include "table/WyvTableCtrl.h"

#include "WinGdi.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

// Fontconfig's caches, made once by the toolkit behind the windows, live until
// the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace tabletest {

class Owner : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    std::vector<WYVTABLE_NOTIFY> received;
    std::function<LRESULT(const WYVTABLE_NOTIFY&)> answer;

    // The structure belongs to the sender and is reached through lParam, so it is copied before
    // answering. The return value travels back through SendMessage as the owner's decision;
    // without an answer function it is 0.
    LRESULT OnTableNotify(WPARAM wParam, LPARAM lParam) {
        auto* n = reinterpret_cast<WYVTABLE_NOTIFY*>(lParam);
        EXPECT_EQ(wParam, n->idFrom);
        received.push_back(*n);
        return answer ? answer(*n) : 0;
    }
};

MESSAGE_MAP(Owner, CWnd){
    On::Message<&Owner::OnTableNotify>(WM_WYVTABLE_NOTIFY),
};

// Makes HasDragWindow callable from the tests.
class Table : public CWyvTableCtrl {
public:
    using CWyvTableCtrl::HasDragWindow;
};

} // namespace tabletest

namespace {

using tabletest::Owner;
using tabletest::Table;

// The owner at (100, 100) holds the table as control 1040 at (10, 10), 460 x 250
// with a border; header column 50, data columns 100, rows 20.
class TableWindow : public ::testing::Test {
protected:
    // Order matters here: the owner must exist before the child can be created in it, and the
    // table object must be attached to the child before its members can act on that window.
    void SetUp() override {
        LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
        ASSERT_TRUE(owner.CreateEx(0, cls, "owner", WS_POPUP | WS_VISIBLE, 100, 100, 500, 300,
                                   nullptr, nullptr));
        // For a child window the menu argument carries the control id, so 1040 is what later
        // arrives as idFrom.
        HWND h = ::CreateWindowEx(
            0, WYVTABLE_CLASSNAME, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, 10, 460,
            250, owner.m_hWnd, reinterpret_cast<HMENU>(1040), ::GetModuleHandle(nullptr), nullptr);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(table.SubclassWindow(h));
        table.InitTable(8, 4);
        // Holds back redrawing while sizes and texts change one at a time; it is switched on again
        // once the table is filled.
        table.SetRedraw(FALSE);
        table.SetColumnWidth(0, 50);
        for (int c = 1; c <= 4; ++c) {
            table.SetColumnWidth(c, 100);
            table.SetColumnHeader(c, ("列" + std::to_string(c)).c_str(), 0, 1, 0);
        }
        // Row 0 is the header and gets a height but no text here. Column 1 runs backwards, from
        // 'i' in row 1 ('j' - 1) to 'b' in row 8 ('j' - 8), so an ascending sort visibly reverses
        // the rows.
        for (int r = 0; r <= 8; ++r) {
            table.SetRowHeight(r, 20);
            if (r > 0)
                table.SetItemText(r, 1, std::string(1, static_cast<char>('j' - r)).c_str());
        }
        table.SetRedraw(TRUE);
    }
    void TearDown() override {
        table.DestroyWindow();
        owner.DestroyWindow();
    }
    // What the mouse produces at a client point: the cursor moves, WM_SETCURSOR
    // (unless something holds the capture), then the mouse message.
    void Mouse(UINT message, int x, int y, WPARAM flags = 0) {
        // SetCursorPos wants screen coordinates while lParam carries client ones. Both must name
        // the same point, or the cursor check and the mouse message would disagree.
        POINT screen{x, y};
        ::ClientToScreen(table.m_hWnd, &screen);
        ::SetCursorPos(screen.x, screen.y);
        if (!::GetCapture())
            ::SendMessage(table.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(table.m_hWnd),
                          MAKELPARAM(HTCLIENT, message));
        ::SendMessage(table.m_hWnd, message, flags, MAKELPARAM(x, y));
    }
    // The release is sent with no button flag, since the left button is no longer down at that
    // moment.
    void Click(int x, int y) {
        Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x, y);
    }
    // A modifier key going down or up on the focused window, as the keyboard
    // reports it; the GUI layer's key state follows.
    static void Modifier(Qt::Key key, bool down) {
        // The event goes to the widget with the focus, so a test clicks the table first. A failed
        // assertion leaves just this helper, not the calling test.
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        Qt::KeyboardModifiers mods = Qt::NoModifier;
        if (down)
            mods = key == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier;
        QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(w, &e);
    }
    // Hands the key straight to pre-translation and dispatches nothing afterwards. The result
    // tells whether the table consumed the key.
    BOOL Key(UINT vk) {
        MSG msg{table.m_hWnd, WM_KEYDOWN, vk, 1, 0, {0, 0}, 0};
        return table.PreTranslateMessage(&msg);
    }
    std::vector<UINT> Codes() const {
        std::vector<UINT> codes;
        for (const auto& n : owner.received)
            codes.push_back(n.code);
        return codes;
    }
    Owner owner;
    Table table;
};

TEST_F(TableWindow, ClassIsRegisteredOnceWithDoubleClicks) {
    WNDCLASS wc{};
    ASSERT_TRUE(::GetClassInfo(::GetModuleHandle(nullptr), WYVTABLE_CLASSNAME, &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(wc.hbrBackground, nullptr);
    // SetUp has already created a window of this class, so this is a repeated registration and
    // must be accepted quietly.
    EXPECT_NO_THROW(CWyvTableCtrl::RegisterWindowClass());
}

TEST_F(TableWindow, HeaderClickReachesTheOwnerAndSorts) {
    // x = 100 lies in column 1, which covers 50 to 149, and y = 10 in the 20-pixel header.
    Click(100, 10);
    ASSERT_FALSE(owner.received.empty());
    const WYVTABLE_NOTIFY& n = owner.received.front();
    EXPECT_EQ(n.hwndFrom, table.m_hWnd);
    EXPECT_EQ(n.idFrom, 1040u);
    EXPECT_EQ(n.code, static_cast<UINT>(WYVTN_COLHDR_CLICK));
    EXPECT_EQ(n.nRow, 0);
    // The notice carries the display position, not the physical index, so it has to be compared
    // through WyvDisplayIndex.
    EXPECT_EQ(n.nCol, WyvDisplayIndex(1));
    EXPECT_EQ(table.GetSortColumn(), 1);
    // The first data row now shows the text of physical row 8, the smallest of 'b' to 'i'.
    EXPECT_STREQ(table.GetItemText(WyvDisplayIndex(1), 1), "b");
    EXPECT_EQ(::GetCapture(), nullptr);

    // A nonzero answer to the header click keeps the table from sorting. The click at x = 200
    // falls in column 2, yet column 1 stays the sort column.
    owner.answer = [](const WYVTABLE_NOTIFY& n) -> LRESULT { return n.code == WYVTN_COLHDR_CLICK; };
    Click(200, 10);
    EXPECT_EQ(table.GetSortColumn(), 1);
}

TEST_F(TableWindow, BordersShowTheSizingCursorAndResize) {
    // The right edge of column 1: 50 for the header column plus 100.
    POINT screen{150, 10};
    ::ClientToScreen(table.m_hWnd, &screen);
    ::SetCursorPos(screen.x, screen.y);
    LRESULT handled =
        ::SendMessage(table.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(table.m_hWnd),
                      MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_TRUE(handled);
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_SIZEWE));
    Mouse(WM_LBUTTONDOWN, 150, 10, MK_LBUTTON);
    EXPECT_EQ(::GetCapture(), table.m_hWnd);
    // The pointer moves 30 pixels from where it was pressed, so the width goes from 100 to 130
    // while the button is still down.
    Mouse(WM_MOUSEMOVE, 180, 10, MK_LBUTTON);
    EXPECT_EQ(table.GetColumnWidth(1), 130);
    Mouse(WM_LBUTTONUP, 180, 10);
    // The press was inside the header row, but on a border it counts as sizing, so the owner hears
    // of no header click.
    EXPECT_TRUE(owner.received.empty());
}

TEST_F(TableWindow, CellClicksSelectAndKeysGoThroughPreTranslation) {
    table.m_bMultiSelect = TRUE;
    // y = 50 lies in row 2, which covers 40 to 59 below the header and row 1. The expected codes
    // also fix the order: the press, the selection about to change, the selection changed, and the
    // click on release.
    Click(100, 50);
    EXPECT_EQ(Codes(), (std::vector<UINT>{WYVTN_CELL_LDOWN, WYVTN_SELCHANGING, WYVTN_SELCHANGED,
                                          WYVTN_CELL_CLICK}));
    EXPECT_TRUE(table.IsRowSelected(2));
    EXPECT_EQ(::GetFocus(), table.m_hWnd);

    EXPECT_TRUE(Key(VK_DOWN));
    EXPECT_EQ(table.GetFocusRow(), 3);
    EXPECT_TRUE(table.IsRowSelected(3));

    // With the answer 0 the deletion is refused and the key is not consumed. The count of 9 is the
    // eight data rows plus the header.
    owner.answer = [](const WYVTABLE_NOTIFY&) -> LRESULT { return 0; };
    EXPECT_FALSE(Key(VK_DELETE));
    EXPECT_EQ(table.GetRowCount(), 9u);
    // A nonzero answer allows it. The record is cleared first so the comparison below sees just
    // the question and the report that rows were deleted.
    owner.answer = [](const WYVTABLE_NOTIFY& n) -> LRESULT { return n.code == WYVTN_DELETEKEY; };
    owner.received.clear();
    EXPECT_TRUE(Key(VK_DELETE));
    EXPECT_EQ(table.GetRowCount(), 8u);
    EXPECT_EQ(Codes(), (std::vector<UINT>{WYVTN_DELETEKEY, WYVTN_ROWSDELETED}));
}

TEST_F(TableWindow, ShiftAndCtrlClicksWithTheKeyboardsState) {
    table.m_bMultiSelect = TRUE;
    // This click gives the table the focus Modifier needs and sets the start of the range. y = 30
    // is row 1 and y = 90 is row 4, so the Shift click selects four rows; Ctrl on row 2 then
    // leaves three.
    Click(100, 30);
    ASSERT_EQ(::GetFocus(), table.m_hWnd);
    Modifier(Qt::Key_Shift, true);
    // The high bit means the key is down. Checked first, so a key event that did not get through
    // is not mistaken for a selection error.
    ASSERT_TRUE(::GetAsyncKeyState(VK_SHIFT) & 0x8000);
    Click(100, 90);
    Modifier(Qt::Key_Shift, false);
    EXPECT_EQ(table.GetSelectedCount(), 4);
    Modifier(Qt::Key_Control, true);
    Click(100, 50); // a selected row: Ctrl deselects it
    Modifier(Qt::Key_Control, false);
    EXPECT_EQ(table.GetSelectedCount(), 3);
    EXPECT_FALSE(table.IsRowSelected(2));
}

TEST_F(TableWindow, ScrollBarsAndTheWheel) {
    table.SetRedraw(FALSE);
    for (int i = 0; i < 30; ++i)
        table.AddRow();
    table.SetRedraw(TRUE);
    // 400 pixels of columns fit the 408 beside the header column until the
    // vertical bar takes its room; then the horizontal bar is needed too.
    const int cx = ::GetSystemMetrics(SM_CXVSCROLL), cy = ::GetSystemMetrics(SM_CYHSCROLL);
    // Showing or hiding a standard scroll bar changes these style bits, so they tell which bars
    // are present.
    const LONG style = ::GetWindowLong(table.m_hWnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_TRUE(style & WS_HSCROLL);
    RECT client{};
    ::GetClientRect(table.m_hWnd, &client);
    // The 2 is the one-pixel border on both sides; the bar takes its width from what is left.
    EXPECT_EQ(client.right, 460 - 2 - cx);
    EXPECT_EQ(client.bottom, 250 - 2 - cy);
    EXPECT_EQ(table.GetViewWidth(), client.right - 50);
    EXPECT_EQ(table.GetViewHeight(), client.bottom - 20);
    ::SendMessage(table.m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(table.GetScrollY(), table.GetRowHeight(WyvDisplayIndex(1)));
    ::SendMessage(table.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-360)), 0);
    // The wheel delta of -360 is three notches in one message, yet the view moves from one row to
    // two: a message scrolls one row here.
    EXPECT_EQ(table.GetScrollY(), 2 * table.GetRowHeight(WyvDisplayIndex(1)));
    ::SendMessage(table.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(table.GetScrollY(), table.GetRowHeight(WyvDisplayIndex(1)));
}

TEST_F(TableWindow, PaintsThroughTheBackBuffer) {
    table.SelectRow(2, FALSE, FALSE);
    ::InvalidateRect(table.m_hWnd, nullptr, FALSE);
    ::UpdateWindow(table.m_hWnd);
    // UpdateWindow sends the paint message before it returns, so the pixels read below belong to
    // the finished picture.
    HDC dc = ::GetDC(table.m_hWnd);
    // x = 149 is the last pixel of column 1 and y = 30 lies in unselected row 1. The next points
    // are in selected row 2 and in the header, to the right of the short texts.
    EXPECT_EQ(::GetPixel(dc, 149, 30), RGB(170, 170, 255)); // grid
    EXPECT_EQ(::GetPixel(dc, 120, 45), ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(::GetPixel(dc, 120, 10), ::GetSysColor(COLOR_BTNFACE));
    ::ReleaseDC(table.m_hWnd, dc);
}

TEST_F(TableWindow, DraggingAColumnSlidesADragWindowOutAndBack) {
    Mouse(WM_LBUTTONDOWN, 100, 10, MK_LBUTTON);
    // 20 pixels with the button held are enough to turn the press into a drag, which creates the
    // drag window.
    Mouse(WM_MOUSEMOVE, 120, 10, MK_LBUTTON);
    EXPECT_TRUE(table.IsDragging());
    EXPECT_TRUE(table.HasDragWindow());
    // x = 330 lies in column 3, which covers 250 to 349. Dropping column 1 at position 3 moves
    // columns 2 and 3 one place left, giving 2, 3, 1, 4.
    Mouse(WM_MOUSEMOVE, 330, 10, MK_LBUTTON);
    EXPECT_EQ(table.GetDropPosition(), 3);
    Mouse(WM_LBUTTONUP, 330, 10);
    EXPECT_FALSE(table.HasDragWindow());
    int order[4];
    table.GetColumnOrder(order);
    EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{2, 3, 1, 4}));
    // A press that became a drag must not also be reported as a header click.
    EXPECT_TRUE(owner.received.empty());
    RECT clip{};
    ::GetClipCursor(&clip);
    // While no clip is set, the clip rectangle is the whole screen, so its full width shows that
    // the drag left the cursor free.
    EXPECT_EQ(clip.right - clip.left, ::GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(TableWindow, DoubleClickOnABorderFitsTheText) {
    table.m_nCellMargin = 4;
    table.SetItemText(3, 2, "とても長い名前の人");
    HDC dc = ::GetDC(table.m_hWnd);
    // A fresh device context has the system font selected, so the table's own font is put in
    // before measuring; otherwise the expected width would belong to other glyphs.
    HGDIOBJ old = ::SelectObject(dc, static_cast<HFONT>(*table.GetControlFont()));
    SIZE extent{};
    const char* text = "とても長い名前の人";
    ::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(table.m_hWnd, dc);
    // x = 250 is the right border of column 2: 50 + 100 + 100. The new width is the text extent, 4
    // pixels of margin on both sides, and one pixel more.
    Mouse(WM_LBUTTONDBLCLK, 250, 10);
    EXPECT_EQ(table.GetColumnWidth(2), extent.cx + 8 + 1);
}

} // namespace

// Not a test: a populated table in a real window, to look at under Xvfb.
// Usage: table_demo [milliseconds before quitting, default 4000]
#include "table/WyvTableCtrl.h"

#include <cstdlib>
#include <string>

namespace {

// recipientClass drives three things in main: picture index (class - 1), box column (1 + class)
// and row colour (classColours[class]). CC, class 2, means picture 1, column 3 and the green row.
struct Entry {
    const char* name;
    const char* address;
    const char* group;
    int recipientClass; // 0 none, 1 To, 2 CC, 3 BCC
};

const Entry kEntries[] = {
    {"山田 太郎", "taro@example.jp", "営業部", 1},
    {"佐藤 花子", "hanako@example.jp", "総務", 0},
    {"鈴木 一郎", "ichiro@example.com", "家族", 2},
    {"高橋 美咲", "misaki@example.net", "友人", 0},
    {"田中 健", "ken.tanaka@example.jp", "営業部", 3},
    {"伊藤 さくら", "sakura@example.org", "友人", 0},
    {"渡辺 翔", "sho@example.jp", "写真クラブ", 1},
    {"中村 葵", "aoi@example.com", "家族", 0},
};

// Three round class marks (To, CC, BCC) drawn on white, which is masked out.
HIMAGELIST MakeClassIcons() {
    HIMAGELIST list = ::ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 1);
    const COLORREF colours[] = {RGB(220, 60, 60), RGB(40, 160, 60), RGB(60, 80, 220)};
    HDC dc = ::CreateCompatibleDC(nullptr);
    for (COLORREF colour : colours) {
        HBITMAP bitmap = ::CreateCompatibleBitmap(dc, 16, 16);
        // The old bitmap, brush and pen are kept because GDI objects must be out of the DC before
        // they are deleted, and the bitmap before the image list reads it.
        HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
        RECT all{0, 0, 16, 16};
        ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        HBRUSH brush = ::CreateSolidBrush(colour);
        HGDIOBJ oldBrush = ::SelectObject(dc, brush);
        HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
        ::Ellipse(dc, 2, 2, 14, 14);
        ::SelectObject(dc, oldPen);
        ::SelectObject(dc, oldBrush);
        ::DeleteObject(brush);
        ::SelectObject(dc, oldBitmap);
        ::ImageList_AddMasked(list, bitmap, RGB(255, 255, 255));
        ::DeleteObject(bitmap);
    }
    ::DeleteDC(dc);
    // The caller owns the list; main destroys it after the windows that draw from it.
    return list;
}

} // namespace

int main(int argc, char** argv) {
    // Text that is not a number becomes 0, so the window closes almost at once.
    const UINT quitAfter = argc > 1 ? static_cast<UINT>(std::atoi(argv[1])) : 4000;
    CWnd owner;
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    owner.CreateEx(0, cls, "アドレス帳", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 320, nullptr,
                   nullptr);
    CWyvTableCtrl table;
    HWND h = ::CreateWindowEx(
        0, WYVTABLE_CLASSNAME, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 8, 8, 620, 300,
        owner.m_hWnd, reinterpret_cast<HMENU>(1040), ::GetModuleHandle(nullptr), nullptr);
    table.SubclassWindow(h);
    // No rows yet and seven data columns. Column 0 is the header column, so the loops below start
    // at 1 and read their arrays at c - 1.
    table.InitTable(0, 7);
    // Drawing stays off until the rows and boxes are in, which saves a repaint per change.
    table.SetRedraw(FALSE);
    table.m_nCellMargin = 4;
    table.m_bMultiSelect = TRUE;
    table.ShowHeaderColumn(FALSE);
    const char* titles[] = {"", "TO", "CC", "BCC", "名前", "アドレス", "グループ"};
    for (int c = 1; c <= 7; ++c)
        table.SetColumnHeader(c, titles[c - 1], c >= 2 && c <= 4 ? WYVTA_CENTER : WYVTA_LEFT,
                              WYVTA_VCENTER, 0);
    table.SetColumnAlign(1, WYVTA_CENTER, WYVTA_VCENTER);
    HIMAGELIST icons = MakeClassIcons();
    table.SetColumnImageList(1, icons, WYVTA_LEFT, WYVTA_VCENTER);
    table.SetColumnBkColor(5, RGB(200, 200, 255));
    for (int c = 2; c <= 4; ++c)
        table.SetColumnCheckBox(c, TRUE, WYVTA_CENTER, WYVTA_VCENTER, static_cast<COLORREF>(-1));
    const COLORREF classColours[] = {RGB(255, 255, 255), RGB(255, 200, 200), RGB(200, 255, 200),
                                     RGB(200, 200, 255)};
    for (const Entry& e : kEntries) {
        // AddRow returns a display position. It stays valid for the calls below because nothing
        // reorders the rows until SortByColumn.
        int row = table.AddRow();
        // Class 0 gives -1, an index that no picture in the list has.
        table.SetCellImage(row, 1, e.recipientClass - 1);
        table.SetItemText(row, 5, e.name);
        table.SetItemText(row, 6, e.address);
        table.SetItemText(row, 7, e.group);
        table.SetRowData(row, static_cast<DWORD>(e.recipientClass));
        if (e.recipientClass)
            table.SetCheck(row, 1 + e.recipientClass, WYVTC_CHECKED, FALSE);
        if (e.recipientClass)
            table.SetRowBkColor(row, classColours[e.recipientClass]);
    }
    // This runs before the sort, so position 4 is still the fourth entry, whose class is 0 and
    // whose boxes are all clear.
    table.SetCheck(WyvDisplayIndex(4), 3, WYVTC_INDETERMINATE, FALSE);
    table.SetRedraw(TRUE);
    const int w = table.GetAverageCharWidth();
    const int widths[] = {33, 4 * w, 4 * w, 4 * w, 14 * w, 26 * w, 12 * w};
    for (int c = 1; c <= 7; ++c)
        table.SetColumnWidth(c, widths[c - 1]);
    table.SetColumnFixedWidth(1, TRUE);
    // Sorting comes before the selection and focus calls, whose positions 3 and 4 therefore count
    // rows in name order.
    table.SortByColumn(5);
    table.SelectRow(WyvDisplayIndex(3), FALSE, FALSE);
    // TRUE adds to the selection, so the row at position 3 stays selected too.
    table.SelectRow(WyvDisplayIndex(4), TRUE, FALSE);
    table.SetFocusCell(WyvDisplayIndex(4), 6);

    ::SetTimer(owner.m_hWnd, 1, quitAfter, nullptr);
    MSG msg{};
    // GetMessage returns 0 for WM_QUIT and -1 for an error; comparing with > 0 ends the loop on
    // both.
    while (::GetMessage(&msg, nullptr, 0, 0) > 0) {
        // The window handle is compared as well, so that timers belonging to the table are
        // dispatched and do not end the demo.
        if (msg.message == WM_TIMER && msg.hwnd == owner.m_hWnd)
            break;
        // No MFC message loop runs here, so the table gets its first look at messages by hand;
        // those it uses up go no further.
        if (table.PreTranslateMessage(&msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    table.DestroyWindow();
    owner.DestroyWindow();
    ::ImageList_Destroy(icons);
    return 0;
}

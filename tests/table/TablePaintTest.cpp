// The table's picture, drawn on a memory bitmap and checked pixel by pixel where
// the drawing is fixed: grid, header shadows, separators, the sort triangle,
// check boxes, focus frames, selection colours, hover colours, text origins and
// the disabled grey.
#include "TableTestSupport.h"
#include "table/WyvTableGeometry.h"
#include "table/WyvTablePainter.h"

#include "WinGdi.h"

#include <cstring>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrid = RGB(170, 170, 255);

class Canvas {
public:
    Canvas(int w, int h) : m_w(w), m_h(h) {
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(m_dc, w, h);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~Canvas() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    COLORREF at(int x, int y) const { return GetPixel(m_dc, x, y); }
    // Bounding box of the pixels in `area` that differ from `background`.
    RECT Ink(const RECT& area, COLORREF background) const {
        RECT r{area.right, area.bottom, area.left - 1, area.top - 1};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (at(x, y) != background) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }

private:
    int m_w, m_h;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

// Header column 50, data columns 100, rows 20 in a 460 x 200 client.
class Painting : public ::testing::Test {
protected:
    void SetUp() override {
        font =
            CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "IPAPGothic");
        grid = CreatePen(PS_SOLID, 1, kGrid);
        t.SetWindowSize(460, 200);
        t.Build(5, 4);
        t.SetRedraw(FALSE);
        t.SetColumnWidth(0, 50);
        for (int c = 1; c <= 4; ++c)
            t.SetColumnWidth(c, 100);
        for (int r = 0; r <= 5; ++r)
            t.SetRowHeight(r, 20);
        t.SetRedraw(TRUE);
    }
    void TearDown() override {
        DeleteObject(font);
        DeleteObject(grid);
    }
    void Paint(BOOL enabled = TRUE) {
        WYVTABLE_PAINTRESOURCES res;
        res.hFont = font;
        res.hGridPen = grid;
        res.bEnabled = enabled;
        res.client = {460, 200};
        CWyvTablePainter painter(t, canvas.dc(), res);
        painter.DrawPicture();
    }
    static COLORREF HeaderBk() { return RGB(212, 208, 200); }
    static COLORREF Shadow1() { return RGB(197, 193, 185); }
    static COLORREF Shadow2() { return RGB(182, 178, 170); }

    HFONT font = nullptr;
    HPEN grid = nullptr;
    TestTable t;
    Canvas canvas{460, 200};
};

TEST_F(Painting, GridHeaderShadowsAndSeparators) {
    Paint();
    struct Case {
        const char* name;
        int x, y;
        COLORREF color;
    };
    const Case cases[] = {
        {"vertical grid line at the column's last pixel", 149, 30, kGrid},
        {"horizontal grid line at the row's last pixel", 100, 39, kGrid},
        {"cell inside", 148, 38, kWhite},
        {"header row background", 120, 10, HeaderBk()},
        {"header row shadow 2", 300, 19, Shadow2()},
        {"header row shadow 1", 300, 18, Shadow1()},
        {"white separator at the column's left", 150, 5, kWhite},
        {"shadow separator at the column's right", 249, 5, Shadow2()},
        {"header column shadow 2", 49, 100, Shadow2()},
        {"header column shadow 1", 48, 100, Shadow1()},
        {"row header white separator", 10, 40, kWhite},
        {"row header shadow separator", 10, 59, Shadow2()},
        {"corner shadow 2 right", 48, 5, Shadow2()},
        {"corner shadow 1 bottom", 10, 19, Shadow1()},
        {"below the last row", 100, 150, kWhite},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canvas.at(c.x, c.y), c.color)
            << c.name << std::hex << " got " << canvas.at(c.x, c.y);
}

TEST_F(Painting, SortTriangleAndHoverBar) {
    t.SortRows(nullptr, 2, TRUE);
    t.Point(260, 10); // hovering the header of column 3
    Paint();
    const LONG R = 250, B = 18; // column 2's header cell (150, 0, 250, 18)
    EXPECT_EQ(canvas.at(R - 6, B - 6), RGB(150, 150, 255));
    EXPECT_EQ(canvas.at(R - 6, B - 12), RGB(0, 0, 255)); // apex on the outline
    EXPECT_EQ(canvas.at(R - 9, B - 3), RGB(0, 0, 255));
    EXPECT_EQ(canvas.at(R - 6, B - 13), HeaderBk());
    // Column 3 is hot: lifted background and the three-line bar along its bottom.
    EXPECT_EQ(canvas.at(330, 4), HotColor(HeaderBk()));
    EXPECT_EQ(canvas.at(300, B - 1), RGB(255, 100, 0));
    EXPECT_EQ(canvas.at(300, B), RGB(255, 140, 0));
    EXPECT_EQ(canvas.at(300, B + 1), RGB(255, 100, 0));

    t.SortRows(nullptr, 2, FALSE);
    Paint();
    EXPECT_EQ(canvas.at(R - 6, B - 3), RGB(0, 0, 255));
    EXPECT_EQ(canvas.at(R - 6, B - 8), RGB(150, 150, 255));
}

TEST_F(Painting, CheckBoxesFramesAndMarks) {
    t.SetColumnCheckBox(1, TRUE, WYVTA_LEFT, WYVTA_TOP, static_cast<COLORREF>(-1));
    t.SetCellCheckBox(2, 1, TRUE, WYVTA_LEFT, WYVTA_TOP, RGB(255, 0, 255));
    t.SetCheck(1, 1, WYVTC_CHECKED, FALSE);
    t.SetCheck(2, 1, WYVTC_CHECKED, FALSE);
    t.SetCheck(3, 1, WYVTC_INDETERMINATE, FALSE);
    Paint();
    // Row r's box: (52, 20 r + 2) .. (68, 20 r + 18).
    for (int r = 1; r <= 4; ++r) {
        const int l = 52, top = 20 * r + 2;
        EXPECT_EQ(canvas.at(l, top), kBlack) << r;
        EXPECT_EQ(canvas.at(l + 1, top + 13), kBlack) << r;
        EXPECT_EQ(canvas.at(l + 15, top + 15), kBlack) << r;
        EXPECT_EQ(canvas.at(l + 16, top + 8), kWhite) << r;
    }
    EXPECT_EQ(canvas.at(52 + 12, 20 * 4 + 2 + 12), kWhite); // unchecked inside
    EXPECT_EQ(canvas.at(52 + 3, 60 + 2 + 12), RGB(192, 192, 192));
    // The mark's corner (left + 5, bottom - 5) in the check colour.
    EXPECT_EQ(canvas.at(52 + 5, 22 + 16 - 5), RGB(0, 150, 0));
    EXPECT_EQ(canvas.at(52 + 5, 42 + 16 - 5), RGB(255, 0, 255));
}

TEST_F(Painting, FocusFramesAndSelectionColours) {
    t.SelectRow(2, FALSE, FALSE);
    t.SetFocusCell(4, 2);
    Paint();
    // Selected row 2: selection background, header cell too.
    EXPECT_EQ(canvas.at(100, 45), RGB(10, 36, 106));
    EXPECT_EQ(canvas.at(20, 42), RGB(10, 36, 106));
    // Focus cell (150, 80, 250, 100): outer frame on its own edge, inner moved up-left.
    EXPECT_EQ(canvas.at(249, 90), RGB(255, 100, 0));
    EXPECT_EQ(canvas.at(200, 99), RGB(255, 100, 0));
    EXPECT_EQ(canvas.at(149, 90), RGB(255, 200, 100));
    EXPECT_EQ(canvas.at(248, 90), RGB(255, 200, 100));
    EXPECT_EQ(canvas.at(200, 79), RGB(255, 200, 100));
    EXPECT_EQ(canvas.at(200, 90), kWhite);

    // A focused whole row: four lines across the data area.
    t.SetFocusCell(3, -1);
    Paint();
    EXPECT_EQ(canvas.at(300, 60), RGB(255, 100, 0));
    EXPECT_EQ(canvas.at(300, 79), RGB(255, 100, 0));
    EXPECT_EQ(canvas.at(300, 59), RGB(255, 200, 100));
    EXPECT_EQ(canvas.at(300, 78), RGB(255, 200, 100));
    EXPECT_EQ(canvas.at(300, 70), kWhite);
    EXPECT_EQ(canvas.at(20, 60), kWhite); // the header column is outside the data area
}

TEST_F(Painting, TextOriginsForEveryAlignment) {
    struct Case {
        const char* name;
        int h, v;
    };
    const Case cases[] = {{"left top", 0, 0},    {"centre centre", 1, 1}, {"right bottom", 2, 2},
                          {"left bottom", 0, 2}, {"right top", 2, 0},     {"centre top", 1, 0}};
    t.m_nCellMargin = 4;
    t.SetRowHeight(2, 40);
    for (const Case& c : cases) {
        t.SetColumnAlign(2, c.h, c.v);
        t.SetItemText(2, 2, "■■");
        Paint();
        const RECT cell{150, 40, 249, 79}; // less the grid pixels
        RECT ink = canvas.Ink(cell, kWhite);
        SIZE extent{};
        HGDIOBJ old = SelectObject(canvas.dc(), font);
        GetTextExtentPoint32(canvas.dc(), "■■", static_cast<int>(std::strlen("■■")), &extent);
        SelectObject(canvas.dc(), old);
        WYVTABLE_FORMAT f;
        WYVTABLE_TEXTORIGIN o = TextOrigin(f, cell, 12, 4, c.h, c.v, nullptr);
        int left = o.align == TA_LEFT     ? o.pt.x
                   : o.align == TA_CENTER ? o.pt.x - extent.cx / 2
                                          : o.pt.x - extent.cx;
        EXPECT_NEAR(ink.left, left, 2) << c.name;
        EXPECT_LE(ink.right, left + extent.cx + 1) << c.name;
        EXPECT_GE(ink.top, o.pt.y) << c.name;
        EXPECT_LE(ink.bottom, o.pt.y + extent.cy) << c.name;
    }
}

TEST_F(Painting, DisabledDataAreaIsMergedWithGrey) {
    t.SelectRow(1, FALSE, FALSE);
    Paint(FALSE);
    EXPECT_EQ(canvas.at(100, 30), RGB(10 | 128, 36 | 128, 106 | 128));
    EXPECT_EQ(canvas.at(100, 50), kWhite);
    EXPECT_EQ(canvas.at(100, 150), kWhite);
    // The header cells keep the header colour; the corner is not greyed.
    EXPECT_EQ(canvas.at(120, 10), HeaderBk());
}

TEST_F(Painting, RangePreviewWhileDraggingOverRows) {
    t.m_bMultiSelect = TRUE;
    t.Down(200, 30);
    t.Move(200, 70);
    Paint();
    EXPECT_EQ(canvas.at(100, 30), RGB(10, 36, 106)); // the pressed row, selected
    EXPECT_EQ(canvas.at(100, 50), RGB(128, 0, 0));   // previewed
    EXPECT_EQ(canvas.at(100, 70), RGB(128, 0, 0));
    EXPECT_EQ(canvas.at(100, 90), kWhite);
    t.Up(200, 70);
}

} // namespace

namespace {

// With redraw off the visible range is not recomputed; a paint that comes
// meanwhile (the window uncovered) must not reach for rows that are gone.
TEST_F(Painting, PaintingWhileRedrawIsOffAfterDeletions) {
    t.SetRedraw(FALSE);
    t.DeleteRow(5);
    t.DeleteRow(4);
    t.Point(10, 95); // a hit test over the rows that are gone
    EXPECT_NO_THROW(Paint());
    EXPECT_EQ(canvas.at(100, 90), kWhite);
    t.SetRedraw(TRUE);
}

} // namespace

namespace {

// A column image: left-aligned one pixel inside the text rectangle, centred
// vertically; the text moves right by the image width and 4.
TEST_F(Painting, ColumnImages) {
    HIMAGELIST list = ImageList_Create(16, 12, ILC_COLOR32, 2, 2);
    ASSERT_NE(list, nullptr);
    std::vector<DWORD> red(16 * 12, 0x00FF0000);
    HBITMAP bitmap = CreateBitmap(16, 12, 1, 32, red.data());
    ASSERT_EQ(ImageList_Add(list, bitmap, nullptr), 0);
    DeleteObject(bitmap);
    t.SetColumnImageList(2, list, WYVTA_LEFT, WYVTA_VCENTER);
    t.SetCellImage(2, 2, 0);
    t.SetItemText(2, 2, "■");
    Paint();
    // Cell (150, 40, 249, 59) without its grid pixels.
    EXPECT_EQ(canvas.at(151, 43), RGB(255, 0, 0));
    EXPECT_EQ(canvas.at(166, 54), RGB(255, 0, 0));
    EXPECT_EQ(canvas.at(150, 43), kWhite);
    EXPECT_EQ(canvas.at(167, 43), kWhite);
    EXPECT_EQ(canvas.at(151, 42), kWhite);
    RECT ink = canvas.Ink(RECT{168, 40, 249, 59}, kWhite);
    EXPECT_NEAR(ink.left, 150 + 16 + 4, 2);
    // Row 3 has no image.
    EXPECT_EQ(canvas.at(151, 63), kWhite);
    ImageList_Destroy(list);
}

} // namespace

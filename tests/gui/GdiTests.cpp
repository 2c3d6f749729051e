// Pixel tests of the drawing primitives where Windows fixes the pixels: line end
// points, rectangle edges, 3-D edges, clipping with RGN_DIFF, R2_MERGEPEN, text
// alignment, block transfers, and painting through WM_PAINT.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"

using namespace guitest;

namespace {

const COLORREF White = RGB(255, 255, 255);
const COLORREF Black = RGB(0, 0, 0);

// A memory DC on a white bitmap.
class Canvas {
public:
    Canvas(int w, int h) : m_w(w), m_h(h) {
        // Nothing is filled here: the tests rely on a new compatible bitmap starting out white.
        // The bitmap that was selected before is kept for the destructor.
        m_dc = CreateCompatibleDC(nullptr);
        m_bmp = CreateCompatibleBitmap(m_dc, w, h);
        m_old = SelectObject(m_dc, m_bmp);
    }
    ~Canvas() {
        // A selected object cannot be deleted, so the old bitmap goes back in before the new one
        // is deleted, and the DC goes last.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bmp);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    COLORREF at(int x, int y) const { return GetPixel(m_dc, x, y); }
    // Bounding box of the pixels that are not white.
    RECT Ink() const {
        // Starts inside out, so the first inked pixel sets all four edges. A canvas without ink
        // returns it unchanged, with left greater than right.
        RECT r{m_w, m_h, -1, -1};
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
                if (at(x, y) != White) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    // One is added because RECT's right and bottom are exclusive. A single pixel
                    // at (7, 8) gives {7, 8, 8, 9}, directly comparable with a rectangle passed to
                    // a drawing call.
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }

private:
    int m_w, m_h;
    HDC m_dc;
    HBITMAP m_bmp;
    HGDIOBJ m_old;
};

// drawn holds sample pixels that must be black and need not list the whole line; the leftwards
// case leaves out (4, 4). notDrawn is the line's end point.
struct LineCase {
    const char* name;
    POINT from, to;
    std::vector<POINT> drawn;
    POINT notDrawn;
};

} // namespace

// The omitted pixel depends on the direction: drawing from 6 to 2 leaves out 2, not 6. The current
// position still moves to the end point, so a following LineTo starts with the pixel this one left
// out.
TEST(Gdi, OnePixelLinesLeaveOutTheirEndPoint) {
    const LineCase cases[] = {
        {"horizontal", {2, 2}, {6, 2}, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}, {6, 2}},
        {"vertical", {3, 1}, {3, 5}, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}, {3, 5}},
        {"leftwards", {6, 4}, {2, 4}, {{6, 4}, {5, 4}, {3, 4}}, {2, 4}},
        {"diagonal", {1, 1}, {5, 5}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {5, 5}},
    };
    for (const LineCase& c : cases) {
        Canvas cv(10, 10);
        MoveToEx(cv.dc(), c.from.x, c.from.y, nullptr);
        LineTo(cv.dc(), c.to.x, c.to.y);
        for (POINT p : c.drawn)
            EXPECT_EQ(cv.at(p.x, p.y), Black) << c.name << " at " << p.x << "," << p.y;
        EXPECT_EQ(cv.at(c.notDrawn.x, c.notDrawn.y), White) << c.name << " end point";
        POINT cur{};
        GetCurrentPositionEx(cv.dc(), &cur);
        EXPECT_EQ(cur, c.to);
    }
}

TEST(Gdi, RectangleOutlineAndFillStayInsideRightAndBottom) {
    Canvas cv(12, 12);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(cv.dc(), red);
    // Right and bottom are exclusive, so the outline runs through pixels 1 to 5 and the brush
    // fills 2 to 4.
    Rectangle(cv.dc(), 1, 1, 6, 6);
    EXPECT_EQ(cv.Ink(), (RECT{1, 1, 6, 6}));
    EXPECT_EQ(cv.at(1, 1), Black);
    EXPECT_EQ(cv.at(5, 5), Black);
    EXPECT_EQ(cv.at(5, 1), Black);
    EXPECT_EQ(cv.at(3, 3), RGB(255, 0, 0));
    // Without a pen the fill is one pixel smaller at the right and bottom.
    SelectObject(cv.dc(), GetStockObject(NULL_PEN));
    // The fill covers 7 to 9 only. Pixel 10, where the outline would have been, stays white.
    Rectangle(cv.dc(), 7, 7, 11, 11);
    EXPECT_EQ(cv.at(7, 7), RGB(255, 0, 0));
    EXPECT_EQ(cv.at(9, 9), RGB(255, 0, 0));
    EXPECT_EQ(cv.at(10, 9), White);
    EXPECT_EQ(cv.at(9, 10), White);
    RECT fr{0, 0, 3, 2};
    // A second canvas, because Ink would also pick up the rectangles already on the first one.
    Canvas c2(5, 5);
    FillRect(c2.dc(), &fr, red);
    EXPECT_EQ(c2.Ink(), fr);
    // Takes the red brush out of the DC so that it can be deleted.
    SelectObject(cv.dc(), old);
    DeleteObject(red);
}

TEST(Gdi, SunkenAndRaisedEdgesUseTheThreeDColoursAndAdjust) {
    struct Row {
        UINT edge;
        // Named from the outside inwards on the top left and from the inside outwards on the
        // bottom right, the order in which a scan from left to right meets them.
        COLORREF outerTopLeft, innerTopLeft, innerBottomRight, outerBottomRight;
    };
    const Row rows[] = {
        {EDGE_SUNKEN, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW),
         GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT)},
        {EDGE_RAISED, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT),
         GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW)},
    };
    for (const Row& r : rows) {
        Canvas cv(12, 12);
        RECT rc{1, 1, 11, 11};
        DrawEdge(cv.dc(), &rc, r.edge, BF_RECT | BF_ADJUST);
        // Two one-pixel edges on each side: 1 + 2 = 3 and 11 - 2 = 9. The outer edge therefore
        // lies at pixels 1 and 10 and the inner one at 2 and 9.
        EXPECT_EQ(rc, (RECT{3, 3, 9, 9})) << "adjusted by both edges";
        EXPECT_EQ(cv.at(1, 1), r.outerTopLeft);
        EXPECT_EQ(cv.at(5, 1), r.outerTopLeft);
        EXPECT_EQ(cv.at(2, 2), r.innerTopLeft);
        EXPECT_EQ(cv.at(9, 5), r.innerBottomRight);
        EXPECT_EQ(cv.at(10, 5), r.outerBottomRight);
        EXPECT_EQ(cv.at(10, 1), r.outerBottomRight)
            << "top-right corner belongs to the bottom-right colour";
        EXPECT_EQ(cv.at(5, 5), White) << "no fill without BF_MIDDLE";
    }
}

// RGN_DIFF takes the cell out of the current clip region, so a fill of the whole canvas leaves
// pixels 5 to 9 of the cell untouched.
TEST(Gdi, RgnDiffClippingKeepsTheCutOutPart) {
    Canvas cv(20, 20);
    HRGN all = CreateRectRgn(0, 0, 20, 20);
    HRGN cell = CreateRectRgn(5, 5, 10, 10);
    SelectClipRgn(cv.dc(), all);
    ExtSelectClipRgn(cv.dc(), cell, RGN_DIFF);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT everything{0, 0, 20, 20};
    FillRect(cv.dc(), &everything, blue);
    EXPECT_EQ(cv.at(4, 4), RGB(0, 0, 255));
    EXPECT_EQ(cv.at(5, 5), White);
    EXPECT_EQ(cv.at(9, 9), White);
    EXPECT_EQ(cv.at(10, 10), RGB(0, 0, 255));
    RECT box{};
    // The clip box is the bounding rectangle, which a hole in the middle does not shrink. Only the
    // returned region type reveals the hole.
    EXPECT_EQ(GetClipBox(cv.dc(), &box), COMPLEXREGION);
    EXPECT_EQ(box, everything);
    // A null region removes clipping altogether, so the second fill reaches the hole as well.
    SelectClipRgn(cv.dc(), nullptr);
    FillRect(cv.dc(), &everything, blue);
    EXPECT_EQ(cv.at(6, 6), RGB(0, 0, 255));
    DeleteObject(blue);
    // Selecting a clip region copies it, so the handles still belong to the test.
    DeleteObject(all);
    DeleteObject(cell);
}

TEST(Gdi, MergePenOrsTheGreyBrushIntoEveryPixel) {
    Canvas cv(8, 8);
    HBRUSH base = CreateSolidBrush(RGB(0x10, 0x20, 0xC0));
    RECT r{0, 0, 8, 8};
    FillRect(cv.dc(), &r, base);
    SetROP2(cv.dc(), R2_MERGEPEN);
    SelectObject(cv.dc(), GetStockObject(NULL_PEN));
    SelectObject(cv.dc(), GetStockObject(GRAY_BRUSH));
    // One more than the 8 by 8 canvas, because without a pen the fill stops a pixel short at the
    // right and bottom.
    Rectangle(cv.dc(), 0, 0, 9, 9);
    // The stock grey is 0x80 in each channel, so the result is 0x90, 0xA0 and 0xC0. Blue does not
    // change because it already has that bit.
    EXPECT_EQ(cv.at(3, 3), RGB(0x10 | 0x80, 0x20 | 0x80, 0xC0 | 0x80));
    EXPECT_EQ(GetROP2(cv.dc()), R2_MERGEPEN);
    // base was only passed to FillRect and never selected, so it can be deleted while the canvas
    // is alive.
    DeleteObject(base);
}

TEST(Gdi, TextAlignmentPutsTheReferencePointLeftCentreOrRight) {
    HFONT font =
        CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_ONLY_PRECIS,
                   CLIP_STROKE_PRECIS, NONANTIALIASED_QUALITY, VARIABLE_PITCH, "MS UI Gothic");
    struct Row {
        UINT align;
        const char* name;
    };
    for (Row row : {Row{TA_LEFT, "left"}, Row{TA_CENTER, "centre"}, Row{TA_RIGHT, "right"}}) {
        Canvas cv(400, 40);
        SelectObject(cv.dc(), font);
        SetBkMode(cv.dc(), TRANSPARENT);
        SetTextAlign(cv.dc(), row.align);
        const char* text = "写真 100 x 75 pixel";
        SIZE ext{};
        GetTextExtentPoint32(cv.dc(), text, static_cast<int>(std::strlen(text)), &ext);
        TextOut(cv.dc(), 200, 10, text, static_cast<int>(std::strlen(text)));
        RECT ink = cv.Ink();
        // Guards the position checks: with no text drawn, Ink would give left 400 and right -1.
        ASSERT_GT(ink.right, ink.left) << row.name;
        EXPECT_GE(ink.top, 10) << row.name << ": TA_TOP puts the cell's top at y";
        EXPECT_LE(ink.bottom, 10 + ext.cy) << row.name;
        // For a text 150 wide, the left edge is expected at 200, 125 or 50. The tolerances allow
        // for glyphs that do not fill their cells exactly.
        int expectedLeft = row.align == TA_LEFT     ? 200
                           : row.align == TA_CENTER ? 200 - ext.cx / 2
                                                    : 200 - ext.cx;
        EXPECT_NEAR(ink.left, expectedLeft, 2) << row.name;
        EXPECT_NEAR(ink.right, expectedLeft + ext.cx, 3) << row.name;
    }
    // The font was selected into the canvases of the loop, and they have been destroyed by now.
    DeleteObject(font);
}

TEST(Gdi, OpaqueTextFillsTheCellWithTheBackgroundColour) {
    Canvas cv(100, 30);
    SetBkColor(cv.dc(), RGB(0, 255, 0));
    SetBkMode(cv.dc(), OPAQUE);
    TextOut(cv.dc(), 5, 5, "Ab", 2);
    SIZE ext{};
    GetTextExtentPoint32(cv.dc(), "Ab", 2, &ext);
    // The background fills the whole text cell, so the ink box equals the measured extent even
    // where the glyphs leave gaps.
    EXPECT_EQ(cv.Ink(), (RECT{5, 5, 5 + ext.cx, 5 + ext.cy}));
    RECT clip{0, 0, 20, 20};
    // With a count of zero no glyphs are drawn, yet ETO_OPAQUE still fills the rectangle. The
    // reference point at x = 50 lies outside it and has no influence.
    ExtTextOut(cv.dc(), 50, 0, ETO_OPAQUE | ETO_CLIPPED, &clip, "", 0, nullptr);
    EXPECT_EQ(cv.at(19, 19), RGB(0, 255, 0));
}

TEST(Gdi, BitBltCopiesAndMemoryBitmapsKeepTheirPixels) {
    Canvas src(10, 10), dst(20, 20);
    SetPixel(src.dc(), 2, 3, RGB(1, 2, 3));
    BitBlt(dst.dc(), 5, 5, 10, 10, src.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(dst.at(7, 8), RGB(1, 2, 3));
    // The source pixel (2, 3) moves by (5, 5) to (7, 8). The rest of the copied block is white and
    // so does not count as ink.
    EXPECT_EQ(dst.Ink(), (RECT{7, 8, 8, 9}));
}

TEST(Gdi, SelectedObjectsCannotBeDeletedAndStockObjectsSurvive) {
    Canvas cv(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 1, 1));
    HGDIOBJ old = SelectObject(cv.dc(), pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    // Deletion is refused while the pen is selected. The same call succeeds below once the old pen
    // is back in the DC.
    EXPECT_FALSE(DeleteObject(pen));
    SelectObject(cv.dc(), old);
    EXPECT_TRUE(DeleteObject(pen));
    // Deleting a stock object reports success without destroying it, as the type query on the next
    // line confirms.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
}

TEST(Gdi, ObjectCountFollowsCreationAndDeletionButNotStockObjects) {
    // Only differences from this count are compared, since other objects may be alive in the
    // process.
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    LOGFONT lf{};
    lf.lfHeight = -17;
    HFONT font = CreateFontIndirect(&lf);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // Fetching a stock object between the two counts must not add to them, so the font and the
    // brush alone make up the 2.
    GetStockObject(DEFAULT_GUI_FONT);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before + 2);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(font)); // a second delete finds nothing
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);
    EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), 0u);
}

// Proportional and fixed-pitch faces map to different fonts, so the pitch survives the
// substitution. The test needs the IPA fonts on the machine.
TEST(Gdi, FontFacesMapToInstalledJapaneseFaces) {
    struct Row {
        const char* windowsFace;
        const char* installed;
    };
    const Row rows[] = {{"MS UI Gothic", "IPAPGothic"}, {"ＭＳ Ｐゴシック", "IPAPGothic"},
                        {"ＭＳ ゴシック", "IPAGothic"}, {"ＭＳ 明朝", "IPAMincho"},
                        {"ＭＳ Ｐ明朝", "IPAPMincho"},  {"MS Shell Dlg", "IPAPGothic"}};
    for (const Row& r : rows) {
        char face[64];
        GetMappedFaceName(r.windowsFace, face, sizeof face);
        EXPECT_STREQ(face, r.installed) << r.windowsFace;
    }
    HFONT f = CreateFont(-17, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FIXED_PITCH,
                         "ＭＳ ゴシック");
    LOGFONT lf{};
    ASSERT_EQ(GetObject(f, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -17);
    EXPECT_STREQ(lf.lfFaceName, "ＭＳ ゴシック") << "GetObject returns the LOGFONT as given";
    Canvas cv(4, 4);
    SelectObject(cv.dc(), f);
    TEXTMETRIC tm{};
    GetTextMetrics(cv.dc(), &tm);
    // This bit has the opposite sense to its name in the Windows headers: it is set for variable
    // pitch and clear for fixed pitch.
    EXPECT_EQ(tm.tmPitchAndFamily & 1, 0) << "fixed pitch: the low bit is clear";
    EXPECT_GE(tm.tmHeight, 17);
    int w0 = 0;
    GetCharWidth32(cv.dc(), '0', '0', &w0);
    EXPECT_GT(w0, 4);
    // Puts another font into the DC so that f is no longer selected when it is deleted.
    SelectObject(cv.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(Gdi, WindowPaintsThroughEraseAndPaintMessagesInOrder) {
    Log().clear();
    HWND w = CreateLogged(WS_POPUP | WS_VISIBLE, 0, 0, 60, 40);
    // Installed after creation, so the first WM_PAINT it sees is the one UpdateWindow triggers.
    // BeginPaint also marks the window as painted, which the last part of the test depends on.
    SetHandler([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (h == w && m == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT r{10, 10, 20, 20};
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            EndPaint(h, &ps);
            return true;
        }
        return false;
    });
    UpdateWindow(w);
    // WM_PAINT comes first because the erase message is sent from inside BeginPaint.
    EXPECT_EQ(Diff({WM_PAINT, WM_ERASEBKGND}, Messages(w, {WM_PAINT, WM_ERASEBKGND})), "");
    EXPECT_EQ(ClientPixel(w, 12, 12), Black);
    EXPECT_EQ(ClientPixel(w, 2, 2), White) << "erased with the class brush";
    Log().clear();
    RECT part{0, 0, 5, 5};
    // FALSE asks for a repaint without erasing, so BeginPaint sends no WM_ERASEBKGND this time.
    InvalidateRect(w, &part, FALSE);
    UpdateWindow(w);
    EXPECT_EQ(Diff({WM_PAINT}, Messages(w, {WM_PAINT, WM_ERASEBKGND})), "") << "no erase asked";
    Log().clear();
    UpdateWindow(w);
    EXPECT_TRUE(Messages(w, {WM_PAINT}).empty()) << "nothing invalid, nothing painted";
    // The handler holds a reference to the local w, so it is removed before the window goes and
    // the test returns.
    SetHandler(nullptr);
    DestroyWindow(w);
}

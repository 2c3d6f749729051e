// The thumbnail view, headless: layout and scroll size from the client width,
// the painted cells and gaps, the empty view's links, selection, the context
// menu rule and delete. The preview's steps are in ThumbnailPreviewTest.cpp.
#include "UiTestSupport.h"

#include "Dc.h"
#include "res/Resource.h"
#include "ui/common/UiMessages.h"

namespace uitest {
namespace {

constexpr COLORREF kGap = RGB(200, 200, 255);
constexpr COLORREF kCell = RGB(128, 128, 128);
constexpr COLORREF kSelected = RGB(200, 128, 128);

class ThumbnailViewTest : public UiWindowTest {
protected:
    // Sizes the single view's client area, as the frame's layout would.
    CThumbnailView* ViewOfWidth(int width, int height = 600) {
        CThumbnailView* view = SingleView();
        view->MoveWindow(0, 0, width, height);
        CRect client;
        view->GetClientRect(&client);
        // A vertical scroll bar takes part of the width: size again for the client.
        if (client.Width() != width)
            view->MoveWindow(0, 0, width + (width - client.Width()), height);
        return view;
    }

    // Paints the view into an off-screen bitmap of its client size, with the
    // view's own scroll origin, and keeps it for pixel checks.
    void Paint(CThumbnailView* view) {
        CRect client;
        view->GetClientRect(&client);
        CClientDC screen(view);
        m_dc.DeleteDC();
        m_bitmap.DeleteObject();
        m_dc.CreateCompatibleDC(&screen);
        m_bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
        m_dc.SelectObject(&m_bitmap);
        view->OnPrepareDC(&m_dc);
        view->OnDraw(&m_dc);
        m_dc.SetViewportOrg(0, 0);
    }
    COLORREF Pixel(int x, int y) { return m_dc.GetPixel(x, y) & 0xFFFFFF; }

    // A press and release of a button at a client point, with the cursor there.
    void Press(CThumbnailView* view, UINT down, UINT up, CPoint at, CPoint release) {
        CPoint screen = at;
        view->ClientToScreen(&screen);
        SetCursorPos(screen.x, screen.y);
        view->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view->GetSafeHwnd()),
                          MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        view->SendMessage(down, 0, MAKELPARAM(at.x, at.y));
        screen = release;
        view->ClientToScreen(&screen);
        SetCursorPos(screen.x, screen.y);
        view->SendMessage(up, 0, MAKELPARAM(release.x, release.y));
    }

    CDC m_dc;
    CBitmap m_bitmap;
};

TEST_F(ThumbnailViewTest, LayoutFollowsTheClientWidth) {
    ASSERT_NO_FATAL_FAILURE(Open());
    std::vector<CPhotoItem*> items;
    for (int i = 0; i < 7; ++i)
        items.push_back(MakeItem(("p" + std::to_string(i) + ".jpg").c_str(), 200, 133, 1000));
    AddItems(items);

    CThumbnailView* view = ViewOfWidth(500);
    EXPECT_EQ(view->GetLayout().columns, 2);
    EXPECT_EQ(view->GetLayout().cellWidth, 250);
    EXPECT_EQ(view->GetTotalSize().cy, 4 * 270);

    view = ViewOfWidth(750);
    EXPECT_EQ(view->GetLayout().columns, 3);
    EXPECT_EQ(view->GetTotalSize().cx, 750);
    EXPECT_EQ(view->GetTotalSize().cy, 810);

    view = ViewOfWidth(431);
    EXPECT_EQ(view->GetLayout().columns, 1);
    EXPECT_EQ(view->GetLayout().cellWidth, 431);
}

TEST_F(ThumbnailViewTest, AVerticalBarAppearsWhenTheCellsOutgrowTheView) {
    ASSERT_NO_FATAL_FAILURE(Open());
    std::vector<CPhotoItem*> items;
    for (int i = 0; i < 7; ++i)
        items.push_back(MakeItem(("p" + std::to_string(i) + ".jpg").c_str(), 200, 133, 1000));
    AddItems(items);
    CThumbnailView* view = ViewOfWidth(500, 400);
    ASSERT_TRUE(view->GetStyle() & WS_VSCROLL);
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(client.Width(), 500);
    EXPECT_EQ(view->GetTotalSize().cy, 4 * 270);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    view->GetScrollInfo(SB_VERT, &si);
    EXPECT_EQ(si.nMax, 4 * 270 - 1);
    EXPECT_EQ(si.nPage, 400u);

    // The bar's page-down scrolls by the scroll view's page, a tenth of the total.
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(view->GetScrollPosition().y, 108);
    EXPECT_EQ(view->GetScrollPos(SB_VERT), 108);

    // With one item left the cells fit and the bar goes away.
    for (int i = 0; i < 6; ++i) {
        Press(view, WM_LBUTTONDOWN, WM_LBUTTONUP, CPoint(50, 50), CPoint(50, 50));
        ASSERT_GE(view->GetSelectedIndex(), 0);
        view->SendMessage(WM_COMMAND, ID_ITEM_DELETE, 0);
    }
    EXPECT_FALSE(view->GetStyle() & WS_VSCROLL);
    EXPECT_EQ(view->GetScrollPosition().y, 0);
}

TEST_F(ThumbnailViewTest, CellsGapsAndPicturePositionsArePainted) {
    ASSERT_NO_FATAL_FAILURE(Open());
    AddItems({MakeItem("wide.jpg", 200, 133, 1000), MakeItem("tall.jpg", 133, 200, 1000),
              MakeItem("third.jpg", 200, 200, 1000)});
    CThumbnailView* view = ViewOfWidth(500);
    Paint(view);
    // Inside the first cell, away from its edges and its picture.
    EXPECT_EQ(Pixel(10, 10), kCell);
    // The gap right of the third item (second row, second column).
    EXPECT_EQ(Pixel(300, 300), kGap);
    // The sunken edge of the pictures: the landscape one at (25, 45) in the
    // first cell, the portrait one at (58, 12) in the second cell.
    EXPECT_EQ(Pixel(24, 44), kCell);
    EXPECT_NE(Pixel(26, 46), kCell);
    EXPECT_EQ(Pixel(250 + 57, 11), kCell);
    EXPECT_NE(Pixel(250 + 59, 13), kCell);
    // The texts are white with a black shadow, centred under the picture.
    bool white = false;
    for (int x = 60; x < 190 && !white; ++x)
        for (int y = 216; y < 232 && !white; ++y)
            white = Pixel(x, y) == RGB(255, 255, 255);
    EXPECT_TRUE(white);
}

TEST_F(ThumbnailViewTest, ALongNameEndsInsideItsCell) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string longName = std::string(60, 'W') + ".jpg";
    AddItems({MakeItem(longName.c_str(), 200, 133, 1000), MakeItem("b.jpg", 200, 133, 1000)});
    CThumbnailView* view = ViewOfWidth(500);
    Paint(view);
    // Just inside the cell's raised edge on both sides, the name line shows
    // only the cell's background; the shortened name has ink near both margins.
    bool inkNearLeft = false;
    for (int y = 212; y < 234; ++y) {
        EXPECT_EQ(Pixel(2, y), kCell) << "y " << y;
        EXPECT_EQ(Pixel(247, y), kCell) << "y " << y;
        for (int x = 4; x < 30; ++x)
            inkNearLeft = inkNearLeft || Pixel(x, y) != kCell;
    }
    EXPECT_TRUE(inkNearLeft);
    EXPECT_STREQ(view->GetDocument()->Items[0]->Name.GetString(), longName.c_str())
        << "only the drawing is shortened";
}

TEST_F(ThumbnailViewTest, EitherButtonSelectsAndTheCellTurnsRed) {
    ASSERT_NO_FATAL_FAILURE(Open());
    AddItems({MakeItem("a.jpg", 200, 133, 1000), MakeItem("b.jpg", 200, 133, 1000),
              MakeItem("c.jpg", 200, 133, 1000)});
    CThumbnailView* view = ViewOfWidth(500);
    Press(view, WM_LBUTTONDOWN, WM_LBUTTONUP, CPoint(300, 100), CPoint(300, 100));
    EXPECT_EQ(view->GetSelectedIndex(), 1);
    Paint(view);
    EXPECT_EQ(Pixel(260, 10), kSelected);
    EXPECT_EQ(Pixel(10, 10), kCell);

    // The right button selects too; a press on the gap clears the selection.
    Press(view, WM_RBUTTONDOWN, WM_RBUTTONUP, CPoint(10, 300), CPoint(300, 300));
    EXPECT_EQ(view->GetSelectedIndex(), 2);
    Press(view, WM_LBUTTONDOWN, WM_LBUTTONUP, CPoint(300, 300), CPoint(300, 300));
    EXPECT_EQ(view->GetSelectedIndex(), -1);
}

TEST_F(ThumbnailViewTest, StatusBarShowsTheSourcePathUnderTheMouse) {
    ASSERT_NO_FATAL_FAILURE(Open());
    AddItems({MakeItem("a.jpg", 200, 133, 1000)});
    CThumbnailView* view = ViewOfWidth(500);
    CPoint screen(50, 50);
    view->ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    view->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view->GetSafeHwnd()),
                      MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(view->GetHoverIndex(), 0);
    EXPECT_STREQ(frame->GetStatusBar().GetPaneText(0).GetString(), "/photos/a.jpg");
    // Outside the view the leave timer puts the idle text back.
    screen = CPoint(5000, 5000);
    SetCursorPos(screen.x, screen.y);
    view->SendMessage(WM_TIMER, 1, 0);
    EXPECT_EQ(view->GetHoverIndex(), -1);
    EXPECT_STREQ(frame->GetStatusBar().GetPaneText(0).GetString(), "レディ");
}

TEST_F(ThumbnailViewTest, ContextMenuCarriesTheRotationCheck) {
    ASSERT_NO_FATAL_FAILURE(Open());
    CPhotoItem* item = MakeItem("a.jpg", 200, 133, 1000);
    item->Rotation = 2;
    AddItems({item});
    CThumbnailView* view = ViewOfWidth(500);
    Press(view, WM_LBUTTONDOWN, WM_LBUTTONUP, CPoint(50, 50), CPoint(50, 50));
    HMENU menu = view->BuildContextMenu();
    ASSERT_EQ(GetMenuItemCount(menu), 8);
    const UINT expected[] = {
        ID_ITEM_PROPERTIES, 0, ID_ITEM_ROTATE_0, ID_ITEM_ROTATE_90, ID_ITEM_ROTATE_180,
        ID_ITEM_ROTATE_270, 0, ID_ITEM_DELETE};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(GetMenuItemID(menu, i), expected[i]) << i;
    EXPECT_TRUE(GetMenuState(menu, ID_ITEM_ROTATE_180, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(menu, ID_ITEM_ROTATE_0, MF_BYCOMMAND) & MF_CHECKED);
    DestroyMenu(menu);
}

TEST_F(ThumbnailViewTest, DeleteRemovesTheSelectedItem) {
    ASSERT_NO_FATAL_FAILURE(Open());
    AddItems({MakeItem("a.jpg", 200, 133, 1000), MakeItem("b.jpg", 200, 133, 3000)});
    CThumbnailView* view = ViewOfWidth(500);
    Press(view, WM_RBUTTONDOWN, WM_RBUTTONUP, CPoint(300, 50), CPoint(300, 600));
    ASSERT_EQ(view->GetSelectedIndex(), 1);
    view->SendMessage(WM_COMMAND, ID_ITEM_DELETE, 0);
    EXPECT_EQ(doc->Items.GetSize(), 1);
    EXPECT_EQ(doc->TotalSize, 1000);
    EXPECT_EQ(view->GetSelectedIndex(), -1);
}

TEST_F(ThumbnailViewTest, EmptyViewStacksItsLinks) {
    ASSERT_NO_FATAL_FAILURE(Open());
    CThumbnailView* view = ViewOfWidth(900);
    Paint(view);
    int expectedTop = 124;
    for (int i = 0; i < 2; ++i) {
        const auto& link = view->GetLink(i);
        if (!link.Icon) {
            EXPECT_TRUE(link.Rect.IsRectEmpty());
            continue;
        }
        EXPECT_EQ(link.Rect.top, expectedTop) << i;
        expectedTop += 50;
    }
    // No last used folder: no third link.
    EXPECT_TRUE(view->GetLink(2).Rect.IsRectEmpty());
    EXPECT_EQ(Pixel(5, 5), kGap);

    // After a photo was added and removed, the last used folder is offered.
    doc->LastFolder = dir.Path().c_str();
    doc->UpdateAllViews(nullptr, CQuillsnapDoc::HINT_ITEMS);
    Paint(view);
    if (view->GetLink(2).Icon) {
        EXPECT_EQ(view->GetLink(2).Rect.top, expectedTop);
    }
}

} // namespace
} // namespace uitest

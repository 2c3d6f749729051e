// The thumbnail view with its preview window and property dialog: opening the
// preview on a double-click, stepping with wrap-around and the highlight
// following, requests that arrive after the preview has gone, the preview
// going with the program, and the properties command.
#include "../preview/PreviewFixture.h"

#include "res/Resource.h"

#include <QTimer>

namespace uitest {
namespace {

constexpr COLORREF kSelected = RGB(200, 128, 128);

class ThumbnailPreviewTest : public PreviewFixture {
protected:
    CThumbnailView* OpenWithThree() {
        for (int i = 0; i < 3; ++i)
            m_pictures.push_back(
                Picture(("p" + std::to_string(i) + ".bmp").c_str(), 60 + i, 40, PositionColour));
        return OpenWithPictures(m_pictures);
    }
    std::vector<std::string> m_pictures;
};

TEST_F(ThumbnailPreviewTest, NextAndPreviousWrapAndTheHighlightFollows) {
    CThumbnailView* view = OpenWithThree();
    CPreviewWnd* preview = DoubleClick(view, 2);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(TitleOf(preview), m_pictures[2]);
    view->SendMessage(WM_PREVIEW_NEXT);
    EXPECT_EQ(view->GetSelectedIndex(), 0);
    EXPECT_EQ(TitleOf(preview), m_pictures[0]);
    view->UpdateWindow();
    EXPECT_EQ(PixelOf(view, 5, 5), kSelected);
    view->SendMessage(WM_PREVIEW_PREV);
    EXPECT_EQ(view->GetSelectedIndex(), 2);
    EXPECT_EQ(TitleOf(preview), m_pictures[2]);
    view->UpdateWindow();
    EXPECT_EQ(PixelOf(view, 500 + 5, 5), kSelected);
    EXPECT_NE(PixelOf(view, 5, 5), kSelected);
}

TEST_F(ThumbnailPreviewTest, WithOnePhotoStepsDoNothing) {
    CThumbnailView* view = OpenWithPictures({Picture("one.bmp", 20, 20, PositionColour)});
    CPreviewWnd* preview = DoubleClick(view, 0);
    ASSERT_NE(preview, nullptr);
    view->SendMessage(WM_PREVIEW_NEXT);
    view->SendMessage(WM_PREVIEW_PREV);
    EXPECT_EQ(view->GetSelectedIndex(), 0);
    EXPECT_EQ(view->GetPreview(), preview);
}

TEST_F(ThumbnailPreviewTest, ADoubleClickBesideTheCellsOpensNothing) {
    CThumbnailView* view = OpenWithThree();
    const LPARAM gap = MAKELPARAM(700, 500);
    CPoint screen(700, 500);
    view->ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    view->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view->GetSafeHwnd()),
                      MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, gap);
    view->SendMessage(WM_LBUTTONUP, 0, gap);
    view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, gap);
    view->SendMessage(WM_LBUTTONUP, 0, gap);
    EXPECT_EQ(view->GetSelectedIndex(), -1);
    EXPECT_EQ(view->GetPreview(), nullptr);
    EXPECT_TRUE(frame->IsWindowEnabled());
}

// Requests are posted: a step queued behind a close, or any request after the
// preview has gone, finds no preview and changes nothing.
TEST_F(ThumbnailPreviewTest, RequestsAfterThePreviewHasGoneDoNothing) {
    CThumbnailView* view = OpenWithThree();
    CPreviewWnd* preview = DoubleClick(view, 1);
    ASSERT_NE(preview, nullptr);
    preview->SendMessage(WM_SYSKEYDOWN, VK_ESCAPE, 0);
    preview->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    preview->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    DrainMessages();
    EXPECT_EQ(view->GetPreview(), nullptr);
    EXPECT_EQ(view->GetSelectedIndex(), 1);
    const CRect remembered = view->GetPreviewRect();

    for (UINT request : {WM_PREVIEW_NEXT, WM_PREVIEW_PREV, WM_PREVIEW_CLOSE}) {
        view->PostMessage(request);
        DrainMessages();
        EXPECT_EQ(view->GetSelectedIndex(), 1);
        EXPECT_EQ(view->GetPreview(), nullptr);
        EXPECT_TRUE(frame->IsWindowEnabled());
        EXPECT_EQ(view->GetPreviewRect(), remembered);
    }
}

// Closing the program with the preview open: the preview goes with its view,
// nothing of it is left (the sanitizer run checks the memory), and where the
// user had put it is kept for the next time, though it was destroyed before
// its owner could ask.
TEST_F(ThumbnailPreviewTest, ThePreviewGoesWithTheProgram) {
    CThumbnailView* view = OpenWithThree();
    CPreviewWnd* preview = DoubleClick(view, 0);
    ASSERT_NE(preview, nullptr);
    preview->MoveWindow(70, 50, 420, 300);
    DrainMessages();
    const HWND hwnd = preview->GetSafeHwnd();
    const HWND main = frame->GetSafeHwnd();
    view->PostMessage(WM_PREVIEW_NEXT); // still queued when the windows go
    app->CWinApp::ExitInstance();
    DrainMessages();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindow(main));
    frame = nullptr;
    doc = nullptr;
    EXPECT_EQ(ReadSetting("PreviewX"), 70);
    EXPECT_EQ(ReadSetting("PreviewY"), 50);
    EXPECT_EQ(ReadSetting("PreviewCX"), 420);
    EXPECT_EQ(ReadSetting("PreviewCY"), 300);
}

// Stepping through twenty photos and back: every picture is released again
// (the sanitizer run checks the memory).
TEST_F(ThumbnailPreviewTest, SteppingThroughTwentyPhotos) {
    std::vector<std::string> pictures;
    for (int i = 0; i < 20; ++i)
        pictures.push_back(
            Picture(("s" + std::to_string(i) + ".bmp").c_str(), 300 + i, 200, PositionColour));
    CThumbnailView* view = OpenWithPictures(pictures);
    CPreviewWnd* preview = DoubleClick(view, 0);
    ASSERT_NE(preview, nullptr);
    for (int i = 1; i <= 40; ++i) {
        view->SendMessage(i <= 20 ? WM_PREVIEW_NEXT : WM_PREVIEW_PREV);
        ASSERT_EQ(view->GetPreview(), preview);
        ASSERT_EQ(preview->GetImageSize().cx, 300 + view->GetSelectedIndex());
    }
    EXPECT_EQ(view->GetSelectedIndex(), 0);
    preview->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    DrainMessages();
    EXPECT_EQ(view->GetPreview(), nullptr);
}

// The properties command opens the dialog on the selected photo; a new name
// given there is the photo's name afterwards.
TEST_F(ThumbnailPreviewTest, PropertiesRenameTheSelectedPhoto) {
    CThumbnailView* view = OpenWithThree();
    DoubleClick(view, 1);
    ASSERT_NE(view->GetPreview(), nullptr);
    view->GetPreview()->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    DrainMessages();
    ASSERT_EQ(view->GetSelectedIndex(), 1);

    HMENU menu = view->BuildContextMenu();
    EXPECT_FALSE(GetMenuState(menu, ID_ITEM_PROPERTIES, MF_BYCOMMAND) & MF_GRAYED);
    DestroyMenu(menu);

    // The user types a name into the dialog and presses OK.
    bool typed = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        HWND dialog = FindWindow(nullptr, "プロパティ");
        if (typed || !dialog || !IsWindowVisible(dialog))
            return;
        typed = true;
        SetDlgItemText(dialog, IDC_PROPERTY_NAME, "trip");
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    user.start(10);
    view->SendMessage(WM_COMMAND, ID_ITEM_PROPERTIES, 0);
    EXPECT_TRUE(typed);
    EXPECT_STREQ(doc->Items[1]->Name.GetString(), "trip.jpg");
}

} // namespace
} // namespace uitest

// The preview window, headless: the picture unscaled and centred, cut evenly
// when it is larger than the window; every step and the close request go
// through the owner, from the mouse (with the capture) and the keys, as
// system keys (no focus) or plain ones (the window manager gave the focus).
#include "PreviewFixture.h"

namespace uitest {
namespace {

// Opens the preview by double-clicking a photo in the thumbnail view and checks it from outside:
// by the pixels it paints, its title and size, and the state of the view that owns it. A step or
// close request is sent to the preview, but its effect is looked for after DrainMessages, when the
// owner has handled it. The parameterised tests run one procedure over several mouse and key
// inputs. Painting is tested with pictures whose pixels can be told from the black background or
// from each other.
constexpr COLORREF kBackground = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

using PreviewWndTest = PreviewFixture;

TEST_F(PreviewWndTest, ASmallPictureIsCentredOnTheDarkBackground) {
    const std::string white = Picture("white.bmp", 560, 373, [](int, int) {
        return Rgb{255, 255, 255};
    });
    CThumbnailView* view = OpenWithPictures({white});
    CPreviewWnd* preview = DoubleClick(view, 0);
    ASSERT_NE(preview, nullptr);
    CRect client;
    preview->GetClientRect(&client);
    // The default placement, 600 x 800, fitted into the work area with room
    // for the caption and borders.
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // The asked rectangle is taken as client area: the size that comes back is compared with the
    // client rectangle, without caption or borders.
    const RECT fitted = CPreviewWnd::FitWorkArea(RECT{0, 0, 600, 800});
    ASSERT_EQ(client.Size(), CSize(fitted.right - fitted.left, fitted.bottom - fitted.top));
    // 8 across and 27 down are held back for the borders and the caption. In a work area of 1024 x
    // 768 the width stays 600, while the height becomes min(800, 741) = 741.
    EXPECT_EQ(client.Width(), std::min<LONG>(600, work.right - work.left - 8));
    EXPECT_EQ(client.Height(), std::min<LONG>(800, work.bottom - work.top - 27));
    EXPECT_EQ(TitleOf(preview), white);
    EXPECT_EQ(preview->GetImageSize().cx, 560);

    // 560 x 373 centred: at (20, 213) in 600 x 800.
    const RECT at = CPreviewWnd::ImageRect(SIZE{client.Width(), client.Height()}, SIZE{560, 373});
    // Right and bottom are exclusive, so the last picture pixel is at right - 1, bottom - 1.
    EXPECT_EQ(PixelOf(preview, at.left, at.top), kWhite);
    EXPECT_EQ(PixelOf(preview, at.right - 1, at.bottom - 1), kWhite);
    // The first four points lie one pixel beyond each edge of the picture, which catches a shift
    // or a stretch of a single pixel. The last two are near opposite corners of the window.
    for (const CPoint outside : {CPoint(at.left - 1, at.top), CPoint(at.left, at.top - 1),
                                 CPoint(at.right, at.bottom - 1), CPoint(at.right - 1, at.bottom),
                                 CPoint(5, 5), CPoint(client.Width() - 1, client.Height() - 1)})
        EXPECT_EQ(PixelOf(preview, outside.x, outside.y), kBackground)
            << outside.x << "," << outside.y;
}

TEST_F(PreviewWndTest, APlacementLargerThanTheWorkAreaIsFittedIntoIt) {
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    const LONG room = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
    struct Row {
        const char* name;
        RECT asked;
    };
    // One row is too tall and the others hang over opposite corners, so both shrinking and moving
    // are needed. The edges are compared with the frame and caption added, because the result is a
    // client rectangle.
    const Row rows[] = {
        {"taller than the screen", RECT{0, 0, 600, work.bottom + 200}},
        {"off the bottom right",
         RECT{work.right - 100, work.bottom - 50, work.right + 500, work.bottom + 550}},
        {"off the top left",
         RECT{work.left - 300, work.top - 300, work.left + 100, work.top + 100}},
    };
    for (const Row& row : rows) {
        const RECT r = CPreviewWnd::FitWorkArea(row.asked);
        EXPECT_GE(r.left, work.left) << row.name;
        EXPECT_GE(r.top, work.top) << row.name;
        EXPECT_LE(r.right + 2 * GetSystemMetrics(SM_CXFRAME), work.right) << row.name;
        EXPECT_LE(r.bottom + room, work.bottom) << row.name;
        EXPECT_GT(r.right - r.left, 0) << row.name;
    }
    const RECT fits{work.left + 10, work.top + 10, work.left + 210, work.top + 110};
    EXPECT_EQ(CPreviewWnd::FitWorkArea(fits), fits) << "a placement that fits is kept";
}

TEST_F(PreviewWndTest, ALargePictureShowsItsCentreAndMoreWhenTheWindowGrows) {
    // The colour follows from the pixel's position, so a colour read from the window tells which
    // part of the picture is shown there.
    const std::string large = Picture("large.bmp", 1000, 1000, PositionColour);
    CThumbnailView* view = OpenWithPictures({large});
    CPreviewWnd* preview = DoubleClick(view, 0);
    ASSERT_NE(preview, nullptr);
    // Cut evenly on all sides: 200 pixels on the left and right, 100 at the
    // top and bottom of a 600 x 800 window.
    CRect client;
    preview->GetClientRect(&client);
    const RECT at = CPreviewWnd::ImageRect(SIZE{client.Width(), client.Height()}, SIZE{1000, 1000});
    // at.left and at.top are negative when the picture is larger, so negating them gives the
    // picture pixel under the window's corner. In 600 x 800 that is (200, 100), and window point
    // (300, 400) shows (500, 500).
    EXPECT_EQ(PixelOf(preview, 0, 0), Colour(PositionColour(-at.left, -at.top)));
    EXPECT_EQ(PixelOf(preview, client.Width() - 1, client.Height() - 1),
              Colour(PositionColour(client.Width() - 1 - at.left, client.Height() - 1 - at.top)));
    EXPECT_EQ(PixelOf(preview, 300, 400), Colour(PositionColour(300 - at.left, 400 - at.top)));

    // Now (1000 - 900) / 2 = 50 columns are cut on each side and no rows, so the far corner shows
    // 899 + 50 = 949 and 999.
    preview->MoveWindow(0, 0, 900, 1000);
    // Paints at once what the resize left invalid, so the pixels read next belong to the new size.
    preview->UpdateWindow();
    EXPECT_EQ(PixelOf(preview, 0, 0), Colour(PositionColour(50, 0)));
    EXPECT_EQ(PixelOf(preview, 899, 999), Colour(PositionColour(949, 999)));

    // The rule itself, with odd differences: integer halves, negative when larger.
    const RECT cut = CPreviewWnd::ImageRect(SIZE{600, 800}, SIZE{1001, 803});
    // (600 - 1001) / 2 is -200 and (800 - 803) / 2 is -1, as integer division drops the fraction
    // towards zero; rounding down would give -201 and -2. The right edge is -200 + 1001 = 801.
    EXPECT_EQ(cut.left, -200);
    EXPECT_EQ(cut.top, -1);
    EXPECT_EQ(cut.right, 801);
}

// Each way of asking to close: the window stays until its owner, the view,
// handles the request, enables the main window and remembers the placement.
struct CloseWay {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The fixture already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class PreviewCloseTest : public PreviewFixture, public testing::WithParamInterface<CloseWay> {};

TEST_P(PreviewCloseTest, GoesThroughTheOwner) {
    const std::string picture = Picture("p.bmp", 300, 200, PositionColour);
    CThumbnailView* view = OpenWithPictures({picture});
    CPreviewWnd* preview = DoubleClick(view, 0);
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(frame->IsWindowEnabled()) << "the main window is disabled while it is open";
    EXPECT_TRUE(preview->IsWindowEnabled());
    // Moved away from the default placement, so that the rectangle remembered below can only come
    // from this window: 30 + 700 = 730 and 40 + 500 = 540.
    preview->MoveWindow(30, 40, 700, 500);
    // The handle is kept because the preview pointer must not be followed once the window is
    // closed; IsWindow can still be asked about a handle.
    const HWND hwnd = preview->GetSafeHwnd();

    preview->SendMessage(GetParam().message, GetParam().wParam, GetParam().lParam);
    // The request has been sent but the owner has not acted yet. Closing inside the message
    // handler would fail here; the window goes while the queue is drained.
    EXPECT_TRUE(IsWindow(hwnd)) << "not closed by the system";
    EXPECT_EQ(view->GetPreview(), preview);
    DrainMessages();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(view->GetPreview(), nullptr);
    EXPECT_TRUE(frame->IsWindowEnabled());
    EXPECT_EQ(view->GetPreviewRect(), CRect(30, 40, 730, 540));
    EXPECT_FALSE(view->IsPreviewMaximized());
}

// Bit 29 says that Alt is held. It is set for Alt+F4 and clear for Esc as a system key, which is
// how a key arrives when no window has the focus.
INSTANTIATE_TEST_SUITE_P(Ways, PreviewCloseTest,
                         testing::Values(CloseWay{"CloseBox", WM_SYSCOMMAND, SC_CLOSE, 0},
                                         CloseWay{"AltF4", WM_SYSKEYDOWN, VK_F4, LPARAM(1) << 29},
                                         CloseWay{"EscAsSystemKey", WM_SYSKEYDOWN, VK_ESCAPE, 0},
                                         CloseWay{"EscAsPlainKey", WM_KEYDOWN, VK_ESCAPE, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(PreviewWndTest, AMaximizedPreviewIsRememberedWithItsRestoredRectangle) {
    CThumbnailView* view = OpenWithPictures({Picture("p.bmp", 300, 200, PositionColour)});
    CPreviewWnd* preview = DoubleClick(view, 0);
    ASSERT_NE(preview, nullptr);
    preview->MoveWindow(10, 20, 640, 480);
    // Maximizing after the move separates the two facts to be remembered: the maximized state, and
    // the restored rectangle from (10, 20) to (650, 500).
    preview->ShowWindow(SW_MAXIMIZE);
    preview->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    DrainMessages();
    EXPECT_TRUE(view->IsPreviewMaximized());
    EXPECT_EQ(view->GetPreviewRect(), CRect(10, 20, 650, 500));
    // The next preview opens maximized again.
    preview = DoubleClick(view, 0);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->IsZoomed());
}

// Steps, as the owner sees them: which item the preview shows afterwards.
struct StepWay {
    const char* name;
    std::vector<std::pair<UINT, CPoint>> input; // mouse messages with client points
    UINT key;                                   // or a key message's virtual key
    // Zero means that the row sends no key, and the mouse messages above are its whole input.
    UINT keyMessage;
    int expected; // item shown afterwards, starting from item 1 of 3
};

class PreviewStepTest : public PreviewFixture, public testing::WithParamInterface<StepWay> {};

TEST_P(PreviewStepTest, ReachesTheOwner) {
    std::vector<std::string> pictures;
    // The widths 100, 101 and 102 differ, so the image size alone shows which picture was loaded.
    for (int i = 0; i < 3; ++i)
        pictures.push_back(
            Picture(("p" + std::to_string(i) + ".bmp").c_str(), 100 + i, 80, PositionColour));
    CThumbnailView* view = OpenWithPictures(pictures);
    CPreviewWnd* preview = DoubleClick(view, 1);
    ASSERT_NE(preview, nullptr);
    const StepWay& way = GetParam();
    for (const auto& [message, point] : way.input)
        preview->SendMessage(message,
                             message == WM_LBUTTONDOWN   ? MK_LBUTTON
                             : message == WM_RBUTTONDOWN ? MK_RBUTTON
                                                         : 0,
                             MAKELPARAM(point.x, point.y));
    if (way.keyMessage)
        preview->SendMessage(way.keyMessage, way.key,
                             way.keyMessage == WM_SYSKEYDOWN ? 1 << 29 : 0);
    DrainMessages();
    // The preview must be the same window as before: a step changes its picture and does not open
    // another one.
    ASSERT_EQ(view->GetPreview(), preview);
    EXPECT_EQ(view->GetSelectedIndex(), way.expected);
    EXPECT_EQ(TitleOf(preview), pictures[way.expected]);
    EXPECT_EQ(preview->GetImageSize().cx, 100 + way.expected);
}

const CPoint kInside(50, 50);
// Left of the window and below it, as reported while the mouse is captured. The -40 travels in a
// 16-bit word and has to be read back as signed.
const CPoint kOffTheWindow(-40, 900);

// Stepping wraps around: two steps back from item 1 go to 0 and then to the last item, 2. Left and
// Up step forward and Right and Down step back, with or without Alt.
INSTANTIATE_TEST_SUITE_P(
    Ways, PreviewStepTest,
    testing::Values(
        StepWay{
            "LeftClickStepsBack", {{WM_LBUTTONDOWN, kInside}, {WM_LBUTTONUP, kInside}}, 0, 0, 0},
        StepWay{"RightClickStepsForward",
                {{WM_RBUTTONDOWN, kInside}, {WM_RBUTTONUP, kInside}},
                0,
                0,
                2},
        StepWay{"PressMoveOffReleaseStillStepsBack",
                {{WM_LBUTTONDOWN, kInside},
                 {WM_MOUSEMOVE, kOffTheWindow},
                 {WM_LBUTTONUP, kOffTheWindow}},
                0,
                0,
                0},
        StepWay{"AReleaseWithoutAPressDoesNotStep", {{WM_LBUTTONUP, kInside}}, 0, 0, 1},
        StepWay{"QuickDoubleClickStepsBackTwice",
                {{WM_LBUTTONDOWN, kInside},
                 {WM_LBUTTONUP, kInside},
                 {WM_LBUTTONDOWN, kInside},
                 {WM_LBUTTONUP, kInside}},
                0,
                0,
                2},
        StepWay{"AltLeftStepsForward", {}, VK_LEFT, WM_SYSKEYDOWN, 2},
        StepWay{"AltUpStepsForward", {}, VK_UP, WM_SYSKEYDOWN, 2},
        StepWay{"AltRightStepsBack", {}, VK_RIGHT, WM_SYSKEYDOWN, 0},
        StepWay{"AltDownStepsBack", {}, VK_DOWN, WM_SYSKEYDOWN, 0},
        StepWay{"APlainLeftStepsForward", {}, VK_LEFT, WM_KEYDOWN, 2},
        StepWay{"APlainDownStepsBack", {}, VK_DOWN, WM_KEYDOWN, 0},
        StepWay{"APlainLetterDoesNothing", {}, 'A', WM_KEYDOWN, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(PreviewWndTest, ThePreviewWindowTakesNoDoubleClicks) {
    CThumbnailView* view = OpenWithPictures({Picture("p.bmp", 30, 20, PositionColour)});
    CPreviewWnd* preview = DoubleClick(view, 0);
    ASSERT_NE(preview, nullptr);
    // Without CS_DBLCLKS the second press of a quick pair arrives as an ordinary WM_LBUTTONDOWN,
    // so it counts as a step of its own.
    EXPECT_FALSE(GetClassLongPtr(preview->GetSafeHwnd(), GCL_STYLE) & CS_DBLCLKS);
}

TEST_F(PreviewWndTest, AFileThatCannotBeDecodedClosesThePreview) {
    const std::string broken = dir.Path() + "/broken.jpg";
    {
        // The inner block closes the stream, so the text is on disk before the program tries to
        // decode the file.
        std::ofstream out(broken, std::ios::binary);
        out << "not a picture";
    }
    const std::string good = Picture("good.bmp", 40, 30, PositionColour);
    CThumbnailView* view = OpenWithPictures({good, broken});
    CPreviewWnd* preview = DoubleClick(view, 0);
    ASSERT_NE(preview, nullptr);
    // Stepping onto the broken file closes the preview through the owner.
    preview->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    preview->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    DrainMessages();
    EXPECT_EQ(view->GetPreview(), nullptr);
    EXPECT_TRUE(frame->IsWindowEnabled());
    // Opened on it directly, the preview closes as well.
    EXPECT_EQ(view->GetSelectedIndex(), 1);
    // The returned pointer is ignored, since the preview may be closing already; the state after
    // the queue is drained is what counts.
    DoubleClick(view, 1);
    DrainMessages();
    EXPECT_EQ(view->GetPreview(), nullptr);
    EXPECT_TRUE(frame->IsWindowEnabled());
}

} // namespace
} // namespace uitest

// A started program with photos whose resized files are real pictures, for
// the preview window and the thumbnail view that opens it.
#pragma once

#include "TestImages.h"
#include "UiTestSupport.h"

#include "photo/IK5Library.h"
#include "ui/common/ImageDrawing.h"
#include "ui/preview/PreviewWnd.h"

#include <string>

namespace uitest {

class PreviewFixture : public UiWindowTest {
protected:
    void SetUp() override {
        UiWindowTest::SetUp();
        static const bool loaded = LoadIK5Library() && ConnectImageDrawing();
        ASSERT_TRUE(loaded) << "the imaging libraries beside the test program";
    }

    // A picture file in the test folder.
    std::string Picture(const char* name, int width, int height,
                        const std::function<Rgb(int, int)>& pixel) {
        const std::string path = dir.Path() + "/" + name;
        EXPECT_TRUE(WriteBmp(path, width, height, pixel));
        return path;
    }

    // Opens the program with one photo per picture, in a 750-pixel-wide view
    // (three cells a row).
    CThumbnailView* OpenWithPictures(const std::vector<std::string>& pictures) {
        Open();
        std::vector<CPhotoItem*> items;
        for (size_t i = 0; i < pictures.size(); ++i) {
            CPhotoItem* item =
                MakeItem(("photo" + std::to_string(i) + ".jpg").c_str(), 200, 133, 1000);
            item->Resized.Path = pictures[i].c_str();
            items.push_back(item);
        }
        AddItems(items);
        CThumbnailView* view = SingleView();
        view->MoveWindow(0, 0, 750, 600);
        return view;
    }

    // Selects item index with a press, as the first press of a double-click
    // does, and double-clicks it.
    CPreviewWnd* DoubleClick(CThumbnailView* view, int index) {
        const CRect cell = view->GetItemCellRect(index);
        CPoint at = cell.CenterPoint();
        at -= view->GetScrollPosition();
        CPoint screen = at;
        view->ClientToScreen(&screen);
        SetCursorPos(screen.x, screen.y);
        view->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view->GetSafeHwnd()),
                          MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        const LPARAM point = MAKELPARAM(at.x, at.y);
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, point);
        view->SendMessage(WM_LBUTTONUP, 0, point);
        view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, point);
        view->SendMessage(WM_LBUTTONUP, 0, point);
        return view->GetPreview();
    }

    static COLORREF PixelOf(CWnd* window, int x, int y) {
        CClientDC dc(window);
        return dc.GetPixel(x, y) & 0xFFFFFF;
    }
    static COLORREF Colour(Rgb c) { return RGB(c.r, c.g, c.b); }
    static std::string TitleOf(CWnd* window) {
        CString title;
        window->GetWindowText(title);
        return title.GetString();
    }
};

} // namespace uitest

// CPreviewWnd: a separate, resizable pop-up that shows one resized photo at
// its own pixel size, centred on a dark background, with the file's path as
// its title. It keeps no list of photos: every step and the close request are
// posted to its owner, the thumbnail view, which chooses the next file or
// closes and deletes the window. The left button and the Right and Down keys
// (with Alt) step back, the right button and the Left and Up keys forward.
#pragma once

#include "IK5.h"
#include "Wnd.h"

class CPreviewWnd : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    CPreviewWnd() = default;
    ~CPreviewWnd() override;
    CPreviewWnd(const CPreviewWnd&) = delete;
    CPreviewWnd& operator=(const CPreviewWnd&) = delete;

    // Creates the window owned by pOwner at rect (screen coordinates), maximized
    // when asked; the owner receives the preview's requests.
    BOOL CreatePreview(CWnd* pOwner, const RECT& rect, bool maximized);
    // Loads and shows a file under the wait cursor; a file that cannot be
    // decoded asks the owner to close the preview.
    void ShowFile(const char* path);

    bool HasImage() const { return m_image != 0; }
    SIZE GetImageSize() const { return SIZE{m_imageInfo.Width, m_imageInfo.Height}; }
    // Where the image is drawn in a client area of the given size: centred, and
    // cut evenly on both sides when it is larger.
    static RECT ImageRect(SIZE client, SIZE image);
    // A placement rectangle moved and cut so that it lies in the work area
    // (a remembered or default size larger than this screen).
    static RECT FitWorkArea(const RECT& rect);
    // The placement the window had when it was destroyed; false while it lives
    // (or never was). The owner reads it when the window went before it could
    // ask, as owned windows go first when their owner is destroyed.
    bool GetFinalPlacement(WINDOWPLACEMENT& placement) const;

protected:
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
    void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnDestroy();

private:
    void PostToOwner(UINT message) const;
    // Esc closes, the arrows step; false for any other key.
    bool HandleKey(UINT key) const;
    void ReleaseImage();

    IK5HANDLE m_image = 0;
    IK5IMAGEINFO m_imageInfo{};
    WINDOWPLACEMENT m_finalPlacement{};
    bool m_hasFinalPlacement = false;
};

#include "ui/preview/PreviewWnd.h"

#include "MessageMapEntries.h"
#include "WaitCursor.h"
#include "WinApp.h"
#include "photo/IK5Library.h"
#include "res/Resource.h"
#include "ui/common/UiMessages.h"

#include <algorithm>

namespace {
constexpr int kImageOutMode = 1;
} // namespace

MESSAGE_MAP(CPreviewWnd, CWnd){
    On::Paint<&CPreviewWnd::OnPaint>(),
    On::LButtonDown<&CPreviewWnd::OnLButtonDown>(),
    On::RButtonDown<&CPreviewWnd::OnRButtonDown>(),
    On::LButtonUp<&CPreviewWnd::OnLButtonUp>(),
    On::RButtonUp<&CPreviewWnd::OnRButtonUp>(),
    On::Message<&CPreviewWnd::OnSysCommand>(WM_SYSCOMMAND),
    On::SysKeyDown<&CPreviewWnd::OnSysKeyDown>(),
    On::KeyDown<&CPreviewWnd::OnKeyDown>(),
    On::Destroy<&CPreviewWnd::OnDestroy>(),
};

CPreviewWnd::~CPreviewWnd() {
    ReleaseImage();
}

void CPreviewWnd::ReleaseImage() {
    if (m_image)
        IK5FreeMemory(m_image);
    m_image = 0;
    m_imageInfo = IK5IMAGEINFO{};
}

BOOL CPreviewWnd::CreatePreview(CWnd* pOwner, const RECT& rect, bool maximized) {
    SetOwner(pOwner);
    // No double-click style: a quick second press is a second step.
    LPCTSTR windowClass =
        AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW),
                            reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_WINDOWTEXT + 1)),
                            LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME)));
    DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
    if (maximized)
        style |= WS_MAXIMIZE;
    return CreateEx(0, windowClass, "", style, FitWorkArea(rect), pOwner, 0);
}

RECT CPreviewWnd::FitWorkArea(const RECT& rect) {
    RECT work{};
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0) || work.right <= work.left ||
        work.bottom <= work.top)
        return rect;
    // Room for a caption and sizing borders drawn around the rectangle, as a
    // window manager draws them outside it.
    work.right -= 2 * GetSystemMetrics(SM_CXFRAME);
    work.bottom -= GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
    const LONG width = std::max(LONG{1}, std::min(rect.right - rect.left, work.right - work.left));
    const LONG height = std::max(LONG{1}, std::min(rect.bottom - rect.top, work.bottom - work.top));
    const LONG left = std::max(work.left, std::min(rect.left, work.right - width));
    const LONG top = std::max(work.top, std::min(rect.top, work.bottom - height));
    return RECT{left, top, left + width, top + height};
}

void CPreviewWnd::ShowFile(const char* path) {
    CWaitCursor wait;
    ReleaseImage();
    m_image = IK5FileLoad(path, 0, nullptr, 0, 0, 0);
    if (!m_image || !IK5GetImageType(m_image, &m_imageInfo)) {
        ReleaseImage();
        Invalidate(TRUE);
        PostToOwner(WM_PREVIEW_CLOSE);
        return;
    }
    SetWindowText(path);
    Invalidate(TRUE);
    // Paint now, under the wait cursor: the pixels of a photo are decoded when
    // first drawn, and a file that fails there closes the preview at once.
    UpdateWindow();
}

RECT CPreviewWnd::ImageRect(SIZE client, SIZE image) {
    const int left = (client.cx - image.cx) / 2;
    const int top = (client.cy - image.cy) / 2;
    return RECT{left, top, left + image.cx, top + image.cy};
}

void CPreviewWnd::OnPaint() {
    CPaintDC dc(this);
    if (!m_image)
        return;
    CRect client;
    GetClientRect(&client);
    const RECT destination = ImageRect(SIZE{client.Width(), client.Height()}, GetImageSize());
    if (!IK5ImageOut(dc, m_image, &destination, kImageOutMode)) {
        // The file's pixels could not be decoded.
        ReleaseImage();
        PostToOwner(WM_PREVIEW_CLOSE);
    }
}

void CPreviewWnd::OnLButtonDown(UINT, CPoint) {
    SetCapture();
    Default();
}

void CPreviewWnd::OnRButtonDown(UINT, CPoint) {
    SetCapture();
    Default();
}

// A release steps only when the press began here: the capture says so, also
// when the mouse has left the window meanwhile.
void CPreviewWnd::OnLButtonUp(UINT, CPoint) {
    if (::GetCapture() == m_hWnd)
        PostToOwner(WM_PREVIEW_PREV);
    ReleaseCapture();
    Default();
}

void CPreviewWnd::OnRButtonUp(UINT, CPoint) {
    if (::GetCapture() == m_hWnd)
        PostToOwner(WM_PREVIEW_NEXT);
    ReleaseCapture();
    Default();
}

LRESULT CPreviewWnd::OnSysCommand(WPARAM wParam, LPARAM) {
    // The close box and Alt+F4 do not close the window: the owner does, so that
    // it can remember the placement and enable the main window again.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        PostToOwner(WM_PREVIEW_CLOSE);
        return 0;
    }
    return Default();
}

bool CPreviewWnd::HandleKey(UINT key) const {
    switch (key) {
    case VK_ESCAPE:
        PostToOwner(WM_PREVIEW_CLOSE);
        return true;
    case VK_LEFT:
    case VK_UP:
        PostToOwner(WM_PREVIEW_NEXT);
        return true;
    case VK_RIGHT:
    case VK_DOWN:
        PostToOwner(WM_PREVIEW_PREV);
        return true;
    default:
        return false;
    }
}

// The keys come as system keys while the window has no focus; once the
// window manager has given it the focus they are ordinary key presses.
void CPreviewWnd::OnSysKeyDown(UINT nChar, UINT, UINT) {
    if (!HandleKey(nChar))
        Default();
}

void CPreviewWnd::OnKeyDown(UINT nChar, UINT, UINT) {
    if (!HandleKey(nChar))
        Default();
}

void CPreviewWnd::OnDestroy() {
    m_finalPlacement = WINDOWPLACEMENT{};
    m_finalPlacement.length = sizeof m_finalPlacement;
    m_hasFinalPlacement = GetWindowPlacement(&m_finalPlacement) != FALSE;
    Default();
}

bool CPreviewWnd::GetFinalPlacement(WINDOWPLACEMENT& placement) const {
    if (!m_hasFinalPlacement)
        return false;
    placement = m_finalPlacement;
    return true;
}

void CPreviewWnd::PostToOwner(UINT message) const {
    if (const CWnd* owner = GetOwner())
        ::PostMessage(owner->GetSafeHwnd(), message, 0, 0);
}

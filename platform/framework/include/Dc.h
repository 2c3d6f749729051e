// CDC: a device context with the drawing calls as members; CPaintDC,
// CClientDC and CWindowDC acquire and release the window's contexts.
#pragma once

#include "Gdi.h"

class CWnd;

// The inline members pass m_hDC on to the GDI call they wrap, so GDI's own results and failure
// values reach the caller. Pointers to wrapper objects must not be null, except where a member
// tests for it.
class CDC {
public:
    HDC m_hDC = nullptr;

    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC h);
    HDC Detach();
    // A memory context; deleted with the object.
    BOOL CreateCompatibleDC(CDC* pDC) {
        // A null pDC asks for a context compatible with the screen. A new memory context holds a
        // bitmap of one pixel, so select a real one before drawing.
        return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr));
    }
    BOOL DeleteDC();
    // A wrapper for a context the caller does not own; valid until the next idle time.
    static CDC* FromHandle(HDC h);
    static void DeleteTempMap();

    // Keep the result for RestoreDC, which also accepts -1 for the latest save. Restoring an older
    // state discards the ones saved after it.
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

    // Returns the object selected before, so that it can be selected back. Stock objects need no
    // deletion.
    CGdiObject* SelectStockObject(int index) {
        return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
    }
    // As with the brush, font and bitmap overloads, the result is the object selected before.
    // Select it back before the new one is destroyed, because a GDI object must not be deleted
    // while a context uses it.
    CPen* SelectObject(CPen* p) {
        return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, p->m_hObject)));
    }
    CBrush* SelectObject(CBrush* p) {
        return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, p->m_hObject)));
    }
    CFont* SelectObject(CFont* p) {
        return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, p->m_hObject)));
    }
    CBitmap* SelectObject(CBitmap* p) {
        return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, p->m_hObject)));
    }
    // For a region GDI answers with a complexity code such as SIMPLEREGION, not with the previous
    // object, so the result is cast to a number instead of being wrapped. The context uses a copy
    // of the region.
    int SelectObject(CRgn* p) {
        return static_cast<int>(reinterpret_cast<INT_PTR>(::SelectObject(m_hDC, p->m_hObject)));
    }
    HGDIOBJ SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }
    CFont* GetCurrentFont() const {
        return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
    }

    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
    int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
    // Returns the origin in force before, so passing that back undoes the change.
    CPoint SetViewportOrg(int x, int y) {
        CPoint old;
        ::SetViewportOrgEx(m_hDC, x, y, &old);
        return old;
    }
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const {
        CPoint p;
        ::GetViewportOrgEx(m_hDC, &p);
        return p;
    }
    // The shift is relative: from (10, 5) an offset of (3, -2) leads to (13, 3) and returns (10,
    // 5).
    CPoint OffsetViewportOrg(int dx, int dy) {
        CPoint old;
        ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
        return old;
    }
    void LPtoDP(LPPOINT points, int count = 1) const { ::LPtoDP(m_hDC, points, count); }
    void DPtoLP(LPPOINT points, int count = 1) const { ::DPtoLP(m_hDC, points, count); }
    // A RECT has the layout of two POINTs, left-top and right-bottom, so it is converted in place
    // as two points.
    void LPtoDP(LPRECT rect) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2); }
    void DPtoLP(LPRECT rect) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2); }

    BOOL TextOut(int x, int y, LPCSTR text, int count) {
        return ::TextOut(m_hDC, x, y, text, count);
    }
    BOOL TextOut(int x, int y, LPCSTR text);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                    const INT* dx) {
        return ::ExtTextOut(m_hDC, x, y, options, rect, text, count, dx);
    }
    // A count of -1 means the text ends at its terminator. With DT_CALCRECT nothing is drawn and
    // rect is resized to fit the text.
    int DrawText(LPCSTR text, int count, LPRECT rect, UINT format) {
        return ::DrawText(m_hDC, text, count, rect, format);
    }
    // Measures with the font selected at the moment, so select the drawing font first.
    CSize GetTextExtent(LPCSTR text, int count) const {
        CSize s;
        ::GetTextExtentPoint32(m_hDC, text, count, &s);
        return s;
    }
    CSize GetTextExtent(LPCSTR text) const;
    BOOL GetTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(m_hDC, tm); }
    // widths needs room for last - first + 1 values: 'A' to 'Z' fills 26.
    BOOL GetCharWidth(UINT first, UINT last, LPINT widths) const {
        return ::GetCharWidth(m_hDC, first, last, widths);
    }

    CPoint MoveTo(int x, int y) {
        CPoint old;
        ::MoveToEx(m_hDC, x, y, &old);
        return old;
    }
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    // The end point itself is not drawn but becomes the current position, so chained calls join
    // up.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
    // Unlike Polyline, this closes the figure and fills it with the current brush.
    BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT rect) {
        return ::Rectangle(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
    }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    // The right and bottom edges are left out: a rectangle from 0 to 10 fills pixels 0 to 9.
    void FillRect(LPCRECT rect, CBrush* pBrush) { ::FillRect(m_hDC, rect, *pBrush); }
    void FrameRect(LPCRECT rect, CBrush* pBrush) { ::FrameRect(m_hDC, rect, *pBrush); }
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags) {
        return ::DrawEdge(m_hDC, rect, edge, flags);
    }
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
    BOOL DrawIcon(POINT p, HICON icon) { return ::DrawIcon(m_hDC, p.x, p.y, icon); }
    // Drawn by inverting pixels, so a second call with the same rectangle removes it.
    void DrawFocusRect(LPCRECT rect) { ::DrawFocusRect(m_hDC, rect); }
    // A null pSrc suits raster operations that read no source, such as BLACKNESS.
    BOOL BitBlt(int x, int y, int w, int h, CDC* pSrc, int xSrc, int ySrc, DWORD rop) {
        return ::BitBlt(m_hDC, x, y, w, h, pSrc ? pSrc->m_hDC : nullptr, xSrc, ySrc, rop);
    }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }

    // A null region removes the clipping altogether.
    int SelectClipRgn(CRgn* pRgn) {
        return ::SelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr);
    }
    // Combines the region with the present clipping as mode says; a null region is accepted only
    // with RGN_COPY.
    int SelectClipRgn(CRgn* pRgn, int mode) {
        return ::ExtSelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr, mode);
    }
    int IntersectClipRect(LPCRECT r) {
        return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom);
    }
    int ExcludeClipRect(LPCRECT r) {
        return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom);
    }
    int GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }
    BOOL RectVisible(LPCRECT rect) const { return ::RectVisible(m_hDC, rect); }
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    // The paint data that belongs to this context; its rcPaint member gives the area to redraw.
    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd;
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    // Releasing a window's context takes the window as well as the context, so the handle is kept
    // here.
    HWND m_hWnd;
};

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};

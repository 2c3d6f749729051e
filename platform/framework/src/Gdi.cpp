/*
 * Implements the wrappers for GDI objects and device contexts, and the maps of temporary wrappers
 * for handles owned elsewhere. Ownership follows the stored handle: a wrapper that still holds one
 * may delete it, and Detach gives it up. Temporary wrappers are therefore detached before they are
 * destroyed, and the window DC classes release their handle before the CDC destructor runs.
 */
#include "Dc.h"
#include "Wnd.h"

#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

// Wrappers made for handles the caller does not own, one per handle and wrapper
// class; they never delete the handles and live until the application's idle time.
struct TempKey {
    HGDIOBJ handle;
    const std::type_info* type;
    // Compares the type_info objects and not their addresses, since one type may have more than
    // one type_info object.
    bool operator==(const TempKey& o) const { return handle == o.handle && *type == *o.type; }
};
struct TempKeyHash {
    size_t operator()(const TempKey& k) const {
        return std::hash<const void*>()(k.handle) ^ (k.type->hash_code() << 1);
    }
};
std::unordered_map<TempKey, CGdiObject*, TempKeyHash>& TempObjects() {
    static std::unordered_map<TempKey, CGdiObject*, TempKeyHash> map;
    return map;
}
std::unordered_map<HDC, std::unique_ptr<CDC>>& TempDCs() {
    static std::unordered_map<HDC, std::unique_ptr<CDC>> map;
    return map;
}

// Multiplies in 64 bits and rounds to the nearest integer, halves away from zero. For 100 * 96 /
// 720 it computes (9600 + 360) / 720 = 13. Expects a positive c.
int MulDivRound(int a, int b, int c) {
    long long v = static_cast<long long>(a) * b;
    return static_cast<int>((v + (v >= 0 ? c / 2 : -c / 2)) / c);
}

} // namespace

BOOL CGdiObject::Attach(HGDIOBJ h) {
    if (h == nullptr)
        return FALSE;
    m_hObject = h;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (m_hObject == nullptr)
        return FALSE;
    // Detaching first leaves the wrapper empty even if the system call fails, so the handle cannot
    // be deleted twice.
    return ::DeleteObject(Detach());
}

// Returns a reference to the map entry, which is null when newly made. The caller must fill it,
// because DeleteTempMap dereferences each entry.
CGdiObject*& CGdiObject::TempSlot(HGDIOBJ h, const std::type_info& type) {
    return TempObjects()[TempKey{h, &type}];
}

void CGdiObject::DeleteTempMap() {
    for (auto& [key, obj] : TempObjects()) {
        obj->Detach();
        delete obj;
    }
    TempObjects().clear();
}

BOOL CFont::CreatePointFont(int pointSizeTenths, LPCSTR faceName, CDC* pDC) {
    HDC dc = pDC ? pDC->m_hDC : ::GetDC(nullptr);
    LOGFONT lf{};
    // The size is in tenths of a point and an inch has 720 of them, so 100 at 96 dpi gives 13
    // pixels. The minus sign asks for character height without internal leading.
    lf.lfHeight = -MulDivRound(pointSizeTenths, ::GetDeviceCaps(dc, LOGPIXELSY), 720);
    lf.lfCharSet = DEFAULT_CHARSET;
    // The structure is zeroed and one byte is held back, so a longer face name is cut but stays
    // terminated.
    std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    if (pDC == nullptr)
        ::ReleaseDC(nullptr, dc);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int width, int height) {
    return Attach(::CreateCompatibleBitmap(pDC->m_hDC, width, height));
}

// Calls DeleteDC, which suits only DCs that were created; a borrowed one must be detached before
// this runs.
CDC::~CDC() {
    if (m_hDC != nullptr)
        ::DeleteDC(Detach());
}

BOOL CDC::Attach(HDC h) {
    if (h == nullptr)
        return FALSE;
    m_hDC = h;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC() {
    if (m_hDC == nullptr)
        return FALSE;
    return ::DeleteDC(Detach());
}

// Repeated calls with one handle give the same wrapper until DeleteTempMap runs, so the pointer
// must not be kept beyond that.
CDC* CDC::FromHandle(HDC h) {
    if (h == nullptr)
        return nullptr;
    auto& map = TempDCs();
    auto it = map.find(h);
    if (it != map.end())
        return it->second.get();
    auto dc = std::make_unique<CDC>();
    dc->m_hDC = h;
    return map.emplace(h, std::move(dc)).first->second.get();
}

void CDC::DeleteTempMap() {
    // Without this, clearing the map would run the CDC destructor and delete DCs that belong to
    // others.
    for (auto& [h, dc] : TempDCs())
        dc->Detach();
    TempDCs().clear();
}

BOOL CDC::TextOut(int x, int y, LPCSTR text) {
    return ::TextOut(m_hDC, x, y, text, static_cast<int>(std::strlen(text)));
}

CSize CDC::GetTextExtent(LPCSTR text) const {
    return GetTextExtent(text, static_cast<int>(std::strlen(text)));
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(m_hDC, rect, brush);
    ::DeleteObject(brush);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    CRect r(x, y, x + cx, y + cy);
    FillSolidRect(&r, color);
}

// Draws a one-pixel frame inside the rectangle. In a 10 by 10 box the top and left lines cover 0
// to 8, and the right and bottom lines cover all of column 9 and row 9, so the top-right and
// bottom-left corners take the bottomRight colour.
void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
    int x = rect->left, y = rect->top, cx = rect->right - rect->left, cy = rect->bottom - rect->top;
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) {
    Attach(::BeginPaint(m_hWnd, &m_ps));
}
CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
    // EndPaint has already given the DC back, so the base destructor must find no handle.
    Detach();
}

// A null window gives the DC of the whole screen.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    Attach(::GetDC(m_hWnd));
}
CClientDC::~CClientDC() {
    ::ReleaseDC(m_hWnd, Detach());
}

// Covers the whole window, including title bar and borders, where CClientDC covers the client
// area.
CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    Attach(::GetWindowDC(m_hWnd));
}
CWindowDC::~CWindowDC() {
    ::ReleaseDC(m_hWnd, Detach());
}

// Drawing objects as owning wrappers of GDI handles: CGdiObject and its pen,
// brush, font, bitmap and region kinds. An object deletes its handle when it
// is destroyed unless the handle was detached.
#pragma once

#include "Geometry.h"

#include <typeinfo>

// Wraps GDI handles in non-copyable objects tied to the handle's lifetime. The derived kinds add
// creation calls that hand the new handle to Attach, and a conversion operator that lets the
// object stand where the raw handle is expected. FromHandle goes the other way, from a raw handle
// to a temporary wrapper, through FromHandleAs and a slot looked up by handle and wrapper type.
class CGdiObject {
public:
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    // Two wrappers of one handle would both delete it, so copying is ruled out.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    // Virtual because wrappers created as CPen, CFont and so on are also held as plain CGdiObject
    // pointers in the temporary slots.
    virtual ~CGdiObject() { DeleteObject(); }

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ h);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // The :: is needed because this member hides the global function of the same name.
    int GetObject(int size, LPVOID buffer) const { return ::GetObject(m_hObject, size, buffer); }
    BOOL CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

    // A wrapper for a handle the caller does not own; valid until the next idle time.
    static CGdiObject* FromHandle(HGDIOBJ h) { return FromHandleAs<CGdiObject>(h); }
    // The same as an object of the wrapper class T.
    template <class T> static T* FromHandleAs(HGDIOBJ h) {
        // A null handle gives a null wrapper and takes up no slot.
        if (h == nullptr)
            return nullptr;
        // A reference, so the assignment below stores the new wrapper in the slot itself. With the
        // type in the key, one handle asked for as CGdiObject and later as CPen gets two separate
        // wrappers.
        CGdiObject*& slot = TempSlot(h, typeid(T));
        if (slot == nullptr) {
            T* wrapper = new T;
            wrapper->m_hObject = h;
            slot = wrapper;
        }
        // The downcast holds because the slot was looked up with typeid(T) and is filled above
        // with a T.
        return static_cast<T*>(slot);
    }
    static void DeleteTempMap();

private:
    static CGdiObject*& TempSlot(HGDIOBJ h, const std::type_info& type);
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // The result of CreatePen is dropped here; a caller that must know about failure
    // default-constructs the pen and calls CreatePen itself.
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color) {
        return Attach(::CreatePen(style, width, color));
    }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN h) { return FromHandleAs<CPen>(h); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    BOOL CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH h) { return FromHandleAs<CBrush>(h); }
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONT* lf) { return Attach(::CreateFontIndirect(lf)); }
    BOOL CreatePointFont(int pointSizeTenths, LPCSTR faceName, class CDC* pDC = nullptr);
    int GetLogFont(LOGFONT* lf) const { return GetObject(sizeof(LOGFONT), lf); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT h) { return FromHandleAs<CFont>(h); }
};

class CBitmap : public CGdiObject {
public:
    BOOL LoadBitmap(UINT id) {
        // The null module name means the running executable, so the id is looked up in the
        // program's own resources.
        return Attach(::LoadBitmap(GetModuleHandle(nullptr), MAKEINTRESOURCE(id)));
    }
    BOOL CreateCompatibleBitmap(class CDC* pDC, int width, int height);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
        return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
    }
    int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP h) { return FromHandleAs<CBitmap>(h); }
};

class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
    BOOL CreateRectRgnIndirect(LPCRECT rect) { return Attach(::CreateRectRgnIndirect(rect)); }
    // This object must already hold a region, since CombineRgn overwrites an existing one and
    // creates none. a must not be null; b may be, for RGN_COPY, which reads a alone.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode) {
        return ::CombineRgn(*this, *a, b ? static_cast<HRGN>(b->m_hObject) : nullptr, mode);
    }
    // Reshapes the region already held; the handle stays the same.
    BOOL SetRectRgn(int l, int t, int r, int b) { return ::SetRectRgn(*this, l, t, r, b); }
    BOOL SetRectRgn(LPCRECT rect) {
        return ::SetRectRgn(*this, rect->left, rect->top, rect->right, rect->bottom);
    }
    BOOL PtInRegion(POINT p) const { return ::PtInRegion(*this, p.x, p.y); }
    int GetRgnBox(LPRECT rect) const { return ::GetRgnBox(*this, rect); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN h) { return FromHandleAs<CRgn>(h); }
};

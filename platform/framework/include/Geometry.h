// CPoint, CSize and CRect: the Win32 POINT, SIZE and RECT with the usual
// arithmetic. They are the records themselves, so they pass wherever a
// POINT*, SIZE* or RECT* is expected.
#pragma once

#include "FrameworkApi.h"

// Derives value types from the Win32 records, adding neither data members nor virtual functions,
// so each object keeps the layout of its record. The operators + and - return new values, while
// Offset, OffsetRect, InflateRect and their like change the object in place. A rectangle includes
// its left and top edges but not its right and bottom ones. Intersection and union treat a
// rectangle with crossed edges as empty, so one that may be reversed, such as a dragged one, goes
// through NormalizeRect first.
class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int x, int y) : SIZE{x, y} {}
    // Implicit, so that a plain SIZE can be passed where a CSize is wanted.
    CSize(SIZE s) : SIZE(s) {}
    bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
    CSize operator+(SIZE o) const { return {cx + o.cx, cy + o.cy}; }
    CSize operator-(SIZE o) const { return {cx - o.cx, cy - o.cy}; }
};

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x, int y) : POINT{x, y} {}
    CPoint(POINT p) : POINT(p) {}
    // From a packed mouse position (signed words).
    explicit CPoint(LPARAM packed) : POINT{GET_X_LPARAM(packed), GET_Y_LPARAM(packed)} {}
    void Offset(int dx, int dy) { x += dx, y += dy; }
    void Offset(POINT p) { x += p.x, y += p.y; }
    bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
    CPoint operator+(SIZE s) const { return {x + s.cx, y + s.cy}; }
    CPoint operator-(SIZE s) const { return {x - s.cx, y - s.cy}; }
    CPoint operator+(POINT p) const { return {x + p.x, y + p.y}; }
    // The difference of two points is an extent, hence a CSize: (30, 50) - (10, 20) gives 20 by
    // 30.
    CSize operator-(POINT p) const { return {x - p.x, y - p.y}; }
    CPoint& operator+=(SIZE s) {
        x += s.cx, y += s.cy;
        return *this;
    }
    CPoint& operator-=(SIZE s) {
        x -= s.cx, y -= s.cy;
        return *this;
    }
    CPoint& operator+=(POINT p) {
        x += p.x, y += p.y;
        return *this;
    }
    CPoint& operator-=(POINT p) {
        x -= p.x, y -= p.y;
        return *this;
    }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    CRect(LPCRECT r) : RECT(*r) {}
    // Corner (10, 20) with size 30 by 40 gives {10, 20, 40, 60}.
    CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
    CRect(POINT topLeft, POINT bottomRight)
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return {Width(), Height()}; }
    CPoint TopLeft() const { return {left, top}; }
    CPoint BottomRight() const { return {right, bottom}; }
    // Integer division drops the half: edges 0 and 5 give 2.
    CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    // Crossed edges count as empty too, not just zero width or height.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Stricter than IsRectEmpty: {5, 5, 5, 5} is empty but not null.
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // With edges 0 and 10, position 9 is inside and 10 is not, so two adjoining rectangles do not
    // both claim a point.
    bool PtInRect(POINT p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }

    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // Moves the edges together, so the size is kept: {10, 10, 30, 20} moved to (0, 0) becomes {0,
    // 0, 20, 10}.
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }
    // Each side moves, so the width grows by twice dx: {10, 10, 20, 20} inflated by 2, 2 is {8, 8,
    // 22, 22}.
    void InflateRect(int dx, int dy) { left -= dx, right += dx, top -= dy, bottom += dy; }
    void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
    // Nothing stops at zero size: edges 0 and 4 deflated by 3 become 3 and 1, a width of -2, which
    // IsRectEmpty reports as empty.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void NormalizeRect();
    bool IntersectRect(LPCRECT a, LPCRECT b);
    bool UnionRect(LPCRECT a, LPCRECT b);

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    bool operator==(const RECT& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    CRect operator+(POINT p) const { return {left + p.x, top + p.y, right + p.x, bottom + p.y}; }
    CRect operator-(POINT p) const { return {left - p.x, top - p.y, right - p.x, bottom - p.y}; }
    CRect operator&(const RECT& o) const {
        CRect r;
        r.IntersectRect(this, &o);
        return r;
    }
    CRect operator|(const RECT& o) const {
        CRect r;
        r.UnionRect(this, &o);
        return r;
    }
};

// Each axis is swapped on its own: {30, 10, 10, 20} becomes {10, 10, 30, 20}.
inline void CRect::NormalizeRect() {
    if (left > right) {
        LONG t = left;
        left = right;
        right = t;
    }
    if (top > bottom) {
        LONG t = top;
        top = bottom;
        bottom = t;
    }
}

inline bool CRect::IntersectRect(LPCRECT a, LPCRECT b) {
    // The larger of the left and top edges, the smaller of the right and bottom ones: {0, 0, 10,
    // 10} with {5, 5, 20, 20} gives {5, 5, 10, 10}. Built in a local, as a or b may point to this
    // object.
    CRect r(a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
            a->right < b->right ? a->right : b->right,
            a->bottom < b->bottom ? a->bottom : b->bottom);
    // Rectangles that miss each other leave crossed edges, such as left 20 and right 10; the
    // result is then set to all zeros.
    if (r.IsRectEmpty())
        r.SetRectEmpty();
    *this = r;
    return !IsRectEmpty();
}

inline bool CRect::UnionRect(LPCRECT a, LPCRECT b) {
    // Copied first, because a or b may be the object that is being overwritten.
    CRect ra(a), rb(b);
    // An empty operand is left out; otherwise {0, 0, 0, 0} would stretch the union to the origin.
    if (ra.IsRectEmpty())
        *this = rb;
    else if (rb.IsRectEmpty())
        *this = ra;
    else
        SetRect(ra.left < rb.left ? ra.left : rb.left, ra.top < rb.top ? ra.top : rb.top,
                ra.right > rb.right ? ra.right : rb.right,
                ra.bottom > rb.bottom ? ra.bottom : rb.bottom);
    // False only when both operands were empty.
    return !IsRectEmpty();
}

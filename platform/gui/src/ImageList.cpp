// Image lists: equal-sized images with masks, added from bitmap strips or icons
// and drawn masked at their natural size.
#include "GdiInternal.h"

namespace gui {
namespace {

// Keeps image lists in one process-wide map from handle to ImageList and lets callers add,
// replace, remove and draw their images. A handle is only a key from NewHandleValue, so each
// public function first looks it up and fails on an unknown one. Masks are not stored: adding a
// bitmap turns masked pixels transparent and makes the others fully opaque, and drawing relies on
// that alpha alone.
struct ImageList {
    int cx = 16, cy = 16;
    UINT flags = 0;
    std::vector<QImage> images; // ARGB32, transparent where masked
    COLORREF background = CLR_NONE;
};

std::unordered_map<HIMAGELIST, ImageList>& Lists() {
    static std::unordered_map<HIMAGELIST, ImageList> lists;
    return lists;
}

// The pointer stays valid while other lists are added, since unordered_map does not move its
// elements, but not after ImageList_Destroy of this list.
ImageList* L(HIMAGELIST h) {
    auto it = Lists().find(h);
    return it == Lists().end() ? nullptr : &it->second;
}

} // namespace
} // namespace gui

using namespace gui;

// The last two arguments are ignored, because the image vector grows as needed.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
    if (cx <= 0 || cy <= 0)
        return nullptr;
    HIMAGELIST h = reinterpret_cast<HIMAGELIST>(NewHandleValue());
    ImageList& l = Lists()[h];
    l.cx = cx;
    l.cy = cy;
    l.flags = flags;
    return h;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    return Lists().erase(list) ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
    ImageList* l = L(list);
    return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    ImageList* l = L(list);
    if (!l)
        return FALSE;
    if (cx)
        *cx = l->cx;
    if (cy)
        *cy = l->cy;
    return TRUE;
}

// Cuts the bitmap into pieces cx wide and returns the index of the first one added, or -1 if none
// fits. A width of 50 with cx 16 gives pieces at 0, 16 and 32; the last 2 columns are dropped. The
// masked callback gets bitmap coordinates, not piece coordinates.
static int AddStrips(ImageList* l, const QImage& image,
                     const std::function<bool(int, int)>& masked) {
    int first = static_cast<int>(l->images.size());
    for (int x0 = 0; x0 + l->cx <= image.width(); x0 += l->cx) {
        QImage img(l->cx, l->cy, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        // Rows beyond cy are ignored, and rows that a shorter bitmap lacks stay transparent.
        for (int y = 0; y < std::min(l->cy, image.height()); ++y)
            for (int x = 0; x < l->cx; ++x)
                if (!masked(x0 + x, y))
                    img.setPixel(x, y, image.pixel(x0 + x, y) | 0xFF000000);
        l->images.push_back(img);
    }
    return static_cast<int>(l->images.size()) > first ? first : -1;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    ImageList* l = L(list);
    QImage* img = BitmapImage(image);
    if (!l || !img)
        return -1;
    // Without ILC_MASK the mask is ignored and every pixel becomes opaque. With it, any mask
    // colour but black means transparent, and pixels outside a smaller mask count as unmasked.
    QImage* m = (l->flags & ILC_MASK) ? BitmapImage(mask) : nullptr;
    return AddStrips(l, *img, [m](int x, int y) {
        return m && x < m->width() && y < m->height() && (m->pixel(x, y) & 0xFFFFFF) != 0;
    });
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor) {
    ImageList* l = L(list);
    QImage* img = BitmapImage(image);
    if (!l || !img)
        return -1;
    // COLORREF holds red in the low byte and QRgb holds it in the third, so 0x0000FF becomes the
    // key 0xFF0000. Alpha is cleared on both sides of the comparison.
    QRgb key = ToQColor(maskColor).rgb() & 0xFFFFFF;
    return AddStrips(l, *img,
                     [img, key](int x, int y) { return (img->pixel(x, y) & 0xFFFFFF) == key; });
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
    ImageList* l = L(list);
    QImage img = IconImage(icon);
    if (!l || img.isNull())
        return -1;
    // Every stored image must be cx by cy, so an icon of another size is stretched without keeping
    // its proportions.
    if (img.size() != QSize(l->cx, l->cy))
        img = img.scaled(l->cx, l->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    img = img.convertToFormat(QImage::Format_ARGB32);
    // A negative index appends; any other must name an existing image.
    if (index < 0) {
        l->images.push_back(img);
        return static_cast<int>(l->images.size()) - 1;
    }
    if (static_cast<size_t>(index) >= l->images.size())
        return -1;
    l->images[static_cast<size_t>(index)] = img;
    return index;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
    ImageList* l = L(list);
    if (!l)
        return FALSE;
    // A negative index empties the list. Removing a single image moves the later ones down by one
    // index.
    if (index < 0) {
        l->images.clear();
        return TRUE;
    }
    if (static_cast<size_t>(index) >= l->images.size())
        return FALSE;
    l->images.erase(l->images.begin() + index);
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style) {
    ImageList* l = L(list);
    DeviceContext* dc = Dc(hdc);
    if (!l || !dc || index < 0 || static_cast<size_t>(index) >= l->images.size())
        return FALSE;
    QImage* target = DcTarget(dc);
    if (!target)
        return FALSE;
    QPainter p(target);
    p.setClipRegion(DcVisible(dc));
    p.translate(DcOffset(dc));
    const QImage& img = l->images[static_cast<size_t>(index)];
    // The background goes under the image first, so it shows through the transparent pixels.
    if (!(style & ILD_TRANSPARENT) && l->background != CLR_NONE)
        p.fillRect(QRect(x, y, l->cx, l->cy), ToQColor(l->background));
    // Draws the mask itself: black where the image has any alpha, white where it is fully
    // transparent.
    if (style & ILD_MASK) {
        QImage mask(img.size(), QImage::Format_RGB32);
        for (int yy = 0; yy < img.height(); ++yy)
            for (int xx = 0; xx < img.width(); ++xx)
                mask.setPixel(xx, yy, qAlpha(img.pixel(xx, yy)) ? 0xFF000000 : 0xFFFFFFFF);
        p.drawImage(x, y, mask);
    } else {
        p.drawImage(x, y, img);
    }
    // Painting has to be finished before DcFlush handles the changed area, which is passed with
    // the same offset the painter used.
    p.end();
    DcFlush(dc, QRect(x, y, l->cx, l->cy).translated(DcOffset(dc)));
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
    ImageList* l = L(list);
    if (!l)
        return CLR_NONE;
    COLORREF old = l->background;
    l->background = color;
    return old;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT) {
    ImageList* l = L(list);
    if (!l || index < 0 || static_cast<size_t>(index) >= l->images.size())
        return nullptr;
    return NewIcon(l->images[static_cast<size_t>(index)]);
}

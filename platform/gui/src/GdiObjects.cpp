// GDI objects: pens, brushes, fonts (with the face mapping of Windows faces to
// installed ones), bitmaps, regions, icons and cursors.
#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStyle>

#include <cstring>

#include "GdiInternal.h"
#include "WinBase.h"

namespace gui {

namespace {

// The table owns the pens, brushes, fonts, bitmaps and regions made here, keyed by handle. A
// handle is a lookup key and not an address, so an unknown one is found missing instead of being
// dereferenced. Because the values are unique_ptr, an object keeps its address when other entries
// are added or the table rehashes.
std::unordered_map<HGDIOBJ, std::unique_ptr<GdiObject>>& Objects() {
    static std::unordered_map<HGDIOBJ, std::unique_ptr<GdiObject>> objects;
    return objects;
}

// Icons and cursors live in a table of their own, so Gdi() does not find them and DeleteObject and
// GetGuiResources do not touch them.
std::unordered_map<HICON, std::unique_ptr<IconObject>>& Icons() {
    static std::unordered_map<HICON, std::unique_ptr<IconObject>> icons;
    return icons;
}

// Indexed by the stock object constants. The slots are filled by InitStock, and several font slots
// share one handle. The DEFAULT_PALETTE slot holds a bitmap, not a palette.
HGDIOBJ g_stock[20] = {};

// Sets the stock flag before the object enters the table. The flag makes DeleteObject report
// success without erasing and keeps the object out of the GetGuiResources count.
HGDIOBJ MakeStock(std::unique_ptr<GdiObject> o) {
    o->stock = true;
    return AddGdi(std::move(o));
}

std::unique_ptr<GdiObject> SolidBrush(COLORREF c, UINT style = BS_SOLID) {
    auto b = std::make_unique<BrushObject>();
    b->type = OBJ_BRUSH;
    b->brush = LOGBRUSH{style, c, 0};
    return b;
}

std::unique_ptr<GdiObject> Pen(int style, COLORREF c) {
    auto p = std::make_unique<PenObject>();
    p->type = OBJ_PEN;
    p->pen = LOGPEN{static_cast<UINT>(style), POINT{1, 0}, c};
    return p;
}

// Copies at most LF_FACESIZE - 1 bytes of the face name. The zeroed structure supplies the
// terminator, which strncpy does not write when the name fills the field.
LOGFONT MakeLogFont(int height, int weight, BYTE charSet, BYTE pitch, const char* face) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = charSet;
    lf.lfPitchAndFamily = pitch;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Builds the stock objects on first use. WHITE_BRUSH serves as the "done" mark and is filled
// first, so a nested call during the rest of the setup returns at once instead of building
// everything twice.
void InitStock() {
    if (g_stock[WHITE_BRUSH])
        return;
    g_stock[WHITE_BRUSH] = MakeStock(SolidBrush(RGB(255, 255, 255)));
    g_stock[LTGRAY_BRUSH] = MakeStock(SolidBrush(RGB(192, 192, 192)));
    g_stock[GRAY_BRUSH] = MakeStock(SolidBrush(RGB(128, 128, 128)));
    g_stock[DKGRAY_BRUSH] = MakeStock(SolidBrush(RGB(64, 64, 64)));
    g_stock[BLACK_BRUSH] = MakeStock(SolidBrush(RGB(0, 0, 0)));
    g_stock[NULL_BRUSH] = MakeStock(SolidBrush(0, BS_NULL));
    g_stock[WHITE_PEN] = MakeStock(Pen(PS_SOLID, RGB(255, 255, 255)));
    g_stock[BLACK_PEN] = MakeStock(Pen(PS_SOLID, RGB(0, 0, 0)));
    g_stock[NULL_PEN] = MakeStock(Pen(PS_NULL, 0));
    // Keeps the requested LOGFONT beside the resolved QFont: GetObject reports the former, and
    // drawing uses the latter through QtFont.
    auto font = [](const LOGFONT& lf) {
        auto f = std::make_unique<FontObject>();
        f->type = OBJ_FONT;
        f->logFont = lf;
        f->font = FontFromLogFont(lf);
        return MakeStock(std::move(f));
    };
    // Negative heights ask for an em size and positive ones for a cell height, as FontFromLogFont
    // reads them, hence the minus sign.
    int gui8 = -PointsToPixels(8);
    g_stock[OEM_FIXED_FONT] = font(
        MakeLogFont(-PointsToPixels(9), FW_NORMAL, SHIFTJIS_CHARSET, FIXED_PITCH, "ＭＳ ゴシック"));
    // The fixed-pitch slots share one handle, so comparing these stock fonts by handle finds them
    // equal.
    g_stock[ANSI_FIXED_FONT] = g_stock[OEM_FIXED_FONT];
    g_stock[SYSTEM_FIXED_FONT] = g_stock[OEM_FIXED_FONT];
    g_stock[ANSI_VAR_FONT] =
        font(MakeLogFont(gui8, FW_NORMAL, SHIFTJIS_CHARSET, VARIABLE_PITCH, "MS Shell Dlg"));
    g_stock[SYSTEM_FONT] = font(MakeLogFont(-PointsToPixels(9), FW_NORMAL, SHIFTJIS_CHARSET,
                                            VARIABLE_PITCH, "MS UI Gothic"));
    g_stock[DEVICE_DEFAULT_FONT] = g_stock[SYSTEM_FONT];
    g_stock[DEFAULT_GUI_FONT] =
        font(MakeLogFont(gui8, FW_NORMAL, SHIFTJIS_CHARSET, VARIABLE_PITCH, "MS Shell Dlg"));
    g_stock[DC_BRUSH] = MakeStock(SolidBrush(RGB(255, 255, 255)));
    g_stock[DC_PEN] = MakeStock(Pen(PS_SOLID, 0));
    auto bmp = std::make_unique<BitmapObject>();
    bmp->type = OBJ_BITMAP;
    bmp->image = QImage(1, 1, QImage::Format_RGB32);
    bmp->image.fill(Qt::black);
    // Makes GetObject report 1 bit per pixel, although the image itself is stored as RGB32.
    bmp->monochrome = true;
    // Borrows the palette slot. GetStockObject refuses this index, so the bitmap is reached
    // through StockDefaultBitmap.
    g_stock[DEFAULT_PALETTE] = MakeStock(std::move(bmp)); // the 1 x 1 bitmap of a new memory DC
}

// One Windows face name and its substitutes in order of preference; MapFaceName takes the first
// that is installed.
struct FaceMap {
    const char* windowsFace;
    const char* installed[2];
};
// The first row doubles as the fallback for names that match no row, so its position matters. The
// full-width Japanese and the ASCII spellings of a face have separate rows because the comparison
// ignores case but not character width.
const FaceMap kFaces[] = {
    {"MS UI Gothic", {"IPAPGothic", "Noto Sans CJK JP"}},
    {"MS Shell Dlg", {"IPAPGothic", "Noto Sans CJK JP"}},
    {"MS Shell Dlg 2", {"IPAPGothic", "Noto Sans CJK JP"}},
    {"ＭＳ Ｐゴシック", {"IPAPGothic", "Noto Sans CJK JP"}},
    {"MS PGothic", {"IPAPGothic", "Noto Sans CJK JP"}},
    {"ＭＳ ゴシック", {"IPAGothic", "Noto Sans Mono CJK JP"}},
    {"MS Gothic", {"IPAGothic", "Noto Sans Mono CJK JP"}},
    {"ＭＳ 明朝", {"IPAMincho", "Noto Serif CJK JP"}},
    {"MS Mincho", {"IPAMincho", "Noto Serif CJK JP"}},
    {"ＭＳ Ｐ明朝", {"IPAPMincho", "Noto Serif CJK JP"}},
    {"MS PMincho", {"IPAPMincho", "Noto Serif CJK JP"}},
    {"System", {"IPAPGothic", "Noto Sans CJK JP"}},
    {"", {"IPAPGothic", "Noto Sans CJK JP"}},
};

bool Installed(const QString& family) {
    // The family list is read once, on the first call, so fonts added to the database later are
    // not seen here.
    static QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

} // namespace

// Resolves a face in steps: the name itself if installed, then the substitutes of its row in
// kFaces, then those of the first row, and last the application font. EnsureApplication comes
// first because the Qt font database needs an application object.
QString MapFaceName(const char* face) {
    EnsureApplication();
    QString name = ToQt(face);
    if (!name.isEmpty() && Installed(name))
        return name;
    for (const FaceMap& m : kFaces) {
        if (QString::fromUtf8(m.windowsFace).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const char* candidate : m.installed)
            if (Installed(QString::fromUtf8(candidate)))
                return QString::fromUtf8(candidate);
        // The face is listed but no substitute is installed. Returning the first candidate anyway
        // leaves the choice of a replacement to Qt's own font matching.
        return QString::fromUtf8(m.installed[0]);
    }
    for (const char* candidate : kFaces[0].installed)
        if (Installed(QString::fromUtf8(candidate)))
            return QString::fromUtf8(candidate);
    return QApplication::font().family();
}

// Turns a LOGFONT into a QFont. The order matters: the size, weight and slant are set before the
// width is measured, because the stretch is worked out from the font as it stands at that point.
QFont FontFromLogFont(const LOGFONT& lf) {
    EnsureApplication();
    QFont f(MapFaceName(lf.lfFaceName));
    int h = lf.lfHeight;
    // Zero asks for a default height, taken here as 9 points.
    if (h == 0)
        h = -PointsToPixels(9);
    // A negative height gives the em size directly: -12 becomes a pixel size of 12.
    if (h < 0) {
        f.setPixelSize(-h);
    } else {
        // A positive height is the cell height: scale the em so that ascent plus
        // descent come to it.
        f.setPixelSize(h);
        QFontMetrics m(f);
        int cell = m.ascent() + m.descent();
        // With h = 20 and a measured cell of 25, the size becomes 20 * 20 / 25 = 16, whose cell is
        // then about 20. The lower bound of 1 matters because setPixelSize does not accept zero.
        if (cell > 0 && cell != h)
            f.setPixelSize(std::max(1, h * h / cell));
    }
    // A weight of 0 means "don't care" and leaves Qt's default. Others are held to 100 to 900, so
    // 1000 becomes 900.
    if (lf.lfWeight > 0)
        f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 100, 900)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == NONANTIALIASED_QUALITY)
        f.setStyleStrategy(QFont::NoAntialias);
    // lfWidth is an average character width, while Qt wants a percentage. The width of 'x' stands
    // for the average: 6 wanted and 8 measured gives a stretch of 75. The clamp keeps the value in
    // the range that setStretch accepts.
    if (lf.lfWidth > 0) {
        QFontMetrics m(f);
        int avg = m.horizontalAdvance(QLatin1Char('x'));
        if (avg > 0)
            f.setStretch(std::clamp(100 * static_cast<int>(lf.lfWidth) / avg, 1, 4000));
    }
    return f;
}

// Looks a handle up, or gives null for an unknown one. The table keeps ownership, and the pointer
// holds until DeleteObject erases the entry. InitStock runs first so that the stock objects exist
// before any lookup.
GdiObject* Gdi(HGDIOBJ handle) {
    InitStock();
    auto it = Objects().find(handle);
    return it == Objects().end() ? nullptr : it->second.get();
}

// Takes ownership and files the object under a fresh handle value. The caller must have set the
// type, because GetObject picks its cast by that field.
HGDIOBJ AddGdi(std::unique_ptr<GdiObject> object) {
    HGDIOBJ h = reinterpret_cast<HGDIOBJ>(NewHandleValue());
    Objects()[h] = std::move(object);
    return h;
}

// A null handle, or one that is not a font, falls back to the stock GUI font, so callers get a
// usable font without checking.
QFont QtFont(HFONT font) {
    if (auto* f = GdiAs<FontObject>(font, OBJ_FONT))
        return f->font;
    return GdiAs<FontObject>(GetStockObject(DEFAULT_GUI_FONT), OBJ_FONT)->font;
}

HFONT DefaultGuiFont() {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Goes through GetObject, so it returns the LOGFONT that was asked for, not the face it was mapped
// to. Null stands for the default GUI font.
LOGFONT LogFontFromFont(HFONT font) {
    LOGFONT lf{};
    GetObject(font ? font : DefaultGuiFont(), sizeof lf, &lf);
    return lf;
}

// Gives the image for reading or painting. For a DIB section the program may have written to the
// raw bits since the last call, so they are copied into the image first. The pointer belongs to
// the bitmap and ends with it.
QImage* BitmapImage(HBITMAP bitmap) {
    auto* b = GdiAs<BitmapObject>(bitmap, OBJ_BITMAP);
    if (!b)
        return nullptr;
    b->SyncFromDib();
    return &b->image;
}

// Converts to RGB32 so that code walking scan lines as QRgb, such as SyncFromDib, finds four bytes
// per pixel whatever format came in.
HBITMAP NewBitmap(QImage image) {
    auto b = std::make_unique<BitmapObject>();
    b->type = OBJ_BITMAP;
    b->image = image.convertToFormat(QImage::Format_RGB32);
    return static_cast<HBITMAP>(AddGdi(std::move(b)));
}

// Reduces a brush to one colour. isNull tells "paint nothing" apart from a real colour and is set
// for a null brush as well as for a handle that is not a brush.
QColor BrushColor(HBRUSH brush, bool* isNull) {
    if (isNull)
        *isNull = false;
    // Windows lets a system colour index plus one stand in for a brush handle. The value 6
    // therefore means colour index 5. These small values must be caught before the table lookup.
    UINT_PTR v = reinterpret_cast<UINT_PTR>(brush);
    if (v > 0 && v <= 31)
        return ToQColor(GetSysColor(static_cast<int>(v - 1)));
    if (auto* b = GdiAs<BrushObject>(brush, OBJ_BRUSH)) {
        if (b->brush.lbStyle == BS_NULL) {
            if (isNull)
                *isNull = true;
            return {};
        }
        // A system colour brush asks for the current colour at each use instead of relying on the
        // one stored when it was made.
        if (b->sysColor >= 0)
            return ToQColor(GetSysColor(b->sysColor));
        return ToQColor(b->brush.lbColor);
    }
    if (isNull)
        *isNull = true;
    return {};
}

// Returns a copy, and an empty region for a bad handle, so hit tests on such a handle come out
// false.
QRegion RegionOf(HRGN region) {
    auto* r = GdiAs<RegionObject>(region, OBJ_REGION);
    return r ? r->region : QRegion();
}

// Copies the raw DIB bits into the image. Bitmaps without raw bits return at once, since their
// image is the sole store.
void BitmapObject::SyncFromDib() {
    if (dibBits.empty())
        return;
    int w = image.width(), h = image.height();
    // Rows of 24-bit pixels are padded to a multiple of four bytes: 5 pixels take 15 bytes and the
    // stride is (15 + 3) & ~3 = 16. CreateDIBSection sizes the buffer with the same formula, so
    // the two must change together.
    int stride = dibBitCount == 32 ? w * 4 : ((w * 3 + 3) & ~3);
    for (int y = 0; y < h; ++y) {
        // A bottom-up DIB stores its last row first. With a height of 10, image row 0 comes from
        // stored row 9.
        const BYTE* row = dibBits.data() + static_cast<size_t>(dibTopDown ? y : h - 1 - y) *
                                               static_cast<size_t>(stride);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const BYTE* p = row + x * (dibBitCount / 8);
            // The bytes lie in the order blue, green, red. qRgb sets the alpha to opaque, so a
            // fourth byte in 32-bit data is ignored.
            out[x] = qRgb(p[2], p[1], p[0]);
        }
    }
}

// The reverse of SyncFromDib, for use after painting on the image. Without it the next BitmapImage
// call would overwrite the painting with the old raw bits.
void BitmapObject::SyncToDib() {
    if (dibBits.empty())
        return;
    int w = image.width(), h = image.height();
    int stride = dibBitCount == 32 ? w * 4 : ((w * 3 + 3) & ~3);
    for (int y = 0; y < h; ++y) {
        BYTE* row = dibBits.data() +
                    static_cast<size_t>(dibTopDown ? y : h - 1 - y) * static_cast<size_t>(stride);
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            BYTE* p = row + x * (dibBitCount / 8);
            // Writes three bytes even for 32-bit pixels, so the fourth byte keeps what the program
            // put there.
            p[0] = static_cast<BYTE>(qBlue(in[x]));
            p[1] = static_cast<BYTE>(qGreen(in[x]));
            p[2] = static_cast<BYTE>(qRed(in[x]));
        }
    }
}

IconObject* Icon(HICON icon) {
    auto it = Icons().find(icon);
    return it == Icons().end() ? nullptr : it->second.get();
}

// Stores the image as ARGB32 because icons need an alpha channel, unlike the RGB32 of bitmaps. The
// caller sets the cursor shape afterwards through Icon().
HICON NewIcon(QImage image, QPoint hotspot, bool isIcon) {
    auto o = std::make_unique<IconObject>();
    o->image = image.convertToFormat(QImage::Format_ARGB32);
    o->hotspot = hotspot;
    o->isIcon = isIcon;
    HICON h = reinterpret_cast<HICON>(NewHandleValue());
    Icons()[h] = std::move(o);
    return h;
}

QImage IconImage(HICON icon) {
    IconObject* o = Icon(icon);
    return o ? o->image : QImage();
}

// A shape of zero or more selects a Qt system cursor and takes precedence over the image.
// Otherwise the cursor is built from the image and its hotspot. An unknown handle gives the arrow.
QCursor CursorOf(HCURSOR cursor) {
    IconObject* o = Icon(cursor);
    if (!o)
        return QCursor(Qt::ArrowCursor);
    if (o->shape >= 0)
        return QCursor(static_cast<Qt::CursorShape>(o->shape));
    return QCursor(QPixmap::fromImage(o->image), o->hotspot.x(), o->hotspot.y());
}

} // namespace gui

using namespace gui;

HGDIOBJ GetStockObject(int index) {
    EnsureApplication();
    InitStock();
    // The palette index is refused because its slot holds the default bitmap, which a caller would
    // otherwise receive as a palette.
    if (index < 0 || index >= 20 || index == DEFAULT_PALETTE)
        return nullptr;
    return g_stock[index];
}

HGDIOBJ StockDefaultBitmap() {
    InitStock();
    return g_stock[DEFAULT_PALETTE];
}

// Stock objects report success but stay, as programs may delete them by habit. An object still
// selected is kept and the call fails, since erasing it would leave its user with a dead handle.
BOOL DeleteObject(HGDIOBJ object) {
    auto it = Objects().find(object);
    if (it == Objects().end())
        return FALSE;
    if (it->second->stock)
        return TRUE;
    if (it->second->selected > 0)
        return FALSE;
    Objects().erase(it);
    return TRUE;
}

HANDLE GetCurrentProcess() {
    // The pseudo-handle Windows uses for the calling process. GetGuiResources compares against it.
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

DWORD GetGuiResources(HANDLE process, DWORD flags) {
    if (process != GetCurrentProcess() || flags != GR_GDIOBJECTS)
        return 0;
    // Stock objects and the cached system colour brushes carry the stock flag and are left out, so
    // the count follows what the program itself created and has not deleted.
    DWORD count = 0;
    for (const auto& entry : Objects())
        if (!entry.second->stock)
            ++count;
    return count;
}

DWORD GetObjectType(HGDIOBJ object) {
    GdiObject* o = Gdi(object);
    if (o)
        return o->type;
    // Device contexts are not in the object table, so they are looked up separately before the
    // handle is called unknown.
    return Dc(reinterpret_cast<HDC>(object)) ? OBJ_DC : 0;
}

int GetObject(HGDIOBJ object, int size, LPVOID buffer) {
    GdiObject* o = Gdi(object);
    if (!o)
        return 0;
    // With no buffer the needed size is returned, so a caller can ask first. Otherwise the copy is
    // cut to the smaller of the two sizes, and the number of bytes copied is returned.
    auto put = [&](const void* data, int n) {
        if (!buffer)
            return n;
        int c = std::min(n, size);
        std::memcpy(buffer, data, static_cast<size_t>(c));
        return c;
    };
    switch (o->type) {
    case OBJ_PEN:
        return put(&static_cast<PenObject*>(o)->pen, sizeof(LOGPEN));
    case OBJ_BRUSH:
        return put(&static_cast<BrushObject*>(o)->brush, sizeof(LOGBRUSH));
    case OBJ_FONT:
        return put(&static_cast<FontObject*>(o)->logFont, sizeof(LOGFONT));
    case OBJ_BITMAP: {
        auto* b = static_cast<BitmapObject*>(o);
        BITMAP bm{0,
                  b->image.width(),
                  b->image.height(),
                  0,
                  1,
                  static_cast<WORD>(b->monochrome ? 1 : 32),
                  nullptr};
        // Monochrome rows are padded to 16 bits: 17 pixels give (32 / 16) * 2 = 4 bytes.
        bm.bmWidthBytes = b->monochrome ? ((bm.bmWidth + 15) / 16) * 2 : bm.bmWidth * 4;
        // A DIB section reports its real depth, stride and bit pointer instead of those of the
        // RGB32 image.
        if (!b->dibBits.empty()) {
            bm.bmBits = b->dibBits.data();
            bm.bmBitsPixel = static_cast<WORD>(b->dibBitCount);
            bm.bmWidthBytes = b->dibBitCount == 32 ? bm.bmWidth * 4 : ((bm.bmWidth * 3 + 3) & ~3);
        }
        return put(&bm, sizeof(BITMAP));
    }
    }
    return 0;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    auto p = std::make_unique<PenObject>();
    p->type = OBJ_PEN;
    // Negative widths become 0. LOGPEN keeps the width in the x member of a POINT; y is not used.
    p->pen = LOGPEN{static_cast<UINT>(style), POINT{std::max(width, 0), 0}, color};
    return static_cast<HPEN>(AddGdi(std::move(p)));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    return pen ? CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor)
               : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return static_cast<HBRUSH>(AddGdi(SolidBrush(color)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush)
        return nullptr;
    // lbHatch changes meaning with the style: a hatch index for BS_HATCHED, a bitmap handle for
    // BS_PATTERN. Styles other than these and BS_NULL become solid.
    if (brush->lbStyle == BS_HATCHED)
        return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    if (brush->lbStyle == BS_PATTERN)
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    return static_cast<HBRUSH>(
        AddGdi(SolidBrush(brush->lbColor, brush->lbStyle == BS_NULL ? BS_NULL : BS_SOLID)));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    auto b = std::make_unique<BrushObject>();
    b->type = OBJ_BRUSH;
    b->brush = LOGBRUSH{BS_HATCHED, color, static_cast<ULONG_PTR>(hatch)};
    return static_cast<HBRUSH>(AddGdi(std::move(b)));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    QImage* img = BitmapImage(bitmap);
    if (!img)
        return nullptr;
    auto b = std::make_unique<BrushObject>();
    b->type = OBJ_BRUSH;
    b->brush = LOGBRUSH{BS_PATTERN, 0, 0};
    // The brush keeps its own image value, so deleting the bitmap or drawing on it later does not
    // change the pattern.
    b->pattern = *img;
    return static_cast<HBRUSH>(AddGdi(std::move(b)));
}

// Makes one brush per colour index and hands out the same handle again. The stock flag matters: a
// caller's DeleteObject must not erase a brush that the cache still returns.
HBRUSH GetSysColorBrush(int index) {
    static std::map<int, HBRUSH> brushes;
    auto it = brushes.find(index);
    if (it != brushes.end())
        return it->second;
    auto b = std::make_unique<BrushObject>();
    b->type = OBJ_BRUSH;
    b->brush = LOGBRUSH{BS_SOLID, GetSysColor(index), 0};
    b->sysColor = index;
    b->stock = true;
    HBRUSH h = static_cast<HBRUSH>(AddGdi(std::move(b)));
    brushes[index] = h;
    return h;
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf)
        return nullptr;
    auto f = std::make_unique<FontObject>();
    f->type = OBJ_FONT;
    f->logFont = *lf;
    // Ends the name by force, since a caller's structure may fill the whole field without a
    // terminator.
    f->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    f->font = FontFromLogFont(f->logFont);
    return static_cast<HFONT>(AddGdi(std::move(f)));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    LOGFONT lf{height,
               width,
               escapement,
               orientation,
               weight,
               static_cast<BYTE>(italic),
               static_cast<BYTE>(underline),
               static_cast<BYTE>(strikeOut),
               static_cast<BYTE>(charSet),
               static_cast<BYTE>(outPrecision),
               static_cast<BYTE>(clipPrecision),
               static_cast<BYTE>(quality),
               static_cast<BYTE>(pitchAndFamily),
               {}};
    // The name starts as zeros, so copying one byte less than the field leaves it terminated. A
    // null name leaves it empty.
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

int GetMappedFaceName(LPCSTR faceName, LPSTR buffer, int maxCount) {
    return CopyOut(ToUtf8(MapFaceName(faceName)), buffer, maxCount);
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    return NewBitmap(img);
}

// Accepts one plane with 1 or 32 bits per pixel and returns null for other layouts. Without bits
// the bitmap starts black.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width <= 0 || height <= 0 || planes != 1)
        return nullptr;
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::black);
    auto b = std::make_unique<BitmapObject>();
    b->type = OBJ_BITMAP;
    if (bitsPerPixel == 1) {
        b->monochrome = true;
        if (bits) {
            int stride = ((width + 15) / 16) * 2;
            auto* p = static_cast<const BYTE*>(bits);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // Rows are padded to 16 bits, and the leftmost pixel is the highest bit. For x
                    // = 10 that is byte 1, shifted right by 7 - 2 = 5. A set bit becomes white and
                    // a clear one black.
                    bool set = (p[y * stride + x / 8] >> (7 - x % 8)) & 1;
                    img.setPixel(x, y, set ? 0xFFFFFFFF : 0xFF000000);
                }
        }
    } else if (bitsPerPixel == 32) {
        if (bits) {
            auto* p = static_cast<const DWORD*>(bits);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    img.setPixel(x, y, 0xFF000000 | (p[y * width + x] & 0xFFFFFF));
        }
    } else {
        return nullptr;
    }
    b->image = img;
    return static_cast<HBITMAP>(AddGdi(std::move(b)));
}

// Creates a bitmap with two stores: raw bits that the program writes directly and an image that Qt
// paints on. BitmapImage brings the first into the second.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
    if (!info)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth <= 0 || h.biHeight == 0)
        return nullptr;
    // The sign of biHeight gives the row order: -10 means 10 rows stored top-down, and +10 means
    // 10 rows stored bottom-up.
    int w = h.biWidth, ht = std::abs(h.biHeight);
    int stride = h.biBitCount == 32 ? w * 4 : ((w * 3 + 3) & ~3);
    auto b = std::make_unique<BitmapObject>();
    b->type = OBJ_BITMAP;
    b->image = QImage(w, ht, QImage::Format_RGB32);
    b->image.fill(Qt::black);
    b->dibBits.assign(static_cast<size_t>(stride) * static_cast<size_t>(ht), 0);
    b->dibBitCount = h.biBitCount;
    b->dibTopDown = h.biHeight < 0;
    if (bits)
        *bits = b->dibBits.data();
    return static_cast<HBITMAP>(AddGdi(std::move(b)));
}

BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* size) {
    auto* b = GdiAs<BitmapObject>(bitmap, OBJ_BITMAP);
    if (!b || !size)
        return FALSE;
    *size = b->dimension;
    return TRUE;
}

BOOL SetBitmapDimensionEx(HBITMAP bitmap, int width, int height, SIZE* old) {
    auto* b = GdiAs<BitmapObject>(bitmap, OBJ_BITMAP);
    if (!b)
        return FALSE;
    if (old)
        *old = b->dimension;
    b->dimension = SIZE{width, height};
    return TRUE;
}

// ----- regions -----------------------------------------------------------------

static HRGN NewRegion(const QRegion& r) {
    auto o = std::make_unique<RegionObject>();
    o->type = OBJ_REGION;
    o->region = r;
    return static_cast<HRGN>(AddGdi(std::move(o)));
}

// Maps a region to the Windows result codes: empty, a single rectangle, or several.
static int RegionKind(const QRegion& r) {
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Puts swapped corners in order, so (10, 0, 4, 5) starts at x = 4 with a width of 6. The right and
// bottom edges are exclusive, hence r - l without adding 1.
static QRect RectOf(int l, int t, int r, int b) {
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    return QRect(l, t, r - l, b - t);
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return NewRegion(QRegion(RectOf(left, top, right, bottom)));
}
HRGN CreateRectRgnIndirect(LPCRECT r) {
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}
HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    return NewRegion(QRegion(RectOf(left, top, right, bottom), QRegion::Ellipse));
}
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    auto* r = GdiAs<RegionObject>(region, OBJ_REGION);
    if (!r)
        return FALSE;
    // Replaces the area in place, so the handle stays the same.
    r->region = QRegion(RectOf(left, top, right, bottom));
    return TRUE;
}
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    auto* d = GdiAs<RegionObject>(dst, OBJ_REGION);
    auto* ra = GdiAs<RegionObject>(a, OBJ_REGION);
    auto* rb = GdiAs<RegionObject>(b, OBJ_REGION);
    // RGN_COPY reads just the first source, so b may be null in that mode and in no other.
    if (!d || !ra || (mode != RGN_COPY && !rb))
        return ERROR;
    // Each result is computed in full before it is assigned, so dst may be the same region as a or
    // b.
    switch (mode) {
    case RGN_AND:
        d->region = ra->region & rb->region;
        break;
    case RGN_OR:
        d->region = ra->region | rb->region;
        break;
    case RGN_XOR:
        d->region = ra->region ^ rb->region;
        break;
    case RGN_DIFF:
        d->region = ra->region - rb->region;
        break;
    case RGN_COPY:
        d->region = ra->region;
        break;
    default:
        return ERROR;
    }
    return RegionKind(d->region);
}
int OffsetRgn(HRGN region, int dx, int dy) {
    auto* r = GdiAs<RegionObject>(region, OBJ_REGION);
    if (!r)
        return ERROR;
    r->region.translate(dx, dy);
    return RegionKind(r->region);
}
int GetRgnBox(HRGN region, LPRECT rect) {
    auto* r = GdiAs<RegionObject>(region, OBJ_REGION);
    if (!r || !rect)
        return ERROR;
    *rect = r->region.isEmpty() ? RECT{} : ToRect(r->region.boundingRect());
    return RegionKind(r->region);
}
BOOL PtInRegion(HRGN region, int x, int y) {
    return RegionOf(region).contains(QPoint(x, y)) ? TRUE : FALSE;
}
BOOL RectInRegion(HRGN region, LPCRECT rect) {
    return rect && RegionOf(region).intersects(ToQt(*rect)) ? TRUE : FALSE;
}
BOOL EqualRgn(HRGN a, HRGN b) {
    return RegionOf(a) == RegionOf(b) ? TRUE : FALSE;
}

// ----- icons and cursors ---------------------------------------------------------

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    EnsureApplication();
    if (instance && !IS_INTRESOURCE(name))
        return nullptr;
    // Keyed by id alone. Repeated loads of a predefined cursor return the same handle, so handles
    // can be compared. Results from LoadIcon do not enter this map.
    static std::map<UINT_PTR, HCURSOR> cache;
    UINT_PTR id = reinterpret_cast<UINT_PTR>(name);
    auto it = cache.find(id);
    if (it != cache.end())
        return it->second;
    Qt::CursorShape shape;
    switch (id) {
    case 32512:
        shape = Qt::ArrowCursor;
        break;
    case 32513:
        shape = Qt::IBeamCursor;
        break;
    case 32514:
        shape = Qt::WaitCursor;
        break;
    case 32515:
        shape = Qt::CrossCursor;
        break;
    case 32516:
        shape = Qt::UpArrowCursor;
        break;
    case 32642:
        shape = Qt::SizeFDiagCursor;
        break;
    case 32643:
        shape = Qt::SizeBDiagCursor;
        break;
    case 32644:
        shape = Qt::SizeHorCursor;
        break;
    case 32645:
        shape = Qt::SizeVerCursor;
        break;
    case 32646:
        shape = Qt::SizeAllCursor;
        break;
    case 32648:
        shape = Qt::ForbiddenCursor;
        break;
    case 32649:
        shape = Qt::PointingHandCursor;
        break;
    case 32650:
        shape = Qt::BusyCursor;
        break;
    default:
        if (instance)
            return reinterpret_cast<HCURSOR>(LoadIcon(instance, name));
        return nullptr;
    }
    // The transparent image is a placeholder that gives the record a size. CursorOf looks at the
    // shape first and so does not draw it.
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    HCURSOR h = NewIcon(img, QPoint(), false);
    Icon(h)->shape = shape;
    cache[id] = h;
    return h;
}

// Erases nothing but reports success. LoadCursor hands out shared handles from its cache, which
// would go dead if one user could remove them.
BOOL DestroyCursor(HCURSOR) {
    return TRUE;
}

// Builds message box icons from the current Qt style and caches them by id, so a later change of
// style does not alter an icon already made. Unknown ids get the computer icon.
HICON SystemIcon(UINT_PTR id) {
    static std::map<UINT_PTR, HICON> cache;
    auto it = cache.find(id);
    if (it != cache.end())
        return it->second;
    QStyle::StandardPixmap sp;
    switch (id) {
    case 32513:
        sp = QStyle::SP_MessageBoxCritical;
        break;
    case 32514:
        sp = QStyle::SP_MessageBoxQuestion;
        break;
    case 32515:
        sp = QStyle::SP_MessageBoxWarning;
        break;
    case 32516:
        sp = QStyle::SP_MessageBoxInformation;
        break;
    default:
        sp = QStyle::SP_ComputerIcon;
        break;
    }
    QImage img = QApplication::style()->standardIcon(sp).pixmap(32, 32).toImage();
    // The style may deliver another size. Scaling keeps the proportions, so 64 x 48 becomes 32 x
    // 24.
    if (img.size() != QSize(32, 32))
        img = img.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    HICON h = NewIcon(img);
    cache[id] = h;
    return h;
}

BOOL DestroyIcon(HICON icon) {
    return Icons().erase(icon) ? TRUE : FALSE;
}

HICON CopyIcon(HICON icon) {
    IconObject* o = Icon(icon);
    if (!o)
        return nullptr;
    HICON h = NewIcon(o->image, o->hotspot, o->isIcon);
    // NewIcon does not take a shape, so it is copied separately; without it a copied system cursor
    // would show its blank placeholder. The source pointer stays good although NewIcon has added
    // an entry to the table.
    Icon(h)->shape = o->shape;
    return h;
}

// Splits the image into a colour bitmap and a mask. Both are new objects that the caller must
// release with DeleteObject.
BOOL GetIconInfo(HICON icon, ICONINFO* info) {
    IconObject* o = Icon(icon);
    if (!o || !info)
        return FALSE;
    QImage color(o->image.size(), QImage::Format_RGB32);
    QImage mask(o->image.size(), QImage::Format_RGB32);
    for (int y = 0; y < o->image.height(); ++y)
        for (int x = 0; x < o->image.width(); ++x) {
            QRgb p = o->image.pixel(x, y);
            // Partial transparency is lost here: alpha 128 and above counts as opaque, with mask
            // black, and 127 and below as transparent, with mask white and colour black.
            bool opaque = qAlpha(p) >= 128;
            color.setPixel(x, y, opaque ? (p | 0xFF000000) : 0xFF000000);
            mask.setPixel(x, y, opaque ? 0xFF000000 : 0xFFFFFFFF);
        }
    info->fIcon = o->isIcon;
    info->xHotspot = static_cast<DWORD>(o->hotspot.x());
    info->yHotspot = static_cast<DWORD>(o->hotspot.y());
    info->hbmColor = NewBitmap(color);
    info->hbmMask = NewBitmap(mask);
    GdiAs<BitmapObject>(info->hbmMask, OBJ_BITMAP)->monochrome = true;
    return TRUE;
}

// Joins colour and mask into one ARGB image, the reverse of GetIconInfo. Either bitmap may be
// missing, but not both. The source bitmaps stay with the caller.
HICON CreateIconIndirect(const ICONINFO* info) {
    if (!info)
        return nullptr;
    QImage* color = BitmapImage(info->hbmColor);
    QImage* mask = BitmapImage(info->hbmMask);
    if (!color && !mask)
        return nullptr;
    QImage base = color ? *color : *mask;
    QImage out(base.size(), QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            // A mask pixel that is not black means transparent. Pixels beyond a mask smaller than
            // the colour bitmap count as opaque.
            bool transparent = mask && x < mask->width() && y < mask->height() &&
                               (mask->pixel(x, y) & 0xFFFFFF) != 0;
            // With a mask alone the opaque pixels are black.
            QRgb c = color ? color->pixel(x, y) : 0xFF000000;
            out.setPixel(x, y, transparent ? 0 : (c | 0xFF000000));
        }
    return NewIcon(out, QPoint(static_cast<int>(info->xHotspot), static_cast<int>(info->yHotspot)),
                   info->fIcon);
}

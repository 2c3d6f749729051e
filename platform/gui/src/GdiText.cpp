// Text output and measurement on device contexts: TextOut with the text-align
// reference point, ExtTextOut, DrawText, extents, metrics and character widths,
// and the dialog base units that dialog templates are measured in.
#include <QFontMetrics>

#include "GdiInternal.h"
#include "WinBase.h"

QString MapFaceName(const char* face);

namespace gui {

namespace {

// count is a number of UTF-8 bytes, not characters: 6 covers two Japanese characters of three
// bytes each. A negative count reads up to the terminator, and null text gives an empty string.
QString Text(LPCSTR text, int count) {
    if (!text)
        return {};
    return QString::fromUtf8(text, count < 0 ? -1 : count);
}

// Draws one line with its cell's top-left corner at (x, top), opaque when asked.
void DrawLine(DeviceContext* dc, QImage* img, const QString& s, int x, int top, const QRect* clip,
              const QRect* opaque) {
    QFont font = DcFont(dc);
    QFontMetrics m(font);
    QPainter p(img);
    p.setRenderHint(QPainter::TextAntialiasing, font.styleStrategy() != QFont::NoAntialias);
    // The visible region is in image coordinates, so the caller's clip is moved by the DC offset
    // before the two are intersected.
    QRegion vis = DcVisible(dc);
    if (clip)
        vis &= clip->translated(DcOffset(dc));
    // Must come before translate: QPainter reads a clip region in its current coordinates, and the
    // offset would otherwise be applied twice.
    p.setClipRegion(vis);
    p.translate(DcOffset(dc));
    if (opaque)
        p.fillRect(*opaque, ToQColor(dc->s.bkColor));
    // Skipped when an opaque rectangle was given, as that rectangle is the background then,
    // whatever the background mode.
    if (dc->s.bkMode == OPAQUE && !opaque)
        p.fillRect(QRect(x, top, m.horizontalAdvance(s), m.height()), ToQColor(dc->s.bkColor));
    p.setFont(font);
    p.setPen(ToQColor(dc->s.textColor));
    // Qt places text by its baseline, so the ascent is added to the top of the cell.
    p.drawText(QPoint(x, top + m.ascent()), s);
    // Painting on the image is finished before DcFlush is told which area has changed.
    p.end();
    QRect bounds(x, top, m.horizontalAdvance(s), m.height());
    if (opaque)
        bounds |= *opaque;
    DcFlush(dc, bounds.translated(DcOffset(dc)));
}

} // namespace

} // namespace gui

using namespace gui;

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                const INT*) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return FALSE;
    QImage* img = DcTarget(dc);
    if (!img)
        return FALSE;
    // Null text becomes an empty string, so a call with just ETO_OPAQUE still fills its rectangle.
    QString s = Text(text, text ? static_cast<int>(count) : 0);
    QFontMetrics m(DcFont(dc));
    int width = m.horizontalAdvance(s);
    UINT align = dc->s.textAlign;
    // In this mode the current position replaces the x and y arguments.
    if (align & TA_UPDATECP) {
        x = dc->s.current.x;
        y = dc->s.current.y;
    }
    int left = x;
    // With x = 100 and a width of 40, centred text starts at 80 and right-aligned text at 60.
    switch (align & (TA_CENTER | TA_RIGHT)) {
    case TA_CENTER:
        left = x - width / 2;
        break;
    case TA_RIGHT:
        left = x - width;
        break;
    }
    int top = y;
    // TA_BASELINE contains the TA_BOTTOM bit, so it is tested first and for all its bits. A plain
    // bit test would take bottom-aligned text for baseline text.
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = y - m.ascent();
    else if (align & TA_BOTTOM)
        top = y - m.height();
    QRect r = rect ? ToQt(*rect) : QRect();
    DrawLine(dc, img, s, left, top, (options & ETO_CLIPPED) && rect ? &r : nullptr,
             (options & ETO_OPAQUE) && rect ? &r : nullptr);
    // The position moves past the text in the direction it was laid out; centred text leaves it
    // where it was.
    if (align & TA_UPDATECP) {
        if ((align & (TA_CENTER | TA_RIGHT)) == TA_LEFT)
            dc->s.current.x = x + width;
        else if ((align & (TA_CENTER | TA_RIGHT)) == TA_RIGHT)
            dc->s.current.x = x - width;
    }
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    // Without the clamp a count of -1 would survive the trip through UINT and make Text read up to
    // the terminator.
    return ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(std::max(count, 0)), nullptr);
}

// Lays text out in a rectangle, or just measures it with DT_CALCRECT. The steps depend on each
// other: line breaks are settled first, then the ellipsis, then the bounds, so the measured text
// is the text that is drawn.
int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !rect)
        return 0;
    QString s = Text(text, count);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QFont font = DcFont(dc);
    QFontMetrics m(font);
    int flags = 0;
    flags |= (format & DT_CENTER)  ? Qt::AlignHCenter
             : (format & DT_RIGHT) ? Qt::AlignRight
                                   : Qt::AlignLeft;
    // Vertical alignment takes effect for single-line text alone; other text starts at the top.
    // Line breaks turn into spaces so that Qt keeps one line.
    if (format & DT_SINGLELINE) {
        flags |= (format & DT_VCENTER)  ? Qt::AlignVCenter
                 : (format & DT_BOTTOM) ? Qt::AlignBottom
                                        : Qt::AlignTop;
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    } else {
        flags |= Qt::AlignTop;
    }
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    // Qt treats & as a mnemonic mark, as Windows does, unless DT_NOPREFIX asks for literal text.
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    QRect r = ToQt(*rect);
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
        s = m.elidedText(s, (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight,
                         r.width());
    // Measures in a rectangle far larger than needed, so its edges do not limit the result. The
    // real width is used just for word wrapping. The vertical flags are dropped because the height
    // alone is wanted.
    QRect bounds = m.boundingRect(
        QRect(r.left(), r.top(), (format & DT_WORDBREAK) ? r.width() : 1 << 20, 1 << 20),
        flags & ~(Qt::AlignVCenter | Qt::AlignBottom), s);
    int height = bounds.height();
    // Returns before the drawing target is fetched, so measuring works on a DC that has none. The
    // left and top edges of the rectangle stay as they were.
    if (format & DT_CALCRECT) {
        rect->right = (format & DT_WORDBREAK) ? rect->left + std::max(bounds.width(), 0)
                                              : rect->left + bounds.width();
        if (format & DT_WORDBREAK)
            rect->right = std::max<LONG>(rect->right, rect->left);
        rect->bottom = rect->top + height;
        return height;
    }
    QImage* img = DcTarget(dc);
    if (!img)
        return 0;
    QPainter p(img);
    QRegion vis = DcVisible(dc);
    if (!(format & DT_NOCLIP))
        vis &= r.translated(DcOffset(dc));
    // Set before translate, in image coordinates, as in DrawLine.
    p.setClipRegion(vis);
    p.translate(DcOffset(dc));
    p.setFont(font);
    // Fills the area the text covers, not the whole rectangle, and so measures again with the real
    // alignment flags.
    if (dc->s.bkMode == OPAQUE) {
        QRect area = m.boundingRect(r, flags, s);
        p.fillRect(area, ToQColor(dc->s.bkColor));
    }
    p.setPen(ToQColor(dc->s.textColor));
    p.drawText(r, flags, s);
    p.end();
    DcFlush(dc, r.translated(DcOffset(dc)));
    // The result is the distance from the top of the rectangle to the bottom of the text. A height
    // of 14 centred in 30 gives 14 + 16 / 2 = 22.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        return height + (r.height() - height) / 2;
    return height;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, SIZE* size) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !size)
        return FALSE;
    // The height is that of one line and does not depend on the text.
    QFontMetrics m(DcFont(dc));
    *size = SIZE{m.horizontalAdvance(Text(text, count)), m.height()};
    return TRUE;
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !tm)
        return FALSE;
    QFont f = DcFont(dc);
    QFontMetrics m(f);
    *tm = TEXTMETRIC{};
    tm->tmHeight = m.height();
    tm->tmAscent = m.ascent();
    tm->tmDescent = m.descent();
    // pixelSize() is -1 for a font sized in points; the line height then stands in and the
    // internal leading comes out as 0. With an em of 13 and a height of 16 it is 3.
    int em = f.pixelSize() > 0 ? f.pixelSize() : m.height();
    tm->tmInternalLeading = std::max(0, m.height() - em);
    tm->tmExternalLeading = std::max(0, m.leading());
    tm->tmAveCharWidth = m.horizontalAdvance(QLatin1Char('x'));
    tm->tmMaxCharWidth = m.maxWidth();
    tm->tmWeight = f.weight();
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = ScreenDpi();
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmItalic = f.italic() ? 1 : 0;
    tm->tmUnderlined = f.underline() ? 1 : 0;
    tm->tmStruckOut = f.strikeOut() ? 1 : 0;
    // Pitch, family and character set come from the LOGFONT that was asked for, since QFont does
    // not carry them.
    LOGFONT lf = LogFontFromFont(static_cast<HFONT>(dc->s.font));
    bool fixed = (lf.lfPitchAndFamily & 3) == FIXED_PITCH;
    // Windows sets the low bit for a variable-pitch font.
    tm->tmPitchAndFamily = static_cast<BYTE>((lf.lfPitchAndFamily & 0xF0) | (fixed ? 0 : 1) | 0x04);
    tm->tmCharSet = lf.lfCharSet;
    return TRUE;
}

// The range includes both ends, so widths must have room for last - first + 1 values: 'A' to 'C'
// fills three. Codes are taken as Unicode code points.
BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, LPINT widths) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !widths || last < first)
        return FALSE;
    QFontMetrics m(DcFont(dc));
    for (UINT c = first; c <= last; ++c) {
        char32_t cp = static_cast<char32_t>(c);
        widths[c - first] = m.horizontalAdvance(QString::fromUcs4(&cp, 1));
    }
    return TRUE;
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, LPINT widths) {
    return GetCharWidth32(hdc, first, last, widths);
}

int GetTextFace(HDC hdc, int maxCount, LPSTR faceName) {
    DeviceContext* dc = Dc(hdc);
    if (!dc)
        return 0;
    // Reports the requested face name; GetMappedFaceName gives the installed face used for it.
    LOGFONT lf = LogFontFromFont(static_cast<HFONT>(dc->s.font));
    return CopyOut(lf.lfFaceName, faceName, maxCount);
}

// Measures the average letter width and the line height that dialog units are scaled by. No DC is
// needed, since the font is built from the arguments.
SIZE GetDialogFontBaseUnits(LPCSTR typeFace, int pointSize, int weight, BOOL italic) {
    LOGFONT lf{};
    // Points to pixels, negative for an em height: 8 points at 96 dpi is 10.67, which MulDiv
    // rounds to 11, giving -11.
    lf.lfHeight = -MulDiv(pointSize, ScreenDpi(), 72);
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic ? 1 : 0);
    if (typeFace)
        std::strncpy(lf.lfFaceName, typeFace, LF_FACESIZE - 1);
    QFont f = FontFromLogFont(lf);
    QFontMetrics m(f);
    int letters =
        m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average of the 52 letters, rounded to the nearest pixel, and the height.
    return SIZE{(letters / 26 + 1) / 2, m.height()};
}

LONG GetDialogBaseUnits() {
    SIZE s = GetDialogFontBaseUnits("MS Shell Dlg", 8, FW_NORMAL, FALSE);
    // The width goes in the low word and the height in the high word: 7 and 15 pack to 0x000F0007.
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy)));
}

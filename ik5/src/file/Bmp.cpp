// Windows bitmaps: 1, 4, 8 bits with a palette (uncompressed or RLE), 16 and 32 bits with or
// without bit fields, 24 bits; bottom-up or top-down. Every read is checked against the file.
#include <algorithm>
#include <cstring>

#include "file/Decoders.h"

namespace ik5 {

namespace {

// Reads a Windows bitmap held in memory, either to describe it (ProbeBmp) or to turn it into RGB
// pixels (DecodeBmp). Both begin with ParseHeader, and the code after it relies on the sizes,
// depths and compression values it lets through. DecodeBmp then loads the palette, allocates a
// white pixmap and follows either the run-length path or the plain row path, where 16 and 32-bit
// pixels pass through MaskChannel. Numbers are assembled byte by byte, so neither alignment nor
// the host's byte order matters. Nothing is kept between calls.
std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}

enum { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6 };

struct BmpHeader {
    std::uint32_t pixelOffset = 0;
    std::uint32_t headerSize = 0;
    int width = 0, height = 0;
    // Set when the first row in the file is the top one; otherwise rows are stored from the bottom
    // up.
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = BI_RGB;
    std::uint32_t colorsUsed = 0;
    // In the order red, green, blue, alpha; a zero mask means the channel is absent.
    std::uint32_t masks[4] = {};
    bool hasAlphaMask = false;
};

bool ParseHeader(const std::uint8_t* d, std::size_t n, BmpHeader& h) {
    // 26 bytes reach to the end of the bit depth in the 12-byte header, the shortest one accepted.
    if (n < 26 || d[0] != 'B' || d[1] != 'M')
        return false;
    h.pixelOffset = Le32(d + 10);
    h.headerSize = Le32(d + 14);
    if (h.headerSize == 12) {
        h.width = Le16(d + 18);
        h.height = Le16(d + 20);
        h.bits = Le16(d + 24);
    } else if (h.headerSize >= 40 && h.headerSize <= 256 && 14 + std::size_t(h.headerSize) <= n) {
        // The condition above guarantees at least 54 bytes of file, which covers the fixed offsets
        // read here, up to byte 49.
        h.width = std::int32_t(Le32(d + 18));
        const std::int32_t height = std::int32_t(Le32(d + 22));
        // This value has no positive counterpart in 32 bits, so negating it below would overflow.
        if (height == INT32_MIN)
            return false;
        // A negative height marks top-down rows: -480 gives 480 rows with topDown set.
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        h.bits = Le16(d + 28);
        h.compression = Le32(d + 30);
        h.colorsUsed = Le32(d + 46);
        if (h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS) {
            // Masks follow a 40-byte header, or are part of a longer one.
            const std::size_t at = 54;
            // Three masks after a 40-byte header need 54 + 12 = 66 bytes of file; a fourth raises
            // that to 70.
            const int count = h.compression == BI_ALPHABITFIELDS || h.headerSize >= 56 ? 4 : 3;
            if (at + 4 * std::size_t(count) > n)
                return false;
            for (int i = 0; i < count; ++i)
                h.masks[i] = Le32(d + at + 4 * std::size_t(i));
            h.hasAlphaMask = count == 4 && h.masks[3] != 0;
        } else if (h.headerSize >= 56 && h.bits == 32) {
            h.masks[3] = Le32(d + 66);
        }
    } else {
        return false;
    }
    if (h.width <= 0 || h.height <= 0)
        return false;
    switch (h.bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return false;
    }
    if (h.compression == BI_RLE8 && h.bits != 8)
        return false;
    if (h.compression == BI_RLE4 && h.bits != 4)
        return false;
    if ((h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS) && h.bits != 16 &&
        h.bits != 32)
        return false;
    if (h.compression > BI_BITFIELDS && h.compression != BI_ALPHABITFIELDS)
        return false;
    // Asked for four channels although the output has three, so the byte bound here is stricter
    // than the one Allocate applies later. Probing refuses oversized images as well.
    return SizeAllowed(h.width, h.height, 4);
}

// Extracts a channel described by a bit mask and scales it to 0-255.
struct MaskChannel {
    int shift = 0;
    int bits = 0;
    // A zero mask has to return early, as the first loop would never find a set bit. For 0x03E0
    // the loops give a shift of 5 and a width of 5 bits.
    explicit MaskChannel(std::uint32_t mask) {
        if (!mask)
            return;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++bits;
        }
        // With at most 16 bits, the product with 255 in the call operator stays well within 32
        // bits.
        bits = std::min(bits, 16);
    }
    std::uint8_t operator()(std::uint32_t value) const {
        if (!bits)
            return 0;
        const std::uint32_t max = (1u << bits) - 1;
        const std::uint32_t v = (value >> shift) & max;
        // Half the maximum is added to round to nearest: a 5-bit 16 gives (4080 + 15) / 31 = 132,
        // and 31 gives 255.
        return std::uint8_t((v * 255 + max / 2) / max);
    }
};

} // namespace

bool ProbeBmp(const std::uint8_t* d, std::size_t n, FileFacts& facts) {
    BmpHeader h;
    if (!ParseHeader(d, n, h))
        return false;
    facts.typeCode = IK5_TYPE_BMP;
    facts.storedWidth = h.width;
    facts.storedHeight = h.height;
    // Depths of 1 and 4 are reported as 8, and 32 appears only when the bit fields include a
    // non-zero alpha mask.
    facts.bitsPerPixel = h.bits <= 8 ? 8 : (h.hasAlphaMask ? 32 : 24);
    facts.fileChannels = h.bits <= 8 ? 1 : 3;
    facts.colorSpace = IK5_COLORSPACE_RGB;
    return true;
}

bool DecodeBmp(const std::uint8_t* d, std::size_t n, Progress& progress, Pixmap& out) {
    out = Pixmap{};
    BmpHeader h;
    // An offset at or past the end of the file is refused, so the subtraction for the available
    // bytes cannot wrap round.
    if (!ParseHeader(d, n, h) || h.pixelOffset >= n)
        return false;
    // Palette: BGR(A) quads after the header (BGR triples for the old 12-byte header).
    std::uint8_t palette[256][3] = {};
    int paletteSize = 0;
    if (h.bits <= 8) {
        const int entry = h.headerSize == 12 ? 3 : 4;
        const std::size_t at = 14 + std::size_t(h.headerSize);
        paletteSize =
            h.colorsUsed && h.colorsUsed < (1u << h.bits) ? int(h.colorsUsed) : (1 << h.bits);
        const std::size_t available = at < n ? (n - at) / std::size_t(entry) : 0;
        // Cut down to the entries the file has room for, so the loop below stays inside the
        // buffer.
        paletteSize = int(std::min<std::size_t>(std::size_t(paletteSize), available));
        for (int i = 0; i < paletteSize; ++i) {
            const std::uint8_t* p = d + at + std::size_t(i) * std::size_t(entry);
            palette[i][0] = p[2];
            palette[i][1] = p[1];
            palette[i][2] = p[0];
        }
    }
    if (!Allocate(out, h.width, h.height, 3))
        return false;
    // White is what remains wherever nothing gets written: pixels skipped by run-length codes,
    // missing rows, and indexes beyond the palette.
    std::memset(out.data.data(), 255, out.data.size());
    const std::uint8_t* pixels = d + h.pixelOffset;
    const std::size_t available = n - h.pixelOffset;
    // Maps a row number in the file to its upright row: in a bottom-up image of 100 rows, file row
    // 0 is row 99.
    auto rowOf = [&](int fileRow) { return out.Row(h.topDown ? fileRow : h.height - 1 - fileRow); };
    auto put = [&](std::uint8_t* row, int x, int index) {
        if (index < paletteSize)
            std::memcpy(row + x * 3, palette[index], 3);
    };

    if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
        int x = 0, y = 0;
        std::size_t pos = 0;
        while (pos + 1 < available && y < h.height) {
            // Codes come in byte pairs. A non-zero first byte repeats the second, and for 4 bits
            // its two halves alternate, high half first: count 5 with value 0x12 gives 1 2 1 2 1.
            // Pixels past the right edge are dropped.
            const int count = pixels[pos], value = pixels[pos + 1];
            pos += 2;
            if (count > 0) {
                std::uint8_t* row = rowOf(y);
                for (int i = 0; i < count && x < h.width; ++i, ++x)
                    put(row, x, h.bits == 8 ? value : (i & 1 ? value & 15 : value >> 4));
            } else if (value == 0) {
                // Ends the current line; the code 1 below ends the whole bitmap.
                x = 0, ++y;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                if (pos + 1 >= available)
                    break;
                // Moves right and onward by the two bytes that follow. x is held at the width, and
                // a y past the last row ends the outer loop.
                x = std::min(x + pixels[pos], h.width), y += pixels[pos + 1];
                pos += 2;
            } else {
                // Values from 3 up announce that many pixels stored one by one, two to a byte at 4
                // bits.
                const int literal = value;
                const std::size_t bytes =
                    h.bits == 8 ? std::size_t(literal) : (std::size_t(literal) + 1) / 2;
                if (pos + bytes > available || y >= h.height)
                    break;
                std::uint8_t* row = rowOf(y);
                for (int i = 0; i < literal && x < h.width; ++i, ++x) {
                    const int b = pixels[pos + (h.bits == 8 ? std::size_t(i) : std::size_t(i) / 2)];
                    put(row, x, h.bits == 8 ? b : (i & 1 ? b & 15 : b >> 4));
                }
                // Literal data is padded to an even length: 3 bytes advance the position by 4.
                pos += (bytes + 1) & ~std::size_t(1);
            }
        }
        return progress.Report(100);
    }

    // Rows are padded to multiples of four bytes: 5 pixels of 24 bits make 120 bits, which round
    // up to 128 bits, or 16 bytes.
    const std::size_t stride = ((std::size_t(h.width) * std::size_t(h.bits) + 31) / 32) * 4;
    std::uint32_t masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    if (h.compression == BI_RGB && h.bits == 16)
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
    if (h.compression == BI_RGB && h.bits == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0;
    const MaskChannel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    for (int fy = 0; fy < h.height; ++fy) {
        // A short file keeps the rows it has; the rest stays white.
        if (std::size_t(fy + 1) * stride > available)
            break;
        const std::uint8_t* src = pixels + std::size_t(fy) * stride;
        std::uint8_t* row = rowOf(fy);
        switch (h.bits) {
        case 1:
        case 4:
        case 8: {
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1
            // by 0.
            const int perByte = 8 / h.bits, mask = (1 << h.bits) - 1;
            for (int x = 0; x < h.width; ++x) {
                const int shift = (perByte - 1 - x % perByte) * h.bits;
                put(row, x, (src[x / perByte] >> shift) & mask);
            }
            break;
        }
        case 24:
            for (int x = 0; x < h.width; ++x) {
                row[x * 3] = src[x * 3 + 2];
                row[x * 3 + 1] = src[x * 3 + 1];
                row[x * 3 + 2] = src[x * 3];
            }
            break;
        // Only 16 and 32 bits arrive here, since ParseHeader rejects any depth not handled above.
        default: {
            const int bytes = h.bits / 8;
            for (int x = 0; x < h.width; ++x) {
                const std::uint8_t* p = src + x * bytes;
                const std::uint32_t v = bytes == 2 ? Le16(p) : Le32(p);
                std::uint8_t rgba[4] = {red(v), green(v), blue(v), 255};
                // Without an alpha mask the pixel must stay at 255, because MaskChannel would
                // return 0 for an empty mask.
                if (masks[3])
                    rgba[3] = alpha(v);
                ComposeOnWhite(rgba, row + x * 3, 1, 3);
            }
            break;
        }
        }
        // Checked on every 64th row; an abandoned decode hands back an empty pixmap rather than
        // part of a picture.
        if ((fy & 63) == 0 && !progress.Report(100.0 * fy / h.height)) {
            out = Pixmap{};
            return false;
        }
    }
    return progress.Report(100);
}

} // namespace ik5

// PNG through libpng: 1-16 bits, palette, grayscale, alpha and transparency composed on white,
// embedded ICC profiles converted to sRGB, EXIF orientation from the eXIf chunk.
#include <cstring>

#include <png.h>

#include "file/Decoders.h"

namespace ik5 {

namespace {

// PNG integers are stored most significant byte first, so the bytes 00 00 01 90 give 400. The
// caller must have four readable bytes at `p`.
std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// A read cursor over bytes that the caller keeps alive. `pos` stays at or below `size`, which is
// what keeps the subtraction in ReadFromMemory from wrapping.
struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Comparing with what is left avoids the overflow that `pos + length` could have. png_error
    // does not return, so the copy below runs only when all the requested bytes exist.
    if (length > reader->size - reader->pos)
        png_error(png, "truncated");
    std::memcpy(out, reader->data + reader->pos, length);
    reader->pos += length;
}

// libpng requires an error callback that never returns. The jump lands at the setjmp in RunDecode,
// which then returns false.
[[noreturn]] void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// Holds whatever has to outlive a jump out of libpng. DecodePng owns it, so the vectors are still
// destroyed normally when an error cuts RunDecode short.
struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    MemoryReader reader{};
    Pixmap* out = nullptr;
    Bytes buffer;
    Bytes profile;
    Progress* progress = nullptr;
};

bool RunDecode(PngState& s) {
    // Has to be armed before the first libpng call below that can fail. A jump back here runs no
    // destructors, so the locals of this function must stay plain values; anything that owns
    // memory belongs in PngState.
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_read_fn(s.png, &s.reader, ReadFromMemory);
    png_set_user_limits(s.png, kMaxDimension, kMaxDimension);
    png_read_info(s.png, s.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    if (!SizeAllowed(width, height, 4))
        return false;

    png_charp name = nullptr;
    png_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
    int compression = 0;
    // The profile bytes belong to the info struct, so they are copied for DecodePng to use after
    // that struct is destroyed.
    if (png_get_iCCP(s.png, s.info, &name, &compression, &profile, &profileSize) && profile)
        s.profile.assign(profile, profile + profileSize);

    // Turns palette entries into RGB, grays under 8 bits into 8, and a tRNS chunk into alpha. With
    // the 16-bit scaling below, each sample ends up as one byte.
    png_set_expand(s.png);
    if (depth == 16)
        png_set_scale_16(s.png);
    // Gives 7 for an Adam7 file and 1 otherwise. It must precede png_read_update_info, which
    // settles the row layout from the requested transformations; the channel count read afterwards
    // can differ from the header's, as a palette with tRNS comes out with 4.
    const int passes = png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    const int fileChannels = png_get_channels(s.png, s.info);
    const bool alpha = fileChannels == 2 || fileChannels == 4;
    const int channels = alpha ? fileChannels - 1 : fileChannels;
    // The rows are written into memory sized at one byte per sample, so a wider layout would run
    // past their ends.
    if (png_get_rowbytes(s.png, s.info) != std::size_t(width) * std::size_t(fileChannels))
        return false;
    if (!Allocate(*s.out, int(width), int(height), channels))
        return false;

    const std::size_t rowBytes = std::size_t(width) * std::size_t(fileChannels);
    // Interlaced files fill every row in each pass, so alpha is composed after the last.
    const bool wholeImage = alpha && passes > 1;
    // Opaque images decode straight into `out` and need no buffer. Alpha takes one reused row, or
    // the whole image when interlaced: 100 x 50 RGBA then needs 400 * 50 = 20000 bytes.
    s.buffer.resize(wholeImage ? rowBytes * height : (alpha ? rowBytes : 0));
    const double total = double(passes) * double(height);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_bytep row = !alpha       ? s.out->Row(int(y))
                            : wholeImage ? s.buffer.data() + rowBytes * y
                                         : s.buffer.data();
            // In an interlaced file a given `y` must get the same memory in each pass, because
            // libpng adds the new pixels to those left by earlier passes.
            png_read_row(s.png, row, nullptr);
            if (alpha && !wholeImage)
                ComposeOnWhite(row, s.out->Row(int(y)), int(width), channels);
            // Asked once per 32 rows; a false answer stops the decode. With 7 passes of 100 rows,
            // row 32 of the second pass reports 100 * 132 / 700, about 18.9.
            if ((y & 31) == 0 && !s.progress->Report(100.0 * (pass * double(height) + y) / total))
                return false;
        }
    }
    if (wholeImage)
        for (png_uint_32 y = 0; y < height; ++y)
            ComposeOnWhite(s.buffer.data() + rowBytes * y, s.out->Row(int(y)), int(width),
                           channels);
    return true;
}

} // namespace

bool ProbePng(const std::uint8_t* d, std::size_t n, FileFacts& facts) {
    // 33 bytes cover the 8-byte signature and the whole IHDR chunk (length 4, type 4, data 13, CRC
    // 4), so the fixed offsets read below are in range.
    if (n < 33 || std::memcmp(d, "\x89PNG\r\n\x1A\n", 8) != 0 || std::memcmp(d + 12, "IHDR", 4))
        return false;
    const std::uint32_t width = Be32(d + 16), height = Be32(d + 20);
    const int depth = d[24], colorType = d[25];
    if (!SizeAllowed(width, height, 4))
        return false;
    int channels;
    switch (colorType) {
    case 0:
        channels = 1;
        break;
    case 2:
        channels = 3;
        break;
    case 3:
        channels = 1;
        break;
    case 4:
        channels = 2;
        break;
    case 6:
        channels = 4;
        break;
    default:
        return false;
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return false;
    facts.typeCode = IK5_TYPE_PNG;
    facts.storedWidth = int(width);
    facts.storedHeight = int(height);
    facts.fileChannels = channels;
    facts.bitsPerPixel = (colorType == 0 || colorType == 3) ? 8 : colorType == 2 ? 24 : 32;
    facts.colorSpace =
        (colorType == 0 || colorType == 4) ? IK5_COLORSPACE_GRAY : IK5_COLORSPACE_RGB;
    // The chunks must all be there up to IEND, with image data; on the way, the profile and
    // the EXIF block.
    std::size_t pos = 8;
    bool data = false;
    // A chunk takes 12 bytes besides its data, for length, type and CRC. The loop condition also
    // keeps `n - pos - 12` from wrapping when the stated length is checked. The CRCs are not
    // verified in this walk.
    while (pos + 12 <= n) {
        const std::uint32_t length = Be32(d + pos);
        if (length > n - pos - 12)
            return false;
        const std::uint8_t* type = d + pos + 4;
        if (std::memcmp(type, "iCCP", 4) == 0)
            facts.hasProfile = true;
        else if (std::memcmp(type, "eXIf", 4) == 0)
            facts.orientation = ExifOrientation(d + pos + 8, length);
        else if (std::memcmp(type, "IDAT", 4) == 0)
            data = true;
        else if (std::memcmp(type, "IEND", 4) == 0)
            return data;
        pos += 12 + std::size_t(length);
    }
    return false;
}

bool DecodePng(const std::uint8_t* data, std::size_t size, Progress& progress, Pixmap& out) {
    PngState state;
    state.reader = {data, size, 0};
    state.out = &out;
    state.progress = &progress;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!state.png)
        return false;
    state.info = png_create_info_struct(state.png);
    bool ok = state.info && RunDecode(state);
    // Runs after success and failure alike, and copes with an info pointer that is still null.
    png_destroy_read_struct(&state.png, &state.info, nullptr);
    // Only three-channel pixels go through the profile; gray output keeps its values.
    if (ok && out.channels == 3 && !state.profile.empty())
        ConvertRgbToSrgb(state.profile.data(), state.profile.size(), out);
    if (!ok)
        out = Pixmap{};
    return ok && progress.Report(100);
}

} // namespace ik5

// TIFF through libtiff's RGBA reader (any photometric it knows), read in bands for progress;
// the orientation tag is applied like an EXIF orientation.
#include <algorithm>
#include <cstring>

#include <tiffio.h>

#include "file/Decoders.h"

namespace ik5 {

namespace {

// The file handle given to libtiff's callbacks. SeekProc refuses targets beyond `size` and
// ReadProc advances only by what it copied, so `pos` never passes the end.
struct MemoryFile {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

tsize_t ReadProc(thandle_t h, tdata_t buf, tsize_t size) {
    auto* f = static_cast<MemoryFile*>(h);
    // At the end of the data the answer is 0, and a read that crosses the end is shortened: with
    // 10 bytes left, a request for 16 returns 10. libtiff sees the short count and treats it as a
    // failed read.
    if (size <= 0 || f->pos >= f->size)
        return 0;
    const std::size_t n = std::min<std::size_t>(std::size_t(size), f->size - f->pos);
    std::memcpy(buf, f->data + f->pos, n);
    f->pos += n;
    return tsize_t(n);
}
tsize_t WriteProc(thandle_t, tdata_t, tsize_t) {
    return 0;
}
toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(h);
    // Offsets are unsigned, so a negative one arrives wrapped and the addition wraps it back: in a
    // 100-byte file, SEEK_END with -8 gives 92. A result before the start becomes a huge number
    // and fails the size test, leaving `pos` unchanged.
    std::uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
    const std::uint64_t target = base + offset;
    if (target > f->size)
        return toff_t(-1);
    f->pos = std::size_t(target);
    return toff_t(target);
}
int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t h) {
    return toff_t(static_cast<MemoryFile*>(h)->size);
}
// Returning 0 says that no mapping is available, so libtiff goes through ReadProc.
int MapProc(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void UnmapProc(thandle_t, tdata_t, toff_t) {}

// The static initialiser runs once, even with several threads. The handlers are global to libtiff,
// so this silences its messages for the whole process.
void Silence() {
    static const bool done = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)done;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// The returned handle keeps a pointer to `file`, which must therefore outlive it. Both callers
// declare the MemoryFile first, so it is destroyed after the handle is closed. In the mode string,
// "r" reads and "m" turns memory mapping off.
std::unique_ptr<TIFF, TiffCloser> Open(MemoryFile& file) {
    Silence();
    return std::unique_ptr<TIFF, TiffCloser>(TIFFClientOpen("memory", "rm", &file, ReadProc,
                                                            WriteProc, SeekProc, CloseProc,
                                                            SizeProc, MapProc, UnmapProc));
}

} // namespace

bool ProbeTiff(const std::uint8_t* data, std::size_t size, FileFacts& facts) {
    MemoryFile file{data, size, 0};
    auto tiff = Open(file);
    if (!tiff)
        return false;
    std::uint32_t width = 0, height = 0;
    std::uint16_t samples = 1, extra = 0, photometric = PHOTOMETRIC_RGB, orientation = 1;
    std::uint16_t* extraTypes = nullptr;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) || !SizeAllowed(width, height, 4))
        return false;
    // The Defaulted calls supply the standard's value when a tag is absent, such as one sample per
    // pixel. Photometric is fetched without a default, so a file lacking it keeps the RGB set
    // above.
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    char message[1024];
    // Asks libtiff whether its RGBA reader can handle this layout, so that a file DecodeTiff could
    // not read is refused already here. The message buffer has to hold 1024 characters.
    if (!TIFFRGBAImageOK(tiff.get(), message))
        return false;
    facts.typeCode = IK5_TYPE_TIFF;
    facts.storedWidth = int(width);
    facts.storedHeight = int(height);
    facts.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
    const bool palette = photometric == PHOTOMETRIC_PALETTE;
    const bool gray =
        photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    // Extra samples, such as alpha, are not counted as colour: RGBA gives 4 - 1 = 3.
    facts.fileChannels = samples - extra;
    facts.bitsPerPixel = extra > 0 ? 32 : (palette || gray) ? 8 : 24;
    facts.colorSpace = gray                                   ? IK5_COLORSPACE_GRAY
                       : photometric == PHOTOMETRIC_SEPARATED ? IK5_COLORSPACE_CMYK
                                                              : IK5_COLORSPACE_RGB;
    std::uint32_t profileSize = 0;
    void* profile = nullptr;
    facts.hasProfile = TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &profileSize, &profile) != 0;
    return true;
}

bool DecodeTiff(const std::uint8_t* data, std::size_t size, Progress& progress, Pixmap& out) {
    out = Pixmap{};
    MemoryFile file{data, size, 0};
    auto tiff = Open(file);
    if (!tiff)
        return false;
    char message[1024];
    TIFFRGBAImage img;
    // The 0 asks libtiff not to stop at the first read error. Once Begin has succeeded,
    // TIFFRGBAImageEnd has to run, so later failures only clear `ok` and fall through to it.
    if (!TIFFRGBAImageOK(tiff.get(), message) || !TIFFRGBAImageBegin(&img, tiff.get(), 0, message))
        return false;
    const std::uint32_t width = img.width, height = img.height;
    // Pixels come in stored order; the orientation is applied by the caller.
    img.req_orientation = img.orientation;
    bool ok = SizeAllowed(width, height, 4) && Allocate(out, int(width), int(height), 3);
    Bytes band;
    constexpr std::uint32_t kBand = 64;
    if (ok) {
        try {
            // Caught on the spot because an exception leaving the function would skip
            // TIFFRGBAImageEnd. A width of 1000 needs 1000 * 64 * 4 = 256000 bytes.
            band.resize(std::size_t(width) * kBand * 4);
        } catch (...) {
            ok = false;
        }
    }
    // A height of 200 is read as rows 0-63, 64-127, 128-191 and 192-199, the last band holding
    // only 8.
    for (std::uint32_t y = 0; ok && y < height; y += kBand) {
        const std::uint32_t rows = std::min(kBand, height - y);
        img.row_offset = int(y);
        img.col_offset = 0;
        // Opaque white beforehand, so that pixels libtiff leaves unwritten come out white and not
        // as remains of the previous band.
        std::memset(band.data(), 0xFF, band.size());
        if (!TIFFRGBAImageGet(&img, reinterpret_cast<std::uint32_t*>(band.data()), width, rows)) {
            ok = y > 0; // keep what was read of a damaged file
            break;
        }
        // With the requested orientation equal to the file's, rows come top-down as stored.
        // libtiff hands out premultiplied alpha: white shows through by 255 - alpha.
        for (std::uint32_t r = 0; r < rows; ++r) {
            const std::uint8_t* src = band.data() + std::size_t(r) * width * 4;
            std::uint8_t* dst = out.Row(int(y + r));
            for (std::uint32_t x = 0; x < width; ++x, src += 4, dst += 3) {
                // For red at alpha 128, premultiplied to (128, 0, 0), 127 is added to each
                // channel, giving (255, 127, 127). The clamp covers files whose colour exceeds
                // their alpha.
                const int white = 255 - src[3];
                for (int c = 0; c < 3; ++c)
                    dst[c] = std::uint8_t(std::min(255, src[c] + white));
            }
        }
        // A refusal clears `ok`, which ends the loop and empties `out` below.
        ok = progress.Report(100.0 * y / height);
    }
    TIFFRGBAImageEnd(&img);
    if (ok) {
        std::uint32_t profileSize = 0;
        void* profile = nullptr;
        // The profile memory belongs to libtiff and lasts until the handle closes at the end of
        // this function, so it needs no copy or free.
        if (TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &profileSize, &profile) && profile)
            ConvertRgbToSrgb(static_cast<const std::uint8_t*>(profile), profileSize, out);
    }
    if (!ok)
        out = Pixmap{};
    return ok && progress.Report(100);
}

} // namespace ik5

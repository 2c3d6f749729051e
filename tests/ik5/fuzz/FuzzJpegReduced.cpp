// Differential libFuzzer target for the reduced progressive JPEG decoder: whatever file it
// decodes at 1/8 from the DC scans, libjpeg decodes the same file with only those scans kept,
// at the same scale, to the same size and the same pixels (within one level); at 1/4 the sizes
// agree. Files libjpeg itself complains about (a warning or an error) are compared for size
// only when both decode, and never for pixels: on damaged data the two may fill in differently.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "file/JpegReduced.h"

namespace {

// An abort is what libFuzzer records as a crash, keeping the input that caused it. Unlike assert,
// the check stays in builds with NDEBUG, and the do-while form makes it one statement, so it can
// be the body of the unbraced pixel loop below.
#define DIFF_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "invariant broken at %s:%d: %s\n", __FILE__, __LINE__,            \
                         #condition);                                                              \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// Larger pictures and longer scan lists only slow the run down.
constexpr long kLargestPixels = 1 << 22;
constexpr int kMostScans = ik5::kMaxJpegScans;

// The two length bytes are big-endian and count themselves but not the marker: at pos 2, bytes 00
// 10 give 2 + 2 + 16 = 20. The result is capped at n, and even a length of 0 moves on by two
// bytes, so the walks below end.
std::size_t SegmentEnd(const std::uint8_t* d, std::size_t n, std::size_t pos) {
    if (pos + 4 > n)
        return n;
    return std::min(n, pos + 2 + ((std::size_t(d[pos + 2]) << 8) | d[pos + 3]));
}

// The file without its AC scans (spectral start above 0): their headers and data left out.
// Empty when the file's markers cannot be walked.
std::vector<std::uint8_t> DcScansOnly(const std::uint8_t* d, std::size_t n, int& scans) {
    // The start marker has no length field, so its two bytes are copied apart and the walk begins
    // at 2. The caller must have checked that they exist.
    std::vector<std::uint8_t> kept(d, d + 2);
    std::size_t pos = 2;
    scans = 0;
    while (pos + 4 <= n) {
        // Anything but 0xFF where a marker is due gives an empty result, and the caller then falls
        // back to the whole file.
        if (d[pos] != 0xFF)
            return {};
        const std::uint8_t marker = d[pos + 1];
        // Bytes after the end marker are dropped. A file that never reaches one yields an empty
        // result, even when its scans were walked without trouble.
        if (marker == 0xD9) {
            kept.insert(kept.end(), d + pos, d + pos + 2);
            return kept;
        }
        const std::size_t end = SegmentEnd(d, n, pos);
        // Tables between scans are kept even if only a dropped scan used them, since a later DC
        // scan may need them.
        if (marker != 0xDA) {
            kept.insert(kept.end(), d + pos, d + end);
            pos = end;
            continue;
        }
        ++scans;
        // A scan header holds its component count at pos + 4, then two bytes for each component,
        // then the spectral start. Three components put that byte at pos + 5 + 6 = pos + 11.
        const std::size_t count = pos + 4 < n ? d[pos + 4] : 0;
        const std::size_t ss = pos + 5 + 2 * count;
        if (ss >= end || end > n)
            return {};
        // Header and compressed data are kept or dropped as one piece, or the next marker would
        // not follow directly.
        const std::size_t dataEnd = ik5::JpegEntropyEnd(d, n, end);
        if (d[ss] == 0)
            kept.insert(kept.end(), d + pos, d + dataEnd);
        pos = dataEnd;
    }
    return {};
}

// base must stay the first member: the callbacks get a jpeg_error_mgr pointer and cast it back to
// the whole struct.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    int warnings = 0;
};

// libjpeg does not expect error_exit to return, and its default ends the process. The jump goes
// back to the setjmp in Libjpeg, which leaves ok false.
void OnError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Negative levels are warnings about damaged data, the others are trace messages. One warning is
// enough to make the result not clean.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0)
        ++reinterpret_cast<ErrorManager*>(cinfo->err)->warnings;
}

void Silent(j_common_ptr) {}

// ok is set only after the last row and the finish call, so the sizes may be filled in while ok is
// false.
struct Decoded {
    bool ok = false;
    bool clean = false;
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> pixels;
};

Decoded Libjpeg(const std::vector<std::uint8_t>& file, unsigned denom) {
    Decoded out;
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    // jpeg_std_error fills in every handler, so the replacements have to come after it.
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.emit_message = OnMessage;
    err.base.output_message = Silent;
    jpeg_create_decompress(&cinfo);
    if (setjmp(err.jump) == 0) {
        jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
        if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK &&
            long(cinfo.image_width) * long(cinfo.image_height) <= kLargestPixels) {
            cinfo.scale_num = 1;
            cinfo.scale_denom = denom;
            cinfo.dct_method = JDCT_ISLOW;
            // With smoothing on, libjpeg may estimate missing AC coefficients from neighbouring DC
            // values, which would spoil a comparison against a file stripped of its AC scans.
            cinfo.do_block_smoothing = FALSE;
            jpeg_start_decompress(&cinfo);
            out.width = int(cinfo.output_width);
            out.height = int(cinfo.output_height);
            out.channels = int(cinfo.output_components);
            const std::size_t stride = std::size_t(out.width) * std::size_t(out.channels);
            out.pixels.resize(stride * std::size_t(out.height));
            while (cinfo.output_scanline < cinfo.output_height) {
                JSAMPROW row = out.pixels.data() + std::size_t(cinfo.output_scanline) * stride;
                jpeg_read_scanlines(&cinfo, &row, 1);
            }
            jpeg_finish_decompress(&cinfo);
            out.ok = true;
            out.clean = err.warnings == 0;
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// Chroma upsampling could differ by more than one level, so pixels are compared only when this
// holds. It is false when no progressive frame header comes before the first scan.
bool AllComponentsFull(const std::uint8_t* d, std::size_t n) {
    // The frame header: 1x1 sampling for every component (no chroma to upsample).
    for (std::size_t pos = 2; pos + 4 <= n;) {
        if (d[pos] != 0xFF)
            return false;
        const std::uint8_t marker = d[pos + 1];
        const std::size_t end = SegmentEnd(d, n, pos);
        if (marker == 0xC2) {
            const std::size_t count = pos + 9 < n ? d[pos + 9] : 0;
            for (std::size_t c = 0; c < count; ++c) {
                // Each component takes three bytes from pos + 10, and the second holds its
                // sampling: component 1 is read at pos + 14. A lone component passes with any
                // sampling, having no other to be scaled against.
                const std::size_t at = pos + 10 + 3 * c + 1;
                if (at >= end || (count > 1 && d[at] != 0x11))
                    return false;
            }
            return true;
        }
        if (marker == 0xDA || marker == 0xD9)
            return false;
        pos = end;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return 0;
    for (const unsigned denom : {8u, 4u}) {
        ik5::Progress progress(nullptr);
        double reported = 0;
        ik5::Pixmap reduced;
        ik5::Bytes profile;
        const ik5::ReducedResult result =
            ik5::DecodeProgressiveReduced(data, size, denom, progress, reported, reduced, profile);
        if (result != ik5::ReducedResult::Done)
            continue;
        DIFF_CHECK(!reduced.Empty());
        DIFF_CHECK(reduced.data.size() == reduced.Stride() * std::size_t(reduced.height));
        int scans = 0;
        const std::vector<std::uint8_t> dcOnly = DcScansOnly(data, size, scans);
        if (scans > kMostScans)
            continue;
        // At 1/8 the reference sees only the DC scans. At 1/4, or when the walk failed, it decodes
        // the whole file and only the sizes are compared.
        const Decoded reference = Libjpeg(
            denom == 8 && !dcOnly.empty() ? dcOnly : std::vector<std::uint8_t>(data, data + size),
            denom);
        if (!reference.ok || !reference.clean)
            continue;
        DIFF_CHECK(reduced.width == reference.width);
        DIFF_CHECK(reduced.height == reference.height);
        DIFF_CHECK(reduced.channels == reference.channels);
        if (denom != 8 || dcOnly.empty() || !AllComponentsFull(data, size))
            continue;
        // The size checks come first because one index runs through both buffers. A level of 128
        // against 127 passes, 130 against 128 aborts.
        for (std::size_t i = 0; i < reduced.data.size(); ++i)
            DIFF_CHECK(std::abs(int(reduced.data[i]) - int(reference.pixels[i])) <= 1);
    }
    return 0;
}

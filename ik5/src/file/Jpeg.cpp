// JPEG through libjpeg(-turbo): header reading, DCT-scaled decoding with CMYK/YCCK and ICC
// handling, and the baseline encoder.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "file/Decoders.h"

namespace ik5 {

namespace {

// A progressive file with more scans than this is damaged or hostile: real encoders write
// about ten, and each scan costs a pass over the whole coefficient buffer.
constexpr int kMaxScans = 200;
// Warnings (corrupt data) after which a decode gives up instead of producing noise slowly.
constexpr int kMaxWarnings = 1000;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    int warnings = 0;
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && ++err->warnings > kMaxWarnings)
        OnError(cinfo);
}

void OnOutput(j_common_ptr) {}

void InitErrors(ErrorManager& err) {
    jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.emit_message = OnMessage;
    err.base.output_message = OnOutput;
}

struct ProgressBridge {
    jpeg_progress_mgr base;
    Progress* progress;
    bool decompress;
};

void OnProgress(j_common_ptr cinfo) {
    auto* bridge = reinterpret_cast<ProgressBridge*>(cinfo->progress);
    if (bridge->decompress &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        OnError(cinfo);
    const jpeg_progress_mgr& p = bridge->base;
    const double passes = p.total_passes > 0 ? p.total_passes : 1;
    const double inPass = p.pass_limit > 0 ? double(p.pass_counter) / double(p.pass_limit) : 0;
    if (!bridge->progress->Report(100.0 * (p.completed_passes + inPass) / passes))
        OnError(cinfo);
}

std::uint16_t Be16(const std::uint8_t* p) {
    return std::uint16_t((p[0] << 8) | p[1]);
}

// Facts from the markers before the first scan.
struct JpegHeader {
    int width = 0, height = 0, components = 0;
    bool progressive = false;
    bool adobe = false;
    int adobeTransform = -1;
    int orientation = 1;
    bool hasProfile = false;
};

bool ParseHeader(const std::uint8_t* d, std::size_t n, JpegHeader& h) {
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return false;
    std::size_t pos = 2;
    while (pos + 4 <= n) {
        if (d[pos] != 0xFF) {
            ++pos; // tolerate junk between segments, as libjpeg does
            continue;
        }
        const std::uint8_t marker = d[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return false; // end or scan before any frame header
        const std::size_t length = Be16(d + pos + 2);
        if (length < 2 || pos + 2 + length > n)
            return false;
        const std::uint8_t* seg = d + pos + 4;
        const std::size_t segLen = length - 2;
        if (marker == 0xE1 && segLen > 6 && std::memcmp(seg, "Exif\0\0", 6) == 0) {
            h.orientation = ExifOrientation(seg + 6, segLen - 6);
        } else if (marker == 0xE2 && segLen > 14 && std::memcmp(seg, "ICC_PROFILE\0", 12) == 0) {
            h.hasProfile = true;
        } else if (marker == 0xEE && segLen >= 12 && std::memcmp(seg, "Adobe", 5) == 0) {
            h.adobe = true;
            h.adobeTransform = seg[11];
        } else if ((marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 &&
                   marker != 0xCC) {
            // The kinds libjpeg decodes: 8-bit baseline, extended and progressive, Huffman or
            // arithmetic coded; not lossless, hierarchical or 12-bit files.
            const bool supported = marker == 0xC0 || marker == 0xC1 || marker == 0xC2 ||
                                   marker == 0xC9 || marker == 0xCA;
            if (!supported || segLen < 6 || seg[0] != 8)
                return false;
            h.progressive = marker == 0xC2 || marker == 0xCA;
            h.height = Be16(seg + 1);
            h.width = Be16(seg + 3);
            h.components = seg[5];
            return h.width > 0 && h.height > 0 &&
                   (h.components == 1 || h.components == 3 || h.components == 4);
        }
        pos += 2 + length;
    }
    return false;
}

class JpegSource final : public DeferredSource {
public:
    explicit JpegSource(Bytes bytes) : m_bytes(std::move(bytes)) {}
    bool Decode(int minWidth, int minHeight, Progress& progress, Pixmap& out) override;

private:
    Bytes m_bytes;
};

// Everything the decode touches after setjmp lives here, outside the jumping frame's locals.
struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    ProgressBridge bridge;
    Pixmap* out = nullptr;
    Bytes row;
    std::unique_ptr<CmykConverter> cmyk;
    JOCTET* profile = nullptr;
    unsigned int profileSize = 0;
};

bool RunDecode(DecodeState& s, const std::uint8_t* data, std::size_t size, int minWidth,
               int minHeight) {
    jpeg_decompress_struct& cinfo = s.cinfo;
    if (setjmp(s.err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Caps libjpeg's own buffers (the coefficient buffer of a progressive file).
    cinfo.mem->max_memory_to_use = long(kMaxImageBytes);
    cinfo.progress = &s.bridge.base;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
        OnError(reinterpret_cast<j_common_ptr>(&cinfo));
    if (!SizeAllowed(cinfo.image_width, cinfo.image_height, 4))
        OnError(reinterpret_cast<j_common_ptr>(&cinfo));

    // The smallest DCT reduction (1/8, 1/4, 1/2) that still gives at least the size asked for.
    unsigned denom = 1;
    if (minWidth > 0 && minHeight > 0) {
        for (unsigned d : {8u, 4u, 2u}) {
            if ((cinfo.image_width + d - 1) / d >= unsigned(minWidth) &&
                (cinfo.image_height + d - 1) / d >= unsigned(minHeight)) {
                denom = d;
                break;
            }
        }
    }
    cinfo.scale_num = 1;
    cinfo.scale_denom = denom;
    cinfo.dct_method = JDCT_ISLOW;

    int channels = 3;
    bool cmykInput = false;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        cinfo.out_color_space = JCS_GRAYSCALE;
        channels = 1;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo.out_color_space = JCS_CMYK; // libjpeg turns YCCK into CMYK
        cmykInput = true;
        break;
    default:
        cinfo.out_color_space = JCS_RGB;
        break;
    }
    jpeg_read_icc_profile(&cinfo, &s.profile, &s.profileSize);
    if (cmykInput) {
        // Adobe applications write inverted CMYK; so does everything that writes an Adobe
        // marker with CMYK, which is every CMYK writer in practice.
        s.cmyk =
            std::make_unique<CmykConverter>(s.profile, s.profileSize, cinfo.saw_Adobe_marker != 0);
    }
    jpeg_start_decompress(&cinfo);
    if (!Allocate(*s.out, int(cinfo.output_width), int(cinfo.output_height), channels))
        OnError(reinterpret_cast<j_common_ptr>(&cinfo));
    if (cmykInput)
        s.row.resize(std::size_t(cinfo.output_width) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        if (cmykInput) {
            JSAMPROW rows[1] = {s.row.data()};
            jpeg_read_scanlines(&cinfo, rows, 1);
            s.cmyk->Convert(s.row.data(), s.out->Row(y), int(cinfo.output_width));
        } else {
            JSAMPROW rows[4];
            const int count = std::min(4, int(cinfo.output_height) - y);
            for (int i = 0; i < count; ++i)
                rows[i] = s.out->Row(y + i);
            jpeg_read_scanlines(&cinfo, rows, JDIMENSION(count));
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool JpegSource::Decode(int minWidth, int minHeight, Progress& progress, Pixmap& out) {
    DecodeState state{};
    InitErrors(state.err);
    state.cinfo.err = &state.err.base;
    state.bridge.base.progress_monitor = OnProgress;
    state.bridge.progress = &progress;
    state.bridge.decompress = true;
    state.out = &out;
    bool ok = RunDecode(state, m_bytes.data(), m_bytes.size(), minWidth, minHeight);
    if (ok && out.channels == 3 && state.profile)
        ConvertRgbToSrgb(state.profile, state.profileSize, out);
    std::free(state.profile);
    if (!ok) {
        out = Pixmap{};
        return false;
    }
    return progress.Report(100);
}

} // namespace

bool ProbeJpeg(const std::uint8_t* data, std::size_t size, FileFacts& facts) {
    JpegHeader h;
    if (!ParseHeader(data, size, h) || !SizeAllowed(h.width, h.height, 4))
        return false;
    facts.typeCode = h.progressive ? IK5_TYPE_JPEG_PROGRESSIVE : IK5_TYPE_JPEG;
    facts.storedWidth = h.width;
    facts.storedHeight = h.height;
    facts.orientation = h.orientation;
    facts.fileChannels = h.components;
    facts.bitsPerPixel = h.components == 1 ? 8 : 24;
    facts.hasProfile = h.hasProfile;
    if (h.components == 1)
        facts.colorSpace = IK5_COLORSPACE_GRAY;
    else if (h.components == 4)
        facts.colorSpace =
            h.adobe && h.adobeTransform == 2 ? IK5_COLORSPACE_YCCK : IK5_COLORSPACE_CMYK;
    else
        facts.colorSpace = IK5_COLORSPACE_RGB;
    return true;
}

std::unique_ptr<DeferredSource> MakeJpegSource(Bytes bytes) {
    return std::make_unique<JpegSource>(std::move(bytes));
}

namespace {

struct EncodeState {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    ProgressBridge bridge;
    std::FILE* file = nullptr;
};

bool RunEncode(EncodeState& s, const Pixmap& pixels, int quality, const char* comment) {
    jpeg_compress_struct& cinfo = s.cinfo;
    if (setjmp(s.err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    cinfo.progress = &s.bridge.base;
    jpeg_stdio_dest(&cinfo, s.file);
    cinfo.image_width = JDIMENSION(pixels.width);
    cinfo.image_height = JDIMENSION(pixels.height);
    cinfo.input_components = pixels.channels;
    cinfo.in_color_space = pixels.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.write_JFIF_header = TRUE;
    cinfo.write_Adobe_marker = FALSE;
    if (pixels.channels == 3) {
        const int factor = quality < 90 ? 2 : 1; // 4:2:0 below 90, 4:4:4 above
        cinfo.comp_info[0].h_samp_factor = factor;
        cinfo.comp_info[0].v_samp_factor = factor;
        for (int c = 1; c < 3; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    if (comment && *comment)
        jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment),
                          unsigned(std::min<std::size_t>(std::strlen(comment), 65533)));
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row[1] = {const_cast<JSAMPLE*>(pixels.Row(int(cinfo.next_scanline)))};
        jpeg_write_scanlines(&cinfo, row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

bool EncodeJpegToFile(std::FILE* file, const Pixmap& pixels, int quality, const char* comment,
                      Progress& progress) {
    EncodeState state{};
    InitErrors(state.err);
    state.cinfo.err = &state.err.base;
    state.bridge.base.progress_monitor = OnProgress;
    state.bridge.progress = &progress;
    state.bridge.decompress = false;
    state.file = file;
    return RunEncode(state, pixels, quality, comment);
}

} // namespace ik5

// JPEG through libjpeg(-turbo): header reading, DCT-scaled decoding with CMYK/YCCK and ICC
// handling (a progressive file reduced to 1/8 or 1/4 goes to the reduced decoder first, and
// otherwise reads only the scans the scale needs), and the baseline encoder.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "file/Decoders.h"
#include "file/JpegReduced.h"

namespace ik5 {

namespace {

// Warnings (corrupt data) after which a decode gives up instead of producing noise slowly.
constexpr int kMaxWarnings = 1000;
// A reduced decode keeps at least this many decoded pixels per target pixel and the resampler
// does the rest (measured: the same SSIM against a full-resolution reference as a full decode).
constexpr unsigned kDctOversample = 2;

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
    // Set once the scans are read in buffered-image mode: the single output pass then maps
    // onto outputFrom-100 (libjpeg would count it as one of two passes).
    double outputFrom = -1;
    // A decode started again after a DC-only attempt continues from where that one got.
    double floor = 0;
    double reported = 0;
};

// Reports a percentage of the decode, kept in order across a second attempt.
void ReportDecode(j_common_ptr cinfo, ProgressBridge& bridge, double percent) {
    bridge.reported = bridge.floor + (100 - bridge.floor) * percent / 100;
    if (!bridge.progress->Report(bridge.reported))
        OnError(cinfo);
}

void OnProgress(j_common_ptr cinfo) {
    auto* bridge = reinterpret_cast<ProgressBridge*>(cinfo->progress);
    if (bridge->decompress &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans)
        OnError(cinfo);
    const jpeg_progress_mgr& p = bridge->base;
    const double passes = p.total_passes > 0 ? p.total_passes : 1;
    const double inPass = p.pass_limit > 0 ? double(p.pass_counter) / double(p.pass_limit) : 0;
    if (!bridge->decompress) {
        if (!bridge->progress->Report(100.0 * (p.completed_passes + inPass) / passes))
            OnError(cinfo);
        return;
    }
    ReportDecode(cinfo, *bridge,
                 bridge->outputFrom >= 0 ? bridge->outputFrom + (100 - bridge->outputFrom) * inPass
                                         : 100.0 * (p.completed_passes + inPass) / passes);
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
    long long coefficientBytes = 0;
};

// The size of the coefficient buffer libjpeg keeps for a progressive file: 64 two-byte
// coefficients per block of each component, its blocks rounded up to whole MCUs. `components`
// points at the frame header's component records (id, sampling factors, table).
long long CoefficientBytes(int width, int height, const std::uint8_t* components, int count) {
    int maxH = 1, maxV = 1;
    for (int c = 0; c < count; ++c) {
        maxH = std::max(maxH, components[3 * c + 1] >> 4);
        maxV = std::max(maxV, components[3 * c + 1] & 15);
    }
    long long bytes = 0;
    for (int c = 0; c < count; ++c) {
        const long long h = std::max(1, components[3 * c + 1] >> 4);
        const long long v = std::max(1, components[3 * c + 1] & 15);
        const long long blocksWide = (width * h + 8 * maxH - 1) / (8 * maxH);
        const long long blocksHigh = (height * v + 8 * maxV - 1) / (8 * maxV);
        bytes += (blocksWide + h - 1) / h * h * ((blocksHigh + v - 1) / v * v) * 64 * 2;
    }
    return bytes;
}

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
            if (h.width <= 0 || h.height <= 0 ||
                !(h.components == 1 || h.components == 3 || h.components == 4) ||
                segLen < 6 + 3 * std::size_t(h.components))
                return false;
            if (h.progressive)
                h.coefficientBytes = CoefficientBytes(h.width, h.height, seg + 6, h.components);
            return true;
        }
        pos += 2 + length;
    }
    return false;
}

class JpegSource final : public DeferredSource {
public:
    explicit JpegSource(Bytes bytes) : m_bytes(std::move(bytes)) {}
    bool Decode(int targetWidth, int targetHeight, Progress& progress, Pixmap& out) override;

private:
    Bytes m_bytes;
};

// Which scans of a progressive file a reduced decode reads.
//  - DcOnly (1/8): the DC scans alone. A 1/8 output of the luma, and of chroma that is not
//    subsampled both ways, is the DC alone, so the AC scans, most of the file, need not be
//    decoded. 4:2:0 chroma at 1/8 would take its first AC coefficients too; from the DC alone
//    it has half the resolution, which the oversampling still keeps at or above the target.
//  - LowBand (1/4): the DC scans and the first pass of every AC scan that starts within the
//    lowest frequencies (zigzag 1-kJpegLowBandEnd). A 1/4 output is two pixels per block each
//    way: the luma's 2 x 2 inverse DCT draws mostly on the lowest AC coefficients, which the
//    usual scan scripts send in a small early scan, and chroma's whole band comes in one first
//    pass each. The higher-band scan and the refinement scans that add the last bits of
//    precision (about four fifths of a large photo's bytes) are skipped: what they add lies
//    above the target's frequencies, which the resampler takes out (measured on real photos
//    reduced to 560 and 200 px: within 0.0006 SSIM of a full decode against a full-resolution
//    reference, the 18 MP one 3 x faster).
//  - All: every scan (baseline files, reductions to 1/2 and full size).
// (Taking 1/8 below kDctOversample for the sake of the DC path was measured: 0.002-0.02 SSIM
// lost against a full-resolution reference at 560 px.)
enum class ScanPlan { All, DcOnly, LowBand };

struct Scale {
    unsigned denom = 1;
    ScanPlan plan = ScanPlan::All;
};

Scale ChooseScale(unsigned width, unsigned height, bool progressive, int targetWidth,
                  int targetHeight) {
    if (targetWidth <= 0 || targetHeight <= 0)
        return {};
    for (unsigned d : {8u, 4u, 2u}) {
        if ((width + d - 1) / d >= kDctOversample * unsigned(targetWidth) &&
            (height + d - 1) / d >= kDctOversample * unsigned(targetHeight))
            return {d, !progressive ? ScanPlan::All
                       : d == 8     ? ScanPlan::DcOnly
                       : d == 4     ? ScanPlan::LowBand
                                    : ScanPlan::All};
    }
    return {};
}

// The parts of a progressive file a reduced decode reads: everything but the scans its plan
// leaves out (their headers and entropy-coded data), found by their markers without decoding
// them. With the usual scan order the DC refinement comes after most AC scans; skipping those
// by their markers, not decoding them, is what makes the reduced paths cheap. Anything the
// walk does not understand is passed on as it is, for libjpeg to judge. False when the file
// has more scans than a decode accepts; `kept` counts the scans passed on.
struct Span {
    const std::uint8_t* data;
    std::size_t size;
};

bool ListSpans(const std::uint8_t* d, std::size_t n, ScanPlan plan, std::vector<Span>& spans,
               int& kept) {
    spans.clear();
    kept = 0;
    std::size_t start = 0, pos = 2;
    int scans = 0;
    while (pos + 4 <= n) {
        if (d[pos] != 0xFF || d[pos + 1] == 0xFF) {
            ++pos; // junk or fill bytes, as libjpeg skips them
            continue;
        }
        const std::uint8_t marker = d[pos + 1];
        if (marker == 0xD9)
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;
            continue;
        }
        const std::size_t end = pos + 2 + Be16(d + pos + 2);
        if (end > n || (marker == 0xDA && end < pos + 8))
            break;
        if (marker != 0xDA) {
            pos = end;
            continue;
        }
        if (++scans > kMaxJpegScans)
            return false;
        const std::size_t components = d[pos + 4];
        const std::size_t spectral = pos + 5 + 2 * components;
        const std::size_t dataEnd = JpegEntropyEnd(d, n, end);
        // Spectral start, and the high nibble of the approximation byte: above 0 for a
        // refinement pass.
        const int ss = spectral < end ? d[spectral] : 0;
        const int ah = spectral + 2 < end ? d[spectral + 2] >> 4 : 0;
        const bool skip = ss > 0 && (plan == ScanPlan::DcOnly || ah > 0 || ss > kJpegLowBandEnd);
        if (skip) {
            spans.push_back({d + start, pos - start});
            start = dataEnd;
        } else {
            ++kept;
        }
        pos = dataEnd;
    }
    spans.push_back({d + start, n - start});
    return true;
}

// A libjpeg source over the spans, ending in an inserted EOI as jpeg_mem_src does.
struct SpanSource {
    jpeg_source_mgr base;
    const std::vector<Span>* spans;
    std::size_t next;
};

void SpanInit(j_decompress_ptr) {}
void SpanTerm(j_decompress_ptr) {}

boolean SpanFill(j_decompress_ptr cinfo) {
    static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
    auto* src = reinterpret_cast<SpanSource*>(cinfo->src);
    while (src->next < src->spans->size()) {
        const Span& span = (*src->spans)[src->next++];
        if (span.size == 0)
            continue;
        src->base.next_input_byte = span.data;
        src->base.bytes_in_buffer = span.size;
        return TRUE;
    }
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->base.next_input_byte = kEnd;
    src->base.bytes_in_buffer = 2;
    return TRUE;
}

void SpanSkip(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr& src = *cinfo->src;
    while (count > long(src.bytes_in_buffer)) {
        count -= long(src.bytes_in_buffer);
        SpanFill(cinfo);
    }
    if (count > 0) {
        src.next_input_byte += count;
        src.bytes_in_buffer -= std::size_t(count);
    }
}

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
    std::vector<Span> spans;
    int keptScans = 0;
    SpanSource source{};
};

// True when every component's DC coefficient has its full precision: each has had a DC scan
// and no successive-approximation bit is still to come (libjpeg's coefficient-precision
// table).
bool DcComplete(const jpeg_decompress_struct& cinfo) {
    for (int c = 0; c < cinfo.num_components; ++c)
        if (cinfo.coef_bits[c][0] != 0)
            return false;
    return true;
}

// True when the low band a LowBand decode draws on has arrived for every component: the DC
// whole, and each of the lowest AC coefficients from at least its first pass.
bool LowBandComplete(const jpeg_decompress_struct& cinfo) {
    if (!DcComplete(cinfo))
        return false;
    for (int c = 0; c < cinfo.num_components; ++c)
        for (int k = 1; k <= kJpegLowBandEnd; ++k)
            if (cinfo.coef_bits[c][k] < 0)
                return false;
    return true;
}

// Buffered-image mode: reads the scans the plan keeps (the source passes no others on), then
// sets up one output pass from them. The DC-only plan stops reading as soon as the DC is
// complete. False when the file ends first (truncated) or lacks part of what the plan needs.
bool StartReducedOutput(DecodeState& s, ScanPlan plan) {
    jpeg_decompress_struct& cinfo = s.cinfo;
    const j_common_ptr common = reinterpret_cast<j_common_ptr>(&cinfo);
    cinfo.buffered_image = TRUE;
    jpeg_start_decompress(&cinfo);
    // Progress: the input counts as one pass over the rows for each scan kept (at least a DC
    // scan and its refinement) mapped onto 0-50, the output pass onto 50-100.
    constexpr double kInputShare = 50;
    const double rowsExpected =
        std::max(2, s.keptScans) * double(std::max(1u, cinfo.total_iMCU_rows));
    double rows = 0;
    ReportDecode(common, s.bridge, 0);
    for (;;) {
        const int status = jpeg_consume_input(&cinfo);
        if (status == JPEG_REACHED_EOI && plan == ScanPlan::LowBand && LowBandComplete(cinfo))
            break;
        if (status == JPEG_REACHED_EOI || status == JPEG_SUSPENDED)
            return false;
        if (cinfo.input_scan_number > kMaxJpegScans)
            OnError(common);
        if (status == JPEG_ROW_COMPLETED || status == JPEG_SCAN_COMPLETED)
            ReportDecode(common, s.bridge,
                         std::min(kInputShare, kInputShare * ++rows / rowsExpected));
        if (status == JPEG_SCAN_COMPLETED && plan == ScanPlan::DcOnly && DcComplete(cinfo))
            break;
    }
    // Smoothing would guess the coefficients not read (for the DC-only plan, those of the
    // 2 x 2 output of 4:2:0 chroma): the output is made from what the file says, as a full
    // decode's is.
    cinfo.do_block_smoothing = FALSE;
    s.bridge.outputFrom = kInputShare;
    jpeg_start_output(&cinfo, cinfo.input_scan_number);
    return true;
}

enum class DecodeResult { Done, Failed, Incomplete };

// `plan`: the scans to read, as the file's header (read by ParseHeader) calls for.
DecodeResult RunDecode(DecodeState& s, const std::uint8_t* data, std::size_t size, int targetWidth,
                       int targetHeight, ScanPlan plan) {
    jpeg_decompress_struct& cinfo = s.cinfo;
    if (setjmp(s.err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return DecodeResult::Failed;
    }
    jpeg_create_decompress(&cinfo);
    // Caps libjpeg's own buffers (the coefficient buffer of a progressive file).
    cinfo.mem->max_memory_to_use = long(kMaxImageBytes);
    cinfo.progress = &s.bridge.base;
    if (plan != ScanPlan::All) {
        if (!ListSpans(data, size, plan, s.spans, s.keptScans))
            OnError(reinterpret_cast<j_common_ptr>(&cinfo));
        s.source.base.init_source = SpanInit;
        s.source.base.fill_input_buffer = SpanFill;
        s.source.base.skip_input_data = SpanSkip;
        s.source.base.resync_to_restart = jpeg_resync_to_restart;
        s.source.base.term_source = SpanTerm;
        s.source.spans = &s.spans;
        s.source.next = 0;
        cinfo.src = &s.source.base;
    } else {
        jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    }
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
        OnError(reinterpret_cast<j_common_ptr>(&cinfo));
    if (!SizeAllowed(cinfo.image_width, cinfo.image_height, 4))
        OnError(reinterpret_cast<j_common_ptr>(&cinfo));
    Scale scale = ChooseScale(cinfo.image_width, cinfo.image_height, cinfo.progressive_mode != 0,
                              targetWidth, targetHeight);
    if (plan != scale.plan && plan != ScanPlan::All) {
        // libjpeg reads the header otherwise than ParseHeader (a damaged file): the scans left
        // out may be needed, so the decode starts again with the whole file.
        jpeg_destroy_decompress(&cinfo);
        return DecodeResult::Incomplete;
    }
    scale.plan = plan;
    cinfo.scale_num = 1;
    cinfo.scale_denom = scale.denom;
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
    if (scale.plan == ScanPlan::All) {
        jpeg_start_decompress(&cinfo);
    } else if (!StartReducedOutput(s, scale.plan)) {
        jpeg_destroy_decompress(&cinfo);
        return DecodeResult::Incomplete;
    }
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
    // After a reduced output the rest of the file is left unread.
    if (scale.plan == ScanPlan::All)
        jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return DecodeResult::Done;
}

bool JpegSource::Decode(int targetWidth, int targetHeight, Progress& progress, Pixmap& out) {
    JpegHeader header;
    Scale scale;
    if (ParseHeader(m_bytes.data(), m_bytes.size(), header))
        scale = ChooseScale(unsigned(header.width), unsigned(header.height), header.progressive,
                            targetWidth, targetHeight);
    ScanPlan plan = scale.plan;
    double floor = 0;
    if (plan != ScanPlan::All && (header.components == 1 || header.components == 3)) {
        // The reduced decoder takes the ordinary files; what it leaves goes to libjpeg, from
        // the scans the plan keeps (damage), or from every scan (a sound file whose first scans
        // do not complete what the scale needs).
        Bytes profile;
        switch (DecodeProgressiveReduced(m_bytes.data(), m_bytes.size(), scale.denom, progress,
                                         floor, out, profile)) {
        case ReducedResult::Done:
            if (out.channels == 3 && !profile.empty())
                ConvertRgbToSrgb(profile.data(), profile.size(), out);
            return progress.Report(100);
        case ReducedResult::Abandoned:
            return false;
        case ReducedResult::Incomplete:
            plan = ScanPlan::All;
            break;
        case ReducedResult::NotHandled:
            break;
        }
    }
    DecodeResult result = DecodeResult::Incomplete;
    // A progressive file whose kept scans never complete (cut short, or a scan script that
    // leaves the low band to refinement passes) is decoded as any other file: every scan there
    // is, with libjpeg's smoothing of what is missing.
    for (int attempt = 0; result == DecodeResult::Incomplete && attempt < 2; ++attempt) {
        DecodeState state{};
        InitErrors(state.err);
        state.cinfo.err = &state.err.base;
        state.bridge.base.progress_monitor = OnProgress;
        state.bridge.progress = &progress;
        state.bridge.decompress = true;
        state.bridge.floor = floor;
        state.out = &out;
        result = RunDecode(state, m_bytes.data(), m_bytes.size(), targetWidth, targetHeight, plan);
        if (result == DecodeResult::Done && out.channels == 3 && state.profile)
            ConvertRgbToSrgb(state.profile, state.profileSize, out);
        std::free(state.profile);
        floor = state.bridge.reported;
        plan = ScanPlan::All;
    }
    if (result != DecodeResult::Done) {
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
    facts.coefficientBytes = h.coefficientBytes;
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

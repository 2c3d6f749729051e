// Progressive JPEGs reduced to 1/8 are decoded from their DC scans alone, and those reduced to
// 1/4 from their DC and low-band first passes. The files are made here with libjpeg: the same
// pixels and settings written progressive (with a DC refinement scan) and sequential give the
// same coefficients, so the sequential twin, decoded in full, is the reference the DC-only
// result must equal and the low-band result must come close to.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "TestImages.h"
#include "file/JpegReduced.h"

using namespace ik5test;

namespace {

constexpr int kWidth = 250, kHeight = 190; // partial blocks at the right and bottom edges

// Gradients, fine stripes and noise, so that the AC scans carry most of the file; a red
// square top left.
Pixels Picture(int channels) {
    Pixels p{kWidth, kHeight, channels, {}};
    unsigned seed = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int((seed >> 16) % 41) - 20;
            const int stripes = int(60 * std::sin(x * 0.9) * std::cos(y * 0.6));
            const bool red = x < 32 && y < 32;
            const int rgb[3] = {red ? 200 : x * 255 / kWidth, red ? 40 : y * 255 / kHeight,
                                red ? 40 : 128 + stripes + noise};
            for (int c = 0; c < channels; ++c)
                p.data.push_back(std::uint8_t(std::clamp(rgb[c], 0, 255)));
        }
    return p;
}

enum class Script {
    Sequential,
    Standard,   // libjpeg's: DC with successive approximation, refined after most AC scans
    SeparateDc, // one DC scan per component, all AC, then the DC refinements one by one
    SplitBand,  // every component's AC in a low band (1-5) and a high band, then refinements
};

struct Encoding {
    int channels;     // 1 gray, 3 YCbCr, 4 YCCK
    int lumaH, lumaV; // sampling of the first component (the others 1 x 1)
    int restart = 0;  // MCUs per restart interval
    bool rgb = false; // three components stored as RGB (Adobe marker, no transform)
};

std::vector<std::uint8_t> Encode(const Pixels& picture, const Encoding& e, Script script) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(picture.width);
    cinfo.image_height = JDIMENSION(picture.height);
    std::vector<std::uint8_t> rows = picture.data;
    cinfo.input_components = e.channels;
    cinfo.in_color_space = e.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    if (e.channels == 4) {
        // Inverted CMYK as Adobe writes it, stored as YCCK.
        cinfo.in_color_space = JCS_CMYK;
        rows.clear();
        for (std::size_t i = 0; i + 2 < picture.data.size(); i += 3)
            rows.insert(rows.end(), {picture.data[i], picture.data[i + 1], picture.data[i + 2],
                                     std::uint8_t(230)});
    }
    jpeg_set_defaults(&cinfo);
    if (e.channels == 4) {
        jpeg_set_colorspace(&cinfo, JCS_YCCK);
        cinfo.write_Adobe_marker = TRUE;
    }
    if (e.rgb) {
        jpeg_set_colorspace(&cinfo, JCS_RGB);
        cinfo.write_Adobe_marker = TRUE;
    }
    jpeg_set_quality(&cinfo, 90, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.restart_interval = unsigned(e.restart);
    for (int c = 0; c < cinfo.num_components; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    cinfo.comp_info[0].h_samp_factor = e.lumaH;
    cinfo.comp_info[0].v_samp_factor = e.lumaV;
    std::vector<jpeg_scan_info> scans;
    if (script == Script::Standard) {
        jpeg_simple_progression(&cinfo);
    } else if (script == Script::SeparateDc) {
        for (int c = 0; c < cinfo.num_components; ++c)
            scans.push_back({1, {c}, 0, 0, 0, 1});
        for (int c = 0; c < cinfo.num_components; ++c)
            scans.push_back({1, {c}, 1, 63, 0, 0});
        for (int c = 0; c < cinfo.num_components; ++c)
            scans.push_back({1, {c}, 0, 0, 1, 0});
        cinfo.scan_info = scans.data();
        cinfo.num_scans = int(scans.size());
    } else if (script == Script::SplitBand) {
        scans.push_back({cinfo.num_components, {0, 1, 2, 3}, 0, 0, 0, 1});
        for (int c = 0; c < cinfo.num_components; ++c)
            scans.push_back({1, {c}, 1, 5, 0, 1});
        for (int c = 0; c < cinfo.num_components; ++c)
            scans.push_back({1, {c}, 6, 63, 0, 1});
        scans.push_back({cinfo.num_components, {0, 1, 2, 3}, 0, 0, 1, 0});
        for (int c = 0; c < cinfo.num_components; ++c)
            scans.push_back({1, {c}, 1, 63, 1, 0});
        cinfo.scan_info = scans.data();
        cinfo.num_scans = int(scans.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = std::size_t(picture.width) * std::size_t(e.channels);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = rows.data() + stride * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// Offsets of the start-of-scan markers (entropy-coded data never holds FF DA).
std::vector<std::size_t> ScanStarts(const std::vector<std::uint8_t>& b) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xDA)
            starts.push_back(i);
    return starts;
}

// Scrambles the entropy-coded data of the scans `pick` chooses by their spectral start and
// successive-approximation high bit, keeping every marker where it was.
template <typename Pick>
std::vector<std::uint8_t> Scramble(const std::vector<std::uint8_t>& file, Pick pick) {
    auto scrambled = file;
    for (const std::size_t start : ScanStarts(file)) {
        const std::size_t header = start + 2 + (file[start + 2] << 8) + file[start + 3];
        if (!pick(file[header - 3], file[header - 1] >> 4))
            continue;
        std::size_t end = header; // the first marker other than a stuffed byte or a restart
        while (end + 1 < file.size() &&
               !(file[end] == 0xFF && file[end + 1] != 0 && (file[end + 1] & 0xF8) != 0xD0))
            ++end;
        for (std::size_t i = header + 1; i + 16 < end; i += 7)
            if (scrambled[i - 1] != 0xFF) // keeps stuffed bytes: no marker appears
                scrambled[i] = std::uint8_t(scrambled[i] * 31 + 1) & 0x7F;
    }
    return scrambled;
}

// The file resized through the imaging library, as the photo pipeline does it.
Pixels Resize(const std::string& folder, const std::vector<std::uint8_t>& bytes, int w, int h) {
    const std::string path = folder + "/photo.jpg";
    WriteBytes(path, bytes);
    const IK5HANDLE image = IK5FileLoad(path.c_str(), 0, nullptr, 0, 0, 0);
    const IK5IMAGE value{image, 0};
    const IK5IMAGE scaled = IK5Resize(&value, w, h, 1, nullptr, 0, 0, 0);
    Pixels p = Read(scaled.First);
    IK5FreeMemory(image);
    IK5FreeMemory(scaled.First);
    return p;
}

double Psnr(const Pixels& a, const Pixels& b) {
    double mse = 0;
    for (std::size_t i = 0; i < a.data.size(); ++i)
        mse += std::pow(double(a.data[i]) - b.data[i], 2);
    mse /= double(std::max<std::size_t>(1, a.data.size()));
    return 10 * std::log10(255.0 * 255.0 / std::max(mse, 1e-9));
}

struct DcCase {
    const char* name;
    Encoding encoding;
    Script script;
    // 4:2:0 chroma at 1/8 takes AC coefficients in a full decode; from the DC alone it is
    // close, not equal.
    double minPsnr; // 0: pixel for pixel
};

std::ostream& operator<<(std::ostream& os, const DcCase& c) {
    return os << c.name;
}

class DcOnlyDecode : public testing::TestWithParam<DcCase> {
protected:
    void SetUp() override { m_folder = MakeTempFolder(); }
    void TearDown() override { RemoveTree(m_folder); }
    std::string m_folder;
};

// A reduction that decodes at 1/8 gives the full decoder's result; scrambling the AC scans
// changes nothing, so they are not read.
TEST_P(DcOnlyDecode, EqualsFullDecodeWithoutReadingAcScans) {
    const DcCase& c = GetParam();
    const Pixels picture = Picture(c.encoding.channels == 1 ? 1 : 3);
    const auto progressive = Encode(picture, c.encoding, c.script);
    const auto sequential = Encode(picture, c.encoding, Script::Sequential);
    ASSERT_GE(ScanStarts(progressive).size(), 3u);
    const auto scrambled = Scramble(progressive, [](int ss, int) { return ss > 0; });

    for (auto [w, h] : {std::pair{16, 12}, std::pair{13, 9}, std::pair{7, 5}}) {
        const Pixels full = Resize(m_folder, sequential, w, h);
        const Pixels dc = Resize(m_folder, progressive, w, h);
        const Pixels blind = Resize(m_folder, scrambled, w, h);
        ASSERT_EQ(full.width, w);
        ASSERT_EQ(dc.width, w);
        ASSERT_EQ(dc.height, h);
        EXPECT_EQ(dc.data, blind.data) << w << "x" << h;
        if (c.minPsnr == 0)
            EXPECT_EQ(dc.data, full.data) << w << "x" << h;
        else
            EXPECT_GT(Psnr(dc, full), c.minPsnr) << w << "x" << h;
    }
    // Reductions to 1/2 still decode every scan: the scrambled file no longer matches.
    EXPECT_NE(Resize(m_folder, progressive, 60, 45).data, Resize(m_folder, scrambled, 60, 45).data);
}

// A reduction that decodes at 1/4 reads the DC and the first passes of the lowest band, not
// the higher band or the refinements: scrambling those changes nothing, scrambling the low
// band does. The result stays close to the full decoder's.
TEST(Ik5Progressive, QuarterScaleReadsTheLowBandOnly) {
    const std::string folder = MakeTempFolder();
    for (const auto& [name, encoding] :
         {std::pair{"gray", Encoding{1, 1, 1}}, std::pair{"ycc422", Encoding{3, 2, 1}},
          std::pair{"ycc420", Encoding{3, 2, 2}}, std::pair{"ycck", Encoding{4, 1, 1}}}) {
        const Pixels picture = Picture(encoding.channels == 1 ? 1 : 3);
        const auto progressive = Encode(picture, encoding, Script::Standard);
        const auto sequential = Encode(picture, encoding, Script::Sequential);
        const auto highBand =
            Scramble(progressive, [](int ss, int ah) { return ss > 5 || (ss > 0 && ah > 0); });
        const auto lowBand =
            Scramble(progressive, [](int ss, int ah) { return ss == 1 && ah == 0; });
        for (auto [w, h] : {std::pair{30, 22}, std::pair{20, 15}}) { // 1/4 keeps twice these
            SCOPED_TRACE(std::string(name) + " " + std::to_string(w) + "x" + std::to_string(h));
            const Pixels full = Resize(folder, sequential, w, h);
            const Pixels low = Resize(folder, progressive, w, h);
            ASSERT_EQ(low.width, w);
            ASSERT_EQ(low.height, h);
            EXPECT_EQ(low.data, Resize(folder, highBand, w, h).data);
            EXPECT_NE(low.data, Resize(folder, lowBand, w, h).data);
            EXPECT_GT(Psnr(low, full), 40);
        }
    }
    RemoveTree(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Ik5, DcOnlyDecode,
    testing::Values(DcCase{"gray", {1, 1, 1}, Script::Standard, 0},
                    DcCase{"ycc444", {3, 1, 1}, Script::Standard, 0},
                    DcCase{"ycc422", {3, 2, 1}, Script::Standard, 0},
                    DcCase{"ycc444_separate_dc", {3, 1, 1}, Script::SeparateDc, 0},
                    DcCase{"ycck", {4, 1, 1}, Script::Standard, 0},
                    DcCase{"ycc420", {3, 2, 2}, Script::Standard, 30},
                    DcCase{"ycc420_separate_dc", {3, 2, 2}, Script::SeparateDc, 30}),
    [](const testing::TestParamInfo<DcCase>& i) { return std::string(i.param.name); });

// The file without the scans `pick` turns down (by spectral start and successive-approximation
// high bit): their headers and data are left out.
template <typename Pick>
std::vector<std::uint8_t> KeepScans(const std::vector<std::uint8_t>& file, Pick pick) {
    std::vector<std::uint8_t> kept;
    std::size_t from = 0;
    for (const std::size_t start : ScanStarts(file)) {
        const std::size_t header = start + 2 + (file[start + 2] << 8) + file[start + 3];
        if (!pick(file[header - 3], file[header - 1] >> 4))
            continue;
        kept.insert(kept.end(), file.begin() + long(from), file.begin() + long(start));
        from = ik5::JpegEntropyEnd(file.data(), file.size(), header);
    }
    kept.insert(kept.end(), file.begin() + long(from), file.end());
    return kept;
}

// libjpeg's own decode at 1/denom of what the file has, guessing nothing for what it lacks.
Pixels LibjpegDecode(const std::vector<std::uint8_t>& file, unsigned denom) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_denom = denom;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_block_smoothing = FALSE;
    jpeg_start_decompress(&cinfo);
    Pixels p{int(cinfo.output_width), int(cinfo.output_height), int(cinfo.output_components), {}};
    p.data.resize(std::size_t(p.width) * std::size_t(p.height) * std::size_t(p.channels));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = p.data.data() + std::size_t(cinfo.output_scanline) * std::size_t(p.width) *
                                           std::size_t(p.channels);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return p;
}

struct ReducedOutcome {
    ik5::ReducedResult result;
    Pixels pixels;
};

ReducedOutcome DecodeReduced(const std::vector<std::uint8_t>& file, unsigned denom,
                             IK5PROGRESSPROC callback = nullptr) {
    ik5::Progress progress(callback);
    double reported = 0;
    ik5::Pixmap out;
    ik5::Bytes profile;
    const ik5::ReducedResult result = ik5::DecodeProgressiveReduced(
        file.data(), file.size(), denom, progress, reported, out, profile);
    return {result, Pixels{out.width, out.height, out.channels, out.data}};
}

// The reduced decoder takes ordinary files itself (the paths above would hide a file it turns
// down, which libjpeg then decodes): it gives what libjpeg gives from the same scans, at 1/8
// pixel for pixel where no chroma is halved vertically. At 1/4 it keeps the band's
// coefficients alone: with the usual script libjpeg also has the chroma's higher ones, sent in
// the same first pass, so the results are close; with the band in scans of its own, very
// close.
TEST(Ik5Progressive, ReducedDecoderMatchesLibjpegOnTheScansItReads) {
    struct Case {
        const char* name;
        Encoding encoding;
        Script script;
    };
    for (const Case& c :
         {Case{"gray", {1, 1, 1}, Script::Standard}, Case{"ycc444", {3, 1, 1}, Script::Standard},
          Case{"ycc422", {3, 2, 1}, Script::Standard}, Case{"ycc420", {3, 2, 2}, Script::Standard},
          Case{"ycc420_separate_dc", {3, 2, 2}, Script::SeparateDc},
          Case{"gray_restarts", {1, 1, 1, 5}, Script::Standard},
          Case{"ycc422_restarts", {3, 2, 1, 3}, Script::Standard},
          Case{"ycc420_restarts", {3, 2, 2, 1}, Script::SeparateDc}}) {
        SCOPED_TRACE(c.name);
        const auto file = Encode(Picture(c.encoding.channels), c.encoding, c.script);
        const ReducedOutcome dc = DecodeReduced(file, 8);
        ASSERT_EQ(dc.result, ik5::ReducedResult::Done);
        const Pixels dcReference =
            LibjpegDecode(KeepScans(file, [](int ss, int) { return ss > 0; }), 8);
        ASSERT_EQ(dc.pixels.width, dcReference.width);
        ASSERT_EQ(dc.pixels.height, dcReference.height);
        if (c.encoding.lumaV == 1)
            EXPECT_EQ(dc.pixels.data, dcReference.data);
        else
            EXPECT_GT(Psnr(dc.pixels, dcReference), 40);

        const ReducedOutcome low = DecodeReduced(file, 4);
        ASSERT_EQ(low.result, ik5::ReducedResult::Done);
        const Pixels lowReference = LibjpegDecode(
            KeepScans(file, [](int ss, int ah) { return ss > 5 || (ss > 0 && ah > 0); }), 4);
        ASSERT_EQ(low.pixels.width, lowReference.width);
        ASSERT_EQ(low.pixels.height, lowReference.height);
        const bool ownBand = c.encoding.channels == 1 || c.script == Script::SplitBand;
        EXPECT_GT(Psnr(low.pixels, lowReference), ownBand ? 45 : 30);
    }
}

// What the reduced decoder leaves to libjpeg: other colour spaces, cut or damaged data; a sound
// file without the scans the scale needs is incomplete (decoded then from every scan); giving
// up through the progress stops it.
TEST(Ik5Progressive, ReducedDecoderLeavesTheRest) {
    using ik5::ReducedResult;
    const auto file = Encode(Picture(3), {3, 2, 1, 2}, Script::Standard);
    const std::vector<std::size_t> starts = ScanStarts(file);
    ASSERT_EQ(starts.size(), 10u); // DC, 5 AC, DC refinement, 3 AC
    const auto cut = [&](std::size_t size) {
        return std::vector<std::uint8_t>(file.begin(), file.begin() + long(size));
    };
    auto damaged = file; // a byte of the first scan's data that ends it early as a marker
    damaged[starts[0] + 40] = 0xFF;
    damaged[starts[0] + 41] = 0xD9;
    auto badRestart = file; // the first restart marker renumbered
    for (std::size_t i = starts[0] + 14; i + 1 < starts[1]; ++i)
        if (badRestart[i] == 0xFF && badRestart[i + 1] == 0xD0) {
            badRestart[i + 1] = 0xD3;
            break;
        }
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        unsigned denom;
        ReducedResult expected;
    };
    for (const Case& c :
         {Case{"ycck", Encode(Picture(3), {4, 1, 1}, Script::Standard), 8,
               ReducedResult::NotHandled},
          Case{"rgb", Encode(Picture(3), {3, 1, 1, 0, true}, Script::Standard), 8,
               ReducedResult::NotHandled},
          Case{"sequential", Encode(Picture(3), {3, 2, 1}, Script::Sequential), 8,
               ReducedResult::NotHandled},
          Case{"cut inside the first scan", cut((starts[0] + starts[1]) / 2), 8,
               ReducedResult::NotHandled},
          Case{"damaged first scan", damaged, 8, ReducedResult::NotHandled},
          Case{"renumbered restart", badRestart, 8, ReducedResult::NotHandled},
          Case{"cut before the DC refinement", cut(starts[6]), 8, ReducedResult::Incomplete},
          Case{"cut before the low band", cut(starts[1]), 4, ReducedResult::Incomplete},
          Case{"cut after the DC refinement", cut(starts[7]), 4, ReducedResult::Done}}) {
        SCOPED_TRACE(c.name);
        const ReducedOutcome outcome = DecodeReduced(c.bytes, c.denom);
        EXPECT_EQ(outcome.result, c.expected);
        EXPECT_EQ(outcome.pixels.data.empty(), c.expected != ReducedResult::Done);
    }
    EXPECT_EQ(DecodeReduced(file, 4, [](SHORT percent) -> BOOL { return percent < 30; }).result,
              ReducedResult::Abandoned);
}

// Files cut short: after the DC refinement the picture is whole at 1/8 and at 1/4 (the low band
// came before it); with the DC still coarse, the low band missing, or cut inside the first
// scan, the decode reads what there is, as any other file.
TEST(Ik5Progressive, CutFilesStillGiveAPicture) {
    const std::string folder = MakeTempFolder();
    const Pixels picture = Picture(3);
    const auto file = Encode(picture, {3, 2, 1}, Script::Standard);
    const std::vector<std::size_t> starts = ScanStarts(file);
    ASSERT_EQ(starts.size(), 10u); // DC, 5 AC, DC refinement, 3 AC
    struct Cut {
        const char* name;
        std::size_t size;
        double minPsnr; // against the whole file's result; 0: equal
    };
    // 16 x 12 decodes at 1/8, 30 x 22 at 1/4.
    for (auto [w, h] : {std::pair{16, 12}, std::pair{30, 22}}) {
        const Pixels whole = Resize(folder, file, w, h);
        for (const Cut& cut : {Cut{"after the DC refinement", starts[7], 0},
                               Cut{"before the DC refinement", starts[6], 25},
                               Cut{"before the low band", starts[1], 15},
                               Cut{"inside the first scan", (starts[0] + starts[1]) / 2, -1}}) {
            SCOPED_TRACE(std::string(cut.name) + " " + std::to_string(w) + "x" + std::to_string(h));
            const std::vector<std::uint8_t> bytes(file.begin(), file.begin() + long(cut.size));
            const Pixels p = Resize(folder, bytes, w, h);
            ASSERT_EQ(p.width, w);
            ASSERT_EQ(p.height, h);
            const Pixels::Rgb red = p.Mean(0, 0, w / 8, h / 8);
            EXPECT_GT(red.r, red.b + 80);
            if (cut.minPsnr == 0) {
                EXPECT_EQ(p.data, whole.data);
            } else if (cut.minPsnr > 0) {
                EXPECT_GT(Psnr(p, whole), cut.minPsnr);
            }
        }
    }
    RemoveTree(folder);
}

} // namespace

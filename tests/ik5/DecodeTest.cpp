// Decoding: every format, the information record, EXIF orientation, colour management and
// damaged input.
#include <array>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestImages.h"

using namespace ik5test;

namespace {

// Runs the decoding library over fixture files and over files built in memory, and checks the
// sizes, records and colours it gives and the input it refuses. The usual fixture shows a 96 x 64
// picture with a red patch top left and a blue one top right; files with transparency must show
// white bottom left. These constants are the sRGB values expected after decoding, compared as
// patch means within a tolerance. Parameterised suites run a shared body over formats,
// orientations and maker functions for damaged files. A maker returns bytes, and the test writes
// them to a temporary folder and passes the path to the library.
constexpr double kRed[3] = {200, 40, 40};
constexpr double kBlue[3] = {40, 40, 200};
constexpr double kWhite[3] = {255, 255, 255};

// Patch means are taken inside the 16 x 16 corners, away from their edges.
void ExpectPatch(const Pixels& p, int x, int y, const double* rgb, double tolerance,
                 const std::string& what) {
    // Averages the middle 8 x 8 pixels and leaves 4 on each side, so colour that lossy coding
    // smears across a patch edge does not reach the mean.
    const Pixels::Rgb m = p.Mean(x + 4, y + 4, x + 12, y + 12);
    EXPECT_NEAR(m.r, rgb[0], tolerance) << what;
    EXPECT_NEAR(m.g, rgb[1], tolerance) << what;
    EXPECT_NEAR(m.b, rgb[2], tolerance) << what;
}

// The bit count describes the file and the channel count the decoded image, and they can differ:
// palette_alpha.png has 8 bits but 3 channels, and rgba.png has 32 bits but also 3, since
// transparency is not kept as a channel.
struct FormatCase {
    const char* file;
    SHORT type;
    SHORT bits;
    int channels;     // of the decoded image
    double tolerance; // on the patch colours
    bool whiteCorner; // bottom-left corner transparent in the file
};

// Lets the test framework print the file name in its messages instead of the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
    return os << c.file;
}

class Formats : public testing::TestWithParam<FormatCase> {};

TEST_P(Formats, DecodeWithSizeTypeAndColours) {
    const FormatCase& c = GetParam();
    const std::string path = Fixture(c.file);
    IK5FILEINFO info;
    // Filled with a pattern first, so a field the library leaves unwritten cannot pass as the 0
    // that most cases expect in CoefficientBytes.
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_TRUE(IK5FileType(path.c_str(), 0, &info));
    EXPECT_EQ(info.TypeCode, c.type);
    EXPECT_EQ(info.BitsPerPixel, c.bits);
    EXPECT_EQ(info.Width, 96);
    EXPECT_EQ(info.Height, 64);
    EXPECT_EQ(info.FileSize, LONG(ReadBytes(path).size()));
    // A progressive file's decode buffers its coefficients: 96 x 64 at 4:2:0 is 96 luma and
    // 2 x 24 chroma blocks of 128 bytes.
    EXPECT_EQ(info.CoefficientBytes, c.type == IK5_TYPE_JPEG_PROGRESSIVE ? 144 * 128 : 0);

    const Pixels p = Load(path);
    // Stops here on a wrong size, because the patch positions below would lie outside a smaller
    // picture.
    ASSERT_EQ(p.width, 96);
    ASSERT_EQ(p.height, 64);
    EXPECT_EQ(p.channels, c.channels);
    // Red turns into gray by the usual luma weights: 0.299 x 200 + 0.587 x 40 + 0.114 x 40 is
    // about 88. A gray image has no blue patch to compare, so the test ends here.
    if (c.channels == 1) {
        ExpectPatch(p, 0, 0, std::array<double, 3>{88, 88, 88}.data(), c.tolerance, "gray red");
        return;
    }
    ExpectPatch(p, 0, 0, kRed, c.tolerance, "red patch");
    ExpectPatch(p, 80, 0, kBlue, c.tolerance, "blue patch");
    if (c.whiteCorner)
        ExpectPatch(p, 0, 48, kWhite, 1, "transparent corner");
}

// The tolerance follows the coding: 0.5 leaves room for rounding only, while lossy and palette
// files get 4 to 10 because their stored colours are already approximate. A new format needs a
// fixture with the same patches and a row here.
INSTANTIATE_TEST_SUITE_P(
    Ik5, Formats,
    testing::Values(FormatCase{"rgb420.jpg", IK5_TYPE_JPEG, 24, 3, 8, false},
                    FormatCase{"rgb422.jpg", IK5_TYPE_JPEG, 24, 3, 8, false},
                    FormatCase{"rgb444.jpg", IK5_TYPE_JPEG, 24, 3, 6, false},
                    FormatCase{"progressive.jpg", IK5_TYPE_JPEG_PROGRESSIVE, 24, 3, 8, false},
                    FormatCase{"gray.jpg", IK5_TYPE_JPEG, 8, 1, 4, false},
                    FormatCase{"cmyk_adobe.jpg", IK5_TYPE_JPEG, 24, 3, 6, false},
                    FormatCase{"adobergb.jpg", IK5_TYPE_JPEG, 24, 3, 6, false},
                    FormatCase{"rgb8.png", IK5_TYPE_PNG, 24, 3, 0.5, false},
                    FormatCase{"rgb16.png", IK5_TYPE_PNG, 24, 3, 0.5, false},
                    FormatCase{"gray8.png", IK5_TYPE_PNG, 8, 1, 1, false},
                    FormatCase{"palette_alpha.png", IK5_TYPE_PNG, 8, 3, 6, true},
                    FormatCase{"rgba.png", IK5_TYPE_PNG, 32, 3, 0.5, true},
                    FormatCase{"swapped_profile.png", IK5_TYPE_PNG, 24, 3, 3, false},
                    FormatCase{"animated.gif", IK5_TYPE_GIF, 8, 3, 6, true},
                    FormatCase{"rgb24.bmp", IK5_TYPE_BMP, 24, 3, 0.5, false},
                    FormatCase{"palette8.bmp", IK5_TYPE_BMP, 8, 3, 6, false},
                    FormatCase{"rgb_lzw.tif", IK5_TYPE_TIFF, 24, 3, 0.5, false},
                    FormatCase{"lossy.webp", IK5_TYPE_WEBP, 24, 3, 8, false},
                    FormatCase{"alpha_lossless.webp", IK5_TYPE_WEBP, 32, 3, 0.5, true},
                    FormatCase{"photo.heic", IK5_TYPE_HEIF, 24, 3, 8, false},
                    FormatCase{"photo.avif", IK5_TYPE_HEIF, 24, 3, 10, false}));

// The desktop entry offers the program under "Open with" for every kind of file the library
// reads: one fixture of each kind and the types a file manager may give it.
TEST(Ik5DesktopEntry, ListsEveryTypeTheLibraryReads) {
    std::ifstream entry(QS_DESKTOP_ENTRY);
    ASSERT_TRUE(entry) << QS_DESKTOP_ENTRY;
    std::set<std::string> listed;
    for (std::string line; std::getline(entry, line);) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a test for the prefix.
        if (line.rfind("MimeType=", 0) != 0)
            continue;
        // Skips the 9 characters of "MimeType=" and splits the rest at semicolons. A semicolon at
        // the end adds no empty entry.
        std::istringstream types(line.substr(9));
        for (std::string type; std::getline(types, type, ';');)
            listed.insert(type);
    }
    // The HEIC fixture has two names, since file managers may report either; both have to be
    // listed.
    const struct {
        const char* file;
        std::vector<std::string> types;
    } kinds[] = {
        {"rgb420.jpg", {"image/jpeg"}},
        {"rgb8.png", {"image/png"}},
        {"animated.gif", {"image/gif"}},
        {"rgb24.bmp", {"image/bmp"}},
        {"rgb_lzw.tif", {"image/tiff"}},
        {"lossy.webp", {"image/webp"}},
        {"photo.heic", {"image/heif", "image/heic"}},
        {"photo.avif", {"image/avif"}},
    };
    for (const auto& kind : kinds) {
        // The first check proves that the library reads the kind and the inner loop that the entry
        // offers it, so neither side can drop a format unnoticed.
        IK5FILEINFO info{};
        EXPECT_TRUE(IK5FileType(Fixture(kind.file).c_str(), 0, &info)) << kind.file;
        for (const std::string& type : kind.types)
            EXPECT_TRUE(listed.count(type)) << type << " for " << kind.file;
    }
    EXPECT_TRUE(listed.count("inode/directory")) << "folders are offered too";
}

// A reader that ignored the profile would see the patches' colours as Adobe RGB numbers (or
// with red and green swapped): the managed result is the sRGB colour painted.
TEST(Ik5Colour, ProfilesChangeTheNumbersTheyShould) {
    const Pixels adobe = Load(Fixture("adobergb.jpg"));
    ASSERT_EQ(adobe.width, 96);
    ExpectPatch(adobe, 0, 0, kRed, 6, "adobe red");
    const Pixels swapped = Load(Fixture("swapped_profile.png"));
    ASSERT_EQ(swapped.width, 96);
    ExpectPatch(swapped, 0, 0, kRed, 3, "swapped red");
}

TEST(Ik5Colour, YcckJpegAsAdobeWritesIt) {
    Pixels source = Load(Fixture("rgb8.png"));
    ASSERT_EQ(source.channels, 3);
    const std::string folder = MakeTempFolder();
    // Encodes the decoded PNG again as a four-component JPEG, so the expected colours are the same
    // patches as before.
    WriteBytes(folder + "/ycck.jpg", EncodeJpeg(source, 95, true));
    IK5FILEINFO info{};
    ASSERT_TRUE(IK5FileType((folder + "/ycck.jpg").c_str(), 0, &info));
    // The colour space reported is that of the file, while the 24 bits below describe three
    // components although the file stores four.
    EXPECT_EQ(info.ColorSpace, IK5_COLORSPACE_YCCK);
    EXPECT_EQ(info.BitsPerPixel, 24);
    const Pixels p = Load(folder + "/ycck.jpg");
    // The pixels are in memory by now, so the folder can go before an assertion that might end the
    // test early.
    RemoveTree(folder);
    ASSERT_EQ(p.channels, 3);
    ExpectPatch(p, 0, 0, kRed, 6, "ycck red");
    ExpectPatch(p, 80, 0, kBlue, 6, "ycck blue");
}

class Orientation : public testing::TestWithParam<int> {};

// Each file stores the picture turned or mirrored and says so in its EXIF orientation; the
// decoded picture is upright, with the size and record saying so too.
TEST_P(Orientation, UprightPixelsAndSize) {
    const std::string path = Fixture("orient" + std::to_string(GetParam()) + ".jpg");
    IK5FILEINFO info{};
    ASSERT_TRUE(IK5FileType(path.c_str(), 0, &info));
    EXPECT_EQ(info.Orientation, GetParam());
    // Orientations 5 to 8 swap the axes, so those files store 64 x 96, yet the record must give
    // the upright 96 x 64.
    EXPECT_EQ(info.Width, 96);
    EXPECT_EQ(info.Height, 64);
    const IK5HANDLE image = IK5FileLoad(path.c_str(), 0, nullptr, 0, 0, 0);
    ASSERT_NE(image, 0u);
    IK5IMAGEINFO record{};
    ASSERT_TRUE(IK5GetImageType(image, &record));
    EXPECT_EQ(record.Width, 96);
    EXPECT_EQ(record.Height, 64);
    // Scaled (the reduced decode path) and full-size pixels both come out upright.
    const IK5IMAGE value{image, 0};
    // Half size in both directions, which lets the JPEG decoder work at a reduced scale, a path
    // that has to apply the orientation as well.
    const IK5IMAGE half = IK5Resize(&value, 48, 32, 1, nullptr, 0, 0, 0);
    const Pixels full = Read(image);
    const Pixels small = Read(half.First);
    // Both handles are freed before the assertions, so a failed one does not leak them.
    IK5FreeMemory(image);
    IK5FreeMemory(half.First);
    ASSERT_EQ(full.width, 96);
    ExpectPatch(full, 0, 0, kRed, 8, "red top-left");
    ExpectPatch(full, 80, 0, kBlue, 8, "blue top-right");
    ASSERT_EQ(small.width, 48);
    ASSERT_EQ(small.height, 32);
    // At half size a patch is 8 x 8 and the blue one starts at x = 40; the middle 4 x 4 pixels are
    // averaged.
    const Pixels::Rgb red = small.Mean(2, 2, 6, 6), blue = small.Mean(42, 2, 46, 6);
    // Looser than the full-size check: painted red and blue differ by 160 in these channels, and
    // 100 is enough to tell the corners apart.
    EXPECT_GT(red.r, red.b + 100);
    EXPECT_GT(blue.b, blue.r + 100);
}

// The end of the range is exclusive, so this runs 1 to 8, the values EXIF defines.
INSTANTIATE_TEST_SUITE_P(Ik5, Orientation, testing::Range(1, 9));

// The record offsets the program reads, filled from a real file.
TEST(Ik5Records, FileInformationAtTheDesignedOffsets) {
    // The record is read as raw bytes, because going through the struct's members would still pass
    // if a field moved.
    unsigned char raw[sizeof(IK5FILEINFO)];
    std::memset(raw, 0xCD, sizeof raw);
    ASSERT_TRUE(
        IK5FileType(Fixture("orient6.jpg").c_str(), 0, reinterpret_cast<IK5FILEINFO*>(raw)));
    // Copies the bytes out instead of casting a pointer, which avoids misaligned reads.
    auto i16 = [&](int at) {
        std::int16_t v;
        std::memcpy(&v, raw + at, 2);
        return v;
    };
    auto i32 = [&](int at) {
        std::int32_t v;
        std::memcpy(&v, raw + at, 4);
        return v;
    };
    EXPECT_EQ(i16(0), 24);
    // Width at offset 12 and height at 16, both already upright, although the file is stored
    // turned.
    EXPECT_EQ(i32(12), 96);
    EXPECT_EQ(i32(16), 64);
    EXPECT_EQ(i16(28), IK5_TYPE_JPEG);
    EXPECT_EQ(i32(36), std::int32_t(ReadBytes(Fixture("orient6.jpg")).size()));
    EXPECT_EQ(raw[sizeof raw - 1], 0) << "the whole record is written";

    const IK5HANDLE image = IK5FileLoad(Fixture("gray.jpg").c_str(), 0, nullptr, 0, 0, 0);
    // Four guard bytes follow the 36 of the record. They keep the 0xCD pattern unless the library
    // writes too far.
    unsigned char small[36 + 4];
    std::memset(small, 0xCD, sizeof small);
    ASSERT_TRUE(IK5GetImageType(image, reinterpret_cast<IK5IMAGEINFO*>(small)));
    IK5FreeMemory(image);
    std::int32_t width, height;
    // Width is at 16 and height at 20 here, four bytes later than in the file record.
    std::memcpy(&width, small + 16, 4);
    std::memcpy(&height, small + 20, 4);
    EXPECT_EQ(width, 96);
    EXPECT_EQ(height, 64);
    EXPECT_EQ(small[36], 0xCD) << "nothing written past 36 bytes";
}

// Damaged and hostile files: no image, no information, no crash, nothing huge allocated.
struct BadFile {
    // Stores a function and not the bytes, so the fixtures are read when a test runs and not while
    // the test table is built.
    const char* name;
    std::vector<std::uint8_t> (*make)();
};

std::ostream& operator<<(std::ostream& os, const BadFile& c) {
    return os << c.name;
}

std::vector<std::uint8_t> Empty() {
    return {};
}
std::vector<std::uint8_t> Garbage() {
    std::vector<std::uint8_t> b(4096);
    // A fixed formula gives the same bytes on every run. They start 7, 138, 13, which is no image
    // signature.
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = std::uint8_t(i * 131 + 7);
    return b;
}
std::vector<std::uint8_t> JpegHeaderOnly() {
    auto b = ReadBytes(Fixture("rgb420.jpg"));
    // The start marker takes 2 bytes and a three-component frame header 19, so 20 bytes cannot
    // hold a complete size.
    b.resize(20);
    return b;
}
// A JPEG whose frame header claims 65000 x 65000 pixels.
std::vector<std::uint8_t> JpegHuge() {
    auto b = ReadBytes(Fixture("rgb420.jpg"));
    // Starts after the 2-byte start marker and looks for the baseline frame marker, 0xFF 0xC0. If
    // there is none, the file comes back unchanged.
    for (std::size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            // After the marker come two length bytes and the precision, so height is at i + 5 and
            // width at i + 7, high byte first: 0xFDE8 is 65000.
            b[i + 5] = b[i + 7] = 0xFD;
            b[i + 6] = b[i + 8] = 0xE8;
            break;
        }
    return b;
}
// Kinds libjpeg cannot decode: a lossless frame, 12-bit samples.
std::vector<std::uint8_t> JpegFrameChanged(int marker, int precision) {
    auto b = ReadBytes(Fixture("rgb420.jpg"));
    // The byte after 0xFF selects the kind of coding, and the one at i + 4 gives the bits per
    // sample. The compressed data stays as it was, so a refusal has to come from the header.
    for (std::size_t i = 2; i + 4 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            b[i + 1] = std::uint8_t(marker);
            b[i + 4] = std::uint8_t(precision);
            break;
        }
    return b;
}
std::vector<std::uint8_t> JpegLossless() {
    return JpegFrameChanged(0xC3, 8);
}
std::vector<std::uint8_t> Jpeg12Bit() {
    // Baseline frames allow 8-bit samples only, so the marker changes to 0xC1, extended
    // sequential, for a legal 12-bit header.
    return JpegFrameChanged(0xC1, 12);
}
std::vector<std::uint8_t> PngHuge() {
    auto b = ReadBytes(Fixture("rgb8.png"));
    // IHDR width and height: 60000 x 60000 (the CRC no longer matches either).
    const std::uint8_t size[8] = {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60};
    // Offset 16 follows the 8-byte signature and the length and type of the first chunk.
    std::memcpy(b.data() + 16, size, 8);
    return b;
}
std::vector<std::uint8_t> PngTruncated() {
    auto b = ReadBytes(Fixture("rgb8.png"));
    // The header survives the cut, yet the test expects the information call to refuse the file
    // too. It therefore cannot answer from the header alone.
    b.resize(b.size() / 2);
    return b;
}
std::vector<std::uint8_t> BmpHuge() {
    auto b = ReadBytes(Fixture("rgb24.bmp"));
    const std::uint8_t size[8] = {0x60, 0xEA, 0, 0, 0x60, 0xEA, 0, 0};
    // Width and height follow the 14-byte file header and a 4-byte size field. BMP stores the low
    // byte first, so 0x60 0xEA is 60000.
    std::memcpy(b.data() + 18, size, 8);
    return b;
}
std::vector<std::uint8_t> GifNoFrame() {
    auto b = ReadBytes(Fixture("animated.gif"));
    // Keeps the 6-byte signature and the 7-byte screen description, then ends the file with the
    // trailer byte: a valid screen without a picture.
    b.resize(13);
    b.push_back(0x3B);
    return b;
}
std::vector<std::uint8_t> TiffCut() {
    auto b = ReadBytes(Fixture("rgb_lzw.tif"));
    // Leaves the 8-byte header and 4 more bytes, too few for even one directory entry of 12.
    b.resize(12);
    return b;
}
std::vector<std::uint8_t> WebpCut() {
    auto b = ReadBytes(Fixture("lossy.webp"));
    // Keeps the 12-byte container header, the first chunk's 8-byte header and 20 bytes of data.
    b.resize(40);
    return b;
}
std::vector<std::uint8_t> HeifCut() {
    auto b = ReadBytes(Fixture("photo.heic"));
    b.resize(64);
    return b;
}

class BadFiles : public testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, FailCleanly) {
    const std::string folder = MakeTempFolder();
    const std::string path = folder + "/bad";
    WriteBytes(path, GetParam().make());
    IK5FILEINFO info{};
    // The results are collected first and checked after the clean-up, so a failing case leaves no
    // folder or handle behind.
    const BOOL typed = IK5FileType(path.c_str(), 0, &info);
    const IK5HANDLE image = IK5FileLoad(path.c_str(), 0, nullptr, 0, 0, 0);
    // A JPEG is decoded when first used; its damage shows there.
    const IK5IMAGE value{image, 0};
    // Also run when the load gave 0, and resizing a zero handle must itself give 0.
    const IK5IMAGE scaled = IK5Resize(&value, 10, 10, 1, nullptr, 0, 0, 0);
    IK5FreeMemory(image);
    IK5FreeMemory(scaled.First);
    RemoveTree(folder);
    EXPECT_FALSE(typed);
    EXPECT_EQ(image, 0u);
    EXPECT_EQ(scaled.First, 0u);
}

// The last argument names each test after its case, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ik5, BadFiles,
    testing::Values(BadFile{"empty", Empty}, BadFile{"garbage", Garbage},
                    BadFile{"jpeg_header_only", JpegHeaderOnly}, BadFile{"jpeg_huge", JpegHuge},
                    BadFile{"jpeg_lossless", JpegLossless}, BadFile{"jpeg_12bit", Jpeg12Bit},
                    BadFile{"png_huge", PngHuge}, BadFile{"png_truncated", PngTruncated},
                    BadFile{"bmp_huge", BmpHuge}, BadFile{"gif_no_frame_header_only", GifNoFrame},
                    BadFile{"tiff_cut", TiffCut}, BadFile{"webp_cut", WebpCut},
                    BadFile{"heif_cut", HeifCut}),
    [](const testing::TestParamInfo<BadFile>& i) { return std::string(i.param.name); });

// Cut-off files either fail or give an image of the declared size: never garbage sizes.
TEST(Ik5BadFiles, TruncatedFilesFailOrKeepTheirSize) {
    const std::string folder = MakeTempFolder();
    for (const char* name : {"rgb420.jpg", "progressive.jpg", "rgb8.png", "animated.gif",
                             "rgb24.bmp", "rgb_lzw.tif", "lossy.webp", "photo.heic"}) {
        auto bytes = ReadBytes(Fixture(name));
        // Two thirds keeps the header and part of the picture data, so a decoder may stop with an
        // error or return what it has.
        bytes.resize(bytes.size() * 2 / 3);
        WriteBytes(folder + "/cut", bytes);
        const Pixels p = Load(folder + "/cut");
        // A width of 0 stands for a failed load, which is as acceptable as a picture of the full
        // size.
        if (p.width != 0) {
            EXPECT_EQ(p.width, 96) << name;
            EXPECT_EQ(p.height, 64) << name;
        }
    }
    RemoveTree(folder);
}

TEST(Ik5BadFiles, MissingPathsAndNullArguments) {
    IK5FILEINFO info{};
    EXPECT_FALSE(IK5FileType("/nonexistent/photo.jpg", 0, &info));
    EXPECT_FALSE(IK5FileType(Fixture("rgb420.jpg").c_str(), 0, nullptr));
    EXPECT_FALSE(IK5FileType(nullptr, 0, &info));
    EXPECT_EQ(IK5FileLoad(nullptr, 0, nullptr, 0, 0, 0), 0u);
    EXPECT_EQ(IK5FileLoad(IK5_TEST_DATA, 0, nullptr, 0, 0, 0), 0u) << "a folder";
    // No call returned 12345, so the handle must be looked up and not followed as a pointer. The
    // temporary record lives until the end of the statement.
    EXPECT_FALSE(IK5GetImageType(12345, &*std::make_unique<IK5IMAGEINFO>()));
    // Freeing 0 just reports false, which is why the tests above pass on handles of failed loads
    // without checking them.
    EXPECT_FALSE(IK5FreeMemory(0));
    EXPECT_FALSE(IK5FreeMemory(12345));
}

} // namespace

// Decompression bombs: a few dozen bytes that claim a picture of hundreds of millions of pixels
// (18000 x 18000 is 0.97 GB of RGB). Each is refused by its header, before anything is decoded
// or allocated, with the default limit of 100 million pixels.
namespace {

void PutLe16(std::vector<std::uint8_t>& b, int v) {
    // Low byte first, as GIF stores numbers: 18000 is 0x4650 and becomes 0x50 0x46. Values must
    // fit in 16 bits.
    b.push_back(std::uint8_t(v & 0xFF));
    b.push_back(std::uint8_t(v >> 8));
}
void PutBe32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    // High byte first, as PNG stores numbers: 16000 becomes 0x00 0x00 0x3E 0x80.
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(std::uint8_t(v >> shift));
}
// Computes the CRC-32 that PNG uses, bit by bit. Subtracting the lowest bit from zero gives all
// ones or all zeros, which applies the polynomial only when that bit was set.
std::uint32_t Crc32(const std::uint8_t* d, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= d[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
// A PNG chunk with its length and checksum.
void PutPngChunk(std::vector<std::uint8_t>& b, const char* type,
                 const std::vector<std::uint8_t>& data) {
    // The length counts the data alone, but the checksum covers the type as well, so type and data
    // are joined before it is computed.
    PutBe32(b, std::uint32_t(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    b.insert(b.end(), body.begin(), body.end());
    PutBe32(b, Crc32(body.data(), body.size()));
}

// A GIF whose logical screen is width x height, with one frame of frameWidth x frameHeight.
std::vector<std::uint8_t> GifBomb(int width, int height, int frameWidth, int frameHeight) {
    std::vector<std::uint8_t> b = {'G', 'I', 'F', '8', '9', 'a'};
    PutLe16(b, width);
    PutLe16(b, height);
    // Flags for a two-entry colour table, background and aspect bytes, the entries black and
    // white, and the byte that opens an image descriptor. The frame's left and top follow as
    // zeros.
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x2C});
    PutLe16(b, 0);
    PutLe16(b, 0);
    PutLe16(b, frameWidth);
    PutLe16(b, frameHeight);
    // The picture data is the same tiny block whatever size is claimed, so the file stays at 35
    // bytes.
    b.insert(b.end(), {0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});
    return b;
}
std::vector<std::uint8_t> GifScreenAndFrame() {
    return GifBomb(18000, 18000, 18000, 18000);
}
std::vector<std::uint8_t> GifScreenOnly() {
    // The frame is a single pixel and just the screen is huge, so a limit applied to frame sizes
    // alone would let this one through.
    return GifBomb(18000, 18000, 1, 1);
}
std::vector<std::uint8_t> WebpLossless() {
    // VP8L: signature 0x2F, then width - 1 and height - 1 in 14 bits each.
    const std::uint32_t bits = (16000 - 1) | ((16000 - 1) << 14);
    std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F', 0,   0,  0, 0, 'W', 'E', 'B',
                                   'P', 'V', 'P', '8', 'L', 10, 0, 0, 0,   0x2F};
    // The packed sizes go out low byte first. With the signature byte and the five zeros after
    // them they make up the chunk's declared 10 bytes.
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(bits >> (8 * i)));
    b.insert(b.end(), {0, 0, 0, 0, 0});
    // The container's size leaves out its own first 8 bytes: the file has 30, so 22 is written
    // over the zeros at offset 4.
    const std::uint32_t riff = std::uint32_t(b.size() - 8);
    for (int i = 0; i < 4; ++i)
        b[4 + std::size_t(i)] = std::uint8_t(riff >> (8 * i));
    return b;
}
std::vector<std::uint8_t> PngRgb() {
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBe32(header, 16000);
    PutBe32(header, 16000);
    // Eight bits per sample, colour type 2 for RGB, then the compression, filter and interlace
    // methods.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    // The checksum is correct here, unlike in PngHuge, so the claimed size is what is left to
    // refuse.
    PutPngChunk(b, "IHDR", header);
    PutPngChunk(b, "IDAT", {0x78, 0x9C, 0x03, 0x00});
    PutPngChunk(b, "IEND", {});
    return b;
}
std::vector<std::uint8_t> JpegProgressive() {
    // A progressive frame header of 16000 x 16000, three components, and nothing else.
    std::vector<std::uint8_t> b = {0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x11, 0x08, 0x3E,
                                   0x80, 0x3E, 0x80, 0x03, 0x01, 0x22, 0x00, 0x02,
                                   0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xD9};
    return b;
}

class Bombs : public testing::TestWithParam<BadFile> {};

TEST_P(Bombs, AreRefusedBeforeDecoding) {
    const std::string folder = MakeTempFolder();
    const std::string path = folder + "/bomb";
    const std::vector<std::uint8_t> bytes = GetParam().make();
    // Proves that the files really are tiny beside the size they claim; the largest is the PNG
    // with 61 bytes.
    EXPECT_LE(bytes.size(), 64u);
    WriteBytes(path, bytes);
    IK5FILEINFO info{};
    EXPECT_FALSE(IK5FileType(path.c_str(), 0, &info));
    const IK5HANDLE image = IK5FileLoad(path.c_str(), 0, nullptr, 0, 0, 0);
    EXPECT_EQ(image, 0u);
    IK5FreeMemory(image);
    RemoveTree(folder);
}

INSTANTIATE_TEST_SUITE_P(Ik5, Bombs,
                         testing::Values(BadFile{"gif", GifScreenAndFrame},
                                         BadFile{"gif_screen", GifScreenOnly},
                                         BadFile{"webp", WebpLossless}, BadFile{"png", PngRgb},
                                         BadFile{"jpeg_progressive", JpegProgressive}),
                         [](const testing::TestParamInfo<BadFile>& i) {
                             return std::string(i.param.name);
                         });

} // namespace

// The limit is the caller's to set: a 1500 x 1000 picture is refused under one million pixels
// and decoded under two; 0 restores the default.
TEST(Ik5Bombs, ThePixelLimitIsTheCallersToSet) {
    const std::string folder = MakeTempFolder();
    const std::string path = folder + "/wide.gif";
    // The screen is 1.5 million pixels, between the two limits tried below, and the frame is one
    // pixel, which keeps the file small.
    WriteBytes(path, GifBomb(1500, 1000, 1, 1));
    IK5FILEINFO info{};
    // The limit is given in millions of pixels and stays in force for later calls, so both the
    // type query and the load have to follow it.
    ASSERT_TRUE(IK5SetPixelLimit(1));
    EXPECT_FALSE(IK5FileType(path.c_str(), 0, &info));
    EXPECT_EQ(IK5FileLoad(path.c_str(), 0, nullptr, 0, 0, 0), 0u);
    ASSERT_TRUE(IK5SetPixelLimit(2));
    EXPECT_TRUE(IK5FileType(path.c_str(), 0, &info));
    EXPECT_EQ(info.Width, 1500);
    const IK5HANDLE image = IK5FileLoad(path.c_str(), 0, nullptr, 0, 0, 0);
    EXPECT_NE(image, 0u);
    IK5FreeMemory(image);
    // Without this the limit of two million would carry over to tests that run later in the same
    // process.
    ASSERT_TRUE(IK5SetPixelLimit(0));
    // At 18000 x 18000, or 324 million pixels, this is over the default of 100 million, so its
    // refusal shows that 0 did not switch the limit off.
    WriteBytes(path, GifScreenOnly());
    EXPECT_FALSE(IK5FileType(path.c_str(), 0, &info));
    RemoveTree(folder);
}

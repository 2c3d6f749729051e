// Scaling, rotation, colour conversion, saving and progress.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestImages.h"

using namespace ik5test;

namespace {

// Exercises the IK5 imaging calls end to end: resizing, quarter turns, conversion to 24 bits, JPEG
// saving, progress callbacks and drawing. A test gets an image handle from a fixture or a
// generated BMP, passes it to the call, copies the pixels out with Read where it needs them, and
// frees the handles; a returned handle of 0 means failure. Progress callbacks are functions
// without captures, so they share state with their tests through globals or a static, which are
// reset before use. Output files go into a temporary folder that the test removes at its end.
IK5HANDLE LoadFixture(const char* name) {
    return IK5FileLoad(Fixture(name).c_str(), 0, nullptr, 0, 0, 0);
}

// Writes pixels as a lossless PNG-free format the library reads: a 24-bit BMP.
std::string WriteBmp(const std::string& folder, const Pixels& p) {
    // BMP rows are padded to a multiple of 4 bytes: 999 pixels take 2997 bytes, so the stride is
    // 3000.
    const int stride = (p.width * 3 + 3) & ~3;
    // 54 is the 14-byte file header plus the 40-byte info header. The zero fill supplies the row
    // padding and the header fields not set below, such as compression 0 for plain pixels.
    std::vector<std::uint8_t> b(54 + std::size_t(stride) * p.height);
    // Copies bytes because offsets such as 2 and 10 are not aligned for a 32-bit store.
    auto put32 = [&](int at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    b[0] = 'B', b[1] = 'M';
    put32(2, std::uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(p.width));
    put32(22, std::uint32_t(-p.height)); // top-down
    // One colour plane, 24 bits per pixel; each is the low byte of a 16-bit field.
    b[26] = 1, b[28] = 24;
    // BMP stores blue first, so channel c is taken from source channel 2 - c.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c)
                b[54 + std::size_t(y) * stride + x * 3 + c] =
                    p.data[(std::size_t(y) * p.width + x) * 3 + (2 - c)];
    // The name is fixed, so a second call with the same folder replaces the first image.
    const std::string path = folder + "/image.bmp";
    WriteBytes(path, b);
    return path;
}

// Draws a checkerboard of period x period squares starting with black at the top left, not bands.
// When the height does not exceed the period there is one row of squares: 20 x 10 with period 10
// gives a black left half and a white right half.
Pixels Stripes(int width, int height, int period) {
    Pixels p{width, height, 3, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                p.data.push_back((x / period + y / period) % 2 ? 255 : 0);
    return p;
}

Pixels ResizeFile(const std::string& path, int width, int height) {
    const IK5HANDLE image = IK5FileLoad(path.c_str(), 0, nullptr, 0, 0, 0);
    const IK5IMAGE value{image, 0};
    const IK5IMAGE scaled = IK5Resize(&value, width, height, 1, nullptr, 0, 0, 0);
    // The pixels are copied out before the handles are freed, so p stays valid for the caller.
    Pixels p = Read(scaled.First);
    EXPECT_EQ(scaled.Second, 0u);
    IK5FreeMemory(image);
    IK5FreeMemory(scaled.First);
    return p;
}

// Pools the samples of all channels, so a colour tint raises the result as much as a pattern does.
// It is the root of the mean square minus the squared mean: for 0 and 255 that is 32512.5 -
// 16256.25, giving 127.5.
double StdDev(const Pixels& p) {
    double sum = 0, sq = 0;
    for (std::uint8_t v : p.data)
        sum += v, sq += double(v) * v;
    const double n = double(p.data.size());
    // On flat images rounding can push the difference slightly below zero, which would make sqrt
    // return NaN; max prevents that.
    return std::sqrt(std::max(0.0, sq / n - (sum / n) * (sum / n)));
}

// Large reductions of the finest detail: a one-pixel checkerboard becomes the flat grey of
// its light (sRGB 188, the mean of black and white light), without moiré; a filter working on
// the encoded values would darken it to 128.
TEST(Ik5Resize, FineDetailKeepsItsBrightnessWithoutAliasing) {
    const std::string folder = MakeTempFolder();
    const std::string path = WriteBmp(folder, Stripes(999, 701, 1));
    // The reductions are about 10, 3 and 27 times, mostly not whole numbers, where a filter that
    // skips source pixels would show beats against the checkerboard.
    for (auto [w, h] : {std::pair{100, 70}, std::pair{333, 234}, std::pair{37, 26}}) {
        const Pixels p = ResizeFile(path, w, h);
        ASSERT_EQ(p.width, w);
        ASSERT_EQ(p.height, h);
        // The mean leaves out a two-pixel margin, so border handling cannot shift it.
        const Pixels::Rgb m = p.Mean(2, 2, w - 2, h - 2);
        EXPECT_NEAR(m.r, 188, 3) << w;
        // Unlike the mean, this covers the whole image, borders included.
        EXPECT_LT(StdDev(p), 6) << w;
    }
    RemoveTree(folder);
}

// Enlarging keeps edges sharp: a black/white edge stays within a few pixels.
TEST(Ik5Resize, EnlargingKeepsEdgesSharp) {
    const std::string folder = MakeTempFolder();
    const std::string path = WriteBmp(folder, Stripes(20, 10, 10));
    const Pixels p = ResizeFile(path, 200, 100);
    ASSERT_EQ(p.width, 200);
    // Row through the middle of the first band of squares: black 0-99, white 100-199.
    auto at = [&](int x) { return p.data[(std::size_t(25) * 200 + x) * 3]; };
    // The edge lies at x = 100 and one source pixel spans 10 output pixels, so 90 and 110 are one
    // source pixel away on either side and must already be nearly pure.
    EXPECT_LE(at(90), 8);
    EXPECT_GE(at(110), 247);
    int ramp = 0;
    // Counts the in-between greys around the edge. At most 8 are allowed, less than the width of
    // one enlarged source pixel.
    for (int x = 80; x < 120; ++x)
        ramp += at(x) > 20 && at(x) < 235;
    EXPECT_LE(ramp, 8);
    RemoveTree(folder);
}

// The reduced (DCT-scaled) decode of a JPEG gives what a full decode would.
TEST(Ik5Resize, ReducedJpegDecodeMatchesFullDecode) {
    const IK5HANDLE deferred = LoadFixture("rgb444.jpg");
    const IK5HANDLE full = IK5ConvertColor(deferred, 24, 1, 0, 0, 0, 0, 0, 0); // decodes all
    const IK5IMAGE a{deferred, 0}, b{full, 0};
    const IK5IMAGE fromDeferred = IK5Resize(&a, 24, 16, 1, nullptr, 0, 0, 0);
    const IK5IMAGE fromFull = IK5Resize(&b, 24, 16, 1, nullptr, 0, 0, 0);
    const Pixels x = Read(fromDeferred.First), y = Read(fromFull.First);
    for (IK5HANDLE h : {deferred, full, fromDeferred.First, fromFull.First})
        IK5FreeMemory(h);
    // The loop below indexes both images with one counter, so unequal sizes must stop the test
    // here.
    ASSERT_EQ(x.data.size(), y.data.size());
    double mse = 0;
    for (std::size_t i = 0; i < x.data.size(); ++i)
        mse += std::pow(double(x.data[i]) - y.data[i], 2);
    mse /= double(x.data.size());
    // Peak signal-to-noise ratio in decibels. 32 dB corresponds to a mean squared error of about
    // 41, or some 6.4 levels per sample. The 1e-9 floor avoids dividing by zero when both images
    // are identical.
    EXPECT_GT(10 * std::log10(255.0 * 255.0 / std::max(mse, 1e-9)), 32.0);
}

TEST(Ik5Resize, SameSizeAndBadSizes) {
    const IK5HANDLE image = LoadFixture("rgb8.png");
    const IK5IMAGE value{image, 0};
    const IK5IMAGE same = IK5Resize(&value, 96, 64, 1, nullptr, 0, 0, 0);
    EXPECT_EQ(Read(same.First).data, Read(image).data);
    // A zero, a negative and an excessive dimension are each refused with handle 0.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{70000, 10}})
        EXPECT_EQ(IK5Resize(&value, w, h, 1, nullptr, 0, 0, 0).First, 0u) << w << "x" << h;
    EXPECT_EQ(IK5Resize(nullptr, 10, 10, 1, nullptr, 0, 0, 0).First, 0u);
    // A handle number that was not obtained from a load here must be refused just like a null
    // pointer.
    const IK5IMAGE unknown{999999, 0};
    EXPECT_EQ(IK5Resize(&unknown, 10, 10, 1, nullptr, 0, 0, 0).First, 0u);
    IK5FreeMemory(image);
    IK5FreeMemory(same.First);
}

// Angles are in hundredths of a degree; the other fields are expected values for the 96 x 64
// source, whose red patch starts at 0,0. For a clockwise quarter turn the image becomes 64 x 96
// and the patch moves to x = 64 - 16 = 48, y = 0. For a half turn it lands at 96 - 16 = 80, 64 -
// 16 = 48.
struct RotationCase {
    int angle;
    int width, height;
    int redX, redY; // top-left corner of the red patch after turning (patch 16 x 16)
};

class Rotation : public testing::TestWithParam<RotationCase> {};

TEST_P(Rotation, QuarterTurnsMovePixelsExactly) {
    const RotationCase& c = GetParam();
    const IK5HANDLE image = LoadFixture("rgb8.png");
    const IK5IMAGE value{image, 0};
    const IK5IMAGE turned = IK5Rotation(&value, c.angle, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 0, 0);
    const Pixels source = Read(image), p = Read(turned.First);
    // Both handles are released before the first ASSERT, which would otherwise return early and
    // leak them.
    IK5FreeMemory(image);
    IK5FreeMemory(turned.First);
    ASSERT_EQ(p.width, c.width);
    ASSERT_EQ(p.height, c.height);
    // Samples the inside of the patch, two pixels in from its edges.
    const Pixels::Rgb red = p.Mean(c.redX + 2, c.redY + 2, c.redX + 14, c.redY + 14);
    EXPECT_NEAR(red.r, 200, 0.5);
    EXPECT_NEAR(red.g, 40, 0.5);
    // Lossless: the same multiset of pixel values.
    std::vector<std::uint8_t> a = source.data, b = p.data;
    // Sorting drops the positions, so this comparison shows that no sample value was altered or
    // lost, while the patch check above shows that pixels went to the right place.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
}

// Negative angles turn clockwise: -9000 brings the top-left corner to the top-right.
INSTANTIATE_TEST_SUITE_P(
    Ik5, Rotation,
    testing::Values(RotationCase{0, 96, 64, 0, 0}, RotationCase{-9000, 64, 96, 48, 0},
                    RotationCase{-18000, 96, 64, 80, 48}, RotationCase{-27000, 64, 96, 0, 80},
                    RotationCase{9000, 64, 96, 0, 80}, RotationCase{36000, 96, 64, 0, 0}));

TEST(Ik5Rotation, OtherAnglesFail) {
    const IK5HANDLE image = LoadFixture("rgb8.png");
    const IK5IMAGE value{image, 0};
    // 4500 is 45 degrees; only multiples of 9000 appear among the angles expected to work.
    EXPECT_EQ(IK5Rotation(&value, 4500, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 0, 0).First, 0u);
    EXPECT_EQ(IK5Rotation(nullptr, 9000, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 0, 0).First, 0u);
    IK5FreeMemory(image);
}

TEST(Ik5ConvertColor, GrayBecomesThreeEqualChannels) {
    const IK5HANDLE gray = LoadFixture("gray.jpg");
    const IK5HANDLE rgb = IK5ConvertColor(gray, 24, 1, 0, 0, 0, 0, 0, 0);
    IK5IMAGEINFO info{};
    ASSERT_TRUE(IK5GetImageType(rgb, &info));
    EXPECT_EQ(info.BitsPerPixel, 24);
    const Pixels g = Read(gray), p = Read(rgb);
    IK5FreeMemory(gray);
    IK5FreeMemory(rgb);
    ASSERT_EQ(p.channels, 3);
    // The gray image holds one byte per pixel and the converted one three, so gray sample 5 is
    // matched against bytes 15 and 17.
    for (std::size_t i = 0; i < g.data.size(); ++i)
        ASSERT_TRUE(p.data[3 * i] == g.data[i] && p.data[3 * i + 2] == g.data[i]) << i;
    EXPECT_EQ(IK5ConvertColor(0, 24, 1, 0, 0, 0, 0, 0, 0), 0u);
}

// The JPEG written: baseline, JFIF, no EXIF, 4:2:0 below quality 90 and 4:4:4 from 90.
struct Markers {
    bool jfif = false, exif = false;
    // The last start-of-frame marker seen: 0xC0 baseline, 0xC1 extended, 0xC2 progressive, or 0 if
    // none was found.
    int frame = 0;
    // Sampling factors of the first component, horizontal in the high four bits and vertical in
    // the low four: 0x22 means chroma at half size both ways, 0x11 full size.
    int lumaSampling = 0;
};

// Walks the header segments from just after the two-byte start-of-image marker. It stops at the
// start-of-scan marker, since the compressed data after it is not divided into segments with
// lengths, or at the first byte that is not 0xFF.
Markers ReadMarkers(const std::vector<std::uint8_t>& b) {
    Markers m;
    for (std::size_t pos = 2; pos + 4 <= b.size();) {
        if (b[pos] != 0xFF)
            break;
        const int marker = b[pos + 1];
        const std::size_t length = std::size_t((b[pos + 2] << 8) | b[pos + 3]);
        if (marker == 0xE0 && std::memcmp(&b[pos + 4], "JFIF", 4) == 0)
            m.jfif = true;
        // Tests the marker alone, so any APP1 segment counts, XMP included.
        if (marker == 0xE1)
            m.exif = true;
        if (marker >= 0xC0 && marker <= 0xC2) {
            m.frame = marker;
            // Past the marker and length (4 bytes) come precision (1), height (2), width (2),
            // component count (1) and the first component's id (1), which puts its sampling byte
            // at 11.
            m.lumaSampling = b[pos + 11];
        }
        if (marker == 0xDA)
            break;
        // The length counts its own two bytes but not the marker's, hence the 2: a segment at 2
        // with length 16 is followed by one at 20.
        pos += 2 + length;
    }
    return m;
}

TEST(Ik5JpegFileSave, BaselineJfifWithoutExifAndChromaByQuality) {
    const std::string folder = MakeTempFolder();
    const IK5HANDLE image = LoadFixture("orient6.jpg"); // carries EXIF
    // 89 and 90 sit on either side of the point where chroma subsampling is switched off.
    for (auto [quality, sampling] :
         {std::pair{70, 0x22}, std::pair{89, 0x22}, std::pair{90, 0x11}, std::pair{100, 0x11}}) {
        const std::string path = folder + "/out" + std::to_string(quality) + ".jpg";
        ASSERT_TRUE(IK5JpegFileSave(path.c_str(), image, 0, quality, 0, "", nullptr, 0, 0, 0));
        const Markers m = ReadMarkers(ReadBytes(path));
        EXPECT_TRUE(m.jfif);
        EXPECT_FALSE(m.exif);
        EXPECT_EQ(m.frame, 0xC0);
        EXPECT_EQ(m.lumaSampling, sampling) << quality;
        const Pixels p = Load(path);
        EXPECT_EQ(p.width, 96);
        EXPECT_EQ(p.height, 64);
    }
    IK5FreeMemory(image);
    // Only the four files: no temporary left behind.
    EXPECT_EQ(ListFolder(folder).size(), 4u);
    RemoveTree(folder);
}

TEST(Ik5JpegFileSave, FailureLeavesTargetUntouched) {
    const std::string folder = MakeTempFolder();
    const std::string target = folder + "/photo.jpg";
    WriteBytes(target, {'o', 'l', 'd'});
    const IK5HANDLE image = LoadFixture("rgb8.png");
    // Static so that the lambda can use it without a capture; a capturing lambda would not convert
    // to the callback's function pointer. It is set to 0 separately so that a repeated run starts
    // afresh.
    static int calls;
    calls = 0;
    // Continues on the first two reports and abandons on the third, so the save is already under
    // way when it stops.
    auto cancelHalfway = [](SHORT) -> BOOL { return ++calls < 3; };
    EXPECT_FALSE(IK5JpegFileSave(target.c_str(), image, 0, 70, 0, "", cancelHalfway, 0, 0, 0));
    EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    // One entry means only the old target is there and the abandoned save left no temporary file.
    EXPECT_EQ(ListFolder(folder).size(), 1u);
    EXPECT_FALSE(IK5JpegFileSave((folder + "/missing/x.jpg").c_str(), image, 0, 70, 0, "", nullptr,
                                 0, 0, 0));
    EXPECT_FALSE(IK5JpegFileSave(target.c_str(), 0, 0, 70, 0, "", nullptr, 0, 0, 0));
    ASSERT_TRUE(IK5JpegFileSave(target.c_str(), image, 0, 70, 0, "", nullptr, 0, 0, 0));
    EXPECT_EQ(Load(target).width, 96);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The file is private to its owner while being written, so a successful save has to widen the
    // permissions; at least one of the group and other read bits must be set.
    EXPECT_NE(st.st_mode & 0044, 0u) << "readable like any file the user makes";
    IK5FreeMemory(image);
    RemoveTree(folder);
}

// Progress: 0 to 100 in order, and an abandon at any report stops the call with no image.
std::vector<int> g_reports;
// Zero-based index of the report that Record answers with a stop; -1 matches none, so the call
// runs to its end.
int g_abandonAt = -1;
// The report is stored before the comparison, so its index is size - 1: with g_abandonAt at 2 the
// third report returns false and g_reports holds three entries.
BOOL Record(SHORT percent) {
    g_reports.push_back(percent);
    return int(g_reports.size()) - 1 != g_abandonAt;
}

struct ProgressCase {
    // Also becomes part of the generated test name, so it must consist of letters, digits or
    // underscores.
    const char* name;
    bool (*run)(IK5PROGRESSPROC progress); // true when the call succeeded
};

// Lets GoogleTest print a case by name instead of dumping the bytes of its two pointers.
std::ostream& operator<<(std::ostream& os, const ProgressCase& c) {
    return os << c.name;
}

bool RunLoad(IK5PROGRESSPROC progress) {
    const IK5HANDLE image = IK5FileLoad(Fixture("rgb16.png").c_str(), 0, progress, 0, 0, 0);
    IK5FreeMemory(image);
    return image != 0;
}
// progressive.jpg (96 x 64) resized to width x height with the callback.
bool ResizeProgressive(IK5PROGRESSPROC progress, int width, int height) {
    // Loaded without the callback, so the recorded reports come from the resize alone.
    const IK5HANDLE image = LoadFixture("progressive.jpg");
    const IK5IMAGE value{image, 0};
    const IK5IMAGE scaled = IK5Resize(&value, width, height, 1, progress, 0, 0, 0);
    IK5FreeMemory(image);
    IK5FreeMemory(scaled.First);
    return scaled.First != 0;
}
// At 1/2 every scan is read.
bool RunResizeDeferred(IK5PROGRESSPROC progress) {
    // Half size is 48 x 32, still larger than 30 x 20, while a quarter, 24 x 16, would be too
    // small.
    return ResizeProgressive(progress, 30, 20);
}
// At 1/8 a progressive file is read up to its DC refinement only.
bool RunResizeDcOnly(IK5PROGRESSPROC progress) {
    // An eighth of 96 x 64 is 12 x 8, twice the requested size in each direction.
    return ResizeProgressive(progress, 6, 4);
}
// Reduced to 1/4: the DC and the lowest band's first passes.
bool RunResizeLowBand(IK5PROGRESSPROC progress) {
    // An eighth, 12 x 8, would barely exceed 10 x 7; a quarter gives 24 x 16.
    return ResizeProgressive(progress, 10, 7);
}
// Cut before its DC refinement: the DC-only attempt is followed by a decode of every scan.
bool RunResizeDcIncomplete(IK5PROGRESSPROC progress) {
    auto bytes = ReadBytes(Fixture("progressive.jpg"));
    std::size_t scans = 0;
    // Cuts the file just before its seventh start-of-scan marker, leaving six scans and no
    // end-of-image marker. Shrinking the vector also ends the loop, because i + 1 is then past the
    // new size.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA && ++scans == 7)
            bytes.resize(i);
    const std::string folder = MakeTempFolder();
    WriteBytes(folder + "/cut.jpg", bytes);
    const IK5HANDLE image = IK5FileLoad((folder + "/cut.jpg").c_str(), 0, nullptr, 0, 0, 0);
    // The file is gone before the resize, so the decode that follows cannot reopen it by path.
    RemoveTree(folder);
    const IK5IMAGE value{image, 0};
    const IK5IMAGE scaled = IK5Resize(&value, 6, 4, 1, progress, 0, 0, 0);
    IK5FreeMemory(image);
    IK5FreeMemory(scaled.First);
    return scaled.First != 0;
}
bool RunRotate(IK5PROGRESSPROC progress) {
    const IK5HANDLE image = LoadFixture("rgb420.jpg");
    const IK5IMAGE value{image, 0};
    const IK5IMAGE turned = IK5Rotation(&value, -9000, 0, 0, 0, 0, 0, 0, 0, progress, 0, 0, 0);
    IK5FreeMemory(image);
    IK5FreeMemory(turned.First);
    return turned.First != 0;
}
bool RunSave(IK5PROGRESSPROC progress) {
    const std::string folder = MakeTempFolder();
    const IK5HANDLE image = LoadFixture("rgb420.jpg");
    const bool ok =
        IK5JpegFileSave((folder + "/x.jpg").c_str(), image, 0, 70, 0, "", progress, 0, 0, 0);
    // Counted before the folder is removed. Exactly one entry means the target exists with no
    // temporary file beside it.
    const bool written = ListFolder(folder).size() == 1;
    IK5FreeMemory(image);
    RemoveTree(folder);
    return ok && written;
}

class Progress : public testing::TestWithParam<ProgressCase> {};

TEST_P(Progress, ReportsInOrderAndStopsWhenAbandoned) {
    g_reports.clear();
    g_abandonAt = -1;
    ASSERT_TRUE(GetParam().run(Record));
    // A copy is needed because g_reports is cleared for every abandoned run below.
    const std::vector<int> reports = g_reports;
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front(), 0);
    EXPECT_EQ(reports.back(), 100);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    // Abandoning at each report in turn: the call fails and asks nothing more.
    for (std::size_t at = 0; at < reports.size(); ++at) {
        g_reports.clear();
        g_abandonAt = int(at);
        EXPECT_FALSE(GetParam().run(Record)) << "abandoned at report " << at;
        // The call must not report again after a false answer. With reports 0, 50, 100 the three
        // runs record one, two and three entries, and stopping at the final 100 must still make
        // the call fail. This relies on each run repeating the same reports.
        EXPECT_EQ(g_reports.size(), at + 1);
    }
    g_abandonAt = -1;
}

INSTANTIATE_TEST_SUITE_P(
    Ik5, Progress,
    testing::Values(ProgressCase{"FileLoad", RunLoad},
                    ProgressCase{"ResizeDeferredJpeg", RunResizeDeferred},
                    ProgressCase{"ResizeDcOnlyJpeg", RunResizeDcOnly},
                    ProgressCase{"ResizeLowBandJpeg", RunResizeLowBand},
                    ProgressCase{"ResizeDcIncompleteJpeg", RunResizeDcIncomplete},
                    ProgressCase{"Rotation", RunRotate}, ProgressCase{"JpegFileSave", RunSave}),
    [](const testing::TestParamInfo<ProgressCase>& i) { return std::string(i.param.name); });

TEST(Ik5ImageOut, FailsWithoutADrawingLayer) {
    const IK5HANDLE image = LoadFixture("rgb8.png");
    const RECT rect{0, 0, 10, 10};
    int anything = 0;
    HDC dc = reinterpret_cast<HDC>(&anything);
    IK5SetDrawProc(nullptr);
    EXPECT_FALSE(IK5ImageOut(dc, image, &rect, 1));
    EXPECT_FALSE(IK5ImageOut(nullptr, image, &rect, 1));
    IK5FreeMemory(image);
}

} // namespace

// While the JPEG is being written under its temporary name, nobody but its owner can
// open it: a photo being written beside others must not be readable half-way.
std::string g_writingFolder;
// Permission bits of each file found in the folder at each progress report, collected by the
// callback and checked after the save.
std::vector<unsigned> g_tempModes;
TEST(Ik5JpegFileSave, TemporaryFileIsTheOwnersOnly) {
    g_writingFolder = MakeTempFolder();
    g_tempModes.clear();
    const IK5HANDLE image = LoadFixture("rgb8.png");
    auto look = [](SHORT) -> BOOL {
        for (const std::string& name : ListFolder(g_writingFolder)) {
            struct stat st {};
            // A file that disappears between the listing and this call is skipped.
            if (::stat((g_writingFolder + "/" + name).c_str(), &st) == 0)
                g_tempModes.push_back(st.st_mode & 0777);
        }
        return TRUE;
    };
    ASSERT_TRUE(IK5JpegFileSave((g_writingFolder + "/photo.jpg").c_str(), image, 0, 70, 0, "", look,
                                0, 0, 0));
    // Without at least one observed file the loop below would check nothing and pass.
    ASSERT_FALSE(g_tempModes.empty());
    // Modes are gathered up to the last report, so the permissions may be widened only after that
    // report has returned.
    for (unsigned mode : g_tempModes)
        EXPECT_EQ(mode, 0600u);
    IK5FreeMemory(image);
    RemoveTree(g_writingFolder);
}

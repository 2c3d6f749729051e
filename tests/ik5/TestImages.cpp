/*
 * Turns images held by the library into plain byte arrays that tests can compare, and writes small
 * JPEGs for them to load. Read installs Capture as the draw procedure, points g_capture at its own
 * result, asks the library to draw, then takes both away again. Load wraps that between loading
 * and freeing an image. The capture target is one shared pointer, so only one Read may run at a
 * time.
 */
#include "TestImages.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

namespace ik5test {

namespace {

// Non-null only while Read is drawing, when it points at a local of that call.
Pixels* g_capture = nullptr;

BOOL Capture(HDC, const BYTE* pixels, int width, int height, int stride, int channels,
             const RECT*) {
    if (!g_capture)
        return FALSE;
    g_capture->width = width;
    g_capture->height = height;
    g_capture->channels = channels;
    g_capture->data.clear();
    // Rows are packed without their padding: at width 3, 3 channels and stride 12, the first 9 of
    // every 12 bytes are kept.
    for (int y = 0; y < height; ++y)
        g_capture->data.insert(g_capture->data.end(), pixels + std::size_t(y) * stride,
                               pixels + std::size_t(y) * stride + std::size_t(width) * channels);
    return TRUE;
}

} // namespace

// The right and bottom edges are excluded, and the rectangle must lie inside the image. With width
// 10 and 3 channels, green at (2, 1) is byte (10 + 2) * 3 + 1 = 37.
Pixels::Rgb Pixels::Mean(int x0, int y0, int x1, int y1) const {
    double sum[3] = {};
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++count)
            for (int c = 0; c < 3; ++c)
                sum[c] += data[(std::size_t(y) * width + x) * channels + (channels == 3 ? c : 0)];
    // An empty rectangle gives black instead of a division by zero.
    if (!count)
        return {0, 0, 0};
    return {sum[0] / count, sum[1] / count, sum[2] / count};
}

Pixels Read(IK5HANDLE image) {
    Pixels pixels;
    IK5SetDrawProc(Capture);
    g_capture = &pixels;
    const RECT rect{0, 0, 1, 1};
    // Any non-null device context will do: the capturing function ignores it.
    HDC dc = reinterpret_cast<HDC>(&pixels);
    // A failed draw discards whatever was captured, so callers can test for zero width.
    if (!IK5ImageOut(dc, image, &rect, 1))
        pixels = Pixels{};
    // Must be cleared before returning, or the pointer would outlive the local it refers to.
    g_capture = nullptr;
    IK5SetDrawProc(nullptr);
    return pixels;
}

Pixels Load(const std::string& path) {
    const IK5HANDLE image = IK5FileLoad(path.c_str(), 0, nullptr, 0, 0, 0);
    if (!image)
        return {};
    Pixels pixels = Read(image);
    IK5FreeMemory(image);
    return pixels;
}

std::string Fixture(const std::string& name) {
    return std::string(IK5_TEST_DATA) + "/" + name;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string MakeTempFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/ik5test.XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
    if (!::mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

void RemoveTree(const std::string& folder) {
    // Taking an error code keeps a failed removal from throwing during test clean-up.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    // Entries come in no particular order and subfolders are not entered; sort before comparing.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

std::vector<std::uint8_t> EncodeJpeg(const Pixels& pixels, int quality, bool ycck) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // Starting from null and zero makes libjpeg allocate the output itself.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(pixels.width);
    cinfo.image_height = JDIMENSION(pixels.height);
    std::vector<std::uint8_t> rows = pixels.data;
    if (ycck) {
        // Adobe's convention: inverted CMYK, stored as YCCK.
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
        rows.clear();
        for (std::size_t i = 0; i + 2 < pixels.data.size(); i += 3) {
            rows.push_back(pixels.data[i]);     // 255 - C
            rows.push_back(pixels.data[i + 1]); // 255 - M
            rows.push_back(pixels.data[i + 2]); // 255 - Y
            rows.push_back(255);                // 255 - K
        }
    } else {
        cinfo.input_components = pixels.channels;
        cinfo.in_color_space = pixels.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    }
    jpeg_set_defaults(&cinfo);
    if (ycck) {
        // Has to follow jpeg_set_defaults, which would otherwise choose the stored colour space
        // again.
        jpeg_set_colorspace(&cinfo, JCS_YCCK);
        cinfo.write_Adobe_marker = TRUE;
    }
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = std::size_t(pixels.width) * std::size_t(cinfo.input_components);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = rows.data() + stride * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    // Destroying the compressor leaves this buffer to the caller, so it is freed once copied.
    std::free(buffer);
    return bytes;
}

} // namespace ik5test

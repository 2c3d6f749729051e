// The decoders of IK5FILE. Each works on the whole file in memory and never reads outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/Image.h"

namespace ik5 {

using Bytes = std::vector<std::uint8_t>;

// What the file says about itself, read from its header.
struct FileFacts {
    SHORT typeCode = IK5_TYPE_UNKNOWN;
    int storedWidth = 0;
    int storedHeight = 0;
    int orientation = 1;  // EXIF orientation still to apply to decoded pixels
    int bitsPerPixel = 0; // of the file: 8, 24 or 32
    int fileChannels = 0; // colour samples in the file
    LONG colorSpace = IK5_COLORSPACE_RGB;
    bool hasProfile = false;
    long long coefficientBytes = 0; // a progressive JPEG's whole-image coefficient buffer
};

// Reads a whole regular file; false for a missing, unreadable or oversized file.
bool ReadWholeFile(const char* path, Bytes& out, long long* fileSize);
// Reads at most `limit` bytes from the start; *fileSize is the whole file's size.
bool ReadFileHead(const char* path, std::size_t limit, Bytes& out, long long* fileSize);
SHORT SniffType(const std::uint8_t* data, std::size_t size);

// Header-only reads: true when the file looks decodable and the size is allowed.
bool ProbeJpeg(const std::uint8_t* data, std::size_t size, FileFacts& facts);
bool ProbePng(const std::uint8_t* data, std::size_t size, FileFacts& facts);
bool ProbeGif(const std::uint8_t* data, std::size_t size, FileFacts& facts);
bool ProbeBmp(const std::uint8_t* data, std::size_t size, FileFacts& facts);
bool ProbeTiff(const std::uint8_t* data, std::size_t size, FileFacts& facts);
bool ProbeWebp(const std::uint8_t* data, std::size_t size, FileFacts& facts);
bool ProbeHeif(const std::uint8_t* data, std::size_t size, FileFacts& facts);

// Full decodes to gray or RGB pixels in stored orientation (alpha composed on white,
// colours converted to sRGB).
bool DecodePng(const std::uint8_t* data, std::size_t size, Progress& progress, Pixmap& out);
bool DecodeGif(const std::uint8_t* data, std::size_t size, Progress& progress, Pixmap& out);
bool DecodeBmp(const std::uint8_t* data, std::size_t size, Progress& progress, Pixmap& out);
bool DecodeTiff(const std::uint8_t* data, std::size_t size, Progress& progress, Pixmap& out);
bool DecodeWebp(const std::uint8_t* data, std::size_t size, Progress& progress, Pixmap& out);
bool DecodeHeif(const std::uint8_t* data, std::size_t size, Progress& progress, Pixmap& out);

// JPEG: decoded when first needed, reduced through the DCT when the first use is a downscale.
std::unique_ptr<DeferredSource> MakeJpegSource(Bytes bytes);

// Encodes a baseline JPEG (JFIF, optimised Huffman tables, 4:2:0 below quality 90).
bool EncodeJpegToFile(std::FILE* file, const Pixmap& pixels, int quality, const char* comment,
                      Progress& progress);
// Writes a baseline JPEG of `pixels` to `path` through a temporary file in the same folder.
bool SaveJpeg(const char* path, const Pixmap& pixels, int quality, const char* comment,
              Progress& progress);

// EXIF orientation (1-8) from a TIFF-structured EXIF block (after the "Exif\0\0" header);
// 1 when absent or unreadable.
int ExifOrientation(const std::uint8_t* tiff, std::size_t size);

// Colour management with an embedded ICC profile.
// True when `profile` is an RGB profile that differs from sRGB; converts `pixels` in place.
bool ConvertRgbToSrgb(const std::uint8_t* profile, std::size_t size, Pixmap& pixels);
// Converts rows of CMYK (inverted when `inverted`, as Adobe writes it) into RGB through the
// CMYK profile, or with the plain formula when there is no usable profile.
class CmykConverter {
public:
    CmykConverter(const std::uint8_t* profile, std::size_t size, bool inverted);
    ~CmykConverter();
    CmykConverter(const CmykConverter&) = delete;
    CmykConverter& operator=(const CmykConverter&) = delete;
    void Convert(const std::uint8_t* cmyk, std::uint8_t* rgb, int count) const;

private:
    void* m_transform = nullptr;
    bool m_inverted;
};

// Composes 8-bit pixels with alpha on white: RGBA -> RGB or GA -> G (count pixels).
void ComposeOnWhite(const std::uint8_t* in, std::uint8_t* out, int count, int colorChannels);

} // namespace ik5

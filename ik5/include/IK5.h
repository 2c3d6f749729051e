// The IK5 imaging library: entry points, records and type codes.
//
// Four run-time libraries make up the library: IK5COM (image handles), IK5FILE (decoding,
// file information, JPEG encoding), IK5PRINT (drawing) and IK5EFFECT (scaling, rotation,
// colour conversion). The program binds the entry points by name at run time; the function
// pointer types below are what it binds them to.
//
// An image is a value of two 32-bit handles. The first names the pixels; the second is not
// used by this implementation and is 0 in every image the library returns. A handle of 0 is
// "no image". Every entry point accepts a null or unknown handle and fails cleanly.
//
// Progress callbacks receive a percentage 0-100 and return non-zero to go on, 0 to abandon;
// an abandoned call releases what it made and fails.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WinTypes.h"

extern "C" {

using IK5HANDLE = std::uint32_t;

struct IK5IMAGE {
    IK5HANDLE First;
    IK5HANDLE Second;
};

using IK5PROGRESSPROC = BOOL (*)(SHORT percent);

// Image type codes, as reported by IK5FileType (file) and IK5GetImageType (source of an image).
enum : SHORT {
    IK5_TYPE_UNKNOWN = 0,
    IK5_TYPE_BMP = 1,
    IK5_TYPE_PNG = 2,
    IK5_TYPE_GIF = 3,
    IK5_TYPE_JPEG = 4,             // baseline or extended sequential JPEG
    IK5_TYPE_JPEG_PROGRESSIVE = 5, // progressive JPEG
    IK5_TYPE_TIFF = 6,
    IK5_TYPE_WEBP = 7,
    IK5_TYPE_HEIF = 8,
};

// Mode argument of IK5Resize: the program always passes 1.
enum : int { IK5_RESIZE_HIGH_QUALITY = 1 };

// File information filled by IK5FileType (1,064 bytes). Width and height are the upright size
// (EXIF orientation applied), as the decoded image will have them.
#pragma pack(push, 1)
struct IK5FILEINFO {
    SHORT BitsPerPixel;    // 0: 8 grayscale or palette, 24 RGB, 32 with alpha
    SHORT Channels;        // 2: colour samples per pixel in the file (1, 3 or 4)
    LONG Orientation;      // 4: EXIF orientation 1-8 (1 when the file has none)
    LONG Reserved0;        // 8: 0
    LONG Width;            // 12: upright width in pixels
    LONG Height;           // 16: upright height in pixels
    LONG StoredWidth;      // 20: width as stored in the file
    LONG StoredHeight;     // 24: height as stored in the file
    SHORT TypeCode;        // 28: IK5_TYPE_*
    SHORT HasColorProfile; // 30: 1 when the file embeds an ICC profile
    LONG ColorSpace;       // 32: IK5_COLORSPACE_*
    LONG FileSize;         // 36: file size in bytes (clamped to 0x7FFFFFFF)
    // 40: bytes of DCT coefficients a decode of this progressive JPEG holds for the whole image
    // at once, at any scale (clamped to 0x7FFFFFFF); 0 for every other file.
    LONG CoefficientBytes;
    BYTE Reserved[1020]; // 44: zeros
};

// Image information filled by IK5GetImageType (36 bytes).
struct IK5IMAGEINFO {
    LONG StructSize;    // 0: 36
    SHORT BitsPerPixel; // 4: 8 (grayscale) or 24 (RGB)
    SHORT TypeCode;     // 6: type code of the file the image came from, or 0
    LONG Stride;        // 8: bytes per row
    LONG Channels;      // 12: 1 or 3
    LONG Width;         // 16
    LONG Height;        // 20
    LONG SourceWidth;   // 24: upright size of the file the image came from
    LONG SourceHeight;  // 28
    LONG Reserved;      // 32
};
#pragma pack(pop)

enum : LONG {
    IK5_COLORSPACE_GRAY = 1,
    IK5_COLORSPACE_RGB = 2,
    IK5_COLORSPACE_CMYK = 3,
    IK5_COLORSPACE_YCCK = 4,
};

static_assert(sizeof(IK5FILEINFO) == 1064);
static_assert(offsetof(IK5FILEINFO, BitsPerPixel) == 0);
static_assert(offsetof(IK5FILEINFO, Width) == 12);
static_assert(offsetof(IK5FILEINFO, Height) == 16);
static_assert(offsetof(IK5FILEINFO, TypeCode) == 28);
static_assert(offsetof(IK5FILEINFO, FileSize) == 36);
static_assert(offsetof(IK5FILEINFO, CoefficientBytes) == 40);
static_assert(sizeof(IK5IMAGEINFO) == 36);
static_assert(offsetof(IK5IMAGEINFO, Width) == 16);
static_assert(offsetof(IK5IMAGEINFO, Height) == 20);
static_assert(sizeof(IK5IMAGE) == 8);

// The entry points' function types, for binding by name. The
// arguments the program passes as constants are named for what they would control; 0 is
// always accepted.
using IK5FileLoadFn = IK5HANDLE(LPCSTR path, int flags, IK5PROGRESSPROC progress, int reserved1,
                                int reserved2, int reserved3);
using IK5FileTypeFn = BOOL(LPCSTR path, int flags, IK5FILEINFO* info);
using IK5ResizeFn = IK5IMAGE(const IK5IMAGE* image, int width, int height, int mode,
                             IK5PROGRESSPROC progress, int reserved1, int reserved2, int reserved3);
using IK5RotationFn = IK5IMAGE(const IK5IMAGE* image, int angle, int reserved1, int reserved2,
                               int reserved3, int reserved4, int reserved5, int reserved6,
                               int reserved7, IK5PROGRESSPROC progress, int reserved8,
                               int reserved9, int reserved10);
using IK5ConvertColorFn = IK5HANDLE(IK5HANDLE image, int bitsPerPixel, int mode, int reserved1,
                                    int reserved2, int reserved3, int reserved4, int reserved5,
                                    int reserved6);
using IK5JpegFileSaveFn = BOOL(LPCSTR path, IK5HANDLE image, int flags, int quality, int reserved1,
                               LPCSTR comment, IK5PROGRESSPROC progress, int reserved2,
                               int reserved3, int reserved4);
using IK5FreeMemoryFn = BOOL(IK5HANDLE image);
using IK5ImageOutFn = BOOL(HDC dc, IK5HANDLE image, const RECT* destination, int mode);
using IK5GetImageTypeFn = BOOL(IK5HANDLE image, IK5IMAGEINFO* info);
// The largest image, in millions of pixels, that the library decodes or makes; a file that
// claims more is refused before anything is allocated. 0 or less restores the default (100).
using IK5SetPixelLimitFn = BOOL(LONG megapixels);

} // extern "C"

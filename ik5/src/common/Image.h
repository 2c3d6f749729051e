// Images as the four IK5 libraries share them. IK5COM owns the handle table and the pixel
// helpers; the other libraries link to it, so a handle made by one is known to all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "IK5.h"

#define IK5_EXPORT extern "C" __attribute__((visibility("default")))
#define IK5_SHARED __attribute__((visibility("default")))

namespace ik5 {

// Largest pixel buffer the library allocates for one image; larger declared sizes are
// rejected before anything is allocated.
#ifndef IK5_MAX_IMAGE_BYTES
#define IK5_MAX_IMAGE_BYTES (std::size_t(1) << 30)
#endif
constexpr std::size_t kMaxImageBytes = IK5_MAX_IMAGE_BYTES;
constexpr int kMaxDimension = 65535;

// Tightly packed 8-bit pixels, rows top to bottom, 1 (gray) or 3 (RGB) channels.
struct Pixmap {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> data;

    std::size_t Stride() const { return std::size_t(width) * std::size_t(channels); }
    std::uint8_t* Row(int y) { return data.data() + Stride() * std::size_t(y); }
    const std::uint8_t* Row(int y) const { return data.data() + Stride() * std::size_t(y); }
    bool Empty() const { return data.empty(); }
};

// The largest image in pixels (IK5SetPixelLimit): a few bytes of a file can claim a gigabyte of
// pixels, and such a file is refused before it is decoded.
constexpr long long kDefaultMaxPixels = 100'000'000;
IK5_SHARED void SetMaxPixels(long long pixels);
IK5_SHARED long long MaxPixels();

// True when a width x height x channels buffer stays under kMaxImageBytes and the image
// within MaxPixels. Every decoder asks before it decodes or allocates.
IK5_SHARED bool SizeAllowed(long long width, long long height, int channels);
// Sizes and allocates; false (and an empty pixmap) when the size is not allowed or memory
// runs out.
IK5_SHARED bool Allocate(Pixmap& pixmap, int width, int height, int channels);

// Progress of one call: forwards whole percentages to the caller's callback, only when they
// change, and remembers an abandon. A sub-range maps 0-100 of a step onto part of the call.
class IK5_SHARED Progress {
public:
    explicit Progress(IK5PROGRESSPROC callback) : m_callback(callback) {}
    // Reports `percent` (0-100) of the current range; false once the caller has abandoned.
    bool Report(double percent);
    bool Abandoned() const { return m_abandoned; }
    void SetRange(double low, double high) {
        m_low = low;
        m_high = high;
    }

private:
    IK5PROGRESSPROC m_callback;
    double m_low = 0;
    double m_high = 100;
    int m_last = -1;
    bool m_abandoned = false;
};

// An image whose pixels are still in its encoded file: decoded when they are first needed,
// at a reduced scale when the first use is a downscale.
class IK5_SHARED DeferredSource {
public:
    virtual ~DeferredSource() = default;
    // Decodes in stored orientation. With a target size (non-zero, in stored orientation) the
    // source may decode at a reduced scale, cheaper, that still has at least the target size
    // and enough detail for the resampling down to it; otherwise at full size.
    virtual bool Decode(int targetWidth, int targetHeight, Progress& progress, Pixmap& out) = 0;
};

struct IK5_SHARED Image {
    int width = 0; // upright size
    int height = 0;
    int channels = 0;   // of the decoded pixels: 1 or 3
    SHORT typeCode = 0; // of the file it came from
    int sourceWidth = 0;
    int sourceHeight = 0;
    Pixmap pixels; // upright pixels once decoded
    // Undecoded source with its orientation and stored size (width/height exchanged for
    // orientations 5-8); null once `pixels` holds the image.
    std::unique_ptr<DeferredSource> deferred;
    int orientation = 1;
    int storedWidth = 0;
    int storedHeight = 0;

    // Decodes a deferred source at full size; true when `pixels` holds the image.
    bool Materialize(Progress& progress);
};

IK5_SHARED IK5HANDLE RegisterImage(std::unique_ptr<Image> image);
IK5_SHARED Image* FindImage(IK5HANDLE handle);
IK5_SHARED bool ReleaseImage(IK5HANDLE handle);

// Pixel moves for the EXIF orientations 1-8 (also used for quarter turns: 6 is a clockwise
// quarter turn, 3 a half turn, 8 a counter-clockwise quarter turn).
IK5_SHARED bool Orient(const Pixmap& in, int orientation, Pixmap& out);
inline bool OrientationSwapsAxes(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

} // namespace ik5

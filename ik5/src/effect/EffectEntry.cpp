// The IK5EFFECT entry points: scaling, quarter-turn rotation and colour conversion.
#include "effect/Resample.h"

namespace ik5 {

namespace {

// Makes new images from existing ones by scaling, quarter turns or conversion between gray and
// RGB. The exported functions pass their arguments to Resize, Rotate or ConvertColor, which look
// up the source, build a separate pixmap and register it through NewImageFrom under a new handle,
// keeping the file type and source size. Rotation and conversion decode a deferred source in
// place, so later calls find its pixels ready, while resizing decodes for the one call and leaves
// the source deferred. Both handles stay valid and are released separately.
std::unique_ptr<Image> NewImageFrom(const Image& source, Pixmap pixels) {
    auto image = std::make_unique<Image>();
    image->width = pixels.width;
    image->height = pixels.height;
    image->channels = pixels.channels;
    image->typeCode = source.typeCode;
    image->sourceWidth = source.sourceWidth;
    image->sourceHeight = source.sourceHeight;
    image->pixels = std::move(pixels);
    return image;
}

bool ResizeDeferred(Image& image, int width, int height, Progress& progress, Pixmap& out) {
    const bool swap = OrientationSwapsAxes(image.orientation);
    // The requested size is upright but the decoder works in stored orientation: for orientation
    // 6, a 300 x 200 target becomes 200 x 300 here.
    const int storedW = swap ? height : width, storedH = swap ? width : height;
    // Both axes must shrink before a reduced decode is asked for; otherwise the zeros request full
    // size, so that an axis which is kept or enlarged loses no detail.
    const bool reduce = storedW < image.storedWidth && storedH < image.storedHeight;
    Pixmap decoded;
    // Decoding takes the first three quarters of the progress and resampling the rest, so each
    // range has to be set before its step starts.
    progress.SetRange(0, 75);
    // A JPEG still in its file chooses its reduced scale (DCT scaling) for the target.
    if (!image.deferred->Decode(reduce ? storedW : 0, reduce ? storedH : 0, progress, decoded))
        return false;
    progress.SetRange(75, 100);
    Pixmap scaled;
    if (decoded.width == storedW && decoded.height == storedH) {
        scaled = std::move(decoded);
    } else if (!Resample(decoded, storedW, storedH, progress, scaled)) {
        return false;
    }
    // Frees the decoded pixels before Orient allocates another buffer, which lowers the peak
    // memory use.
    decoded = Pixmap{};
    if (image.orientation == 1) {
        out = std::move(scaled);
        return true;
    }
    return Orient(scaled, image.orientation, out);
}

IK5IMAGE Resize(const IK5IMAGE* value, int width, int height, IK5PROGRESSPROC callback) {
    Image* image = value ? FindImage(value->First) : nullptr;
    // Checked as if for three channels, so a gray image meets the same size bound as an RGB one,
    // and before any decoding is done.
    if (!image || !SizeAllowed(width, height, 3))
        return {};
    Progress progress(callback);
    Pixmap out;
    if (image->deferred) {
        if (!ResizeDeferred(*image, width, height, progress, out))
            return {};
    } else if (image->pixels.Empty()) {
        return {};
    } else if (width == image->width && height == image->height) {
        // An unchanged size still gets its own copy of the pixels, so either image can be released
        // without affecting the other.
        out = image->pixels;
    } else if (!Resample(image->pixels, width, height, progress, out)) {
        return {};
    }
    // The caller may abandon even at this last report; nothing has been registered yet, so no
    // handle is left over.
    if (!progress.Report(100))
        return {};
    return {RegisterImage(NewImageFrom(*image, std::move(out))), 0};
}

IK5IMAGE Rotate(const IK5IMAGE* value, int angle, IK5PROGRESSPROC callback) {
    Image* image = value ? FindImage(value->First) : nullptr;
    // A quarter turn is 9000 units, and angles that are not whole multiples of it are refused.
    if (!image || angle % 9000 != 0)
        return {};
    Progress progress(callback);
    progress.SetRange(0, 50);
    if (!image->Materialize(progress))
        return {};
    progress.SetRange(50, 100);
    // Positive angles turn counter-clockwise, negative ones clockwise.
    const int quarters = ((angle / 9000) % 4 + 4) % 4;
    // Indexed by counter-clockwise quarter turns. An angle of -9000 gives -1, which the added 4
    // brings to 3 and so to orientation 6; 45000 gives 5, then 1 and orientation 8.
    static const int orientations[4] = {1, 8, 3, 6};
    Pixmap out;
    if (!Orient(image->pixels, orientations[quarters], out) || !progress.Report(100))
        return {};
    return {RegisterImage(NewImageFrom(*image, std::move(out))), 0};
}

IK5HANDLE ConvertColor(IK5HANDLE handle, int bits) {
    Image* image = FindImage(handle);
    if (!image || (bits != 24 && bits != 8))
        return 0;
    Progress progress(nullptr);
    if (!image->Materialize(progress))
        return 0;
    const Pixmap& in = image->pixels;
    const int channels = bits / 8;
    Pixmap out;
    if (in.channels == channels) {
        out = in;
    } else if (!Allocate(out, in.width, in.height, channels)) {
        return 0;
    } else if (channels == 3) {
        const std::uint8_t* src = in.data.data();
        std::uint8_t* dst = out.data.data();
        for (std::size_t i = 0, n = std::size_t(in.width) * std::size_t(in.height); i < n; ++i)
            dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = src[i];
    } else {
        // The weights add up to 1000, and the 500 rounds to nearest: white gives 255500 / 1000 =
        // 255, and pure red gives 76745 / 1000 = 76.
        const std::uint8_t* src = in.data.data();
        std::uint8_t* dst = out.data.data();
        for (std::size_t i = 0, n = std::size_t(in.width) * std::size_t(in.height); i < n; ++i)
            dst[i] = std::uint8_t(
                (299 * src[3 * i] + 587 * src[3 * i + 1] + 114 * src[3 * i + 2] + 500) / 1000);
    }
    return RegisterImage(NewImageFrom(*image, std::move(out)));
}

} // namespace

} // namespace ik5

using namespace ik5;

// The unnamed parameters have no effect on the result. The catch turns exceptions, such as running
// out of memory while copying pixels, into an empty image so that none leaves the C interface.
IK5_EXPORT IK5IMAGE IK5Resize(const IK5IMAGE* image, int width, int height, int,
                              IK5PROGRESSPROC progress, int, int, int) {
    try {
        return Resize(image, width, height, progress);
    } catch (...) {
        return {};
    }
}

IK5_EXPORT IK5IMAGE IK5Rotation(const IK5IMAGE* image, int angle, int, int, int, int, int, int, int,
                                IK5PROGRESSPROC progress, int, int, int) {
    try {
        return Rotate(image, angle, progress);
    } catch (...) {
        return {};
    }
}

IK5_EXPORT IK5HANDLE IK5ConvertColor(IK5HANDLE image, int bitsPerPixel, int, int, int, int, int,
                                     int, int) {
    try {
        return ConvertColor(image, bitsPerPixel);
    } catch (...) {
        return 0;
    }
}

// The handle table, pixel helpers and the IK5COM entry points.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "common/Image.h"

namespace ik5 {
namespace {

// Keeps images behind numeric handles in one shared table, and supplies the size check,
// allocation, progress and orientation helpers that work on them. An image enters through
// RegisterImage, is looked up by FindImage and is destroyed after ReleaseImage takes it out; the
// mutex covers the table itself, not the contents of an image found in it. Pixel buffers are sized
// by Allocate, which asks SizeAllowed, which in turn reads the atomic pixel limit set through
// IK5SetPixelLimit.
struct HandleTable {
    std::mutex lock;
    std::unordered_map<IK5HANDLE, std::unique_ptr<Image>> images;
    IK5HANDLE next = 1;
};

// The function-local static is built on first use, and the language makes that initialisation
// happen once even when several threads arrive together.
HandleTable& Table() {
    static HandleTable table;
    return table;
}

} // namespace

namespace {
// Relaxed ordering is enough for this value, because no other data is published along with it.
std::atomic<long long> g_maxPixels{kDefaultMaxPixels};
} // namespace

void SetMaxPixels(long long pixels) {
    g_maxPixels.store(pixels > 0 ? pixels : kDefaultMaxPixels, std::memory_order_relaxed);
}

long long MaxPixels() {
    return g_maxPixels.load(std::memory_order_relaxed);
}

// The dimension bounds are tested before the product is formed: at most 65535 x 65535 =
// 4,294,836,225 pixels fits easily in 64 bits. With the default limit, 20000 x 6000 = 120,000,000
// pixels is refused.
bool SizeAllowed(long long width, long long height, int channels) {
    if (width <= 0 || height <= 0 || channels <= 0 || width > kMaxDimension ||
        height > kMaxDimension || width * height > MaxPixels())
        return false;
    return static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) *
               static_cast<unsigned long long>(channels) <=
           kMaxImageBytes;
}

// The pixmap is emptied first and gets its dimensions only after the buffer exists, so a failure
// cannot leave a size that has no pixels behind it.
bool Allocate(Pixmap& pixmap, int width, int height, int channels) {
    pixmap = Pixmap{};
    if (!SizeAllowed(width, height, channels))
        return false;
    try {
        pixmap.data.resize(std::size_t(width) * std::size_t(height) * std::size_t(channels));
    } catch (const std::bad_alloc&) {
        pixmap.data = {};
        return false;
    }
    pixmap.width = width;
    pixmap.height = height;
    pixmap.channels = channels;
    return true;
}

bool Progress::Report(double percent) {
    if (m_abandoned)
        return false;
    percent = std::clamp(percent, 0.0, 100.0);
    // Maps the step's percentage onto its part of the call: with a range of 75 to 100, 50 percent
    // becomes 87.5 and is passed on as 87.
    const int value = static_cast<int>(m_low + (m_high - m_low) * percent / 100.0);
    // Without a callback nothing can abandon the call, so the answer stays true. Because m_last
    // starts at -1, a first value of 0 is still reported.
    if (value == m_last || !m_callback)
        return true;
    m_last = value;
    if (m_callback(static_cast<SHORT>(value)) == 0)
        m_abandoned = true;
    return !m_abandoned;
}

bool Image::Materialize(Progress& progress) {
    if (!deferred)
        return !pixels.Empty();
    Pixmap stored;
    // The two zeros ask for the full size. On failure the deferred source is kept, so a later call
    // can try again.
    if (!deferred->Decode(0, 0, progress, stored))
        return false;
    if (orientation == 1) {
        pixels = std::move(stored);
    } else if (!Orient(stored, orientation, pixels)) {
        return false;
    }
    // A null source is the sign that the pixels are ready, so it is dropped only after they are in
    // place.
    deferred.reset();
    return true;
}

IK5HANDLE RegisterImage(std::unique_ptr<Image> image) {
    if (!image)
        return 0;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    IK5HANDLE handle = table.next;
    // 0 means failure to callers and is never handed out. A handle still in use must be skipped
    // too, since emplace would leave the old entry there and the caller would be given another
    // image's handle.
    while (handle == 0 || table.images.count(handle))
        ++handle;
    table.next = handle + 1;
    table.images.emplace(handle, std::move(image));
    return handle;
}

// The pointer is borrowed: the table keeps ownership, and the image must not be released while a
// caller still works with it.
Image* FindImage(IK5HANDLE handle) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.images.find(handle);
    return it == table.images.end() ? nullptr : it->second.get();
}

bool ReleaseImage(IK5HANDLE handle) {
    std::unique_ptr<Image> image;
    HandleTable& table = Table();
    {
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.images.find(handle);
        if (it == table.images.end())
            return false;
        // Moving the image out lets it be destroyed after the lock is gone, so freeing a large
        // buffer does not hold up other users of the table.
        image = std::move(it->second);
        table.images.erase(it);
    }
    return true;
}

// The input and output must be different pixmaps, because Allocate clears the output before the
// input is read.
bool Orient(const Pixmap& in, int orientation, Pixmap& out) {
    if (orientation < 1 || orientation > 8 || in.Empty())
        return false;
    const bool swap = OrientationSwapsAxes(orientation);
    const int w = in.width, h = in.height, ch = in.channels;
    if (!Allocate(out, swap ? h : w, swap ? w : h, ch))
        return false;
    // Each upright pixel (x, y) reads the stored pixel at origin + x * stepX + y * stepY.
    const std::ptrdiff_t px = ch, row = std::ptrdiff_t(in.Stride());
    std::ptrdiff_t origin = 0, stepX = px, stepY = row;
    switch (orientation) {
    case 1:
        break;
    case 2:
        origin = (w - 1) * px, stepX = -px, stepY = row;
        break;
    case 3:
        origin = (w - 1) * px + (h - 1) * row, stepX = -px, stepY = -row;
        break;
    case 4:
        origin = (h - 1) * row, stepX = px, stepY = -row;
        break;
    case 5:
        origin = 0, stepX = row, stepY = px;
        break;
    case 6:
        // With stored rows 0 1 2 / 3 4 5 in gray, the origin is 3, stepX is -3 and stepY is 1, so
        // the upright rows read 3 0 / 4 1 / 5 2.
        origin = (h - 1) * row, stepX = -row, stepY = px;
        break;
    case 7:
        origin = (w - 1) * px + (h - 1) * row, stepX = -row, stepY = -px;
        break;
    case 8:
        origin = (w - 1) * px, stepX = row, stepY = -px;
        break;
    }
    const std::uint8_t* base = in.data.data();
    if (orientation == 1) {
        std::memcpy(out.data.data(), base, in.data.size());
        return true;
    }
    // Blocks keep the reads of the transposing orientations within a few cache lines.
    constexpr int kBlock = 64;
    for (int by = 0; by < out.height; by += kBlock) {
        const int yEnd = std::min(out.height, by + kBlock);
        for (int bx = 0; bx < out.width; bx += kBlock) {
            const int xEnd = std::min(out.width, bx + kBlock);
            for (int y = by; y < yEnd; ++y) {
                std::uint8_t* dst = out.Row(y) + std::size_t(bx) * ch;
                const std::uint8_t* src = base + origin + y * stepY + bx * stepX;
                if (ch == 3) {
                    for (int x = bx; x < xEnd; ++x, dst += 3, src += stepX) {
                        dst[0] = src[0];
                        dst[1] = src[1];
                        dst[2] = src[2];
                    }
                } else {
                    for (int x = bx; x < xEnd; ++x, dst += ch, src += stepX)
                        std::memcpy(dst, src, std::size_t(ch));
                }
            }
        }
    }
    return true;
}

} // namespace ik5

using namespace ik5;

IK5_EXPORT BOOL IK5FreeMemory(IK5HANDLE image) {
    try {
        return ReleaseImage(image) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

IK5_EXPORT BOOL IK5SetPixelLimit(LONG megapixels) {
    // Beyond what a buffer may hold anyway (65535 x 65535) the limit changes nothing.
    constexpr LONG kLargest = 4300;
    // The limit is capped before it is multiplied in 64 bits; 50 becomes 50,000,000 pixels. Zero
    // and negative values pass 0, which makes SetMaxPixels restore the default.
    ik5::SetMaxPixels(
        megapixels > 0 ? static_cast<long long>(std::min(megapixels, kLargest)) * 1000000 : 0);
    return TRUE;
}

IK5_EXPORT BOOL IK5GetImageType(IK5HANDLE handle, IK5IMAGEINFO* info) {
    try {
        Image* image = FindImage(handle);
        if (!image || !info)
            return FALSE;
        // Filled locally and copied out at the end, so the caller's structure is untouched on
        // failure. Only recorded fields are read, so an undecoded image can be described without
        // decoding it.
        IK5IMAGEINFO result{};
        result.StructSize = sizeof(IK5IMAGEINFO);
        result.BitsPerPixel = static_cast<SHORT>(image->channels * 8);
        result.TypeCode = image->typeCode;
        result.Stride = image->width * image->channels;
        result.Channels = image->channels;
        result.Width = image->width;
        result.Height = image->height;
        result.SourceWidth = image->sourceWidth;
        result.SourceHeight = image->sourceHeight;
        *info = result;
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

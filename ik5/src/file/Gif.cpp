// GIF through giflib: the first frame on its logical screen, transparent pixels white.
#include <algorithm>
#include <cstring>

#include <gif_lib.h>

#include "file/Decoders.h"

namespace ik5 {

namespace {

// A read cursor over the caller's buffer, which it does not own. pos never exceeds size, so size -
// pos cannot wrap.
struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

// Near the end it hands over what is left and returns that smaller count, which giflib takes as a
// read error.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t n =
        std::min<std::size_t>(std::size_t(std::max(length, 0)), reader->size - reader->pos);
    std::memcpy(out, reader->data + reader->pos, n);
    reader->pos += n;
    return int(n);
}

// Lets unique_ptr close the decoder on every early return; an error on closing is ignored.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

} // namespace

// Checks the block structure without unpacking any pixels. `facts` is filled in only after the
// whole walk has succeeded.
bool ProbeGif(const std::uint8_t* d, std::size_t n, FileFacts& facts) {
    if (n < 13)
        return false;
    const int width = d[6] | (d[7] << 8), height = d[8] | (d[9] << 8);
    if (!SizeAllowed(width, height, 3))
        return false;
    // Walk the blocks to the end of the first frame's data: a file cut before it is damaged.
    std::size_t pos = 13;
    // The low three bits give the colour table's size: 7 means 2 << 7 = 256 entries, or 768 bytes.
    // pos may now lie past the end, which the loop tests before it reads.
    if (d[10] & 0x80)
        pos += 3 * (std::size_t(2) << (d[10] & 7));
    // Each sub-block is a length byte and that many bytes; a zero length ends the chain. If the
    // data runs out first, the final increment puts pos beyond n and the result is false.
    auto skipSubBlocks = [&]() {
        while (pos < n && d[pos] != 0)
            pos += 1 + std::size_t(d[pos]);
        ++pos;
        return pos <= n;
    };
    for (;;) {
        if (pos >= n)
            return false;
        if (d[pos] == 0x21) {
            // Steps over the introducer and the label, whatever kind of extension it is.
            pos += 2;
            if (!skipSubBlocks())
                return false;
        } else if (d[pos] == 0x2C) {
            // The image descriptor takes ten bytes including its separator, and its last byte
            // holds the flags.
            if (pos + 10 > n)
                return false;
            const std::uint8_t flags = d[pos + 9];
            pos += 10;
            if (flags & 0x80)
                pos += 3 * (std::size_t(2) << (flags & 7));
            pos += 1; // LZW code size
            if (pos > n || !skipSubBlocks())
                return false;
            break;
        } else {
            // This includes the trailer: a file that ends before any frame is refused.
            return false;
        }
    }
    facts.typeCode = IK5_TYPE_GIF;
    facts.storedWidth = width;
    facts.storedHeight = height;
    facts.bitsPerPixel = 8;
    facts.fileChannels = 1;
    facts.colorSpace = IK5_COLORSPACE_RGB;
    return true;
}

bool DecodeGif(const std::uint8_t* data, std::size_t size, Progress& progress, Pixmap& out) {
    out = Pixmap{};
    MemoryReader reader{data, size, 0};
    int error = 0;
    // Declared after `reader`, so it is destroyed first and the decoder never outlives the data it
    // reads from.
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadFromMemory, &error));
    if (!gif)
        return false;
    // Pixel indexes are 0 to 255, so -1 matches none of them.
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            return false;
        if (record == TERMINATE_RECORD_TYPE)
            return false; // no frame at all
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return false;
            // block[0] is the length of the data that follows. A later control block before the
            // frame replaces the earlier value.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
                    transparent = gcb.TransparentColor;
            }
            // The remaining sub-blocks must be read to the end, or the next record would be looked
            // for in the middle of this extension.
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return false;
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            return false;
        break;
    }
    const GifImageDesc& frame = gif->Image;
    // The frame's own colour table takes precedence over the global one.
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || frame.Width <= 0 || frame.Height <= 0)
        return false;
    int canvasWidth = gif->SWidth, canvasHeight = gif->SHeight;
    if (canvasWidth <= 0 || canvasHeight <= 0)
        canvasWidth = frame.Width, canvasHeight = frame.Height;
    // The frame is checked apart from the canvas because its size sets the line buffer and may
    // exceed the screen.
    if (!SizeAllowed(frame.Width, frame.Height, 1) || !Allocate(out, canvasWidth, canvasHeight, 3))
        return false;
    // White is the background: transparent pixels and areas outside the frame are simply never
    // written.
    std::memset(out.data.data(), 255, out.data.size());
    std::vector<GifPixelType> line(std::size_t(frame.Width));

    // Interlaced frames arrive in four passes of rows.
    std::vector<int> order;
    // Maps arrival order to frame rows. For an interlaced frame of 10 rows it is 0, 8, 4, 2, 6, 1,
    // 3, 5, 7, 9.
    order.reserve(std::size_t(frame.Height));
    if (frame.Interlace) {
        static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < frame.Height; y += step[pass])
                order.push_back(y);
    } else {
        for (int y = 0; y < frame.Height; ++y)
            order.push_back(y);
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Each line is read in full even if it falls off the canvas, since the compressed data can
        // only be unpacked in sequence.
        if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) {
            // A cut-off file keeps the rows that arrived.
            if (i == 0) {
                out = Pixmap{};
                return false;
            }
            break;
        }
        // A frame may reach beyond the logical screen; rows and columns outside it are dropped,
        // which keeps the writes within `out`.
        const int y = frame.Top + order[i];
        if (y < 0 || y >= canvasHeight)
            continue;
        std::uint8_t* row = out.Row(y);
        for (int x = 0; x < frame.Width; ++x) {
            const int cx = frame.Left + x;
            if (cx < 0 || cx >= canvasWidth)
                continue;
            const int index = line[std::size_t(x)];
            // An index beyond the colour table has no colour to look up, so that pixel stays white
            // too.
            if (index == transparent || index >= map->ColorCount)
                continue;
            const GifColorType& c = map->Colors[index];
            row[cx * 3] = c.Red;
            row[cx * 3 + 1] = c.Green;
            row[cx * 3 + 2] = c.Blue;
        }
        // Reports at every 64th line in arrival order; a refusal cancels the decode and discards
        // the pixels.
        if ((i & 63) == 0 && !progress.Report(100.0 * double(i) / double(order.size()))) {
            out = Pixmap{};
            return false;
        }
    }
    return progress.Report(100);
}

} // namespace ik5

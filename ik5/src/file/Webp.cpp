// WebP through libwebp (first frame, alpha on white), with the ICC and EXIF chunks.
#include <cstring>

#include <webp/decode.h>
#include <webp/demux.h>

#include "file/Decoders.h"

namespace ik5 {

namespace {

struct DemuxDeleter {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

// The chunk `fourcc` of the container, or an empty range.
Bytes Chunk(const std::uint8_t* data, std::size_t size, const char* fourcc) {
    // The demuxer refers to the input without copying it, so `data` must stay valid while it
    // lives. The chunk is copied out before the iterator is released, and the result depends on
    // neither.
    WebPData input{data, size};
    std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&input));
    Bytes bytes;
    if (!demux)
        return bytes;
    WebPChunkIterator it;
    if (WebPDemuxGetChunk(demux.get(), fourcc, 1, &it)) {
        bytes.assign(it.chunk.bytes, it.chunk.bytes + it.chunk.size);
        WebPDemuxReleaseChunkIterator(&it);
    }
    return bytes;
}

int Orientation(const std::uint8_t* data, std::size_t size) {
    Bytes exif = Chunk(data, size, "EXIF");
    // Some writers put the JPEG-style "Exif" prefix of six bytes before the TIFF block. It is
    // skipped only when something follows it; with no chunk at all the orientation is 1.
    std::size_t skip = exif.size() > 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0 ? 6 : 0;
    return exif.empty() ? 1 : ExifOrientation(exif.data() + skip, exif.size() - skip);
}

} // namespace

bool ProbeWebp(const std::uint8_t* data, std::size_t size, FileFacts& facts) {
    // The container states its length: a shorter file has been cut.
    if (size < 12)
        return false;
    // The RIFF length is little-endian and leaves out the first 8 bytes, so a complete file of
    // 1000 bytes states 992. Bytes after the stated end are accepted.
    const std::size_t riff = std::size_t(data[4]) | (std::size_t(data[5]) << 8) |
                             (std::size_t(data[6]) << 16) | (std::size_t(data[7]) << 24);
    if (riff + 8 > size)
        return false;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK ||
        !SizeAllowed(features.width, features.height, 4))
        return false;
    facts.typeCode = IK5_TYPE_WEBP;
    facts.storedWidth = features.width;
    facts.storedHeight = features.height;
    // Alpha shows up only in the bit count. The channel count stays 3, matching what DecodeWebp
    // delivers.
    facts.bitsPerPixel = features.has_alpha ? 32 : 24;
    facts.fileChannels = 3;
    facts.colorSpace = IK5_COLORSPACE_RGB;
    facts.orientation = Orientation(data, size);
    facts.hasProfile = !Chunk(data, size, "ICCP").empty();
    return true;
}

bool DecodeWebp(const std::uint8_t* data, std::size_t size, Progress& progress, Pixmap& out) {
    out = Pixmap{};
    WebPBitstreamFeatures features;
    // The one chance to cancel before the work starts: libwebp decodes the picture in a single
    // call, so nothing more is reported until the end.
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK ||
        !SizeAllowed(features.width, features.height, 4) || !progress.Report(0))
        return false;
    const int w = features.width, h = features.height;
    if (!Allocate(out, w, h, 3))
        return false;
    // Alpha needs a second buffer of 4 bytes per pixel, composed into `out` afterwards; opaque
    // pictures are decoded directly into it.
    if (features.has_alpha) {
        Bytes rgba;
        try {
            rgba.resize(std::size_t(w) * std::size_t(h) * 4);
        } catch (...) {
            out = Pixmap{};
            return false;
        }
        if (!WebPDecodeRGBAInto(data, size, rgba.data(), rgba.size(), w * 4)) {
            out = Pixmap{};
            return false;
        }
        // The whole picture is passed as one long row of w * h pixels. This relies on `out` having
        // no padding between rows, as does the stride of w * 3 in the opaque case.
        ComposeOnWhite(rgba.data(), out.data.data(), w * h, 3);
    } else if (!WebPDecodeRGBInto(data, size, out.data.data(), out.data.size(), w * 3)) {
        out = Pixmap{};
        return false;
    }
    // Converted last, once the pixels are plain RGB on white. An absent chunk gives an empty range
    // and leaves the colours as decoded.
    Bytes profile = Chunk(data, size, "ICCP");
    if (!profile.empty())
        ConvertRgbToSrgb(profile.data(), profile.size(), out);
    return progress.Report(100);
}

} // namespace ik5

// HEIF/HEIC (and AVIF) through libheif: the primary image, with its rotation and mirroring
// already applied by libheif, alpha on white, an embedded ICC profile converted to sRGB.
#include <libheif/heif.h>

#include "file/Decoders.h"

namespace ik5 {

namespace {

// Reads a HEIF file held in memory in two ways that share one opening step. Probing fills in the
// file facts from the primary image's handle without decoding pixels. Decoding has libheif produce
// interleaved RGB or RGBA, then copies or composes it row by row into a three-channel pixmap and
// converts the colours last. The deleters hand each libheif object back through its own release
// call, so every early return frees what was opened.
struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

// Members are destroyed in reverse order, so the handle is released before the context it came
// from.
struct Primary {
    std::unique_ptr<heif_context, ContextDeleter> context;
    std::unique_ptr<heif_image_handle, HandleDeleter> handle;
};

bool OpenPrimary(const std::uint8_t* data, std::size_t size, Primary& p) {
    p.context.reset(heif_context_alloc());
    if (!p.context)
        return false;
    // libheif keeps pointing into `data` instead of copying it, so the buffer must outlive `p`.
    if (heif_context_read_from_memory_without_copy(p.context.get(), data, size, nullptr).code !=
        heif_error_Ok)
        return false;
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(p.context.get(), &handle).code != heif_error_Ok)
        return false;
    p.handle.reset(handle);
    // Checked here, before any pixels are decoded, so that probing and decoding refuse the same
    // sizes.
    return SizeAllowed(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle),
                       4);
}

} // namespace

bool ProbeHeif(const std::uint8_t* data, std::size_t size, FileFacts& facts) {
    Primary p;
    if (!OpenPrimary(data, size, p))
        return false;
    facts.typeCode = IK5_TYPE_HEIF;
    // The handle's size is the displayed one: rotations are applied on decode.
    facts.storedWidth = heif_image_handle_get_width(p.handle.get());
    facts.storedHeight = heif_image_handle_get_height(p.handle.get());
    const bool alpha = heif_image_handle_has_alpha_channel(p.handle.get()) != 0;
    facts.bitsPerPixel = alpha ? 32 : 24;
    facts.fileChannels = 3;
    facts.colorSpace = IK5_COLORSPACE_RGB;
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(p.handle.get());
    // Only the two ICC kinds count; an nclx description holds colour codes, not a profile that
    // could be converted.
    facts.hasProfile = type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC;
    return true;
}

bool DecodeHeif(const std::uint8_t* data, std::size_t size, Progress& progress, Pixmap& out) {
    // Emptied first, so a failure before the allocation leaves no old pixels behind.
    out = Pixmap{};
    Primary p;
    if (!OpenPrimary(data, size, p) || !progress.Report(0))
        return false;
    const bool alpha = heif_image_handle_has_alpha_channel(p.handle.get()) != 0;
    heif_image* decoded = nullptr;
    if (heif_decode_image(p.handle.get(), &decoded, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          nullptr)
            .code != heif_error_Ok)
        return false;
    std::unique_ptr<heif_image, ImageDeleter> image(decoded);
    if (!progress.Report(80))
        return false;
    const int w = heif_image_get_width(decoded, heif_channel_interleaved);
    const int h = heif_image_get_height(decoded, heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int pixelBytes = alpha ? 4 : 3;
    // `stride` may exceed the pixel bytes because rows can be padded: 101 RGB pixels need 303
    // bytes, but a row may take 304. A smaller stride would make the row loop read past a row.
    if (!plane || w <= 0 || h <= 0 || stride < w * pixelBytes || !Allocate(out, w, h, 3))
        return false;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = plane + std::size_t(stride) * std::size_t(y);
        if (alpha)
            ComposeOnWhite(src, out.Row(y), w, 3);
        else
            std::copy(src, src + std::size_t(w) * 3, out.Row(y));
    }
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(p.handle.get());
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const std::size_t profileSize =
            heif_image_handle_get_raw_color_profile_size(p.handle.get());
        Bytes profile(profileSize);
        // A missing or unreadable profile does not fail the decode; the pixels stay as decoded.
        if (profileSize &&
            heif_image_handle_get_raw_color_profile(p.handle.get(), profile.data()).code ==
                heif_error_Ok)
            ConvertRgbToSrgb(profile.data(), profile.size(), out);
    }
    return progress.Report(100);
}

} // namespace ik5

// Encodes photo.heic again as photo.avif with libheif (AV1, 4:2:0), for the AVIF route of
// the same decoder. Build: g++ make_avif.cpp -lheif -o make_avif && ./make_avif
#include <libheif/heif.h>

int main() {
    heif_context* source = heif_context_alloc();
    if (heif_context_read_from_file(source, "photo.heic", nullptr).code)
        return 1;
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(source, &handle).code)
        return 1;
    heif_image* image = nullptr;
    if (heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr)
            .code)
        return 2;
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_AV1, &encoder).code)
        return 3;
    heif_encoder_set_lossy_quality(encoder, 90);
    if (heif_context_encode_image(context, image, encoder, nullptr, nullptr).code)
        return 4;
    heif_encoder_release(encoder);
    return heif_context_write_to_file(context, "photo.avif").code ? 5 : 0;
}

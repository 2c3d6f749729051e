// Encodes rgb8.ppm (made by make_fixtures.py) as photo.heic with libheif, as a phone would
// store it (HEVC, 4:2:0). Build: g++ make_heic.cpp -lheif -o make_heic && ./make_heic
#include <cstdio>
#include <cstring>
#include <libheif/heif.h>

// Reads a binary PPM into an interleaved RGB image, encodes it with HEVC at quality 90 and writes
// the result, with a different exit code for input, encoder, encoding and writing failures.
int main() {
    std::FILE* f = std::fopen("rgb8.ppm", "rb");
    int w = 0, h = 0, max = 0;
    // The fgetc takes the single whitespace byte after the maximum value; without it every pixel
    // byte would be shifted by one.
    if (!f || std::fscanf(f, "P6 %d %d %d", &w, &h, &max) != 3 || std::fgetc(f) == EOF)
        return 1;
    heif_image* image = nullptr;
    heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, w, h, 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Rows are placed by stride, which may exceed w * 3.
    for (int y = 0; y < h; ++y)
        if (std::fread(plane + y * stride, 1, size_t(w) * 3, f) != size_t(w) * 3)
            return 1;
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code)
        return 2;
    heif_encoder_set_lossy_quality(encoder, 90);
    if (heif_context_encode_image(context, image, encoder, nullptr, nullptr).code)
        return 3;
    heif_encoder_release(encoder);
    return heif_context_write_to_file(context, "photo.heic").code ? 4 : 0;
}

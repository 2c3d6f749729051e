// File reading, format sniffing, EXIF orientation, colour management and alpha composition.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <lcms2.h>

#include "file/Decoders.h"

namespace ik5 {

namespace {
// Files larger than this are not images a user mails; refusing them bounds the read.
constexpr long long kMaxFileBytes = 512LL << 20;

// Built byte by byte, so the offset need not be aligned and the host's byte order does not matter.
// The caller must know that two bytes are readable at p.
std::uint16_t Get16(const std::uint8_t* p, bool little) {
    return little ? std::uint16_t(p[0] | (p[1] << 8)) : std::uint16_t((p[0] << 8) | p[1]);
}
// Each byte is widened before its shift: a top byte of 0x80 or more would otherwise be shifted
// into the sign bit of an int.
std::uint32_t Get32(const std::uint8_t* p, bool little) {
    return little ? std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                        (std::uint32_t(p[3]) << 24)
                  : (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
                        (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}
} // namespace

// The limit equals the size cap that ReadFileHead enforces, so a file that passes the cap is never
// cut short by the limit.
bool ReadWholeFile(const char* path, Bytes& out, long long* fileSize) {
    return ReadFileHead(path, std::size_t(kMaxFileBytes), out, fileSize);
}

// On failure `out` is empty and *fileSize is left untouched. The size cap applies to the whole
// file, so a huge file is refused even when only its head is wanted.
bool ReadFileHead(const char* path, std::size_t limit, Bytes& out, long long* fileSize) {
    out.clear();
    if (!path || !*path)
        return false;
    // Without blocking: a FIFO or a device opened for reading may wait for a writer for ever.
    // Only a regular file is read, and for one the flag changes nothing.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
              st.st_size <= kMaxFileBytes;
    if (ok) {
        // An allocation failure is caught here so that control still reaches the close below and
        // the descriptor does not leak.
        try {
            out.resize(std::min(std::size_t(st.st_size), limit));
        } catch (...) {
            ok = false;
        }
    }
    std::size_t done = 0;
    // One read may deliver less than was asked for, so the loop goes on until the buffer is full,
    // the file ends or a read fails. An interrupted read is simply repeated.
    while (ok && done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    ::close(fd);
    if (!ok || done == 0) {
        out.clear();
        return false;
    }
    const std::size_t wanted = out.size();
    out.resize(done); // the file may have shrunk while it was read
    // With a 5 MB file and a 1 MB limit, `out` holds 1 MB and *fileSize says 5 MB; FileType
    // compares the two to see that it has only the head. After a short read the count of bytes
    // read is reported instead, so the result does not look partial.
    if (fileSize)
        *fileSize =
            done < wanted ? static_cast<long long>(done) : static_cast<long long>(st.st_size);
    return true;
}

SHORT SniffType(const std::uint8_t* d, std::size_t n) {
    // The length is tested before the compare, so a short or empty buffer matches nothing. memcmp
    // is needed because some signatures contain zero bytes.
    auto starts = [&](const char* magic, std::size_t len, std::size_t at = 0) {
        return n >= at + len && std::memcmp(d + at, magic, len) == 0;
    };
    if (starts("\xFF\xD8\xFF", 3))
        return IK5_TYPE_JPEG;
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return IK5_TYPE_PNG;
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return IK5_TYPE_GIF;
    // Two letters alone would match ordinary text, so a minimum length is asked for as well.
    if (starts("BM", 2) && n >= 26)
        return IK5_TYPE_BMP;
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4))
        return IK5_TYPE_TIFF;
    // RIFF is a general container; the four bytes between the two tags hold its size and are
    // skipped.
    if (starts("RIFF", 4) && starts("WEBP", 4, 8))
        return IK5_TYPE_WEBP;
    // Only the major brand at offset 8 is compared. A file with another major brand stays unknown,
    // even if it lists one of these as compatible.
    if (starts("ftyp", 4, 4)) {
        static const char* const brands[] = {"heic", "heix", "hevc", "hevx", "heim",
                                             "heis", "mif1", "msf1", "avif", "avis"};
        for (const char* brand : brands)
            if (starts(brand, 4, 8))
                return IK5_TYPE_HEIF;
    }
    return IK5_TYPE_UNKNOWN;
}

// Offsets inside the block count from its own first byte, so `t` must point at the byte-order
// mark. Anything malformed yields 1, which means no turning or mirroring.
int ExifOrientation(const std::uint8_t* t, std::size_t n) {
    if (n < 8)
        return 1;
    bool little;
    if (t[0] == 'I' && t[1] == 'I')
        little = true;
    else if (t[0] == 'M' && t[1] == 'M')
        little = false;
    else
        return 1;
    if (Get16(t + 2, little) != 42)
        return 1;
    const std::uint32_t ifd = Get32(t + 4, little);
    // n is at least 8 here, so the subtraction cannot wrap; the test leaves room for the two-byte
    // entry count.
    if (ifd > n - 2)
        return 1;
    const std::uint32_t count = Get16(t + ifd, little);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Entries are 12 bytes each and follow the count: with ifd = 8 they start at 10, 22, 34
        // and so on.
        const std::size_t entry = std::size_t(ifd) + 2 + std::size_t(i) * 12;
        // The count comes from the file and may promise more entries than there are bytes.
        if (entry + 12 > n)
            break;
        if (Get16(t + entry, little) != 0x0112)
            continue;
        const std::uint16_t type = Get16(t + entry + 2, little);
        int value = 0;
        // A SHORT sits in the first two bytes of the four-byte value field in either byte order.
        // Big-endian 00 06 00 00 is 6 as a SHORT, but 0x00060000 if read as a LONG.
        if (type == 3) // SHORT
            value = Get16(t + entry + 8, little);
        else if (type == 4) // LONG, seen in some writers
            value = int(Get32(t + entry + 8, little));
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

namespace {

cmsHPROFILE SrgbProfile() {
    // Created at first use and shared by the transforms built here; callers must not close it.
    static cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    return srgb;
}

// Judges by the profile's description text alone. If the text cannot be read, the buffer stays
// empty and the profile counts as different from sRGB.
bool IsSrgbLike(cmsHPROFILE profile) {
    char description[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", description,
                           sizeof description);
    return std::strstr(description, "sRGB") != nullptr;
}

// Used as a function-local static, so the handler is set once, before the first profile is opened
// there.
struct LcmsQuiet {
    LcmsQuiet() { cmsSetLogErrorHandler(nullptr); }
};

} // namespace

bool ConvertRgbToSrgb(const std::uint8_t* data, std::size_t size, Pixmap& pixels) {
    static LcmsQuiet quiet;
    // An ICC profile has a 128-byte header and a four-byte tag count, so less than 132 bytes
    // cannot be one. Three channels are required because the transform reads and writes RGB
    // triples.
    if (!data || size < 132 || pixels.channels != 3 || size > 0x7FFFFFFF)
        return false;
    cmsHPROFILE profile = cmsOpenProfileFromMem(data, cmsUInt32Number(size));
    if (!profile)
        return false;
    bool converted = false;
    if (cmsGetColorSpace(profile) == cmsSigRgbData && !IsSrgbLike(profile)) {
        cmsHTRANSFORM transform = cmsCreateTransform(profile, TYPE_RGB_8, SrgbProfile(), TYPE_RGB_8,
                                                     INTENT_PERCEPTUAL, 0);
        if (transform) {
            // Source and destination are the same row, which works because both formats take three
            // bytes per pixel.
            for (int y = 0; y < pixels.height; ++y)
                cmsDoTransform(transform, pixels.Row(y), pixels.Row(y),
                               cmsUInt32Number(pixels.width));
            cmsDeleteTransform(transform);
            converted = true;
        }
    }
    cmsCloseProfile(profile);
    return converted;
}

// Any failure leaves m_transform null, which is how Convert knows to use the plain formula.
CmykConverter::CmykConverter(const std::uint8_t* data, std::size_t size, bool inverted)
    : m_inverted(inverted) {
    static LcmsQuiet quiet;
    if (!data || size < 132 || size > 0x7FFFFFFF)
        return;
    cmsHPROFILE profile = cmsOpenProfileFromMem(data, cmsUInt32Number(size));
    if (!profile)
        return;
    if (cmsGetColorSpace(profile) == cmsSigCmykData)
        m_transform = cmsCreateTransform(profile, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8,
                                         SrgbProfile(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    // The transform keeps what it needs, so the profile can be closed at once.
    cmsCloseProfile(profile);
}

CmykConverter::~CmykConverter() {
    if (m_transform)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_transform));
}

void CmykConverter::Convert(const std::uint8_t* cmyk, std::uint8_t* rgb, int count) const {
    if (m_transform) {
        cmsDoTransform(static_cast<cmsHTRANSFORM>(m_transform), cmyk, rgb, cmsUInt32Number(count));
        return;
    }
    // Without a profile: each ink takes away its share of the light the black ink leaves.
    for (int i = 0; i < count; ++i, cmyk += 4, rgb += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        // From here on 255 means no ink and 0 full ink, the form in which inverted data already
        // arrives.
        if (!m_inverted) {
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        }
        // Adding 127 rounds to nearest: c = 127 and k = 200 give 25527 / 255 = 100, where the
        // exact value is 99.6.
        rgb[0] = std::uint8_t((c * k + 127) / 255);
        rgb[1] = std::uint8_t((m * k + 127) / 255);
        rgb[2] = std::uint8_t((y * k + 127) / 255);
    }
}

void ComposeOnWhite(const std::uint8_t* in, std::uint8_t* out, int count, int colorChannels) {
    const int stride = colorChannels + 1;
    for (int i = 0; i < count; ++i, in += stride, out += colorChannels) {
        // Alpha is the last sample of each pixel. At 0 the result is 255, at 255 the colour is
        // unchanged, and a sample of 100 with alpha 128 becomes 45312 / 255 = 177.
        const unsigned a = in[colorChannels];
        for (int c = 0; c < colorChannels; ++c)
            out[c] = std::uint8_t((in[c] * a + 255 * (255 - a) + 127) / 255);
    }
}

} // namespace ik5

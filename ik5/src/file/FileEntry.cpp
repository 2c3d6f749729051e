// The IK5FILE entry points: file information, loading and JPEG saving.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "file/Decoders.h"

namespace ik5 {

namespace {

// Decoding a large photo allocates a few tens of megabytes (a progressive JPEG's coefficient
// buffer, the pixels) and frees them again. With glibc's defaults blocks that large go back to
// the kernel at once, and every photo pays again for faulting in fresh zeroed pages, which on
// this kind of machine costs about as much as the decode itself. Keeping them in the heap lets
// the next photo reuse them; the peak stays what one photo needs.
__attribute__((constructor)) void KeepLargeBlocksForReuse() {
    mallopt(M_MMAP_THRESHOLD, 96 << 20);
    mallopt(M_TRIM_THRESHOLD, 192 << 20);
}

bool Probe(const Bytes& bytes, FileFacts& facts) {
    const std::uint8_t* d = bytes.data();
    const std::size_t n = bytes.size();
    switch (SniffType(d, n)) {
    case IK5_TYPE_JPEG:
        return ProbeJpeg(d, n, facts);
    case IK5_TYPE_PNG:
        return ProbePng(d, n, facts);
    case IK5_TYPE_GIF:
        return ProbeGif(d, n, facts);
    case IK5_TYPE_BMP:
        return ProbeBmp(d, n, facts);
    case IK5_TYPE_TIFF:
        return ProbeTiff(d, n, facts);
    case IK5_TYPE_WEBP:
        return ProbeWebp(d, n, facts);
    case IK5_TYPE_HEIF:
        return ProbeHeif(d, n, facts);
    default:
        return false;
    }
}

bool DecodeNow(SHORT type, const Bytes& bytes, Progress& progress, Pixmap& out) {
    const std::uint8_t* d = bytes.data();
    const std::size_t n = bytes.size();
    switch (type) {
    case IK5_TYPE_PNG:
        return DecodePng(d, n, progress, out);
    case IK5_TYPE_GIF:
        return DecodeGif(d, n, progress, out);
    case IK5_TYPE_BMP:
        return DecodeBmp(d, n, progress, out);
    case IK5_TYPE_TIFF:
        return DecodeTiff(d, n, progress, out);
    case IK5_TYPE_WEBP:
        return DecodeWebp(d, n, progress, out);
    case IK5_TYPE_HEIF:
        return DecodeHeif(d, n, progress, out);
    default:
        return false;
    }
}

IK5HANDLE Load(const char* path, IK5PROGRESSPROC callback) {
    Progress progress(callback);
    Bytes bytes;
    FileFacts facts;
    if (!progress.Report(0) || !ReadWholeFile(path, bytes, nullptr) || !Probe(bytes, facts))
        return 0;
    auto image = std::make_unique<Image>();
    const bool swap = OrientationSwapsAxes(facts.orientation);
    image->typeCode = facts.typeCode;
    image->width = swap ? facts.storedHeight : facts.storedWidth;
    image->height = swap ? facts.storedWidth : facts.storedHeight;
    image->sourceWidth = image->width;
    image->sourceHeight = image->height;
    if (facts.typeCode == IK5_TYPE_JPEG || facts.typeCode == IK5_TYPE_JPEG_PROGRESSIVE) {
        // Decoded when first used, at the scale that use needs.
        image->channels = facts.fileChannels == 1 ? 1 : 3;
        image->orientation = facts.orientation;
        image->storedWidth = facts.storedWidth;
        image->storedHeight = facts.storedHeight;
        image->deferred = MakeJpegSource(std::move(bytes));
        if (!progress.Report(100))
            return 0;
        return RegisterImage(std::move(image));
    }
    Pixmap stored;
    if (!DecodeNow(facts.typeCode, bytes, progress, stored))
        return 0;
    bytes = Bytes{};
    if (facts.orientation == 1)
        image->pixels = std::move(stored);
    else if (!Orient(stored, facts.orientation, image->pixels))
        return 0;
    image->width = image->pixels.width;
    image->height = image->pixels.height;
    image->channels = image->pixels.channels;
    return RegisterImage(std::move(image));
}

BOOL FileType(const char* path, IK5FILEINFO* info) {
    if (!info)
        return FALSE;
    Bytes bytes;
    long long fileSize = 0;
    FileFacts facts;
    // A JPEG's header is at its start: a large photo need not be read whole to be described.
    constexpr std::size_t kJpegHeadBytes = 1 << 20;
    if (!ReadFileHead(path, kJpegHeadBytes, bytes, &fileSize))
        return FALSE;
    const bool partial = fileSize > static_cast<long long>(bytes.size());
    if (!(partial && SniffType(bytes.data(), bytes.size()) == IK5_TYPE_JPEG &&
          Probe(bytes, facts))) {
        if (partial && !ReadWholeFile(path, bytes, &fileSize))
            return FALSE;
        facts = FileFacts{};
        if (!Probe(bytes, facts))
            return FALSE;
    }
    IK5FILEINFO result{};
    const bool swap = OrientationSwapsAxes(facts.orientation);
    result.BitsPerPixel = SHORT(facts.bitsPerPixel);
    result.Channels = SHORT(facts.fileChannels);
    result.Orientation = facts.orientation;
    result.Width = swap ? facts.storedHeight : facts.storedWidth;
    result.Height = swap ? facts.storedWidth : facts.storedHeight;
    result.StoredWidth = facts.storedWidth;
    result.StoredHeight = facts.storedHeight;
    result.TypeCode = facts.typeCode;
    result.HasColorProfile = facts.hasProfile ? 1 : 0;
    result.ColorSpace = facts.colorSpace;
    result.FileSize = LONG(std::min<long long>(fileSize, 0x7FFFFFFF));
    result.CoefficientBytes = LONG(std::min<long long>(facts.coefficientBytes, 0x7FFFFFFF));
    *info = result;
    return TRUE;
}

// The mode a new file of the user's gets. The umask is read from the process status rather
// than set and restored, which would let a file another thread creates meanwhile be made 0666.
mode_t CreationMode() {
    static const mode_t mode = [] {
        mode_t mask = 022;
        bool found = false;
        if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (!found && std::fgets(line, sizeof line, status)) {
                unsigned value = 0;
                if (std::sscanf(line, "Umask: %o", &value) == 1) {
                    mask = mode_t(value);
                    found = true;
                }
            }
            std::fclose(status);
        }
        if (!found) { // kernels before 4.7: only at first use, before any worker runs
            mask = ::umask(0);
            ::umask(mask);
        }
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

} // namespace

bool SaveJpeg(const char* path, const Pixmap& pixels, int quality, const char* comment,
              Progress& progress) {
    if (!path || !*path || pixels.Empty())
        return false;
    // Written beside the target under a temporary name and renamed over it at the end, so
    // the target never holds a partial file.
    const std::string target(path);
    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty())
        return false;
    std::string temp =
        (slash == std::string::npos ? std::string() : folder) + "." + base + ".XXXXXX";
    // mkstemp makes the file 0600: nobody else can read the photo while it is being
    // written; it gets the mode of a new file of the user's only once it is whole.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    bool ok = EncodeJpegToFile(file, pixels, std::clamp(quality, 0, 100), comment, progress);
    ok = std::fflush(file) == 0 && !std::ferror(file) && ok;
    ok = ok && progress.Report(100);
    // Whole: the mode of a new file of the user's, and on the disk before it takes the
    // target's name, so a power loss keeps one whole file.
    ok = ok && ::fchmod(fd, CreationMode()) == 0 && ::fsync(fd) == 0;
    ok = std::fclose(file) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace ik5

using namespace ik5;

IK5_EXPORT IK5HANDLE IK5FileLoad(LPCSTR path, int, IK5PROGRESSPROC progress, int, int, int) {
    try {
        return Load(path, progress);
    } catch (...) {
        return 0;
    }
}

IK5_EXPORT BOOL IK5FileType(LPCSTR path, int, IK5FILEINFO* info) {
    try {
        return FileType(path, info);
    } catch (...) {
        return FALSE;
    }
}

IK5_EXPORT BOOL IK5JpegFileSave(LPCSTR path, IK5HANDLE handle, int, int quality, int,
                                LPCSTR comment, IK5PROGRESSPROC callback, int, int, int) {
    try {
        Image* image = FindImage(handle);
        if (!image)
            return FALSE;
        Progress progress(callback);
        progress.SetRange(0, 30);
        if (!image->Materialize(progress))
            return FALSE;
        progress.SetRange(30, 100);
        return SaveJpeg(path, image->pixels, quality, comment, progress) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

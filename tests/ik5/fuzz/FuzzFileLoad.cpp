// libFuzzer target for IK5FileLoad and IK5FileType, one binary per decoder: the input follows
// a fixed file signature (chosen by IK5_FUZZ_FORMAT) so every mutation reaches the decoder
// under test.
// The file is written to memory-backed storage and decoded as the program would: information,
// load, reduced scales (the deferred JPEG path: a third; a quarter, decoded at 1/2; a tenth and
// a sixteenth, which a progressive JPEG decodes from its low band and DC scans alone) and a
// full-size conversion.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "IK5Api.h"

namespace {

// Signatures by decoder; a WebP's RIFF length is filled in from the input's length.
const std::string kPrefixes[] = {
    std::string("\xFF\xD8\xFF", 3),
    std::string("\x89PNG\r\n\x1A\n", 8),
    std::string("GIF89a", 6),
    std::string("BM", 2),
    std::string("II*\0", 4),
    std::string("RIFF\0\0\0\0WEBP", 12),
    std::string("\0\0\0\034ftypheic", 12),
};
constexpr bool kRiff = IK5_FUZZ_FORMAT == 5;

std::string ScratchPath() {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/ik5fuzz." + std::to_string(::getpid());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = ScratchPath();
    const std::string& prefix = kPrefixes[IK5_FUZZ_FORMAT];
    std::vector<std::uint8_t> file(prefix.begin(), prefix.end());
    file.insert(file.end(), data, data + size);
    if (kRiff) {
        const std::uint32_t riff = std::uint32_t(file.size() - 8);
        for (int i = 0; i < 4; ++i)
            file[4 + std::size_t(i)] = std::uint8_t(riff >> (8 * i));
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    IK5FILEINFO info;
    IK5FileType(path.c_str(), 0, &info);
    const IK5HANDLE image = IK5FileLoad(path.c_str(), 0, nullptr, 0, 0, 0);
    if (image) {
        IK5IMAGEINFO record{};
        IK5GetImageType(image, &record);
        const IK5IMAGE value{image, 0};
        const IK5IMAGE small = IK5Resize(&value, std::max(1, int(record.Width / 3)),
                                         std::max(1, int(record.Height / 3)), 1, nullptr, 0, 0, 0);
        // A quarter decodes a JPEG at 1/2; a tenth decodes a progressive JPEG at 1/4 from its
        // low band, a sixteenth at 1/8 from its DC scans.
        const IK5IMAGE quarter =
            IK5Resize(&value, std::max(1, int(record.Width / 4)),
                      std::max(1, int(record.Height / 4)), 1, nullptr, 0, 0, 0);
        const IK5IMAGE tenth = IK5Resize(&value, std::max(1, int(record.Width / 10)),
                                         std::max(1, int(record.Height / 10)), 1, nullptr, 0, 0, 0);
        const IK5IMAGE tiny = IK5Resize(&value, std::max(1, int(record.Width / 16)),
                                        std::max(1, int(record.Height / 16)), 1, nullptr, 0, 0, 0);
        const IK5HANDLE full = IK5ConvertColor(image, 24, 1, 0, 0, 0, 0, 0, 0);
        IK5FreeMemory(small.First);
        IK5FreeMemory(quarter.First);
        IK5FreeMemory(tenth.First);
        IK5FreeMemory(tiny.First);
        IK5FreeMemory(full);
        IK5FreeMemory(image);
    }
    return 0;
}

#include "FileVersion.h"

#include <cstring>
#include <fstream>
#include <vector>

bool ReadFixedFileVersion(const char* path, DWORD& versionMS, DWORD& versionLS) {
    if (!path)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // The signature is built at run time so that this function's own code never
    // holds the pattern it looks for; a hit must also look like a whole record.
    volatile DWORD words[2] = {kFixedFileInfoSignature, 0x00010000u};
    unsigned char marker[8];
    for (int w = 0; w < 2; ++w)
        for (int b = 0; b < 4; ++b)
            marker[w * 4 + b] = static_cast<unsigned char>((words[w] >> (8 * b)) & 0xFF);
    std::vector<char> buffer(1 << 20);
    std::vector<char> window;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        std::streamsize n = in.gcount();
        if (n <= 0)
            break;
        window.insert(window.end(), buffer.data(), buffer.data() + n);
        for (size_t i = 0; i + sizeof(VS_FIXEDFILEINFO) <= window.size(); ++i) {
            if (std::memcmp(window.data() + i, marker, sizeof marker) != 0)
                continue;
            VS_FIXEDFILEINFO info;
            std::memcpy(&info, window.data() + i, sizeof info);
            if (info.dwFileOS != 0x40004u || info.dwFileType != 1u)
                continue;
            versionMS = info.dwFileVersionMS;
            versionLS = info.dwFileVersionLS;
            return true;
        }
        // Keep a tail so that a record split by the chunk boundary is still found.
        size_t keep = std::min(window.size(), sizeof(VS_FIXEDFILEINFO) - 1);
        window.erase(window.begin(), window.end() - static_cast<long>(keep));
    }
    return false;
}

// Helpers of the imaging library tests: reading pixels back through IK5ImageOut with a
// capturing draw function, fixture paths and small file utilities.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IK5Api.h"

namespace ik5test {

struct Pixels {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> data;

    // Mean of each channel over a rectangle, as RGB (gray repeated).
    struct Rgb {
        double r, g, b;
    };
    Rgb Mean(int x0, int y0, int x1, int y1) const;
};

// The pixels of an image, read through IK5ImageOut; empty when the call fails.
Pixels Read(IK5HANDLE image);
// Loads a file and reads its pixels; empty when loading fails.
Pixels Load(const std::string& path);

std::string Fixture(const std::string& name);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// A fresh empty folder under the temporary folder, removed by the caller's RemoveTree.
std::string MakeTempFolder();
void RemoveTree(const std::string& folder);
std::vector<std::string> ListFolder(const std::string& folder);

// Writes an RGB or gray JPEG with libjpeg (for cases no fixture covers).
std::vector<std::uint8_t> EncodeJpeg(const Pixels& pixels, int quality, bool ycck = false);

} // namespace ik5test

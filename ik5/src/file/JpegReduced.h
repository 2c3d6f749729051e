// Reduced decoding of progressive JPEGs from their first scans, without libjpeg's whole-image
// coefficient buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "file/Decoders.h"

namespace ik5 {

// A progressive file with more scans than this is damaged or hostile: real encoders write
// about ten, and each scan costs a pass over the whole image.
constexpr int kMaxJpegScans = 200;

// The last zigzag position of the low band a 1/4 decode reads (the first AC coefficients,
// which the usual scan scripts send in a small early scan).
constexpr int kJpegLowBandEnd = 5;

// Where the entropy-coded data starting at `pos` ends: at the first marker other than a
// stuffed zero or a restart marker (fill bytes before a marker belong to it), or at `n`.
std::size_t JpegEntropyEnd(const std::uint8_t* d, std::size_t n, std::size_t pos);

enum class ReducedResult {
    Done,
    Abandoned,  // the caller gave up (progress)
    Incomplete, // a sound file whose first scans leave part of what the scale needs missing
    NotHandled, // a kind of file or damage this decoder leaves to libjpeg
};

// Decodes a progressive, Huffman-coded, 8-bit gray or YCbCr JPEG at 1/`denom` (8: from the DC
// scans; 4: from the DC and the first passes of the low band), in stored orientation and
// colours as the file has them. `profile` receives the embedded ICC profile, if any.
// `reported` is the last percentage given to `progress`.
ReducedResult DecodeProgressiveReduced(const std::uint8_t* data, std::size_t size, unsigned denom,
                                       Progress& progress, double& reported, Pixmap& out,
                                       Bytes& profile);

} // namespace ik5

// The program's photo pipeline with its default settings, for the benchmarks.
#pragma once

#include <string>

// File information, decode, fit into box x box (never enlarging), 24-bit conversion when the
// file is not 24-bit, JPEG quality 70 to `out`, and the 200-pixel thumbnail of the result.
bool RunPipeline(const std::string& path, const std::string& out, int box);

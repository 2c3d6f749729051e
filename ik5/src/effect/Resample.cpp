// Separable resampling. Pixels are taken to linear light before filtering, so fine bright
// detail keeps its brightness on large reductions, and back to sRGB after. The vertical pass
// runs first over whole source rows (a long, vectorisable multiply-add per tap), the
// horizontal pass then works on the few rows that remain.
#include "effect/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace ik5 {

namespace {

// Scales gray or RGB pixmaps with a weighted sum of source pixels for each destination pixel, one
// axis at a time. Resample has MakeTaps build the weights for both axes, then for each destination
// row converts the source rows it needs to linear floats, sums them with AccumulateRows, and lets
// HorizontalRgb or HorizontalGray finish the row and store bytes through ToSrgb. The weights of
// each destination pixel are normalised to add up to 1, so flat areas keep their value. Calls
// share only the light tables, which are built once and then just read.
constexpr int kSrgbTableBits = 14;
constexpr int kSrgbTableSize = 1 << kSrgbTableBits;

// The sRGB curve in both directions: a straight segment near black and a power curve above it. The
// second table has one entry more than its step count, so that exactly 1.0 has an index of its
// own.
struct Tables {
    float toLinear[256];
    std::uint8_t toSrgb[kSrgbTableSize + 1];
    Tables() {
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            toLinear[i] = float(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        for (int i = 0; i <= kSrgbTableSize; ++i) {
            const double v = double(i) / kSrgbTableSize;
            const double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
            // The clamp keeps rounding noise at the ends of the curve from leaving the byte range.
            toSrgb[i] = std::uint8_t(std::lround(std::clamp(s, 0.0, 1.0) * 255.0));
        }
    }
};

const Tables& LightTables() {
    static const Tables tables;
    return tables;
}

inline std::uint8_t ToSrgb(const Tables& t, float v) {
    const float scaled = v * float(kSrgbTableSize) + 0.5f;
    const int index = scaled <= 0.f                     ? 0
                      : scaled >= float(kSrgbTableSize) ? kSrgbTableSize
                                                        : int(scaled);
    return t.toSrgb[index];
}

double Sinc(double x) {
    if (x == 0)
        return 1;
    x *= M_PI;
    return std::sin(x) / x;
}

// The second sinc is the window that brings the filter down to zero at a distance of 3, which is
// why MakeTaps looks no further than that on a reducing axis.
double Lanczos3(double x) {
    x = std::fabs(x);
    return x < 3 ? Sinc(x) * Sinc(x / 3) : 0;
}

double CatmullRom(double x) {
    x = std::fabs(x);
    if (x < 1)
        return (1.5 * x - 2.5) * x * x + 1;
    if (x < 2)
        return ((-0.5 * x + 2.5) * x - 4) * x + 2;
    return 0;
}

// The contributions of source pixels to each destination pixel along one axis.
struct Taps {
    // Index of the first contributing source pixel, one entry for each destination pixel.
    std::vector<int> start;
    std::vector<int> count;
    // Where the destination pixel's run begins in the shared weight list; runs differ in length
    // and lie back to back.
    std::vector<int> offset;
    std::vector<float> weights;
    // Length of the longest run, from which Resample sizes its ring of rows.
    int maxCount = 0;
};

Taps MakeTaps(int inSize, int outSize) {
    Taps taps;
    const double scale = double(outSize) / double(inSize);
    const bool reduce = scale < 1;
    // When halving, the scale is 0.5: the filter reaches 3 / 0.5 = 6 source pixels to each side,
    // and the stretch of 0.5 brings those distances back into the filter's own range of 3.
    const double support = reduce ? 3.0 / scale : 2.0;
    const double stretch = reduce ? scale : 1.0;
    taps.start.resize(std::size_t(outSize));
    taps.count.resize(std::size_t(outSize));
    taps.offset.resize(std::size_t(outSize));
    taps.weights.reserve(std::size_t(outSize) * std::size_t(2 * std::ceil(support) + 2));
    std::vector<double> w;
    for (int i = 0; i < outSize; ++i) {
        // Pixel centres lie at half positions. Going from 4 pixels to 2, destination 0 is centred
        // at 0.5 / 0.5 = 1.0, the border between source pixels 0 and 1.
        const double center = (i + 0.5) / scale;
        // The window is cut off at the image edges; dividing by the sum of the remaining weights
        // makes up for the missing ones.
        int lo = std::max(0, int(std::floor(center - support)));
        int hi = std::min(inSize, int(std::ceil(center + support)));
        w.assign(std::size_t(hi - lo), 0.0);
        double sum = 0;
        for (int j = lo; j < hi; ++j) {
            const double x = (j + 0.5 - center) * stretch;
            const double v = reduce ? Lanczos3(x) : CatmullRom(x);
            w[std::size_t(j - lo)] = v;
            sum += v;
        }
        // Drop zero weights at both ends (an axis kept at its size becomes a single tap).
        int first = 0, last = hi - lo;
        while (first < last && std::fabs(w[std::size_t(first)]) < 1e-9)
            ++first;
        while (last > first && std::fabs(w[std::size_t(last - 1)]) < 1e-9)
            --last;
        if (first == last || sum == 0) { // cannot happen for valid sizes; nearest pixel
            first = 0, last = 1, lo = std::clamp(int(center), 0, inSize - 1);
            w.assign(1, 1.0), sum = 1;
        }
        taps.start[std::size_t(i)] = lo + first;
        taps.count[std::size_t(i)] = last - first;
        // Taken before the weights are appended, so it points at the first of this pixel's run.
        taps.offset[std::size_t(i)] = int(taps.weights.size());
        for (int j = first; j < last; ++j)
            taps.weights.push_back(float(w[std::size_t(j)] / sum));
        taps.maxCount = std::max(taps.maxCount, last - first);
    }
    return taps;
}

// acc = sum of weight[t] * rows[t], four rows at a time so the sum stays in registers. Built
// for AVX2 as well where the processor has it.
__attribute__((target_clones("avx2", "default"))) void AccumulateRows(float* __restrict acc,
                                                                      const float* const* rows,
                                                                      const float* weights, int n,
                                                                      std::size_t count) {
    int t = 0;
    {
        // The first row is assigned rather than added, so the accumulator needs no clearing
        // between destination rows. This relies on at least one tap, which MakeTaps provides for
        // every pixel.
        const float* __restrict r0 = rows[0];
        const float w0 = weights[0];
        for (std::size_t k = 0; k < count; ++k)
            acc[k] = w0 * r0[k];
        t = 1;
    }
    // With 7 taps, row 0 is done above, rows 1 to 4 here in one pass, and rows 5 and 6 in the loop
    // below.
    for (; t + 4 <= n; t += 4) {
        const float* __restrict r0 = rows[t];
        const float* __restrict r1 = rows[t + 1];
        const float* __restrict r2 = rows[t + 2];
        const float* __restrict r3 = rows[t + 3];
        const float w0 = weights[t], w1 = weights[t + 1], w2 = weights[t + 2], w3 = weights[t + 3];
        for (std::size_t k = 0; k < count; ++k)
            acc[k] += (w0 * r0[k] + w1 * r1[k]) + (w2 * r2[k] + w3 * r3[k]);
    }
    for (; t < n; ++t) {
        const float* __restrict r0 = rows[t];
        const float w0 = weights[t];
        for (std::size_t k = 0; k < count; ++k)
            acc[k] += w0 * r0[k];
    }
}

using Float4 = float __attribute__((vector_size(16)));

// Copying the bytes puts no alignment demand on the pointer, which a direct vector load would.
inline Float4 Load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// RGB rows are kept as four floats per pixel, so each tap of the horizontal pass is one
// four-lane multiply-add.
void HorizontalRgb(const Tables& tables, const Taps& taps, const float* __restrict acc,
                   int outWidth, std::uint8_t* __restrict out) {
    for (int x = 0; x < outWidth; ++x) {
        const float* w = taps.weights.data() + taps.offset[std::size_t(x)];
        // The start counts pixels and is multiplied by the four floats of each; the weight offset
        // is not, as a pixel has a single weight. The fourth lane is padding and is never written
        // out.
        const float* src = acc + std::size_t(taps.start[std::size_t(x)]) * 4;
        const int n = taps.count[std::size_t(x)];
        Float4 sum = {0, 0, 0, 0};
        for (int t = 0; t < n; ++t)
            sum += w[t] * Load4(src + std::size_t(t) * 4);
        out[x * 3] = ToSrgb(tables, sum[0]);
        out[x * 3 + 1] = ToSrgb(tables, sum[1]);
        out[x * 3 + 2] = ToSrgb(tables, sum[2]);
    }
}

void HorizontalGray(const Tables& tables, const Taps& taps, const float* __restrict acc,
                    int outWidth, std::uint8_t* __restrict out) {
    for (int x = 0; x < outWidth; ++x) {
        const float* w = taps.weights.data() + taps.offset[std::size_t(x)];
        const float* src = acc + taps.start[std::size_t(x)];
        const int n = taps.count[std::size_t(x)];
        float sum = 0;
        for (int t = 0; t < n; ++t)
            sum += w[t] * src[t];
        out[x] = ToSrgb(tables, sum);
    }
}

} // namespace

// The output is cleared before the input is examined, so the two must not be the same pixmap.
bool Resample(const Pixmap& in, int width, int height, Progress& progress, Pixmap& out) {
    out = Pixmap{};
    if (in.Empty() || width <= 0 || height <= 0 || (in.channels != 1 && in.channels != 3))
        return false;
    if (!Allocate(out, width, height, in.channels))
        return false;
    try {
        const Tables& tables = LightTables();
        const Taps vertical = MakeTaps(in.height, height);
        const Taps horizontal = MakeTaps(in.width, width);
        const int lanes = in.channels == 3 ? 4 : 1;
        const std::size_t rowFloats = std::size_t(in.width) * std::size_t(lanes);
        // Source rows in linear light, kept in a ring: the rows of one destination row are
        // consecutive and move forward, so each source row is converted once.
        const int ringSize = vertical.maxCount;
        std::vector<float> ring(rowFloats * std::size_t(ringSize));
        // No source row has index -1, so each slot counts as empty until it is first filled.
        std::vector<int> ringRow(std::size_t(ringSize), -1);
        std::vector<float> acc(rowFloats);
        std::vector<const float*> rows(static_cast<std::size_t>(ringSize), nullptr);
        for (int y = 0; y < height; ++y) {
            const int first = vertical.start[std::size_t(y)];
            const int n = vertical.count[std::size_t(y)];
            const float* w = vertical.weights.data() + vertical.offset[std::size_t(y)];
            for (int t = 0; t < n; ++t) {
                const int row = first + t;
                // A window covers at most ringSize consecutive rows, so its rows never share a
                // slot. With a ring of 12, rows 5 to 16 use slots 5 to 11 and then 0 to 4.
                const std::size_t slot = std::size_t(row % ringSize);
                float* linear = ring.data() + slot * rowFloats;
                if (ringRow[slot] != row) {
                    const std::uint8_t* src = in.Row(row);
                    if (lanes == 4) {
                        for (int x = 0; x < in.width; ++x, src += 3) {
                            linear[4 * x] = tables.toLinear[src[0]];
                            linear[4 * x + 1] = tables.toLinear[src[1]];
                            linear[4 * x + 2] = tables.toLinear[src[2]];
                            // The padding lane is set to zero so the vector sums work on defined
                            // values.
                            linear[4 * x + 3] = 0.f;
                        }
                    } else {
                        for (int x = 0; x < in.width; ++x)
                            linear[x] = tables.toLinear[src[x]];
                    }
                    ringRow[slot] = row;
                }
                // Lists the rows in tap order, so each meets its own weight even where the window
                // wraps round the end of the ring.
                rows[std::size_t(t)] = linear;
            }
            AccumulateRows(acc.data(), rows.data(), w, n, rowFloats);
            if (lanes == 4)
                HorizontalRgb(tables, horizontal, acc.data(), width, out.Row(y));
            else
                HorizontalGray(tables, horizontal, acc.data(), width, out.Row(y));
            // Reports on every sixteenth row to keep callbacks out of most of the work; an
            // abandoned call drops the partly written output.
            if ((y & 15) == 0 && !progress.Report(100.0 * y / height)) {
                out = Pixmap{};
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        out = Pixmap{};
        return false;
    }
    return progress.Report(100);
}

} // namespace ik5

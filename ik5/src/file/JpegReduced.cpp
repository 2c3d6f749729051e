// Reduced decoding of progressive JPEGs from their first scans.
//
// A progressive file reduced to 1/8 needs only the DC coefficient of each block, and reduced to
// 1/4 the DC and the lowest AC coefficients (zigzag 1-5); the usual scan scripts send those
// first, in about a fifth of the file. libjpeg reads such a file into a coefficient buffer for
// the whole image (128 bytes per block, about 4 bytes per pixel), which the kernel must hand
// over zeroed: for a large photo that costs more than decoding the scans read. This decoder
// keeps only the coefficients the scale uses (2 or 12 bytes per block), decodes the DC scans
// and the low band's first passes itself, skips every other scan by its markers, and makes
// each block's reduced pixels directly.
//
// It takes only sound, ordinary files: Huffman-coded 8-bit gray or YCbCr frames whose scans
// follow the rules of progression. Anything else (other colour spaces, damaged or cut data,
// unusual sampling) is left to libjpeg, which is lenient with damage.
#include "file/JpegReduced.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace ik5 {

std::size_t JpegEntropyEnd(const std::uint8_t* d, std::size_t n, std::size_t pos) {
    for (;;) {
        const void* hit = std::memchr(d + pos, 0xFF, n - pos);
        if (!hit)
            return n;
        const std::size_t at = std::size_t(static_cast<const std::uint8_t*>(hit) - d);
        std::size_t next = at + 1;
        while (next < n && d[next] == 0xFF)
            ++next;
        if (next >= n)
            return n;
        if (d[next] != 0x00 && (d[next] < 0xD0 || d[next] > 0xD7))
            return at;
        pos = next + 1;
    }
}

namespace {

// Coefficients kept per block: the DC alone (1/8) or the low band (1/4).
constexpr int kBand = kJpegLowBandEnd + 1;
// Natural row and column of the zigzag positions 0-5.
constexpr int kZigRow[kBand] = {0, 0, 1, 2, 1, 0};
constexpr int kZigCol[kBand] = {0, 1, 0, 0, 1, 2};

std::uint16_t Be16(const std::uint8_t* p) {
    return std::uint16_t((p[0] << 8) | p[1]);
}

constexpr int kFastBits = 10;

// The bit reader's state must stay in registers in the decoding loops.
#define QS_INLINE __attribute__((always_inline)) inline

struct HuffTable {
    bool defined = false;
    // Indexed by the next kFastBits bits: (code length << 8) | symbol; 0 for a longer code.
    std::array<std::uint16_t, 1 << kFastBits> fast{};
    // Per code length: the first code, how many codes, the index of the first one's symbol.
    std::array<int, 17> firstCode{}, count{}, firstIndex{};
    std::array<std::uint8_t, 256> symbols{};
    // For AC tables, by the same index: a coefficient whose code and value bits together fit
    // in kFastBits, as (value << 16) | (zero run << 8) | bits used; 0 for anything else.
    std::array<std::int32_t, 1 << kFastBits> fastAc{};
};

// A coefficient's value from its `size` extra bits.
int Extend(int value, int size) {
    return value < (1 << (size - 1)) ? value - (1 << size) + 1 : value;
}

// Canonical codes from the counts per length; false for a table whose codes do not fit their
// lengths (the all-ones code of a length is not allowed either).
bool BuildTable(const std::uint8_t* counts, const std::uint8_t* symbols, int total, HuffTable& t) {
    t = HuffTable{};
    int code = 0, index = 0;
    for (int len = 1; len <= 16; ++len) {
        t.firstCode[std::size_t(len)] = code;
        t.firstIndex[std::size_t(len)] = index;
        t.count[std::size_t(len)] = counts[len - 1];
        for (int i = 0; i < counts[len - 1]; ++i, ++code, ++index) {
            if (code >= (1 << len) || index >= total)
                return false;
            if (len <= kFastBits) {
                const int shift = kFastBits - len;
                for (int f = code << shift; f < (code + 1) << shift; ++f)
                    t.fast[std::size_t(f)] = std::uint16_t((len << 8) | symbols[index]);
            }
        }
        if (code >= (1 << len))
            return false;
        code <<= 1;
    }
    std::copy(symbols, symbols + total, t.symbols.begin());
    for (int i = 0; i < (1 << kFastBits); ++i) {
        const unsigned e = t.fast[std::size_t(i)];
        const int len = int(e >> 8), run = int(e & 0xFF) >> 4, size = int(e & 15);
        if (e == 0 || size == 0 || len + size > kFastBits)
            continue;
        const int value = Extend((i >> (kFastBits - len - size)) & ((1 << size) - 1), size);
        t.fastAc[std::size_t(i)] = std::int32_t(unsigned(value) << 16) | (run << 8) | (len + size);
    }
    t.defined = true;
    return true;
}

// Bits of one scan's entropy-coded data, with stuffed zero bytes taken out. At a marker (or the
// end of the data) it feeds zeros and counts them, so that reading past the data shows.
class BitReader {
public:
    BitReader(const std::uint8_t* d, std::size_t n, std::size_t pos) : m_d(d), m_n(n), m_pos(pos) {}

    QS_INLINE int Decode(const HuffTable& t) {
        if (m_bits < 16)
            Fill();
        if (const unsigned e = t.fast[std::size_t(m_acc >> (64 - kFastBits))]) {
            m_acc <<= e >> 8;
            m_bits -= int(e >> 8);
            return int(e & 0xFF);
        }
        const unsigned top = unsigned(m_acc >> 48);
        for (int len = kFastBits + 1; len <= 16; ++len) {
            const int offset = int(top >> (16 - len)) - t.firstCode[std::size_t(len)];
            if (offset >= 0 && offset < t.count[std::size_t(len)]) {
                m_acc <<= len;
                m_bits -= len;
                return t.symbols[std::size_t(t.firstIndex[std::size_t(len)] + offset)];
            }
        }
        return -1;
    }

    QS_INLINE void Skip(int count) {
        if (m_bits < count)
            Fill();
        m_acc <<= count;
        m_bits -= count;
    }

    // The fast AC entry for the next bits (HuffTable::fastAc), consumed when there is one.
    QS_INLINE std::int32_t FastAc(const HuffTable& t) {
        if (m_bits < 16)
            Fill();
        const std::int32_t e = t.fastAc[std::size_t(m_acc >> (64 - kFastBits))];
        m_acc <<= e & 0xFF;
        m_bits -= e & 0xFF;
        return e;
    }

    // The next `count` bits (at most 16) as an unsigned number.
    QS_INLINE int Bits(int count) {
        if (count == 0)
            return 0;
        if (m_bits < count)
            Fill();
        const int value = int(m_acc >> (64 - count));
        m_acc <<= count;
        m_bits -= count;
        return value;
    }

    // True when the decode used bits the data does not have.
    QS_INLINE bool Overrun() const { return m_bits < m_fake; }

    // After the last block of an interval or scan: true when the data ended there (at most the
    // padding of its last byte left) at a marker or at the end of the file.
    QS_INLINE bool AtEnd() const {
        return !Overrun() && m_bits - m_fake < 8 && (AtMarker() || m_pos >= m_n);
    }

    // Moves past the restart marker `number` (0-7) that must end the interval.
    QS_INLINE bool Restart(int number) {
        if (!AtEnd() || !AtMarker())
            return false;
        std::size_t p = m_pos;
        while (p + 1 < m_n && m_d[p + 1] == 0xFF)
            ++p;
        if (p + 1 >= m_n || m_d[p + 1] != 0xD0 + number)
            return false;
        m_pos = p + 2;
        m_marker = false;
        m_acc = 0;
        m_bits = m_fake = 0;
        return true;
    }

    // Where the marker after the data is (the file's end when there is none).
    QS_INLINE std::size_t Position() const { return AtMarker() ? m_pos : m_n; }

private:
    // True when the next byte starts a marker: the reader has met it, or has stopped just
    // before it.
    QS_INLINE bool AtMarker() const {
        return m_marker || (m_pos + 1 < m_n && m_d[m_pos] == 0xFF && m_d[m_pos + 1] != 0x00);
    }

    QS_INLINE void Fill() {
        if (!m_marker && m_pos + 8 <= m_n) {
            // Eight bytes at once when none of them is 0xFF (no stuffing, no marker).
            std::uint64_t word;
            std::memcpy(&word, m_d + m_pos, 8);
            word = __builtin_bswap64(word);
            const std::uint64_t inverse = ~word;
            if (((inverse - 0x0101010101010101ULL) & ~inverse & 0x8080808080808080ULL) == 0) {
                const int take = (64 - m_bits) >> 3;
                const int total = m_bits + 8 * take;
                const std::uint64_t mask = total == 64 ? ~0ULL : ~(~0ULL >> total);
                m_acc |= (word >> m_bits) & mask;
                m_bits = total;
                m_pos += std::size_t(take);
                return;
            }
        }
        while (m_bits <= 56) {
            unsigned byte = 0;
            if (!m_marker && m_pos < m_n) {
                byte = m_d[m_pos];
                if (byte != 0xFF) {
                    ++m_pos;
                } else if (m_pos + 1 < m_n && m_d[m_pos + 1] == 0x00) {
                    m_pos += 2;
                } else {
                    m_marker = true;
                    byte = 0;
                    m_fake += 8;
                }
            } else {
                m_fake += 8;
            }
            m_acc |= std::uint64_t(byte) << (56 - m_bits);
            m_bits += 8;
        }
    }

    const std::uint8_t* m_d;
    std::size_t m_n;
    std::size_t m_pos;
    std::uint64_t m_acc = 0;
    int m_bits = 0;
    int m_fake = 0;
    bool m_marker = false;
};

std::int16_t Shifted(int value, int al) {
    return std::int16_t(std::uint16_t(unsigned(value) << al));
}

struct Component {
    int id = 0, h = 1, v = 1, tq = 0;
    int blocksWide = 0, blocksHigh = 0; // the blocks a scan of this component alone covers
    int stride = 0, rows = 0;           // the blocks kept: whole MCUs
    bool latched = false;
    std::array<int, kBand> quant{};
    // Per zigzag position: -1 before its first pass, then the point transform still missing.
    std::array<int, kBand> bits{-1, -1, -1, -1, -1, -1};
    int dcTable = 0, acTable = 0;
    int prediction = 0;
    std::vector<std::int16_t> coef;
    // Output: the component's samples per block side, and the horizontal doubling still to do.
    int size = 1;
    bool doubleWidth = false;
};

// Multipliers of the reduced inverse DCT: each output sample of an N x N block is the mean of
// the full inverse DCT over the (8 / N) x (8 / N) pixels it stands for. Along one axis,
// kBox[N][i][u] is C(u) / 2 times the mean of cos((2x + 1) u pi / 16) over those pixels, for the
// frequencies 0-2 of the low band.
struct BoxTables {
    double m[9][8][3] = {};
    BoxTables() {
        const double pi = std::acos(-1.0);
        for (int n : {1, 2, 4, 8})
            for (int i = 0; i < n; ++i)
                for (int u = 0; u < 3; ++u) {
                    double sum = 0;
                    const int width = 8 / n;
                    for (int x = i * width; x < (i + 1) * width; ++x)
                        sum += std::cos((2 * x + 1) * u * pi / 16);
                    m[n][i][u] = (u == 0 ? std::sqrt(0.5) : 1.0) / 2 * sum / width;
                }
    }
};

// YCbCr to RGB as JFIF defines it, in 16-bit fixed point rounded to nearest.
struct ColorTables {
    int crR[256], cbB[256], crG[256], cbG[256];
    ColorTables() {
        constexpr int kHalf = 1 << 15;
        const auto fix = [](double v) { return int(v * 65536 + 0.5); };
        for (int i = 0; i < 256; ++i) {
            const int x = i - 128;
            crR[i] = (fix(1.40200) * x + kHalf) >> 16;
            cbB[i] = (fix(1.77200) * x + kHalf) >> 16;
            crG[i] = -fix(0.71414) * x;
            cbG[i] = -fix(0.34414) * x + kHalf;
        }
    }
};

std::uint8_t Clamp(int v) {
    return std::uint8_t(std::clamp(v, 0, 255));
}

// A sample from its exact value plus 0.5: rounded to nearest, limited to 0-255.
std::uint8_t Sample(double v) {
    return v <= 0 ? 0 : v >= 255 ? 255 : std::uint8_t(int(v));
}

// A chunk of an ICC profile from an APP2 marker: its number (from 1) of `count`.
struct IccChunk {
    int number, count;
    const std::uint8_t* data;
    std::size_t size;
};

// The profile, when its chunks are all there once each; else empty.
Bytes AssembleProfile(const std::vector<IccChunk>& chunks) {
    if (chunks.empty())
        return {};
    const int count = chunks[0].count;
    std::vector<const IccChunk*> order(std::size_t(count), nullptr);
    for (const IccChunk& chunk : chunks) {
        if (chunk.count != count || chunk.number < 1 || chunk.number > count ||
            order[std::size_t(chunk.number - 1)])
            return {};
        order[std::size_t(chunk.number - 1)] = &chunk;
    }
    Bytes profile;
    for (const IccChunk* chunk : order)
        profile.insert(profile.end(), chunk->data, chunk->data + chunk->size);
    return profile;
}

class ReducedDecoder {
public:
    ReducedDecoder(const std::uint8_t* d, std::size_t n, unsigned denom, Progress& progress,
                   double& reported)
        : m_d(d), m_n(n), m_denom(int(denom)), m_keep(denom == 8 ? 1 : kBand), m_progress(progress),
          m_reported(reported) {}

    ReducedResult Run(Pixmap& out, Bytes& profile);

private:
    ReducedResult ReadMarkers();
    bool ParseFrame(const std::uint8_t* seg, std::size_t len);
    bool ParseTables(const std::uint8_t* seg, std::size_t len);
    bool ParseQuant(const std::uint8_t* seg, std::size_t len);
    // Decodes or skips the scan whose header is at `seg`; `pos` moves past its data.
    ReducedResult Scan(const std::uint8_t* seg, std::size_t len, std::size_t& pos);
    ReducedResult DecodeScan(std::vector<Component*>& comps, int ss, int se, int ah, int al,
                             std::size_t& pos);
    // Runs `block` on each block of the scan in order, with restart intervals and progress.
    template <typename Block>
    ReducedResult EachBlock(std::vector<Component*>& comps, std::size_t& pos, Block block);
    bool Complete(bool lowBand) const;
    void MakeSamples(const Component& c, std::vector<std::uint8_t>& plane) const;
    bool Report(double percent) {
        m_reported = percent;
        return m_progress.Report(percent);
    }

    const std::uint8_t* m_d;
    std::size_t m_n;
    int m_denom;
    int m_keep;
    Progress& m_progress;
    double& m_reported;

    int m_width = 0, m_height = 0;
    int m_maxH = 1, m_maxV = 1;
    int m_mcusWide = 0, m_mcusHigh = 0;
    std::vector<Component> m_comps;
    std::array<HuffTable, 4> m_dc, m_ac;
    std::array<std::array<int, kBand>, 4> m_quant{};
    std::array<bool, 4> m_quantDefined{};
    int m_restart = 0;
    int m_scans = 0;
    bool m_frame = false, m_scanSeen = false;
    bool m_jfif = false, m_adobe = false;
    int m_transform = -1;
    std::vector<IccChunk> m_icc;
};

bool ReducedDecoder::ParseFrame(const std::uint8_t* seg, std::size_t len) {
    if (m_frame || len < 6 || seg[0] != 8)
        return false;
    m_height = Be16(seg + 1);
    m_width = Be16(seg + 3);
    const int count = seg[5];
    if (m_width == 0 || m_height == 0 || !(count == 1 || count == 3) ||
        len != 6 + 3 * std::size_t(count) || !SizeAllowed(m_width, m_height, 4))
        return false;
    m_comps.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        Component& c = m_comps[std::size_t(i)];
        c.id = seg[6 + 3 * i];
        c.h = seg[7 + 3 * i] >> 4;
        c.v = seg[7 + 3 * i] & 15;
        c.tq = seg[8 + 3 * i];
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.tq > 3)
            return false;
        for (int j = 0; j < i; ++j)
            if (m_comps[std::size_t(j)].id == c.id)
                return false;
        m_maxH = std::max(m_maxH, c.h);
        m_maxV = std::max(m_maxV, c.v);
    }
    m_mcusWide = (m_width + 8 * m_maxH - 1) / (8 * m_maxH);
    m_mcusHigh = (m_height + 8 * m_maxV - 1) / (8 * m_maxV);
    const int lumaSize = 8 / m_denom;
    std::size_t bytes = 0;
    for (Component& c : m_comps) {
        // Each component is made at the size that needs no vertical upsampling (as libjpeg
        // scales it); a horizontal doubling is left for 4:2:2.
        if (m_maxH % c.h != 0 || m_maxV % c.v != 0)
            return false;
        const int rh = m_maxH / c.h, rv = m_maxV / c.v;
        const int common = std::min(rh, rv);
        c.size = lumaSize * common;
        if (c.size > 8 || rv != common || !(rh == common || rh == 2 * common))
            return false;
        c.doubleWidth = rh != common;
        c.blocksWide = (m_width * c.h + 8 * m_maxH - 1) / (8 * m_maxH);
        c.blocksHigh = (m_height * c.v + 8 * m_maxV - 1) / (8 * m_maxV);
        c.stride = std::max(c.blocksWide, m_mcusWide * c.h);
        c.rows = std::max(c.blocksHigh, m_mcusHigh * c.v);
        bytes += std::size_t(c.stride) * std::size_t(c.rows) *
                 (std::size_t(m_keep) * 2 + std::size_t(c.size * c.size));
    }
    if (bytes > kMaxImageBytes)
        return false;
    for (Component& c : m_comps)
        c.coef.assign(std::size_t(c.stride) * std::size_t(c.rows) * std::size_t(m_keep), 0);
    m_frame = true;
    return true;
}

bool ReducedDecoder::ParseTables(const std::uint8_t* seg, std::size_t len) {
    std::size_t p = 0;
    while (p < len) {
        if (p + 17 > len)
            return false;
        const int kind = seg[p] >> 4, slot = seg[p] & 15;
        if (kind > 1 || slot > 3)
            return false;
        int total = 0;
        for (int i = 0; i < 16; ++i)
            total += seg[p + 1 + std::size_t(i)];
        if (total > 256 || p + 17 + std::size_t(total) > len)
            return false;
        HuffTable& t = kind == 0 ? m_dc[std::size_t(slot)] : m_ac[std::size_t(slot)];
        if (!BuildTable(seg + p + 1, seg + p + 17, total, t))
            return false;
        p += 17 + std::size_t(total);
    }
    return true;
}

bool ReducedDecoder::ParseQuant(const std::uint8_t* seg, std::size_t len) {
    std::size_t p = 0;
    while (p < len) {
        const int precision = seg[p] >> 4, slot = seg[p] & 15;
        const std::size_t size = precision == 0 ? 64 : 128;
        if (precision > 1 || slot > 3 || p + 1 + size > len)
            return false;
        for (int k = 0; k < kBand; ++k)
            m_quant[std::size_t(slot)][std::size_t(k)] =
                precision == 0 ? seg[p + 1 + std::size_t(k)]
                               : Be16(seg + p + 1 + 2 * std::size_t(k));
        m_quantDefined[std::size_t(slot)] = true;
        p += 1 + size;
    }
    return true;
}

ReducedResult ReducedDecoder::Scan(const std::uint8_t* seg, std::size_t len, std::size_t& pos) {
    if (!m_frame || ++m_scans > kMaxJpegScans || len < 1)
        return ReducedResult::NotHandled;
    const std::size_t count = seg[0];
    if (count < 1 || count > 4 || len != 4 + 2 * count)
        return ReducedResult::NotHandled;
    std::vector<Component*> comps;
    for (std::size_t i = 0; i < count; ++i) {
        const int id = seg[1 + 2 * i];
        auto it = std::find_if(m_comps.begin(), m_comps.end(),
                               [id](const Component& c) { return c.id == id; });
        if (it == m_comps.end() || std::find(comps.begin(), comps.end(), &*it) != comps.end())
            return ReducedResult::NotHandled;
        it->dcTable = seg[2 + 2 * i] >> 4;
        it->acTable = seg[2 + 2 * i] & 15;
        if (it->dcTable > 3 || it->acTable > 3)
            return ReducedResult::NotHandled;
        if (!it->latched) {
            // The quantisation table in force at the component's first scan is its own.
            if (!m_quantDefined[std::size_t(it->tq)])
                return ReducedResult::NotHandled;
            it->quant = m_quant[std::size_t(it->tq)];
            it->latched = true;
        }
        comps.push_back(&*it);
    }
    const std::uint8_t* spectral = seg + 1 + 2 * count;
    const int ss = spectral[0], se = spectral[1], ah = spectral[2] >> 4, al = spectral[2] & 15;
    if (al > 13 || (ss == 0 && se != 0) || (ss > 0 && (count != 1 || se < ss || se > 63)))
        return ReducedResult::NotHandled;
    m_scanSeen = true;
    const bool keep = ss == 0 || (m_keep > 1 && ah == 0 && ss <= kJpegLowBandEnd);
    if (!keep) {
        pos = JpegEntropyEnd(m_d, m_n, pos);
        return ReducedResult::Done;
    }
    // The rules of progression: DC before AC, a first pass before its refinements, each
    // refinement one bit further.
    for (Component* c : comps) {
        for (int k = ss; k <= std::min(se, kJpegLowBandEnd); ++k) {
            int& bits = c->bits[std::size_t(k)];
            if (ah == 0 ? bits != -1 : (bits != ah || al != ah - 1))
                return ReducedResult::NotHandled;
            bits = al;
        }
        if (ss > 0 && c->bits[0] < 0)
            return ReducedResult::NotHandled;
        if (ah == 0 &&
            !(ss == 0 ? m_dc[std::size_t(c->dcTable)] : m_ac[std::size_t(c->acTable)]).defined)
            return ReducedResult::NotHandled;
    }
    return DecodeScan(comps, ss, se, ah, al, pos);
}

template <typename Block>
ReducedResult ReducedDecoder::EachBlock(std::vector<Component*>& comps, std::size_t& pos,
                                        Block block) {
    // The reader is a local for the loop's sake: its state stays in registers.
    BitReader bits(m_d, m_n, pos);
    const bool interleaved = comps.size() > 1;
    const int wide = interleaved ? m_mcusWide : comps[0]->blocksWide;
    const int high = interleaved ? m_mcusHigh : comps[0]->blocksHigh;
    const std::size_t keep = std::size_t(m_keep);
    // Progress: the scan's share of the file, row by row.
    const double done = 50.0 * double(pos) / double(m_n);
    const double span = 50.0 * double(JpegEntropyEnd(m_d, m_n, pos) - pos) / double(m_n);
    unsigned eobRun = 0;
    int interval = 0, restartNumber = 0;
    for (Component* c : comps)
        c->prediction = 0;
    for (int my = 0; my < high; ++my) {
        for (int mx = 0; mx < wide; ++mx) {
            if (m_restart > 0 && interval == m_restart) {
                if (!bits.Restart(restartNumber))
                    return ReducedResult::NotHandled;
                restartNumber = (restartNumber + 1) & 7;
                interval = 0;
                eobRun = 0;
                for (Component* c : comps)
                    c->prediction = 0;
            }
            ++interval;
            for (Component* c : comps) {
                const int bw = interleaved ? c->h : 1, bh = interleaved ? c->v : 1;
                std::int16_t* row = c->coef.data();
                for (int y = 0; y < bh; ++y)
                    for (int x = 0; x < bw; ++x) {
                        const std::size_t index =
                            std::size_t(my * bh + y) * std::size_t(c->stride) +
                            std::size_t(mx * bw + x);
                        if (!block(bits, *c, row + index * keep, eobRun))
                            return ReducedResult::NotHandled;
                    }
            }
        }
        if (bits.Overrun())
            return ReducedResult::NotHandled;
        if (!Report(std::min(50.0, done + span * double(my + 1) / high)))
            return ReducedResult::Abandoned;
    }
    if (!bits.AtEnd())
        return ReducedResult::NotHandled;
    pos = bits.Position();
    return ReducedResult::Done;
}

ReducedResult ReducedDecoder::DecodeScan(std::vector<Component*>& comps, int ss, int se, int ah,
                                         int al, std::size_t& pos) {
    if (ss == 0 && ah > 0) {
        return EachBlock(comps, pos,
                         [al](BitReader& bits, Component&, std::int16_t* coef, unsigned&) {
                             if (bits.Bits(1))
                                 coef[0] = std::int16_t(coef[0] | (1 << al));
                             return true;
                         });
    }
    if (ss == 0) {
        return EachBlock(
            comps, pos, [this, al](BitReader& bits, Component& c, std::int16_t* coef, unsigned&) {
                const int s = bits.Decode(m_dc[std::size_t(c.dcTable)]);
                if (s < 0 || s > 11)
                    return false;
                c.prediction =
                    int(unsigned(c.prediction) + unsigned(s ? Extend(bits.Bits(s), s) : 0));
                coef[0] = Shifted(c.prediction, al);
                return true;
            });
    }
    const HuffTable& table = m_ac[std::size_t(comps[0]->acTable)];
    const int keep = m_keep;
    return EachBlock(comps, pos,
                     [&table, ss, se, al, keep](BitReader& bits, Component&, std::int16_t* coef,
                                                unsigned& eobRun) {
                         if (eobRun > 0) {
                             --eobRun;
                             return true;
                         }
                         for (int k = ss; k <= se; ++k) {
                             if (const std::int32_t e = bits.FastAc(table)) {
                                 k += (e >> 8) & 15;
                                 if (k > se)
                                     return false;
                                 if (k < keep)
                                     coef[k] = Shifted(e >> 16, al);
                                 continue;
                             }
                             const int rs = bits.Decode(table);
                             if (rs < 0)
                                 return false;
                             const int r = rs >> 4, s = rs & 15;
                             if (s != 0) {
                                 k += r;
                                 if (k > se)
                                     return false;
                                 if (k < keep)
                                     coef[k] = Shifted(Extend(bits.Bits(s), s), al);
                                 else
                                     bits.Skip(s);
                             } else if (r == 15) {
                                 k += 15;
                             } else {
                                 eobRun = (1u << r) - 1 + unsigned(bits.Bits(r));
                                 break;
                             }
                         }
                         return true;
                     });
}

bool ReducedDecoder::Complete(bool lowBand) const {
    for (const Component& c : m_comps) {
        if (c.bits[0] != 0)
            return false;
        for (int k = 1; lowBand && k < kBand; ++k)
            if (c.bits[std::size_t(k)] < 0)
                return false;
    }
    return true;
}

ReducedResult ReducedDecoder::ReadMarkers() {
    if (m_n < 4 || m_d[0] != 0xFF || m_d[1] != 0xD8)
        return ReducedResult::NotHandled;
    std::size_t pos = 2;
    while (pos + 2 <= m_n) {
        if (m_d[pos] != 0xFF)
            return ReducedResult::NotHandled; // junk between segments: libjpeg's to judge
        while (pos + 2 < m_n && m_d[pos + 1] == 0xFF)
            ++pos;
        const std::uint8_t marker = m_d[pos + 1];
        if (marker == 0xD9)
            break;
        if (marker == 0x01) {
            pos += 2;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xDC)
            return ReducedResult::NotHandled;
        if (pos + 4 > m_n)
            break; // cut inside a marker
        const std::size_t length = Be16(m_d + pos + 2);
        if (length < 2)
            return ReducedResult::NotHandled;
        if (pos + 2 + length > m_n)
            break;
        const std::uint8_t* seg = m_d + pos + 4;
        const std::size_t len = length - 2;
        pos += 2 + length;
        if (marker == 0xC2) {
            if (!ParseFrame(seg, len))
                return ReducedResult::NotHandled;
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xCC) {
            return ReducedResult::NotHandled; // other kinds of frame, arithmetic coding
        } else if (marker == 0xC4) {
            if (!ParseTables(seg, len))
                return ReducedResult::NotHandled;
        } else if (marker == 0xDB) {
            if (!ParseQuant(seg, len))
                return ReducedResult::NotHandled;
        } else if (marker == 0xDD) {
            if (len != 2)
                return ReducedResult::NotHandled;
            m_restart = Be16(seg);
        } else if (marker == 0xDA) {
            if (!m_scanSeen && m_comps.size() == 3) {
                // The colour space as libjpeg reads it: RGB-coded files are left to it.
                const bool rgbIds =
                    m_comps[0].id == 'R' && m_comps[1].id == 'G' && m_comps[2].id == 'B';
                if (!m_jfif && ((m_adobe && m_transform == 0) || (!m_adobe && rgbIds)))
                    return ReducedResult::NotHandled;
            }
            const ReducedResult result = Scan(seg, len, pos);
            if (result != ReducedResult::Done)
                return result;
            if (m_keep == 1 && Complete(false))
                break; // the DC is whole: the rest of the file is not needed
        } else if (!m_scanSeen && marker == 0xE0) {
            m_jfif = m_jfif || (len >= 14 && std::memcmp(seg, "JFIF", 5) == 0);
        } else if (!m_scanSeen && marker == 0xEE && len >= 12 &&
                   std::memcmp(seg, "Adobe", 5) == 0) {
            m_adobe = true;
            m_transform = seg[11];
        } else if (!m_scanSeen && marker == 0xE2 && len >= 14 &&
                   std::memcmp(seg, "ICC_PROFILE", 12) == 0) {
            m_icc.push_back({seg[12], seg[13], seg + 14, len - 14});
        }
    }
    if (!m_frame || !m_scanSeen)
        return ReducedResult::NotHandled;
    return Complete(m_keep > 1) ? ReducedResult::Done : ReducedResult::Incomplete;
}

// The component's samples, `size` per block side, from its kept coefficients.
void ReducedDecoder::MakeSamples(const Component& c, std::vector<std::uint8_t>& plane) const {
    static const BoxTables box;
    const int n = c.size;
    const std::size_t planeWidth = std::size_t(c.stride) * std::size_t(n);
    plane.resize(planeWidth * std::size_t(c.rows) * std::size_t(n));
    const auto& m = box.m[n];
    for (int by = 0; by < c.rows; ++by) {
        for (int bx = 0; bx < c.stride; ++bx) {
            const std::int16_t* coef =
                c.coef.data() +
                (std::size_t(by) * std::size_t(c.stride) + std::size_t(bx)) * std::size_t(m_keep);
            std::uint8_t* dst =
                plane.data() + std::size_t(by * n) * planeWidth + std::size_t(bx * n);
            // The DC term exactly as an integer 1 x 1 inverse DCT gives it: (DC + 4) / 8.
            const long long dc = (long long)coef[0] * c.quant[0];
            bool flat = true;
            for (int k = 1; k < m_keep; ++k)
                flat = flat && coef[k] == 0;
            if (flat) {
                const std::uint8_t value = Clamp(int(((dc + 4) >> 3) + 128));
                for (int y = 0; y < n; ++y)
                    std::memset(dst + std::size_t(y) * planeWidth, value, std::size_t(n));
                continue;
            }
            if (n == 2) {
                // Two samples each way: the frequencies 2 average out, and the first ones
                // add or take the same amount on either side.
                const double a = m[0][1];
                const double across = m[0][0] * a * double(coef[1]) * c.quant[1];
                const double down = m[0][0] * a * double(coef[2]) * c.quant[2];
                const double both = a * a * double(coef[4]) * c.quant[4];
                const double base = double(dc) / 8 + 0.5 + 128;
                const double values[4] = {base + across + down + both, base - across + down - both,
                                          base + across - down - both, base - across - down + both};
                for (int i = 0; i < 4; ++i)
                    dst[std::size_t(i >> 1) * planeWidth + std::size_t(i & 1)] = Sample(values[i]);
                continue;
            }
            double f[3][3] = {};
            for (int k = 1; k < m_keep; ++k)
                f[kZigRow[k]][kZigCol[k]] = double(coef[k]) * c.quant[std::size_t(k)];
            double t[3][8];
            for (int v = 0; v < 3; ++v)
                for (int x = 0; x < n; ++x)
                    t[v][x] = f[v][0] * m[x][0] + f[v][1] * m[x][1] + f[v][2] * m[x][2];
            const double base = double(dc) / 8 + 0.5 + 128;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const double value =
                        base + m[y][0] * t[0][x] + m[y][1] * t[1][x] + m[y][2] * t[2][x];
                    dst[std::size_t(y) * planeWidth + std::size_t(x)] = Sample(value);
                }
        }
    }
}

// Doubles a row's width: from the nearest sample, or between the two nearest (3:1) where the
// reduction leaves more than one sample per block, as libjpeg upsamples.
void DoubleRow(const std::uint8_t* in, int count, bool smooth, std::uint8_t* out) {
    if (!smooth || count <= 2) {
        for (int i = 0; i < count; ++i)
            out[2 * i] = out[2 * i + 1] = in[i];
        return;
    }
    out[0] = in[0];
    out[1] = std::uint8_t((in[0] * 3 + in[1] + 2) >> 2);
    for (int i = 1; i < count - 1; ++i) {
        out[2 * i] = std::uint8_t((in[i] * 3 + in[i - 1] + 1) >> 2);
        out[2 * i + 1] = std::uint8_t((in[i] * 3 + in[i + 1] + 2) >> 2);
    }
    out[2 * count - 2] = std::uint8_t((in[count - 1] * 3 + in[count - 2] + 1) >> 2);
    out[2 * count - 1] = in[count - 1];
}

ReducedResult ReducedDecoder::Run(Pixmap& out, Bytes& profile) {
    if (!Report(0))
        return ReducedResult::Abandoned;
    const ReducedResult read = ReadMarkers();
    if (read != ReducedResult::Done)
        return read;
    const int width = (m_width + m_denom - 1) / m_denom;
    const int height = (m_height + m_denom - 1) / m_denom;
    const int channels = m_comps.size() == 1 ? 1 : 3;
    if (!Allocate(out, width, height, channels))
        return ReducedResult::NotHandled;
    std::vector<std::vector<std::uint8_t>> planes(m_comps.size());
    for (std::size_t i = 0; i < m_comps.size(); ++i) {
        MakeSamples(m_comps[i], planes[i]);
        if (!Report(50 + 25.0 * double(i + 1) / double(m_comps.size())))
            return ReducedResult::Abandoned;
    }
    // Rows of the components at the output's width.
    std::vector<std::vector<std::uint8_t>> wide(m_comps.size());
    for (std::size_t i = 0; i < m_comps.size(); ++i)
        if (m_comps[i].doubleWidth)
            wide[i].resize(std::size_t(m_comps[i].stride) * std::size_t(m_comps[i].size) * 2);
    static const ColorTables color;
    const bool smooth = 8 / m_denom > 1;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* rows[3] = {};
        for (std::size_t i = 0; i < m_comps.size(); ++i) {
            const Component& c = m_comps[i];
            const std::size_t planeWidth = std::size_t(c.stride) * std::size_t(c.size);
            rows[i] = planes[i].data() + std::size_t(y) * planeWidth;
            if (c.doubleWidth) {
                // libjpeg's count of the component's samples at this scale
                const int samples =
                    int((long long)m_width * c.h * c.size + 8LL * m_maxH - 1) / (8 * m_maxH);
                DoubleRow(rows[i], samples, smooth, wide[i].data());
                rows[i] = wide[i].data();
            }
        }
        std::uint8_t* dst = out.Row(y);
        if (channels == 1) {
            std::memcpy(dst, rows[0], std::size_t(width));
        } else {
            for (int x = 0; x < width; ++x) {
                const int luma = rows[0][x], cb = rows[1][x], cr = rows[2][x];
                dst[3 * x] = Clamp(luma + color.crR[cr]);
                dst[3 * x + 1] = Clamp(luma + ((color.cbG[cb] + color.crG[cr]) >> 16));
                dst[3 * x + 2] = Clamp(luma + color.cbB[cb]);
            }
        }
        if (y % 64 == 63 && !Report(75 + 25.0 * y / height))
            return ReducedResult::Abandoned;
    }
    profile = AssembleProfile(m_icc);
    return ReducedResult::Done;
}

} // namespace

ReducedResult DecodeProgressiveReduced(const std::uint8_t* data, std::size_t size, unsigned denom,
                                       Progress& progress, double& reported, Pixmap& out,
                                       Bytes& profile) {
    ReducedDecoder decoder(data, size, denom, progress, reported);
    const ReducedResult result = decoder.Run(out, profile);
    if (result != ReducedResult::Done)
        out = Pixmap{};
    return result;
}

} // namespace ik5

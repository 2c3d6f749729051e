/*
 * Decodes, checks and writes UTF-8, and turns UTF-16LE and CP932 bytes into it. DecodeUtf8 and
 * AppendUtf8 are the two halves the rest builds on: the first reads one code point and moves the
 * position, the second writes one. Malformed input never stops a conversion; it becomes U+FFFD.
 * TextToUtf8 ties the parts together by keeping text that is already valid UTF-8 and treating
 * other text as CP932.
 */
#include "TextCodec.h"

#include <cerrno>
#include <iconv.h>

int Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII; leads above F4
    // would pass U+10FFFF. Those and stray continuation bytes get length 1.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}

size_t Utf8CharLength(std::string_view s, size_t pos) {
    if (pos >= s.size())
        return 0;
    size_t n = static_cast<size_t>(Utf8SequenceLength(static_cast<unsigned char>(s[pos])));
    return pos + n > s.size() ? s.size() - pos : n;
}

// Needs pos < s.size(). A bad sequence yields U+FFFD and advances a single byte, so the next call
// resumes right after the bad lead: in E3 41 the 'A' survives.
char32_t DecodeUtf8(std::string_view s, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(pos);
    int n = Utf8SequenceLength(lead);
    if (n == 1) {
        ++pos;
        return lead < 0x80 ? lead : 0xFFFD;
    }
    if (pos + static_cast<size_t>(n) > s.size()) {
        ++pos;
        return 0xFFFD;
    }
    // The shift leaves the lead's payload bits, 0x0F for n = 3. E3 81 82 gives 3, then 0xC1, then
    // 0x3042.
    char32_t c = lead & (0x7F >> n);
    for (int i = 1; i < n; ++i) {
        unsigned char b = byte(pos + static_cast<size_t>(i));
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    bool overlong = (n == 3 && c < 0x800) || (n == 4 && c < 0x10000);
    if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        ++pos;
        return 0xFFFD;
    }
    pos += static_cast<size_t>(n);
    return c;
}

bool IsValidUtf8(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size()) {
        unsigned char lead = static_cast<unsigned char>(s[pos]);
        if (lead < 0x80) {
            ++pos;
            continue;
        }
        size_t before = pos;
        char32_t c = DecodeUtf8(s, pos);
        // A real U+FFFD in the text takes three bytes (EF BF BD), so only a one-byte step marks an
        // error.
        if (c == 0xFFFD && pos - before == 1)
            return false;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t n = bytes.size() / 2;
    auto unit = [&](size_t i) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    };
    for (size_t i = 0; i < n; ++i) {
        char32_t u = unit(i);
        // A high and a low surrogate make one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200
        // = 0x1F600. An unpaired one becomes U+FFFD below.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
            char32_t v = unit(i + 1);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
    }
    return out;
}

std::string Cp932ToUtf8(std::string_view s) {
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter: keep ASCII, replace the rest, so nothing invalid escapes.
        for (unsigned char c : s)
            AppendUtf8(out, c < 0x80 ? c : 0xFFFD);
        return out;
    }
    out.reserve(s.size() * 3 / 2 + 4);
    std::string in(s);
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (r == static_cast<size_t>(-1)) {
            // The buffer was only full; its contents are already in out and iconv has moved inPtr,
            // so the loop just goes on.
            if (errno == E2BIG)
                continue;
            // An unconvertible or cut-off byte: replace it and go on.
            AppendUtf8(out, 0xFFFD);
            ++inPtr;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

// Bytes that are valid in both encodings, plain ASCII among them, count as UTF-8.
std::string TextToUtf8(std::string_view s) {
    if (IsValidUtf8(s))
        return std::string(s);
    return Cp932ToUtf8(s);
}

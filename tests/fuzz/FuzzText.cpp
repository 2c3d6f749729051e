// libFuzzer target for the text conversions: whatever the bytes, UTF-8 comes out, the
// decoder always advances, and UTF-8 text is kept as it is.
#include "CString.h"
#include "FuzzSupport.h"
#include "TextCodec.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool valid = IsValidUtf8(bytes);
    FUZZ_CHECK(IsValidUtf8(Cp932ToUtf8(bytes)));
    FUZZ_CHECK(IsValidUtf8(Utf16LeToUtf8(bytes)));
    const std::string text = TextToUtf8(bytes);
    FUZZ_CHECK(IsValidUtf8(text));
    if (valid)
        FUZZ_CHECK(text == bytes);
    std::string again;
    for (size_t pos = 0; pos < bytes.size();) {
        const size_t before = pos;
        const size_t length = Utf8CharLength(bytes, pos);
        FUZZ_CHECK(length >= 1 && pos + length <= bytes.size());
        AppendUtf8(again, DecodeUtf8(bytes, pos));
        FUZZ_CHECK(pos > before && pos <= bytes.size());
    }
    FUZZ_CHECK(IsValidUtf8(again));
    if (valid)
        FUZZ_CHECK(again == bytes);
    (void)CompareNoCaseUtf8(bytes.substr(0, size / 2), bytes.substr(size / 2));
    return 0;
}

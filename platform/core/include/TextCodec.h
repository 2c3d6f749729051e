// UTF-8 helpers and the conversions the program needs for text brought from
// Windows: code page 932 and UTF-16LE to UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view s);
// Length in bytes of the UTF-8 sequence that starts with this lead byte (1 for
// a stray continuation byte or an invalid lead, so scanning always advances).
int Utf8SequenceLength(unsigned char lead);
// Number of bytes of the character at s[pos], clamped to the end of the text:
// a sequence cut off by the end counts as the bytes that remain.
size_t Utf8CharLength(std::string_view s, size_t pos);
// Decodes one code point at s[pos]; invalid bytes decode as U+FFFD, one byte.
char32_t DecodeUtf8(std::string_view s, size_t& pos);
void AppendUtf8(std::string& out, char32_t c);

// Code page 932 (Windows Japanese) to UTF-8. Bytes that do not convert become U+FFFD.
std::string Cp932ToUtf8(std::string_view s);
// UTF-16LE bytes to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);
// Text read from a file: kept as it is when it is UTF-8, else taken as code page 932.
std::string TextToUtf8(std::string_view s);

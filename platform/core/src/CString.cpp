/*
 * Implements a string class over one std::string, m_s, whose text is taken as UTF-8. Indexes,
 * counts and character sets work on bytes, so a caller can cut a character in two; only
 * CompareNoCase and MakeReverse step by whole characters. Out-of-range positions are clamped or
 * give an empty result or -1, except in GetAt and SetAt, which throw. GetBuffer and
 * GetBufferSetLength hand out the storage itself, and ReleaseBuffer sets the length again after
 * the caller has written there.
 */
#include "CString.h"

#include "Exceptions.h"
#include "TextCodec.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Maps one code point to one code point and returns those outside the listed ranges unchanged, so
// pairs that need two letters do not match.
char32_t FoldCase(char32_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // Latin-1 letters (not the multiplication sign).
    if ((c >= 0xC0 && c <= 0xDE) && c != 0xD7)
        return c + 32;
    // Latin Extended-A: upper/lower pairs alternate (with the two known offsets).
    if (c >= 0x100 && c <= 0x137)
        return c | 1;
    // Here the capitals are the odd codes, so an odd one moves up by one: 0x139 becomes 0x13A. In
    // the ranges that use c | 1 the capitals are even.
    if (c >= 0x139 && c <= 0x148)
        return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177)
        return c | 1;
    // The small letter of this one lies back in Latin-1, outside the alternating pairs.
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x179 && c <= 0x17E)
        return (c & 1) ? c + 1 : c;
    // Greek.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 32;
    // Cyrillic.
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    // These capitals lie 80 below their small letters: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    // Full-width Latin capitals.
    if (c >= 0xFF21 && c <= 0xFF3A)
        return c + 32;
    return c;
}

// Orders by folded code point, not by any language's rules. DecodeUtf8 moves i and j on, each by
// its own sequence length. Invalid bytes all decode to U+FFFD, so two different ones compare as
// equal.
int CompareNoCaseUtf8(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca = FoldCase(DecodeUtf8(a, i));
        char32_t cb = FoldCase(DecodeUtf8(b, j));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // One text is the start of the other; the longer one sorts after it.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

char CString::GetAt(int index) const {
    if (index < 0 || index >= GetLength())
        AfxThrowInvalidArgException();
    return m_s[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch) {
    if (index < 0 || index >= GetLength())
        AfxThrowInvalidArgException();
    m_s[static_cast<size_t>(index)] = ch;
}

int CString::Compare(const char* s) const {
    // strcmp stops at the first NUL, so text behind an embedded NUL is not compared.
    int r = std::strcmp(m_s.c_str(), s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const {
    return CompareNoCaseUtf8(m_s, s ? s : "");
}

CString CString::Left(int count) const {
    if (count <= 0)
        return CString();
    return CString(m_s.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
    if (count <= 0)
        return CString();
    // Also keeps the subtraction below from going under zero.
    if (count >= GetLength())
        return *this;
    return CString(m_s.substr(m_s.size() - static_cast<size_t>(count)));
}

CString CString::Mid(int first) const {
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
    // The count is not shortened to match: Mid(-2, 3) of "abcdef" gives "abc".
    if (first < 0)
        first = 0;
    if (count < 0 || first >= GetLength())
        return CString();
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::SpanIncluding(const char* set) const {
    // When every byte is in the set the result is npos, and substr then takes the whole text. A
    // null set gives an empty string here but the whole text in SpanExcluding.
    size_t n = m_s.find_first_not_of(set ? set : "");
    return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const char* set) const {
    size_t n = m_s.find_first_of(set ? set : "");
    return CString(m_s.substr(0, n));
}

int CString::Find(char ch, int start) const {
    if (start < 0 || start >= GetLength())
        return -1;
    size_t p = m_s.find(ch, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* sub, int start) const {
    // Unlike the search for a single char, a start equal to the length is allowed; an empty sub is
    // found there.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    size_t p = m_s.find(sub, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const {
    size_t p = m_s.rfind(ch);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* set) const {
    size_t p = m_s.find_first_of(set ? set : "");
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

// Case mapping touches ASCII letters only, so UTF-8 sequences stay intact.
CString& CString::MakeUpper() {
    for (char& c : m_s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return *this;
}

CString& CString::MakeLower() {
    for (char& c : m_s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return *this;
}

// Reverses characters, not bytes, so the result is still valid UTF-8.
CString& CString::MakeReverse() {
    // The views point into m_s, so the result is built apart and replaces it only after the last
    // one is read.
    std::vector<std::string_view> chars;
    std::string_view v(m_s);
    for (size_t i = 0; i < v.size();) {
        size_t n = Utf8CharLength(v, i);
        chars.push_back(v.substr(i, n));
        i += n;
    }
    std::string out;
    out.reserve(m_s.size());
    for (auto it = chars.rbegin(); it != chars.rend(); ++it)
        out += *it;
    m_s = std::move(out);
    return *this;
}

static const char kWhiteSpace[] = " \t\r\n\v\f";

CString& CString::Trim() {
    return TrimRight().TrimLeft();
}
CString& CString::Trim(char ch) {
    return TrimRight(ch).TrimLeft(ch);
}
CString& CString::Trim(const char* set) {
    return TrimRight(set).TrimLeft(set);
}
CString& CString::TrimLeft() {
    return TrimLeft(kWhiteSpace);
}
CString& CString::TrimRight() {
    return TrimRight(kWhiteSpace);
}

CString& CString::TrimLeft(char ch) {
    // A zero ch makes an empty set, and nothing is trimmed.
    char set[2] = {ch, 0};
    return TrimLeft(set);
}

CString& CString::TrimRight(char ch) {
    char set[2] = {ch, 0};
    return TrimRight(set);
}

CString& CString::TrimLeft(const char* set) {
    size_t p = m_s.find_first_not_of(set ? set : "");
    // No byte outside the set means that the whole text goes.
    m_s.erase(0, p == std::string::npos ? m_s.size() : p);
    return *this;
}

CString& CString::TrimRight(const char* set) {
    size_t p = m_s.find_last_not_of(set ? set : "");
    m_s.erase(p == std::string::npos ? 0 : p + 1);
    return *this;
}

int CString::Replace(char from, char to) {
    int n = 0;
    for (char& c : m_s)
        if (c == from) {
            c = to;
            ++n;
        }
    return n;
}

int CString::Replace(const char* from, const char* to) {
    // An empty search text would match everywhere without moving on, and the loop below would not
    // end.
    if (!from || !*from)
        return 0;
    std::string f(from), t(to ? to : "");
    int n = 0;
    std::string out;
    size_t pos = 0;
    // The search resumes behind each match in the old text, so inserted text is not searched again
    // and matches do not overlap: "aa" to "b" turns "aaa" into "ba" and returns 1.
    for (size_t p; (p = m_s.find(f, pos)) != std::string::npos; pos = p + f.size(), ++n) {
        out.append(m_s, pos, p - pos);
        out += t;
    }
    if (n) {
        out.append(m_s, pos, std::string::npos);
        m_s = std::move(out);
    }
    return n;
}

int CString::Remove(char ch) {
    size_t before = m_s.size();
    std::erase(m_s, ch);
    return static_cast<int>(before - m_s.size());
}

int CString::Insert(int index, char ch) {
    char s[2] = {ch, 0};
    return Insert(index, s);
}

// Positions outside the text are moved to its nearer end. Returns the new length, as Delete does.
int CString::Insert(int index, const char* s) {
    if (index < 0)
        index = 0;
    if (index > GetLength())
        index = GetLength();
    m_s.insert(static_cast<size_t>(index), s ? s : "");
    return GetLength();
}

int CString::Delete(int index, int count) {
    if (index < 0)
        index = 0;
    if (count > 0 && index < GetLength())
        m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

// Skips delimiters before a token, so empty ones are not returned. With "," on "a,,b", start 0
// gives "a" and start 2, then "b" and start 5, and the next call gives an empty string and -1. The
// loop must therefore test start after each call, before using the token.
CString CString::Tokenize(const char* delimiters, int& start) const {
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CString();
    }
    std::string d(delimiters ? delimiters : "");
    size_t b = m_s.find_first_not_of(d, static_cast<size_t>(start));
    if (b == std::string::npos) {
        start = -1;
        return CString();
    }
    size_t e = m_s.find_first_of(d, b);
    if (e == std::string::npos)
        e = m_s.size();
    start = static_cast<int>(e + 1);
    return CString(m_s.substr(b, e - b));
}

void CString::FormatV(const char* format, va_list args) {
    va_list copy;
    // vsnprintf uses up its argument list, and a long result needs a second pass over args.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format ? format : "", copy);
    va_end(copy);
    if (n < 0) {
        m_s.clear();
        return;
    }
    // n leaves out the terminator, so 255 bytes still fit and 256 take the second pass. In both
    // cases m_s changes only after formatting, so an argument may point into this string.
    if (static_cast<size_t>(n) < sizeof small) {
        m_s.assign(small, static_cast<size_t>(n));
        return;
    }
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    m_s = std::move(out);
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
    CString tail;
    va_list args;
    va_start(args, format);
    tail.FormatV(format, args);
    va_end(args);
    m_s += tail.m_s;
}

// Grows the text with NUL bytes when needed and never shortens it; GetLength counts that padding
// until ReleaseBuffer is called. The pointer can become invalid with the next change to the
// string.
char* CString::GetBuffer(int minLength) {
    if (minLength > GetLength())
        m_s.resize(static_cast<size_t>(minLength));
    return m_s.data();
}

char* CString::GetBufferSetLength(int length) {
    m_s.resize(static_cast<size_t>(length < 0 ? 0 : length));
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength) {
    // Without a given length the text ends at the first NUL; if the caller wrote none, the
    // string's own terminator stops the count.
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(m_s.c_str()));
    // Can only shorten: a length beyond the buffer handed out is cut to it.
    if (newLength > GetLength())
        newLength = GetLength();
    m_s.resize(static_cast<size_t>(newLength));
}

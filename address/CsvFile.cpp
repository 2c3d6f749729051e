#include "address/CsvFile.h"

#include "TextCodec.h"

namespace {
bool IsTrailingSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
} // namespace

void CCsvFile::ParseLine(const std::string& line, CStringArray& fields) {
    fields.RemoveAll();
    const size_t length = line.size();
    if (length == 0)
        return;
    std::string_view view(line);
    size_t pos = 0;
    for (;;) {
        std::string field;
        size_t i = pos;
        if (i < length && line[i] == '"') {
            // Quoted: commas are text, "" is one quote, a single quote closes.
            ++i;
            while (i < length) {
                if (line[i] == '"') {
                    if (i + 1 < length && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                size_t n = Utf8CharLength(view, i);
                field.append(line, i, n);
                i += n;
            }
        }
        // Unquoted text, or what follows a closing quote, up to the next comma.
        while (i < length && line[i] != ',') {
            size_t n = Utf8CharLength(view, i);
            field.append(line, i, n);
            i += n;
        }
        while (!field.empty() && IsTrailingSpace(field.back()))
            field.pop_back();
        fields.Add(CString(std::move(field)));
        if (i >= length)
            break;
        pos = i + 1;
        // A comma at the very end opens no empty last field.
        if (pos >= length)
            break;
    }
}

std::string CCsvFile::FormatLine(const CStringArray& fields, bool quoteAll) {
    std::string out;
    for (INT_PTR f = 0; f < fields.GetSize(); ++f) {
        if (f)
            out += ',';
        if (quoteAll)
            out += '"';
        const std::string& text = fields[f].Str();
        for (size_t i = 0; i < text.size();) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c >= 0x80) {
                size_t want = static_cast<size_t>(Utf8SequenceLength(c));
                if (i + want > text.size()) {
                    // A character cut off by the end of the field: a blank in its place.
                    out += ' ';
                    break;
                }
                // Only a whole, well-formed character is written: a stray lead byte
                // never carries a line feed, comma or quote along into the line, and
                // the file stays UTF-8 (else it would be read back as code page 932).
                if (want == 1 || !IsValidUtf8(std::string_view(text).substr(i, want))) {
                    out += ' ';
                    ++i;
                    continue;
                }
                out.append(text, i, want);
                i += want;
                continue;
            }
            if (c == '"')
                out += "\"\"";
            else if (c >= 0x20)
                out += static_cast<char>(c);
            ++i;
        }
        if (quoteAll)
            out += '"';
    }
    out += '\n';
    return out;
}

void CCsvFile::DetectEncoding() {
    m_encodingKnown = true;
    ULONGLONG start = GetPosition();
    std::string rest;
    char buffer[65536];
    for (UINT n; (n = CFile::Read(buffer, sizeof buffer)) > 0;)
        rest.append(buffer, n);
    m_cp932 = !IsValidUtf8(rest);
    CFile::Seek(static_cast<LONGLONG>(start), CFile::begin);
}

bool CCsvFile::ReadRow(CStringArray& fields) {
    fields.RemoveAll();
    if (!m_encodingKnown) {
        Flush();
        Seek(static_cast<LONGLONG>(GetPosition()), CFile::begin);
        DetectEncoding();
    }
    CString line;
    if (!ReadString(line))
        return false;
    ParseLine(m_cp932 ? Cp932ToUtf8(line.Str()) : line.Str(), fields);
    return true;
}

void CCsvFile::WriteRow(const CStringArray& fields) {
    std::string line = FormatLine(fields, m_quoteAll);
    Write(line.data(), static_cast<UINT>(line.size()));
}

bool CCsvFile::SaveRows(const char* path, const std::vector<CStringArray>& rows, bool quoteAll) {
    std::string bytes;
    for (const CStringArray& fields : rows) {
        std::string line = FormatLine(fields, quoteAll);
        line.insert(line.size() - 1, 1, '\r');
        bytes += line;
    }
    return WriteFileAtomically(path, bytes.data(), bytes.size(), kPrivateFileMode) != FALSE;
}

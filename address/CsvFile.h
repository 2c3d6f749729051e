// CCsvFile: a text file read and written one comma-separated row at a time,
// as the address book keeps it (name, address, group; CR LF line ends).
// A file that is not valid UTF-8 (one written on Windows) is read as code page 932.
#pragma once

#include "Collections.h"
#include "File.h"

class CCsvFile : public CStdioFile {
public:
    // Reads the next row; false at end of file. An empty line gives no fields.
    bool ReadRow(CStringArray& fields);
    // Writes the fields as one line. Control characters are dropped, double
    // quotes doubled, and with m_quoteAll every field is put in double quotes.
    void WriteRow(const CStringArray& fields);

    // Splits one line into fields (exposed for the parser's tests).
    static void ParseLine(const std::string& line, CStringArray& fields);
    static std::string FormatLine(const CStringArray& fields, bool quoteAll);

    bool m_quoteAll = false;

private:
    void DetectEncoding();
    bool m_encodingKnown = false;
    bool m_cp932 = false;
};

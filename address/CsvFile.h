// CCsvFile: a text file read and written one comma-separated row at a time,
// as the address book keeps it (name, address, group; CR LF line ends).
// A file that is not valid UTF-8 (one written on Windows) is read as code page 932.
#pragma once

#include "Collections.h"
#include "File.h"

#include <string>
#include <vector>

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
    // Writes the rows as the whole file, with CR LF line ends, in one replacement of the file
    // (a new file beside it, flushed to the disk and renamed over it; the permission bits of
    // the old file are kept): a crash or a full disk leaves the old file or the new one, never
    // a cut one. False with GetLastError set when the file could not be written.
    static bool SaveRows(const char* path, const std::vector<CStringArray>& rows, bool quoteAll);

    bool m_quoteAll = false;

private:
    void DetectEncoding();
    bool m_encodingKnown = false;
    bool m_cp932 = false;
};

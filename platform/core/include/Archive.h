// CArchive: buffered binary serialisation over a CFile, little-endian, with
// MFC's string format (length prefixes of 1, 3 or 7 bytes; on reading also the
// 0xFF 0xFE 0xFF tag announcing UTF-16 text, converted to UTF-8). Read errors
// throw CArchiveException; a length that runs past the end of the file is a
// read error found before anything is allocated.
#pragma once

#include "CString.h"
#include "Exceptions.h"
#include "File.h"

#include <vector>

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    CFile* GetFile() const { return m_file; }

    void Flush();
    // Flushes a storing archive; a loading one just lets go of the file.
    void Close();
    // Drops pending output without writing it.
    void Abort();

    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);

    CArchive& operator<<(BYTE v);
    CArchive& operator<<(WORD v);
    CArchive& operator<<(LONG v);
    CArchive& operator<<(DWORD v);
    CArchive& operator<<(const CString& s);
    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(LONG& v);
    CArchive& operator>>(DWORD& v);
    CArchive& operator>>(CString& s);

    void WriteString(const CString& s) { *this << s; }
    void ReadString(CString& s) { *this >> s; }

private:
    void ReadExact(void* buffer, UINT count);
    ULONGLONG Remaining() const;
    // Reads a length prefix: 1, 3, 7 or 15 bytes; returns the count of characters.
    ULONGLONG ReadLength();

    CFile* m_file;
    UINT m_mode;
    size_t m_bufferSize;
    std::vector<char> m_buffer;
    size_t m_pos = 0;  // next byte to read, or bytes pending to write
    size_t m_size = 0; // bytes held when loading
    bool m_closed = false;
};

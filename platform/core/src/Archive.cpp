/*
 * Moves integers and strings between memory and a CFile through one fixed-size buffer, in
 * little-endian order whatever the host. The stream operators end in Write or Read, and those two
 * alone copy to and from the buffer. When storing, m_pos counts the bytes waiting to go out; when
 * loading, it is the next unread byte and m_size the end of the filled part. A storing archive
 * should be ended with Close, which reports a failed write, and before its file is closed, since
 * the last bytes reach the file only then.
 */
#include "Archive.h"

#include "TextCodec.h"

#include <cstring>

// Sizes below 16, negative ones included, are raised to 16. The buffer takes its size from
// m_bufferSize, so that member has to be declared before m_buffer in the class.
CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_file(file), m_mode(mode),
      m_bufferSize(bufferSize < 16 ? 16 : static_cast<size_t>(bufferSize)), m_buffer(m_bufferSize) {
}

// Writes what is pending unless Close or Abort ran. The exception is swallowed because one leaving
// a destructor ends the program; a caller who needs to know of a failure calls Close.
CArchive::~CArchive() {
    if (!m_closed && IsStoring()) {
        try {
            Flush();
        } catch (const CException&) {
        }
    }
}

void CArchive::Flush() {
    if (IsStoring() && m_pos > 0) {
        size_t n = m_pos;
        // Reset before the write, so that if it throws, the destructor finds nothing pending and
        // does not write the same bytes twice.
        m_pos = 0;
        m_file->Write(m_buffer.data(), static_cast<UINT>(n));
    }
}

void CArchive::Close() {
    Flush();
    m_closed = true;
}

// Drops only what is still buffered; bytes flushed earlier stay in the file.
void CArchive::Abort() {
    m_pos = 0;
    m_closed = true;
}

void CArchive::Write(const void* buffer, UINT count) {
    if (!IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly);
    const char* p = static_cast<const char*>(buffer);
    while (count > 0) {
        // A buffer just filled is kept until more bytes come. With an empty 16-byte buffer,
        // writing 20 bytes copies 16, flushes, and leaves 4 pending.
        if (m_pos == m_bufferSize)
            Flush();
        size_t n = std::min<size_t>(count, m_bufferSize - m_pos);
        std::memcpy(m_buffer.data() + m_pos, p, n);
        m_pos += n;
        p += n;
        count -= static_cast<UINT>(n);
    }
}

UINT CArchive::Read(void* buffer, UINT count) {
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    char* p = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_pos == m_size) {
            m_pos = 0;
            m_size = m_file->Read(m_buffer.data(), static_cast<UINT>(m_bufferSize));
            // Only an empty read counts as the end of the file; a short one is used up and the
            // loop asks again. The caller then gets fewer bytes than it asked for.
            if (m_size == 0)
                break;
        }
        size_t n = std::min<size_t>(count - done, m_size - m_pos);
        std::memcpy(p + done, m_buffer.data() + m_pos, n);
        m_pos += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CArchive::ReadExact(void* buffer, UINT count) {
    if (Read(buffer, count) != count)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

ULONGLONG CArchive::Remaining() const {
    ULONGLONG length = m_file->GetLength();
    ULONGLONG pos = m_file->GetPosition();
    // The file position is already past the bytes held in the buffer, so they are added back:
    // length 100, position 64 and 10 of 64 buffered bytes used gives 36 + 54 = 90.
    ULONGLONG ahead = m_size - m_pos;
    return length > pos ? length - pos + ahead : ahead;
}

// Shifts rather than copying memory, so the host's byte order does not matter: the WORD 0x1234 is
// stored as 34 12.
template <typename T> static void StoreLittle(CArchive& ar, T v) {
    unsigned char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>((static_cast<ULONGLONG>(v) >> (8 * i)) & 0xFF);
    ar.Write(bytes, sizeof bytes);
}

template <typename T> static T LoadLittle(const unsigned char* bytes) {
    ULONGLONG v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<ULONGLONG>(bytes[i]) << (8 * i);
    return static_cast<T>(v);
}

CArchive& CArchive::operator<<(BYTE v) {
    StoreLittle(*this, v);
    return *this;
}
CArchive& CArchive::operator<<(WORD v) {
    StoreLittle(*this, v);
    return *this;
}
CArchive& CArchive::operator<<(LONG v) {
    StoreLittle(*this, static_cast<DWORD>(v));
    return *this;
}
CArchive& CArchive::operator<<(DWORD v) {
    StoreLittle(*this, v);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& v) {
    unsigned char b[1];
    ReadExact(b, 1);
    v = b[0];
    return *this;
}
CArchive& CArchive::operator>>(WORD& v) {
    unsigned char b[2];
    ReadExact(b, 2);
    v = LoadLittle<WORD>(b);
    return *this;
}
CArchive& CArchive::operator>>(DWORD& v) {
    unsigned char b[4];
    ReadExact(b, 4);
    v = LoadLittle<DWORD>(b);
    return *this;
}
CArchive& CArchive::operator>>(LONG& v) {
    DWORD d;
    *this >> d;
    v = static_cast<LONG>(d);
    return *this;
}

// The prefix grows with the length, an all-ones field announcing a wider one: 300 is stored as FF
// 2C 01. The two-byte form stops short of 0xFFFE because the reader takes that value as the UTF-16
// mark, so 65534 goes out in the four-byte form.
CArchive& CArchive::operator<<(const CString& s) {
    ULONGLONG length = static_cast<ULONGLONG>(s.GetLength());
    if (length < 0xFF) {
        *this << static_cast<BYTE>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    } else if (length < 0xFFFFFFFFull) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(length);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF)
              << static_cast<DWORD>(0xFFFFFFFF);
        StoreLittle(*this, length);
    }
    Write(s.GetString(), static_cast<UINT>(length));
    return *this;
}

ULONGLONG CArchive::ReadLength() {
    BYTE b;
    *this >> b;
    if (b < 0xFF)
        return b;
    WORD w;
    *this >> w;
    if (w < 0xFFFF)
        return w;
    DWORD d;
    *this >> d;
    if (d < 0xFFFFFFFF)
        return d;
    unsigned char q[8];
    ReadExact(q, 8);
    return LoadLittle<ULONGLONG>(q);
}

CArchive& CArchive::operator>>(CString& s) {
    ULONGLONG length;
    bool wide = false;
    // The tag FF FE FF marks UTF-16 text; the real length prefix follows it.
    BYTE b;
    *this >> b;
    if (b < 0xFF) {
        length = b;
    } else {
        WORD w;
        *this >> w;
        if (w == 0xFFFE) {
            wide = true;
            // This length counts 16-bit units, hence the doubling below: FF FE FF 03 is followed
            // by 6 bytes.
            length = ReadLength();
        } else if (w < 0xFFFF) {
            length = w;
        } else {
            DWORD d;
            *this >> d;
            if (d < 0xFFFFFFFF) {
                length = d;
            } else {
                unsigned char q[8];
                ReadExact(q, 8);
                length = LoadLittle<ULONGLONG>(q);
            }
        }
    }
    // The limit keeps the length within an int, and twice it still fits the UINT that ReadExact
    // takes.
    if (length > 0x7FFFFFFFull)
        AfxThrowArchiveException(CArchiveException::badIndex);
    ULONGLONG bytes = wide ? length * 2 : length;
    // Checked before the string is allocated, so a damaged length prefix ends in an exception and
    // not in a huge allocation.
    if (bytes > Remaining())
        AfxThrowArchiveException(CArchiveException::endOfFile);
    std::string raw(static_cast<size_t>(bytes), '\0');
    ReadExact(raw.data(), static_cast<UINT>(bytes));
    s = CString(wide ? Utf16LeToUtf8(raw) : std::move(raw));
    return *this;
}

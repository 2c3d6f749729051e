// CFile and CStdioFile on POSIX file descriptors. Sharing modes are advisory
// locks (flock): an exclusive open fails with a sharing violation while another
// open of ours holds the file, as Windows sharing does between our own opens.
#pragma once

#include "CString.h"
#include "Exceptions.h"

#include <string>

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens or throws CFileException.
    CFile(const char* path, UINT flags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens; on failure returns FALSE and, when given, fills the exception record.
    virtual BOOL Open(const char* path, UINT flags, CFileException* error = nullptr);
    virtual void Close();
    // Closes without throwing; errors are ignored.
    virtual void Abort();
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual void Flush();
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    ULONGLONG GetLength() const;
    void SetLength(ULONGLONG length);
    CString GetFilePath() const { return m_path; }
    CString GetFileName() const;
    bool IsOpen() const { return m_fd >= 0; }
    int GetDescriptor() const { return m_fd; }

protected:
    int m_fd = -1;
    CString m_path;
};

// A buffered text file. In text mode "\n" is written as CR LF and CR LF is read
// as "\n", so files stay byte-compatible with the Windows program's.
class CStdioFile : public CFile {
public:
    CStdioFile() = default;
    CStdioFile(const char* path, UINT flags);
    ~CStdioFile() override;

    BOOL Open(const char* path, UINT flags, CFileException* error = nullptr) override;
    void Close() override;
    void Abort() override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    void Flush() override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;

    // Reads the next line without its line end; FALSE at end of file with nothing read.
    BOOL ReadString(CString& line);
    // Writes the text; each "\n" becomes CR LF in text mode.
    void WriteString(const char* text);

protected:
    bool FillBuffer();
    void FlushWrite();
    void DropReadBuffer();

    bool m_text = true;
    std::string m_readBuffer;
    size_t m_readPos = 0;
    std::string m_writeBuffer;
};

// Replaces the file at `path` with `size` bytes as one step: the bytes go to a new
// file beside it, which is flushed to the disk, renamed over the target, and the
// folder flushed after, so that a crash, a full disk or a power loss leaves either
// the old file or the new one, never a mix or a cut one. Like an exclusive open of
// the target, it fails with ERROR_SHARING_VIOLATION while another open holds the
// file. `mode` gives the new file's permission bits; -1 keeps those of the file it
// replaces (a new file gets 0666 less the umask); kPrivateFileMode makes it the
// user's alone. Returns FALSE with GetLastError set on failure, and the target is
// then left as it was. A link of the user's own at `path` is written through to the
// file it names and stays a link. Files "NAME.tmp-XXXXXXXX" that earlier calls left
// when they were killed half-way are removed (only those, and only when no live call
// writes them).
constexpr int kPrivateFileMode = -2; // new: 0600; replaced: its mode less group and other
BOOL WriteFileAtomically(const char* path, const void* data, size_t size, int mode = -1);

// Reads the whole file at `path` into `content` (its bytes as they are). Returns FALSE with
// GetLastError set when the file cannot be opened or a read fails part way; `content` is then
// empty, never a part of the file.
BOOL ReadWholeFile(const char* path, std::string& content);

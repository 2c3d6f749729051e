// Private-profile (INI) functions with Windows semantics: section and key names
// compare case-insensitively and are trimmed of blanks (in the file and when
// asked for), values are trimmed (and one pair of enclosing quotes removed), a
// missing file, section or key gives the default. Lines may end in CR LF, LF or
// CR alone. Every read parses the file again and every write replaces it at once
// (a temporary file renamed over it, see WriteFileAtomically), unless a
// CProfileWriteBatch for the file is alive. Files are written in UTF-8 with CR LF
// line ends; a file that is not valid UTF-8 is read as code page 932 and
// converted when next written.
#pragma once

#include "WinTypes.h"

#include <string>

// section null: the section names, each NUL-terminated, the list ended by a second NUL.
// key null: the key names of the section, in the same form. A list that does not fit
// is cut to size - 2 bytes and ended by two NULs, and size - 2 is returned.
// Otherwise returns the count of bytes copied, without the final terminator.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                              char* buffer, DWORD size, const char* file);
// Reads a decimal integer (sign allowed, digits up to the first non-digit). Digits
// past 32 bits wrap around, as a 32-bit accumulator does.
UINT GetPrivateProfileInt(const char* section, const char* key, INT defaultValue, const char* file);
// key null deletes the section; value null deletes the key. Missing sections and
// keys are appended. Deleting what is not there succeeds and leaves the file (or
// its absence) alone. Returns FALSE, with GetLastError set, when the file cannot
// be written.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);

// While an object of this class is alive, the profile writes to its file go to a
// copy in memory (reads of that file see them) and Commit writes them as one
// replacement of the file, so that a crash leaves either the old or the new file.
// A batch opened while another one for the same file is alive joins it: only the
// outer one writes the file.
class CProfileWriteBatch {
public:
    explicit CProfileWriteBatch(const char* file);
    // Commits what is still pending; call Commit to learn whether that worked.
    ~CProfileWriteBatch();
    CProfileWriteBatch(const CProfileWriteBatch&) = delete;
    CProfileWriteBatch& operator=(const CProfileWriteBatch&) = delete;

    // Writes the pending changes and ends the batch. TRUE when nothing had changed
    // or the file was replaced; FALSE with GetLastError set when the file could not
    // be written (it is then left as it was, and the changes are dropped).
    BOOL Commit();

private:
    std::string m_file;
    bool m_open = false;
};

// Private-profile (INI) functions with Windows semantics: section and key names
// compare case-insensitively, values are trimmed (and one pair of enclosing
// quotes removed), a missing file, section or key gives the default. Every read
// parses the file again and every write rewrites it at once; nothing is cached.
// Files are written in UTF-8 with CR LF line ends; a file that is not valid
// UTF-8 is read as code page 932 and converted when next written.
#pragma once

#include "WinTypes.h"

// section null: the section names, each NUL-terminated, the list ended by a second NUL.
// key null: the key names of the section, in the same form.
// Returns the count of bytes copied, without the final terminator.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                              char* buffer, DWORD size, const char* file);
// Reads a decimal integer (sign allowed, digits up to the first non-digit).
UINT GetPrivateProfileInt(const char* section, const char* key, INT defaultValue, const char* file);
// key null deletes the section; value null deletes the key. Missing sections and
// keys are appended. Returns FALSE when the file cannot be written.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);

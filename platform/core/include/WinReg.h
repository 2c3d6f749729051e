// The Windows profile (win.ini), the registry and SearchPath, reduced to what
// the program asks of them. The answers about mail come from the mail provider
// library (MAPI32.so), which knows the desktop's mail program:
//   profile "MAIL" / "MAPI"  -> 1 when the provider has a route to a mail program
//   HKEY_CLASSES_ROOT "mailto\shell\open\command" default value
//                            -> the desktop's mailto handler command
// Anything else reads as missing.
#pragma once

#include "WinTypes.h"

// Reads the Windows profile; only "MAIL"/"MAPI" is known, everything else gives the default.
UINT GetProfileInt(const char* section, const char* key, INT defaultValue);

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))
#define KEY_QUERY_VALUE 0x0001
#define KEY_READ 0x20019
#define REG_SZ 1
#define ERROR_MORE_DATA 234L

// Key paths use backslashes and compare case-insensitively, as in the registry.
LSTATUS RegOpenKeyEx(HKEY root, const char* subKey, DWORD options, REGSAM access, PHKEY result);
// valueName null or empty: the key's default value. size is in bytes, terminator included.
LSTATUS RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                        DWORD* size);
LSTATUS RegCloseKey(HKEY key);

// Looks for a file the way the loader would: "NAME.DLL" is NAME.so in the
// program folder, then in the library path. path must be null. Returns the
// length of the full path written, 0 when not found.
DWORD SearchPath(const char* path, const char* fileName, const char* extension, DWORD bufferLength,
                 char* buffer, char** filePart);

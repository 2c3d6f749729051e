// Win32 base services on POSIX: last error, MulDiv, files and folders, the
// temporary folder, the running program's path, a named mutex, time, and
// run-time library loading.
#pragma once

#include "CString.h"
#include "WinTypes.h"

DWORD GetLastError();
void SetLastError(DWORD error);
// Sets the last error from a POSIX errno.
void SetLastErrorFromErrno(int err);

// (a * b) / c with a 64-bit intermediate, halves rounded away from zero; -1 when
// c is 0 or the result does not fit 32 bits.
int MulDiv(int a, int b, int c);

#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

// A dangling link counts as an existing name (its own attributes are given).
DWORD GetFileAttributes(const char* path);
// The copy replaces the target at once and is readable by its owner only.
BOOL CopyFile(const char* from, const char* to, BOOL failIfExists);
BOOL DeleteFile(const char* path);
BOOL MoveFile(const char* from, const char* to);
BOOL CreateDirectory(const char* path, void* securityAttributes);
BOOL RemoveDirectory(const char* path);
// The temporary folder with a trailing '/': $TMPDIR when the user set one, else
// the private folder below. Returns the length written (without terminator), or
// the size needed when the buffer is too small; 0 when there is no usable folder.
DWORD GetTempPath(DWORD bufferLength, char* buffer);
CString GetTempPathString();
// This user's private folder with a trailing '/', as Windows' per-user temporary
// folder is private: $XDG_RUNTIME_DIR/quillsnap, else /tmp/quillsnap-UID, created
// 0700, owned by this user, never a link; when that name is someone else's, a
// fresh folder beside it for this process (a stand-in, removed with what is in it
// when the process ends). Empty when none can be made.
CString GetPrivateFolder();
// True once GetPrivateFolder had to use a stand-in: a second copy of the program
// cannot find this one, as each copy has a folder of its own.
bool PrivateFolderIsStandIn();
// The shared-temporary-folder name of the private folder, /tmp/quillsnap-UID/ (for
// telling the user which name is taken).
CString UsualPrivateFolder();
// Size of a regular file in bytes; -1 when it cannot be read.
LONGLONG GetFileSizeOf(const char* path);

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    char cFileName[MAX_PATH * 4];
};
// Enumerates a folder. The pattern is "folder/*" or "folder/*.ext" (one '*'
// wildcard in the last component, matched case-insensitively, as Windows does).
// Names come in the order Windows lists a folder: sorted by name ignoring case
// (upper-cased, by UTF-16 code units), "." and ".." first. The listing is taken
// by FindFirstFile; a name gone since is skipped.
HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATA* data);
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE find);

// Path of the running executable (module null) or of a loaded library.
DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size);

// Named mutex: an advisory lock on a file in the private folder (opened without
// following links, owner checked).
// GetLastError() is ERROR_ALREADY_EXISTS after CreateMutex when another live
// holder exists; a crashed process releases it.
HANDLE CreateMutex(void* securityAttributes, BOOL initialOwner, const char* name);
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL ReleaseMutex(HANDLE handle);
BOOL CloseHandle(HANDLE handle);

void Sleep(DWORD milliseconds);
DWORD GetTickCount();

// Run-time libraries: "NAME.DLL" is looked for as NAME.so in the program folder,
// then on the system library path.
HMODULE LoadLibrary(const char* name);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
// Folder that LoadLibrary searches first; defaults to the executable's folder.
// Tests point it elsewhere.
void SetLibrarySearchFolder(const char* folder);

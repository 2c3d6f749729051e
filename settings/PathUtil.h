// Path and folder helpers. Paths are native: '/' separates folders and an
// absolute path starts with '/'; '/' alone is the root.
#pragma once

#include "CString.h"

#include <functional>

// Folder of the running program file, without a trailing separator.
CString GetProgramFolder();
// The name of the marker file that makes a program folder a portable install.
constexpr const char* kPortableMarker = "Quillsnap.portable";
// Where the program keeps its own files (the settings file, the recipient history and the
// address book): the program folder when it is a portable install (it holds the marker file
// and the user may write it; the build tree is one), otherwise $XDG_CONFIG_HOME/quillsnap
// (~/.config/quillsnap when unset), created on first use. Empty when no folder can be had.
CString GetUserFilesFolder(const char* programFolder);
// Folder and name joined by exactly one separator.
CString PathJoin(const char* folder, const char* name);
// The part after the last separator.
CString PathFileName(const char* path);
// The path without its last component ("/a/b.jpg" gives "/a", "/b.jpg" gives "/").
CString PathFolder(const char* path);
// The path without the extension of its last component, the dot included.
CString PathWithoutExtension(const char* path);
// The longest name a folder entry may have on the file system, in bytes.
constexpr int kMaxFileNameBytes = 255;
// A file name made from stem and suffix (".jpg", "[2].jpg", a source file's
// extension) where the stem comes from another file's name: control
// characters (C0, DEL and C1), which a Linux file name may hold but which break
// mail headers and mail programs' command lines, become '_', and the stem is
// cut at a character boundary so that the name fits in kMaxFileNameBytes. The
// suffix is kept whole (only a suffix that alone is too long is cut too).
CString FitFileName(const char* stem, const char* suffix);
// The first free numbered name: stem + extension, then stem + "[1]" + extension,
// "[2]", ... (each made by FitFileName, so that a long stem still gets distinct
// numbered names), the first for which taken answers false.
CString FirstFreeNumberedName(const char* stem, const char* extension,
                              const std::function<bool(const CString&)>& taken);
// Creates every missing folder of an absolute path. False for a relative path,
// when a component exists as a file, or when a creation fails; folders made
// before the failure stay.
bool CreateFolderTree(const char* path);
// The program file's fixed version: most significant word first.
bool GetFileVersion(const char* programPath, DWORD& versionMS, DWORD& versionLS);

// The settings file's location and the small profile helpers the program uses
// on top of the private-profile functions.
#pragma once

#include "CString.h"

// Set once at start-up: the program's folder (no trailing separator) and the
// full path of "Quillsnap.ini" in it.
extern CString ProgramFolder;
extern CString IniFilePath;

// Reads a text value; stores at most maximum - 1 characters (whole UTF-8
// characters, so a limit means as many letters as it did with double-byte text).
// Returns the count of characters stored.
int ReadProfileText(const char* section, const char* key, const char* defaultText, CString& out,
                    int maximum, const char* file);
// Reads a number; a missing or empty key gives the default.
int ReadProfileNumber(const char* section, const char* key, int defaultValue, const char* file);
// The writes below return false, and tell the user through ReportSaveFailure, when the file
// cannot be written (a full disk, a folder the user may not write); the file is then left as it
// was.
// Writes a number in plain decimal (minus sign when negative, no leading zeros).
bool WriteProfileNumber(const char* section, const char* key, int value, const char* file);
bool WriteProfileText(const char* section, const char* key, const char* text, const char* file);
// Splits the value at commas (empty pieces skipped), converts each piece like
// atoi, at most count pieces. Returns how many were read; 0 for a missing key.
int ReadProfileNumberList(const char* section, const char* key, int* values, int count,
                          const char* file);
// Writes the numbers joined with "," and no blanks.
bool WriteProfileNumberList(const char* section, const char* key, const int* values, int count,
                            const char* file);
// Reads a numbered list ("1", "2", ...) up to the first missing or empty key.
void ReadProfileList(const char* section, int maximumLength, class CStringArray& out,
                     const char* file);
// Deletes the section, then writes the newest 20 entries as "1" ... "20", as one replacement
// of the file.
bool WriteProfileList(const char* section, const class CStringArray& entries, const char* file);

// What the user is told when the settings file cannot be written.
inline constexpr char kSettingsNotSaved[] = "設定を保存できませんでした。";
// Shows a warning that `file` could not be saved: `message`, then the file's path and the
// reason. Only the first failure for each file in a run is shown, so that a full disk does not
// bring up a message for every write. The message goes to the handler set below; without one
// it is written to the standard error.
void ReportSaveFailure(const char* message, const char* file);
// The application sets a handler that shows the text in a message box with the warning icon.
using SaveFailureHandler = void (*)(const char* text);
void SetSaveFailureHandler(SaveFailureHandler handler);
// Forgets which files have been reported (for tests).
void ResetSaveFailureReports();

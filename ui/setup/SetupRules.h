// The settings dialog's small rules as plain functions: reading a digits-only
// field, the unit label beside the size fields, the text that describes the
// body font and the stored form of the chosen folder.
#pragma once

#include "CString.h"
#include "WinTypes.h"

namespace SetupRules {

// The leading decimal digits of text as a number, 0 when there are none (as
// atoi reads a digits-only field). Digits beyond what an int holds give the
// largest int instead of wrapping round to a negative number.
int NumberFromDigits(const char* text);

// "ドット以内にする" (at most ... dots) when both sizes are ticked, else "ドットにする".
const char* UnitLabel(bool widthTicked, bool heightTicked);

// "%s  <%d pt>": the face name and the height in points at the given
// logical pixels per inch.
CString FontText(const LOGFONT& font, int pixelsPerInch);

// The chosen folder as stored: with a trailing separator unless it is empty.
CString FolderWithSeparator(const char* folder);

} // namespace SetupRules

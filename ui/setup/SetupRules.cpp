/*
 * Converts between the settings dialog's field texts and the values it stores or shows, without
 * touching any control.
 */
#include "ui/setup/SetupRules.h"

#include "WinBase.h"

#include <cstdlib>
#include <limits>

namespace SetupRules {

int NumberFromDigits(const char* text) {
    constexpr long long kLargest = std::numeric_limits<int>::max();
    long long value = 0;
    for (const char* p = text ? text : ""; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Checked after each digit, so value cannot overflow the long long: "2147483648" gives
        // 2147483647.
        if (value > kLargest)
            return static_cast<int>(kLargest);
    }
    return static_cast<int>(value);
}

const char* UnitLabel(bool widthTicked, bool heightTicked) {
    return widthTicked && heightTicked ? "ドット以内にする" : "ドットにする";
}

// A point is 1/72 inch: a height of -12 at 96 pixels per inch gives 9 pt.
CString FontText(const LOGFONT& font, int pixelsPerInch) {
    CString text;
    text.Format("%s  <%d pt>", font.lfFaceName,
                MulDiv(std::abs(static_cast<int>(font.lfHeight)), 72, pixelsPerInch));
    return text;
}

CString FolderWithSeparator(const char* folder) {
    CString result(folder ? folder : "");
    if (!result.IsEmpty() && result[result.GetLength() - 1] != '/')
        result += "/";
    return result;
}

} // namespace SetupRules

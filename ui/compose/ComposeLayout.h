// The compose form's geometry as plain functions: where LayoutControls puts
// the controls for a client size and the ShowAddress/ShowTitle settings, and
// where the character-count marker over the body goes. Painting, layout and
// the tests use the same functions.
#pragma once

#include "WinTypes.h"

namespace ComposeLayout {

// The rectangles (client coordinates of the view) of the controls that move.
struct Controls {
    RECT send;          // 1022
    RECT subjectButton; // 1030
    RECT bodyButton;    // 1028
    RECT subject;       // 1001
    RECT body;          // 1002
    RECT to;            // 1003
    RECT cc;            // 1004
    RECT bcc;           // 1005
    RECT clear;         // 1016
};

struct Settings {
    bool showAddress;
    bool showTitle;
    int toButtonX;      // left edge of button 1025 as created
    int subjectButtonX; // left edge of button 1030 as created
};

// The controls' new rectangles for a client area of width x height. Controls
// of a hidden group keep their rectangles.
Controls Arrange(const Controls& current, int width, int height, const Settings& settings);

// The marker's centre x for column `column` in a font whose "0" is charWidth
// wide, over a body field at bodyLeft with its left margin and horizontal
// scroll position.
int MarkerX(int column, int charWidth, int bodyLeft, int margin, int scroll);
// The marker is drawn only while its centre lies strictly within the body
// field widened by 4 pixels on each side.
bool MarkerShown(int x, int bodyLeft, int bodyRight);
// The strip above the body field that the marker occupies, to be redrawn
// when the body scrolls sideways.
RECT MarkerStrip(const RECT& body);

// Fixed-pitch font test on a LOGFONT's lfPitchAndFamily.
inline bool IsFixedPitch(BYTE pitchAndFamily) {
    return (pitchAndFamily & 3) == 1;
}

} // namespace ComposeLayout

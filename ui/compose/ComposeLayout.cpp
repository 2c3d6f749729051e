#include "ui/compose/ComposeLayout.h"

namespace ComposeLayout {

namespace {

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}
RECT At(int left, int top, int width, int height) {
    return RECT{left, top, left + width, top + height};
}

} // namespace

Controls Arrange(const Controls& current, int width, int height, const Settings& settings) {
    Controls c = current;
    // The send button keeps its top and width at the right edge and reaches down
    // to 8 pixels above the bottom.
    const int sendWidth = Width(c.send);
    c.send = At(width - sendWidth - 8, c.send.top, sendWidth, height - c.send.top - 8);
    const int sendLeft = c.send.left;

    // The address column ends 8 pixels left of the subject column, or of the
    // send button when there is no subject column.
    int right = (settings.showTitle ? settings.subjectButtonX : sendLeft) - 8;
    if (settings.showAddress) {
        c.to = At(c.to.left, c.to.top, right - c.to.left, Height(c.to));
        c.cc = At(c.cc.left, c.cc.top, right - c.cc.left, Height(c.cc));
        c.clear = At(right - Width(c.clear), c.clear.top, Width(c.clear), Height(c.clear));
        right -= Width(c.clear) + 8;
        c.bcc = At(c.bcc.left, c.bcc.top, right - c.bcc.left, Height(c.bcc));
    }

    // Without the address column the subject and body column takes its place.
    const int x = settings.showAddress ? settings.subjectButtonX : settings.toButtonX;
    if (settings.showTitle) {
        c.subjectButton =
            At(x, c.subjectButton.top, Width(c.subjectButton), Height(c.subjectButton));
        const int y = c.subjectButton.bottom + 10;
        c.bodyButton = At(x, y, Width(c.bodyButton), Height(c.bodyButton));
        const int fieldLeft = x + Width(c.bodyButton) + 4;
        const int fieldWidth = sendLeft - fieldLeft - 8;
        c.subject = At(fieldLeft, c.subject.top, fieldWidth, Height(c.subject));
        c.body = At(fieldLeft, y, fieldWidth, height - y - 8);
    }
    return c;
}

int MarkerX(int column, int charWidth, int bodyLeft, int margin, int scroll) {
    return column * charWidth + bodyLeft + margin - scroll;
}

bool MarkerShown(int x, int bodyLeft, int bodyRight) {
    return bodyLeft < x + 4 && x - 4 < bodyRight;
}

RECT MarkerStrip(const RECT& body) {
    return RECT{body.left - 8, body.top - 8, body.right + 8, body.top};
}

} // namespace ComposeLayout

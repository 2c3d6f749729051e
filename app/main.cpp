// Quillsnap's entry point: the one application object and the framework's
// start-up, message loop and exit. Without a display the program cannot show
// its window; it says so and shows how to run it on a virtual display.
#include "app/QuillsnapApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

CQuillsnapApp theApp;

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A display to draw on: X11, Wayland, or a platform chosen explicitly (for
// example the off-screen one the tests use).
bool HaveDisplay() {
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM");
}

void ExplainMissingDisplay(const char* program) {
    std::fprintf(stderr,
                 "Quillsnap needs a graphical display to show its window, and this session has "
                 "none\n(DISPLAY and WAYLAND_DISPLAY are not set).\n\n"
                 "To run it on a virtual display and look at it as a screenshot:\n\n"
                 "    Xvfb :99 -screen 0 1280x800x24 &\n"
                 "    DISPLAY=:99 %s &\n"
                 "    sleep 3; DISPLAY=:99 import -window root quillsnap.png\n\n"
                 "then open quillsnap.png with any image viewer. Xvfb and import come with the\n"
                 "Debian packages xvfb and imagemagick, which scripts/setup.sh installs.\n",
                 program);
}

} // namespace

int main(int argc, char** argv) {
    if (!HaveDisplay()) {
        ExplainMissingDisplay(argc > 0 ? argv[0] : "build/bin/quillsnap");
        return 2;
    }
    return AfxWinMain(argc, argv);
}

// Quillsnap's entry point. Until the main window is in place it reads the
// settings file beside the program and prints what it found.
#include "AddressHistory.h"
#include "PathUtil.h"
#include "ProfileUtil.h"
#include "SetupInfo.h"

#include <cstdio>

int main() {
    ProgramFolder = GetProgramFolder();
    IniFilePath = PathJoin(ProgramFolder, "Quillsnap.ini");
    CSetupInfo setup;
    std::printf("Quillsnap settings (%s)\n", IniFilePath.GetString());
    std::printf("  Resize: width %s %d, height %s %d, quality %d, expand %d, original images %d\n",
                setup.Width ? "on" : "off", setup.WidthValue, setup.Height ? "on" : "off",
                setup.HeightValue, setup.Quality * 10, setup.Expand, setup.OriginalImage);
    std::printf("  Resized files go to: %s\n",
                setup.GetResizeFolder("/<photo folder>/photo.jpg").GetString());
    std::printf("  Size warning: %s at %d MB\n", setup.Split ? "on" : "off", setup.SplitSize);
    std::printf("  Compose pane: addresses %d, subject and body %d; resize bar %d\n",
                setup.ShowAddress, setup.ShowTitle, setup.ShowResizeBar);
    std::printf("  Body font: %s, height %ld\n", setup.NoteFont.lfFaceName,
                static_cast<long>(setup.NoteFont.lfHeight));
    std::printf("  Signature: %d bytes, inserted automatically: %d\n", setup.Signature.GetLength(),
                setup.AutoSignature);
    CAddressHistory history;
    if (history.LoadFromFile())
        std::printf("  Recipient history: %d sets\n", history.GetCount());
    else
        std::printf("  Recipient history: %s cannot be read\n",
                    CAddressHistory::FilePath().GetString());
    return 0;
}

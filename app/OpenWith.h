// Photos and folders given to the program by the file manager ("Open with"): on its command
// line, or handed over by a second copy started with them while this one runs. Either way they
// are added as a drop on the thumbnail view would add them (progress, load-error list).
#pragma once

#include "CString.h"
#include "WinUser.h"

#include <string>
#include <vector>

class CFrameWnd;

namespace OpenWith {

// The name under which the running copy receives the paths of a second copy.
constexpr const char* kInstanceName = "Quillsnap";
// WM_COPYDATA's dwData for a block of paths.
constexpr ULONG_PTR kCopyDataPaths = 0x51534F50;

// The arguments that are not flags, made absolute against the current folder.
std::vector<CString> PathsFromArguments(int argc, char** argv);
// The paths as one block, each ended by a NUL; and back (a block not ended by a NUL loses its
// unfinished last path).
std::string Pack(const std::vector<CString>& paths);
std::vector<CString> Unpack(const void* data, size_t size);

// Adds the paths through the visible thumbnail view of the frame, as a drop there would; the
// drop is posted, so this returns at once. False when there is no view to take them or the
// frame is disabled (a modal dialog is open).
bool DropOnView(CFrameWnd* frame, const std::vector<CString>& paths);

// Receives the paths that second copies hand over, for as long as the frame lives.
bool ReceiveFromOtherCopies(CFrameWnd* frame);
void StopReceiving();
// Hands the paths to the running copy; true when it took them. A copy that is still starting
// does not listen yet: the hand-over is tried again for a few seconds. With runningLock (the
// single-instance mutex this copy did not get), the trying ends false as soon as this copy
// takes the lock, the other one having ended meanwhile.
bool HandToRunningCopy(const std::vector<CString>& paths, HANDLE runningLock = nullptr);

} // namespace OpenWith

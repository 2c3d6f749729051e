// Photos and folders given to the program by the file manager ("Open with"): on its command
// line, or handed over by a second copy started with them while this one runs. Either way they
// are added as a drop is, through the document (CQuillsnapDoc::AddPaths), from the message loop:
// while a modal dialog is open they wait for it to end, and while photos are being added the
// document adds them after those.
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

// Receives the paths that second copies hand over, for as long as the frame lives, and adds them
// to the frame's document.
bool ReceiveFromOtherCopies(CFrameWnd* frame);
// Queues paths for the frame's document (ReceiveFromOtherCopies first); they are added once the
// message loop runs and no modal dialog is open. False when there is nothing to queue.
bool AddLater(const std::vector<CString>& paths);
void StopReceiving();
// Hands the paths to the running copy; true when it took them. A copy that is still starting
// does not listen yet: the hand-over is tried again for a few seconds. With runningLock (the
// single-instance mutex this copy did not get), the trying ends false as soon as this copy
// takes the lock, the other one having ended meanwhile.
bool HandToRunningCopy(const std::vector<CString>& paths, HANDLE runningLock = nullptr);

} // namespace OpenWith

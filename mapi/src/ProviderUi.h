// What the provider does on the caller's user-interface thread while a mail
// leaves: the work runs on a thread of its own while the caller's windows
// keep repainting under a busy cursor, and the provider's own messages
// (a transport's reason for failing, a compose command that failed late).
#pragma once

#include "MAPI.h"

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace qsmapi {

// True on the thread of the application's widgets, where the provider may
// show its own windows.
bool CanShowWindows();

// The window the provider's own windows are modal over.
QWidget* ProviderWindowParent();

// A warning with the given buttons (the first is the default); the index of
// the button pressed, -1 when closed otherwise or where no window can be shown.
int AskProvider(const std::string& text, const std::vector<std::string>& buttons);

// Runs `work` and returns its result. Called on the thread of the
// application's widgets, `work` runs on a thread of its own meanwhile and
// the caller's event loop goes on, without user input (clicks and keys wait
// until the call returns), with the busy cursor. Elsewhere `work` simply runs.
ULONG RunWhileAnswering(const std::function<ULONG()>& work);

// A warning from the provider, modal over the active window, with `text`.
// Shown only where widgets can be shown (the application's thread).
void ShowProviderMessage(const std::string& text);

// Watches a compose command that was still running when the send returned:
// it is reaped when it ends, and an exit with a failure status is reported
// in a provider message. Without an application it is reaped in the
// background, silently.
void WatchComposeCommand(pid_t pid);

} // namespace qsmapi

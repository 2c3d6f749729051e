// Answers of the mail provider for the Windows-profile and registry
// stand-ins of the platform layer. The platform layer loads MAPI32.so the
// way the program does (program folder first, then the library path) and
// calls these by name:
//   GetProfileInt("MAIL", "MAPI", d)  -> QsMapiProfileMailMapi(); 0 when the
//                                        library or the entry is missing
//   HKEY_CLASSES_ROOT "mailto\shell\open\command", default value
//                                     -> QsMapiMailtoCommand(buffer, size)
#pragma once

#include "MAPI.h"

extern "C" {
// 1 when the provider has a route to a mail program (a compose command or a
// sendmail-compatible program), 0 otherwise.
QS_MAPI_ENTRY UINT QsMapiProfileMailMapi(void);

// The desktop's mailto handler command: the program as a full path in
// double quotes, then its arguments, UTF-8. Copies at most size - 1 bytes
// and a terminating zero into buffer (when size > 0) and returns the length
// of the whole text without the zero; 0 when no handler is registered.
// A result >= size means the buffer was too small.
QS_MAPI_ENTRY ULONG QsMapiMailtoCommand(LPSTR buffer, ULONG size);
}

using LPQSMAPIPROFILEMAILMAPI = UINT (*)(void);
using LPQSMAPIMAILTOCOMMAND = ULONG (*)(LPSTR buffer, ULONG size);

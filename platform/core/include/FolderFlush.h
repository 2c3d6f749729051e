// Flushing a folder's names to the disk after a file in it was created or renamed.
#pragma once

#include "WinTypes.h"

// Flushes the folder that holds `path` to the disk, so that a file just renamed or created
// there keeps its name after a power loss. FALSE with GetLastError set when the disk reports
// an error; a file system that cannot flush folders counts as done.
BOOL FlushFolderOf(const char* path);

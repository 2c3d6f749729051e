// Run-time binding of the imaging library.
#include "photo/IK5Library.h"

#include "WinBase.h"

IK5EntryPoints IK5Entry;

namespace {

// Load order, which is also the order in which the libraries are freed.
const char* const kLibraryNames[] = {"IK5COM.DLL", "IK5FILE.DLL", "IK5PRINT.DLL", "IK5EFFECT.DLL"};
// These values index both kLibraryNames and g_modules, so their order must match the names above.
enum { COM, FILE_, PRINT, EFFECT, LIBRARY_COUNT };
HMODULE g_modules[LIBRARY_COUNT] = {};

template <typename Fn> bool Bind(HMODULE module, const char* name, Fn*& entry) {
    entry = module ? reinterpret_cast<Fn*>(GetProcAddress(module, name)) : nullptr;
    return entry != nullptr;
}

} // namespace

BOOL LoadIK5Library() {
    // Drops modules from an earlier load, whose handles the loop would otherwise overwrite without
    // freeing them.
    FreeIK5Library();
    bool all = true;
    for (int i = 0; i < LIBRARY_COUNT; ++i) {
        g_modules[i] = LoadLibrary(kLibraryNames[i]);
        all = g_modules[i] != nullptr && all;
    }
// Bind stands left of && so that it still runs after a failure; otherwise later entry points would
// stay null.
#define IK5_BIND(name, library) all = Bind(g_modules[library], "IK5" #name, IK5Entry.name) && all;
    IK5_ENTRY_POINTS(IK5_BIND)
#undef IK5_BIND
    return all ? TRUE : FALSE;
}

void FreeIK5Library() {
    // Pointers go null before their modules unload, so IK5Caller finds no stale address.
    IK5Entry = IK5EntryPoints{};
    for (HMODULE& module : g_modules) {
        if (module)
            FreeLibrary(module);
        module = nullptr;
    }
}

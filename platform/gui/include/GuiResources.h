// The program's resources as C++ tables: the string table, menus, accelerator
// tables, tool bar resources, icons, bitmaps and dialog templates, each under
// its resource number. The program registers them once at start-up; the layer's
// LoadString, LoadMenu, LoadAccelerators, LoadIcon, LoadBitmap, CreateDialogParam
// and DialogBoxParam then find them by number (MAKEINTRESOURCE) as on Windows.
// Tables are referenced, not copied: they must live as long as the program.
#pragma once

#include "WinUser.h"

struct STRINGRESOURCE {
    UINT id;
    LPCSTR text;
};

// One item of a menu resource, in the order of the binary form: a pop-up item
// (MF_POPUP) is followed by its items; MF_END marks the last item of each level.
// Separators have MF_SEPARATOR and no text. Flags may add MF_GRAYED, MF_CHECKED.
struct MENURESOURCEITEM {
    UINT flags;
    UINT id;
    LPCSTR text; // "&" marks the mnemonic, "\t" starts the accelerator text
};

// A tool bar: the image strip (a bitmap resource with one image of
// width x height per button) and the command of each button, 0 for a separator.
struct TOOLBARRESOURCE {
    WORD width;
    WORD height;
    UINT bitmapId;
    const WORD* items;
    UINT itemCount;
};

// Images (icons and bitmaps) in a file format the layer reads (PNG or BMP bytes).
struct IMAGERESOURCE {
    const BYTE* data;
    size_t size;
};

void RegisterStringTable(const STRINGRESOURCE* strings, UINT count);
void RegisterMenuResource(UINT id, const MENURESOURCEITEM* items, UINT count);
void RegisterAcceleratorResource(UINT id, const ACCEL* entries, UINT count);
void RegisterToolBarResource(UINT id, const TOOLBARRESOURCE* toolBar);
void RegisterIconResource(UINT id, const IMAGERESOURCE* image);
void RegisterBitmapResource(UINT id, const IMAGERESOURCE* image);
// Icons and bitmaps drawn at run time (for example with GDI) register as handles;
// the layer keeps them.
void RegisterIconHandle(UINT id, HICON icon);
void RegisterBitmapHandle(UINT id, HBITMAP bitmap);
void RegisterDialogResource(UINT id, const DLGTEMPLATE* dialog);

// Look-ups; null when there is no such resource.
LPCSTR FindStringResource(UINT id);
const TOOLBARRESOURCE* FindToolBarResource(UINT id);
const DLGTEMPLATE* FindDialogResource(UINT id);

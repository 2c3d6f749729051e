// The program's resources, registered as C++ tables and found by number.
#include <QImage>

#include "GdiInternal.h"

namespace gui {
namespace {

// Keeps the program's resources under their numbers and turns them into menus, images and text on
// request. The Register calls fill one shared Store and the Find and Load calls read it, so a
// resource must be registered before it is asked for. Strings, menu items and accelerators are
// copied in, while toolbars, images and dialog templates stay as pointers whose targets must
// remain alive. An icon or bitmap can come from a ready handle or an encoded image, and the handle
// is looked up first.
struct Store {
    std::map<UINT, std::string> strings;
    std::map<UINT, std::vector<MENURESOURCEITEM>> menus;
    std::map<UINT, std::vector<ACCEL>> accelerators;
    std::map<UINT, const TOOLBARRESOURCE*> toolBars;
    std::map<UINT, const IMAGERESOURCE*> iconImages;
    std::map<UINT, const IMAGERESOURCE*> bitmapImages;
    std::map<UINT, HICON> icons;
    std::map<UINT, HBITMAP> bitmaps;
    std::map<UINT, const DLGTEMPLATE*> dialogs;
};

// A function-local static is built on first use, so registration also works from static
// initializers in other source files, whatever order those run in.
Store& R() {
    static Store s;
    return s;
}

// A null image, missing data or bytes that Qt cannot decode all give a null QImage, which the
// callers test with isNull().
QImage Decode(const IMAGERESOURCE* image) {
    QImage img;
    if (image && image->data)
        img.loadFromData(image->data, static_cast<int>(image->size));
    return img;
}

} // namespace

// Builds a menu from the items of a resource, starting at `pos`; returns the
// position after the level.
size_t BuildMenu(HMENU menu, const std::vector<MENURESOURCEITEM>& items, size_t pos) {
    while (pos < items.size()) {
        const MENURESOURCEITEM& it = items[pos++];
        // MF_END only marks the last item of a level in the table, so it is removed before the
        // flags reach AppendMenu.
        UINT flags = it.flags & ~static_cast<UINT>(MF_END);
        if (flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            // The items of a popup directly follow it, so the recursive call consumes them and
            // returns where this level goes on. For File (popup), Open, Exit (MF_END), Help
            // (MF_END), the inner call starts at 1 and returns 3, and Help is then added to the
            // outer menu.
            pos = BuildMenu(sub, items, pos);
            AppendMenu(menu, flags, reinterpret_cast<UINT_PTR>(sub), it.text);
        } else if (flags & MF_SEPARATOR) {
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenu(menu, flags, it.id, it.text);
        }
        // This tests the item read at the top of the loop, so a popup with MF_END ends its own
        // level only after its submenu has been built.
        if (it.flags & MF_END)
            break;
    }
    return pos;
}

} // namespace gui

using namespace gui;

void RegisterStringTable(const STRINGRESOURCE* strings, UINT count) {
    for (UINT i = 0; i < count; ++i)
        R().strings[strings[i].id] = strings[i].text ? strings[i].text : "";
}

void RegisterMenuResource(UINT id, const MENURESOURCEITEM* items, UINT count) {
    R().menus[id] = std::vector<MENURESOURCEITEM>(items, items + count);
}

void RegisterAcceleratorResource(UINT id, const ACCEL* entries, UINT count) {
    R().accelerators[id] = std::vector<ACCEL>(entries, entries + count);
}

void RegisterToolBarResource(UINT id, const TOOLBARRESOURCE* toolBar) {
    R().toolBars[id] = toolBar;
}
void RegisterIconResource(UINT id, const IMAGERESOURCE* image) {
    R().iconImages[id] = image;
}
void RegisterBitmapResource(UINT id, const IMAGERESOURCE* image) {
    R().bitmapImages[id] = image;
}
void RegisterIconHandle(UINT id, HICON icon) {
    R().icons[id] = icon;
}
void RegisterBitmapHandle(UINT id, HBITMAP bitmap) {
    R().bitmaps[id] = bitmap;
}
void RegisterDialogResource(UINT id, const DLGTEMPLATE* dialog) {
    R().dialogs[id] = dialog;
}

// The pointer refers to the stored string and holds until the same id is registered again. Null
// means the id is unknown, whereas a string registered with null text is found as empty.
LPCSTR FindStringResource(UINT id) {
    auto it = R().strings.find(id);
    return it == R().strings.end() ? nullptr : it->second.c_str();
}

const TOOLBARRESOURCE* FindToolBarResource(UINT id) {
    auto it = R().toolBars.find(id);
    return it == R().toolBars.end() ? nullptr : it->second;
}

const DLGTEMPLATE* FindDialogResource(UINT id) {
    auto it = R().dialogs.find(id);
    return it == R().dialogs.end() ? nullptr : it->second;
}

// A decoded icon is kept in the handle table, so later calls return the same handle without
// decoding again. A failed decode is not remembered and is tried again on the next call.
HICON FindIconResource(UINT id) {
    auto it = R().icons.find(id);
    if (it != R().icons.end())
        return it->second;
    auto img = R().iconImages.find(id);
    if (img == R().iconImages.end())
        return nullptr;
    QImage decoded = Decode(img->second);
    if (decoded.isNull())
        return nullptr;
    HICON icon = NewIcon(decoded);
    R().icons[id] = icon; // icons from resources are shared, as LoadIcon's are
    return icon;
}

HBITMAP FindBitmapResource(UINT id) {
    // Every LoadBitmap gives a new bitmap the caller deletes.
    auto it = R().bitmaps.find(id);
    if (it != R().bitmaps.end()) {
        QImage* img = BitmapImage(it->second);
        return img ? NewBitmap(*img) : nullptr;
    }
    auto img = R().bitmapImages.find(id);
    if (img == R().bitmapImages.end())
        return nullptr;
    QImage decoded = Decode(img->second);
    if (decoded.isNull())
        return nullptr;
    // Transparent parts of a PNG become the light grey Windows bitmaps use.
    QImage flat(decoded.size(), QImage::Format_RGB32);
    flat.fill(QColor(192, 192, 192));
    QPainter p(&flat);
    p.drawImage(0, 0, decoded);
    // Painting has to end before the image is handed on, because the painter is still attached to
    // it until then.
    p.end();
    return NewBitmap(flat);
}

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int maxCount) {
    LPCSTR s = FindStringResource(id);
    if (!s) {
        if (buffer && maxCount > 0)
            buffer[0] = '\0';
        return 0;
    }
    return CopyOut(s, buffer, maxCount);
}

// The name must be a number packed into the pointer; a real string name gives null. Each
// successful call builds a separate menu.
HMENU LoadMenu(HINSTANCE, LPCSTR name) {
    if (!IS_INTRESOURCE(name))
        return nullptr;
    auto it = R().menus.find(static_cast<UINT>(reinterpret_cast<UINT_PTR>(name)));
    if (it == R().menus.end())
        return nullptr;
    HMENU menu = CreateMenu();
    BuildMenu(menu, it->second, 0);
    return menu;
}

HACCEL LoadAccelerators(HINSTANCE, LPCSTR name) {
    if (!IS_INTRESOURCE(name))
        return nullptr;
    auto it = R().accelerators.find(static_cast<UINT>(reinterpret_cast<UINT_PTR>(name)));
    if (it == R().accelerators.end())
        return nullptr;
    return CreateAcceleratorTable(it->second.data(), static_cast<int>(it->second.size()));
}

// Menus: menu handles with their items, the menu bar of a top-level window and
// pop-up menus tracked in the layer's own modal loop, reporting to the owner
// window with WM_INITMENUPOPUP, WM_MENUSELECT and WM_COMMAND; and accelerator
// tables.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include "GuiInternal.h"

namespace gui {
namespace {

// One entry of a menu. With MF_POPUP in flags, sub holds the sub-menu and id stays 0; otherwise id
// is the command and sub is null. The flags also carry the check, grey and default state, which
// the toolkit menus merely copy.
struct MenuItem {
    UINT flags;
    UINT_PTR id;
    HMENU sub;
    std::string text;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
    UINT defaultItem = static_cast<UINT>(-1);
};

// Owns the menus. Each sits behind a unique_ptr, so a Menu pointer from M stays valid while other
// menus are added or erased. A MenuItem pointer is weaker: inserting into or erasing from its
// menu's vector can invalidate it.
std::unordered_map<HMENU, std::unique_ptr<Menu>>& Menus() {
    static std::unordered_map<HMENU, std::unique_ptr<Menu>> menus;
    return menus;
}

// Returns null for a handle that is not, or no longer, in the table; callers use that as their
// validity check.
Menu* M(HMENU h) {
    auto it = Menus().find(h);
    return it == Menus().end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup) {
    HMENU h = reinterpret_cast<HMENU>(NewHandleValue());
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    Menus()[h] = std::move(m);
    return h;
}

// Finds an item by command (searching sub-menus) or by position.
MenuItem* FindItem(HMENU menu, UINT item, UINT flags, HMENU* owner = nullptr,
                   int* index = nullptr) {
    Menu* m = M(menu);
    if (!m)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return nullptr;
        if (owner)
            *owner = menu;
        if (index)
            *index = static_cast<int>(item);
        return &m->items[item];
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
            if (owner)
                *owner = menu;
            if (index)
                *index = static_cast<int>(i);
            return &it;
        }
        if (it.flags & MF_POPUP)
            if (MenuItem* found = FindItem(it.sub, item, flags, owner, index))
                return found;
    }
    return nullptr;
}

// MF_BYPOSITION and MF_END describe the call or the resource, not the item, and are dropped before
// the flags are stored. For bitmap and owner-drawn items the text argument is not a string and
// must not be read as one; for those, for separators and for null the text stays empty.
MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    MenuItem it{flags & ~static_cast<UINT>(MF_BYPOSITION | MF_END), 0, nullptr, {}};
    if (flags & MF_POPUP)
        it.sub = reinterpret_cast<HMENU>(idOrPopup);
    else
        it.id = idOrPopup;
    if (text && !(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)))
        it.text = text;
    return it;
}

// The command part of a menu item's state, as Windows' MF_ flags.
UINT StateOf(const MenuItem& it) {
    return it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR |
                       MF_MENUBARBREAK | MF_MENUBREAK | MF_DEFAULT);
}

// Result of one TrackPopupMenuEx call, shared with the signal handlers of its menus. A chosen
// value of 0 means that nothing was picked; done ends the modal loop.
struct Tracking {
    HWND owner = nullptr;
    UINT_PTR chosen = 0;
    bool done = false;
};

// Fills a toolkit menu from a menu handle; the owner hears about selection
// and choice.
void Fill(QMenu* qm, HMENU menu, HWND owner, Tracking* tracking) {
    qm->clear();
    Menu* m = M(menu);
    if (!m)
        return;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (it.flags & MF_SEPARATOR) {
            qm->addSeparator();
            continue;
        }
        QString text = ToQt(it.text.c_str());
        if (it.flags & MF_POPUP) {
            QMenu* sub = qm->addMenu(text);
            HMENU subHandle = it.sub;
            int pos = static_cast<int>(i);
            // The handle is captured rather than the item, because the item vector may have
            // changed by the time the sub-menu opens.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, subHandle, owner, tracking, pos] {
                SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(subHandle),
                            MAKELPARAM(static_cast<WORD>(pos), FALSE));
                Fill(sub, subHandle, owner, tracking);
            });
            sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            // Sub-menu entries have no command, so WM_MENUSELECT carries their position with
            // MF_POPUP; plain items send their id.
            QObject::connect(sub->menuAction(), &QAction::hovered, sub, [owner, pos, menu] {
                SendMessage(owner, WM_MENUSELECT,
                            MAKEWPARAM(static_cast<WORD>(pos), MF_POPUP | MF_HILITE),
                            reinterpret_cast<LPARAM>(menu));
            });
            continue;
        }
        QAction* a = qm->addAction(text);
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        // A click toggles the checkable action but leaves MF_CHECKED in the item alone, so the
        // next fill shows the item's state again until the application calls CheckMenuItem.
        if (it.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        // Copied out of the item because the handlers run later, when the reference may no longer
        // be valid.
        UINT_PTR id = it.id;
        UINT state = StateOf(it);
        QObject::connect(a, &QAction::hovered, a, [owner, id, state, menu] {
            SendMessage(owner, WM_MENUSELECT,
                        MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(state | MF_HILITE)),
                        reinterpret_cast<LPARAM>(menu));
        });
        QObject::connect(a, &QAction::triggered, a, [owner, id, tracking] {
            if (tracking) {
                tracking->chosen = id;
                tracking->done = true;
            } else {
                // Posting instead of sending lets the toolkit finish with the click first: a
                // command handler that rebuilds the menu would otherwise delete this action while
                // it is still emitting.
                PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
            }
        });
    }
}

} // namespace

// Makes the bar match w->menu: removes it when there is no menu, otherwise creates it once, then
// empties and refills it on later calls. The bar is found again by its object name, so that name
// must stay the same in both places. Only the top level is built here; sub-menus are filled when
// they open.
void AttachMenuBar(Window* w) {
    if (!w->frame)
        return;
    auto* bar = w->frame->findChild<QMenuBar*>("qs_menubar", Qt::FindDirectChildrenOnly);
    if (!w->menu) {
        delete bar;
        LayoutFrame(w);
        return;
    }
    if (!bar) {
        bar = new QMenuBar(w->frame);
        bar->setObjectName("qs_menubar");
        // Keeps the bar a widget inside the frame, even on desktops that would show it in a global
        // menu bar.
        bar->setNativeMenuBar(false);
        bar->setProperty("qs_hittest", HTMENU);
        bar->setProperty("qs_hwnd", QVariant::fromValue(reinterpret_cast<quintptr>(w->handle)));
        InstallControlFilter(bar);
        bar->show();
    }
    bar->clear();
    HWND owner = w->handle;
    HMENU menu = w->menu;
    Menu* m = M(menu);
    if (!m)
        return;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        QString text = ToQt(it.text.c_str());
        if (it.flags & MF_POPUP) {
            QMenu* sub = bar->addMenu(text);
            HMENU subHandle = it.sub;
            int pos = static_cast<int>(i);
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, subHandle, owner, pos] {
                // WM_INITMENU comes before WM_INITMENUPOPUP, and both before Fill, so the owner
                // can update items in either handler and see the result in this opening.
                SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(owner)), 0);
                SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(subHandle),
                            MAKELPARAM(static_cast<WORD>(pos), FALSE));
                Fill(sub, subHandle, owner, nullptr);
            });
            QObject::connect(sub, &QMenu::aboutToHide, sub, [owner] {
                // A flags word of 0xFFFF with a null menu is the Windows signal that the menu has
                // closed.
                SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
            });
        } else if (!(it.flags & MF_SEPARATOR)) {
            QAction* a = bar->addAction(text);
            UINT_PTR id = it.id;
            QObject::connect(a, &QAction::triggered, a, [owner, id] {
                PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
            });
        }
    }
    LayoutFrame(w);
}

// Used by the layer's tests and tools: the menu currently tracked, if any.
bool MenuBarHasFocus() {
    return QApplication::activePopupWidget() != nullptr;
}

size_t BuildMenu(HMENU menu, const std::vector<MENURESOURCEITEM>& items, size_t pos);

} // namespace gui

using namespace gui;

HMENU CreateMenu() {
    return NewMenu(false);
}
HMENU CreatePopupMenu() {
    return NewMenu(true);
}

// Destroys the sub-menus first, so a menu owns what was attached to it with MF_POPUP. A sub-menu
// that should survive must be detached with RemoveMenu beforehand. Returns FALSE for an unknown
// handle.
BOOL DestroyMenu(HMENU menu) {
    Menu* m = M(menu);
    if (!m)
        return FALSE;
    for (MenuItem& it : m->items)
        if (it.flags & MF_POPUP)
            DestroyMenu(it.sub);
    Menus().erase(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    return M(menu) ? TRUE : FALSE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    Menu* m = M(menu);
    if (!m)
        return FALSE;
    m->items.push_back(MakeItem(flags, idOrPopup, text));
    return TRUE;
}

// Inserts before the item found. With three items, position 1 puts the new one at index 1, while
// position 9 or -1 appends it at index 3. By command the target may lie in a sub-menu, and the
// item then goes into that sub-menu; if the command is not found, it is appended to the menu
// given.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    Menu* m = M(menu);
    if (!m)
        return FALSE;
    size_t at = m->items.size();
    if (flags & MF_BYPOSITION) {
        if (position < m->items.size())
            at = position;
    } else {
        HMENU owner = nullptr;
        int index = 0;
        if (FindItem(menu, position, MF_BYCOMMAND, &owner, &index)) {
            m = M(owner);
            at = static_cast<size_t>(index);
        }
    }
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at),
                    MakeItem(flags, idOrPopup, text));
    return TRUE;
}

// Replaces the whole item, state included: a check or grey flag that is not passed again is lost.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    MenuItem* it = FindItem(menu, position, flags);
    if (!it)
        return FALSE;
    *it = MakeItem(flags, idOrPopup, text);
    return TRUE;
}

// Detaches the item only; a sub-menu it refers to stays in the table and can be attached
// elsewhere. DeleteMenu is the call that destroys it as well.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    HMENU owner = nullptr;
    int index = 0;
    if (!FindItem(menu, position, flags, &owner, &index))
        return FALSE;
    Menu* m = M(owner);
    m->items.erase(m->items.begin() + index);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    MenuItem* it = FindItem(menu, position, flags);
    if (!it)
        return FALSE;
    // Only a lookup by position can return a sub-menu entry, so the second lookup in RemoveMenu
    // goes straight to the same index and does not follow the handle destroyed here.
    if (it->flags & MF_POPUP)
        DestroyMenu(it->sub);
    return RemoveMenu(menu, position, flags);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = FindItem(menu, item, flags);
    if (!it)
        return static_cast<DWORD>(-1);
    DWORD old = it->flags & MF_CHECKED;
    // MF_UNCHECKED is zero, so leaving MF_CHECKED out of flags clears the mark. The return value
    // is the state before the call, or -1 if there is no such item.
    it->flags = (it->flags & ~static_cast<UINT>(MF_CHECKED)) | (flags & MF_CHECKED);
    return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = FindItem(menu, item, flags);
    if (!it)
        return -1;
    // Returns the previous grey and disabled bits, 0 for an item that was enabled and -1 for one
    // not found. MF_ENABLED is zero, so passing it clears both bits.
    BOOL old = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
    it->flags = (it->flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) |
                (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

// Both ends are included. With first 10, last 12 and check 11, item 11 gets the mark and 10 and 12
// lose theirs; numbers without an item are skipped.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    for (UINT i = first; i <= last; ++i)
        CheckMenuItem(menu, i, (flags & MF_BYPOSITION) | (i == check ? MF_CHECKED : MF_UNCHECKED));
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = M(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

// Sub-menu entries and positions out of range give -1, separators 0.
UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = M(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    if (it.flags & MF_POPUP)
        return static_cast<UINT>(-1);
    return (it.flags & MF_SEPARATOR) ? 0 : static_cast<UINT>(it.id);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = FindItem(menu, item, flags);
    if (!it)
        return static_cast<UINT>(-1);
    UINT s = StateOf(*it);
    // For a sub-menu the item count goes above the low byte: three items add 0x300 to the state
    // flags.
    if (it->flags & MF_POPUP)
        s |= static_cast<UINT>(GetMenuItemCount(it->sub)) << 8;
    return s;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags) {
    MenuItem* it = FindItem(menu, item, flags);
    if (!it)
        return 0;
    // A null buffer asks for the length in bytes, without the terminator.
    if (!buffer)
        return static_cast<int>(it->text.size());
    return CopyOut(it->text, buffer, maxCount);
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = M(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return nullptr;
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    return (it.flags & MF_POPUP) ? it.sub : nullptr;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
    Menu* m = M(menu);
    if (!m)
        return FALSE;
    for (MenuItem& it : m->items)
        it.flags &= ~static_cast<UINT>(MF_DEFAULT);
    // An item that is not found, such as -1, simply leaves the menu without a default.
    if (MenuItem* it = FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND))
        it->flags |= MF_DEFAULT;
    return TRUE;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = W(hwnd);
    if (!w || w->IsChild())
        return FALSE;
    // The previous menu is neither destroyed nor changed; its handle stays valid and remains the
    // caller's to destroy.
    w->menu = menu;
    AttachMenuBar(w);
    SendGeometryMessages(w);
    RECT rc{};
    // A bar that appears or goes changes the room left for the client area, so the size is read
    // after the bar has been attached and reported in WM_SIZE.
    GetClientRect(hwnd, &rc);
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(rc.right), static_cast<WORD>(rc.bottom)));
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    Window* w = W(hwnd);
    return w && !w->IsChild() ? w->menu : nullptr;
}

// The top-level items are copied into the bar, so changes to them show only once it is rebuilt,
// here or through SetMenu. Sub-menus need no such call, as they are refilled on opening.
BOOL DrawMenuBar(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    AttachMenuBar(w);
    return TRUE;
}

HMENU GetSystemMenu(HWND, BOOL) {
    return nullptr;
}

// Shows the menu and does not return until it closes. The owner gets WM_ENTERMENULOOP and
// WM_INITMENUPOPUP before the items are read, so it can still adjust them. The Tracking object is
// declared before the QMenu and therefore destroyed after it, which the handlers set up by Fill
// require.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS*) {
    if (!M(menu) || !W(owner))
        return FALSE;
    EnsureApplication();
    Tracking tracking;
    tracking.owner = owner;
    SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
    SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    QMenu qm;
    Fill(&qm, menu, owner, &tracking);
    // The modal loop waits for a message: closing the menu must wake it, or
    // the choice would wait for the next mouse move.
    QObject::connect(&qm, &QMenu::aboutToHide, &qm, [&tracking] {
        tracking.done = true;
        PostMessage(nullptr, WM_NULL, 0, 0);
    });
    QSize size = qm.sizeHint();
    QPoint at(x, y);
    // The point given is the top left corner unless a flag moves it. For x = 300 and a menu 120
    // wide, TPM_RIGHTALIGN starts it at 180 and TPM_CENTERALIGN at 240.
    if (flags & TPM_RIGHTALIGN)
        at.rx() -= size.width();
    else if (flags & TPM_CENTERALIGN)
        at.rx() -= size.width() / 2;
    if (flags & TPM_BOTTOMALIGN)
        at.ry() -= size.height();
    else if (flags & TPM_VCENTERALIGN)
        at.ry() -= size.height() / 2;
    qm.popup(at);
    RunModalLoop([&tracking] { return tracking.done; }, MSGF_MENU, nullptr);
    qm.hide();
    // Message handlers run inside the loop and may have destroyed the owner, so the handle is
    // looked up again before each use.
    if (W(owner)) {
        SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
    }
    // With TPM_RETURNCMD the id is the result, 0 if the menu was dismissed, and no WM_COMMAND is
    // posted.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(tracking.chosen);
    if (tracking.chosen && !(flags & TPM_NONOTIFY) && W(owner))
        PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(tracking.chosen), 0), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, LPCRECT) {
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

// Closing the popup fires its aboutToHide, and for a tracked menu that ends the loop in
// TrackPopupMenuEx.
BOOL EndMenu() {
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    return TRUE;
}

// ----- accelerators ------------------------------------------------------------

namespace {
std::unordered_map<HACCEL, std::vector<ACCEL>>& Accels() {
    static std::unordered_map<HACCEL, std::vector<ACCEL>> tables;
    return tables;
}
} // namespace

// The entries are copied, so the caller may free or reuse its array afterwards.
HACCEL CreateAcceleratorTable(LPACCEL entries, int count) {
    if (!entries || count <= 0)
        return nullptr;
    HACCEL h = reinterpret_cast<HACCEL>(NewHandleValue());
    Accels()[h] = std::vector<ACCEL>(entries, entries + count);
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    return Accels().erase(table) ? TRUE : FALSE;
}

// Null entries asks for the table size. Otherwise at most count entries are copied: 3 from a table
// of 5 when count is 3.
int CopyAcceleratorTable(HACCEL table, LPACCEL entries, int count) {
    auto it = Accels().find(table);
    if (it == Accels().end())
        return 0;
    if (!entries)
        return static_cast<int>(it->second.size());
    int n = std::min(count, static_cast<int>(it->second.size()));
    std::copy(it->second.begin(), it->second.begin() + n, entries);
    return n;
}

// Returns 1 once an entry has matched and its command has been sent, whatever the window does with
// it; a message loop should then not translate or dispatch the message itself. The first matching
// entry wins.
int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg) {
    auto it = Accels().find(table);
    if (it == Accels().end() || !msg || !W(hwnd))
        return 0;
    bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool charMsg = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !charMsg)
        return 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0,
         alt = GetKeyState(VK_MENU) < 0;
    for (const ACCEL& a : it->second) {
        if (a.fVirt & FVIRTKEY) {
            if (!keyDown || a.key != msg->wParam)
                continue;
            // Modifiers must match exactly, so an entry for Ctrl+S does not fire on Ctrl+Shift+S.
            if (((a.fVirt & FCONTROL) != 0) != ctrl || ((a.fVirt & FSHIFT) != 0) != shift ||
                ((a.fVirt & FALT) != 0) != alt)
                continue;
        } else {
            // Character entries compare only Alt, since Shift and Ctrl have already shaped the
            // character. They need the WM_CHAR that TranslateMessage makes from a key press.
            if (!charMsg || a.key != msg->wParam || ((a.fVirt & FALT) != 0) != alt)
                continue;
        }
        // The 1 in the high word marks the command as coming from an accelerator; menu choices
        // send 0.
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

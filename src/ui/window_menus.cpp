// The window's menus following the menu model (see window_menus.h).
#include "ui/window_menus.h"

#include <vector>

#include "menus/menu_items.h"
#include "menus/menu_model.h"
#include "platform/window_system.h"
#include "runtime/messages.h"

namespace {

// Shows the model's present state of one change on both menus. Showing the
// present state rather than the change's own value keeps the menus right even
// when changes posted from another thread arrive after later ones made here.
// Window thread.
void ShowModelState(MenuChangeKind kind, int32_t id) {
    switch (kind) {
    case MenuChangeKind::Check:
        WsSetMenuItem(id, WsMenuAttribute::Checked, MenuItemChecked(id));
        break;
    case MenuChangeKind::Enable:
        WsSetMenuItem(id, WsMenuAttribute::Enabled, MenuItemEnabled(id));
        break;
    case MenuChangeKind::MenuBar:
        WsShowMenuBar(MenuBarShown());
        break;
    }
}

// The model's observer, on the thread that made the change.
void Observe(const MenuChange &change) {
    if (WsOnWindowThread()) {
        ShowModelState(change.kind, change.id);
        return;
    }
    WsPostMessage(UM_MENUCHANGE, static_cast<intptr_t>(change.kind), change.id);
}

} // namespace

int CreateWindowMenus() {
    std::vector<WsMenuEntry> entries;
    for (const MenuEntry &entry : MenuTable())
        entries.push_back(
            {entry.id, entry.parent, entry.kind == MenuEntryKind::Submenu, entry.text});
    std::vector<WsAccelerator> accelerators;
    for (const MenuAccelerator &accelerator : MenuAccelerators())
        accelerators.push_back({accelerator.keys, accelerator.command});
    const WsMenuSpec spec{entries.data(), static_cast<int32_t>(entries.size()), accelerators.data(),
                          static_cast<int32_t>(accelerators.size()), kRightAlignedMenuId};
    if (int rc = WsCreateMenus(spec); rc != 0) return rc < 0 ? rc : -1;
    // Fresh menus are all enabled and unchecked with the bar shown: show
    // what the model holds otherwise.
    for (const WsMenuEntry &entry : entries) {
        if (MenuItemChecked(entry.id)) WsSetMenuItem(entry.id, WsMenuAttribute::Checked, true);
        if (!MenuItemEnabled(entry.id)) WsSetMenuItem(entry.id, WsMenuAttribute::Enabled, false);
    }
    if (!MenuBarShown()) WsShowMenuBar(false);
    SetMenuObserver(Observe);
    return 0;
}

void OnMenuChange(intptr_t kind, intptr_t id) {
    if (kind < 0 || kind > static_cast<intptr_t>(MenuChangeKind::MenuBar)) return;
    ShowModelState(static_cast<MenuChangeKind>(kind), static_cast<int32_t>(id));
}

void DetachWindowMenus() {
    SetMenuObserver(nullptr);
}

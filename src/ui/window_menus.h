// The window's two menus (the menu bar and the pop-up copy) kept in line with
// the menu model: built once from the menu table through the window-system
// layer, then changed by the model's observer. A change made on the window
// thread reaches both menus at once; one made on another thread (SET on the
// command thread) is posted to the window thread as UM_MENUCHANGE and shown
// there, so no other thread ever touches the menus and none waits for the
// window thread.
#pragma once

#include <cstdint>

// Builds both menus and the accelerators from the menu table, shows the
// model's present check and enable state and menu bar on them, and installs
// the observer. Window thread (or start-up, before the loop runs). Returns 0,
// or the layer's negative result when the menus cannot be built (the
// observer is not installed then).
int CreateWindowMenus();

// UM_MENUCHANGE: shows on both menus the model's present state of what
// changed (kind, id). Window thread.
void OnMenuChange(intptr_t kind, intptr_t id);

// Removes the observer (tests, shutdown).
void DetachWindowMenus();

// The dialog view over real GTK 3 widgets (dialogs/dialog_view.h): each
// dialog's control table becomes a toplevel window holding a GtkFixed on
// which every control sits at its dialog-unit rectangle, converted to pels
// from the dialog font's average character width and height. User events go
// to the dialog procedures by id through DialogEvent.
//
// Threads: the window thread only (the thread that opened GTK), like every
// other use of GTK in the program.
#pragma once

#include "dialogs/dialog_view.h"

// The operations table to give SetDialogView. The frame window must exist
// (GtkCreateMainWindow) before the first dialog is created: the modal dialog
// is made transient for it.
const DialogViewOps *GtkDialogView();

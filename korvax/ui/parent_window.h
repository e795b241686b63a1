#pragma once
// The owner of the engine's modal dialogs. An export that runs a dialog first
// makes the host's window the owner (PushParentWindow), so every engine dialog
// opened meanwhile sits over the host's window, and puts the previous owner
// back afterwards (PopParentWindow). Window handles from the host are
// QWidget* or null; a pointer that is no live widget counts as absent.

class QWidget;

namespace korvax {

// The widget behind a host's window handle, or null when it is none.
QWidget* WidgetFromHandle(void* window);

// The top-level window of the given one; when it is absent or gone, that of
// the application's active window (null when there is none either).
QWidget* GetTopLevelWindow(void* window);

// What PushParentWindow gives and PopParentWindow takes back.
struct ParentWindowWrapper;

// Makes the top-level window of the handle (or of the active window) the
// owner of the engine's dialogs and remembers the owner before it. Pushes do
// not nest: a second push overwrites the remembered owner.
ParentWindowWrapper* PushParentWindow(void* window);
// Puts the remembered owner back and frees the wrapper (null: only the restore).
void PopParentWindow(ParentWindowWrapper* wrapper);

// The owner for engine dialogs: the pushed window while one is pushed and
// alive, else null (the dialog then stands on its own).
QWidget* CurrentParentWindow();

// The owner a dialog takes: the given parent, else the current parent window.
QWidget* DialogOwner(QWidget* parent);

} // namespace korvax

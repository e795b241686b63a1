#pragma once
// Button captions of the engine's dialogs in the user's language. They are set
// by hand so that the dialogs read German without Qt's translation files.

#include <string>

namespace korvax {

enum class DialogButton { Ok, Cancel, Yes, No, Help, Close };

// The caption in 1252 ("Abbrechen" or "Cancel", ...).
std::string DialogButtonText(DialogButton button);

// Loads Qt's own German texts (for the choosers Qt provides) once, on a German
// system, when the application has none yet; true when they are loaded.
bool LoadQtGermanTexts();

} // namespace korvax

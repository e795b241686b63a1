#pragma once
// The widgets of the two password dialogs (password_dialog.h). Both run
// modally over the parent (null: the current owner of the engine's dialogs).

class QWidget;

namespace korvax {

class TPassWordDialog;
class TInputDialogPWD;

// "Passwort und Kompression einstellen"; true after OK.
bool RunPasswordDialog(TPassWordDialog& rules, QWidget* parent);

// The password prompt; true after OK (the text is then the rules' Text()).
bool RunPasswordPrompt(TInputDialogPWD& rules, QWidget* parent);

} // namespace korvax

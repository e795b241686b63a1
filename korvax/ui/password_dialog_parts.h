#pragma once
// Widget parts both password dialogs are built of (password_prompt_widget.cpp).

#include <string>

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace korvax {

// An edit that shows dots only and keeps its text away from the clipboard.
QLineEdit* NewPasswordEdit(QWidget* parent, const char* name, int maxLength);
// OK and "Abbruch" at the bottom right; OK is the default button.
QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok);
// The caption, and no help button.
void PreparePasswordDialog(QDialog& dialog, const std::string& caption);

} // namespace korvax

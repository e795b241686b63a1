#pragma once
// Window text as 1252 strings and as numbers, shortening a text to a control's
// width, centring a window, and the font record the font chooser starts from.
// "Window" is any widget: an edit, label, button or editable combo box gives
// and takes its text, a text edit its plain text, a top-level window its title.

#include "korvax/base/stored_forms.h"

#include <string>

class QWidget;

namespace korvax {

void SetWindowTextStr(const std::string& text, QWidget* window);
void GetWindowTextStr(std::string& text, QWidget* window);

// The number with its decimals and the regional decimal separator.
void SetWindowNumber(long double number, int decimals, QWidget* window);
// Up to 127 characters of the window's text read as a number (a "," counts as
// the decimal point), rounded to the decimals; 0 when the text holds none.
long double GetWindowNumber(int decimals, QWidget* window);

// The text shortened to the window's width: when it does not fit, "..."
// followed by the longest tail that fits beside it (the whole text when not
// even one character does). With setText the result becomes the window's text.
std::string FitWindowText(QWidget* window, const std::string& text, bool setText);

// Moves the window, keeping its size, so that its centre lies on the centre of
// the other window, or of the screen when other is null.
void CenterWindow(QWidget* window, QWidget* other);

// Fills the record for a font of the given points ("Arial" without a face name).
void InitFontRecord(TFontRecord& record, int points, bool scalableOnly, const char* faceName);

// Vertical dots per inch of the screen (96 without one) and the rounding
// multiply-divide the font heights are computed with.
int ScreenPixelsPerInchY();
int MulDiv(int number, int numerator, int denominator);

} // namespace korvax

#pragma once
// An edit for a password: it shows dots only, and its text can be neither
// copied, cut, dragged nor pasted, so a password never passes through the
// clipboard.

class QLineEdit;

namespace korvax {

void MakePasswordEdit(QLineEdit* edit);

} // namespace korvax

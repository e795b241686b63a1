#include "korvax/ui/dialog_texts.h"

#include "korvax/base/text_helpers.h"

namespace korvax {

std::string DialogButtonText(DialogButton button)
{
    const bool german = IsGermanSystem();
    switch (button) {
    case DialogButton::Ok: return "OK";
    case DialogButton::Cancel: return german ? "Abbrechen" : "Cancel";
    case DialogButton::Yes: return german ? "Ja" : "Yes";
    case DialogButton::No: return german ? "Nein" : "No";
    case DialogButton::Help: return german ? "Hilfe" : "Help";
    case DialogButton::Close: return german ? "Schlie\xDF" "en" : "Close";
    }
    return {};
}

} // namespace korvax

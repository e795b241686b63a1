/*
 * Keeps the edits, which the widget fills, apart from the results, which change only when CmOk
 * accepts the edits. CmOk cuts and compares the two texts, checks the length, then takes password
 * and compression together; a refusal shows a message and returns false.
 */
#include "korvax/ui/password_dialog.h"

#include "korvax/base/text_helpers.h"
#include "korvax/core/database_file_format.h"
#include "korvax/core/frame.h"
#include "platform/cp1252_literal.h"
#include "platform/ui_services.h"

namespace korvax {

namespace {

void ShowError(const char* german, const char* english, void* owner)
{
    zlv::ui().messageBox(IsGermanSystem() ? german : english, Settings().applicationTitle,
                         zlv::MessageIcon::Error, zlv::MessageButtons::Ok, owner);
}

} // namespace

TPassWordDialog::TPassWordDialog(const std::string& password, bool compressed)
    : passwordEdit(password.substr(0, kMaxLength)), confirmationEdit(password.substr(0, kMaxLength)),
      compressCheck(compressed), password_(password), compressed_(compressed)
{
}

TPassWordDialog::~TPassWordDialog()
{
    WipeText(passwordEdit);
    WipeText(confirmationEdit);
    WipeText(password_);
}

bool TPassWordDialog::CmOk(void* owner)
{
    std::string text = passwordEdit.substr(0, kMaxLength);
    std::string confirmation = confirmationEdit.substr(0, kMaxLength);
    const bool equal = text == confirmation;
    WipeText(confirmation);
    if (!equal) {
        WipeText(text);
        ShowError("Paßwort und Bestätigungspaßwort stimmen nicht überein!"_cp1252,
                  "Password and confirmation password must equal!", owner);
        return false;
    }
    // Empty passes and stands for no password; 1 to 4 characters are refused, 5 to 31 taken.
    if (!text.empty() && text.size() < kMinLength) {
        WipeText(text);
        ShowError("Das Paßwort muß mindestens 5 Zeichen lang sein!"_cp1252,
                  "The password must be long at least 5 tokens!", owner);
        return false;
    }
    // Reached only after both checks, so a refused OK leaves Password() and Compressed()
    // unchanged. The old text is wiped first because a move assignment need not clear its buffer.
    compressed_ = compressCheck;
    WipeText(password_);
    password_ = std::move(text);
    return true;
}

} // namespace korvax

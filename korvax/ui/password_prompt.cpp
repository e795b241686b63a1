// The rules of the password prompt (password_dialog.h); they belong to the
// UI services, which ask for the password of an enciphered file.

#include "korvax/crypto/secure_wipe.h"
#include "korvax/ui/password_dialog.h"

namespace korvax {

TInputDialogPWD::TInputDialogPWD(std::string caption, std::string prompt, size_t bufferSize)
    : caption_(std::move(caption)), prompt_(std::move(prompt)), bufferSize_(bufferSize)
{
}

TInputDialogPWD::~TInputDialogPWD()
{
    WipeText(edit);
    WipeText(text_);
}

void TInputDialogPWD::CmOk()
{
    WipeText(text_);
    text_ = edit.substr(0, MaxLength());
}

} // namespace korvax

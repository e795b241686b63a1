#pragma once
// The two password dialogs of the engine, as rule classes without widgets:
// TPassWordDialog sets the password and the compression of a database,
// TInputDialogPWD asks for the password of an encrypted file. Their widgets
// show the password as dots only and keep it away from the clipboard.
// Texts are 1252.

#include <cstddef>
#include <string>

namespace korvax {

class TPassWordDialog {
public:
    static constexpr size_t kMaxLength = 31;
    static constexpr size_t kMinLength = 5;

    // Starts with the database's password and compression flag.
    TPassWordDialog(const std::string& password, bool compressed);
    ~TPassWordDialog();
    TPassWordDialog(const TPassWordDialog&) = delete;
    TPassWordDialog& operator=(const TPassWordDialog&) = delete;

    // What the two edits and the check box hold; the widget writes them.
    std::string passwordEdit;
    std::string confirmationEdit;
    bool compressCheck = false;

    // OK: true when the dialog closes; otherwise a message has told why.
    // The message's owner is the dialog's widget (or null).
    bool CmOk(void* owner);

    // The dialog's values: the start values until OK takes the edits.
    const std::string& Password() const { return password_; }
    bool Compressed() const { return compressed_; }

private:
    std::string password_;
    bool compressed_;
};

class TInputDialogPWD {
public:
    // The buffer's size bounds the text to size - 1 characters.
    TInputDialogPWD(std::string caption, std::string prompt, size_t bufferSize);
    ~TInputDialogPWD();
    TInputDialogPWD(const TInputDialogPWD&) = delete;
    TInputDialogPWD& operator=(const TInputDialogPWD&) = delete;

    const std::string& Caption() const { return caption_; }
    const std::string& Prompt() const { return prompt_; }
    size_t MaxLength() const { return bufferSize_ ? bufferSize_ - 1 : 0; }

    // The edit's text; the widget writes it.
    std::string edit;

    // OK: the edit's text, cut to the buffer, becomes the result.
    void CmOk();
    const std::string& Text() const { return text_; }

private:
    std::string caption_;
    std::string prompt_;
    size_t bufferSize_;
    std::string text_;
};

} // namespace korvax

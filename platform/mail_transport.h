#pragma once
// The one way mail leaves the program and the engine. When the [MAIL]
// section of the user's profile ini names an SMTP server, messages go out
// directly through libcurl: "smtps://host[:port]" (TLS from the start) or
// "smtp://host[:port]" (STARTTLS required, never plain text). The password is
// asked through the UI services once per transport and never stored.
// Otherwise the message is handed to the desktop's mail program with
// xdg-email (an argument vector, never a shell string).
//
//   [MAIL]
//   SMTPServer=smtps://mail.example.de
//   SMTPSender=buchhaltung@example.de
//   SMTPUser=buchhaltung          (empty: no login)
//   SMTPCAFile=/path/ca.pem       (optional: an extra certificate authority)
//
// Texts are 1252 bytes; paths are program paths.

#include "platform/secret_text.h"

#include <string>
#include <vector>

namespace zlv {

struct MailAttachment {
    std::string path;   // the file to send
    std::string name;   // the name the recipient sees; empty = the file's name
};

struct MailMessage {
    std::vector<std::string> to, cc, bcc;
    std::string subject;
    std::string text;
    std::vector<MailAttachment> attachments;
};

struct MailSettings {
    std::string server;
    std::string sender;
    std::string user;
    std::string caFile;
};

// The [MAIL] section of a profile ini (default: the user's win.ini).
MailSettings readMailSettings(const std::string& iniPath);
MailSettings readMailSettings();

// An address the transports accept: local@domain of plain ASCII characters,
// nothing that a mail program or a mailto handler would read as more than an
// address (no blanks, "?", "&", "<", ">", quotes or controls, no leading "-").
bool isPlainMailAddress(const std::string& address);

// The program a desktop hand-over runs ("xdg-email", looked up in PATH).
std::string desktopMailProgram();

class MailTransport {
public:
    MailTransport();
    explicit MailTransport(MailSettings settings);
    ~MailTransport();
    MailTransport(const MailTransport&) = delete;
    MailTransport& operator=(const MailTransport&) = delete;

    // SMTP configured, or the desktop's mail program found.
    bool isUsable() const;
    bool usesSmtp() const;
    const MailSettings& settings() const { return settings_; }

    // Asks for the SMTP password (when a user is set and none was given yet);
    // false when the user cancels. The desktop hand-over needs nothing.
    bool logon(void* owner);
    // Sends one message; false with a reason when it was not accepted. An
    // address that is not a plain address refuses the whole message.
    bool send(const MailMessage& message, std::string* errorText = nullptr);

private:
    bool sendSmtp(const MailMessage& message, std::string& error);
    bool sendDesktop(const MailMessage& message, std::string& error);

    MailSettings settings_;
    SecretText password_;
    bool loggedOn_ = false;
};

// The message as it goes over SMTP (headers and MIME body, CRLF lines); the
// boundary and message id are random. Tests read it back.
bool buildMimeMessage(const MailMessage& message, const std::string& sender, std::string& out, std::string& error);

} // namespace zlv

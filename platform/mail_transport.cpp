/*
 * Sends a message either over SMTP with libcurl or through the desktop's mail program, chosen by
 * usesSmtp from the settings taken at construction. send checks all recipients first, then gets
 * the password through logon if one is needed, and only then runs sendSmtp or sendDesktop. For
 * SMTP the complete message is built in memory, attachments included, and libcurl pulls it out
 * piece by piece through readUpload. The desktop route passes texts and file paths as program
 * arguments instead. The transport keeps the password and the logon state between sends, so a
 * later send does not ask again.
 */
#include "platform/mail_transport.h"

#include "platform/atomic_file.h"
#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "platform/guid.h"
#include "platform/ini_file.h"
#include "platform/regional.h"
#include "platform/text.h"
#include "platform/ui_services.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <curl/curl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace zlv {
namespace {

constexpr size_t kMaxAttachmentBytes = 64u * 1024 * 1024;

void initCurl()
{
    // call_once makes concurrent first sends wait until the global set-up is finished, which must
    // be done before a handle is created.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    // A text of blanks only has no first character to keep; past this test find_last_not_of must
    // find one too.
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

std::string base64(const std::string& bytes, bool wrap)
{
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t line = 0;
    // Three bytes form 24 bits and give four characters of 6 bits each. Missing bytes count as 0
    // and their characters become "=": the single byte "M" (0x4D) splits into 19 and 16 and gives
    // "TQ==".
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned a = static_cast<unsigned char>(bytes[i]);
        const unsigned b = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const unsigned c = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
        const unsigned v = (a << 16) | (b << 8) | c;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? table[v & 63] : '=';
        // A line is full at 76 characters, that is 57 input bytes.
        if (wrap && (line += 4) >= 76) {
            out += "\r\n";
            line = 0;
        }
    }
    // Ends a part-filled last line only, so a full one does not get a second line break. Empty
    // input gives empty output.
    if (wrap && line) out += "\r\n";
    return out;
}

bool isAscii(const std::string& s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A header text: line breaks become blanks (no header can be smuggled in),
// non-ASCII texts go as an RFC 2047 word in UTF-8.
std::string headerText(const std::string& text1252)
{
    std::string s = text1252;
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    if (isAscii(s)) return s;
    // Not wrapped, since a line break would split the encoded word. "Über" becomes
    // "=?UTF-8?B?w5xiZXI=?=".
    return "=?UTF-8?B?" + base64(utf8FromCp1252(s), false) + "?=";
}

std::string withCrlf(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Adds "\r" only where it is missing: "a\nb" becomes "a\r\nb", and a text that already has
        // CRLF stays unchanged.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

std::string randomToken()
{
    // Braces and hyphens are dropped from the GUID text, so the token can stand in a boundary and
    // a message id as it is.
    std::string g = guidText(createGuid());
    std::string out;
    for (char c : g)
        if (c != '{' && c != '}' && c != '-') out += c;
    return out;
}

std::string baseName(const std::string& path)
{
    // Both separators count, since program paths may use either. A path that ends in a separator
    // gives an empty name.
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// RFC 2231 form of a file name, so any name travels intact.
std::string filenameParameter(const std::string& name1252)
{
    const std::string utf8 = utf8FromCp1252(name1252);
    bool plain = isAscii(utf8);
    // A quote or backslash would need escaping within the quoted form, and a control character
    // could break the header line, so such names take the encoded form as well.
    for (char c : utf8)
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) plain = false;
    if (plain) return "filename=\"" + utf8 + "\"";
    std::string out = "filename*=UTF-8''";
    static const char hex[] = "0123456789ABCDEF";
    // Works on UTF-8 bytes, not characters: "Übersicht.pdf" becomes
    // "filename*=UTF-8''%C3%9Cbersicht.pdf". The unsigned type keeps c >> 4 within 0 to 15, the
    // range of the hex table.
    for (unsigned char c : utf8) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
            || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string dateHeader()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // Fixed English names, because mail dates require them whatever the user's locale is.
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Offset from UTC in minutes. The sign is printed separately and the digits come from the
    // absolute value: -12600 seconds are -210 minutes and print as "-0330".
    const long offset = tm.tm_gmtoff / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, offset < 0 ? '-' : '+',
                  std::labs(offset) / 60, std::labs(offset) % 60);
    return text;
}

bool checkRecipients(const MailMessage& message, std::string& error)
{
    size_t count = 0;
    // The limit of at least one recipient holds for the three lists together, so a message with
    // only bcc addresses passes. The first bad address ends the check.
    for (const auto* list : {&message.to, &message.cc, &message.bcc})
        for (const auto& a : *list) {
            if (!isPlainMailAddress(trim(a))) {
                error = "not a mail address: " + a;
                return false;
            }
            ++count;
        }
    if (count == 0) {
        error = "no recipient";
        return false;
    }
    return true;
}

bool readAttachment(const MailAttachment& a, std::string& bytes, std::string& error)
{
    const std::string path = resolveFileName(fileSystemName(toInternalPath(a.path)));
    struct stat st {};
    // Follows links but accepts regular files only, so a folder or a pipe is refused before
    // anything tries to read it.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "attachment not found: " + a.path;
        return false;
    }
    // The size is tested before reading, so that an oversized file is not loaded into memory
    // first.
    if (static_cast<size_t>(st.st_size) > kMaxAttachmentBytes || !readWholeFile(path, bytes)) {
        error = "attachment cannot be read: " + a.path;
        return false;
    }
    // Tested again on the bytes read, as the file may have grown since stat.
    if (bytes.size() > kMaxAttachmentBytes) {
        error = "attachment cannot be read: " + a.path;
        return false;
    }
    return true;
}

// Read position of one transfer. The text is not owned and must stay unchanged until the transfer
// ends.
struct Upload {
    const std::string* data;
    size_t done = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* u = static_cast<Upload*>(user);
    // Hands out at most what libcurl's buffer holds. With 40000 bytes and a buffer of 16384 the
    // calls return 16384, 16384, 7232 and then 0, which tells libcurl that the upload is complete.
    const size_t n = std::min(size * count, u->data->size() - u->done);
    std::memcpy(buffer, u->data->data() + u->done, n);
    u->done += n;
    return n;
}

bool executableInPath(const std::string& name, std::string& found)
{
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // end is the list's size for the last entry, so start then passes it and the loop stops.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        const std::string folder = list.substr(start, end - start);
        // Empty and relative entries would depend on the current folder, so only absolute ones are
        // searched.
        if (!folder.empty() && folder[0] == '/') {
            const std::string candidate = folder + "/" + name;
            struct stat st {};
            // Folders usually have the execute bit too, hence the test for a regular file beside
            // access.
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
                found = candidate;
                return true;
            }
        }
        start = end + 1;
    }
    return false;
}

} // namespace

MailSettings readMailSettings(const std::string& iniPath)
{
    // A missing key leaves its field empty, and the empty field selects the behaviour later: no
    // server means the desktop route, no user means no login.
    MailSettings s;
    s.server = trim(readProfileString(iniPath, "MAIL", "SMTPServer", {}));
    s.sender = trim(readProfileString(iniPath, "MAIL", "SMTPSender", {}));
    s.user = trim(readProfileString(iniPath, "MAIL", "SMTPUser", {}));
    s.caFile = trim(readProfileString(iniPath, "MAIL", "SMTPCAFile", {}));
    return s;
}

MailSettings readMailSettings() { return readMailSettings(userProfileIniPath()); }

bool isPlainMailAddress(const std::string& address)
{
    const size_t at = address.find('@');
    // Both sides of the "@" must have at least one character, and the whole address at most 254.
    if (at == std::string::npos || at == 0 || at + 1 >= address.size() || address.size() > 254) return false;
    // sendDesktop passes addresses as bare arguments, where a leading "-" would be read as an
    // option.
    if (address.find('@', at + 1) != std::string::npos || address[0] == '-' || address[0] == '.') return false;
    static const char localExtra[] = ".!#$%'*+/=^_`{|}~-";
    for (size_t i = 0; i < at; ++i) {
        const char c = address[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                     || std::strchr(localExtra, c) != nullptr;
        if (!ok) return false;
    }
    const std::string domain = address.substr(at + 1);
    if (domain.front() == '.' || domain.back() == '.' || domain.front() == '-' || domain.find("..") != std::string::npos)
        return false;
    // Only ASCII letters, digits, "-" and "." pass, so a domain with umlauts must be given in its
    // "xn--" form.
    for (const char c : domain) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                     || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::string desktopMailProgram()
{
    std::string found;
    return executableInPath("xdg-email", found) ? found : std::string();
}

bool buildMimeMessage(const MailMessage& message, const std::string& sender, std::string& out, std::string& error)
{
    // All attachments are read before any text is built, and out is assigned only at the end, so a
    // failure leaves out untouched. files[i] belongs to message.attachments[i].
    std::vector<std::string> files;
    for (const auto& a : message.attachments) {
        std::string bytes;
        if (!readAttachment(a, bytes, error)) return false;
        files.push_back(std::move(bytes));
    }
    const auto addressList = [](const std::vector<std::string>& list) {
        std::string s;
        for (const auto& a : list) s += (s.empty() ? "" : ", ") + trim(a);
        return s;
    };
    std::string m;
    m += "Date: " + dateHeader() + "\r\n";
    m += "From: " + sender + "\r\n";
    // Bcc addresses get no header, since every recipient could read it; sendSmtp names them only
    // in the envelope.
    if (!message.to.empty()) m += "To: " + addressList(message.to) + "\r\n";
    if (!message.cc.empty()) m += "Cc: " + addressList(message.cc) + "\r\n";
    m += "Subject: " + headerText(message.subject) + "\r\n";
    // Takes the part behind the "@"; on the SMTP route usesSmtp has already checked that the
    // sender is a plain address.
    const std::string domain = sender.substr(sender.find('@') + 1);
    m += "Message-ID: <" + randomToken() + "@" + domain + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    // Holds its own headers, the blank line and the body, so it can follow the message headers
    // directly or serve as the first part of a multipart body. Base64 keeps the lines short and
    // free of non-ASCII bytes.
    const std::string textPart = "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                               + base64(withCrlf(utf8FromCp1252(message.text)), true);
    if (files.empty()) {
        m += textPart;
    } else {
        // Base64 has no "-" or "_", so the boundary cannot turn up inside an encoded body.
        const std::string boundary = "=_zlv_" + randomToken();
        m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
        m += "--" + boundary + "\r\n" + textPart;
        for (size_t i = 0; i < files.size(); ++i) {
            const auto& a = message.attachments[i];
            // A given name is cut to its last component too, so no folder of the sender's machine
            // reaches the recipient.
            const std::string name = a.name.empty() ? baseName(a.path) : baseName(a.name);
            m += "--" + boundary + "\r\n";
            m += "Content-Type: application/octet-stream\r\n";
            m += "Content-Disposition: attachment; " + filenameParameter(name) + "\r\n";
            m += "Content-Transfer-Encoding: base64\r\n\r\n";
            m += base64(files[i], true);
        }
        // The two trailing hyphens mark the end of the last part.
        m += "--" + boundary + "--\r\n";
    }
    out = std::move(m);
    return true;
}

MailTransport::MailTransport() : MailTransport(readMailSettings()) {}

MailTransport::MailTransport(MailSettings settings) : settings_(std::move(settings)) {}

MailTransport::~MailTransport() = default;

bool MailTransport::usesSmtp() const
{
    const std::string& s = settings_.server;
    const bool scheme = s.rfind("smtps://", 0) == 0 || s.rfind("smtp://", 0) == 0;
    return scheme && s.size() > 8 && isPlainMailAddress(settings_.sender);
}

bool MailTransport::isUsable() const { return usesSmtp() || !desktopMailProgram().empty(); }

bool MailTransport::logon(void* owner)
{
    // Without SMTP or without a user there is nothing to ask, and a second call must not prompt
    // again.
    if (!usesSmtp() || settings_.user.empty() || loggedOn_) {
        loggedOn_ = true;
        return true;
    }
    SecretText password;
    const std::string prompt = "Kennwort für "_cp1252 + settings_.user + " auf " + settings_.server + ":";
    // Cancelling leaves loggedOn_ false, so the next send asks again.
    if (!ui().askPassword(prompt, "E-Mail", password, owner)) return false;
    password_ = password;
    loggedOn_ = true;
    return true;
}

bool MailTransport::send(const MailMessage& message, std::string* errorText)
{
    std::string error;
    bool ok = false;
    // Checked before the logon, so a bad address is reported without first asking for a password.
    if (!checkRecipients(message, error)) {
        ok = false;
    } else if (usesSmtp()) {
        // The comma expression sets the reason and yields false when the prompt was cancelled. A
        // caller that wants the prompt to have an owner window calls logon itself before send.
        ok = logon(nullptr) ? sendSmtp(message, error) : (error = "no password given", false);
    } else {
        ok = sendDesktop(message, error);
    }
    if (errorText) *errorText = ok ? std::string() : error;
    return ok;
}

bool MailTransport::sendSmtp(const MailMessage& message, std::string& error)
{
    std::string mime;
    // Done before libcurl is involved, so a failing attachment leaves no handle or list to free.
    if (!buildMimeMessage(message, settings_.sender, mime, error)) return false;
    initCurl();
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "libcurl could not start";
        return false;
    }
    curl_slist* recipients = nullptr;
    // The envelope names the recipients of all three lists. libcurl copies each string into the
    // list, so the temporary text may go.
    for (const auto* list : {&message.to, &message.cc, &message.bcc})
        for (const auto& a : *list) recipients = curl_slist_append(recipients, ("<" + trim(a) + ">").c_str());
    // libcurl gets only a pointer to upload, and upload only one to mime, so both must live until
    // curl_easy_perform returns.
    Upload upload{&mime};
    const std::string from = "<" + settings_.sender + ">";
    curl_easy_setopt(curl, CURLOPT_URL, settings_.server.c_str());
    // Keeps libcurl to the mail protocols whatever the URL says.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Never a password or a message in clear text: smtp:// must STARTTLS.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!settings_.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings_.caFile.c_str());
    if (!settings_.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password_.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // Limits the whole transfer to ten minutes, the connection set-up included.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 600L);
    const CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK) error = curl_easy_strerror(rc);
    // The handle refers to this list without copying it, so it is freed only after the transfer.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return rc == CURLE_OK;
}

bool MailTransport::sendDesktop(const MailMessage& message, std::string& error)
{
    const std::string program = desktopMailProgram();
    if (program.empty()) {
        error = "no mail program";
        return false;
    }
    // The flag declares the texts as UTF-8, so subject and body are converted from 1252 below.
    std::vector<std::string> args = {"--utf8"};
    for (const auto& a : message.cc) args.insert(args.end(), {"--cc", trim(a)});
    for (const auto& a : message.bcc) args.insert(args.end(), {"--bcc", trim(a)});
    if (!message.subject.empty()) args.insert(args.end(), {"--subject", utf8FromCp1252(message.subject)});
    if (!message.text.empty()) args.insert(args.end(), {"--body", utf8FromCp1252(message.text)});
    for (const auto& a : message.attachments) {
        std::string path = resolveFileName(fileSystemName(toInternalPath(a.path)));
        struct stat st {};
        // The path must be absolute: it then cannot be mistaken for an option and does not depend
        // on the mail program's working folder.
        if (path.empty() || path[0] != '/' || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            error = "attachment not found: " + a.path;
            return false;
        }
        args.insert(args.end(), {"--attach", path});
    }
    // The To addresses are the arguments without an option name; checkRecipients has made sure
    // that none starts with "-".
    for (const auto& a : message.to) args.push_back(trim(a));
    const int rc = runProgram(program, args, true);
    if (rc != 0) {
        error = "the mail program failed";
        return false;
    }
    return true;
}

} // namespace zlv

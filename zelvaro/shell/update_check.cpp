/*
 * Turns the downloaded information text into a decision with a message and an address, and builds
 * and checks web addresses. UpdateInfoAddress makes the download address from the configured
 * server, DownloadUpdateInfo fetches the text, and DecideUpdate reads VERSION, INFO and URL from
 * it through IniTextValue. Apart from the download, the functions work only on their arguments and
 * keep no state.
 */
#include "zelvaro/shell/update_check.h"

#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "zelvaro/base/url_download.h"

#include <cmath>
#include <cstdlib>

namespace zelvaro {

namespace {

// Dropping a trailing "\r" lets files with Windows line ends parse like those with a bare "\n".
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

constexpr std::size_t kValueLimit = 2047; // the 2048-byte buffer of each value

const char* kNotLoaded = "Die Informationsdatei konnte nicht geladen werden.\nSie müssen dazu online sein."_cp1252;

} // namespace

// The first match wins, and a section that appears twice is searched in both places. For section
// "A" and name "version", the lines "[a]" and "Version = '1.81'" give 1.81.
std::optional<std::string> IniTextValue(std::string_view text, std::string_view section, std::string_view name)
{
    bool inSection = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            // A header without "]" ends the current section, so the lines after it are skipped.
            inSection = close != std::string_view::npos &&
                        zlv::equalsNoCase(Trim(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection) continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos || !zlv::equalsNoCase(Trim(line.substr(0, eq)), name)) continue;
        std::string_view value = Trim(line.substr(eq + 1));
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') ||
                                  (value.front() == '\'' && value.back() == '\'')))
            value = value.substr(1, value.size() - 2);
        return std::string(value.substr(0, kValueLimit));
    }
    return std::nullopt;
}

double LeadingNumber(std::string_view text)
{
    // strtod would follow the process locale; the file always uses ".".
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        // scale is the weight of the next decimal: "1.81" adds 8 * 0.1 and then 1 * 0.01 to 1.
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) {
            value += (text[i] - '0') * scale;
            digits = true;
        }
    }
    // A sign or a point alone is no number and gives 0.
    if (!digits) return 0;
    return negative ? -value : value;
}

UpdateDecision DecideUpdate(bool downloaded, std::string_view body, double ownVersion)
{
    // Starts as NotLoaded, so each early return below reports that the file could not be loaded.
    UpdateDecision d;
    d.message = kNotLoaded;
    if (!downloaded) return d;
    // The answer is text up to its first zero byte.
    body = body.substr(0, body.find('\0'));
    const auto version = IniTextValue(body, "ZLV_MANDANT", "VERSION");
    // Both sides become whole millionths, which hides the rounding noise of the digit sums: 1.81
    // is 1810000 on either side. Versions are decimal numbers, not dotted parts, so "1.10" is
    // below 1.9.
    if (!version || version->empty()) return d;
    // Compare at the precision of the version texts, so 1.80 is not above 1.8.
    if (std::round(LeadingNumber(*version) * 1e6) > std::round(ownVersion * 1e6)) {
        d.outcome = UpdateOutcome::NewVersion;
        std::string text = "Es ist eine neue Version verfügbar, wollen Sie diese laden?"_cp1252;
        const auto info = IniTextValue(body, "ZLV_MANDANT", "INFO");
        if (info && !info->empty()) {
            // The server's text marks its line breaks with "|", since an ini value cannot span
            // lines.
            text += "\nWeitere Info:\n";
            text += *info;
            for (char& c : text)
                if (c == '|') c = '\n';
        }
        d.message = text;
        // A missing URL leaves the text empty; the outcome is still NewVersion.
        d.url = IniTextValue(body, "ZLV_MANDANT", "URL").value_or("");
        return d;
    }
    d.outcome = UpdateOutcome::NoNewVersion;
    d.message = "Es ist keine neue Version verfügbar."_cp1252;
    return d;
}

bool IsOpenableWebAddress(std::string_view url)
{
    std::string_view rest;
    const std::string lower = zlv::lower1252(url.substr(0, 8));
    if (lower.rfind("https://", 0) == 0) rest = url.substr(8);
    else if (lower.rfind("http://", 0) == 0) rest = url.substr(7);
    else return false;
    if (rest.empty() || rest.front() == '/' ) return false;
    // No blanks or control characters: the address goes to another program.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7F) return false;
    return true;
}

std::string UpdateInfoAddress(std::string_view server)
{
    // Trimmed first, since the address test refuses any blank.
    server = Trim(server);
    if (!IsOpenableWebAddress(server)) return {};
    std::string address(server);
    const std::string path = kUpdateInfoPath;
    if (address.size() >= path.size() && address.compare(address.size() - path.size(), path.size(), path) == 0)
        return address;
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address + path;
}

bool DownloadUpdateInfo(const std::string& url, std::string& body)
{
    CUrlDownload download(false);
    // On failure body keeps its old content.
    if (!download.Download(url, kUpdateTimeoutMs)) return false;
    body.assign(download.GetData().begin(), download.GetData().end());
    return true;
}

} // namespace zelvaro

#pragma once
// The update check's decisions, apart from the download and the message
// boxes: reading the server's information file (an ini text, parsed in
// memory), comparing its version with ours, the texts to show, and which
// addresses may be opened.

#include <optional>
#include <string>
#include <string_view>

namespace zelvaro {

// Path of the information file on the update server.
inline constexpr const char* kUpdateInfoPath = "/zlv-update.txt";
// Profile value that holds the server address; there is no built-in server.
inline constexpr const char* kUpdateSection = "ZLV_UPDATE";
inline constexpr const char* kUpdateServerValue = "SERVER";

// One value of an ini text: sections and names compare without regard to
// case, the value is trimmed of blanks and one pair of enclosing quotes and
// cut to 2047 characters. Nothing when the section or name is missing.
std::optional<std::string> IniTextValue(std::string_view iniText, std::string_view section,
                                        std::string_view name);

enum class UpdateOutcome {
    NotLoaded,    // no answer, or an answer without VERSION
    NoNewVersion, // VERSION is not above ours
    NewVersion,   // ask whether to get it
};

struct UpdateDecision {
    UpdateOutcome outcome = UpdateOutcome::NotLoaded;
    std::string message; // 1252 text of the box to show
    std::string url;     // NewVersion: the address to open on Yes (may be empty)
};

// downloaded=false: the download failed or timed out; body is ignored then.
UpdateDecision DecideUpdate(bool downloaded, std::string_view body, double ownVersion);

// How long the check waits for the information file.
inline constexpr int kUpdateTimeoutMs = 120000;
// The program's download of the information file: libcurl on the
// download's worker thread (CUrlDownload); false when nothing came in time.
bool DownloadUpdateInfo(const std::string& url, std::string& body);

// The C library's reading of a leading decimal number ("1.81abc" -> 1.81,
// "abc" -> 0), always with "." as the decimal point.
double LeadingNumber(std::string_view text);

// Only http and https addresses with a host are handed to the desktop.
bool IsOpenableWebAddress(std::string_view url);

// The address of the information file from the configured server: a server
// "https://host" or "https://host/" gives "https://host/zlv-update.txt"; an
// address that already ends in the file's path is kept. Empty when the
// setting is empty or is no http/https address.
std::string UpdateInfoAddress(std::string_view server);

} // namespace zelvaro

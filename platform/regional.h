#pragma once
// Regional settings: German defaults, overridden by the [intl] section of the
// user's profile ini ($XDG_CONFIG_HOME/Zelvaro/win.ini, keys sDecimal,
// sThousand, sDate, sTime, sLanguage). Numbers are always formatted in the "C"
// locale first and then given these separators.

#include <string>

namespace zlv {

struct RegionalSettings {
    char decimalSeparator = ',';
    char thousandSeparator = '.';
    char dateSeparator = '.';
    char timeSeparator = ':';
    // Windows language id of the user's language (1031 German, 1033 English);
    // from sLanguage: "deu" 1031, "des" 2055, "dea" 3079, "del" 4103,
    // "dec" 5127, "enu" 1033, "eng" 2057; anything else keeps 1031.
    int languageId = 1031;
};

// The process-wide settings, read from the profile ini at first use.
const RegionalSettings& regionalSettings();

// Replaces the process-wide settings (tests pin them; nullptr reads the
// profile ini again at next use).
void setRegionalSettings(const RegionalSettings* settings);

// Reads the settings from one profile ini file (missing file or keys keep the
// defaults; only the first character of a separator value counts).
RegionalSettings readRegionalSettings(const std::string& iniPath);

// The profile ini that holds [intl]: $XDG_CONFIG_HOME/Zelvaro/win.ini.
std::string userProfileIniPath();

// Sets the C library's number form back to "C" (decimal point "."). A Qt
// application sets the user's locale when it is made, so on a German desktop
// printf and strtod would write and read "12,50"; every program calls this
// right after making its QApplication.
void keepCNumberForm();

// True for the German language ids 1031, 2055, 3079, 4103 and 5127.
bool isGermanLanguage(int languageId);

} // namespace zlv

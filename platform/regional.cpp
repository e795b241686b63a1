/*
 * Supplies the process-wide separators and language id, loading them from the user's ini on
 * demand. regionalSettings() fills one shared optional through readRegionalSettings() when it is
 * empty. setRegionalSettings() overwrites or empties that same optional, and emptying it forces a
 * fresh read at the next call.
 */
#include "platform/regional.h"

#include "platform/ini_file.h"
#include "platform/profile_store.h"
#include "platform/text.h"

#include <clocale>
#include <optional>

namespace zlv {
namespace {

std::optional<RegionalSettings>& current()
{
    static std::optional<RegionalSettings> settings;
    return settings;
}

int languageIdFromCode(const std::string& code)
{
    struct Entry { const char* code; int id; };
    static const Entry entries[] = {
        {"deu", 1031}, {"des", 2055}, {"dea", 3079}, {"del", 4103}, {"dec", 5127},
        {"enu", 1033}, {"eng", 2057},
    };
    for (const auto& e : entries)
        if (equalsNoCase(code, e.code)) return e.id;
    return 1031;
}

} // namespace

void keepCNumberForm() { std::setlocale(LC_NUMERIC, "C"); }

std::string userProfileIniPath() { return userConfigFolder() + "win.ini"; }

RegionalSettings readRegionalSettings(const std::string& iniPath)
{
    RegionalSettings s;
    // An absent key and an empty value look alike here: both keep the fallback, which is the
    // member's default.
    const auto separator = [&](const char* key, char fallback) {
        const std::string value = readProfileString(iniPath, "intl", key, {});
        return value.empty() ? fallback : value[0];
    };
    s.decimalSeparator = separator("sDecimal", s.decimalSeparator);
    s.thousandSeparator = separator("sThousand", s.thousandSeparator);
    s.dateSeparator = separator("sDate", s.dateSeparator);
    s.timeSeparator = separator("sTime", s.timeSeparator);
    const std::string language = readProfileString(iniPath, "intl", "sLanguage", {});
    if (!language.empty()) s.languageId = languageIdFromCode(language);
    return s;
}

// The reference points into the shared optional, so a later setRegionalSettings() changes or ends
// what it refers to; don't hold it across such a call.
const RegionalSettings& regionalSettings()
{
    auto& settings = current();
    if (!settings) settings = readRegionalSettings(userProfileIniPath());
    return *settings;
}

void setRegionalSettings(const RegionalSettings* settings)
{
    if (settings)
        current() = *settings;
    else
        current().reset();
}

// Must list the same ids as the codes starting with "de" in languageIdFromCode().
bool isGermanLanguage(int languageId)
{
    return languageId == 1031 || languageId == 2055 || languageId == 3079 || languageId == 4103
        || languageId == 5127;
}

} // namespace zlv

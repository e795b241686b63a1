/*
 * Turns dates between text, yyyymmdd numbers and time_t, rounds doubles to int, and opens the
 * program's help. Parsing and formatting both work in local time, so a date that ParseDatum
 * accepts comes back from FormatDatum as the same day. Bad input is clamped, dropped or answered
 * with a fallback value instead of an error. The help part maps a window's context to a page and
 * falls back to the contents page, then to a message.
 */
#include "zelvaro/base/calendar.h"

#include "platform/cp1252_literal.h"
#include "zelvaro/base/path_helpers.h"
#include "zelvaro/base/system_helpers.h"
#include "zelvaro/base/tokenizer.h"
#include "platform/ui_services.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zelvaro {

bool ParseDatum(const char* text, std::time_t& out)
{
    const std::time_t now = std::time(nullptr);
    if (!text || !*text) {
        out = now;
        return false;
    }
    std::string copy = text;
    c_StringTokenizer tokens(copy, '.', true, true);
    if (tokens.GetCount() < 3) {
        out = now;
        return false;
    }
    // Clamps before narrowing to int: 4294967297 would otherwise wrap to 1 and pass as a valid
    // day. The clamped value fails the range checks below.
    const auto value = [&](int i) {
        const long v = std::strtol(tokens[i].c_str(), nullptr, 10);
        return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
    };
    const int day = value(0), month = value(1), year = value(2);
    // The month is checked before GetTageImMonat is asked, because that gives 31 for a month such
    // as 13. Parts after the third are ignored.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > GetTageImMonat(year, month)
        || !MakeLocalTime(year, month, day, 0, 0, 0, out)) {
        out = now;
        return false;
    }
    return true;
}

bool FormatDatum(std::time_t time, std::string& out)
{
    std::tm tm{};
    localtime_r(&time, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%02d%s%02d%s%d", tm.tm_mday, ".", tm.tm_mon + 1, ".", tm.tm_year + 1900);
    out = text;
    return true;
}

// 2004 and 2000 are leap years, 1900 is not: it divides by 100 but not by 400.
bool IsSchaltjahr(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int GetTageImMonat(int year, int month)
{
    switch (month) {
    case 2: return IsSchaltjahr(year) ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    default: return 31;
    }
}

// 20070105 splits into day 5 (% 100), month 1 and year 2007 (/ 10000). A bad month also drops the
// day, and a bad year drops everything. The longest result, 31.12.9999, needs 11 of the 16 bytes.
char* FormatDatumsZahl(long number, char* buffer)
{
    if (!buffer) return buffer;
    if (number < 0) number = 0;
    long day = number % 100;
    long month = (number / 100) % 100;
    long year = number / 10000;
    if (day >= 32) day = 0;
    if (month > 12) month = day = 0;
    if (year > 9999) year = month = day = 0;
    std::string text;
    if (day > 0) text += std::to_string(day) + ".";
    if (month > 0) text += std::to_string(month) + ".";
    if (year > 0) text += std::to_string(year);
    std::snprintf(buffer, 16, "%s", text.c_str());
    return buffer;
}

int Runden(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    const double r = std::round(value);   // halves go away from zero
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(r);
}

const char* ProgramHelpPage(int context)
{
    switch (context) {
    case 1470: return "firma.html";              // the company chooser
    case 1240:                                   // the booking form, expert
    case 1250: return "buchen.html";             // and simple
    case 1010:                                   // tax rates
    case 1140:                                   // accounts
    case 1210:                                   // receipt numbers
    case 1330: return "stammdaten.html";         // booking texts
    case 1430: return "kontoauszuege.html";      // bank statements and their assistant
    case 1460: return "anlagen.html";            // the asset register
    default: return "index.html";
    }
}

int ShowProgramHelp(void* owner, int context)
{
    std::string folder = GetProgramFolder();
    if (!folder.empty()) AddTrailingBackslash(folder);
    folder += "zlv/";
    std::string page = folder + ProgramHelpPage(context);
    // A missing page falls back to the contents page; only when that is missing too does the help
    // count as not installed.
    if (!FileExists(page)) page = folder + "index.html";
    auto say = [owner](const std::string& text) {
        zlv::ui().messageBox(text, "Zelvaro", zlv::MessageIcon::Information, zlv::MessageButtons::Ok, owner);
    };
    if (!FileExists(page)) {
        say("Die Hilfe ist nicht installiert: Der Ordner '" + folder + "' fehlt.");
        return 0;
    }
    if (ShowHelp(owner, page, context)) return 1;
    say("Die Hilfeseite '" + page +
        "' kann nicht angezeigt werden: Es ist kein Programm zum Anzeigen von HTML-Seiten eingerichtet "
        "(xdg-open).\nSie können die Seite auch direkt im Browser öffnen."_cp1252);
    return 0;
}

} // namespace zelvaro

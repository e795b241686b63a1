#include "zelvaro/elster/tax_numbers.h"

#include "platform/cp1252_literal.h"

#include <algorithm>

namespace zelvaro::elster {

namespace {

// How a Land writes its numbers: the Land prefix of the nationwide form,
// the widths of the three parts, and the digit the first part starts with
// where the Land fixes one (it then counts as part of the office number,
// except in Hessen, whose leading 0 is dropped).
struct Scheme {
    int land;
    const char* prefix;
    int width1, width2, width3;
    char lead;       // 0: any digit
    bool dropLead;
};

const Scheme kSchemes[] = {
    {28, "28", 2, 3, 5, 0, false},   // Baden-Württemberg   FF/BBB/UUUUP
    {9, "9", 3, 3, 5, 0, false},     // Bayern              FFF/BBB/UUUUP
    {11, "11", 2, 3, 5, 0, false},   // Berlin              FF/BBB/UUUUP
    {30, "3", 3, 3, 5, '0', false},  // Brandenburg         0FF/BBB/UUUUP
    {24, "24", 2, 3, 5, 0, false},   // Bremen              FF/BBB/UUUUP
    {22, "22", 2, 3, 5, 0, false},   // Hamburg             FF/BBB/UUUUP
    {26, "26", 3, 3, 5, '0', true},  // Hessen              0FF/BBB/UUUUP
    {40, "4", 3, 3, 5, '0', false},  // Mecklenburg-Vorpommern 0FF/BBB/UUUUP
    {23, "23", 2, 3, 5, 0, false},   // Niedersachsen       FF/BBB/UUUUP
    {5, "5", 3, 4, 4, 0, false},     // Nordrhein-Westfalen FFF/BBBB/UUUP
    {27, "27", 2, 3, 5, 0, false},   // Rheinland-Pfalz     FF/BBB/UUUUP
    {10, "1", 3, 3, 5, '0', false},  // Saarland            0FF/BBB/UUUUP
    {32, "3", 3, 3, 5, '2', false},  // Sachsen             2FF/BBB/UUUUP
    {31, "3", 3, 3, 5, '1', false},  // Sachsen-Anhalt      1FF/BBB/UUUUP
    {21, "21", 2, 3, 5, 0, false},   // Schleswig-Holstein  FF/BBB/UUUUP
    {41, "4", 3, 3, 5, '1', false},  // Thüringen           1FF/BBB/UUUUP
};

bool Digits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The scheme whose offices start with the office number's Land digits.
const Scheme* SchemeOfOffice(const std::string& office)
{
    for (const Scheme& s : kSchemes) {
        const std::string land = std::to_string(s.land);
        if (office.compare(0, land.size(), land) == 0) return &s;
    }
    return nullptr;
}

std::vector<std::string> Split(const std::string& text, char at)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(at, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

} // namespace

const std::vector<Land>& Laender()
{
    static const std::vector<Land> laender = {
        {28, zlv::cp1252<"Baden-Württemberg">}, {9, "Bayern"},          {11, "Berlin"},
        {30, "Brandenburg"},          {24, "Bremen"},          {22, "Hamburg"},
        {26, "Hessen"},               {40, "Mecklenburg-Vorpommern"}, {23, "Niedersachsen"},
        {5, "Nordrhein-Westfalen"},   {27, "Rheinland-Pfalz"}, {10, "Saarland"},
        {32, "Sachsen"},              {31, "Sachsen-Anhalt"},  {21, "Schleswig-Holstein"},
        {41, zlv::cp1252<"Thüringen">},
    };
    return laender;
}

bool IsNationwideTaxNumber(const std::string& number)
{
    return number.size() == 13 && Digits(number) && number[4] == '0' && SchemeOfOffice(number.substr(0, 4)) != nullptr;
}

bool NationwideTaxNumber(const std::string& entered, const std::string& office, std::string& result,
                         std::string& reason)
{
    result.clear();
    reason.clear();
    if (entered.find('/') == std::string::npos) {
        if (IsNationwideTaxNumber(entered) && (office.empty() || entered.compare(0, 4, office) == 0)) {
            result = entered;
            return true;
        }
        reason = "Die Steuernummer muss mit Trennzeichen eingegeben werden, z.B. 'xx/xxx/xxxxx'.";
        return false;
    }
    if (office.size() != 4 || !Digits(office)) {
        reason = "Bitte geben Sie die vierstellige Nummer des Finanzamts ein.";
        return false;
    }
    const Scheme* scheme = SchemeOfOffice(office);
    if (!scheme) {
        reason = "Die Finanzamtsnummer " + office + zlv::cp1252<" gehört zu keinem Bundesland.">;
        return false;
    }
    const std::vector<std::string> parts = Split(entered, '/');
    if (parts.size() != 3 || !Digits(parts[0]) || !Digits(parts[1]) || !Digits(parts[2]) ||
        static_cast<int>(parts[0].size()) != scheme->width1 || static_cast<int>(parts[1].size()) != scheme->width2 ||
        static_cast<int>(parts[2].size()) != scheme->width3 || (scheme->lead && parts[0][0] != scheme->lead)) {
        reason = "Die Steuernummer hat nicht den Aufbau der Steuernummern dieses Bundeslandes.";
        return false;
    }
    const std::string first = scheme->dropLead ? parts[0].substr(1) : parts[0];
    const std::string number = scheme->prefix + first + "0" + parts[1] + parts[2];
    if (number.size() != 13 || number.compare(0, 4, office) != 0) {
        reason = "Die Steuernummer passt nicht zum Finanzamt " + office + ".";
        return false;
    }
    result = number;
    return true;
}

} // namespace zelvaro::elster

#pragma once
// The 16 Länder and the public structure of their tax numbers: the number
// as a Land writes it ("12/345/67890") and its 13-digit nationwide form
// (Land number, office, a 0, district and personal number). Only the
// structure is checked; whether a number was really issued is not known here.

#include <string>
#include <vector>

namespace zelvaro::elster {

struct Land {
    int id;                 // the Land number, the first digits of every office number
    const char* name;       // 1252
};

// The 16 Länder in alphabetical order.
const std::vector<Land>& Laender();

// The 13-digit form of a tax number written with "/" (or already in that
// form) for the 4-digit office number; false with a German reason.
bool NationwideTaxNumber(const std::string& entered, const std::string& office, std::string& result,
                         std::string& reason);

// True for 13 digits whose start names a Land and whose fifth digit is 0.
bool IsNationwideTaxNumber(const std::string& number);

} // namespace zelvaro::elster

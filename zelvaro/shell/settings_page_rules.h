#pragma once
// The rules of the three small settings pages without widgets: "Programm"
// (entry rules and the carry-over bits of the booking form), "DATEV-
// Einstellungen" (the tax adviser's DATEV identification with its ranges)
// and "Einstellungen zum Datenaustausch" (address and customer number).

#include <string>
#include <vector>

class CEinstellungen;

namespace zelvaro {

// ---------------------------------------------------------------- "Programm"

struct CarryOverItem {
    const char* text;
    int bit;
};
// The seven entries of "Folgende Einträge schleppen:" in list order.
const std::vector<CarryOverItem>& CarryOverItems();

struct ProgramSettings {
    bool accountNumbers = false;    // 27 KONTONUMMERN_IM_BUCHUNGSDIALOG
    bool textRequired = false;      // 28 BUCHUNGSTEXTE_ERFORDERLICH
    bool receiptRequired = false;   // 44 BELEGNUMMERN_ERFORDERLICH
    int flags = 0;                  // 29 FLAGS

    static ProgramSettings FromRecord(const CEinstellungen& record);
    void ToRecord(CEinstellungen& record) const;
};

// The page as it is created: without an income-surplus reckoning the
// account-number option is hidden and "Buchungstexteingabe erforderlich" is
// ticked and greyed.
struct ProgramPageLayout {
    bool accountNumbersShown = true;
    bool textRequiredEnabled = true;
};
ProgramPageLayout ProgramPageCreated(bool incomeSurplus, ProgramSettings& settings);
// The bit set of the ticked entries (one flag per entry in list order).
int CarryOverFlags(const std::vector<bool>& ticked);

// ---------------------------------------------------------------- DATEV

struct DatevSettings {
    std::string beraterNummer = "1";     // 1003, 1 .. 9999999
    std::string beraterName = "Berater"; // 1004, at most 9 characters
    std::string mandantenNummer = "1";   // 1005, 1 .. 99999
    std::string kennzeichen = "XY";      // 1006, at most 2 characters
    std::string datentraeger = "1";      // 1007, 1 .. 999
    std::string abrechnung = "1";        // 1008, 1 .. 999999

    // Settings fields 35 to 40; an empty field keeps the default.
    static DatevSettings FromRecord(const CEinstellungen& record);
    void ToRecord(CEinstellungen& record) const;
};

// The range and length checks of the page in control order: false with the
// message and the control that refused.
bool CheckDatev(const DatevSettings& settings, std::string& message, int& control);

// ---------------------------------------------------------------- Datenaustausch

struct ExchangeSettings {
    std::string email;      // 30 STB_EMAIL
    std::string customer;   // 31 STB_KDNR
};
// The settings record of the open company (record 0 of "Einstellungen.dbd").
ExchangeSettings ReadExchangeSettings();
bool WriteExchangeSettings(const ExchangeSettings& settings);

} // namespace zelvaro

#pragma once
// The settings record of a company: the 45 texts of the one record of
// "Einstellungen.dbd", text i holding field i in stored form.

#include <array>
#include <string>

#include "korvax/korvax.h"

class CEinstellungen {
public:
    static constexpr int kFieldCount = 45;

    enum Field {
        ID = 0, BELEGNUMMERNZAEHLER = 1, WIRTSCHAFTSJAHR = 2, NAME = 3, NAME2 = 4, STRASSE = 5, PLZ = 6, ORT = 7,
        LAND = 8, TELEFON = 9, FAX = 10, EMAIL = 11, KONTENRAHMEN = 12, KONTENRAHMEN_FIRMA = 13,
        KONTENRAHMEN_FIRMA_NAME = 14, LETZTER_MANDANT = 15, UEBERSCHUSSRECHNUNG = 16, FINANZAMT_NAME = 17,
        FINANZAMT_STEUERNUMMER = 26, KONTONUMMERN_IM_BUCHUNGSDIALOG = 27, BUCHUNGSTEXTE_ERFORDERLICH = 28,
        FLAGS = 29, STB_EMAIL = 30, STB_KDNR = 31, SCHNELLBUCHEN = 32, NUTZEBUCHUNGSNUMMERN = 33,
        BANKIMPORTDATEN = 34, DATEV_BERATERNUMMER = 35, BASISFILTER = 41, BENUTZERFILTER = 42, KONTENVERSION = 43,
        BELEGNUMMERN_ERFORDERLICH = 44
    };

    CEinstellungen();

    std::string& operator[](int index) { return texts_.at(static_cast<size_t>(index)); }
    const std::string& operator[](int index) const { return texts_.at(static_cast<size_t>(index)); }

    int GetWirtschaftsjahr() const;
    int GetKontenversion() const;

    // The first entry of the table (without moving the current entry): read
    // fields 0 to 44 in stored form; a field the engine cannot deliver
    // becomes empty.
    void Read(KORVAX_DB table);
    // Writes texts 1 to 44 into the first entry; field 0 is never written.
    void Write(KORVAX_DB table) const;

    bool IsUeberschussrechnung() const;
    bool UseKontonummern() const;
    bool BuchungstexteErforderlich() const;
    bool UseBuchungsnummern() const;
    bool BelegnummernErforderlich() const;

private:
    std::array<std::string, kFieldCount> texts_;
};

namespace zlv {

// The number-reading rule of the program: blanks skipped, an optional sign,
// digits, a point and further digits; no digits reads as 0.
double ReadNumber(const std::string& text);
long ReadInteger(const std::string& text);
// A yes/no or option text counts as set exactly when it reads as 1.
bool ReadsAsOne(const std::string& text);

} // namespace zlv

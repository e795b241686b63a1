#pragma once
// One booking of "Buchungen.dbd" in memory: 52 texts whose index is the
// field index of the table, written back as they stand.

#include <array>
#include <ctime>
#include <span>
#include <string>

#include "korvax/korvax.h"
#include "zelvaro/data/id_list.h"

class CBuchung {
public:
    static constexpr int kFieldCount = 52;
    enum Field {
        ID = 0, BELEGDATUM = 1, BUCHUNGSDATUM = 2, BELEGNUMMER = 3, BUCHUNGSTEXT = 4, SOLLKONTO_NAME = 5,
        HABENKONTO_NAME = 6, BRUTTO_BETRAG = 7, NETTO_BETRAG = 8, STEUERSATZ_IN_PROZENT = 9, SOLLKONTO_NUMMER = 10,
        HABENKONTO_NUMMER = 11, STORNO = 12, IM_STAPEL = 13, STEUERSATZ_NAME = 14, BELEGNUMMERNZAEHLER = 15,
        BELEGNUMMERN_ID = 16, UST_SOLL = 17, UST_HABEN = 18, STEUERSCHLUESSEL = 19, LAUFENDE_NUMMER = 20,
        IMPORT = 21, SPLITBUCHUNGS_ID = 22, IST_SPLIT = 23, LAUFENDE_SUMME = 24, STEUERAUTOMATIK = 25,
        HABEN_NETTO = 26, SOLL_NETTO = 27, HABENKONTO_NUMMER_SICHERUNG = 28, SOLLKONTO_NUMMER_SICHERUNG = 29,
        BELEG = 30, SPLIT_CHAIN = 31, INVALID = 32, SOLLKONTO_NAME_SICHERUNG = 33, HABENKONTO_NAME_SICHERUNG = 34,
        STEUERSATZ_NAME_SICHERUNG = 35, BELEGNUMMER_TEXT = 36, MERKE_BRUTTO = 37, HABENKONTOTYP_SICHERUNG = 38,
        SOLLKONTOTYP_SICHERUNG = 39, STEUER_WERT = 40, KONTONAME = 41, KONTONUMMER = 42, KONTONAME2 = 43,
        KONTONUMMER2 = 44, KONTENTYP = 45, ORIGINALER_BUCHUNGSTEXT = 46, ANLAGEN_NAME = 47, IST_KONTOAUSZUG = 48,
        EMPFAENGERTEXT = 49, BASISKONTO = 50, KRELT_ID = 51
    };

    CBuchung();
    // Copies take the texts only; the receipt date stays unset (or as it was).
    CBuchung(const CBuchung& other);
    CBuchung& operator=(const CBuchung& other);

    std::string& operator[](int index) { return texts_.at(static_cast<size_t>(index)); }
    const std::string& operator[](int index) const { return texts_.at(static_cast<size_t>(index)); }

    // Fields 1 and 2 in display form, the others in stored form; a field
    // the engine cannot deliver becomes empty. table NULL: the bookings table.
    void Read(int32_t id, KORVAX_DB table = nullptr);
    // Reads and completes a split part with the side of its main booking;
    // false for a part whose main booking id is below 0.
    bool ReadSplitPart(int32_t id);
    // The same for the listed fields only (read as Read reads them; the
    // others stay as a new booking has them), with IST_SPLIT and the two
    // account ids always, and for a split part SPLITBUCHUNGS_ID,
    // BRUTTO_BETRAG and the side taken from the main booking.
    bool ReadSplitPart(int32_t id, std::span<const int> fields);
    // Fields 1-27, then (with refresh) the saved copies from the accounts
    // table of the receipt year, then fields 28-51. Field 0 is never written.
    void Write(int32_t id, bool refresh, KORVAX_DB table = nullptr);

    // Parses BELEGDATUM; NULL when it is no valid date.
    const std::time_t* GetBelegdatum();
    bool IsSplit() const;
    bool HasNoSollkonto() const;
    bool HasNoHabenkonto() const;

private:
    static const std::array<std::string, kFieldCount>& NewTexts();
    std::array<std::string, kFieldCount> texts_;
    std::time_t belegdatum_ = 0;
};

namespace zlv {

// The bookings with a filter.
bool ListBookings(const char* filter, IdList& list);

// Amount texts of the company layer: two decimals and a point.
std::string FormatAmount(double value);
// Rounded to 2 decimals as the texts are (print with two decimals, read back).
double Round2(double value);
// Whether FormatAmount writes the same text for both.
bool SameAmountText(double a, double b);

} // namespace zlv

// Restamps the parts of a split booking from the main booking; the number
// of parts rewritten.
int UpdateSplitteile(const CBuchung& main, int32_t mainId);
// Deletes split parts whose main booking is gone; counts the parts the
// engine really deleted.
int DeleteVerwaisteSplitteile();

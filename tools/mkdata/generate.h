#pragma once
// Generates the shipped templates from the sources: the program folder's
// Standard/ and Vorlagen/ with the chart templates and the evaluation
// templates. Both folders are made when missing.

#include <cstdint>
#include <string>
#include <vector>

namespace zlv::mkdata {

// File names below the program folder, in 1252 (the engine's text).
extern const char* const kSkr03Template;      // "Standard/skr-03.dbd"
extern const char* const kSkr04Template;      // "Standard/skr-04.dbd"
extern const char* const kSkr03EuerTemplate;  // "Vorlagen/eür_skr03_06.dbd"
extern const char* const kSkr04EuerTemplate;  // "Vorlagen/eür_skr04_06.dbd"
extern const char* const kBalanceTemplate;    // "Vorlagen/bilanz_skr03.dbd"
extern const char* const kSkr03BookingTexts;  // "Vorlagen/vorlage_skr03_neue_konten.Buchungstexte"
extern const char* const kSkr04BookingTexts;  // "Vorlagen/vorlage_skr04_neue_konten.Buchungstexte"
extern const char* const kAbcTable;           // "Standard/kontenabc.dbd"

// The company tables a new company copies from Standard/ (besides the two
// charts), each with the company layer's fields and otherwise empty, but for
// the four account types and the Kontierungs-ABC.
std::vector<std::string> CompanyTableTemplates();

// Year of the template booking texts: they name accounts of the charts
// from 2007 on.
inline constexpr const char* kBookingTextYear = "2007";

// Fields of the Kontierungs-ABC.
enum AbcField : int32_t { kAbcKeyword = 0, kAbcNote = 1, kAbcSkr03 = 2, kAbcSkr04 = 3 };

// Fields of an EÜR assignment template.
enum EuerTemplateField : int32_t { kEuerAccountNumber = 0, kEuerLine = 1, kEuerAccountName = 2 };

// Fields of the balance-sheet mapping template.
enum BalanceTemplateField : int32_t {
    kBalanceAccountNumber = 0,
    kBalanceAccountName = 1,
    kBalanceContext = 2,
    kBalanceRange = 3,
    kBalanceAssets = 4,
    kBalanceLiabilities = 5,
    kBalanceProfitLoss = 6,
};

// sourceDir and programDir are file-system (UTF-8) paths; setupDir (may be
// empty) holds the print set-up sources of the reports ("reportprint
// setups"), moved into the accounts, bookings, EA and account book tables.
// Throws SourceError for a bad source and std::runtime_error when the
// engine refuses a table.
void GenerateAll(const std::string& sourceDir, const std::string& programDir, const std::string& setupDir = {});

} // namespace zlv::mkdata

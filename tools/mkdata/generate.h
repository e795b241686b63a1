#pragma once
// Generates the shipped templates from the sources: the program folder's
// Standard/ and Vorlagen/ with the chart templates and the evaluation
// templates. Both folders are made when missing.

#include <string>

namespace zlv::mkdata {

// File names below the program folder, in 1252 (the engine's text).
extern const char* const kSkr03Template;      // "Standard/skr-03.dbd"
extern const char* const kSkr04Template;      // "Standard/skr-04.dbd"
extern const char* const kSkr03EuerTemplate;  // "Vorlagen/eür_skr03_06.dbd"
extern const char* const kSkr04EuerTemplate;  // "Vorlagen/eür_skr04_06.dbd"
extern const char* const kBalanceTemplate;    // "Vorlagen/bilanz_skr03.dbd"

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

// sourceDir and programDir are file-system (UTF-8) paths. Throws
// SourceError for a bad source and std::runtime_error when the engine
// refuses a table.
void GenerateAll(const std::string& sourceDir, const std::string& programDir);

} // namespace zlv::mkdata

#pragma once
// What the master-data dialogs share: stored values, the restore point of
// a list dialog (saved when it opens, reloaded on "Abbrechen"), the
// "Kontenfilter" of the receipt-number and booking-text lists, keeping the
// saved account numbers in step with the account links, and importing a
// table from an exchange file.

#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "korvax/korvax.h"
#include "platform/cp1252_literal.h"

namespace zlv { class ProfileStore; }

namespace zelvaro::bookings {

class BookingPrompts;

inline constexpr const char* kInvalidFormat = "Ungültiges Datenformat!"_cp1252;
inline constexpr const char* kReallyDelete = "Soll der ausgewählte Eintrag wirklich gelöscht werden?"_cp1252;
inline constexpr const char* kAccountHasBookings =
    "Das Konto kann nicht gelöscht werden, da eine Buchung zu diesem Konto vorliegt."_cp1252;

// The stored (raw) text of a field; empty when the engine has none.
std::string RawValue(KORVAX_DB table, int field, int32_t id);
bool WriteValue(KORVAX_DB table, int field, int32_t id, const std::string& value);
// NEU_ANGELEGT (or any yes/no field) reads as set.
bool IsSet(KORVAX_DB table, int field, int32_t id);

// Some booking holds the id, as decimal text, in one of the fields.
bool BookingsReference(int32_t id, std::initializer_list<int> fields);
// Some record of the table holds the id in the field.
bool TableReferences(KORVAX_DB table, int field, int32_t id);

// The table in memory becomes its file again (every change since the last
// save is dropped), or the file becomes the table.
bool ReloadTable(KORVAX_DB table);
bool SaveTable(KORVAX_DB table);

// The records of a table below a root, all levels, in the engine's order.
std::vector<int32_t> RecordsBelow(KORVAX_DB table, int32_t root = -2, const char* filter = nullptr);

// The account filter of a list dialog: the menu command, the root category
// and the filter text over the company's current accounts table.
struct AccountFilter {
    int type = 5061;
    int32_t root = -2;
    std::string text;

    // Reads the three profile values ("HABENFILTER_STRING_%s", "..._ROOT_%s",
    // "..._TYPE_%s", the company's name for %s; prefix "HABEN" or "SOLL").
    // The profile is a file the user can edit: the text is made again from
    // the stored command, and a command (of the default's side) or root that
    // does not check falls back to the default or to no filter.
    void Load(const zlv::ProfileStore& profile, const std::string& section, const std::string& prefix,
              int defaultType);
    void Store(zlv::ProfileStore& profile, const std::string& section, const std::string& prefix) const;
    // A menu command (5000-5081): false when it is refused (a message may have been shown), the filter unchanged.
    bool Choose(int command, BookingPrompts& prompts);
    // The accounts the filter lets through (ids and names).
    void Offered(std::vector<int32_t>& ids, std::vector<std::string>& names) const;
};

// The nine items of the "Kontenfilter" menu in menu order; 0 marks a separator.
const std::vector<std::pair<int, const char*>>& KontenfilterMenu();

// For every record: the number of the account the link field points to
// (in the accounts table of the record's year field, else the company's
// current one) goes into the saved-number field, empty for none, where it
// differs. A later relink then keeps the user's choice.
void SyncSavedNumbers(KORVAX_DB table, int idField, int numberField, int yearField);

// Replaces the table's records by those of an exchange file (a whole table
// file with the same data fields): the file's records (all levels) become
// records at the root, every field from index 1 copied in stored form.
// False, with nothing changed, when the file cannot be opened or has other
// fields. The file is read before the table is touched, and a file that is
// one of the company's own open tables is never closed.
bool ImportTableFile(KORVAX_DB table, const std::string& path, std::vector<int32_t>* added = nullptr);
// Writes the whole table to a file.
bool ExportTableFile(KORVAX_DB table, const std::string& path);

} // namespace zelvaro::bookings

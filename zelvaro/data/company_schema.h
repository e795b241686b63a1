#pragma once
// The field lists of every company table, defined in code. Opening a company
// completes each table with them; the template generator builds new tables
// from the same lists. Texts are Windows-1252.

#include <cstdint>
#include <string>
#include <vector>

#include "korvax/korvax.h"

namespace zlv {

struct SchemaField {
    int index;                      // position in the table
    const char* name;
    const char* caption;
    int16_t type;                   // KORVAX_FIELD_TEXT, _NUMBER, _YESNO, _DATE, _LINK
    int16_t decimals;               // 2 where the list gives none (the record's default)
    const char* defaultValue;       // nullptr: none; "" the empty text
    bool counter = false;           // the engine numbers new records
    bool readOnly = false;
    bool hidden = false;
    bool noEmpty = false;
    bool unique = false;
    bool runningNumber = false;
    const char* runningSumOf = nullptr;
    const char* linkFile = nullptr; // link target file name (beside the linking table)
    const char* linkField = nullptr;// shown field of the link target
    bool localLink = false;         // link without target that still resolves locally
    bool keep = false;              // added kept (must-be-new clear) instead of added new
};

struct TableSchema {
    const char* fileName;
    std::vector<SchemaField> fields;
    bool appendAtEnd = false;       // fields go to the end (-1) instead of their index
};

// The fixed folder text every link path starts with; the engine finds the
// target beside the linking table.
inline constexpr const char* kLinkFolder = "d:\\4421654sl hwmx601428\\";

const TableSchema& SettingsSchema();        // Einstellungen.dbd, 45 fields
const TableSchema& BookingsSchema();        // Buchungen.dbd, 52 fields
const TableSchema& AccountsSchema();        // Konten.dbd (and Konten07.dbd), 27 fields
const TableSchema& AccountTypesSchema();    // Kontentypen.dbd, 2 fields
const TableSchema& TaxRatesSchema();        // Steuersaetze.dbd, 11 fields
const TableSchema& ReceiptNumbersSchema();  // Belegnummern.dbd, 8 fields
const TableSchema& BookingTextsSchema();    // Buchungstexte.dbd, 9 fields
const TableSchema& AssetsSchema();          // anlagen.dbd, 24 fields
const TableSchema& IncomeExpensesSchema();  // EA.dbd, 6 fields
const TableSchema& EuerSchema();            // eür.dbd, 4 fields
const TableSchema& BalanceSheetSchema();    // bilanz.dbd, 3 fields
const TableSchema& CashReportSchema();      // Kassenbericht.dbd, 14 fields
// The print table of the depreciation plan in the templates folder
// (AfA-Plan-Druck.dbd, 6 fields); not a company table.
const TableSchema& AfaPlanPrintSchema();

// Every schema above, for tools that build all tables.
std::vector<const TableSchema*> AllSchemas();

// The field description of one schema field. Texts point into the field
// and into linkPath, which must outlive the description.
FieldDesc MakeFieldDesc(const SchemaField& field, std::string& linkPath);

// How fields reach a table: the binding table's KORVAX_AddField in the
// program, the export itself in a tool linked against the engine.
using AddFieldFunction = int32_t (*)(KORVAX_DB, FieldDesc*, int32_t, int32_t);
using GetFieldInfoFunction = int32_t (*)(KORVAX_DB, int32_t, FieldDesc*, FieldDesc*);

// Adds the fields of the schema in index order (added new: an existing field
// stays; added kept: an existing field takes its index, type, decimals, link
// and caption again). A new field that the engine appends elsewhere is moved
// to its index. False when the engine refused a field.
// With getFieldInfo, a kept field that already stands at its index with its
// type, decimals, caption and link is left alone: adding it again would only
// clear its hidden flag.
bool AddSchemaFields(KORVAX_DB db, const TableSchema& schema, AddFieldFunction addField,
                     GetFieldInfoFunction getFieldInfo = nullptr, bool* changed = nullptr);

} // namespace zlv

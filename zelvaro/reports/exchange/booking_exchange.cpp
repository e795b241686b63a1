/*
 * Runs the import and export of journal bookings through the engine's KORVAX_Import and
 * KORVAX_Export. An import offers the column list, collects in ImportFeldCallback which fields the
 * user linked, and passes the new row ids to TransferImportedBookings together with whether gross
 * amount and booking date were among them. An export first works out and stores a tax key for the
 * bookings it lists, then gives the engine their ids. Source, target and linked fields are
 * file-level state, so a source or target must be set before the run that is to use it.
 */
#include "zelvaro/reports/exchange/booking_exchange.h"

#include <algorithm>
#include <vector>

#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "platform/ui_services.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/exchange/exchange_rules.h"
#include "zelvaro/reports/exchange/manual_accounts.h"
#include "zelvaro/reports/report_print.h"

namespace zelvaro::exchange {

namespace {

// Filled by ImportFeldCallback while KORVAX_Import runs and read after it returns; emptied before
// each engine import and whenever the linking is refused.
std::vector<std::string> linkedFields;
// Source and target stay set after a run until they are set again. An empty one goes to the engine
// as a null pointer.
std::string importSource;
std::string exportTarget;

// Fields of the accounts table.
enum KontoField { K_KONTENTYP_ID = 4, K_AUTOMATIKKONTO = 20 };

void Show(const std::string& text, zlv::MessageIcon icon = zlv::MessageIcon::None)
{
    zlv::ui().messageBox(text, "Zelvaro", icon, zlv::MessageButtons::Ok, nullptr);
}

// The engine's reason for a failed import or export; empty for a run the
// user cancelled.
std::string FailureText(const char* what)
{
    // The engine's entry points can be null, so both error calls are tested before use.
    const int32_t code = theKorvaxApi.KORVAX_GetLastError ? theKorvaxApi.KORVAX_GetLastError() : KORVAX_ERROR_UNKNOWN;
    if (code == KORVAX_ERROR_ODBC_LIBRARY)
        return std::string("Die Buchungen können nicht "_cp1252) + what +
               " werden: die Bibliothek für den Datenaustausch (libodbc_merge.so) ist nicht installiert."_cp1252;
    if (code == KORVAX_ERROR_IMPORT_CANCELLED || code == KORVAX_ERROR_CANCELLED) return {};
    const char* reason =
        theKorvaxApi.KORVAX_GetLastErrorString ? theKorvaxApi.KORVAX_GetLastErrorString(code) : nullptr;
    return std::string("Die Buchungen konnten nicht ") + what + " werden." +
           (reason && *reason ? std::string("\n\n") + reason : std::string());
}

// The text the engine hands the merge library: the templates folder.
std::string TemplatesFolderText()
{
    // An explicit templates path wins over the named folder below the data folder; either way a
    // non-empty result ends in "/".
    std::string folder = theGlobal.m_VorlagenPath.empty() ? GetDataSubPath(theGlobal.m_VorlagenName)
                                                          : theGlobal.m_VorlagenPath;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

template <size_t N>
void ColumnArrays(const std::array<ExchangeColumn, N>& columns, std::vector<const char*>& captions,
                  std::vector<const char*>& names)
{
    // Both vectors grow in step, so index i is the same column in each and one count serves for
    // both in the engine call.
    for (const ExchangeColumn& c : columns) {
        captions.push_back(c.caption);
        names.push_back(c.field);
    }
}

// Reads one field as text; a null from the engine becomes an empty string, so callers need no null
// check.
std::string Stored(KORVAX_DB table, int field, int32_t id)
{
    const char* value = theKorvaxApi.GetData(table, field, id, 1, 0);
    return value ? value : "";
}

} // namespace

void ClearLinkedImportFields() { linkedFields.clear(); }

bool IsImportFeldVerknuepft(const std::string& field)
{
    return std::any_of(linkedFields.begin(), linkedFields.end(),
                       [&](const std::string& name) { return zlv::equalsNoCase(name, field); });
}

// Called with one field at a time; 1 accepts and 0 refuses. Whether the fields fit together can be
// judged only once the last has arrived, so ImportLinkRefusal waits for that call. Each refusal
// empties the list, so IsImportFeldVerknuepft does not report fields of a refused linking.
int32_t ImportFeldCallback(intptr_t /*context*/, const char* fieldName, int32_t linked, int32_t last)
{
    if (!linked) {
        Show("Bitte verknüpfen Sie zuerst die Datenfelder!"_cp1252);
        linkedFields.clear();
        return 0;
    }
    linkedFields.emplace_back(fieldName ? fieldName : "");
    if (!last) return 1;
    const std::string refusal = ImportLinkRefusal(linkedFields);
    if (refusal.empty()) return 1;
    linkedFields.clear();
    Show(refusal);
    return 0;
}

void SetImportSource(const std::string& source) { importSource = source; }
void SetExportTarget(const std::string& target) { exportTarget = target; }

// With ids given, the engine is skipped and those rows are transferred as if the gross amount had
// been linked and the booking date had not. Otherwise the engine imports first, which needs an
// open company.
TransferCounts ImportBuchungen(int32_t count, const int32_t* ids)
{
    if (count > 0 && ids) return TransferImportedBookings(std::vector<int32_t>(ids, ids + count), true, false);
    if (!theGlobal.IsOpen()) return {};

    linkedFields.clear();
    std::vector<const char*> captions, names;
    ColumnArrays(ImportColumns(), captions, names);
    const std::string folder = TemplatesFolderText();
    int32_t added = 0;
    int32_t* list = nullptr;
    const int32_t done = theKorvaxApi.KORVAX_Import(
        theGlobal.m_dbBuchungen, importSource.empty() ? nullptr : importSource.c_str(), folder.c_str(), nullptr,
        nullptr, 0, 0x124, &added, &list, static_cast<int32_t>(names.size()), captions.data(), names.data(),
        &ImportFeldCallback);
    std::vector<int32_t> rows;
    // The ids are copied before the engine's array is handed back, because the array is not to be
    // read after that. A negative count is taken as zero.
    if (list) {
        rows.assign(list, list + std::max(added, 0));
        theKorvaxApi.GetCategoryDeleteChildList(list);
    }
    // An empty result has three endings: a finished run says the source held no bookings, a
    // failure shows its reason, and a cancelled run stays silent because FailureText is empty.
    // Rows that did arrive are transferred even when done is 0.
    if (rows.empty()) {
        const std::string failure = done ? std::string() : FailureText("importiert");
        if (done) Show("Die Quelle enthielt keine Buchungen; es wurde nichts importiert.");
        else if (!failure.empty()) Show(failure, zlv::MessageIcon::Error);
        return {};
    }
    return TransferImportedBookings(rows, IsImportFeldVerknuepft("BRUTTO_BETRAG"),
                                    IsImportFeldVerknuepft("BUCHUNGSDATUM"));
}

// 0 picks bookings with IM_STAPEL 0, 1 those with IM_STAPEL 1, and other values pick both; rows
// marked INVALID are left out in each case.
const char* ExportFilter(int selection)
{
    switch (selection) {
    case 0: return "\\eval{IM_STAPEL|=|0} and \\eval{INVALID|=|0};";
    case 1: return "\\eval{IM_STAPEL|=|1} and \\eval{INVALID|=|0};";
    default: return "\\eval{INVALID|=|0};";
    }
}

// Returns true only when the engine reports 1; an empty list, a cancel or a failure gives false.
bool ExportBuchungen(int selection)
{
    if (!theGlobal.IsOpen()) return false;
    KORVAX_DB table = theGlobal.m_dbBuchungen;
    reports::SortBookingsLikeJournal();
    zlv::IdList list;
    if (!zlv::ListBookings(ExportFilter(selection), list)) {
        Show("Die Buchungen konnten nicht gelesen werden.", zlv::MessageIcon::Error);
        return false;
    }

    ManualAccountList manual;
    for (int32_t id : list) {
        const std::string rateText = Stored(table, CBuchung::STEUERSATZ_IN_PROZENT, id);
        CBuchung b;
        // A split main booking is exported as it stands.
        if (!b.ReadSplitPart(id)) continue;
        const std::time_t* date = b.GetBelegdatum();
        // The receipt date selects the accounts table the types and flags are read from; a booking
        // without one is treated as received now.
        const std::time_t receipt = date ? *date : std::time(nullptr);
        KORVAX_DB konten = theGlobal.GetKontenDB(&receipt);
        const int32_t haben = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::HABENKONTO_NAME]));
        const int32_t soll = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::SOLLKONTO_NAME]));
        manual.Note(haben, receipt);
        manual.Note(soll, receipt);
        // -1 stands for an account without a stored type, which keeps it apart from a type of 0.
        auto typeOf = [&](int32_t konto) {
            const std::string type = Stored(konten, K_KONTENTYP_ID, konto);
            return type.empty() ? -1 : static_cast<int>(zlv::ReadInteger(type));
        };
        // One automatic account on either side is enough.
        const bool automatic = zlv::ReadsAsOne(Stored(konten, K_AUTOMATIKKONTO, haben)) ||
                               zlv::ReadsAsOne(Stored(konten, K_AUTOMATIKKONTO, soll));
        const char* key = ExportTaxKey(automatic, static_cast<int>(zlv::ReadNumber(rateText)), typeOf(haben),
                                       typeOf(soll), zlv::ReadInteger(b[CBuchung::HABENKONTO_NUMMER_SICHERUNG]),
                                       zlv::ReadInteger(b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG]));
        // The key goes into the bookings table itself and must be there before KORVAX_Export,
        // which receives just the table and the ids. It stays stored when the export is then
        // cancelled or fails.
        theKorvaxApi.SetData(table, CBuchung::STEUERSCHLUESSEL, key, id, 0, nullptr, nullptr);
    }

    std::vector<const char*> captions, names;
    ColumnArrays(ExportColumns(), captions, names);
    const std::string folder = TemplatesFolderText();
    bool handedOver = false;
    if (list.count > 0) {
        handedOver = theKorvaxApi.KORVAX_Export(table, exportTarget.empty() ? nullptr : exportTarget.c_str(),
                                                folder.c_str(), nullptr, 0, 0x1000, list.count, list.ids,
                                                static_cast<int32_t>(names.size()), captions.data(), names.data(),
                                                nullptr) == 1;
        // When the library asked for the target, its refusal (the engine's
        // free text) cannot be told apart from the user's cancel in its
        // dialog, so it is not reported; a missing library still is.
        const bool libraryRefused = theKorvaxApi.KORVAX_GetLastError &&
                                    theKorvaxApi.KORVAX_GetLastError() == KORVAX_ERROR_FREE_TEXT;
        // With a preset target every failure gets past this test; without one, a free-text error
        // is passed over. FailureText still silences a cancel.
        if (!handedOver && !(exportTarget.empty() && libraryRefused)) {
            const std::string failure = FailureText("exportiert");
            if (!failure.empty()) Show(failure, zlv::MessageIcon::Error);
        }
    } else {
        Show("Es gibt keine Buchungen, die exportiert werden können."_cp1252);
    }
    // Shown whatever the outcome of the export, since the accounts were noted while the keys were
    // worked out.
    if (!manual.Empty()) Show(manual.Text());
    return handedOver;
}

} // namespace zelvaro::exchange

/*
 * Gives the booking code shared access to Korvax tables: field values pass through RawValue and
 * WriteValue as text, and RecordsBelow collects record ids for the loops that work on whole
 * tables. On top of these sit an account filter remembered per company, a pass that refreshes
 * saved account numbers, and import and export of a table as a file. The tables and the company
 * name come from the shared theGlobal, so results depend on which company is open. Failures are
 * reported through false, an empty string or an empty list.
 */
#include "zelvaro/bookings/master_data_common.h"

#include <algorithm>

#include "platform/profile_store.h"
#include "zelvaro/bookings/booking_form_logic.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro::bookings {

namespace {

constexpr int kKontenNummer = 2;
constexpr int kKontenName = 1;

// A year of -1 means no year is given and leaves the choice to GetKontenDB. Otherwise 2006 selects
// m_dbKonten and 2007 selects m_dbKonten07. Account ids must be looked up in the table of their
// own year.
KORVAX_DB KontenOfYear(long year)
{
    if (year == -1) return theGlobal.GetKontenDB(nullptr);
    return year < 2007 ? theGlobal.m_dbKonten : theGlobal.m_dbKonten07;
}

// Whether a handle is one of the open company's own tables.
bool IsCompanyTable(KORVAX_DB db)
{
    for (const CGlobal::TableSlot& slot : CGlobal::CloseOrder())
        if (theGlobal.*slot.handle == db) return true;
    return false;
}

} // namespace

std::string RawValue(KORVAX_DB table, int field, int32_t id)
{
    // A null result becomes an empty string, so callers cannot tell a failed read from an empty
    // field.
    const char* text = theKorvaxApi.GetData(table, field, id, 1, 0);
    return text ? text : "";
}

bool WriteValue(KORVAX_DB table, int field, int32_t id, const std::string& value)
{
    return theKorvaxApi.SetData(table, field, value.c_str(), id, 0, nullptr, nullptr) == 1;
}

bool IsSet(KORVAX_DB table, int field, int32_t id) { return zlv::ReadInteger(RawValue(table, field, id)) != 0; }

bool TableReferences(KORVAX_DB table, int field, int32_t id)
{
    if (!table) return false;
    // Starts at -1 so that a hit counts only if the search also reports a record id.
    int32_t found = -1;
    const std::string text = std::to_string(id);
    return theKorvaxApi.HasDataMember(table, field, text.c_str(), 1, 0, &found, -1) > 0 && found != -1;
}

bool BookingsReference(int32_t id, std::initializer_list<int> fields)
{
    for (int field : fields)
        if (TableReferences(theGlobal.m_dbBuchungen, field, id)) return true;
    return false;
}

bool ReloadTable(KORVAX_DB table)
{
    // KORVAX_Load is a function pointer that may be null, so it is tested before the call.
    return table && theKorvaxApi.KORVAX_Load && theKorvaxApi.KORVAX_Load(table, nullptr, 1) == 1;
}

bool SaveTable(KORVAX_DB table) { return table && theKorvaxApi.Save(table, nullptr) == 1; }

std::vector<int32_t> RecordsBelow(KORVAX_DB table, int32_t root, const char* filter)
{
    zlv::IdList list;
    std::vector<int32_t> out;
    // A null table and a failed listing both give an empty list, which callers see as a table
    // without records.
    if (!table || !zlv::ListEntries(table, filter, list, 2, root, true)) return out;
    out.assign(list.begin(), list.end());
    return out;
}

// ---------------------------------------------------------------- filter

void AccountFilter::Load(const zlv::ProfileStore& profile, const std::string& section, const std::string& prefix,
                         int defaultType)
{
    const std::string company = theGlobal.m_FirmenName;
    type = profile.readInt(section, prefix + "FILTER_TYPE_" + company, defaultType);
    root = profile.readInt(section, prefix + "FILTER_ROOT_" + company, -2);
    // The stored filter string is not read back; the text is rebuilt from the command below.
    text.clear();
    // Swallows messages, so restoring a saved filter does not report to the user.
    class Quiet : public BookingPrompts {
    public:
        void Message(const std::string&) override {}
    } quiet;
    KORVAX_DB konten = theGlobal.GetKontenDB(nullptr);
    // A remembered root may have gone from the account table; -2 stands for no particular root and
    // needs no check.
    if (root != -2 && !theKorvaxApi.HasMember(konten, root)) root = -2;
    // A command of the menu on the list's side (odd Haben, even Soll).
    const bool sideOk = (type % 2) == (defaultType % 2);
    // The upper bound includes the even partner of the last command. With a default of 5011, a
    // stored 5032 lies in this range but fails the parity test, so the default is used.
    const bool inMenu = type >= filtercmd::Hits && type <= filtercmd::Reduziert + 1;
    if (!sideOk || !inMenu) {
        type = defaultType;
        root = -2;
    }
    // The account tree's selection is chosen again by the dialog.
    if (type == filtercmd::Kontenbaum || type == filtercmd::Kontenbaum + 1) return;
    std::string made;
    int32_t madeRoot = -2;
    if (GetKontenFilter(type, madeRoot, made, quiet)) {
        text = made;
        root = madeRoot;
    } else {
        type = filtercmd::Kein + (defaultType % 2);
        root = -2;
    }
}

void AccountFilter::Store(zlv::ProfileStore& profile, const std::string& section, const std::string& prefix) const
{
    const std::string company = theGlobal.m_FirmenName;
    profile.writeString(section, prefix + "FILTER_STRING_" + company, text);
    profile.writeInt(section, prefix + "FILTER_ROOT_" + company, root);
    profile.writeInt(section, prefix + "FILTER_TYPE_" + company, type);
}

bool AccountFilter::Choose(int command, BookingPrompts& prompts)
{
    // Works on copies, so the filter keeps its old state when GetKontenFilter returns false.
    int32_t newRoot = root;
    std::string newText = text;
    if (!GetKontenFilter(command, newRoot, newText, prompts)) return false;
    type = command;
    root = newRoot;
    text = newText;
    return true;
}

void AccountFilter::Offered(std::vector<int32_t>& ids, std::vector<std::string>& names) const
{
    // Both lists are refilled in step: names[i] belongs to ids[i].
    ids.clear();
    names.clear();
    KORVAX_DB konten = theGlobal.GetKontenDB(nullptr);
    for (int32_t id : RecordsBelow(konten, root, text.empty() ? nullptr : text.c_str())) {
        ids.push_back(id);
        names.push_back(RawValue(konten, kKontenName, id));
    }
}

const std::vector<std::pair<int, const char*>>& KontenfilterMenu()
{
    // The commands listed are the odd ones; adding 1 gives the even side, as 5031 becomes 5032.
    // Pairs with 0 have a null label, so test it before use.
    static const std::vector<std::pair<int, const char*>> menu = {
        {5011, "Kein Filter"},
        {0, nullptr},
        {5081, "Reduzierter Standardkontenrahmen"},
        {0, nullptr},
        {5071, "Benutzerdefiniert"},
        {0, nullptr},
        {5001, "Hits"},
        {0, nullptr},
        {5021, "Aktuelle Auswahl im Kontenbaum"},
        {0, nullptr},
        {5031, "Einnahmen"},
        {5041, "Ausgaben"},
        {5051, "Neutral"},
        {5061, "Finanzkonten"},
    };
    return menu;
}

// ---------------------------------------------------------------- links

void SyncSavedNumbers(KORVAX_DB table, int idField, int numberField, int yearField)
{
    for (int32_t id : RecordsBelow(table)) {
        const long year = yearField < 0 ? -1 : zlv::ReadInteger(RawValue(table, yearField, id));
        KORVAX_DB konten = KontenOfYear(year);
        const long account = zlv::ReadInteger(RawValue(table, idField, id));
        std::string number;
        // A negative or unknown account leaves the number empty, which then clears the saved one.
        if (account >= 0 && theKorvaxApi.HasMember(konten, static_cast<int32_t>(account)))
            number = RawValue(konten, kKontenNummer, static_cast<int32_t>(account));
        // Writes only on a difference, so records already up to date are not touched.
        if (RawValue(table, numberField, id) != number) WriteValue(table, numberField, id, number);
    }
}

// ---------------------------------------------------------------- exchange files

bool ImportTableFile(KORVAX_DB table, const std::string& path, std::vector<int32_t>* added)
{
    if (!table || path.empty()) return false;
    KORVAX_DB file = theKorvaxApi.OpenDB(path.c_str());
    if (!file) return false;
    // OpenDB can hand back a table that is already open; closing that handle would take it away
    // from the rest of the program.
    const bool own = file == table || IsCompanyTable(file);
    bool ok = theKorvaxApi.HasSameDataFields(table, file, 1) == 1;
    // All rows are copied before the table is emptied, because file and table may be the same
    // handle.
    std::vector<std::vector<std::string>> rows;
    if (ok) {
        const int32_t fields = theKorvaxApi.GetFieldSize(file);
        for (int32_t id : RecordsBelow(file)) {
            std::vector<std::string> row;
            for (int32_t f = 1; f < fields; ++f) row.push_back(RawValue(file, f, id));
            rows.push_back(std::move(row));
        }
    }
    if (!own) theKorvaxApi.CloseDB(file);
    // Differing fields end the import here, before any existing record is deleted.
    if (!ok) return false;
    theKorvaxApi.EmptyData(table, 1);
    for (const auto& row : rows) {
        const int32_t id = theKorvaxApi.AddRecord(table, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        if (id < 0) continue;
        // Copying began at field 1, so row[0] goes back to field 1 and row[f] to field f + 1.
        for (size_t f = 0; f < row.size(); ++f) WriteValue(table, static_cast<int>(f + 1), id, row[f]);
        if (added) added->push_back(id);
    }
    return true;
}

bool ExportTableFile(KORVAX_DB table, const std::string& path)
{
    // An empty path is refused; SaveTable covers saving without a path.
    return table && !path.empty() && theKorvaxApi.Save(table, path.c_str()) == 1;
}

} // namespace zelvaro::bookings

#pragma once
// The journal the company benchmarks fill: accounts of the company's 2007
// chart, rows drawn from a seed, each written as a booking with the fields
// the journal, the balances and the integrity pass read, and the same rows
// in a SQLite table beside it.

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"

namespace bench {

struct JournalAccount {
    int32_t id;
    std::string number, name, type;   // type: only when picked with types
};

// One booking as both sides store it.
struct JournalRow {
    int date;              // yyyymmdd
    std::string dateText;  // dd.mm.yyyy
    int soll, haben;       // indexes into the accounts
    long long cents;
};

// The first accounts of the 2007 chart that have a number, up to count,
// leaving out the one numbered skipNumber (null: none); withTypes reads
// each account's type too.
inline std::vector<JournalAccount> PickAccounts(int count, const char* skipNumber, bool withTypes)
{
    std::vector<JournalAccount> accounts;
    zlv::IdList list;
    zlv::ListEntries(theGlobal.m_dbKonten07, nullptr, list);
    for (int32_t id : list) {
        const char* number = theKorvaxApi.GetData(theGlobal.m_dbKonten07, 2, id, 1, 0);
        const char* name = theKorvaxApi.GetData(theGlobal.m_dbKonten07, 1, id, 1, 0);
        const char* type = withTypes ? theKorvaxApi.GetData(theGlobal.m_dbKonten07, 4, id, 1, 0) : nullptr;
        if (!number || !*number || (skipNumber && std::string(number) == skipNumber)) continue;
        accounts.push_back({id, number, name ? name : "", type ? type : ""});
        if (static_cast<int>(accounts.size()) == count) break;
    }
    return accounts;
}

// count rows over accountCount accounts (Soll and Haben never the same),
// dated on days 1 to 28 of the years firstYear to lastYear, 1.00 to
// 5,000.00; the same seed gives the same rows.
inline std::vector<JournalRow> MakeRows(int count, unsigned seed, int accountCount, int firstYear, int lastYear)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> account(0, accountCount - 1), day(1, 28), month(1, 12),
        year(firstYear, lastYear), cents(100, 500000);
    std::vector<JournalRow> rows(static_cast<size_t>(count));
    for (JournalRow& r : rows) {
        const int d = day(random), m = month(random);
        // A single year draws nothing for it.
        const int y = firstYear == lastYear ? firstYear : year(random);
        r.date = y * 10000 + m * 100 + d;
        char text[16];
        std::snprintf(text, sizeof text, "%02d.%02d.%04d", d, m, y);
        r.dateText = text;
        r.soll = account(random);
        do r.haben = account(random);
        while (r.haben == r.soll);
        r.cents = cents(random);
    }
    return rows;
}

// Adds the row as booking n ("RE<n>") to the bookings table, in the batch
// when asked, with the accounts' types when they were picked; its id.
inline int32_t AddBooking(const JournalRow& r, const std::vector<JournalAccount>& accounts, int n, bool batch,
                          bool withTypes)
{
    KORVAX_DB t = theGlobal.m_dbBuchungen;
    const int32_t id = theKorvaxApi.AddRecord(t, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    if (id < 0) return id;
    const JournalAccount& s = accounts[static_cast<size_t>(r.soll)];
    const JournalAccount& h = accounts[static_cast<size_t>(r.haben)];
    const std::string amount = zlv::FormatAmount(static_cast<double>(r.cents) / 100.0);
    const std::string sollId = std::to_string(s.id), habenId = std::to_string(h.id);
    const std::string number = "RE" + std::to_string(n);
    const struct {
        int field;
        const char* value;
    } values[] = {
        {CBuchung::BELEGDATUM, r.dateText.c_str()},
        {CBuchung::BELEGNUMMER, number.c_str()},
        {CBuchung::BUCHUNGSTEXT, "Benchmark"},
        {CBuchung::SOLLKONTO_NAME, sollId.c_str()},
        {CBuchung::HABENKONTO_NAME, habenId.c_str()},
        {CBuchung::BRUTTO_BETRAG, amount.c_str()},
        {CBuchung::NETTO_BETRAG, amount.c_str()},
        {CBuchung::STEUERSATZ_IN_PROZENT, "0.00"},
        {CBuchung::SOLLKONTO_NUMMER, sollId.c_str()},
        {CBuchung::HABENKONTO_NUMMER, habenId.c_str()},
        {CBuchung::STORNO, "0"},
        {CBuchung::IM_STAPEL, batch ? "1" : "0"},
        {CBuchung::HABEN_NETTO, amount.c_str()},
        {CBuchung::SOLL_NETTO, amount.c_str()},
        {CBuchung::HABENKONTO_NUMMER_SICHERUNG, h.number.c_str()},
        {CBuchung::SOLLKONTO_NUMMER_SICHERUNG, s.number.c_str()},
        {CBuchung::INVALID, "0"},
        {CBuchung::SOLLKONTO_NAME_SICHERUNG, s.name.c_str()},
        {CBuchung::HABENKONTO_NAME_SICHERUNG, h.name.c_str()},
    };
    for (const auto& v : values) theKorvaxApi.SetData(t, v.field, v.value, id, 0, nullptr, nullptr);
    if (withTypes) {
        theKorvaxApi.SetData(t, CBuchung::HABENKONTOTYP_SICHERUNG, h.type.c_str(), id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(t, CBuchung::SOLLKONTOTYP_SICHERUNG, s.type.c_str(), id, 0, nullptr, nullptr);
    }
    return id;
}

// Runs SQL on SQLite; false with SQLite's message.
inline bool Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
    sqlite3_free(error);
    return false;
}

// The SQLite side's bookings table; soll and haben are account indexes.
constexpr const char* kSqlBookingsTable =
    "CREATE TABLE buchungen (id INTEGER PRIMARY KEY, belegdatum INTEGER, belegnummer TEXT, text TEXT, soll INTEGER, "
    "haben INTEGER, brutto INTEGER, netto INTEGER, im_stapel INTEGER, invalid INTEGER, storno INTEGER)";

// Inserts rows [from, to) as AddBooking writes them (row i is "RE<i>").
inline void InsertRows(sqlite3* db, const std::vector<JournalRow>& rows, size_t from, size_t to, int batch)
{
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO buchungen (belegdatum, belegnummer, text, soll, haben, brutto, netto, im_stapel, "
                       "invalid, storno) VALUES (?, ?, 'Benchmark', ?, ?, ?, ?, ?, 0, 0)",
                       -1, &insert, nullptr);
    for (size_t i = from; i < to; ++i) {
        const JournalRow& r = rows[i];
        const std::string number = "RE" + std::to_string(i);
        sqlite3_bind_int(insert, 1, r.date);
        sqlite3_bind_text(insert, 2, number.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, r.soll);
        sqlite3_bind_int(insert, 4, r.haben);
        sqlite3_bind_int64(insert, 5, r.cents);
        sqlite3_bind_int64(insert, 6, r.cents);
        sqlite3_bind_int(insert, 7, batch);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

// A SQLite file database at path with the rows in its bookings table,
// inserted in one transaction.
inline sqlite3* OpenSqliteJournal(const std::string& path, const std::vector<JournalRow>& rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    Exec(db, kSqlBookingsTable);
    Exec(db, "BEGIN");
    InsertRows(db, rows, 0, rows.size(), 0);
    Exec(db, "COMMIT");
    return db;
}

} // namespace bench

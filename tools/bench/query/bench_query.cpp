// Times two filters over 100,000 records - a date range and a text prefix -
// and the same selections in SQLite (in memory, no index) on the same rows,
// in the same run. Prints the best of several rounds for each.
#include "korvax/core/db_manager.h"
#include "korvax/korvax.h"
#include "korvax/query/database_binding.h"
#include "platform/cp1252_literal.h"
#include "platform/regional.h"
#include "tools/bench/bench_report.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRecords = 100000;
// Read once, before main starts. atoi turns text that is no number into 0, and with 0 rounds
// best() runs nothing and returns its start value of 1e300.
const int kRounds = std::getenv("BENCH_ROUNDS") ? std::atoi(std::getenv("BENCH_ROUNDS")) : 7;

// The date stays in three numbers because each side needs its own text: from the same row, main
// writes 5.3.2007 for our database and 2007-03-05 for SQLite.
struct Row {
    std::string name;
    int day, month, year;
};

std::vector<Row> makeRows()
{
    // Two of the eight names, Meier and Meiners, start with "Mei", so the prefix filter should
    // pick about a quarter of the rows. Obermeier holds these letters only inside the name and
    // must stay out.
    static const char* kNames[] = {"Meier", "Müller"_cp1252, "Schmidt", "Obermeier", "Becker", "Meiners", "Wagner", "Hoffmann"};
    // The fixed seed gives the same rows on every run of one build, so the figures of two runs can
    // be compared.
    std::mt19937 random(4711);
    std::vector<Row> rows;
    rows.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        Row row;
        row.name = std::string(kNames[random() % 8]) + " " + std::to_string(random() % 1000);
        row.day = 1 + static_cast<int>(random() % 28);
        row.month = 1 + static_cast<int>(random() % 12);
        // 2005 to 2009 makes 60 months. The date filter covers four of them, so about 6,700 of the
        // 100,000 rows match.
        row.year = 2005 + static_cast<int>(random() % 5);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Best time of several rounds in milliseconds, and the count of the last.
double best(const std::function<size_t()>& run, size_t& count)
{
    double fastest = 1e300;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        count = run();
        const std::chrono::duration<double, std::milli> took = Clock::now() - start;
        fastest = std::min(fastest, took.count());
    }
    return fastest;
}

// Steps through the matching rows instead of asking for COUNT(*), so SQLite has to deliver each
// row, as our filter has to fill a list. The SQL is compiled on each call, inside the measured
// time. If that fails, statement stays null, the step returns an error and the count is 0.
size_t sqliteCount(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    size_t count = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        ++count;
    sqlite3_finalize(statement);
    return count;
}

} // namespace

int main()
{
    zlv::RegionalSettings regional;
    zlv::setRegionalSettings(&regional);
    const std::vector<Row> rows = makeRows();

    // Our database, filled through the exports.
    // Size class 3: the hash tables of a large database.
    KORVAX_DB handle = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 3, 0, 0);
    FieldDesc name{};
    name.type = 0; name.maxLength = -1; name.allowEmpty = 1; name.allowDuplicates = 1;
    name.dateFormat = "%d.%m.%Y"; name.name = "NAME"; name.caption = "NAME";
    KORVAX_AddField(handle, &name, -1, 1);
    FieldDesc date = name;
    date.type = 5; date.name = "DATUM"; date.caption = "DATUM";
    KORVAX_AddField(handle, &date, -1, 1);
    for (const Row& row : rows) {
        const int32_t id = KORVAX_AddRecord(handle, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        const std::string day = std::to_string(row.day) + "." + std::to_string(row.month) + "." + std::to_string(row.year);
        KORVAX_SetData(handle, name.fieldIndex, row.name.c_str(), id, 0, nullptr, nullptr);
        KORVAX_SetData(handle, date.fieldIndex, day.c_str(), id, 0, nullptr, nullptr);
    }
    korvax::TDBManager& db = *reinterpret_cast<korvax::TDBManager*>(handle);
    // Collected once, outside the timings; both filters select from this same list.
    const std::vector<int32_t> candidates = korvax::query::TDBManagerQueryDatabase(db).collectEntries();

    // The same rows in SQLite, in memory, without an index.
    sqlite3* lite = nullptr;
    sqlite3_open(":memory:", &lite);
    sqlite3_exec(lite, "CREATE TABLE buchung(id INTEGER, name TEXT, datum TEXT)", nullptr, nullptr, nullptr);
    // One transaction for all inserts; otherwise each would be committed on its own.
    sqlite3_exec(lite, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(lite, "INSERT INTO buchung VALUES(?, ?, ?)", -1, &insert, nullptr);
    for (size_t i = 0; i < rows.size(); ++i) {
        char iso[16];
        // SQLite compares these as text, which gives date order only with the year first and zeros
        // filled in: '2007-03-01' sorts before '2007-06-30'. Ten characters and the end mark fit
        // into the 16 bytes.
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", rows[i].year, rows[i].month, rows[i].day);
        sqlite3_bind_int(insert, 1, static_cast<int>(i));
        sqlite3_bind_text(insert, 2, rows[i].name.c_str(), -1, SQLITE_TRANSIENT);
        // iso is gone after this pass, so SQLite is told to take its own copy.
        sqlite3_bind_text(insert, 3, iso, -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // A stepped statement must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(lite, "COMMIT", nullptr, nullptr, nullptr);

    struct Case {
        const char* label;
        const char* filter;
        const char* sql;
    };
    const Case cases[] = {
        {"date range", "\\eval{DATUM|>=|1.3.2007} and \\eval{DATUM|<=|30.6.2007}",
         "SELECT id FROM buchung WHERE datum >= '2007-03-01' AND datum <= '2007-06-30'"},
        {"text prefix", "\\eval{NAME|=|\"Mei\"|8}", "SELECT id FROM buchung WHERE name GLOB 'Mei*'"},
    };
    std::printf("%d records, best of %d rounds\n", kRecords, kRounds);
    std::printf("%-12s %10s %10s %8s %8s %7s\n", "filter", "korvax ms", "sqlite ms", "korvax", "sqlite", "ratio");
    for (const Case& c : cases) {
        size_t ours = 0;
        size_t theirs = 0;
        const double oursMs = best([&] {
            std::vector<int32_t> selected;
            korvax::query::QX_SelectByFilter(db, c.filter, candidates, selected);
            return selected.size();
        }, ours);
        const double theirsMs = best([&] { return sqliteCount(lite, c.sql); }, theirs);
        // If the two counts differ, the sides did not select the same rows and the ratio compares
        // different work.
        std::printf("%-12s %10.2f %10.2f %8zu %8zu %7.2f\n", c.label, oursMs, theirsMs, ours, theirs, oursMs / theirsMs);
        bench::ReportRow(c.label, oursMs / 1e3, "SQLite WHERE, no index", theirsMs / 1e3, "1.0");
    }
    sqlite3_close(lite);
    KORVAX_CloseAllDBs();
    return 0;
}

// The engine beside SQLite doing the same work in the same run, printed as
// ratios (engine time / SQLite time):
//
//   bench_engine [records (100000)] [rounds (3)]
//
// Both sides hold one table of 20 columns, even columns text, odd columns
// numbers (as in bench_dbd). The engine is used only through its exports,
// as a host uses libkorvax.so; SQLite works on a file database.
//
//   add     engine: KORVAX_AddRecord and KORVAX_SetData of the 20 values;
//           SQLite: one transaction, a prepared INSERT of the 20 values.
//   set     every field of every record gets a new value. Engine:
//           KORVAX_SetData; SQLite: a prepared UPDATE per row in the same
//           transaction.
//   save    everything so far reaches the file. Engine: KORVAX_Save without
//           compression (the compressed figure follows as an extra line);
//           SQLite: COMMIT and close. SQLite's page cache is made large
//           enough to hold the whole transaction, so that, as with the
//           engine, add and set work in memory and the save writes it all.
//           Both make it durable: SQLite runs with journal_mode DELETE and
//           synchronous FULL (its defaults: the journal and the database
//           file are synced), the engine syncs its new file and its folder.
//   open    engine: KORVAX_OpenDB of the file (which reads every record);
//           SQLite: open and a first full read of every column of every row.
//   filter  a named filter selecting 10 % of the records (a number field
//           below 10000), listed through KORVAX_GetCategoryChildList;
//           SQLite: SELECT id ... WHERE, no index on either side.
//   sort    a named sort setting on one text and one number field, all
//           records through KORVAX_SortFlat; SQLite: SELECT id ... ORDER BY
//           with the text compared without regard to case, fetching all ids.
//   delete  every second record, one call each. Engine: KORVAX_DeleteRecord;
//           SQLite: a prepared DELETE per id in one transaction (its COMMIT
//           is shown apart, as the engine writes nothing here).
//
// add, set, save and open run once per round on fresh databases; filter and
// sort run five times per round. Every figure is the best over the rounds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "korvax/korvax.h"
#include "platform/temp_files.h"
#include "tools/bench/bench_table.h"
#include "tools/bench/bench_report.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFields = bench::kTableFields;
constexpr int kQueryRepeats = 5;
constexpr const char* kFilterName = "Zehntel";
constexpr const char* kSortName = "Kunde und Betrag";

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "bench_engine: %s failed (engine error %d)\n", what, KORVAX_GetLastError());
    std::exit(1);
}

void Check(bool ok, const char* what)
{
    if (!ok)
        Fail(what);
}

void CheckLite(sqlite3* lite, int rc, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "bench_engine: SQLite %s failed: %s\n", what, lite ? sqlite3_errmsg(lite) : "");
        std::exit(1);
    }
}

void Exec(sqlite3* lite, const std::string& sql)
{
    CheckLite(lite, sqlite3_exec(lite, sql.c_str(), nullptr, nullptr, nullptr), sql.c_str());
}

sqlite3_stmt* Prepare(sqlite3* lite, const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    CheckLite(lite, sqlite3_prepare_v2(lite, sql.c_str(), -1, &statement, nullptr), sql.c_str());
    return statement;
}

// The value of a field of record r; generation 0 for add, 1 for set. Numbers
// of a field run through every value below 100000 once per 100000 records,
// so "below 10000" selects a tenth; texts repeat every 997 records.
long NumberCents(int r, int f, int generation)
{
    return ((r * 37L + f * 101L + generation * 53L) % 100000L) * 100L + (generation ? 50 : 25);
}

std::string EngineNumber(long cents)
{
    return std::to_string(cents / 100) + "," + std::to_string(cents % 100);
}

std::string TextValue(int r, int f, int generation)
{
    return (generation ? "Kunde " : "Kundin ") + std::to_string((r * 7 + generation) % 997) + " Text " +
           std::to_string(f);
}

struct Figures {
    double ours = 1e300;
    double theirs = 1e300;
    void Take(double o, double t)
    {
        ours = std::min(ours, o);
        theirs = std::min(theirs, t);
    }
};

struct Results {
    Figures add, set, save, open, filter, sort, remove;
    double saveCompressed = 1e300, openCompressed = 1e300, liteDeleteCommit = 1e300;
    size_t fileBytes = 0, compressedBytes = 0, liteBytes = 0;
    int32_t filtered = 0, sorted = 0;
    bool sameSelection = true, sameOrder = true;
};

size_t FileBytes(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size < 0 ? 0 : static_cast<size_t>(size);
}

KORVAX_DB NewEngineDatabase()
{
    KORVAX_DB db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 3, 0, 0);
    Check(db != nullptr, "new database");
    Check(bench::AddTableFields(db), "add fields");
    return db;
}

std::string LiteColumns(const char* text, const char* number)
{
    std::string columns;
    for (int f = 0; f < kFields; ++f)
        columns += ", f" + std::to_string(f) + (f % 2 ? number : text);
    return columns;
}

void BindRow(sqlite3_stmt* statement, int r, int generation)
{
    for (int f = 0; f < kFields; ++f) {
        if (f % 2) {
            sqlite3_bind_double(statement, f + 1, double(NumberCents(r, f, generation)) / 100.0);
        } else {
            const std::string text = TextValue(r, f, generation);
            sqlite3_bind_text(statement, f + 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
}

std::vector<int32_t> EngineList(KORVAX_DB db, const char* filter)
{
    int32_t count = 0;
    int32_t* ids = nullptr;
    Check(KORVAX_GetCategoryChildList(db, -2, 0, 0, 1, 0, &count, &ids, 2, filter, 0) == 1, "child list");
    std::vector<int32_t> out(ids, ids + count);
    KORVAX_GetCategoryDeleteChildList(ids);
    return out;
}

std::vector<int32_t> EngineSort(KORVAX_DB db)
{
    int32_t count = 0;
    int32_t* ids = nullptr;
    Check(KORVAX_SortFlat(db, kSortName, &count, &ids) == 1, "flat sort");
    std::vector<int32_t> out(ids, ids + count);
    KORVAX_GetCategoryDeleteChildList(ids);
    return out;
}

std::vector<int32_t> LiteIds(sqlite3* lite, const char* sql)
{
    sqlite3_stmt* statement = Prepare(lite, sql);
    std::vector<int32_t> out;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        out.push_back(sqlite3_column_int(statement, 0));
    CheckLite(lite, rc, sql);
    sqlite3_finalize(statement);
    return out;
}

// One round on fresh databases; the engine ids are the SQLite row ids.
void Round(int records, const std::string& folder, Results& results)
{
    const std::string engineFile = folder + "bench.dbd";
    const std::string packedFile = folder + "bench-packed.dbd";
    const std::string liteFile = folder + "bench.sqlite";
    for (const std::string& file : {engineFile, packedFile, liteFile, liteFile + "-journal"})
        std::remove(file.c_str());

    KORVAX_DB db = NewEngineDatabase();
    sqlite3* lite = nullptr;
    CheckLite(lite, sqlite3_open(liteFile.c_str(), &lite), "open");
    Exec(lite, "PRAGMA cache_size = -4000000");
    Exec(lite, "PRAGMA journal_mode = DELETE");
    Exec(lite, "PRAGMA synchronous = FULL");
    Exec(lite, "CREATE TABLE buchung(id INTEGER PRIMARY KEY" + LiteColumns(" TEXT", " REAL") + ")");
    std::vector<int32_t> ids(static_cast<size_t>(records));

    // add
    auto start = Clock::now();
    for (int r = 0; r < records; ++r) {
        const int32_t id = KORVAX_AddRecord(db, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        for (int f = 0; f < kFields; ++f) {
            const std::string value = f % 2 ? EngineNumber(NumberCents(r, f, 0)) : TextValue(r, f, 0);
            KORVAX_SetData(db, f, value.c_str(), id, 0, nullptr, nullptr);
        }
        ids[static_cast<size_t>(r)] = id;
    }
    const double ourAdd = SecondsSince(start);
    Check(*std::min_element(ids.begin(), ids.end()) >= 0, "add record");
    start = Clock::now();
    Exec(lite, "BEGIN");
    std::string names, placeholders;
    for (int f = 0; f < kFields; ++f) {
        names += "f" + std::to_string(f) + ", ";
        placeholders += "?, ";
    }
    sqlite3_stmt* insert = Prepare(lite, "INSERT INTO buchung(" + names + "id) VALUES(" + placeholders + "?)");
    for (int r = 0; r < records; ++r) {
        BindRow(insert, r, 0);
        sqlite3_bind_int(insert, kFields + 1, ids[static_cast<size_t>(r)]);
        CheckLite(lite, sqlite3_step(insert), "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    results.add.Take(ourAdd, SecondsSince(start));

    // set
    start = Clock::now();
    for (int r = 0; r < records; ++r)
        for (int f = 0; f < kFields; ++f) {
            const std::string value = f % 2 ? EngineNumber(NumberCents(r, f, 1)) : TextValue(r, f, 1);
            KORVAX_SetData(db, f, value.c_str(), ids[static_cast<size_t>(r)], 0, nullptr, nullptr);
        }
    const double ourSet = SecondsSince(start);
    std::string assignments;
    for (int f = 0; f < kFields; ++f)
        assignments += std::string(f ? ", " : "") + "f" + std::to_string(f) + " = ?";
    start = Clock::now();
    sqlite3_stmt* update = Prepare(lite, "UPDATE buchung SET " + assignments + " WHERE id = ?");
    for (int r = 0; r < records; ++r) {
        BindRow(update, r, 1);
        sqlite3_bind_int(update, kFields + 1, ids[static_cast<size_t>(r)]);
        CheckLite(lite, sqlite3_step(update), "update");
        sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    results.set.Take(ourSet, SecondsSince(start));
    // The stored form of a number must be what the engine makes of the text.
    Check(std::string(KORVAX_GetData(db, 1, ids[0], 0, 0)) == EngineNumber(NumberCents(0, 1, 1)),
          "number round trip");

    // The named filter and sort setting go into the file with the records.
    const FilterPartDesc below{"Feld1", 0, "10000", 1, 0, 0, 0};
    Check(KORVAX_SetFilter(db, kFilterName, &below) == 1, "set filter");
    Check(KORVAX_SetListSortTopInfo(db, kSortName, 1, 1, 0) == 1, "sort key number");
    Check(KORVAX_SetListSortTopInfo(db, kSortName, 0, 1, 0) == 1, "sort key text");

    // save
    Check(KORVAX_SetPWDAndCompression(db, "", 0) == 1, "no compression");
    start = Clock::now();
    Check(KORVAX_Save(db, engineFile.c_str()) == 1, "save");
    const double ourSave = SecondsSince(start);
    start = Clock::now();
    Exec(lite, "COMMIT");
    CheckLite(lite, sqlite3_close(lite), "close");
    results.save.Take(ourSave, SecondsSince(start));
    Check(KORVAX_SetPWDAndCompression(db, "", 1) == 1, "compression");
    start = Clock::now();
    Check(KORVAX_Save(db, packedFile.c_str()) == 1, "compressed save");
    results.saveCompressed = std::min(results.saveCompressed, SecondsSince(start));
    Check(KORVAX_CloseDB(db) == 1, "close");
    results.fileBytes = FileBytes(engineFile);
    results.compressedBytes = FileBytes(packedFile);
    results.liteBytes = FileBytes(liteFile);

    // open
    start = Clock::now();
    KORVAX_DB packed = KORVAX_OpenDB(packedFile.c_str(), nullptr, 1, 0, nullptr, 3, 0, 0);
    results.openCompressed = std::min(results.openCompressed, SecondsSince(start));
    Check(packed != nullptr, "compressed open");
    Check(KORVAX_CloseDB(packed) == 1, "close");
    start = Clock::now();
    db = KORVAX_OpenDB(engineFile.c_str(), nullptr, 1, 0, nullptr, 3, 0, 0);
    const double ourOpen = SecondsSince(start);
    Check(db != nullptr, "open");
    start = Clock::now();
    CheckLite(lite, sqlite3_open(liteFile.c_str(), &lite), "open");
    sqlite3_stmt* all = Prepare(lite, "SELECT * FROM buchung");
    size_t bytes = 0;
    int rc;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW)
        for (int c = 0; c <= kFields; ++c)
            bytes += size_t(sqlite3_column_bytes(all, c));
    CheckLite(lite, rc, "full read");
    sqlite3_finalize(all);
    results.open.Take(ourOpen, SecondsSince(start));
    Check(bytes > 0, "full read");

    // filter
    const char* filterText = KORVAX_GetFilter(db, kFilterName);
    Check(filterText != nullptr, "filter text");
    const std::string filter = filterText;
    const char* filterSql = "SELECT id FROM buchung WHERE f1 < 10000";
    std::vector<int32_t> ours, theirs;
    for (int i = 0; i < kQueryRepeats; ++i) {
        start = Clock::now();
        ours = EngineList(db, filter.c_str());
        const double o = SecondsSince(start);
        start = Clock::now();
        theirs = LiteIds(lite, filterSql);
        results.filter.Take(o, SecondsSince(start));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    results.filtered = static_cast<int32_t>(ours.size());
    results.sameSelection = results.sameSelection && ours == theirs;

    // sort
    const char* sortSql = "SELECT id FROM buchung ORDER BY f0 COLLATE NOCASE, f1";
    for (int i = 0; i < kQueryRepeats; ++i) {
        start = Clock::now();
        ours = EngineSort(db);
        const double o = SecondsSince(start);
        start = Clock::now();
        theirs = LiteIds(lite, sortSql);
        results.sort.Take(o, SecondsSince(start));
    }
    results.sorted = static_cast<int32_t>(ours.size());
    results.sameOrder = results.sameOrder && ours == theirs;

    // delete
    start = Clock::now();
    for (int r = 0; r < records; r += 2)
        Check(KORVAX_DeleteRecord(db, ids[static_cast<size_t>(r)], 0, 0, nullptr, r + 2 >= records) == 1,
              "delete");
    const double ourDelete = SecondsSince(start);
    start = Clock::now();
    Exec(lite, "BEGIN");
    sqlite3_stmt* remove = Prepare(lite, "DELETE FROM buchung WHERE id = ?");
    for (int r = 0; r < records; r += 2) {
        sqlite3_bind_int(remove, 1, ids[static_cast<size_t>(r)]);
        CheckLite(lite, sqlite3_step(remove), "delete");
        sqlite3_reset(remove);
    }
    sqlite3_finalize(remove);
    results.remove.Take(ourDelete, SecondsSince(start));
    start = Clock::now();
    Exec(lite, "COMMIT");
    results.liteDeleteCommit = std::min(results.liteDeleteCommit, SecondsSince(start));
    int32_t categories = -1, left = -1;
    KORVAX_CountEntries(db, &categories, &left);
    Check(left == records / 2 && LiteIds(lite, "SELECT id FROM buchung").size() == size_t(records / 2),
          "half deleted");

    CheckLite(lite, sqlite3_close(lite), "close");
    Check(KORVAX_CloseDB(db) == 1, "close");
}

// target: the goal as a highest ratio, "" when the figure only informs.
void PrintLine(const char* name, const Figures& figures, const char* target)
{
    std::printf("%-8s %10.1f %10.1f %8.2f   %s%s\n", name, figures.ours * 1e3, figures.theirs * 1e3,
                figures.ours / figures.theirs, *target ? "<= " : "", target);
    bench::ReportRow(name, figures.ours, "SQLite", figures.theirs, target);
}

} // namespace

int main(int argc, char** argv)
{
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    if (records < 2 || rounds < 1) {
        std::fprintf(stderr, "usage: bench_engine [records (100000)] [rounds (3)]\n");
        return 2;
    }
    const std::string folder = zlv::makeTempFolder("bench-engine-");
    Results results;
    for (int round = 0; round < rounds; ++round)
        Round(records, folder, results);
    zlv::removeTree(folder);
    KORVAX_CloseAllDBs();

    std::printf("%d records of %d fields, best of %d rounds, SQLite %s\n", records, kFields, rounds,
                sqlite3_libversion());
    std::printf("%-8s %10s %10s %8s   %s\n", "", "korvax ms", "sqlite ms", "ratio", "target");
    PrintLine("add", results.add, "1.0");
    PrintLine("set", results.set, "1.0");
    PrintLine("save", results.save, "1.5");
    PrintLine("open", results.open, "");
    PrintLine("filter", results.filter, "1.0");
    PrintLine("sort", results.sort, "1.0");
    PrintLine("delete", results.remove, "2.0");
    std::printf("compressed: save %.1f ms (%.2f x SQLite save), open %.1f ms (%.2f x SQLite open)\n",
                results.saveCompressed * 1e3, results.saveCompressed / results.save.theirs,
                results.openCompressed * 1e3, results.openCompressed / results.open.theirs);
    std::printf("files: korvax %.1f MB, compressed %.1f MB, SQLite %.1f MB; SQLite commit of the delete %.1f ms\n",
                double(results.fileBytes) / 1e6, double(results.compressedBytes) / 1e6,
                double(results.liteBytes) / 1e6, results.liteDeleteCommit * 1e3);
    std::printf("filter selects %d records (%s as SQLite); sort orders %d records (%s order as SQLite)\n",
                results.filtered, results.sameSelection ? "the same" : "NOT the same", results.sorted,
                results.sameOrder ? "the same" : "not the same");
    return 0;
}

// The exchange files beside SQLite, in one run:
//   export:  the export exchange file of every record, built and written to
//            a file (KORVAX_Export's own work, without the library);
//   import:  an import exchange file of the same rows read into an empty
//            database (KORVAX_Import's work from a ready file);
//   SQLite:  INSERT INTO copy SELECT * FROM rows on a file database, in one
//            transaction: the same rows into a new table of the same shape.
// The three take turns for a number of rounds (each import into a new
// database, each copy into a new table); the best time of each counts.
//
//   bench_exchange [records (100000)] [rounds (5)]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sqlite3.h>

#include "bench_report.h"
#include "bench_check.h"
#include "bench_table.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/exchange/exchange_file.h"
#include "korvax/exchange/exchange_import.h"
#include "korvax/exchange/merge_library.h"
#include "korvax/korvax.h"
#include "korvax/views/hooks.h"
#include "platform/temp_files.h"

namespace {

using bench::Check;
using bench::Seconds;

std::string Cell(int row, int field)
{
    return field % 2 ? std::to_string(row % 9973) + "." + std::to_string(field) : "Text " + std::to_string(row * 7 + field);
}

int Run(int records, int rounds)
{
    const std::string folder = zlv::makeTempFolder("bench-exchange-");

    KORVAX_DB source = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 3, 0, 0);
    Check(source && bench::AddTableFields(source), "fields");
    for (int r = 0; r < records; ++r) {
        const int32_t id = KORVAX_AddRecord(source, -2, "", 0, nullptr, -1, 0, nullptr);
        for (int f = 0; f < bench::kTableFields; ++f)
            KORVAX_SetData(source, f, Cell(r, f).c_str(), id, 0, nullptr, nullptr);
    }
    korvax::TDBManager& db = *korvax::FindDatabase(source);

    // The export writes into a file that is there, as KORVAX_Export's own.
    const std::string exportFile = folder + "export.dat";
    std::ofstream(exportFile, std::ios::binary).flush();
    const std::string importFile = folder + "import.dat";

    sqlite3* lite = nullptr;
    Check(sqlite3_open((folder + "lite.db").c_str(), &lite) == SQLITE_OK, "sqlite open");
    std::string columns;
    for (int f = 0; f < bench::kTableFields; ++f)
        columns += std::string(f ? ", " : "") + "f" + std::to_string(f) + (f % 2 ? " REAL" : " TEXT");
    sqlite3_exec(lite, ("CREATE TABLE rows (" + columns + ");").c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(lite, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    std::string marks;
    for (int f = 0; f < bench::kTableFields; ++f) marks += f ? ",?" : "?";
    sqlite3_prepare_v2(lite, ("INSERT INTO rows VALUES (" + marks + ")").c_str(), -1, &insert, nullptr);
    for (int r = 0; r < records; ++r) {
        for (int f = 0; f < bench::kTableFields; ++f) {
            const std::string text = Cell(r, f);
            sqlite3_bind_text(insert, f + 1, text.c_str(), -1, SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(lite, "COMMIT", nullptr, nullptr, nullptr);

    double exportTime = 1e9;
    double importTime = 1e9;
    double liteTime = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const double exportRound = Seconds([&] {
            Check(korvax::WriteExchangeFile(exportFile, [&](const korvax::ExchangeSink& sink) {
                      return korvax::WriteExportExchange(db, {}, false, sink);
                  }),
                  "export");
        });

        if (round == 0) {
            // The library's part: the export rows as an import file (not timed).
            korvax::ExportExchangeFile exported;
            std::ifstream in(exportFile, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            Check(korvax::ReadExportExchangeFile(bytes, exported), "read export file");
            korvax::ImportExchangeFile file;
            for (const auto& column : exported.columns) file.columns.push_back({column.name, column.sqlType, 2});
            for (const auto& row : exported.rows) {
                std::vector<std::string> cells;
                for (const auto& cell : row) cells.push_back(cell.first);
                file.rows.push_back(std::move(cells));
            }
            std::ofstream(importFile, std::ios::binary) << korvax::WriteImportExchangeFile(file);
        }

        KORVAX_DB target = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 3, 0, 0);
        const double importRound = Seconds([&] {
            Check(KORVAX_Import(target, importFile.c_str(), nullptr, nullptr, nullptr, 0,
                                korvax::kImportFromExchangeFile, nullptr, nullptr, 0, nullptr, nullptr, nullptr) == 1,
                  "import");
        });
        int32_t categories = 0;
        int32_t imported = 0;
        KORVAX_CountEntries(target, &categories, &imported);
        Check(imported == records, "imported count");
        KORVAX_CloseDB(target);

        const std::string copy = "copy" + std::to_string(round);
        sqlite3_exec(lite, ("CREATE TABLE " + copy + " (" + columns + ");").c_str(), nullptr, nullptr, nullptr);
        const double liteRound = Seconds([&] {
            Check(sqlite3_exec(lite, ("BEGIN; INSERT INTO " + copy + " SELECT * FROM rows; COMMIT;").c_str(), nullptr,
                               nullptr, nullptr) == SQLITE_OK,
                  "sqlite copy");
        });
        std::printf("round %d: export %.3f s, import %.3f s, SQLite %.3f s\n", round + 1, exportRound, importRound,
                    liteRound);
        exportTime = std::min(exportTime, exportRound);
        importTime = std::min(importTime, importRound);
        liteTime = std::min(liteTime, liteRound);
    }
    sqlite3_close(lite);

    std::printf("records %d, fields %d, best of %d rounds\n", records, bench::kTableFields, rounds);
    std::printf("export   %.3f s\n", exportTime);
    std::printf("import   %.3f s\n", importTime);
    std::printf("SQLite   %.3f s (INSERT ... SELECT)\n", liteTime);
    std::printf("export+import / SQLite = %.2f\n", (exportTime + importTime) / liteTime);
    bench::ReportRow("export and import", exportTime + importTime, "SQLite INSERT SELECT", liteTime, "");
    KORVAX_CloseAllDBs();
    zlv::removeTree(folder);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    korvax::InstallViewsHooks();
    try {
        return Run(records, rounds);
    } catch (const bench::Failed&) {
        return 1;
    }
}

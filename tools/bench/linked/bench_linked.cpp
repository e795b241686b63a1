// Record changes written through to a MariaDB server this program starts
// for itself, beside a plain client loop sending the same changes with one
// prepared statement, in one run:
//   mysql:   a table linked through the MySQL access library: 10,000 changes
//            of a number field (KORVAX_SetData, one UPDATE each) and 10,000
//            of a text field (UPDATE, then the read-back that looks for a
//            cut text);
//   odbc:    the same through the merge library and MariaDB's ODBC driver;
//   plain:   libmariadb, one prepared UPDATE executed 10,000 times.
//
//   bench_linked [changes (10000)] [rounds (3)]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <mysql.h>
#include <sys/resource.h>

#include "bench_report.h"
#include "bench_check.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/exchange/linked_table.h"
#include "korvax/exchange/merge_library.h"
#include "korvax/korvax.h"
#include "korvax/views/hooks.h"
#include "mysql/mariadb_server.h"
#include "odbc_merge/odbc_test_support.h"

namespace {

constexpr int kRows = 100;

using bench::Check;
using bench::Seconds;

// Opens the linked table of a definition; the records and the fields.
KORVAX_DB OpenLinked(const std::string& definition, std::vector<int32_t>& ids)
{
    KORVAX_DB db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    Check(KORVAX_Import(db, definition.c_str(), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, nullptr,
                        nullptr, nullptr)
              == 1,
          "import");
    korvax::TDBManager& manager = *korvax::FindDatabase(db);
    std::vector<korvax::TDBCategoryData*> entries;
    manager.CollectChildren(manager.DefaultView().root, entries, korvax::kKindRecords, true, false, nullptr, false);
    for (auto* entry : entries) ids.push_back(entry->id);
    Check(ids.size() == kRows, "rows");
    return db;
}

void Changes(KORVAX_DB db, const std::vector<int32_t>& ids, int changes, const char* field, bool text)
{
    const int32_t index = KORVAX_GetFieldIndex(db, field);
    for (int i = 0; i < changes; ++i) {
        const std::string value = text ? "Name " + std::to_string(i) : std::to_string(i) + ",5";
        Check(KORVAX_SetData(db, index, value.c_str(), ids[static_cast<size_t>(i % kRows)], 0, nullptr, nullptr) == 1,
              "change");
    }
}

// The plain client loop: one prepared UPDATE executed for every change.
double PlainLoop(const korvax::test::MariaDbServer& server, int changes)
{
    MYSQL* client = mysql_init(nullptr);
    Check(mysql_real_connect(client, nullptr, "root", nullptr, "b", 0, server.Socket().c_str(), 0) != nullptr,
          "client");
    MYSQL_STMT* statement = mysql_stmt_init(client);
    const std::string sql = "UPDATE t SET betrag = ? WHERE nr = ?";
    Check(mysql_stmt_prepare(statement, sql.data(), sql.size()) == 0, "prepare");
    const double plain = Seconds([&] {
        for (int i = 0; i < changes; ++i) {
            std::string value = std::to_string(i) + ".5", key = std::to_string(i % kRows + 1);
            unsigned long lengths[2] = {value.size(), key.size()};
            MYSQL_BIND binds[2] = {};
            for (int b = 0; b < 2; ++b) {
                binds[b].buffer_type = MYSQL_TYPE_STRING;
                binds[b].length = &lengths[b];
            }
            binds[0].buffer = value.data();
            binds[1].buffer = key.data();
            Check(mysql_stmt_bind_param(statement, binds) == 0 && mysql_stmt_execute(statement) == 0, "plain");
        }
    });
    mysql_stmt_close(statement);
    mysql_close(client);
    return plain;
}

// The statements the server has run so far (its "Queries" counter; the
// question itself counts one).
long long ServerStatements(MYSQL* client)
{
    Check(mysql_query(client, "SHOW GLOBAL STATUS LIKE 'Queries'") == 0, "status");
    MYSQL_RES* result = mysql_store_result(client);
    MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr;
    const long long count = row && row[1] ? std::atoll(row[1]) : 0;
    if (result)
        mysql_free_result(result);
    return count;
}

int Run(int changes, int rounds)
{
    korvax::test::MariaDbServer server;
    // Declared after the server, so that it runs first: the linked tables
    // are closed while their server still answers.
    struct CloseAllAtEnd {
        ~CloseAllAtEnd() { KORVAX_CloseAllDBs(); }
    } closeAll;
    if (!server.Ready()) {
        std::fprintf(stderr, "bench_linked: the MariaDB server did not start\n%s", server.ErrorLog().c_str());
        return 1;
    }
    std::string rows;
    for (int r = 1; r <= kRows; ++r) rows += std::string(r > 1 ? "," : "") + "(" + std::to_string(r) + ", 'x', 0)";
    Check(server.Sql("CREATE DATABASE b; USE b; CREATE TABLE t (nr INT PRIMARY KEY, name VARCHAR(60), betrag DOUBLE); "
                     "INSERT INTO t VALUES "
                     + rows),
          "table");
    korvax::test::PrivateOdbcFiles odbc(server.Folder());
    odbc.Write("[MariaDB]\nDriver=" + korvax::test::MariaDbOdbcDriver() + "\n",
               "[bench]\nDriver=MariaDB\nSOCKET=" + server.Socket() + "\nUSER=root\nDATABASE=b\n");
    const std::string mysqlDefinition = server.Folder() + "/mysql.imp";
    std::ofstream(mysqlDefinition) << "[ODBC_IMPORT]\nMYSQL_USE=1\nMYSQL_SOCKET=" << server.Socket()
                                   << "\nMYSQL_USER=root\nMYSQL_DATABASE=b\nTABLE=t\nKEY_COLUMN=nr\nIMPORT_TYPE=3\n";
    const std::string odbcDefinition = server.Folder() + "/odbc.imp";
    std::ofstream(odbcDefinition) << "[ODBC_IMPORT]\nDATASOURCE=bench\nTABLE=t\nKEY_COLUMN=nr\nIMPORT_TYPE=3\n";

    // Rounds of every variant one after the other; the best round of each
    // counts (the machine is shared).
    std::vector<int32_t> mysqlIds, odbcIds;
    KORVAX_DB linked = OpenLinked(mysqlDefinition, mysqlIds);
    KORVAX_DB viaOdbc = OpenLinked(odbcDefinition, odbcIds);
    struct Variant {
        const char* name;
        std::function<void()> run;
        double best = 1e30;
        double statements = 0;   // per change, in its first round
        double cpu = 1e30;       // this process's processor time per change (µs), least of the rounds
    };
    Variant variants[] = {
        {"plain prepared UPDATE loop ", nullptr},
        {"MySQL library, number field", [&] { Changes(linked, mysqlIds, changes, "betrag", false); }},
        {"MySQL library, text field  ", [&] { Changes(linked, mysqlIds, changes, "name", true); }},
        {"ODBC, number field         ", [&] { Changes(viaOdbc, odbcIds, changes, "betrag", false); }},
        {"ODBC, text field           ", [&] { Changes(viaOdbc, odbcIds, changes, "name", true); }},
    };
    MYSQL* status = mysql_init(nullptr);
    Check(mysql_real_connect(status, nullptr, "root", nullptr, "b", 0, server.Socket().c_str(), 0) != nullptr,
          "status client");
    // Each round starts one variant later, so that none always runs right
    // after the others' changes (the server cleans up behind them).
    const int count = static_cast<int>(std::size(variants));
    for (int round = 0; round < rounds; ++round) {
        for (int step = 0; step < count; ++step) {
            Variant& variant = variants[(round + step) % count];
            const long long before = ServerStatements(status);
            rusage start {};
            getrusage(RUSAGE_SELF, &start);
            variant.best = std::min(variant.best, variant.run ? Seconds(variant.run) : PlainLoop(server, changes));
            rusage end {};
            getrusage(RUSAGE_SELF, &end);
            const auto micros = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
            variant.cpu = std::min(variant.cpu, (micros(end.ru_utime) - micros(start.ru_utime) + micros(end.ru_stime)
                                                 - micros(start.ru_stime))
                                                    / changes);
            if (round < count && variant.statements == 0)
                variant.statements = static_cast<double>(ServerStatements(status) - before - 1) / changes;
        }
    }
    mysql_close(status);
    const double plain = variants[0].best;
    std::printf("%d changes on MariaDB, best of %d rounds (per change: time, statements the server ran, processor time of this program)\n", changes,
                rounds);
    for (const Variant& variant : variants) {
        std::printf("  %s  %8.3f s  %7.1f us  ratio %.2f  %5.2f statements  %6.1f us here\n", variant.name,
                    variant.best, variant.best * 1e6 / changes, variant.best / plain, variant.statements, variant.cpu);
        if (&variant != &variants[0])
            bench::ReportRow(variant.name, variant.best, "plain client", plain, "");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int changes = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    korvax::InstallViewsHooks();
    korvax::InstallExchangeHooks();
    try {
        return Run(changes, rounds);
    } catch (const bench::Failed&) {
        return 1;
    }
}

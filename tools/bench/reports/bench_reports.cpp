// The totals-and-balances list on a large company, beside its reference
// measured in the same run:
//
//   bench_reports [bookings (100000)] [rounds (3)]
//
// A new SKR03 company is made from the shipped templates beside the program
// in a temporary data folder. Its bookings table gets the given number of
// journal bookings over 300 accounts of the 2007 chart, dated 2007.
//
//   susa   BerechneSummenUndSalden for 1.4.2007 to 30.9.2007 (journal),
//          each round after a change of one booking's text:
//          every booking read and summed per account for the period and
//          from the year start, written into the accounts table. Reference:
//          SQLite computing the same four sums per account with one GROUP BY
//          over the same rows (a file database, no index on either side).
//          Target: susa <= 1 x SQLite.
//
// Every figure is the best over the rounds; the sums of both sides are
// compared, so a wrong figure cannot look fast.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/temp_files.h"
#include "tools/bench/company_setup.h"
#include "tools/bench/journal_rows.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_prompts.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/evaluations.h"
#include "tools/bench/bench_report.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kAccounts = 300;

using bench::JournalAccount;
using bench::JournalRow;
using bench::SecondsSince;

// Per account: Soll and Haben in the period, Soll and Haben from the year start.
const char* const kSqlSums =
    "SELECT konto, SUM(CASE WHEN belegdatum >= 20070401 THEN s ELSE 0 END),"
    " SUM(CASE WHEN belegdatum >= 20070401 THEN h ELSE 0 END), SUM(s), SUM(h) FROM ("
    " SELECT soll AS konto, belegdatum, netto AS s, 0 AS h FROM buchungen"
    "  WHERE belegdatum BETWEEN 20070101 AND 20070930 AND im_stapel = 0 AND invalid = 0 AND storno = 0"
    " UNION ALL"
    " SELECT haben, belegdatum, 0, netto FROM buchungen"
    "  WHERE belegdatum BETWEEN 20070101 AND 20070930 AND im_stapel = 0 AND invalid = 0 AND storno = 0"
    ") GROUP BY konto";

struct Sums {
    long long sollIm = 0, habenIm = 0, sollBis = 0, habenBis = 0;
    bool operator==(const Sums&) const = default;
};

long long Cents(const char* text) { return text && *text ? std::llround(std::strtod(text, nullptr) * 100.0) : 0; }

} // namespace

int main(int argc, char** argv)
{
    const int bookings = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    const std::string home = bench::MakeBenchHome("zlv-bench-reports-");
    if (home.empty() || !bench::BindEngine()) return 1;
    theKorvaxApi.SetApplicationName("Zelvaro");
    theKorvaxApi.SetTryResolveDBReferencesLocal(1);
    bench::BenchPrompts prompts(true);
    if (!bench::OpenNewCompany(prompts)) return 1;
    // Not the opening-balance account, whose bookings the list treats apart.
    const std::vector<JournalAccount> accounts = bench::PickAccounts(kAccounts, "9000", true);
    if (static_cast<int>(accounts.size()) < kAccounts) {
        std::fprintf(stderr, "the chart has fewer than %d accounts\n", kAccounts);
        return 1;
    }
    const std::vector<JournalRow> rows = bench::MakeRows(bookings, 2007, kAccounts, 2007, 2007);
    std::vector<int32_t> bookingIds;
    for (int i = 0; i < bookings; ++i)
        bookingIds.push_back(bench::AddBooking(rows[static_cast<size_t>(i)], accounts, i, false, true));
    std::printf("company with %d bookings over %d accounts, best of %d rounds\n", bookings, kAccounts, rounds);

    sqlite3* sql = bench::OpenSqliteJournal(home + "bench.sqlite", rows);

    std::time_t from = 0, to = 0, yearStart = 0;
    zlv::MakeLocalDate(1, 4, 2007, from);
    zlv::MakeLocalDate(30, 9, 2007, to);
    zlv::MakeLocalDate(1, 1, 2007, yearStart);
    double susa = 1e9, grouped = 1e9;
    std::vector<Sums> mine(kAccounts), theirs(kAccounts);
    for (int round = 0; round < rounds; ++round) {
        // Each round follows a change of one booking's text, as a report
        // follows the user's work: nothing derived from the data before the
        // round may answer it.
        const std::string text = "Benchmark " + std::to_string(round);
        theKorvaxApi.SetData(theGlobal.m_dbBuchungen, CBuchung::BUCHUNGSTEXT, text.c_str(),
                             bookingIds[static_cast<size_t>(round * 7919) % bookingIds.size()], 0, nullptr, nullptr);
        Clock::time_point start = Clock::now();
        std::time_t end = to;
        int32_t count = 0;
        int32_t* ids = nullptr;
        zelvaro::reports::BerechneSummenUndSalden(end, yearStart, from, &count, &ids, 8);
        susa = std::min(susa, SecondsSince(start));
        if (ids) theKorvaxApi.GetCategoryDeleteChildList(ids);

        start = Clock::now();
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(sql, kSqlSums, -1, &query, nullptr);
        while (sqlite3_step(query) == SQLITE_ROW) {
            Sums& s = theirs[static_cast<size_t>(sqlite3_column_int(query, 0))];
            s = {sqlite3_column_int64(query, 1), sqlite3_column_int64(query, 2), sqlite3_column_int64(query, 3),
                 sqlite3_column_int64(query, 4)};
        }
        sqlite3_finalize(query);
        grouped = std::min(grouped, SecondsSince(start));
    }
    KORVAX_DB konten = theGlobal.m_dbKonten07;
    for (int a = 0; a < kAccounts; ++a) {
        const int32_t id = accounts[static_cast<size_t>(a)].id;
        mine[static_cast<size_t>(a)] = {Cents(theKorvaxApi.GetData(konten, 11, id, 1, 0)),
                                        Cents(theKorvaxApi.GetData(konten, 12, id, 1, 0)),
                                        Cents(theKorvaxApi.GetData(konten, 13, id, 1, 0)),
                                        Cents(theKorvaxApi.GetData(konten, 14, id, 1, 0))};
    }
    if (mine != theirs) {
        std::fprintf(stderr, "the sums differ from SQLite's\n");
        return 1;
    }
    const double ratio = grouped > 0 ? susa / grouped : 0;
    bench::ReportRow("Summen und Salden", susa, "SQLite GROUP BY", grouped, "1.0");
    std::printf("susa      %9.3f s   GROUP BY   %9.3f s   ratio %6.2f  (target <= 1.0: %s)\n", susa, grouped, ratio,
                ratio <= 1.0 ? "met" : "NOT met");
    theGlobal.CloseCompany();
    theKorvaxApi.Unload();
    sqlite3_close(sql);
    zlv::removeTree(home);
    return 0;
}

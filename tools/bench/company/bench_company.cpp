// The company layer on a large company, each figure beside its reference
// measured in the same run:
//
//   bench_company [bookings (100000)] [rounds (3)] [open|balances|save|post (all)]
//
// A new SKR03 company is made from the shipped templates beside the program
// in a temporary data folder (the profile goes to a temporary folder too).
// Its bookings table gets the given number of journal bookings over 300
// accounts of the 2007 chart, dated 2007 and 2008, and is saved.
//
//   open      CGlobal::OpenCompany of that company: lock, the 16 tables
//             with their schemas, chart maintenance, the integrity pass over
//             every booking, booking period and years. Reference: the
//             engine's own KORVAX_OpenDB of the same 16 files with the same
//             arguments. Target: open <= 1.5 x bare opens.
//   balances  CGlobal::GetKontoSaldoImZeitraum of each of the 300 accounts
//             for 2008 (journal, net, by record id), each round right after
//             a change of one booking's text. Reference: SQLite, one
//             GROUP BY over the same rows (a file database, no index on
//             either side). Target: balances <= 1 x SQLite.
//   save      "Speichern" (CGlobal::SaveAll of every table) right after
//             a change of one booking's text: the bookings table is written,
//             the unchanged tables are not. Reference: the engine's save of
//             the bookings table alone over a file of another name (no backup
//             kept), which is there before the first round, as the program's
//             file is: both replace a file of that size. Target: save <= 1.2 x
//             the engine's save. The save right after the opening, with
//             nothing changed, follows as an extra line.
//   post      CGlobal::BucheStapel of a batch of 10,000 bookings.
//             Reference: SQLite inserts of the 10,000 rows in one
//             transaction, committed. Target: post <= 2 x SQLite. Posting
//             changes the table in memory; the save of the whole bookings
//             table that makes it lasting follows as an extra line.
//
// Every figure is the best over the rounds. The balances of both sides are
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
#include "zelvaro/data/korvax_api.h"
#include "tools/bench/bench_report.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kAccounts = 300;
constexpr int kBatch = 10000;
constexpr const char* kCompany = bench::kCompanyName;

using bench::Exec;
using bench::JournalAccount;
using bench::JournalRow;
using bench::SecondsSince;

// Soll minus Haben of each account in 2008, net, journal only.
const char* const kSqlBalances =
    "SELECT konto, SUM(s) - SUM(h) FROM ("
    " SELECT soll AS konto, netto AS s, 0 AS h FROM buchungen WHERE belegdatum BETWEEN 20080101 AND 20081231"
    "  AND im_stapel = 0 AND invalid = 0 AND storno = 0"
    " UNION ALL"
    " SELECT haben, 0, netto FROM buchungen WHERE belegdatum BETWEEN 20080101 AND 20081231"
    "  AND im_stapel = 0 AND invalid = 0 AND storno = 0"
    ") GROUP BY konto";

void Ratio(const char* what, double mine, double reference, const char* referenceName, double target)
{
    const double ratio = reference > 0 ? mine / reference : 0;
    char goal[16];
    std::snprintf(goal, sizeof goal, "%.1f", target);
    bench::ReportRow(what, mine, referenceName, reference, goal);
    std::printf("%-9s %9.3f s   %-10s %9.3f s   ratio %6.2f  (target <= %.1f: %s)\n", what, mine, referenceName,
                reference, ratio, target, ratio <= target ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv)
{
    const int bookings = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::string only = argc > 3 ? argv[3] : "";
    auto runs = [&](const char* part) { return only.empty() || only == part; };

    // Everything the run writes stays in one temporary folder.
    const std::string home = bench::MakeBenchHome("zlv-bench-company-");
    if (home.empty() || !bench::BindEngine()) return 1;
    theKorvaxApi.SetApplicationName("Zelvaro");
    theKorvaxApi.SetTryResolveDBReferencesLocal(1);
    bench::BenchPrompts prompts(true);
    if (!bench::OpenNewCompany(prompts)) return 1;
    const std::vector<JournalAccount> accounts = bench::PickAccounts(kAccounts, nullptr, false);
    if (static_cast<int>(accounts.size()) < kAccounts) {
        std::fprintf(stderr, "the chart has fewer than %d accounts\n", kAccounts);
        return 1;
    }
    const std::vector<JournalRow> rows = bench::MakeRows(bookings, 2008, kAccounts, 2007, 2008);
    const std::vector<JournalRow> batch = bench::MakeRows(kBatch, 2007, kAccounts, 2007, 2008);
    for (int i = 0; i < bookings; ++i) bench::AddBooking(rows[static_cast<size_t>(i)], accounts, i, false, false);
    std::string failed;
    if (!theGlobal.CloseCompany(&failed)) {
        std::fprintf(stderr, "saving failed: %s\n", failed.c_str());
        return 1;
    }
    std::printf("company with %d bookings over %d accounts, best of %d rounds\n", bookings, kAccounts, rounds);

    // SQLite: the same rows in a file database.
    sqlite3* sql = bench::OpenSqliteJournal(home + "bench.sqlite", rows);

    // --- open -------------------------------------------------------------
    double open = 1e9, bare = 1e9;
    const std::string folder = home + "daten/" + kCompany + "/";
    for (int round = 0; round < (runs("open") ? rounds : 0); ++round) {
        Clock::time_point start = Clock::now();
        if (!theGlobal.OpenCompany(kCompany, false, prompts)) {
            std::fprintf(stderr, "opening failed\n");
            return 1;
        }
        open = std::min(open, SecondsSince(start));
        theGlobal.CloseCompany();

        std::vector<KORVAX_DB> handles;
        start = Clock::now();
        for (const CGlobal::TableSlot& slot : CGlobal::CloseOrder()) {
            const bool chart = std::string(slot.fileName).rfind("skr-", 0) == 0;
            handles.push_back(theKorvaxApi.OpenDB((folder + slot.fileName).c_str(), nullptr, 1, 0, nullptr, 1,
                                                  chart ? 1 : 0, 1));
        }
        bare = std::min(bare, SecondsSince(start));
        for (KORVAX_DB h : handles)
            if (h) theKorvaxApi.CloseDB(h);
    }
    if (runs("open")) Ratio("open", open, bare, "bare opens", 1.5);

    // --- balances ---------------------------------------------------------
    theGlobal.OpenCompany(kCompany, false, prompts);
    Clock::time_point opened = Clock::now();
    const bool savedUnchanged = theGlobal.SaveAll();
    const double unchangedSave = SecondsSince(opened);
    zlv::MakeLocalDate(1, 1, 2008, theGlobal.m_Buchungszeitraum.m_Start);
    zlv::MakeLocalDate(31, 12, 2008, theGlobal.m_Buchungszeitraum.m_Ende);
    double balances = 1e9, grouped = 1e9;
    std::vector<long long> mine(kAccounts), theirs(kAccounts);
    zlv::IdList all;
    zlv::ListBookings(nullptr, all);
    for (int round = 0; round < (runs("balances") ? rounds : 0); ++round) {
        // Each round follows a change of one booking's text, as a report
        // follows the user's work: nothing derived from the data before
        // the round may answer it.
        const std::string text = "Benchmark " + std::to_string(round);
        if (all.count > 0)
            theKorvaxApi.SetData(theGlobal.m_dbBuchungen, CBuchung::BUCHUNGSTEXT, text.c_str(), all.ids[round % all.count],
                                 0, nullptr, nullptr);
        Clock::time_point start = Clock::now();
        for (int a = 0; a < kAccounts; ++a)
            mine[static_cast<size_t>(a)] = std::llround(100.0 * theGlobal.GetKontoSaldoImZeitraum(
                                                                    accounts[static_cast<size_t>(a)].id, false, -1, 0,
                                                                    0, true, false, nullptr, 0));
        balances = std::min(balances, SecondsSince(start));

        std::fill(theirs.begin(), theirs.end(), 0);
        start = Clock::now();
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(sql, kSqlBalances, -1, &query, nullptr);
        while (sqlite3_step(query) == SQLITE_ROW)
            theirs[static_cast<size_t>(sqlite3_column_int(query, 0))] = sqlite3_column_int64(query, 1);
        sqlite3_finalize(query);
        grouped = std::min(grouped, SecondsSince(start));
    }
    if (mine != theirs) {
        std::fprintf(stderr, "the balances differ from SQLite's\n");
        return 1;
    }
    if (runs("balances")) Ratio("balances", balances, grouped, "GROUP BY", 1.0);

    // --- save -------------------------------------------------------------
    double saveAll = 1e9, engineSave = 1e9;
    const std::string alone = home + "alone.dbd";
    if (runs("save")) theKorvaxApi.Save(theGlobal.m_dbBuchungen, alone.c_str());
    for (int round = 0; round < (runs("save") ? rounds : 0); ++round) {
        if (all.count > 0)
            theKorvaxApi.SetData(theGlobal.m_dbBuchungen, CBuchung::BUCHUNGSTEXT,
                                 ("Gespeichert " + std::to_string(round)).c_str(), all.ids[round % all.count], 0,
                                 nullptr, nullptr);
        Clock::time_point start = Clock::now();
        if (!theGlobal.SaveAll()) {
            std::fprintf(stderr, "saving the company failed\n");
            return 1;
        }
        saveAll = std::min(saveAll, SecondsSince(start));
        start = Clock::now();
        if (theKorvaxApi.Save(theGlobal.m_dbBuchungen, alone.c_str()) != 1) {
            std::fprintf(stderr, "saving the bookings table alone failed\n");
            return 1;
        }
        engineSave = std::min(engineSave, SecondsSince(start));
    }
    if (runs("save")) {
        Ratio("save", saveAll, engineSave, "engine save", 1.2);
        std::printf("%-9s %9.3f s   (\"Speichern\" right after the opening, nothing changed%s)\n", "save",
                    unchangedSave, savedUnchanged ? "" : ": FAILED");
    }

    // --- post -------------------------------------------------------------
    double post = 1e9, inserts = 1e9, save = 1e9;
    std::vector<int32_t> batchIds;
    for (int i = 0; i < kBatch; ++i)
        batchIds.push_back(bench::AddBooking(batch[static_cast<size_t>(i)], accounts, bookings + i, true, false));
    for (int round = 0; round < (runs("post") ? rounds : 0); ++round) {
        for (int32_t id : batchIds)
            theKorvaxApi.SetData(theGlobal.m_dbBuchungen, CBuchung::IM_STAPEL, "1", id, 0, nullptr, nullptr);
        Clock::time_point start = Clock::now();
        const int posted = theGlobal.BucheStapel();
        post = std::min(post, SecondsSince(start));
        if (posted != kBatch) {
            std::fprintf(stderr, "posted %d of %d\n", posted, kBatch);
            return 1;
        }
        start = Clock::now();
        theKorvaxApi.Save(theGlobal.m_dbBuchungen, nullptr);
        save = std::min(save, SecondsSince(start));

        Exec(sql, "DELETE FROM buchungen WHERE im_stapel = 1");
        start = Clock::now();
        Exec(sql, "BEGIN");
        bench::InsertRows(sql, batch, 0, batch.size(), 1);
        Exec(sql, "COMMIT");
        inserts = std::min(inserts, SecondsSince(start));
    }
    if (runs("post")) Ratio("post", post, inserts, "inserts", 2.0);
    if (runs("post")) std::printf("%-9s %9.3f s   (saving the bookings table after posting, %d bookings)\n", "save", save,
                bookings + kBatch);

    sqlite3_close(sql);
    theGlobal.CloseCompany();
    theKorvaxApi.Unload();
    zlv::removeTree(home);
    return 0;
}

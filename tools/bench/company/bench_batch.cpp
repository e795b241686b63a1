// Deleting and posting a batch of 10,000 bookings as the company grows,
// beside SQLite doing the same rows in the same run:
//
//   bench_batch [sizes (10000,100000,1000000)] [rounds (3)]
//
// A new SKR03 company is made from the shipped templates beside the program
// in a temporary data folder; its bookings table grows to each size in turn
// (journal bookings over 300 accounts, dated 2007), a SQLite file database
// beside it holds the same rows. At each size every round
//
//   delete  puts a batch of 10,000 bookings in, then times
//           CGlobal::DeleteStapel ("Stapel löschen": the batch listed,
//           each booking deleted with the tidy flag) and the first look at
//           the table after it, which settles the views. Reference: SQLite
//           "DELETE ... WHERE im_stapel = 1" (no index), committed.
//           Goal: delete <= 2 x SQLite.
//   post    puts the batch in again and times CGlobal::BucheStapel.
//           Reference: SQLite inserting the 10,000 rows in one
//           transaction, committed. Goal: post <= 2 x SQLite. The posted
//           bookings are taken out again (untimed), so every round starts
//           at the same size.
//
// Work and reference take turns within each round; each figure is the
// median over the rounds. Both sides are counted after every step, so a
// wrong figure cannot look fast.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/temp_files.h"
#include "platform/win_time.h"
#include "tools/bench/bench_report.h"
#include "tools/bench/company_setup.h"
#include "tools/bench/journal_rows.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"

namespace {

constexpr int kAccounts = 300;
constexpr int kBatch = 10000;

using bench::Exec;
using bench::JournalAccount;
using bench::JournalRow;
using bench::SecondsSince;
using bench::SteadyClock;

std::vector<int> ParseSizes(const char* text)
{
    std::vector<int> sizes;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ','))
        if (const int n = std::atoi(item.c_str()); n >= 1000) sizes.push_back(n);
    return sizes;
}

int64_t LiteCount(sqlite3* db, const char* sql)
{
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &query, nullptr);
    int64_t n = -1;
    if (sqlite3_step(query) == SQLITE_ROW) n = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    return n;
}

int32_t BookingCount()
{
    int32_t categories = 0, records = 0;
    theKorvaxApi.KORVAX_CountEntries(theGlobal.m_dbBuchungen, &categories, &records);
    return records;
}

// The batch in both tables: ids of the new bookings.
std::vector<int32_t> PutBatch(sqlite3* sql, const std::vector<JournalRow>& batch,
                              const std::vector<JournalAccount>& accounts, int firstNumber)
{
    std::vector<int32_t> ids;
    ids.reserve(batch.size());
    for (size_t i = 0; i < batch.size(); ++i)
        ids.push_back(bench::AddBooking(batch[i], accounts, firstNumber + static_cast<int>(i), true, false));
    Exec(sql, "BEGIN");
    bench::InsertRows(sql, batch, 0, batch.size(), 1);
    Exec(sql, "COMMIT");
    return ids;
}

bool Expect(bool ok, const char* what)
{
    if (!ok) std::fprintf(stderr, "bench_batch: %s\n", what);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes = ParseSizes(argc > 1 ? argv[1] : "10000,100000,1000000");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (sizes.empty()) {
        std::fprintf(stderr, "usage: bench_batch [sizes, e.g. 10000,100000] [rounds]\n");
        return 2;
    }
    std::sort(sizes.begin(), sizes.end());
    zlv::settleLocalTimeZone();
    const std::string home = bench::MakeBenchHome("zlv-bench-batch-");
    if (home.empty() || !bench::BindEngine()) return 1;
    bench::BenchPrompts prompts(false);
    if (!bench::OpenNewCompany(prompts)) return 1;
    const std::vector<JournalAccount> accounts = bench::PickAccounts(kAccounts, nullptr, false);
    if (!Expect(static_cast<int>(accounts.size()) == kAccounts, "the chart has too few accounts")) return 1;
    const std::vector<JournalRow> rows = bench::MakeRows(sizes.back(), 2007, kAccounts, 2007, 2007);
    const std::vector<JournalRow> batch = bench::MakeRows(kBatch, 2008, kAccounts, 2007, 2007);
    sqlite3* sql = nullptr;
    sqlite3_open((home + "bench.sqlite").c_str(), &sql);
    Exec(sql, bench::kSqlBookingsTable);
    std::printf("batch of %d bookings, median of %d rounds, SQLite %s\n", kBatch, rounds, sqlite3_libversion());
    std::printf("%-10s %12s %12s %7s   %12s %12s %7s\n", "bookings", "delete s", "SQLite s", "ratio", "post s",
                "SQLite s", "ratio");

    int filled = 0;
    bool ok = true;
    for (int size : sizes) {
        for (int i = filled; i < size; ++i)
            bench::AddBooking(rows[static_cast<size_t>(i)], accounts, i, false, false);
        Exec(sql, "BEGIN");
        bench::InsertRows(sql, rows, static_cast<size_t>(filled), static_cast<size_t>(size), 0);
        Exec(sql, "COMMIT");
        filled = size;

        std::vector<double> deletes, liteDeletes, posts, inserts;
        for (int round = 0; round < rounds && ok; ++round) {
            // --- delete ---------------------------------------------------
            PutBatch(sql, batch, accounts, size);
            SteadyClock::time_point start = SteadyClock::now();
            const int deleted = theGlobal.DeleteStapel();
            theKorvaxApi.Seek(theGlobal.m_dbBuchungen, -3, nullptr);   // the first look settles the views
            deletes.push_back(SecondsSince(start));
            start = SteadyClock::now();
            Exec(sql, "BEGIN");
            Exec(sql, "DELETE FROM buchungen WHERE im_stapel = 1");
            Exec(sql, "COMMIT");
            liteDeletes.push_back(SecondsSince(start));
            ok = Expect(deleted == kBatch && BookingCount() == size
                            && LiteCount(sql, "SELECT COUNT(*) FROM buchungen") == size,
                        "the batch was not deleted on both sides");

            // --- post -----------------------------------------------------
            const std::vector<int32_t> ids = PutBatch(sql, batch, accounts, size);
            Exec(sql, "DELETE FROM buchungen WHERE im_stapel = 1");
            start = SteadyClock::now();
            const int posted = theGlobal.BucheStapel();
            posts.push_back(SecondsSince(start));
            start = SteadyClock::now();
            Exec(sql, "BEGIN");
            bench::InsertRows(sql, batch, 0, batch.size(), 0);
            Exec(sql, "COMMIT");
            inserts.push_back(SecondsSince(start));
            zlv::IdList left;
            zlv::ListBookings("\\eval{IM_STAPEL|=|1};", left);
            ok = ok && Expect(posted == kBatch && left.count == 0, "the batch was not posted");
            // Back to the size, untimed.
            for (int32_t id : ids) theKorvaxApi.DeleteRecord(theGlobal.m_dbBuchungen, id, 6, 1, nullptr, 1);
            Exec(sql, "DELETE FROM buchungen WHERE id > (SELECT MAX(id) FROM buchungen) - 10000");
            ok = ok && Expect(BookingCount() == size && LiteCount(sql, "SELECT COUNT(*) FROM buchungen") == size,
                              "the posted batch was not taken out");
        }
        if (!ok) break;
        const double del = bench::Median(deletes), liteDel = bench::Median(liteDeletes);
        const double post = bench::Median(posts), ins = bench::Median(inserts);
        std::printf("%-10d %12.4f %12.4f %7.2f   %12.4f %12.4f %7.2f\n", size, del, liteDel, del / liteDel, post, ins,
                    post / ins);
        const std::string deleteWork = "delete 10k of " + std::to_string(size / 1000) + "k";
        const std::string postWork = "post 10k into " + std::to_string(size / 1000) + "k";
        bench::ReportRow(deleteWork.c_str(), del, "SQLite DELETE WHERE", liteDel, "2.0");
        bench::ReportRow(postWork.c_str(), post, "SQLite inserts", ins, "2.0");
    }
    sqlite3_close(sql);
    theGlobal.CloseCompany();
    theKorvaxApi.Unload();
    zlv::removeTree(home);
    return ok ? 0 : 1;
}

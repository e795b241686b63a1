// Child listing and deleting over a database of many records in many
// categories, at three sizes: the time per entry should stay flat as the
// database grows.
//
//   bench_views [records (100000)] [categories (1000)]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench_check.h"
#include "korvax/korvax.h"

namespace {

using bench::Check;
using bench::Seconds;

// Reading does not change the database: the best of three runs.
double BestOfThree(const std::function<void()>& work)
{
    // The first run sets the start value, so the two in the loop make three. Deletes cannot go
    // through here, as a second run would find the entries gone; they are timed once.
    double best = Seconds(work);
    for (int i = 0; i < 2; ++i)
        best = std::min(best, Seconds(work));
    return best;
}

// categories keeps the ids in the order of creation, and the deletes in Run pick from it by
// position. The handle is not closed on destruction; Run does that at its end.
struct Database {
    KORVAX_DB db = nullptr;
    std::vector<int32_t> categories;
};

// Categories at the top level, open, each filled with its share of records.
Database Build(int32_t records, int32_t categoryCount)
{
    Database out;
    out.db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 3, 0, 0);
    Check(out.db != nullptr, "open");
    const int32_t open = 1;
    Check(KORVAX_SetCategoryInfo(out.db, -2, nullptr, &open, nullptr, nullptr, 0, nullptr, 0, 0) == 1, "open root");
    for (int32_t c = 0; c < categoryCount; ++c) {
        const int32_t id = KORVAX_AddCategory(out.db, -2, "Kategorie");
        Check(id >= 0, "add category");
        Check(KORVAX_SetCategoryInfo(out.db, id, nullptr, &open, nullptr, nullptr, 0, nullptr, 0, 0) == 1, "open");
        out.categories.push_back(id);
        // The first records % categoryCount categories take one record more, so the shares add up
        // exactly: 10 records in 4 categories become 3, 3, 2 and 2.
        const int32_t share = records / categoryCount + (c < records % categoryCount ? 1 : 0);
        for (int32_t r = 0; r < share; ++r)
            Check(KORVAX_AddRecord(out.db, id, "Buchung", 0, nullptr, -1, 0, nullptr) >= 0, "add record");
    }
    return out;
}

// The id list is released in here too, so the time of a listing includes freeing it.
int32_t List(KORVAX_DB db, int32_t id, int32_t recursive)
{
    int32_t count = 0;
    int32_t* ids = nullptr;
    Check(KORVAX_GetCategoryChildList(db, id, 0, 0, recursive, 0, &count, &ids, 3, nullptr, 0) == 1, "list");
    KORVAX_GetCategoryDeleteChildList(ids);
    return count;
}

void Run(int32_t records, int32_t categoryCount)
{
    Database data;
    const double build = Seconds([&] { data = Build(records, categoryCount); });
    // Categories are entries too: the recursive list from the top level must hold both kinds.
    const int32_t entries = records + categoryCount;

    int32_t listed = 0;
    const double listAll = BestOfThree([&] { listed = List(data.db, -2, 1); });
    Check(listed == entries, "recursive list size");
    const double listEach = BestOfThree([&] {
        for (int32_t id : data.categories)
            listed = List(data.db, id, 0);
    });

    // One category with its records, then a category whose records go to
    // the top level, then everything that is left at once.
    const double deleteOne = Seconds([&] {
        Check(KORVAX_DeleteRecord(data.db, data.categories[categoryCount / 2], 6, 0, nullptr, 1) == 1, "delete");
    });
    const double deleteLifting = Seconds([&] {
        Check(KORVAX_DeleteRecord(data.db, data.categories[categoryCount / 3], 0, 0, nullptr, 1) == 1, "delete");
    });
    const double deleteAll = Seconds([&] { Check(KORVAX_DeleteRecord(data.db, -2, 6, 0, nullptr, 1) == 1, "delete"); });
    // The start values are not zero, so a call that writes nothing cannot pass for an empty
    // database.
    int32_t left = -1, leftRecords = -1;
    KORVAX_CountEntries(data.db, &left, &leftRecords);
    Check(left == 0 && leftRecords == 0, "everything deleted");

    // Divides by the size of the whole database, also for a delete that touches only one category.
    const auto perEntry = [&](double seconds) { return seconds * 1e9 / entries; };
    std::printf("%8d entries | build %7.3f s | list all %7.2f ms (%5.1f ns/entry) | list each category %7.2f ms"
                " (%5.1f ns/entry)\n",
                entries, build, listAll * 1e3, perEntry(listAll), listEach * 1e3, perEntry(listEach));
    std::printf("%8s         | delete one category %6.2f ms (%5.1f ns/entry) | delete lifting records %6.2f ms"
                " | delete all %7.2f ms (%5.1f ns/entry)\n",
                "", deleteOne * 1e3, perEntry(deleteOne), deleteLifting * 1e3, deleteAll * 1e3,
                perEntry(deleteAll));
    KORVAX_CloseDB(data.db);
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is no number, which then ends in the usage line.
    const int32_t records = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int32_t categories = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (records <= 0 || categories <= 0) {
        std::fprintf(stderr, "usage: bench_views [records] [categories]\n");
        return 2;
    }
    try {
        // With the defaults this makes 25,000, 50,000 and 100,000 records in 250, 500 and 1,000
        // categories: 100 per category each time, so only the total grows. max keeps at least one
        // category, because Build divides by that count.
        for (int32_t divisor : {4, 2, 1})
            Run(records / divisor, std::max(1, categories / divisor));
    } catch (const bench::Failed&) {
        return 1;
    }
    KORVAX_CloseAllDBs();
    return 0;
}

// The data list control on a bookings-like table (receipt date, number,
// amount, text, two accounts), offscreen:
//
//   bench_widgets [rows ...]   (default: 1000 100000)
//
//   first screen  CDBBaseList::Fill of every record plus the first paint of
//                 a 900 x 600 list. Target: under 50 ms, and within 2x
//                 from 1,000 to 100,000 rows.
//   to the end    scrolling to the last row and painting it.
// Each time is the best of ten rounds.
//
// The cells read for each step are counted: the list asks the engine only
// for the rows it shows.

#include <QApplication>
#include <QWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/regional.h"
#include "platform/temp_files.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/widgets/data_list.h"
#include "tools/bench/bench_report.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each measure is the best of this many rounds (the machine is shared).
constexpr int kRounds = 10;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Makes the table, fills it and sets up the view that the list shows. Returns null if the file
// cannot be opened or a field is refused; main then stops.
KORVAX_DB MakeBookings(const std::string& file, int rows)
{
    KORVAX_DB db = theKorvaxApi.OpenDB(file.c_str(), nullptr, 1, 0, nullptr, 1, 0, 1);
    if (!db) return nullptr;
    // The order matters: the fill loop below uses the position in values as the field number, so
    // both arrays must list the fields alike.
    const std::pair<const char*, int> fields[] = {{"BELEGDATUM", KORVAX_FIELD_DATE},
                                                  {"BELEGNUMMER", KORVAX_FIELD_TEXT},
                                                  {"BETRAG", KORVAX_FIELD_NUMBER},
                                                  {"BUCHUNGSTEXT", KORVAX_FIELD_TEXT},
                                                  {"SOLLKONTO", KORVAX_FIELD_NUMBER},
                                                  {"HABENKONTO", KORVAX_FIELD_NUMBER}};
    for (const auto& [name, type] : fields) {
        FieldDesc d = DefaultFieldDesc();
        d.name = name;
        d.type = static_cast<int16_t>(type);
        d.dateFormat = "%d.%m.%Y";
        if (theKorvaxApi.AddField(db, &d, -1, 1) != 1) return nullptr;
    }
    char error[261];
    for (int i = 0; i < rows; ++i) {
        const int32_t id = theKorvaxApi.AddRecord(db, -2, nullptr, 0, nullptr, -1, 1, nullptr);
        const std::string date = std::to_string(1 + i % 28) + "." + std::to_string(1 + i % 12) + ".2007";
        const std::string values[] = {date, "RE-" + std::to_string(i), std::to_string(i % 997) + ",50",
                                      "Buchung " + std::to_string(i), "4930", "1200"};
        for (int f = 0; f < 6; ++f) theKorvaxApi.SetData(db, f, values[f].c_str(), id, 0, error, nullptr);
    }
    // The list view with every field, as the engine makes it for a new name.
    QTimer closer;
    // A modal dialog opened by ConfigView would wait for a user, and offscreen there is none. The
    // timer fires every 10 ms from within the dialog's own event loop and closes it, so it has to
    // be started before the call. It ends with this function.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) modal->close();
    });
    closer.start(10);
    theKorvaxApi.ConfigView(db, nullptr, "", "Buchungen#1", 0);
    return db;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. The last
    // argument overrides a value set outside.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    // Follows QApplication because its constructor takes over the environment's locale on Unix,
    // and with it the decimal sign.
    zlv::keepCNumberForm();
    theKorvaxApi.Load();
    if (!theKorvaxApi.IsBound()) {
        std::fprintf(stderr, "bench_widgets: %s\n", theKorvaxApi.MissingExport().c_str());
        return 1;
    }
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 100000};
    const std::string folder = zlv::makeTempFolder("bench-widgets-");

    std::printf("%10s %16s %12s %16s %12s\n", "rows", "first screen ms", "cells read", "to the end ms",
                "cells read");
    double firstSmall = 0, firstLarge = 0;
    for (int rows : sizes) {
        KORVAX_DB db = MakeBookings(folder + "b" + std::to_string(rows) + ".dbd", rows);
        // The second test catches a table whose view was not made.
        if (!db || theKorvaxApi.KORVAX_GetListDisplayFieldSize(db, "Buchungen#1") <= 0) {
            std::fprintf(stderr, "bench_widgets: table of %d rows not made\n", rows);
            return 1;
        }
        // The engine's share by itself: listing and freeing all ids without a widget. Set against
        // the first screen, it shows what the widget adds.
        double bestList = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            const auto start = Clock::now();
            int32_t count = 0;
            int32_t* ids = nullptr;
            theKorvaxApi.GetCategoryChildList(db, -2, 0, 0, 1, 0, &count, &ids, 2, nullptr, 0);
            theKorvaxApi.GetCategoryDeleteChildList(ids);
            bestList = std::min(bestList, MsSince(start));
        }
        std::printf("%10s engine id list alone: %.2f ms\n", "", bestList);
        double best = 1e9, bestEnd = 1e9;
        long long reads = 0, readsEnd = 0;
        for (int round = 0; round < kRounds; ++round) {
            // A new list each round, so no round profits from cells read in the one before. It is
            // shown and its events are handled before the clock starts, which keeps the making of
            // the window out of the time.
            zelvaro::CDBBaseList list(db);
            list.resize(900, 600);
            list.show();
            QApplication::processEvents();
            const auto start = Clock::now();
            list.Fill("Buchungen#1", "Buchungen#1", -2, true, false, nullptr);
            // repaint draws at once; update would only queue the painting, and the clock would
            // stop before it.
            list.repaint();
            const double first = MsSince(start);
            const long long firstReads = list.Model()->cellReads;
            const auto scroll = Clock::now();
            list.scrollToBottom();
            list.repaint();
            const double end = MsSince(scroll);
            if (first < best) best = first, reads = firstReads;
            // cellReads runs on through both steps, so the reads of the first are taken off: 120
            // after the first screen and 250 at the end give 130. The count kept is that of the
            // fastest round.
            if (end < bestEnd) bestEnd = end, readsEnd = list.Model()->cellReads - firstReads;
            if (list.model()->rowCount() != rows) {
                std::fprintf(stderr, "bench_widgets: %d rows listed, %d expected\n", list.model()->rowCount(), rows);
                return 1;
            }
        }
        std::printf("%10d %16.2f %12lld %16.2f %12lld\n", rows, best, reads, bestEnd, readsEnd);
        // Smallest and largest mean the first and the last size given, so sizes belong in
        // ascending order. With a single size both are the same figure and the ratio is 1.
        if (rows == sizes.front()) firstSmall = best;
        if (rows == sizes.back()) firstLarge = best;
        // Each list went out of scope with its round, so no widget still shows the table when it
        // closes.
        theKorvaxApi.CloseDB(db);
    }
    std::printf("first screen of the largest list: %.2f ms (target < 50 ms), %.2fx of the smallest (target < 2x)\n",
                firstLarge, firstSmall > 0 ? firstLarge / firstSmall : 0.0);
    // The times go in as seconds: milliseconds / 1e3, and 0.05 for the target of 50 ms.
    bench::ReportRow("first screen, largest", firstLarge / 1e3, "50 ms", 0.05, "1.0");
    bench::ReportRow("first screen, largest", firstLarge / 1e3, "first screen, smallest", firstSmall / 1e3, "2.0");
    zlv::removeTree(folder);
    theKorvaxApi.Unload();
    return 0;
}

// A table of many rows laid out and written to PDF by the print-out, beside a
// bare loop that draws the same cell texts at the same places with a
// QPainter into a QPdfWriter: the print-out should stay within twice the
// bare loop.
//
// The print-out and the bare loop take turns for a number of rounds; the
// best time of each counts.
//
//   bench_print [rows (100000)] [rounds (3)]

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/korvax.h"
#include "korvax/print/layout/print_device.h"
#include "korvax/print/layout/print_out.h"
#include "korvax/print/layout/qt_print_surface.h"
#include "platform/cp1252_literal.h"
#include "tools/bench/bench_report.h"

namespace {

// CPU time of this thread: the machine is shared, and both sides run on
// one thread.
double Seconds(const std::function<void()>& work)
{
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
}

void AddField(KORVAX_DB db, const char* name, int16_t type)
{
    FieldDesc d{};
    d.type = type;
    d.maxLength = -1;
    d.decimals = 2;
    d.allowEmpty = d.allowDuplicates = 1;
    d.dateFormat = "%d.%m.%Y";
    d.name = name;
    d.caption = name;
    KORVAX_AddField(db, &d, -1, 1);
}

// Every text of every page with its place on the page, as the print-out
// drew them.
struct PlacedText {
    int32_t page;
    int32_t x, y;
    std::string text;
    korvax::PrintFont font;
};

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);

    KORVAX_DB db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    AddField(db, "Datum", KORVAX_FIELD_DATE);
    AddField(db, "Buchungstext", KORVAX_FIELD_TEXT);
    AddField(db, "Betrag", KORVAX_FIELD_NUMBER);
    const char* texts[] = {"Büromaterial"_cp1252, "Miete", "Telefon und Internet", "Erlöse Beratung"_cp1252, "Fahrtkosten"};
    for (int i = 0; i < rows; ++i) {
        const int32_t id = KORVAX_AddRecord(db, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        const std::string date = std::to_string(1 + i % 28) + "." + std::to_string(1 + i % 12) + ".2026";
        const std::string amount = std::to_string(i % 5000) + "," + std::to_string(10 + i % 90);
        KORVAX_SetData(db, 0, date.c_str(), id, 0, nullptr, nullptr);
        KORVAX_SetData(db, 1, texts[i % 5], id, 0, nullptr, nullptr);
        KORVAX_SetData(db, 2, amount.c_str(), id, 0, nullptr, nullptr);
    }
    korvax::TDBManager& manager = *reinterpret_cast<korvax::TDBManager*>(db);
    korvax::TPrintData setup;
    setup.Title1Template = "Journal";
    for (const char* field : {"Datum", "Buchungstext", "Betrag"}) {
        korvax::TPrintItem item;
        item.FieldName = field;
        item.ColumnTitle = field;
        setup.Items.push_back(item);
    }
    setup.Items[2].Sum = 1;
    manager.PreparePrintData(nullptr);

    // The print-out: entries, layout and every page into a PDF.
    int32_t pages = 0;
    std::string error;
    const std::string path = "/dev/null";
    const auto printOut = [&] {
        korvax::TQarnexPrintOut out(manager, setup, 0, nullptr, -1, 0);
        out.cancelPoll = nullptr;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(korvax::kPdfDpi);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        pages = korvax::PrintToDevice(out, writer, korvax::kPdfDpi);
    };

    // Where the time goes: the layout alone, on a surface that draws nothing.
    const double layoutOnly = Seconds([&] {
        korvax::TQarnexPrintOut out(manager, setup, 0, nullptr, -1, 0);
        out.cancelPoll = nullptr;
        korvax::QtTextMeasurer measurer(korvax::kPdfDpi);
        korvax::PrintSurface surface(measurer);
        out.Layout(surface, korvax::PageMetrics{});
    });

    // The same texts at the same places, gathered beforehand (not timed).
    std::vector<PlacedText> placed;
    {
        korvax::TQarnexPrintOut out(manager, setup, 0, nullptr, -1, 0);
        out.cancelPoll = nullptr;
        korvax::QtTextMeasurer measurer(korvax::kPdfDpi);
        korvax::RecordingSurface surface(measurer);
        out.Layout(surface, korvax::PageMetrics{});
        for (int32_t page = 1; page <= out.PageCount(); ++page) {
            surface.Clear();
            out.PrintPage(page, surface);
            for (const auto& t : surface.texts)
                placed.push_back({page, t.x, t.y, t.text, t.font});
        }
    }
    const auto bare = [&] {
        korvax::QtTextMeasurer measurer(korvax::kPdfDpi);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(korvax::kPdfDpi);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        const double scale = korvax::kPdfDpi / 254.0;
        int32_t page = 1;
        for (const PlacedText& t : placed) {
            if (t.page != page) {
                writer.newPage();
                page = t.page;
            }
            painter.setFont(measurer.DeviceFont(t.font));
            painter.drawText(QPointF(t.x * scale, t.y * scale + measurer.DeviceAscent(t.font)),
                             korvax::QStringFrom1252(t.text));
        }
    };
    double printOutTime = 1e9;
    double bareTime = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const double printRound = Seconds(printOut);
        const double bareRound = Seconds(bare);
        std::printf("round %d: print-out %.2f s, bare loop %.2f s\n", round + 1, printRound, bareRound);
        printOutTime = std::min(printOutTime, printRound);
        bareTime = std::min(bareTime, bareRound);
    }


    std::printf("rows %d, pages %d, texts %zu\n", rows, pages, placed.size());
    std::printf("best of %d rounds\n", rounds);
    std::printf("print-out (entries, layout, PDF): %.2f s CPU\n", printOutTime);
    std::printf("  of which the layout alone:      %.2f s\n", layoutOnly);
    std::printf("bare QPainter loop (same texts):  %.2f s\n", bareTime);
    std::printf("ratio: %.2f (target <= 2)\n", bareTime > 0 ? printOutTime / bareTime : 0.0);
    bench::ReportRow("PDF print-out", printOutTime, "bare QPainter loop", bareTime, "2.0");
    KORVAX_CloseDB(db);
    return 0;
}

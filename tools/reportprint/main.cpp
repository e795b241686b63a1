// reportprint: the evaluations' print set-ups and their print-out outside the
// program, on the engine linked in.
//
//   reportprint setups <folder>
//       writes one small table per company table family holding the print
//       set-ups the reports print with; the template generator moves them
//       into the shipped company tables.
//   reportprint pdf <table.dbd> <set-up> <row-format field> <flags> <out.pdf>
//                   <title 1> <title 2> <filter or -> [ids...]
//       prints a saved company table with its stored set-up into a PDF, as
//       the preview would show it (texts in UTF-8).
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/print/layout/print_device.h"
#include "korvax/print/layout/print_out.h"
#include "korvax/print/print_setup_file.h"
#include "platform/text.h"
#include "tools/reportprint/report_setups.h"

namespace {

int WriteSetups(const std::string& folder)
{
    for (const zlv::reportprint::SetupFile& file : zlv::reportprint::ReportSetups()) {
        KORVAX_DB db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        korvax::TDBManager* manager = db ? korvax::FindDatabase(db) : nullptr;
        if (!manager) {
            std::fprintf(stderr, "reportprint: no table for %s\n", file.file);
            return 1;
        }
        manager->blocks.printSetups = file.setups;
        korvax::ListAndSortSettingsOf(*manager).settings = file.views;
        manager->MarkModified();
        const std::string path = zlv::cp1252FromUtf8(folder + "/" + file.file);
        if (KORVAX_Save(db, path.c_str()) != 1) {
            std::fprintf(stderr, "reportprint: %s cannot be saved\n", path.c_str());
            return 1;
        }
        KORVAX_CloseDB(db);
    }
    return 0;
}

int PrintPdf(int argc, char** argv)
{
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    KORVAX_SetTryResolveDBReferencesLocal(1);
    KORVAX_SetNumericTPoints(1, 1);
    const std::string table = zlv::cp1252FromUtf8(argv[2]);
    const std::string setupName = zlv::cp1252FromUtf8(argv[3]);
    const int32_t rowFormat = std::atoi(argv[4]);
    const int32_t flags = std::atoi(argv[5]);
    const std::string out = argv[6];
    const std::string filter = argv[9];
    std::vector<int32_t> ids;
    for (int i = 10; i < argc; ++i) ids.push_back(std::atoi(argv[i]));

    KORVAX_DB db = KORVAX_OpenDB(table.c_str(), nullptr, 1, 0, nullptr, 1, 1, 0);
    korvax::TDBManager* manager = db ? korvax::FindDatabase(db) : nullptr;
    if (!manager) {
        std::fprintf(stderr, "reportprint: %s cannot be opened\n", argv[2]);
        return 1;
    }
    const int32_t found = korvax::FindPrintSetup(manager->blocks.printSetups, setupName);
    if (found < 0) {
        std::fprintf(stderr, "reportprint: %s has no set-up %s\n", argv[2], argv[3]);
        return 1;
    }
    korvax::TPrintData setup = manager->blocks.printSetups[static_cast<size_t>(found)];
    setup.Title1Text = zlv::cp1252FromUtf8(argv[7]);
    setup.Title2Text = zlv::cp1252FromUtf8(argv[8]);
    // As the print call: the filter marks the entries, an id list (when
    // given) decides their order.
    if (filter != "-")
        manager->PreparePrintData(filter.c_str());
    else if (!ids.empty())
        manager->SetAllMarks(1);
    else
        manager->PreparePrintData(nullptr);
    korvax::TQarnexPrintOut printOut(*manager, setup, static_cast<int32_t>(ids.size()),
                                     ids.empty() ? nullptr : ids.data(), rowFormat, flags);
    int32_t pages = 0;
    std::string error;
    const bool ok = korvax::WritePrintOutPdf(printOut, out, "Zelvaro", &pages, &error);
    KORVAX_CloseAllDBs();
    if (!ok) {
        std::fprintf(stderr, "reportprint: %s\n", error.c_str());
        return 1;
    }
    std::printf("%d\n", pages);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "setups") return WriteSetups(argv[2]);
    if (argc >= 10 && std::string(argv[1]) == "pdf") return PrintPdf(argc, argv);
    std::fprintf(stderr,
                 "usage: reportprint setups <folder>\n"
                 "       reportprint pdf <table> <set-up> <row-format field> <flags> <out.pdf> <title 1> <title 2> "
                 "<filter|-> [ids...]\n");
    return 2;
}

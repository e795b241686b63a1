// screenshot_controls: the program's controls with real engine data,
// offscreen, as PNGs in <build>/screenshots/: the account tree of the
// shipped SKR03 chart, a booking list and the tool pane.

#include "platform/cp1252_literal.h"
#include "platform/regional.h"
#include "platform/temp_files.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/widgets/data_list.h"
#include "zelvaro/widgets/tool_pane.h"
#include "zelvaro/widgets/tree_list.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The folder is joined at compile time, so ZLV_SCREENSHOT_DIR has to be a string literal. The name
// is read as Latin-1.
bool Save(QWidget& widget, const char* name)
{
    widget.show();
    QApplication::processEvents();
    const QString file = QStringLiteral(ZLV_SCREENSHOT_DIR "/") + QLatin1String(name) + QStringLiteral(".png");
    const bool ok = widget.grab().save(file);
    std::printf("%s %s\n", ok ? "wrote" : "cannot write", file.toUtf8().constData());
    return ok;
}

// Builds the booking table in four steps that depend on each other: fields, rows, a stored list
// view, then that view's column widths. Returns null before adding anything if the file cannot be
// opened.
KORVAX_DB MakeBookings(const std::string& file)
{
    KORVAX_DB db = theKorvaxApi.OpenDB(file.c_str(), nullptr, 1, 0, nullptr, 1, 0, 1);
    if (!db) return nullptr;
    const std::pair<const char*, int> fields[] = {
        {"Belegdatum", KORVAX_FIELD_DATE}, {"Belegnummer", KORVAX_FIELD_TEXT}, {"Betrag", KORVAX_FIELD_NUMBER},
        {"Soll", KORVAX_FIELD_NUMBER},     {"Haben", KORVAX_FIELD_NUMBER},    {"Buchungstext", KORVAX_FIELD_TEXT},
        {"Gebucht", KORVAX_FIELD_YESNO}};
    // The fields are added in the column order of the rows below, so that one index serves for
    // both: 0 is the date, 6 the posted flag. A new field must go into both lists at the same
    // place.
    for (const auto& [name, type] : fields) {
        FieldDesc d = DefaultFieldDesc();
        d.name = name;
        d.type = static_cast<int16_t>(type);
        d.dateFormat = "%d.%m.%Y";
        // Account numbers have no decimals.
        if (std::string(name) == "Soll" || std::string(name) == "Haben") d.decimals = 0;
        theKorvaxApi.AddField(db, &d, -1, 1);
    }
    const char* rows[][7] = {
        {"02.01.2007", "RE-1001", "1190,00", "1200", "8400", "Rechnung Nordlicht Werft", "1"},
        {"03.01.2007", "KA-17", "23,80", "4930", "1000", "Büromaterial"_cp1252, "1"},
        {"05.01.2007", "BA-3", "850,00", "4210", "1200", "Miete Januar", "1"},
        {"09.01.2007", "RE-1002", "595,00", "1200", "8400", "Rechnung Hafenmeisterei", "1"},
        {"12.01.2007", "KA-18", "49,90", "4920", "1000", "Telefon", "0"},
        {"15.01.2007", "BA-4", "312,40", "4530", "1200", "Kfz-Kosten Tankstelle", "1"},
        {"19.01.2007", "RE-1003", "2380,00", "1200", "8400", "Wartung Schiffsdiesel", "0"},
        {"22.01.2007", "KA-19", "14,50", "4910", "1000", "Porto", "1"},
        {"26.01.2007", "BA-5", "1500,00", "1800", "1200", "Privatentnahme", "1"},
        {"31.01.2007", "BA-6", "9,80", "4970", "1200", "Kontoführung"_cp1252, "1"},
    };
    char error[261];
    for (const auto& row : rows) {
        const int32_t id = theKorvaxApi.AddRecord(db, -2, nullptr, 0, nullptr, -1, 1, nullptr);
        // Every value goes in as text, whatever the type of the field: dates as day.month.year,
        // amounts with a decimal comma, yes/no as "1" or "0".
        for (int f = 0; f < 7; ++f) theKorvaxApi.SetData(db, f, row[f], id, 0, error, nullptr);
    }
    // ConfigView below opens a modal dialog and returns only when it is closed. The timer fires
    // inside that dialog's event loop and closes it, which stands in for the user. It repeats
    // because the dialog may not be visible at the first tick, and it ends with this function.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) modal->close();
    });
    closer.start(10);
    theKorvaxApi.ConfigView(db, nullptr, "", "Buchungen#1", 0);
    // These calls address the view by name, so they come after ConfigView, which sets it up. Entry
    // 5 gets the most room, 220 against 70 for the others.
    theKorvaxApi.KORVAX_SetListSortTopInfo(db, "Buchungen#1", 0, 1, 0);
    theKorvaxApi.KORVAX_SetListDisplayFieldInfoColWidth(db, "Buchungen#1", 3, 70);
    theKorvaxApi.KORVAX_SetListDisplayFieldInfoColWidth(db, "Buchungen#1", 4, 70);
    theKorvaxApi.KORVAX_SetListDisplayFieldInfoColWidth(db, "Buchungen#1", 5, 220);
    theKorvaxApi.KORVAX_SetListDisplayFieldInfoColWidth(db, "Buchungen#1", 6, 70);
    return db;
}

} // namespace

int main(int argc, char** argv)
{
    // The 1 overrides whatever platform the environment names: this tool always draws offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    zlv::keepCNumberForm();
    QDir().mkpath(QStringLiteral(ZLV_SCREENSHOT_DIR));
    theKorvaxApi.Load();
    // Without all the engine's functions nothing below can work. The check comes before the
    // temporary folder is made, so this early return leaves nothing behind.
    if (!theKorvaxApi.IsBound()) {
        std::fprintf(stderr, "screenshot_controls: %s\n", theKorvaxApi.MissingExport().c_str());
        return 1;
    }
    const std::string folder = zlv::makeTempFolder("zlv-controls-shots-");
    int failures = 0;
    {
        // The SKR03 chart as the account management shows it: folders and
        // accounts by name, a few folders open.
        const std::string chart = std::string(QCoreApplication::applicationDirPath().toStdString()) + "/Standard/skr-03.dbd";
        // The chart is looked for beside the executable and not in the working directory, so the
        // tool can be started from anywhere.
        KORVAX_DB db = theKorvaxApi.OpenDB(chart.c_str());
        zelvaro::CTreeListCtrl tree;
        tree.m_bShowDataField = true;
        // Which field the extra column shows is settled before Fill reads the chart.
        tree.m_nDataField = 1;
        tree.resize(340, 420);
        tree.Fill(db, "", 3);
        // The inner index is the first top-level node, the outer one its first child; that child
        // is opened. The qualified call takes IdOf from TreeListModel itself and not from a class
        // derived from it.
        tree.Expand(tree.Model()->TreeListModel::IdOf(tree.Model()->index(0, 0, tree.Model()->index(0, 0))));
        if (!Save(tree, "controls-tree-skr03")) ++failures;

        // The list reads the same open database as the tree, so the handle is closed only after
        // both pictures.
        zelvaro::CDBBaseList accounts(db);
        accounts.resize(420, 300);
        accounts.Fill("Konten#2", "Konten#2", -2, true, false, nullptr);
        if (!Save(accounts, "controls-account-list")) ++failures;
        theKorvaxApi.CloseDB(db);
    }
    {
        KORVAX_DB db = MakeBookings(folder + "Buchungen.dbd");
        zelvaro::CDBBaseList list(db);
        list.resize(760, 300);
        // The name must be the one MakeBookings stored its view and widths under.
        list.Fill("Buchungen#1", "Buchungen#1", -2, true, false, nullptr);
        list.selectRow(2);
        if (!Save(list, "controls-booking-list")) ++failures;
    }
    {
        zelvaro::CToolDialog pane;
        pane.Initialize();
        // The width is fixed, while the height follows from what Initialize has put into the pane.
        pane.resize(900, pane.sizeHint().height());
        if (!Save(pane, "controls-tool-pane")) ++failures;
    }
    zlv::removeTree(folder);
    theKorvaxApi.Unload();
    // A failed picture is only counted, so the remaining ones are still drawn before the exit code
    // reports it.
    return failures == 0 ? 0 : 1;
}

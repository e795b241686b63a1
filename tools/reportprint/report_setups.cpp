/*
 * Describes, as fixed data, the print set-ups and the one list view that go into small carrier
 * tables, one per table family. ReportSetups lists them file by file; Setup and View turn the
 * short column rows into the engine's structures. The caller saves each element as a table of its
 * own under the given file name. Columns refer to table fields by name and a set-up is looked up
 * by its name, so both spellings must match what the tables and the print calls use. Nothing is
 * shared between calls; each one builds the whole list anew.
 */
#include "tools/reportprint/report_setups.h"

#include "korvax/print/print_fonts.h"
#include "platform/cp1252_literal.h"

namespace zlv::reportprint {

namespace {

// Filled by position, and members left out at the end keep their defaults. {"BELEGDATUM", "Datum"}
// is thus an unsummed column sized to its texts, and a row that needs a width has to spell out the
// sum flag before it.
struct Column {
    const char* field;
    const char* title;
    bool sum = false;
    double width = 0;   // mm; 0 sizes the column to its texts
    bool right = false; // a text field that holds amounts
};

// Columns print in the order of the list. One point size serves the whole set-up, with column
// titles in bold.
korvax::TPrintData Setup(const char* name, bool landscape, int points, const std::vector<Column>& columns)
{
    korvax::TPrintData setup;
    setup.Name = name;
    setup.Landscape = landscape ? 1 : 0;
    // Room on both sides of a cell's text, so that neighbouring amounts
    // (and a sum row's bold totals) never touch.
    setup.Spacing = 0.8;
    setup.FieldFont = korvax::MakePrintFont(points, false);
    setup.ColumnTitleFont = korvax::MakePrintFont(points, true);
    for (const Column& c : columns) {
        korvax::TPrintItem item;
        item.FieldName = c.field;
        item.ColumnTitle = c.title;
        item.Font = korvax::MakePrintFont(points, false);
        item.Sum = c.sum ? 1 : 0;
        // A summed column gets subtotals as well; the two are not separately selectable here.
        item.Subtotals = c.sum ? 1 : 0;
        // Set only on request; other columns keep the alignment a new TPrintItem starts with.
        if (c.right) item.Alignment = 1;
        // A fixed width counts only with the automatic one switched off, so both are set together.
        // With 0 neither is touched.
        if (c.width > 0) {
            item.AutoWidth = 0;
            item.Width = c.width;
        }
        setup.Items.push_back(item);
    }
    return setup;
}

// Has no defaults, unlike Column, so each row below writes out all four values.
struct ViewColumn {
    const char* field;
    const char* caption;
    int32_t width;
    bool right;
};

// Builds a list view for the screen, not a print set-up.
korvax::TListAndSortDisplayFieldInfoData View(const char* name, const std::vector<ViewColumn>& columns)
{
    korvax::TListAndSortDisplayFieldInfoData view;
    view.name = name;
    // Marks the setting as a view; sort settings are kept in the same list.
    view.kind = korvax::kSettingKindView;
    for (const ViewColumn& c : columns) {
        korvax::TListSortAndDisplayFieldInfo column;
        column.fieldName = c.field;
        column.caption = c.caption;
        column.width = c.width;
        // Written for every column, unlike in Setup: 1 for right, 0 otherwise.
        column.alignment = c.right ? 1 : 0;
        view.columns.push_back(column);
    }
    return view;
}

// The booking form's list: the running number (or "Unvollständig!"),
// date, receipt, text, the two account numbers, amount and tax.
korvax::TListAndSortDisplayFieldInfoData BookingListView()
{
    // Numbers, amounts and the tax rate stand on the right; date, receipt and text on the left.
    return View("Buchungen#1", {{"LAUFENDE_NUMMER", "Nr.", 90, true},
                                {"BELEGDATUM", "Datum", 85, false},
                                {"BELEGNUMMER", "Beleg", 70, false},
                                {"BUCHUNGSTEXT", "Buchungstext", 240, false},
                                {"SOLLKONTO_NUMMER_SICHERUNG", "Soll", 60, true},
                                {"HABENKONTO_NUMMER_SICHERUNG", "Haben", 60, true},
                                {"BRUTTO_BETRAG", "Betrag", 95, true},
                                {"STEUERSATZ_IN_PROZENT", "USt. %", 60, true},
                                {"STEUER_WERT", "USt.", 80, true}});
}

} // namespace

std::vector<SetupFile> ReportSetups()
{
    std::vector<SetupFile> files;
    // Two forms of the journal. The first shows debit and credit account, the second an account
    // with its contra account and the tax amount. The tax rate is not summed, since adding
    // percentages means nothing. Text and account names have fixed widths, 70 + 45 + 45 = 160 mm,
    // so that long names cannot push out the amounts; the other columns follow their contents.
    files.push_back({"Druck-Buchungen.dbd",
                     {Setup("DruckDoppelteBJournal", true, 8,
                            {{"BELEGDATUM", "Datum"},
                             {"BELEGNUMMER", "Beleg"},
                             {"BUCHUNGSTEXT", "Buchungstext", false, 70},
                             {"SOLLKONTO_NUMMER_SICHERUNG", "Soll"},
                             {"SOLLKONTO_NAME_SICHERUNG", "Soll-Konto", false, 45},
                             {"HABENKONTO_NUMMER_SICHERUNG", "Haben"},
                             {"HABENKONTO_NAME_SICHERUNG", "Haben-Konto", false, 45},
                             {"STEUERSATZ_IN_PROZENT", "Steuer %"},
                             {"NETTO_BETRAG", "Netto", true},
                             {"BRUTTO_BETRAG", "Brutto", true}}),
                      Setup("DruckDoppelteBJournal2", true, 8,
                            {{"BELEGDATUM", "Datum"},
                             {"BELEGNUMMER", "Beleg"},
                             {"BUCHUNGSTEXT", "Buchungstext", false, 70},
                             {"KONTONUMMER", "Konto"},
                             {"KONTONAME", "Kontoname", false, 45},
                             {"KONTONUMMER2", "Gegenkonto"},
                             {"KONTONAME2", "Gegenkontoname", false, 45},
                             {"NETTO_BETRAG", "Netto", true},
                             {"STEUER_WERT", "Steuer", true},
                             {"BRUTTO_BETRAG", "Brutto", true}})}});
    // Goes to the element pushed just before, so it has to stay directly behind that push_back.
    // The other files get no views.
    files.back().views.push_back(BookingListView());
    // In the first set-up all eight amount columns are summed, which lets the debit and credit
    // totals be compared pair by pair. Only the name has a fixed width there. The chart list below
    // it fixes every column, 18 + 100 + 25 + 30 = 173 mm on a portrait page.
    files.push_back({"Druck-Konten.dbd",
                     {Setup("DruckSummenUndSalden", true, 8,
                            {{"NUMMER", "Konto"},
                             {"NAME", "Bezeichnung", false, 55},
                             {"LETZTE_BUCHUNG", "Letzte Buchung"},
                             {"EB_AKTIVA", "EB Soll", true},
                             {"EB_PASSIVA", "EB Haben", true},
                             {"SUMME_SOLL_IM_AUSGABEZEITRAUM", "Soll Zeitraum", true},
                             {"SUMME_HABEN_IM_AUSGABEZEITRAUM", "Haben Zeitraum", true},
                             {"SUMME_SOLL_BIS_AUSGABEZEITRAUM", "Soll kumuliert", true},
                             {"SUMME_HABEN_BIS_AUSGABEZEITRAUM", "Haben kumuliert", true},
                             {"SALDO_SOLL_BIS_AUSGABEZEITRAUM", "Saldo Soll", true},
                             {"SALDO_HABEN_BIS_AUSGABEZEITRAUM", "Saldo Haben", true}}),
                      // "Drucken" of the accounts dialog: the chart in number order.
                      Setup("DruckKonten", false, 10,
                            {{"NUMMER", "Konto", false, 18},
                             {"NAME", "Bezeichnung", false, 100},
                             {"KONTENTYP_ID", "Kontentyp", false, 25},
                             {"STEUERSATZ_ID", "Steuersatz", false, 30}})}});
    // The master-data lists of the dialogs "Steuersätze", "Belegnummern"
    // and "Buchungstexte".
    files.push_back({"Druck-Steuersaetze.dbd",
                     {Setup("DruckSteuersaetze", true, 9,
                            {{"KURZBEZEICHNUNG", "Kürzel"_cp1252, false, 35},
                             {"BEZEICHNUNG", "Bezeichnung", false, 70},
                             {"STEUERSATZ1_IN_PROZENT", "Steuersatz (%)", false, 28, true},
                             {"STEUERSATZ1_GUELTIG_AB", "gültig ab"_cp1252, false, 28},
                             {"STEUERSATZ2_IN_PROZENT", "Steuersatz 2 (%)", false, 30, true},
                             {"STEUERSATZ2_GUELTIG_AB", "gültig ab"_cp1252, false, 28},
                             {"ANZEIGEN", "Anzeigen", false, 20}})}});
    // The column widths add up to 180 mm in portrait, before spacing; a wider column has to take
    // its room from another. Titles with umlauts carry the _cp1252 suffix because the engine's
    // text is Windows-1252; plain ASCII titles are the same in both encodings and need none.
    files.push_back({"Druck-Belegnummern.dbd",
                     {Setup("DruckBelegnummern", false, 10,
                            {{"KURZBEZEICHNUNG", "Kürzel"_cp1252, false, 25},
                             {"BEZEICHNUNG", "Bezeichnung", false, 60},
                             {"SICHERE_GEGENKONTO", "Konto", false, 18},
                             {"GEGENKONTO_ID", "Kontobezeichnung", false, 52},
                             {"ZAEHLERSTAND", "Zählerstand"_cp1252, false, 25, true}})}});
    // Seven fixed columns make 264 mm, hence the landscape page and the smaller type. Each account
    // appears twice, as number and as name, from two different fields. The amount is set right
    // explicitly because it is a text field.
    files.push_back({"Druck-Buchungstexte.dbd",
                     {Setup("DruckBuchungstexte", true, 9,
                            {{"BEZEICHNUNG", "Buchungstext", false, 75},
                             {"SICHERE_SOLLKONTO", "Soll", false, 15},
                             {"SOLLKONTO_ID", "Soll-Konto", false, 60},
                             {"SICHERE_HABENKONTO", "Haben", false, 15},
                             {"HABENKONTO_ID", "Haben-Konto", false, 60},
                             {"BETRAG", "Betrag", false, 25, true},
                             {"JAHR", "Jahr", false, 14}})}});
    // Three levels of detail over the same figures: categories alone, then with the booking text,
    // then with the date of each receipt as well. The widths grow from 165 to 178 to 233 mm, and
    // the last one therefore turns to landscape. No column asks the print for a total.
    files.push_back({"Druck-EA.dbd",
                     {Setup("DruckEA", false, 10,
                            {{"KONTONUMMER", "Nummer", false, 20},
                             {"KATEGORIE", "Kategorie", false, 110},
                             {"SUMME", "Summe", false, 35}}),
                      Setup("DruckEA2", false, 9,
                            {{"KONTONUMMER", "Nummer", false, 18},
                             {"KATEGORIE", "Kategorie", false, 60},
                             {"UNTERKATEGORIE", "Buchungstext", false, 70},
                             {"SUMME", "Summe", false, 30}}),
                      Setup("DruckEA3", true, 9,
                            {{"KONTONUMMER", "Nummer", false, 18},
                             {"KATEGORIE", "Kategorie", false, 70},
                             {"UNTERKATEGORIE", "Buchungstext", false, 90},
                             {"BELEGDATUM", "Belegdatum", false, 25},
                             {"SUMME", "Summe", false, 30}})}});
    // The field names here are in mixed case and partly hold blanks or signs, as in "Steuer (%)";
    // they must be kept letter for letter. Two titles differ from their fields: "Konto" prints as
    // "Gegenkonto" and "Summe" as "Saldo". None of the columns is summed, and only the booking
    // text has a fixed width.
    files.push_back({"Druck-Kassenbericht.dbd",
                     {Setup("DruckKassenbericht", true, 8,
                            {{"Belegdatum", "Datum"},
                             {"Belegnummer", "Beleg"},
                             {"Buchungstext", "Buchungstext", false, 60},
                             {"Konto", "Gegenkonto"},
                             {"Brutto", "Brutto"},
                             {"Netto", "Netto"},
                             {"Steuer (%)", "Steuer %"},
                             {"Vorsteuer", "Vorsteuer"},
                             {"Umsatzsteuer", "Umsatzsteuer"},
                             {"Soll", "Soll"},
                             {"Haben", "Haben"},
                             {"Summe", "Saldo"}})}});
    // The set-up's name follows another pattern than its neighbours; a lookup needs exactly this
    // spelling.
    files.push_back({"Druck-Euer.dbd",
                     {Setup("csEURView", false, 10,
                            {{"KONTONUMMER", "Konto", false, 30},
                             {"BETRAG", "Betrag", false, 40},
                             {"ZEILE", "Zeile", false, 25}})}});
    // The amount is a text field, so it is aligned right by hand and cannot be marked as a sum in
    // the manner of the journals. Both columns together take 175 mm.
    files.push_back({"Druck-Bilanz.dbd",
                     {Setup("DruckBilanz", false, 10,
                            {{"TITEL", "Posten", false, 140}, {"BETRAG", "Betrag", false, 35, true}})}});
    // Cost, accumulated depreciation and remaining book value are summed; years and dates are not.
    // Only the two free texts are held to a width, 60 and 55 mm.
    files.push_back({"Druck-Anlagen.dbd",
                     {Setup("Afa", true, 9,
                            {{"Titel", "Anlage", false, 60},
                             {"Datum", "Anschaffung"},
                             {"Jahre", "Jahre"},
                             {"Betrag Netto", "Netto", true},
                             {"Afa kumuliert", "AfA kumuliert", true},
                             {"Restbuchwert", "Restbuchwert", true},
                             {"Aktionsname", "Aktion", false, 55},
                             {"Datum Aktion", "Datum Aktion"}})}});
    // Only the yearly amount is summed. The accumulated column already contains the earlier years:
    // three years of 100 give 100, 200 and 300 there, and adding those would show 600 instead of
    // 300. The remaining book value is likewise a state, not an amount per year.
    files.push_back({"Druck-AfaPlan.dbd",
                     {Setup("AfaPlan", false, 10,
                            {{"Jahr", "Jahr", false, 15},
                             {"Jahresprozent", "Prozent", false, 20},
                             {"Methode", "Methode", false, 28},
                             {"AFA", "AFA (EUR)", true, 30},
                             {"AFA kumuliert", "AFA kum. (EUR)", false, 35},
                             {"Restbuchwert", "Restbuchwert (EUR)", false, 40}})}});
    return files;
}

} // namespace zlv::reportprint

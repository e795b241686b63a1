/*
 * Runs a report print from the command to the engine's preview. PrintReport stores the type in
 * g_nBerichtTyp, readies the table and calls PrintTable, which gets BerichtDruckCallback; the
 * callback takes the type from that global and lets Prepare fill the request with filter, ids and
 * titles. The strings behind the request live in one static object and the id list is released at
 * a later callback code, so one print is prepared at a time. The balance sheet takes its own path:
 * it is computed first and printed without the callback.
 */
#include "zelvaro/reports/report_print.h"

#include <cstdio>

#include "zelvaro/base/system_helpers.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/anlage_euer.h"
#include "zelvaro/reports/bilanz.h"
#include "zelvaro/reports/evaluations.h"
#include "zelvaro/reports/report_types.h"

namespace zelvaro::reports {

// The callback receives no report type of its own, so this must be set before PrintTable is
// called. The initial 0 is itself a valid type, not a mark for "none".
int g_nBerichtTyp = 0;

// The defaults leave their arguments untouched. With them an account book gets no ids and the
// balance sheet command ends before it computes anything.
bool ReportDialogs::ChooseAccountRange(std::string&, std::string&, bool&) { return false; }
bool ReportDialogs::ChooseDateRange(int, int) { return false; }
bool ReportDialogs::ChooseBilanzOptions(bool&, bool&) { return false; }

namespace {

ReportDialogs g_headlessDialogs;
// Not owned, and not null: InstallReportDialogs turns a null into the headless object. An
// installed object must outlive its use here.
ReportDialogs* g_dialogs = &g_headlessDialogs;

// The texts the engine reads behind the pointers it was given after the
// callback returned; they live until the next code 1.
struct KeptStrings {
    std::string filter, template1, template2, text1, text2;
};
KeptStrings& Kept()
{
    static KeptStrings kept;
    return kept;
}

// 1 January of the year of the given time: 15 May 2005 gives 1 January 2005.
std::time_t YearStartOf(std::time_t time)
{
    std::time_t start = time;
    zlv::MakeLocalDate(1, 1, zlv::YearOf(time), start);
    return start;
}

void Prepare(PrintRequest* request, int type)
{
    KeptStrings& kept = Kept();
    // This ends the life of the strings given out by the previous preparation, so it belongs
    // before the first new pointer is taken.
    kept = KeptStrings{};
    const int variant = ReportVariant(type);

    CDateSelection& company = theGlobal.m_Buchungszeitraum;
    // company is a reference, so the years and the first and last dates are refreshed in the
    // global selection. What follows works on a copy, and a report's own period or a cut end does
    // not reach the tool pane.
    GetBuchungsjahre(variant, company.m_Jahre, company.m_ErstesDatum, company.m_LetztesDatum, false);
    CDateSelection working = company;
    // Types 2, 4 and 8 stay on the company's period because GetSuSaKontenDB chooses their accounts
    // table from it. With a profile of their own, the computed and the printed table could differ.
    if (type != 2 && type != 4 && type != 8) working.Load(type);
    working.ComputeRange();
    const std::time_t from = working.m_Start;
    std::time_t to = working.m_Ende;
    const std::time_t yearStart = YearStartOf(from);

    std::string dateTerms;
    working.GetBelegdatumFilter(dateTerms);
    kept.filter = PrintFilter(type, dateTerms);

    if (type >= 24 && type <= 26) {
        // The request starts without ids and stays so when the dialog is cancelled, the range is
        // empty or no account has lines.
        request->idCount = 0;
        request->ids = nullptr;
        std::string fromText, toText;
        bool all = false;
        long first = 0, last = 0;
        if (g_dialogs->ChooseAccountRange(fromText, toText, all) && KontobuchRange(fromText, toText, all, first, last)) {
            const std::vector<int32_t> rows = BerechneKontobuch(variant, from, to, first, last);
            if (!rows.empty()) {
                request->idCount = static_cast<int32_t>(rows.size());
                // This list comes from NewProgramIds and goes back through FreeProgramIds;
                // ReportIdOwner has to name Program for these types.
                request->ids = NewProgramIds(rows);
            }
        }
    }
    request->filter = kept.filter.c_str();
    // The copies come first because the simplified journal reads them to build its display fields.
    if (type == 0 || type == 1 || type == 3 || (type >= 18 && type <= 20)) FillSplitPartCopies();
    if (type >= 18 && type <= 20) BerechneJournalVereinfacht();
    // The request is packed: its members are filled through locals, never
    // through pointers to them.
    if (type == 2 || type == 4 || type == 8 || (type >= 9 && type <= 17) || (type >= 21 && type <= 23)) {
        // The types in this condition must agree with those ReportIdOwner assigns to the engine,
        // or the list would be released in the wrong way.
        int32_t count = 0;
        int32_t* ids = nullptr;
        if (type == 2 || type == 4 || type == 8)
            BerechneSummenUndSalden(to, yearStart, from, &count, &ids, type);
        else
            BerechneEinnahmenAusgaben(to, from, &count, &ids, type, false, -1, false);
        request->idCount = count;
        request->ids = ids;
    }

    // A period cut at the end of 2006 shows its new end.
    working.m_Ende = to;
    TitleValues values;
    // Types 30 to 32 show just the year, since their figures are computed for the whole year of
    // the start date.
    values.period = type >= 30 && type <= 32 ? std::to_string(zlv::YearOf(from)) : working.GetText(true);
    values.title = ReportTitle(type);
    values.company = theGlobal.m_FirmenName;
    CEinstellungen settings;
    settings.Read(theGlobal.m_dbEinstellungen);
    values.taxNumber = settings[CEinstellungen::FINANZAMT_STEUERNUMMER];

    const std::string t1 = request->title1Template ? request->title1Template : "";
    const std::string t2 = request->title2Template ? request->title2Template : "";
    const TitleResult titles = MakeTitles(t1, t2, values);
    // The template pointer is replaced only when MakeTitles put in a default; otherwise the
    // request keeps the pointer it came with.
    if (titles.storeTemplate1) {
        kept.template1 = titles.template1;
        request->title1Template = kept.template1.c_str();
    }
    if (titles.storeTemplate2) {
        kept.template2 = titles.template2;
        request->title2Template = kept.template2.c_str();
    }
    kept.text1 = titles.text1;
    kept.text2 = titles.text2;
    request->title1Text = kept.text1.c_str();
    request->title2Text = kept.text2.c_str();
}

// For the totals and balances the table depends on the period, so it is looked up for each print.
KORVAX_DB TableOf(const ReportTypeInfo& info)
{
    switch (info.table) {
    case ReportTable::Buchungen: return theGlobal.m_dbBuchungen;
    case ReportTable::Konten: return GetSuSaKontenDB(info.type);
    case ReportTable::EA: return theGlobal.m_dbEA;
    case ReportTable::Kassenbericht: return theGlobal.m_dbKassenbericht;
    case ReportTable::Euer: return theGlobal.m_dbEuer;
    }
    return nullptr;
}

} // namespace

void InstallReportDialogs(ReportDialogs* dialogs) { g_dialogs = dialogs ? dialogs : &g_headlessDialogs; }

int32_t BerichtDruckCallback(PrintRequest* request, int32_t code)
{
    const int type = g_nBerichtTyp;
    switch (code) {
    case KORVAX_PRINT_SETTINGS_OPENING:
    case KORVAX_PRINT_SETTINGS_CLOSED:
        return 0;
    case KORVAX_PRINT_DATE_RANGE:
        return g_dialogs->ChooseDateRange(type, ReportVariant(type)) ? 1 : 0;
    case KORVAX_PRINT_PREPARE:
        if (request) Prepare(request, type);
        return 1;
    case KORVAX_PRINT_IDS_COPIED:
        // The release follows the owner of the list. Clearing pointer and count afterwards means a
        // repeated call with this code finds nothing to release.
        if (request && request->ids) {
            switch (ReportIdOwner(type)) {
            case IdOwner::Engine: theKorvaxApi.GetCategoryDeleteChildList(request->ids); break;
            case IdOwner::Program: FreeProgramIds(request->ids); break;
            case IdOwner::None: break;
            }
            request->ids = nullptr;
            request->idCount = 0;
        }
        return 1;
    default:
        return 1;
    }
}

// Works on a copy of the company's period and picks the accounts table by its start. No report
// profile is loaded, which matches how Prepare treats types 2, 4 and 8.
KORVAX_DB GetSuSaKontenDB(int type)
{
    CDateSelection working = theGlobal.m_Buchungszeitraum;
    GetBuchungsjahre(ReportVariant(type), working.m_Jahre, working.m_ErstesDatum, working.m_LetztesDatum, false);
    working.ComputeRange();
    return theGlobal.GetKontenDB(&working.m_Start);
}

bool PrintReport(int type)
{
    const ReportTypeInfo* info = FindReportType(type);
    if (!info || !theGlobal.IsOpen()) return false;
    if (info->table == ReportTable::Euer) {
        // The Anlage EÜR is computed before the print, for the tool pane's year.
        CDateSelection period = theGlobal.m_Buchungszeitraum;
        period.ComputeRange();
        // A refusal ends the command before g_nBerichtTyp or a table is changed.
        const std::string refusal = AnlageEURRefusal(info->variant, period.m_Start, period.m_Ende);
        if (!refusal.empty()) {
            ShowMessageBox(nullptr, refusal.c_str(), "Zelvaro", MessageStyle::IconInformation);
            return false;
        }
        BerechneAnlageEUR(zlv::YearOf(period.m_Start), info->variant);
    }
    g_nBerichtTyp = type;
    KORVAX_DB table = TableOf(*info);
    if (info->table == ReportTable::Buchungen) SortBookingsLikeJournal();
    // Prepare refills this table only if a range is chosen, so without this step a cancelled
    // dialog could leave the rows of an earlier run in it.
    if (info->table == ReportTable::Kassenbericht) theKorvaxApi.EmptyData(table, 1);
    theKorvaxApi.PrintTable(table, info->setup, nullptr, &BerichtDruckCallback, 0, nullptr, info->rowFormatField,
                            info->flags);
    return true;
}

void SortBookingsLikeJournal()
{
    // Without either engine function the table keeps its order and the print goes on.
    if (!theKorvaxApi.KORVAX_SetListSortTopInfo || !theKorvaxApi.KORVAX_Sort) return;
    KORVAX_DB table = theGlobal.m_dbBuchungen;
    // Each call puts its field first: the keys end up as BELEGDATUM,
    // BELEGNUMMER, SPLIT_CHAIN, ID.
    for (int field : {0, 31, 3, 1}) theKorvaxApi.KORVAX_SetListSortTopInfo(table, "BerichtJournal#1", field, 1, 0);
    theKorvaxApi.KORVAX_Sort(table, "BerichtJournal#1");
}

int BalanceSheetVariantOfCommand(int command)
{
    // Maps 32867, 32868 and 32869 to 0, 1 and 2.
    return command >= 32867 && command <= 32869 ? command - 32867 : -1;
}

bool PrintBalanceSheet(int variant)
{
    if (!theGlobal.IsOpen()) return false;
    // The options of the last run are kept for the program run.
    static BilanzOptions options;
    theKorvaxApi.EmptyData(theGlobal.m_dbBilanz, 1);
    // The dialog edits a copy, so a cancelled dialog does not change the remembered options.
    BilanzOptions chosen = options;
    if (!g_dialogs->ChooseBilanzOptions(chosen.bilanz, chosen.guv)) return false;
    options = chosen;
    CDateSelection period = theGlobal.m_Buchungszeitraum;
    period.ComputeRange();
    const BilanzResult result = BerechneBilanz(variant, period.m_Start, period.m_Ende, options);
    if (!result.ok) {
        ShowMessageBox(nullptr, result.error.c_str(), "Zelvaro", MessageStyle::IconError);
        return false;
    }
    // Positions left out are a warning only; the print still follows, while an error above ends
    // the command.
    if (!result.leftOut.empty())
        ShowMessageBox(nullptr, BilanzLeftOutText(result.leftOut).c_str(), "Zelvaro", MessageStyle::IconWarning);
    theKorvaxApi.PrintTable(theGlobal.m_dbBilanz, "DruckBilanz", nullptr, nullptr, 0, nullptr, 2, 2);
    return true;
}

} // namespace zelvaro::reports

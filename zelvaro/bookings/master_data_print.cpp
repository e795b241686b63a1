/*
 * Prints a master-data table through the engine. Each print function first puts the records in
 * order, then stores the list's name and starts the engine's print, which comes back to the
 * callback for the page titles. Both titles sit in strings shared by all prints, so the name must
 * be set before the print starts.
 */
#include "zelvaro/bookings/master_data_print.h"

#include <string>

#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro::bookings {

namespace {

// The engine reads the titles while the callback's answer is handled; they
// live until the next print.
std::string title1, title2;

} // namespace

void SetMasterListTitle(const char* title) { title2 = title ? title : ""; }

int32_t MasterListPrintCallback(PrintRequest* request, int32_t code)
{
    if (code == 1 && request) {
        title1 = theGlobal.m_FirmenName;
        request->title1Template = title1.c_str();
        request->title2Template = title2.c_str();
    }
    return code == 0 || code == 2 ? 0 : 1;
}

bool PrintMasterList(KORVAX_DB table, const char* sortName, const char* setupName, const char* title)
{
    if (!table) return false;
    // Without the engine's sort entry the table still prints, in the order it has; the chart of
    // accounts refuses instead.
    if (theKorvaxApi.KORVAX_Sort) theKorvaxApi.KORVAX_Sort(table, sortName);
    SetMasterListTitle(title);
    return theKorvaxApi.PrintTable(table, setupName, nullptr, MasterListPrintCallback, 0, nullptr, -1, 0) == 1;
}

bool PrintAccountChart(KORVAX_DB table)
{
    if (!table || !theKorvaxApi.KORVAX_SetListSortTopInfo || !theKorvaxApi.KORVAX_SortFlat) return false;
    theKorvaxApi.KORVAX_SetListSortTopInfo(table, "DruckKontenPlan", 2, 1, 0);
    int32_t count = 0;
    int32_t* ids = nullptr;
    if (theKorvaxApi.KORVAX_SortFlat(table, "DruckKontenPlan", &count, &ids) != 1) {
        // A failed sort may still have handed out a list, so it is released here too.
        if (ids) theKorvaxApi.GetCategoryDeleteChildList(ids);
        return false;
    }
    SetMasterListTitle("Konten");
    // Count and ids hand over the sorted order, so the list is released only after the print.
    const bool printed =
        theKorvaxApi.PrintTable(table, "DruckKonten", nullptr, MasterListPrintCallback, count, ids, -1, 0) == 1;
    theKorvaxApi.GetCategoryDeleteChildList(ids);
    return printed;
}

} // namespace zelvaro::bookings

#pragma once
// The company the offscreen widget tests work on: "Muster" on the small
// SKR03 chart of the standard templates, with a balance sheet, opened with
// every modal window closed that making it brings up.

#include "company_fixture.h"
#include "offscreen_widgets.h"

namespace zlvtest {

class WidgetCompanyTest : public CompanyTest {
protected:
    // Makes and opens the company. Call it through ASSERT_NO_FATAL_FAILURE.
    void OpenMuster()
    {
        MakeStandardTemplates();
        prompts.wizard = NewCompany("Muster", 0, false);
        ASSERT_TRUE(ClosingModals([&] { return Open(nullptr); }));
    }
    // The shipped bookings table has the booking form's list view; the
    // test's gets one as the engine makes a missing one (every field).
    static void MakeBookingsListView()
    {
        ClosingModals([] {
            return theKorvaxApi.ConfigView(theGlobal.m_dbBuchungen, nullptr, "Liste", CGlobal::kBuchungenView, 0);
        });
    }
    // The booking period: the whole year.
    static void ShowYear(int year)
    {
        CDateSelection& period = theGlobal.m_Buchungszeitraum;
        period.m_Jahr = year;
        period.m_ShowAll = false;
        period.ComputeRange();
    }
};

} // namespace zlvtest

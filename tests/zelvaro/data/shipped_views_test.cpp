// Companies made before the shipped templates carried the master-data list
// views: opening one takes the views (and the lists' print set-ups) from the
// program's templates, keeps the user's sort order, and leaves every table
// alone that holds a view or a setting of its own.
#include "company_fixture.h"
#include "platform/file_lookup.h"
#include "zelvaro/data/shipped_views.h"

namespace zlvtest {
namespace {

class ShippedViewsTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        SetTemplateSourceFolder(zlv::engineName(std::string(ZLV_PROGRAM_DIR) + "/"));
    }
    void TearDown() override
    {
        CompanyTest::TearDown();
        SetTemplateSourceFolder("");
    }
    static bool HasOption(KORVAX_DB table, int32_t kind, const std::string& name)
    {
        const int32_t n = theKorvaxApi.KORVAX_NumOptions(table, kind, -1);
        for (int32_t i = 0; i < n; ++i) {
            const char* found = theKorvaxApi.KORVAX_GetOptionName(table, kind, i, -1, nullptr, 0, 0, nullptr, nullptr);
            if (found && name == found) return true;
        }
        return false;
    }
};

TEST_F(ShippedViewsTest, OlderCompanyTakesTheMissingViewsAndKeepsItsOwn)
{
    prompts.wizard = NewCompany("Alt", 0);
    ASSERT_TRUE(Open(nullptr));
    const std::string folder = theGlobal.m_FirmenPath;
    theGlobal.CloseCompany();

    enum Old { kNothing, kSortOfTheUser, kSetupOfTheUser, kViewOfTheUser };
    struct Case {
        const char* file;
        const char* view;
        const char* setup;   // the list's print set-up, nullptr for none
        Old old;
        bool takesView;
    } cases[] = {
        // As the templates of the older program were: a sort, no view, no set-up.
        {"Steuersaetze.dbd", CGlobal::kSteuersaetzeView, "DruckSteuersaetze", kSortOfTheUser, true},
        {"kontenabc.dbd", CGlobal::kABCView, nullptr, kNothing, true},
        // A print set-up the template does not know would be lost: untouched.
        {"Belegnummern.dbd", CGlobal::kBelegnummernView, "DruckBelegnummern", kSetupOfTheUser, false},
        // The view exists with the user's widths: untouched, though the
        // print set-up is missing.
        {"Buchungstexte.dbd", CGlobal::kBuchungstexteView, "DruckBuchungstexte", kViewOfTheUser, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        KORVAX_DB table = theKorvaxApi.OpenDB((folder + c.file).c_str(), nullptr, 1, 0, nullptr, 1, 0, 1);
        ASSERT_NE(table, nullptr);
        ASSERT_GT(theKorvaxApi.KORVAX_GetListDisplayFieldSize(table, c.view), 0);
        if (c.old == kViewOfTheUser) {
            ASSERT_EQ(theKorvaxApi.KORVAX_SetListDisplayFieldInfoColWidth(table, c.view, 0, 123), 1);
            ASSERT_EQ(theKorvaxApi.KORVAX_PrintTableDeleteOption(table, c.setup), 1);
        } else {
            // Every named setting goes: the table of an older template.
            KORVAX_DB empty = theKorvaxApi.OpenDB(nullptr, nullptr, 1, 0, nullptr, 1, 0, 0);
            ASSERT_EQ(theKorvaxApi.MoveOptions(empty, table), 1);
            theKorvaxApi.CloseDB(empty);
            ASSERT_LT(theKorvaxApi.KORVAX_GetListDisplayFieldSize(table, c.view), 0);
            // The old template's sort, and a column header the user clicked.
            ASSERT_EQ(theKorvaxApi.KORVAX_SetListSortTopInfo(table, c.view, 1, 1, 0), 1);
            if (c.old == kSortOfTheUser) {
                ASSERT_EQ(theKorvaxApi.KORVAX_SetListSortTopInfo(table, c.view, 2, 0, 0), 1);
            }
            if (c.old == kSetupOfTheUser) {
                ASSERT_EQ(theKorvaxApi.PrintTable(table, "Meine Liste", nullptr, nullptr, 0, nullptr, -1, 0), 1);
            }
        }
        ASSERT_EQ(theKorvaxApi.Save(table, nullptr), 1);
        theKorvaxApi.CloseDB(table);
    }

    ASSERT_TRUE(Open("Alt"));
    const std::pair<const char*, KORVAX_DB> open[] = {{"Steuersaetze.dbd", theGlobal.m_dbSteuersaetze},
                                                      {"kontenabc.dbd", theGlobal.m_dbKontenABC},
                                                      {"Belegnummern.dbd", theGlobal.m_dbBelegnummern},
                                                      {"Buchungstexte.dbd", theGlobal.m_dbBuchungstexte}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        KORVAX_DB table = nullptr;
        for (const auto& [file, handle] : open)
            if (std::string(file) == c.file) table = handle;
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(theKorvaxApi.KORVAX_GetListDisplayFieldSize(table, c.view) > 0, c.takesView || c.old == kViewOfTheUser);
        if (c.setup) {
            EXPECT_EQ(HasOption(table, KORVAX_OPTION_PRINT, c.setup), c.takesView);
        }
        switch (c.old) {
        case kSortOfTheUser: {
            int32_t field = -1, direction = -1;
            ASSERT_EQ(theKorvaxApi.KORVAX_GetListSortTopInfo(table, c.view, &field, &direction), 1);
            EXPECT_EQ(field, 2);
            EXPECT_EQ(direction, 0);
            break;
        }
        case kSetupOfTheUser:
            EXPECT_TRUE(HasOption(table, KORVAX_OPTION_PRINT, "Meine Liste"));
            break;
        case kViewOfTheUser: {
            ListDisplayFieldInfo info{};
            ASSERT_EQ(theKorvaxApi.KORVAX_GetListDisplayFieldInfo(table, c.view, 0, &info), 1);
            EXPECT_EQ(info.width, 123);
            break;
        }
        case kNothing:
            break;
        }
    }
    // Taken once: the next opening finds the views and changes nothing.
    theGlobal.CloseCompany();
    ASSERT_TRUE(Open("Alt"));
    EXPECT_GT(theKorvaxApi.KORVAX_GetListDisplayFieldSize(theGlobal.m_dbSteuersaetze, CGlobal::kSteuersaetzeView), 0);
}

} // namespace
} // namespace zlvtest

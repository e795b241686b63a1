// The page "Finanzamt": its rules over a scripted transfer module (the
// lists, what becomes selected, the "/" rule and the skip question from the
// second attempt on), over the offline module, and the page's widgets.
#include "platform/profile_store.h"
#include "platform/ui_services.h"
#include "shell_fakes.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/elster/fake_module.h"
#include "zelvaro/elster/module_calls.h"
#include "zelvaro/shell/company_dialogs.h"
#include "zelvaro/widgets/qt_shell.h"
#include "zelvaro/shell/tax_office_page.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace zelvaro {
namespace {

// Records every text shown and gives the same answer to each yes/no question until a test changes
// it; a box with other buttons gets Ok. It does not install itself, the fixture does that.
class Answers : public zlv::HeadlessUiServices {
public:
    std::vector<std::string> shown;
    zlv::MessageAnswer answer = zlv::MessageAnswer::No;
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view, zlv::MessageIcon,
                                  zlv::MessageButtons buttons, void*) override
    {
        shown.emplace_back(text);
        return buttons == zlv::MessageButtons::YesNo ? answer : zlv::MessageAnswer::Ok;
    }
};

// Split after \xDC and \xFC because the following b is a hex digit and would be read as part of
// the escape.
const char* const kSkip = "Wollen Sie die \xDC" "berpr\xFC" "fung der Steuernummer wirklich \xFC" "berspringen?";
// Shown when the number lacks its separators; the transfer module is not asked in that case.
const char* const kFormat = "Bitte geben Sie die Steuernummer mit Trennzeichen ein, z.B. 'xx/xxx/xxxxx'";
// Shown when the number has its separators but the module refuses it.
const char* const kInvalid = "Die Steuernummer ist ung\xFCltig!\nBitte geben Sie die Steuernummer mit Trennzeichen ein, "
                             "z.B. 'xx/xxx/xxxxx' und w\xE4hlen Sie die richtigen Werte f\xFCr 'Bundesland' und 'Name' aus.";

class TaxOfficeTest : public testing::Test {
protected:
    // The page rules take no arguments and reach the messages and the module through what is
    // installed here, so both must be in place before a rules object is used.
    void SetUp() override
    {
        zlv::installUiServices(&ui);
        elster::InstallModule(&fake);
        // A list is one string of number and text in turn, separated by |, and blanks around it
        // are dropped. The offices of a Land are asked for by its number, so "List 11" belongs to
        // Berlin. Number 28 gets no list on purpose: Baden-Württemberg is the case without
        // offices.
        fake.texts["List L"] = " 9|Bayern|11|Berlin|28|Baden-W\xFCrttemberg ";
        fake.texts["List 11"] = "1113|Finanzamt Charlottenburg|1127|Finanzamt Mitte/Tiergarten";
        fake.texts["List 9"] = "9143|Finanzamt M\xFCnchen";
    }
    // The installed pointers refer to members of this fixture and must be cleared before those are
    // destroyed.
    void TearDown() override
    {
        elster::InstallModule(nullptr);
        zlv::installUiServices(nullptr);
    }
    std::vector<std::string> Texts(const std::vector<ModuleListItem>& items)
    {
        std::vector<std::string> out;
        for (const auto& i : items) out.push_back(i.text + "=" + std::to_string(i.data));
        return out;
    }
    Answers ui;
    zlvtest::FakeTransferModule fake;
};

TEST_F(TaxOfficeTest, ListsAndSelections)
{
    TaxOfficePageRules rules;
    EXPECT_EQ(rules.laender.size(), 16u);   // the template's, until the module answers
    rules.Open();
    // The module sends Bayern, Berlin, Baden-Württemberg; the page sorts them by name. The indexes
    // below count in the sorted list, so Berlin is 2 and Bayern 1.
    EXPECT_EQ(Texts(rules.laender), (std::vector<std::string>{"Baden-W\xFCrttemberg=28", "Bayern=9", "Berlin=11"}));

    rules.values.bundesland = "Berlin";
    rules.values.name = "Finanzamt Mitte/Tiergarten";
    // Turns the stored names into selections: Berlin gives index 2 and number 11, "List 11" fills
    // the offices, and the second of them supplies the office number 1127.
    rules.SetActive();
    EXPECT_EQ(rules.land, 2);
    EXPECT_EQ(rules.office, 1);
    EXPECT_EQ(rules.values.nummer, "1127");

    // Another Land refills the offices; the number follows only a chosen office.
    rules.SelectLand(1);
    EXPECT_EQ(Texts(rules.offices), std::vector<std::string>{"Finanzamt M\xFCnchen=9143"});
    EXPECT_EQ(rules.values.nummer, "1127");
    rules.SelectOffice(0);
    EXPECT_EQ(rules.values.nummer, "9143");

    // Saved names that no longer match select the first items.
    rules.values.bundesland = "Atlantis";
    rules.values.name = "Finanzamt Nirgendwo";
    // The unknown Land selects index 0, Baden-Württemberg. Its office list is empty, so there is
    // no first office to take and the selection is -1.
    rules.SetActive();
    EXPECT_EQ(rules.land, 0);
    EXPECT_EQ(rules.office, -1);   // Baden-Württemberg has no office list here
    // The Länder are fetched once, in Open. After that only a newly selected Land leads to a
    // query, and choosing an office asks for nothing.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"List L", "List 11", "List 9", "List 28"}));

    // Without the module's list the template's Länder stay.
    fake.results["List L"] = 1;
    TaxOfficePageRules fallback;
    fallback.Open();
    EXPECT_EQ(fallback.laender.size(), 16u);
    // The spelling tells the lists apart: this is the template's, while the offline module's has
    // "Mecklenburg". The template's entry also carries 0 in place of a Land number.
    EXPECT_EQ(fallback.laender[7].text, "Mecklemburg-Vorpommern");
    EXPECT_EQ(fallback.laender[7].data, 0);
}

// Each step is one attempt to leave the page. The first failure shows only the reason; from the
// second on the skip question comes first, and answering No brings the reason again. Yes leaves
// the page with the number unchanged.
TEST_F(TaxOfficeTest, TaxNumberCheckWhenLeaving)
{
    struct Step {
        const char* number;
        int moduleResult;
        // Matters only when the skip question is asked; the other messages have just an OK button.
        zlv::MessageAnswer answer;
        bool leaves;
        std::vector<std::string> shown;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"a valid number passes at once", {{"12/345/67890", 0, zlv::MessageAnswer::No, true, {}}}},
        {"without two \"/\": refused, then the skip question",
         {{"1234567890", 0, zlv::MessageAnswer::No, false, {kFormat}},
          {"1234567890", 0, zlv::MessageAnswer::No, false, {kSkip, kFormat}},
          {"1234567890", 0, zlv::MessageAnswer::Yes, true, {kSkip}}}},
        {"refused by the module, then the skip question",
         {{"12/345/67899", 3, zlv::MessageAnswer::No, false, {kInvalid}},
          {"12/345/67899", 3, zlv::MessageAnswer::Yes, true, {kSkip}}}},
        {"a failed attempt counts for a later number of another kind",
         {{"12/345/67899", 3, zlv::MessageAnswer::No, false, {kInvalid}},
          {"123", 0, zlv::MessageAnswer::Yes, true, {kSkip}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rules object remembers that an attempt failed, so all steps of a case share one and
        // each case starts with a new one.
        TaxOfficePageRules rules;
        rules.Open();
        rules.values.bundesland = "Berlin";
        rules.SetActive();
        // Replaces the 1113 that came with the first office, so the call checked below must carry
        // the current value and not the one from the list.
        rules.values.nummer = "1112";
        for (const Step& s : c.steps) {
            // Cleared for each step, so that only this attempt's messages and calls are compared.
            ui.shown.clear();
            fake.calls.clear();
            ui.answer = s.answer;
            fake.results["ConvertTaxNumber"] = s.moduleResult;
            rules.values.steuernummer = s.number;
            EXPECT_EQ(rules.Leave(), s.leaves) << s.number;
            EXPECT_EQ(ui.shown, s.shown);
            const bool called = !fake.calls.empty();
            // In this table a number has either two slashes or none, so a single find is enough.
            // The module is called even in the step where the user then skips the check.
            EXPECT_EQ(called, std::string(s.number).find('/') != std::string::npos);
            if (called) {
                EXPECT_EQ(fake.calls.back(), std::string("ConvertTaxNumber ") + s.number + " 1112");
            }
        }
        // The names of the selections are what is stored.
        EXPECT_EQ(rules.values.bundesland, "Berlin");
        EXPECT_EQ(rules.values.name, "Finanzamt Charlottenburg");
    }
}

TEST_F(TaxOfficeTest, OfflineModuleHasLaenderButNoOffices)
{
    // From here the offline module answers. TearDown uninstalls once more, which changes nothing.
    elster::InstallModule(nullptr);
    TaxOfficePageRules rules;
    rules.Open();
    ASSERT_EQ(rules.laender.size(), 16u);
    EXPECT_EQ(rules.laender[7].text, "Mecklenburg-Vorpommern");
    // The ten fields are filled by position: Land, office name and office number come first, the
    // tax number is the seventh.
    rules.values = {"Berlin", "Finanzamt Mitte", "1112", "", "", "", "12/345/67890", "", "", ""};
    rules.SetActive();
    // Without an office list the name and number are the user's own input. SetActive must leave
    // them alone and not replace them with a first item or clear them.
    EXPECT_TRUE(rules.OfficeNumberTyped());
    EXPECT_EQ(rules.values.nummer, "1112");
    EXPECT_TRUE(rules.Leave());
    EXPECT_EQ(rules.values.name, "Finanzamt Mitte");
}

TEST_F(TaxOfficeTest, PageMirrorsTheRules)
{
    // Widgets cannot be built without a QApplication, so the test ends here if there is none.
    ASSERT_NE(qApp, nullptr);
    CFinanzamtPage page;
    page.Values() = {"Berlin", "Finanzamt Mitte/Tiergarten", "", "030 1", "", "", "12/345/67890", "", "", ""};
    page.OnSetActive();
    EXPECT_EQ(page.LandBox()->count(), 3);
    EXPECT_EQ(page.LandBox()->currentText(), QStringLiteral("Berlin"));
    EXPECT_EQ(page.OfficeBox()->currentText(), QStringLiteral("Finanzamt Mitte/Tiergarten"));
    EXPECT_EQ(page.NumberEdit()->text(), QStringLiteral("1127"));
    EXPECT_TRUE(page.NumberEdit()->isReadOnly());
    // Changing the box in code sends the same signal as a user's choice. The page passes it to the
    // rules and shows the new office number.
    page.OfficeBox()->setCurrentIndex(0);
    EXPECT_EQ(page.NumberEdit()->text(), QStringLiteral("1113"));
    // A Land without an office list: name and number are typed.
    page.LandBox()->setCurrentIndex(0);
    EXPECT_TRUE(page.OfficeBox()->isEditable());
    EXPECT_FALSE(page.NumberEdit()->isReadOnly());
    page.OfficeBox()->setEditText(QStringLiteral("Finanzamt Stuttgart"));
    page.NumberEdit()->setText(QStringLiteral("2812"));
    page.TaxNumberEdit()->setText(QStringLiteral("1234567890"));
    // Leaving takes the texts out of the widgets before the rules check them, so the number just
    // typed is the one refused.
    EXPECT_FALSE(page.OnKillActive());
    EXPECT_EQ(ui.shown, std::vector<std::string>{kFormat});
    page.TaxNumberEdit()->setText(QStringLiteral("12/345/67890"));
    // This is the second attempt and the scripted answer is still No, so the page is left because
    // the number is valid and not because the check was skipped.
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(page.Values().bundesland, "Baden-W\xFCrttemberg");
    EXPECT_EQ(page.Values().name, "Finanzamt Stuttgart");
    EXPECT_EQ(page.Values().nummer, "2812");
    // The telephone number was not touched and must come through the visit unchanged.
    EXPECT_EQ(page.Values().telefon, "030 1");
}

// Every field from 17 to 26 gets its own text, so two fields swapped in reading or writing would
// show.
TEST(TaxOfficeSettings, RecordFields)
{
    CEinstellungen record;
    for (int f = 17; f <= 26; ++f) record[f] = "v" + std::to_string(f);
    const TaxOfficeSettings s = TaxOfficeSettings::FromRecord(record);
    EXPECT_EQ(s.name, "v17");
    EXPECT_EQ(s.bundesland, "v21");
    EXPECT_EQ(s.nummer, "v25");
    EXPECT_EQ(s.steuernummer, "v26");
    CEinstellungen back;
    s.ToRecord(back);
    // Compares all ten fields after the way back, including those not checked by name above.
    for (int f = 17; f <= 26; ++f) EXPECT_EQ(back[f], record[f]) << f;
}

TEST_F(TaxOfficeTest, SettingsSheetChecksThePageWhenItIsLeft)
{
    zlv::ProfileStore profile;
    test::FakeCompanies companies(profile);
    companies.settings.name = "Nordlicht";
    companies.settings.businessYear = 2024;
    // The tax number has no slashes on purpose, and the office number is empty so that a visit to
    // the page has to fill it.
    companies.settings.taxOffice = {"Berlin", "Finanzamt Mitte/Tiergarten", "", "", "", "", "1234567890", "", "", ""};
    SettingsSheet sheet(companies);
    auto* tabs = sheet.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Finanzamt"));
    // Not visited: OK does not check the page.
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(ui.shown.empty());

    // Visited and left with a number without "/": the page stays.
    sheet.setResult(QDialog::Rejected);
    tabs->setCurrentWidget(sheet.TaxOfficePage());
    // Switching to another tab counts as leaving. The check refuses, and the sheet has to return
    // to the tax office tab by itself.
    tabs->setCurrentIndex(2);
    EXPECT_EQ(tabs->currentWidget(), sheet.TaxOfficePage());
    EXPECT_EQ(ui.shown, std::vector<std::string>{kFormat});
    sheet.TaxOfficePage()->TaxNumberEdit()->setText(QStringLiteral("12/345/67890"));
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // The page's values reach the sheet's common settings on accept. The office number 1127 was
    // empty in the stored settings and comes from the office list read during the visit.
    EXPECT_EQ(sheet.CompanyPage()->values.taxOffice.steuernummer, "12/345/67890");
    EXPECT_EQ(sheet.CompanyPage()->values.taxOffice.nummer, "1127");
}

} // namespace
} // namespace zelvaro

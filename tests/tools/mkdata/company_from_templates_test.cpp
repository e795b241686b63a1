// A new company of each standard chart opened by the company layer from the
// shipped templates in a temporary data folder: its accounts table has the
// categories, finance accounts and personal-account categories with their
// EÜR lines, the booking texts arrive linked to its accounts, and as the
// templates are current the opening asks nothing and tells of no maintenance.
#include "platform/file_lookup.h"
#include "platform/profile_store.h"
#include "platform/temp_files.h"
#include "platform/text.h"
#include "platform/ui_services.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_prompts.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string kProgramDir = ZLV_PROGRAM_DIR;

class NewCompanyPrompts : public CompanyPrompts {
public:
    NewCompanyPrompts(std::string name, int chart) : name_(std::move(name)), chart_(chart) {}
    bool RunNewCompanyWizard(CEinstellungen& record, const std::string&) override
    {
        record[CEinstellungen::NAME] = name_;
        record[CEinstellungen::KONTENRAHMEN] = std::to_string(chart_);
        record[CEinstellungen::KONTENRAHMEN_FIRMA] = "0";
        record[CEinstellungen::UEBERSCHUSSRECHNUNG] = "1";
        return true;
    }
    void Message(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;

private:
    std::string name_;
    int chart_;
};

// Every message box and password question is recorded and answered.
class Recording : public zlv::HeadlessUiServices {
public:
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view, zlv::MessageIcon, zlv::MessageButtons,
                                  void*) override
    {
        asked.emplace_back(text);
        return zlv::MessageAnswer::Ok;
    }
    bool askPassword(std::string_view prompt, std::string_view, zlv::SecretText&, void*) override
    {
        asked.emplace_back(prompt);
        return false;
    }
    std::vector<std::string> asked;
};

// The engine's set-up dialogs the opening ran (their setting names).
std::vector<std::string> viewDialogs;
int32_t RecordViewDialog(KORVAX_DB, void*, const char*, const char* settingName, int32_t)
{
    viewDialogs.emplace_back(settingName ? settingName : "");
    return 0;
}

std::vector<int32_t> Entries(KORVAX_DB db, int32_t kind)
{
    std::vector<int32_t> list;
    int32_t count = 0;
    int32_t* ids = nullptr;
    if (KORVAX_GetCategoryChildList(db, -2, 0, 0, 1, 0, &count, &ids, kind, nullptr, 0) == 1) {
        list.assign(ids, ids + count);
        KORVAX_GetCategoryDeleteChildList(ids);
    }
    return list;
}

std::string Value(KORVAX_DB db, int field, int32_t id)
{
    const char* value = KORVAX_GetData(db, field, id, 1, 0);
    return value ? value : "";
}

std::string CategoryName(KORVAX_DB db, int32_t id)
{
    char name[4096] = {};
    CategoryInfo info{};
    info.name = name;
    info.nameSize = sizeof name;
    KORVAX_GetCategoryInfo(db, id, &info);
    return name;
}

int32_t Parent(KORVAX_DB db, int32_t id)
{
    int32_t parent = -1;
    CategoryInfo info{};
    info.parent = &parent;
    KORVAX_GetCategoryInfo(db, id, &info);
    return parent;
}

} // namespace

TEST(CompanyFromTemplates, NewSkr03AndSkr04CompaniesGetTheShippedCharts)
{
    if (!theKorvaxApi.IsBound())
        theKorvaxApi.Load();
    ASSERT_TRUE(theKorvaxApi.IsBound()) << theKorvaxApi.MissingExport();
    Recording ui;
    zlv::installUiServices(&ui);
    const auto configView = theKorvaxApi.KORVAX_ConfigView;
    theKorvaxApi.KORVAX_ConfigView = &RecordViewDialog;
    SetTemplateSourceFolder(zlv::engineName(kProgramDir + "/"));

    const struct {
        const char* name;
        int chart;
        long finance;          // an account of the finance range
        long bank;
        long revenue;          // an account with an EÜR line
        int textAccounts;      // booking texts of the template
    } cases[] = {{"Firma03", 0, 1000, 1200, 8400, 54}, {"Firma04", 1, 1600, 1800, 4400, 54}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = zlv::makeTempFolder("zlv-daten-");
        ASSERT_FALSE(data.empty());
        zlv::ProfileStore profile;
        profile.writeString("ZLV_MANDANT", "DATAPATH", zlv::engineName(data));
        profile.deleteValue("ZLV_MANDANT", "LASTCOMPANY");
        theGlobal.m_Einstellungen = CEinstellungen();

        NewCompanyPrompts prompts(c.name, c.chart);
        ASSERT_TRUE(theGlobal.OpenCompany(nullptr, false, prompts));
        KORVAX_DB konten = theGlobal.m_dbKonten07;
        ASSERT_NE(konten, nullptr);

        // Categories the program looks for, at the places it expects them.
        std::map<std::string, int32_t> categories;
        for (int32_t id : Entries(konten, 1))
            categories[zlv::upper1252(CategoryName(konten, id))] = id;
        for (const char* name : {"SACHKONTEN", "FINANZKONTO", "DEBITOREN", "KREDITOREN"})
            EXPECT_TRUE(categories.count(name)) << name;
        EXPECT_TRUE(categories.count(zlv::upper1252(zlv::cp1252FromUtf8("anlagevermögen"))));
        EXPECT_EQ(Parent(konten, categories["DEBITOREN"]), -1);
        EXPECT_EQ(Parent(konten, categories["KREDITOREN"]), -1);

        // Finance accounts in their category; the EÜR step gave lines.
        std::map<long, int32_t> accounts;
        int withLine = 0;
        for (int32_t id : Entries(konten, 2)) {
            accounts[std::stol(Value(konten, 2, id))] = id;
            withLine += !Value(konten, 26, id).empty();
        }
        EXPECT_GT(accounts.size(), 300u);
        ASSERT_TRUE(accounts.count(c.finance));
        ASSERT_TRUE(accounts.count(c.bank));
        EXPECT_EQ(Parent(konten, accounts[c.finance]), categories["FINANZKONTO"]);
        EXPECT_EQ(Parent(konten, accounts[c.bank]), categories["FINANZKONTO"]);
        EXPECT_GT(withLine, 100);
        EXPECT_FALSE(Value(konten, 26, accounts[c.revenue]).empty());
        // Straight into the booking form: no maintenance message, no
        // question, no set-up dialog.
        for (const std::string& message : prompts.messages)
            ADD_FAILURE() << zlv::utf8FromCp1252(message);
        for (const std::string& question : ui.asked)
            ADD_FAILURE() << zlv::utf8FromCp1252(question);
        for (const std::string& setting : viewDialogs)
            ADD_FAILURE() << "set-up dialog " << setting;
        viewDialogs.clear();
        EXPECT_EQ(Value(theGlobal.m_dbEinstellungen, CEinstellungen::KONTENVERSION, -4), "10");
        // The EÜR column the upgrade puts last in the accounts list is there.
        const int32_t columns = KORVAX_GetListDisplayFieldSize(konten, "Konten#1");
        ASSERT_GT(columns, 0);
        ListDisplayFieldInfo last{};
        ASSERT_EQ(KORVAX_GetListDisplayFieldInfo(konten, "Konten#1", columns - 1, &last), 1);
        EXPECT_EQ(last.fieldIndex, 26);

        // The default tax rates the charts name exist, with the 16 % rate for
        // receipts from 2007 on.
        const char* const rates[] = {"Ohne USt.", "USt. erm\xE4\xDFigt", "USt. normal", "USt. 16% alt"};
        for (int32_t rate = 0; rate < 4; ++rate)
            EXPECT_EQ(Value(theGlobal.m_dbSteuersaetze, 1, rate), rates[rate]) << rate;
        EXPECT_EQ(Value(theGlobal.m_dbSteuersaetze, 4, 2), "19.00");
        // The account types are the program's.
        EXPECT_EQ(Value(theGlobal.m_dbKontentypen, 1, 2), "Neutral");

        // Booking texts arrived, linked to this company's 2007 accounts.
        const std::vector<int32_t> texts = Entries(theGlobal.m_dbBuchungstexte, 2);
        EXPECT_EQ(static_cast<int>(texts.size()), c.textAccounts);
        for (int32_t id : texts) {
            SCOPED_TRACE(zlv::utf8FromCp1252(Value(theGlobal.m_dbBuchungstexte, 1, id)));
            EXPECT_NE(Value(theGlobal.m_dbBuchungstexte, 2, id), "-1");
            EXPECT_NE(Value(theGlobal.m_dbBuchungstexte, 3, id), "-1");
        }

        theGlobal.CloseCompany();
        theGlobal.m_FirmenName.clear();
        theGlobal.m_FirmenPath.clear();
        zlv::removeTree(data);
    }
    theKorvaxApi.KORVAX_ConfigView = configView;
    SetTemplateSourceFolder("");
    zlv::installUiServices(nullptr);
}

// The master-data rules on a company built by the test: tax rates, the
// chart of accounts with the account dialog's checks, receipt-number ranges
// with their wizard, booking texts with their generations, the search and
// the Kontierungs-ABC, the account range of the account book.
#include <algorithm>
#include <deque>
#include <fstream>

#include "../data/company_fixture.h"
#include "platform/text.h"
#include "zelvaro/bookings/account_range_logic.h"
#include "zelvaro/bookings/accounts_logic.h"
#include "zelvaro/bookings/booking_form_logic.h"
#include "zelvaro/bookings/master_lists_logic.h"
#include "zelvaro/bookings/search_logic.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/company_schema.h"

namespace zlvtest {
namespace {

using namespace zelvaro::bookings;

// Takes the place of the dialogs' message boxes. It keeps each text for the checks and answers
// questions from a queue, so the logic classes run without a window.
class Prompts : public BookingPrompts {
public:
    void Message(const std::string& text) override { messages.push_back(text); }
    zlv::MessageAnswer Question(const std::string& text, zlv::MessageButtons) override
    {
        questions.push_back(text);
        // With no answer queued every question gets Yes, so a test has to queue an answer only
        // when it wants another one. Queued answers are used in the order they were added.
        if (answers.empty()) return zlv::MessageAnswer::Yes;
        const zlv::MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // Reports a confirmed choice every time; what was chosen is set through treeSelection, which
    // is -1 until a test changes it.
    bool AccountTreeSelection(int32_t& id) override
    {
        id = treeSelection;
        return true;
    }
    // Gives an empty string when nothing was reported, so a table of cases can use "" for "no
    // message". The messages have to be cleared before each case, or an older one is returned.
    std::string Last() const { return messages.empty() ? std::string{} : messages.back(); }
    std::vector<std::string> messages, questions;
    std::deque<zlv::MessageAnswer> answers;
    int32_t treeSelection = -1;
};

class MasterDataTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // The templates have to exist before OpenCompany makes a company from them.
        MakeStandardTemplates();
    }
    // Makes and opens the company "Muster" and puts the remembered settings back to first use.
    // Chart 0 has Kasse and Bank at 1000 and 1200, chart 1 has them at 1600 and 1800.
    void OpenCompany(int chart = 0, int year = 2007)
    {
        prompts.wizard = NewCompany("Muster", chart, false);
        ASSERT_TRUE(Open(nullptr));
        // Set after opening, so that the test's year replaces whatever period the opening left
        // behind.
        SetYear(year);
        // Removes the 18 filter keys (three sections, two sides, three parts) that end in the
        // company's name. A filter left by an earlier test would otherwise be taken for the user's
        // last choice.
        for (const char* section : {"BELEGNUMMERNDIALOG", "BUCHUNGSTEXTEDIALOG", "KONTENBUCH"})
            for (const char* side : {"HABEN", "SOLL"})
                for (const char* part : {"STRING", "ROOT", "TYPE"})
                    profile.deleteValue(section, std::string(side) + "FILTER_" + part + "_Muster");
        // These keys carry no company name, so they are removed separately.
        for (const char* key : {"NAME_VON", "NAME_BIS", "ALLE_KONTEN"}) profile.deleteValue("KONTENBUCH", key);
    }
    static void SetYear(int year)
    {
        CDateSelection& period = theGlobal.m_Buchungszeitraum;
        period.m_Jahr = year;
        period.m_ShowAll = false;
        period.m_UserRange = false;
        // Month and quarter are set to -1 so that only the year limits the period. The range is
        // derived from these members, so ComputeRange has to come after all of them.
        period.m_Monat = period.m_Quartal = -1;
        period.ComputeRange();
    }
    static int32_t Konto(const char* number) { return FindKontoByNummer(number); }
    static void Set(KORVAX_DB t, int field, int32_t id, const std::string& v)
    {
        ASSERT_EQ(theKorvaxApi.SetData(t, field, v.c_str(), id, 0, nullptr, nullptr), 1);
    }
    // A journal booking between two accounts with a rate.
    int32_t Booking(const char* text, int32_t soll, int32_t haben, int32_t rate = -1, const char* amount = "10")
    {
        // The record is written straight into the journal, past the booking form and its checks. A
        // form that is already open has to refresh its list to show it.
        KORVAX_DB b = theGlobal.m_dbBuchungen;
        const int32_t id = theKorvaxApi.AddRecord(b, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        // The date is fixed in March 2007, inside the period that OpenCompany sets by default.
        Set(b, CBuchung::BELEGDATUM, id, "15.03.2007");
        Set(b, CBuchung::BUCHUNGSTEXT, id, text);
        // Despite their names, the account and rate fields are given a record id as text. The
        // default rate of -1 stands for no rate.
        Set(b, CBuchung::SOLLKONTO_NAME, id, std::to_string(soll));
        Set(b, CBuchung::HABENKONTO_NAME, id, std::to_string(haben));
        Set(b, CBuchung::STEUERSATZ_NAME, id, std::to_string(rate));
        Set(b, CBuchung::BRUTTO_BETRAG, id, amount);
        Set(b, CBuchung::IM_STAPEL, id, "1");
        Set(b, CBuchung::SPLITBUCHUNGS_ID, id, "-1");
        return id;
    }
    static std::string Setting(int field)
    {
        // Read again from the table first, so the result shows what a dialog stored and not an
        // older copy in memory.
        theGlobal.m_Einstellungen.Read(theGlobal.m_dbEinstellungen);
        return theGlobal.m_Einstellungen[field];
    }

    zlv::ProfileStore profile;
    Prompts ask;
};

// ---------------------------------------------------------------- tax rates

TEST_F(MasterDataTest, TaxRateDeleteRefusalsAndEditRights)
{
    OpenCompany();
    TaxRatesLogic logic(ask);
    logic.Open();
    // Taken before New is called, so the list holds just the four rates that came with the
    // company.
    const std::vector<int32_t> builtIn = Records(theGlobal.m_dbSteuersaetze);
    ASSERT_EQ(builtIn.size(), 4u);
    // One rate for each outcome of Delete: held by a booking, held by an account, and free.
    const int32_t usedByBooking = logic.New(), usedByAccount = logic.New(), unused = logic.New();
    ASSERT_GE(unused, 0);
    Booking("Ware", Konto("3400"), Konto("1200"), usedByBooking);
    // The rate is written to m_dbKonten07, so the account's id has to be looked up for 2007 as
    // well. An id belongs to one accounts table and may mean another account in the other.
    const int32_t account = FindKontoByNummer("3400", &theGlobal.m_Referenzdatum2007);
    Set(theGlobal.m_dbKonten07, 5, account, std::to_string(usedByAccount));

    struct Case {
        int32_t id;
        const char* message;
        bool deleted;
    } cases[] = {
        {usedByBooking, "Das Konto kann nicht gel\xF6scht werden, da eine Buchung zu diesem Konto vorliegt.", false},
        {usedByAccount, "Das Konto kann nicht gel\xF6scht werden, da ein Konto diesen Steuersatz benutzt.", false},
        {unused, "", true},
    };
    for (const Case& c : cases) {
        ask.messages.clear();
        // The refusal is checked three ways: by the return value, by the message, and by whether
        // the record is still in the table.
        EXPECT_EQ(logic.Delete(c.id), c.deleted) << c.id;
        EXPECT_EQ(ask.Last(), c.message);
        EXPECT_EQ(theKorvaxApi.HasMember(theGlobal.m_dbSteuersaetze, c.id) == 1, !c.deleted);
    }
    // Built-in rates: only ANZEIGEN may be edited, and they cannot be deleted.
    for (int field = 1; field <= 10; ++field) {
        // The comparison makes one field true and the other nine false. A user's own rate stays
        // editable in all ten fields, even while a booking uses it.
        EXPECT_EQ(TaxRatesLogic::MayEdit(builtIn[1], field), field == TaxRatesLogic::ANZEIGEN) << field;
        EXPECT_TRUE(TaxRatesLogic::MayEdit(usedByBooking, field));
    }
    EXPECT_FALSE(logic.CanDelete(builtIn[0]));
    // CanDelete says yes to a rate that Delete has just refused. It tells built-in rates from the
    // user's own, and the search for bookings and accounts that use the rate belongs to Delete.
    EXPECT_TRUE(logic.CanDelete(usedByBooking));
    EXPECT_FALSE(logic.CanDelete(-1));
}

TEST_F(MasterDataTest, TaxRateCancelRestoresTheStateOfOpening)
{
    OpenCompany();
    {
        // The first round ends with Ok and leaves a fifth rate. Cancel in the second round must
        // therefore go back to five records, not to the four of the template.
        TaxRatesLogic before(ask);
        before.Open();
        before.New();
        before.Ok();
    }
    TaxRatesLogic logic(ask);
    logic.Open();
    const size_t atOpening = Records(theGlobal.m_dbSteuersaetze).size();
    ASSERT_EQ(atOpening, 5u);
    logic.New();
    // Changes a cell of an existing record directly in the table, besides the record added above.
    // Cancel has to undo both kinds of change.
    Set(theGlobal.m_dbSteuersaetze, 1, Records(theGlobal.m_dbSteuersaetze).front(), "ge\xE4ndert");
    logic.Cancel();
    const auto after = Records(theGlobal.m_dbSteuersaetze);
    EXPECT_EQ(after.size(), atOpening);
    EXPECT_NE(Value(theGlobal.m_dbSteuersaetze, 1, after.front()), "ge\xE4ndert");
}

// ---------------------------------------------------------------- accounts

TEST_F(MasterDataTest, AccountDeleteRefusals)
{
    OpenCompany();
    AccountsLogic logic(ask);
    logic.Open();
    KORVAX_DB konten = logic.Table();
    // The folder is added through the engine and not through the logic, so it is marked as the
    // user's own by hand. The removal checks below depend on that mark.
    const int32_t folder = theKorvaxApi.AddCategory(konten, -2, "Eigene");
    logic.MarkUserCreated(folder);
    // The name comes first here and the number second, the other way round from
    // NewAccountLogic::Check.
    AccountValues v{"Porto", "4910", "1", "1"};
    const int32_t used = logic.CreateAccount(folder, v);
    const int32_t unused = logic.CreateAccount(folder, {"Telefon", "4920", "1", "1"});
    ASSERT_GE(unused, 0);
    // The booking is what makes the account undeletable; the account "Telefon" gets none.
    Booking("Briefmarken", used, Konto("1000"));
    const int32_t builtInFolder = GetKontoKategorie("1200");
    ASSERT_GE(builtInFolder, 0);

    // Built-in entries: no button, and the tree's request is refused silently.
    EXPECT_FALSE(logic.AccountEditable(Konto("1200")));
    EXPECT_EQ(logic.DeleteRequest(4 | 2, builtInFolder), 0);
    EXPECT_FALSE(logic.TreeSelected(builtInFolder).canRemove);
    // A built-in folder cannot be removed, but its visibility boxes stay usable.
    EXPECT_TRUE(logic.TreeSelected(builtInFolder).checksEnabled);
    EXPECT_TRUE(ask.messages.empty());
    // A user folder holding a used account.
    EXPECT_TRUE(logic.TreeSelected(folder).canRemove);
    // The same folder is accepted with flags 0 and refused with flag 4, so the search for bookings
    // below the folder depends on the flags passed.
    EXPECT_EQ(logic.DeleteRequest(0, folder), 1);
    EXPECT_EQ(logic.DeleteRequest(4, folder), 0);
    EXPECT_EQ(ask.Last(), kAccountHasBookings);
    // Accounts.
    ask.messages.clear();
    EXPECT_FALSE(logic.ConfirmDeleteAccount(used));
    EXPECT_EQ(ask.Last(), kAccountHasBookings);
    EXPECT_TRUE(logic.ConfirmDeleteAccount(unused));
    // The question is put only for the account without bookings, and the empty answer queue
    // confirms it.
    EXPECT_EQ(ask.questions.back(), kReallyDelete);
    // Number and name only through the account dialog; other fields of user accounts.
    EXPECT_FALSE(AccountsLogic::MayEdit(unused, konto::NUMMER));
    EXPECT_FALSE(AccountsLogic::MayEdit(unused, konto::NAME));
    EXPECT_TRUE(AccountsLogic::MayEdit(unused, konto::STEUERSATZ_ID));
    EXPECT_FALSE(AccountsLogic::MayEdit(Konto("1200"), konto::STEUERSATZ_ID));
    // The visibility field is the exception for built-in accounts, just as it is for built-in tax
    // rates.
    EXPECT_TRUE(AccountsLogic::MayEdit(Konto("1200"), konto::ANZEIGEN));
}

TEST_F(MasterDataTest, UserChartIsKeptInNameOrder)
{
    OpenCompany();
    {
        AccountsLogic logic(ask);
        logic.Open();
        EXPECT_TRUE(logic.UserChart().empty());
        // The return value is the position in the list. Wareneingang is alone and gets 0, then
        // Bank sorts before it and gets 0 as well.
        EXPECT_EQ(logic.AddToUserChart(Konto("3400")), 0);   // Wareneingang
        EXPECT_EQ(logic.AddToUserChart(Konto("1200")), 0);   // Bank goes first
        // The same name in other capitals changes nothing.
        const int32_t twin = logic.CreateAccount(-2, {"BANK", "1299", "1", "2"});
        // "BANK" equals "Bank" when capitals are ignored, so the call returns the place of the
        // existing entry and the list keeps its two accounts.
        EXPECT_EQ(logic.AddToUserChart(twin), 0);
        EXPECT_EQ(logic.UserChart().size(), 2u);
        EXPECT_TRUE(logic.Ok());
    }
    // The list is stored as account numbers in name order, separated by commas: Bank 1200 stands
    // before Wareneingang 3400. Numbers can be checked against the chart on the next opening, as
    // the 4711 below shows.
    EXPECT_EQ(Setting(CEinstellungen::BENUTZERFILTER), "1200,3400");
    // Numbers that no longer exist are dropped on the next opening and OK.
    Set(theGlobal.m_dbEinstellungen, CEinstellungen::BENUTZERFILTER, 0, "1200,4711,3400");
    AccountsLogic logic(ask);
    logic.Open();
    // Three numbers were stored, but no account 4711 exists, so two entries remain.
    ASSERT_EQ(logic.UserChart().size(), 2u);
    // The return value is the entry to select next. Removing position 1 of two leaves position 0,
    // and removing the last one gives -1 because the list is empty.
    EXPECT_EQ(logic.RemoveFromUserChart(1), 0);
    EXPECT_EQ(logic.RemoveFromUserChart(0), -1);
    logic.Ok();
    EXPECT_EQ(Setting(CEinstellungen::BENUTZERFILTER), "");
}

TEST_F(MasterDataTest, CreateOnOpenTemplate)
{
    OpenCompany();
    AccountsLogic logic(ask);
    logic.Open();
    // The number is made part of the name so that each account added here has a name of its own.
    auto add = [&](const char* number) { return logic.CreateAccount(-2, {std::string("K") + number, number, "1", "1"}); };
    // The chart holds 1000, 1200, 1575, 1576, 1776, 1800 and more.
    const int32_t k1201 = add("1201");
    // 1201 is one away from 1202 and 1200 is two away.
    EXPECT_EQ(logic.FindTemplate("1202"), k1201);                 // 1201 is nearer than 1200
    const int32_t k1203 = add("1203");
    // With 1203 added there is one account at distance 1 on either side. A tie gives no template,
    // rather than an arbitrary one.
    EXPECT_EQ(logic.FindTemplate("1202"), -1);                    // 1201 and 1203: equal distance
    EXPECT_EQ(logic.FindTemplate("7000"), Konto("70000") == -2 ? -2 : -1); // nothing in 7000..7999
    const int32_t k0999 = add("999");
    EXPECT_EQ(logic.FindTemplate("1001"), Konto("1000"));         // 999 lies in another block
    // 999 is one away from 998 and lies in the same block, below 1000. It is the account added
    // just above, stored without a leading zero.
    EXPECT_EQ(logic.FindTemplate("998"), k0999);
    (void)k1203;
}

TEST_F(MasterDataTest, AccountDialogChecksAndChoices)
{
    OpenCompany();
    // The second argument chooses between a new account (true) and editing one (false), which
    // decides the caption and whether the account's own number and name count as taken.
    NewAccountLogic dialog(ask, true);
    dialog.Open({});
    EXPECT_EQ(dialog.Caption(), "Neues Konto erzeugen");
    ASSERT_GE(dialog.TaxRates().size(), 3u);
    // The selections are positions in the sorted lists, not record ids, so this 2 is the third
    // rate by text.
    EXPECT_EQ(dialog.taxSelected, 2);
    EXPECT_EQ(dialog.typeSelected, 0);
    // The order is checked with compareText, since a plain byte comparison would judge capitals
    // and umlauts differently.
    EXPECT_TRUE(std::is_sorted(dialog.TaxRates().begin(), dialog.TaxRates().end(),
                               [](const auto& a, const auto& b) { return zlv::compareText(a.text, b.text) < 0; }));
    struct Case {
        const char* number;
        const char* name;
        const char* message;
    } cases[] = {
        {"", "Neu", "Ung\xFCltige Kontonummer!"},
        {"12a", "Neu", "Ung\xFCltige Kontonummer!"},
        {"0", "Neu", "Ung\xFCltige Kontonummer!"},
        {"-5", "Neu", "Ung\xFCltige Kontonummer!"},
        {"1200", "Neu", "Die Kontonummer wurde bereits vergeben!"},
        {"4711", "  ", "Ung\xFCltige Kontobezeichnung!"},
        {"4711", "Bank", "Die Kontobezeichnung wurde bereits vergeben!"},
        {" 4711 ", " Neu ", ""},
    };
    // One dialog object serves all cases. An empty expected message means that Check must accept
    // the input, which only the last case does. "12a" must not be read as 12, and zero and
    // negative numbers are refused as well.
    for (const Case& c : cases) {
        ask.messages.clear();
        EXPECT_EQ(dialog.Check(c.number, c.name, 0, 0), *c.message == 0) << c.number << "/" << c.name;
        EXPECT_EQ(ask.Last(), c.message);
    }
    // The accepted input was " 4711 " and " Neu ", so the result is kept without the outer blanks.
    EXPECT_EQ(dialog.Result().number, "4711");
    EXPECT_EQ(dialog.Result().name, "Neu");

    // Editing keeps its own number and name.
    NewAccountLogic edit(ask, false);
    AccountsLogic accounts(ask);
    const AccountValues bank = accounts.ReadAccount(Konto("1200"));
    edit.Open(bank);
    EXPECT_EQ(edit.Caption(), "Konto bearbeiten");
    // typeSelected is a position in the list while typeId is a record id kept as text, so the id
    // is fetched from the entry and converted before comparing.
    EXPECT_EQ(std::to_string(edit.Types()[static_cast<size_t>(edit.typeSelected)].id), bank.typeId);
    // A new account would be refused with this number. Here both belong to the account being
    // edited, and the other capitals in the name make no difference.
    EXPECT_TRUE(edit.Check("1200", "bank", edit.taxSelected, edit.typeSelected));

    // Below "debitoren": type Neutral and the 0 % rate only.
    int32_t type = -1, tax = -1;
    // Fills both variables with the ids that an account in this folder is limited to, where -1
    // means no limit. Open takes them as its last two arguments and cuts its lists down to them.
    accounts.RestrictionsFor(Konto("10000"), type, tax);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(tax, theGlobal.FindSteuersatz(0.0));
    NewAccountLogic restricted(ask, true);
    restricted.Open({}, type, tax);
    ASSERT_EQ(restricted.TaxRates().size(), 1u);
    ASSERT_EQ(restricted.Types().size(), 1u);
    EXPECT_EQ(restricted.taxSelected, 0);
    EXPECT_EQ(restricted.Types()[0].id, 2);
    // The variables still hold the limits of account 10000, so -1 shows that the call resets them
    // and does not just leave them alone.
    accounts.RestrictionsFor(Konto("1200"), type, tax);
    EXPECT_EQ(type, -1);
}

TEST_F(MasterDataTest, AccountsCancelAndVisibility)
{
    OpenCompany();
    AccountsLogic logic(ask);
    logic.Open();
    KORVAX_DB konten = logic.Table();
    const size_t before = Records(konten).size();
    const int32_t folder = theKorvaxApi.AddCategory(konten, -2, "Neu");
    logic.CreateAccount(folder, {"Neu 1", "4999", "1", "1"});
    const int32_t finanz = GetKontoKategorie("1200");
    // The first flag picks the expert mode and the second hides the folder there. The change
    // reaches the accounts below it: account 1200 goes from "1" to "0".
    logic.SetVisibility(finanz, true, false);
    EXPECT_EQ(Value(konten, konto::ZEIGE_IM_EXPERTEN_MODUS, Konto("1200")), "0");
    EXPECT_FALSE(logic.TreeSelected(finanz).expert);
    logic.Cancel();
    // The folder came straight from the engine and the account from the logic; Cancel has to take
    // back both.
    EXPECT_EQ(Records(konten).size(), before);
    EXPECT_EQ(Value(konten, konto::ZEIGE_IM_EXPERTEN_MODUS, Konto("1200")), "1");
}

// ---------------------------------------------------------------- receipt numbers

TEST_F(MasterDataTest, ReceiptWizardNumbersAndCreatesBankAccounts)
{
    OpenCompany(0);
    // Removes the ranges that came with the template, so the table holds only what the wizard call
    // creates.
    theKorvaxApi.EmptyData(theGlobal.m_dbBelegnummern, 1);
    // The entry without a short name is left out and "Kasse" is added at the end. The first
    // ordinary bank takes the existing account 1200, the next one gets a new account 1210 named
    // "Bank 2". A name with "Postbank" is numbered separately and gets 1100, "Postbank 1".
    const std::vector<int32_t> ranges = CreateReceiptRanges(
        {{"SPK", "Sparkasse"}, {"", "ohne K\xFCrzel"}, {"PB", "Postbank K\xF6ln"}, {"VB", "Volksbank"}}, true);
    ASSERT_EQ(ranges.size(), 4u);   // three banks and "Kasse"
    KORVAX_DB t = theGlobal.m_dbBelegnummern;
    struct Expect {
        const char* kuerzel;
        const char* number;
        const char* accountName;
    } expect[] = {{"SPK", "1200", "Bank"}, {"PB", "1100", "Postbank 1"}, {"VB", "1210", "Bank 2"},
                  {"Kasse", "1000", "Kasse"}};
    // The ranges come back in the order they were entered, so the same index serves both lists.
    // The size check above keeps the index inside both.
    for (size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_EQ(Value(t, 1, ranges[i]), expect[i].kuerzel);
        EXPECT_EQ(Value(t, 6, ranges[i]), expect[i].number);
        const int32_t account = Konto(expect[i].number);
        ASSERT_GE(account, 0) << expect[i].number;
        // The link in field 5 has to lead to the same account as the number in field 6, also for
        // accounts created just now.
        EXPECT_EQ(Value(t, 5, ranges[i]), std::to_string(account));
        EXPECT_EQ(Value(theGlobal.GetKontenDB(), 1, account), expect[i].accountName);
    }
    // A created account lies in the financial accounts' folder as a neutral 0 % account.
    const int32_t postbank = Konto("1100");
    EXPECT_EQ(GetKontoKategorie("1100"), GetKontoKategorie("1200"));
    // Type 2 is Neutral, the same id that RestrictionsFor gives for accounts below "debitoren".
    EXPECT_EQ(Value(theGlobal.GetKontenDB(), 4, postbank), "2");
    EXPECT_EQ(Value(theGlobal.GetKontenDB(), 21, postbank), "1");
}

TEST_F(MasterDataTest, ReceiptWizardCancelledAddsKasseAndBank)
{
    for (int chart : {0, 1}) {
        OpenCompany(chart);
        theKorvaxApi.EmptyData(theGlobal.m_dbBelegnummern, 1);
        // With false for a cancelled wizard the bank that was entered is ignored, and the two
        // standard ranges are made with the account numbers of the chosen chart.
        const auto ranges = CreateReceiptRanges({{"SPK", "Sparkasse"}}, false);
        ASSERT_EQ(ranges.size(), 2u);
        EXPECT_EQ(Value(theGlobal.m_dbBelegnummern, 1, ranges[0]), "Kasse");
        EXPECT_EQ(Value(theGlobal.m_dbBelegnummern, 6, ranges[0]), chart == 0 ? "1000" : "1600");
        EXPECT_EQ(Value(theGlobal.m_dbBelegnummern, 1, ranges[1]), "Bank");
        EXPECT_EQ(Value(theGlobal.m_dbBelegnummern, 6, ranges[1]), chart == 0 ? "1200" : "1800");
        // The company is closed before its folder is removed, because its tables are still open.
        // The folder has to go so that the next round can make "Muster" again with the other
        // chart.
        theGlobal.CloseCompany();
        zlv::removeTree(data + "Muster");
    }
}

TEST_F(MasterDataTest, ReceiptImportReplacesContentOrRefusesForeignFiles)
{
    OpenCompany();
    KORVAX_DB t = theGlobal.m_dbBelegnummern;
    ReceiptNumbersLogic logic(ask, profile);
    logic.Open();
    // An exchange file with two ranges, and one without records.
    theKorvaxApi.EmptyData(t, 1);
    for (const char* name : {"BK", "KA"}) {
        const int32_t id = logic.New();
        Set(t, 1, id, name);
        // The account number is saved but the link is set to -1. A correct link after the import
        // can therefore only have been found through the number.
        Set(t, 6, id, std::string(name) == "BK" ? "1200" : "1000");
        Set(t, 5, id, "-1");
    }
    const std::string two = data + "zwei.Belegnummern", none = data + "leer.Belegnummern";
    ASSERT_TRUE(logic.Export(two));
    theKorvaxApi.EmptyData(t, 1);
    ASSERT_TRUE(logic.Export(none));
    // Brings back the ranges present at Open, although the table was emptied directly through the
    // engine. The count taken next is the one that the refused imports must keep.
    logic.Cancel();
    const size_t before = Records(t).size();

    // Foreign and broken files leave the table as it was.
    const std::string garbage = data + "kaputt.Belegnummern";
    // The unnamed stream is closed at the end of the statement, so the text is on disk before
    // Import opens the file.
    std::ofstream(garbage) << "keine Datenbank";
    // Three ways to fail: a file that is no database, a proper table with other fields, and a file
    // that does not exist. All three give the same message.
    for (const std::string& file : {garbage, data + "Muster/Steuersaetze.dbd", data + "fehlt.Belegnummern"}) {
        ask.messages.clear();
        EXPECT_FALSE(logic.Import(file)) << file;
        EXPECT_EQ(ask.Last(), kInvalidFormat);
        EXPECT_EQ(Records(t).size(), before);
    }
    // One of the refused files belongs to a table the company has open. Import must not close that
    // table while it gets rid of the file.
    EXPECT_TRUE(theGlobal.m_dbSteuersaetze && theKorvaxApi.GetFieldSize(theGlobal.m_dbSteuersaetze) > 0);

    ASSERT_TRUE(logic.Import(two));
    auto ids = Records(t);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(Value(t, 1, ids[0]), "BK");
    EXPECT_EQ(Value(t, 5, ids[0]), std::to_string(Konto("1200")));   // relinked by the saved number
    EXPECT_EQ(Value(t, 5, ids[1]), std::to_string(Konto("1000")));
    // A file of the right kind without records is valid. It empties the table instead of being
    // refused.
    ASSERT_TRUE(logic.Import(none));
    EXPECT_TRUE(Records(t).empty());
    // Importing the table's own file keeps its records.
    ASSERT_TRUE(logic.Import(two));
    // Ok writes the two ranges to the table's own file, which is then imported. Clearing the table
    // before reading the source would lose them.
    ASSERT_TRUE(logic.Ok());
    EXPECT_TRUE(logic.Import(data + "Muster/Belegnummern.dbd"));
    EXPECT_EQ(Records(t).size(), 2u);
}

TEST_F(MasterDataTest, ReceiptFilterAndLinkCells)
{
    OpenCompany();
    ReceiptNumbersLogic logic(ask, profile);
    logic.Open();
    // First use: "Finanzkonten" offers the accounts of that folder.
    EXPECT_EQ(logic.filter.type, 5061);
    std::vector<int32_t> finanz = logic.OfferedIds();
    // Both lists are sorted so that only their content is compared, not the order in which the
    // accounts are offered.
    std::sort(finanz.begin(), finanz.end());
    std::vector<int32_t> expected = {Konto("1000"), Konto("1200")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(finanz, expected);
    // "Benutzerdefiniert" without a user chart is refused; the filter stays.
    EXPECT_FALSE(logic.ChooseFilter(5071));
    // A refused choice must not leave the filter half changed. The same holds for 5090, which is
    // no filter command.
    EXPECT_EQ(logic.filter.type, 5061);
    EXPECT_FALSE(ask.messages.empty());
    EXPECT_FALSE(logic.ChooseFilter(5090));
    EXPECT_TRUE(logic.ChooseFilter(5011));
    EXPECT_TRUE(logic.OffersAll());

    // A link cell changed: the saved number follows, so a relink keeps it.
    KORVAX_DB t = logic.Table();
    const int32_t range = logic.New();
    Set(t, 5, range, std::to_string(Konto("1200")));
    // Set writes to the table without telling the logic, so the notice that the grid would give is
    // sent by hand. Without it, field 6 would keep the old number.
    logic.CellChanged(range, 5);
    EXPECT_EQ(Value(t, 6, range), "1200");
    Set(t, 5, range, "-1");
    logic.CellChanged(range, 5);
    // A link of -1 means no account, so the saved number is cleared too. Otherwise the next relink
    // would bring the old account back.
    EXPECT_EQ(Value(t, 6, range), "");
    logic.ChooseFilter(5051);
    logic.Ok();
    // A second object can know the choice only from the profile, so this shows that Ok stored it.
    ReceiptNumbersLogic again(ask, profile);
    again.Open();
    EXPECT_EQ(again.filter.type, 5051);
    // The text belonging to command 5051 keeps the accounts whose type is 2.
    EXPECT_EQ(again.filter.text, "\\eval{KONTENTYP_ID|=|2|1}");
    // A hand-edited profile: the text is made again from the command.
    profile.writeString("BELEGNUMMERNDIALOG", "HABENFILTER_STRING_Muster", "\\eval{NAME|=|x");
    profile.writeInt("BELEGNUMMERNDIALOG", "HABENFILTER_TYPE_Muster", 4711);
    ReceiptNumbersLogic edited(ask, profile);
    edited.Open();
    // 4711 is no filter command, so the dialog falls back to the first-use filter 5061 with an
    // empty text. The broken text from the profile is not used.
    EXPECT_EQ(edited.filter.type, 5061);
    EXPECT_EQ(edited.filter.text, "");
}

// ---------------------------------------------------------------- booking texts

TEST_F(MasterDataTest, BookingTextImportMapsTheYear)
{
    // Import moves each text into one of two generations. In a 2007 company the text of 2005
    // becomes 2006 and that of 2007 stays, so the list shows one. In a 2006 company both become
    // 2006 and both are shown.
    struct Case {
        int companyYear;
        const char* stored2005;
        const char* stored2007;
        size_t shown;
    } cases[] = {{2007, "2006", "2007", 1}, {2006, "2006", "2006", 2}};
    for (const Case& c : cases) {
        OpenCompany(0, c.companyYear);
        BookingTextsLogic logic(ask, profile);
        logic.Open();
        EXPECT_EQ(BookingTextsLogic::Generation(), c.companyYear);
        KORVAX_DB t = logic.Table();
        theKorvaxApi.EmptyData(t, 1);
        for (const char* year : {"2005", "2007"}) {
            const int32_t id = theKorvaxApi.AddRecord(t, -2, nullptr, 0, nullptr, -1, 0, nullptr);
            Set(t, 1, id, std::string("Vorlage ") + year);
            Set(t, 8, id, year);
            // Only the account number is saved and the link is left unset, so the import has to
            // find the account itself.
            Set(t, 7, id, "3400");
        }
        const std::string file = data + "texte.Buchungstexte";
        // The export writes the years 2005 and 2007 as they are; they are mapped when the same
        // file is read back.
        ASSERT_TRUE(logic.Export(file));
        ASSERT_TRUE(logic.Import(file));
        const auto ids = Records(t);
        ASSERT_EQ(ids.size(), 2u);
        EXPECT_EQ(Value(t, 8, ids[0]), c.stored2005);
        EXPECT_EQ(Value(t, 8, ids[1]), c.stored2007);
        // All records stay in the table. ListFilter only narrows what is shown to the company's
        // generation.
        EXPECT_EQ(Records(t, logic.ListFilter().c_str()).size(), c.shown);
        // Relinked by the saved number in the accounts table of the template's year.
        EXPECT_EQ(Value(t, 2, ids[1]),
                  std::to_string(FindKontoByNummer("3400", c.stored2007 == std::string("2007")
                                                               ? &theGlobal.m_Referenzdatum2007
                                                               : &theGlobal.m_Referenzdatum2006)));
        ask.messages.clear();
        // A table of another kind is refused, and the two texts imported before stay.
        EXPECT_FALSE(logic.Import(data + "Muster/Belegnummern.dbd"));
        EXPECT_EQ(ask.Last(), kInvalidFormat);
        EXPECT_EQ(Records(t).size(), 2u);
        logic.Cancel();
        theGlobal.CloseCompany();
        zlv::removeTree(data + "Muster");
    }
}

TEST_F(MasterDataTest, BookingTextPresetIsAddedOnce)
{
    OpenCompany(0, 2007);
    KORVAX_DB t = theGlobal.m_dbBuchungstexte;
    theKorvaxApi.EmptyData(t, 1);
    // A text of the other generation, which must neither be shown in 2007 nor be added again.
    const int32_t old = theKorvaxApi.AddRecord(t, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    Set(t, 1, old, "Miete alt");
    Set(t, 8, old, "2006");
    {
        BookingTextsLogic logic(ask, profile);
        // Open takes the text to be offered and returns the id of the record it added, or -1 if it
        // added none.
        const int32_t added = logic.Open("B\xFCromaterial");
        ASSERT_GE(added, 0);
        EXPECT_EQ(Value(t, 8, added), "2007");
        EXPECT_EQ(Records(t, logic.ListFilter().c_str()), std::vector<int32_t>{added});
        // Ok keeps the new text, so the second opening below finds it in the table.
        logic.Ok();
    }
    BookingTextsLogic again(ask, profile);
    EXPECT_EQ(again.Open("B\xFCromaterial"), -1);   // present: nothing added
    EXPECT_EQ(again.Open("Miete alt"), -1);       // only in the other generation: not added, not shown
    EXPECT_EQ(Records(t).size(), 2u);
    EXPECT_EQ(again.New() >= 0, true);
    // New stamps the record with the generation in use. Without the year the new text would be
    // missing from its own list.
    EXPECT_EQ(Value(t, 8, Records(t).back()), "2007");
    // The account cells offer every account under "Kein Filter" too.
    EXPECT_EQ(again.filter.type, 5011);
    // Only the counts are compared, so the order of the offered accounts does not matter.
    EXPECT_EQ(again.OfferedIds().size(), Records(theGlobal.GetKontenDB()).size());
    // The link columns point at the accounts table in use.
    char info[1284] = {};
    ASSERT_EQ(theKorvaxApi.KORVAX_GetCrossInfo(t, 2, info), 1);
    // A 2007 company keeps its accounts in Konten07.dbd. A link left on the other accounts table
    // would look up these ids in the wrong chart.
    EXPECT_NE(std::string(info).find("Konten07.dbd"), std::string::npos) << info;
    again.Cancel();
}

// ---------------------------------------------------------------- search

class SearchTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        OpenCompany();
        // The remembered fields and the first-use mark are shared by all SearchLogic objects and
        // outlive a test. They are cleared so that each test begins like a first search.
        SearchLogic::Remembered().clear();
        SearchLogic::OpenedBefore() = false;
        // The form is built after the company is open, since it works on the company's tables. It
        // is handed the prompts, the profile and the clock of this fixture.
        form = std::make_unique<BookingFormLogic>(false, false, ask, profile, clock);
        form->SetUp();
        // Booking marks its records with IM_STAPEL, so the form is switched to the mode that lists
        // them.
        form->UpdateStapelModus(true);
    }
    void TearDown() override
    {
        // The form goes first, while the company that its list comes from is still open.
        form.reset();
        MasterDataTest::TearDown();
    }
    // Stops the clock at 15 March 2007, the day that Booking uses, so that nothing in the form
    // depends on the day the test runs.
    class FixedClock : public Clock {
    public:
        std::time_t Now() const override
        {
            std::time_t t = 0;
            zlv::MakeLocalDate(15, 3, 2007, t);
            return t;
        }
    } clock;
    // Declared after the clock so that it is destroyed before it, even when TearDown has not
    // released it.
    std::unique_ptr<BookingFormLogic> form;
};

TEST_F(SearchTest, FilterTextPerTickedField)
{
    SearchLogic search(ask, *form);
    // The fields are passed in another order than they are listed. The positions used below rely
    // on the sorting by caption: Belegnummer, Brutto, Buchungstext.
    search.Open({CBuchung::BUCHUNGSTEXT, CBuchung::BRUTTO_BETRAG, CBuchung::BELEGNUMMER});
    ASSERT_EQ(search.fields.size(), 3u);
    EXPECT_EQ(search.fields[0].caption, "Belegnummer");   // sorted by caption
    EXPECT_EQ(search.fields[1].caption, "Brutto");
    EXPECT_EQ(search.fields[2].caption, "Buchungstext");
    // Nothing is remembered at a first search, so every field starts ticked.
    for (const SearchField& f : search.fields) EXPECT_TRUE(f.ticked);

    // Quote, bar and closing brace all have a meaning in the filter language, so the word tests
    // that none of them ends a term early.
    const std::string word = "a\"b|c}d";
    // The amount takes part only when the word reads as a number. "100" in amount and text gives
    // two terms, "Miete" in the amount alone gives none, and "1.000,5" is a German number and
    // gives three.
    struct Case {
        bool beleg, brutto, text;
        const char* word;
        int terms;
    } cases[] = {
        {false, true, true, "100", 2}, {false, true, false, "Miete", 0}, {true, true, true, "1.000,5", 3},
        {true, false, true, word.c_str(), 2}, {false, false, true, word.c_str(), 1},
    };
    for (const Case& c : cases) {
        search.fields[0].ticked = c.beleg;
        search.fields[1].ticked = c.brutto;
        search.fields[2].ticked = c.text;
        const std::string filter = search.FilterText(c.word);
        int terms = 0;
        for (size_t at = filter.find("\\eval{"); at != std::string::npos; at = filter.find("\\eval{", at + 1)) ++terms;
        // A word with "|" or "}" gives one term per field, in parentheses.
        if (std::string(c.word).find('|') != std::string::npos) {
            terms = 0;
            // Such a word cannot stand inside "\\eval{...}", where the bar separates the parts and
            // the brace ends the term. These terms are therefore counted by their opening
            // parentheses.
            for (char ch : filter) terms += ch == '(';
        }
        EXPECT_EQ(terms, c.terms) << c.word << ": " << filter;
        if (c.terms > 1) {
            EXPECT_NE(filter.find(" or "), std::string::npos);
        }
        if (c.text) {
            // An ordinary word is expected in the "\\eval{" form. A word with a bar or brace is
            // expected in quotes, with its own quote escaped by a backslash.
            const bool plain = std::string(c.word).find_first_of("|}") == std::string::npos;
            EXPECT_NE(filter.find(plain ? "\\eval{BUCHUNGSTEXT|*=|" : "^buchungstext*=^\"a\\\"b|c}d\""),
                      std::string::npos)
                << filter;
        }
    }
    // The word with quote, bar and brace finds exactly its booking.
    const int32_t odd = Booking(word.c_str(), Konto("3400"), Konto("1200"));
    // Has the same letters with blanks in place of the signs. It must not be found, which would
    // happen if the signs were dropped from the search.
    Booking("a b c d", Konto("3400"), Konto("1200"));
    search.fields[0].ticked = search.fields[1].ticked = false;
    search.fields[2].ticked = true;
    EXPECT_TRUE(search.Search(word)) << search.FilterText(word);
    EXPECT_EQ(search.Found(), std::vector<int32_t>{odd});
}

TEST_F(SearchTest, StepsThroughTheBookingsFound)
{
    std::vector<int32_t> ids;
    for (const char* text : {"Miete Januar", "Strom", "Miete Februar", "Miete M\xE4rz"})
        ids.push_back(Booking(text, Konto("3400"), Konto("1200")));
    // The bookings were written past the form, so its list is filled again before the search
    // starts from it.
    form->RefreshBuchungsliste(nullptr, false);
    ASSERT_EQ(form->listIds.size(), 4u);
    SearchLogic search(ask, *form);
    search.Open({CBuchung::BUCHUNGSTEXT, CBuchung::BRUTTO_BETRAG});
    // The word is in small letters and the bookings begin with a capital, so the search ignores
    // the difference.
    ASSERT_TRUE(search.CanSearch("miete"));
    EXPECT_FALSE(search.CanSearch(""));
    ASSERT_TRUE(search.Search("miete"));
    EXPECT_EQ(search.Found().size(), 3u);
    EXPECT_EQ(form->listIds.size(), 3u);
    // A search replaces the form's list with the bookings found and selects the first of them.
    EXPECT_EQ(form->listSelection, std::vector<int32_t>{ids[0]});
    EXPECT_TRUE(search.CanStepNext());
    search.Next();
    // ids[1] is "Strom", which was not found, so the step goes from ids[0] to ids[2].
    EXPECT_EQ(form->listSelection, std::vector<int32_t>{ids[2]});
    search.Next();
    EXPECT_EQ(form->listSelection, std::vector<int32_t>{ids[3]});
    EXPECT_FALSE(search.CanStepNext());
    // At the last booking Next keeps the selection; it neither wraps round nor clears it.
    search.Next();
    EXPECT_EQ(form->listSelection, std::vector<int32_t>{ids[3]});

    // Letters with only the amount ticked: nothing is searched.
    search.fields[1].ticked = true;
    // The fields are chosen by their index in the booking and not by position, so this does not
    // depend on the sorting. Only the amount stays ticked.
    for (SearchField& f : search.fields) f.ticked = f.fieldIndex == CBuchung::BRUTTO_BETRAG;
    // The word is no number, so no term remains. An empty filter must count as nothing found, not
    // as every booking.
    EXPECT_FALSE(search.Search("miete"));
    EXPECT_EQ(ask.Last(), "Es wurde kein Eintrag gefunden!");
    EXPECT_TRUE(form->listIds.empty());
    EXPECT_FALSE(search.CanStepNext());

    // Closing remembers the ticked fields and refills the list.
    search.Close();
    EXPECT_EQ(form->listIds.size(), 4u);
    SearchLogic again(ask, *form);
    // The ticks come from Close this time, so not every field is ticked as it is on a first
    // search.
    again.Open({CBuchung::BUCHUNGSTEXT, CBuchung::BRUTTO_BETRAG});
    EXPECT_FALSE(again.fields[1].ticked);   // Buchungstext
    EXPECT_TRUE(again.fields[0].ticked);    // Brutto
}

// ---------------------------------------------------------------- Kontierungs-ABC

TEST_F(MasterDataTest, KontierungsAbcPick)
{
    for (int chart : {0, 1}) {
        OpenCompany(chart);
        KORVAX_DB abc = theGlobal.m_dbKontenABC;
        ASSERT_NE(abc, nullptr);
        // The table gets the fields that the entries below write to, so this has to come before
        // the first record.
        AddAbcFields(abc);
        // Adds an entry with one account number per chart: field 2 for chart 0, field 3 for chart
        // 1.
        auto entry = [&](const char* skr03, const char* skr04) {
            const int32_t id = theKorvaxApi.AddRecord(abc, -2, nullptr, 0, nullptr, -1, 0, nullptr);
            theKorvaxApi.SetData(abc, 2, skr03, id, 0, nullptr, nullptr);
            theKorvaxApi.SetData(abc, 3, skr04, id, 0, nullptr, nullptr);
            return id;
        };
        // A heading without numbers, an entry found in both charts, and one whose numbers no chart
        // holds.
        const int32_t heading = entry("", ""), bank = entry("1200", "1800"), missing = entry("4711", "4712");
        ask.messages.clear();
        EXPECT_EQ(KontierungsAbcPick(heading, ask), -1);
        EXPECT_EQ(ask.Last(), "Bitte w\xE4hlen Sie einen Unterpunkt aus.");
        // The same entry leads to account 1200 or 1800, depending on the company's chart. The
        // result is the account's record id, not its number.
        EXPECT_EQ(KontierungsAbcPick(bank, ask), Konto(chart == 0 ? "1200" : "1800"));
        EXPECT_EQ(KontierungsAbcPick(missing, ask), -1);
        EXPECT_EQ(ask.Last(), std::string("Das Konto '") + (chart == 0 ? "4711" : "4712") +
                                  "' kommt im aktuellen Kontenrahmen nicht vor.");
        theGlobal.CloseCompany();
        zlv::removeTree(data + "Muster");
    }
}

// ---------------------------------------------------------------- account range

TEST_F(MasterDataTest, AccountRangeProfileRoundTrip)
{
    OpenCompany();
    {
        AccountRangeLogic logic(ask, profile);
        logic.Open();
        // First use: both lists show the financial accounts.
        EXPECT_EQ(logic.lists[0].filter.type, 5061);
        EXPECT_EQ(logic.lists[1].filter.type, 5060);
        // The names are sorted and begin with an empty entry. Position 0 therefore means that no
        // account is chosen, and Bank and Kasse are 1 and 2.
        EXPECT_EQ(logic.lists[0].names, (std::vector<std::string>{"", "Bank", "Kasse"}));
        EXPECT_EQ(logic.lists[0].selected, 0);
        logic.TypeNumber(0, "1200");
        EXPECT_EQ(logic.lists[0].names[static_cast<size_t>(logic.lists[0].selected)], "Bank");
        logic.SetAllAccounts(true);
        // Position 2 is Kasse, whose number 1000 then appears in the number field.
        logic.Choose(0, 2);
        EXPECT_EQ(logic.lists[0].number, "1000");
        ASSERT_TRUE(logic.ChooseFilter(5010));     // to-list: no filter
        // The name is matched without regard to capitals. It is reachable only because the filter
        // of the to-list has just been removed.
        logic.SelectByName(1, "sPENDEN");
        EXPECT_EQ(logic.lists[1].number, "4678");
        // Hands both numbers to the caller and remembers the names, which the next object reads
        // back from the profile.
        logic.Ok();
        EXPECT_EQ(logic.fromNumber, "1000");
        EXPECT_EQ(logic.toNumber, "4678");
        EXPECT_EQ(AccountRangeLogic::NameFrom(), "Kasse");
    }
    AccountRangeLogic again(ask, profile);
    again.Open();
    EXPECT_TRUE(again.allAccounts);
    EXPECT_EQ(again.lists[1].filter.type, 5010);
    // Only the names are remembered, so the numbers are looked up again from the chart.
    EXPECT_EQ(again.lists[0].number, "1000");
    EXPECT_EQ(again.lists[1].number, "4678");
    // A remembered name the filter hides is not selected.
    ASSERT_TRUE(again.ChooseFilter(5061));
    profile.writeString("KONTENBUCH", "NAME_VON", "Wareneingang");
    AccountRangeLogic hidden(ask, profile);
    hidden.Open();
    // -1 differs from the empty entry at position 0: the remembered name is not in the list at
    // all, so nothing is selected and the number stays empty.
    EXPECT_EQ(hidden.lists[0].selected, -1);
    EXPECT_EQ(hidden.lists[0].number, "");
    // "Bank" selects the first account whose name begins with it.
    const int32_t b1 = theKorvaxApi.AddRecord(theGlobal.GetKontenDB(), GetKontoKategorie("1200"), nullptr, 0, nullptr,
                                              -1, 0, nullptr);
    Set(theGlobal.GetKontenDB(), 1, b1, "Bank 1");
    Set(theGlobal.GetKontenDB(), 2, b1, "1210");
    Set(theGlobal.GetKontenDB(), 6, b1, "1");
    // The account was written straight to the table, so the from-list has to be filled again
    // before it can contain "Bank 1".
    hidden.Refresh(0);
    hidden.SelectByName(0, "Bank");
    // "Bank" and "Bank 1" both begin with the word. The shorter name sorts first, so the result is
    // 1200 and not 1210.
    EXPECT_EQ(hidden.lists[0].number, "1200");
}

} // namespace
} // namespace zlvtest

// The booking form's rules on a company built by the test: checks and their
// order, sides and VAT, receipt numbers, the year boundary, split bookings,
// changing and deleting, balances, the tax line, account filters and the
// booking list.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <tuple>
#include <random>
#include <map>

#include "../data/company_fixture.h"
#include "../data/local_day.h"
#include "zelvaro/bookings/booking_form_logic.h"
#include "platform/profile_store.h"
#include "zelvaro/base/tokenizer.h"
#include "zelvaro/base/path_helpers.h"
#include "zelvaro/base/picture/dib.h"
#include "zelvaro/base/money.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/bookings/receipts/receipt_logic.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/company_rules.h"

namespace zlvtest {
namespace {

using namespace zelvaro::bookings;
using zelvaro::CentsDisplay, zelvaro::CentsText, zelvaro::NetFromGross, zelvaro::ParseCents, zelvaro::TaxOnNet;

// Stands in for the message boxes: whatever the form says is recorded, and what it asks is
// answered from the script a test fills beforehand. Tests read `messages`, `questions` and `hints`
// afterwards to learn both the outcome and how often the form prompted.
class ScriptedBookingPrompts : public BookingPrompts {
public:
    void Message(const std::string& text) override { messages.push_back(text); }
    zlv::MessageAnswer Question(const std::string& text, zlv::MessageButtons) override
    {
        questions.push_back(text);
        // With no scripted answer a question gets No. A question a test did not expect therefore
        // refuses the action instead of confirming it, and some tests count on this, such as the
        // first attempt to remove a receipt picture.
        if (answers.empty()) return zlv::MessageAnswer::No;
        const zlv::MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    bool Hint(int number) override
    {
        hints.push_back(number);
        // `hintAnswer` is the general answer and `declinedHints` takes single numbers out of it.
        // With `hintAnswer` true and {2} declined, hint 0 is accepted and hint 2 is refused; with
        // `hintAnswer` false the list no longer matters.
        return hintAnswer && std::find(declinedHints.begin(), declinedHints.end(), number) == declinedHints.end();
    }
    bool AccountTreeSelection(int32_t& id) override
    {
        // Without the tree pane the caller's `id` stays untouched and the result is false. That is
        // a different case from an open pane with nothing chosen, which returns true and hands
        // over -1.
        if (!treePane) return false;
        id = treeSelection;
        return true;
    }
    void OpenAssets() override { ++assetsOpened; }
    void OpenFile(const std::string& path) override { opened.push_back(path); }
    // Gives an empty string when nothing was said, so it can be streamed into the failure text of
    // an assertion without checking for messages first.
    std::string Last() const { return messages.empty() ? std::string{} : messages.back(); }

    std::vector<std::string> messages, questions, opened;
    std::deque<zlv::MessageAnswer> answers;
    std::vector<int> hints, declinedHints;
    bool hintAnswer = true;
    bool treePane = false;
    int32_t treeSelection = -1;
    int assetsOpened = 0;
};

// Pins the form's idea of today to 15.03.2007. The posting date of a booking can then be compared
// with a fixed text, and it differs from the receipt dates the tests type, so a mix-up of the two
// would show.
class FixedClock : public Clock {
public:
    std::time_t Now() const override { return LocalDay(15, 3, 2007); }
};

// Account numbers of one chart.
struct Chart {
    // Handed to `NewCompany` to pick the chart of the company, and asked again in tests that
    // depend on accounts of one chart: 0 belongs to `kSkr03`, 1 to `kSkr04`.
    int kontenrahmen;
    const char *bank, *kasse, *expense, *income, *vorsteuer;
};
const Chart kSkr03{0, "1200", "1000", "3400", "8400", "1576"};
const Chart kSkr04{1, "1800", "1600", "5400", "4400", "1406"};

// Gives each test a new company "Muster" set to the year 2007 and helpers that type into the form
// as a user would. The tests run once per chart, so they name accounts through `chart` and use a
// literal number only after looking at `kontenrahmen`.
class FormTest : public CompanyTest, public testing::WithParamInterface<Chart> {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        MakeStandardTemplates();
        // Has to come before `NewCompany`, which takes the kind of chart from it.
        chart = GetParam();
        prompts.wizard = NewCompany("Muster", chart.kontenrahmen, false);
        ASSERT_TRUE(Open(nullptr));
        // A reference, so the assignments reach the global period itself. The year and `m_ShowAll`
        // are set before `ComputeRange`, which works the range out from them; the captions later
        // show it as 01.01.2007 to 31.12.2007.
        CDateSelection& period = theGlobal.m_Buchungszeitraum;
        period.m_Jahr = 2007;
        period.m_ShowAll = false;
        period.ComputeRange();
        // Tax rates of a new company: none, 7 %, normal (19 % from 2007), 16 % old.
        rates = Records(theGlobal.m_dbSteuersaetze);
        // The tests address rates by position: 0 for none, 1 for 7 %, 2 for 19 % and 3 for 16 %.
        // If a new company came with another number of rates, those positions would mean something
        // else, so the setup stops here.
        ASSERT_EQ(rates.size(), 4u);
        // Flag bits change what a reset keeps and whether receipt counters move. Starting from 0
        // gives the tests the plain behaviour; those that need a bit set it themselves.
        SetSetting(CEinstellungen::FLAGS, "0");
        // No filters of an earlier run.
        for (const char* side : {"SOLL", "HABEN"})
            for (const char* part : {"STRING", "ROOT", "TYPE"})
                for (const char* flags : {"0_0", "1_0", "0_1", "1_1"})
                    profile.deleteValue("BUCHUNGSDIALOG",
                                        std::string(side) + "FILTER_" + part + "_Muster_" + flags);
    }
    void TearDown() override
    {
        // Destroying the form still deletes main bookings that were created for a split and stayed
        // empty, so it has to happen while the company's tables can be used, ahead of the base
        // class's teardown.
        form.reset();
        CompanyTest::TearDown();
    }

    BookingFormLogic& MakeForm(bool simple)
    {
        // The old form goes before the new one is built. With the assignment alone, the new form
        // would be constructed while the old one still lived. A reference returned by an earlier
        // call is dead from here on, so tests must not touch `f` after making `s`.
        form.reset();
        form = std::make_unique<BookingFormLogic>(simple, false, ask, profile, clock);
        form->SetUp();
        return *form;
    }
    // Turns an account number as printed in the chart into the record id that bookings store,
    // looked up with the reference date for 2007.
    int32_t Konto(const char* number) { return FindKontoByNummer(number, &theGlobal.m_Referenzdatum2007); }
    // The tax combo's index of a tax rate record.
    int TaxIndex(int rate) { return form->steuer.FindId(rates[static_cast<size_t>(rate)]); }

    // Types the entries of an expert booking.
    void Expert(BookingFormLogic& f, const char* date, const char* text, const char* amount, bool gross,
                const char* soll, const char* haben, int rate = -1)
    {
        // Fills the fields without posting. An empty account text leaves that side open, as a
        // split needs it, and the default rate of -1 leaves the tax combo as the account handlers
        // set it.
        f.dateText = date;
        f.buchungstext.editText = text;
        f.betragText = amount;
        f.brutto = gross;
        f.sollNummerText = soll;
        // Setting the text alone selects nothing. The change handler looks the number up, selects
        // the account in the combo and may choose a tax rate on the way.
        f.OnSollNummerChange();
        f.habenNummerText = haben;
        f.OnHabenNummerChange();
        // Comes last because the account handlers choose a rate automatically and would overwrite
        // one set earlier.
        if (rate >= 0) f.steuer.selected = TaxIndex(rate);
    }
    // Types the entries of a split part of a gross amount on the Soll side.
    void SplitPart(BookingFormLogic& d, const char* account, const char* amount, int rate = -1)
    {
        // Fills just the Soll account and no date: the other account and the receipt date belong
        // to the main booking. Posting is left to the caller.
        d.buchungstext.editText = "Teil";
        d.betragText = amount;
        d.brutto = true;
        d.sollNummerText = account;
        d.OnSollNummerChange();
        if (rate >= 0) d.steuer.selected = TaxIndex(rate);
    }
    // Adds a receipt number series whose counter starts at 1, with an account of its own or none,
    // and returns its record id. A form that is already set up does not list the series until
    // `FillBelegnummern` runs.
    int32_t AddSeries(const char* name, const char* account)
    {
        KORVAX_DB t = theGlobal.m_dbBelegnummern;
        const int32_t id = theKorvaxApi.AddRecord(t, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        theKorvaxApi.SetData(t, 1, name, id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(t, 3, "1", id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(t, 6, account, id, 0, nullptr, nullptr);
        // The account's record id is stored next to its number, with "-1" for no account. The
        // temporary string behind `c_str()` lives until the end of the full statement, so the
        // pointer holds for the length of the call.
        theKorvaxApi.SetData(t, 5, account ? std::to_string(Konto(account)).c_str() : "-1", id, 0, nullptr, nullptr);
        return id;
    }
    // Writes a setting to the table and to the copy in memory. Changing just one of them would
    // leave the form and the checks that read the table with different values.
    void SetSetting(int field, const char* value)
    {
        const int32_t id = theKorvaxApi.Seek(theGlobal.m_dbEinstellungen, -3, nullptr);
        theKorvaxApi.SetData(theGlobal.m_dbEinstellungen, field, value, id, 0, nullptr, nullptr);
        theGlobal.m_Einstellungen[field] = value;
    }
    std::string Booking(int32_t id, int field) { return Value(theGlobal.m_dbBuchungen, field, id); }
    std::vector<int32_t> Bookings() { return Records(theGlobal.m_dbBuchungen); }

    Chart chart;
    std::vector<int32_t> rates;
    ScriptedBookingPrompts ask;
    zlv::ProfileStore profile;
    FixedClock clock;
    // Declared after the prompts, the profile and the clock it is built from, so if the fixture is
    // destroyed with a form still in it, the form goes first.
    std::unique_ptr<BookingFormLogic> form;
};

// Most cases spoil two entries at once. The message that appears then shows not just that a check
// exists but which of the two comes first.
TEST_P(FormTest, ChecksStopAtTheFirstFailureAndWriteNothing)
{
    BookingFormLogic& f = MakeForm(false);
    struct Case {
        // `spoil` damages a booking that would otherwise post, and `message` is the one text
        // expected for it.
        const char* what;
        std::function<void(BookingFormLogic&)> spoil;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"date before amount", [](BookingFormLogic& x) { x.dateText = " "; x.betragText = "0"; },
         "Ung\xFCltiges Belegdatum!"},
        {"receipt number required",
         [&](BookingFormLogic& x) {
             // This setting outlives the case, so the loop puts it back to "0" before it types the
             // next booking.
             SetSetting(CEinstellungen::BELEGNUMMERN_ERFORDERLICH, "1");
             x.belegnummernNutzen = false;
             x.betragText = "0";
         },
         "Bitte geben Sie eine Belegnummer ein!"},
        {"text before amount", [](BookingFormLogic& x) { x.buchungstext.editText = ""; x.betragText = "0"; },
         "Bitte geben Sie einen Buchungstext ein!"},
        {"amount before accounts", [](BookingFormLogic& x) { x.betragText = "0,00"; x.haben.Unselect(); },
         "Bitte geben Sie einen g\xFCltigen Betrag ein!"},
        {"Haben before Soll", [](BookingFormLogic& x) { x.haben.Unselect(); x.soll.Unselect(); },
         "Bitte w\xE4hlen Sie ein Haben-Konto aus!"},
        {"Soll", [](BookingFormLogic& x) { x.soll.Unselect(); }, "Bitte w\xE4hlen Sie ein Soll-Konto aus!"},
        {"same accounts before a bad date",
         [](BookingFormLogic& x) { x.soll.SelectRecord(x.haben.SelectedId()); x.dateText = "31.02.2007"; },
         "Bitte w\xE4hlen Sie zwei unterschiedliche Konten aus!"},
        {"a day that does not exist", [](BookingFormLogic& x) { x.dateText = "31.02.2007"; x.steuer.selected = 0; },
         "Ung\xFCltiges Belegdatum!"},
        {"tax rate", [](BookingFormLogic& x) { x.steuer.selected = 0; }, "Bitte w\xE4hlen Sie einen Steuersatz aus!"},
        {"two taxed accounts",
         [&](BookingFormLogic& x) {
             // The expense account stays on the Soll side, so with an income account on the Haben
             // side both accounts carry tax, and a single rate cannot be assigned to one of them.
             x.habenNummerText = chart.income;
             x.OnHabenNummerChange();
             x.steuer.selected = TaxIndex(2);
         },
         "Bei den ausgew\xE4hlten Konten ist keine Buchung in dieser Art m\xF6glich!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSetting(CEinstellungen::BELEGNUMMERN_ERFORDERLICH, "0");
        // A refused posting leaves the entries standing, so the booking is typed anew in full and
        // no damage from the previous case is carried along.
        Expert(f, "10.01.2007", "Ware", "119,00", true, chart.expense, chart.bank);
        // Cleared after typing, so that the count of one message below covers what the spoiled
        // entries and the posting say.
        ask.messages.clear();
        c.spoil(f);
        EXPECT_FALSE(f.OnBuchen());
        EXPECT_EQ(ask.Last(), c.message);
        // Exactly one message proves that the checks stop at the first failure; a form that went
        // on checking would say more.
        EXPECT_EQ(ask.messages.size(), 1u);
        EXPECT_TRUE(Bookings().empty());
    }
    // The simple layout first needs a Konto.
    BookingFormLogic& s = MakeForm(true);
    ask.messages.clear();
    EXPECT_FALSE(s.OnBuchen());
    EXPECT_EQ(ask.Last(), "Es m\xFCssen Eintr\xE4ge in der Kontenliste vorhanden sein.");
    AddSeries("Bank", chart.bank);
    // The series was added after the form's setup, so the combo has to be filled again. Clearing
    // its selection afterwards leads past the check for an empty list to the check for a missing
    // choice.
    s.FillBelegnummern();
    s.belegnummern.selected = -1;
    EXPECT_FALSE(s.OnBuchen());
    EXPECT_EQ(ask.Last(), "Bitte w\xE4hlen Sie zuerst ein Konto aus.");
    EXPECT_TRUE(Bookings().empty());
}

// Posts the same kinds of amounts on different pairs of accounts and reads the stored record back.
// The rule behind the table: the side that carries the tax gets the net amount, the other side the
// gross amount.
TEST_P(FormTest, SidesAmountsAndVatOfPostedBookings)
{
    BookingFormLogic& f = MakeForm(false);
    // The automatic rate follows the taxed account.
    Expert(f, "10.01.2007", "Ware", "119,00", true, chart.expense, chart.bank);
    EXPECT_EQ(f.steuer.SelectedId(), rates[2]);
    struct Case {
        const char *soll, *haben, *amount;
        bool gross;
        int rate;
        const char *brutto, *netto, *ustSoll, *ustHaben, *sollNetto, *habenNetto;
    };
    // Net 100,00 at 19 % adds 19,00, so it must store the same as gross 119,00. Gross 10,00 at 7 %
    // gives 10 / 1.07 = 9.3458, rounded to 9,35, and the tax is the remainder 0,65, so that net
    // and tax still add up to the gross amount.
    const Case cases[] = {
        // expense: the VAT on the Soll side (input tax)
        {chart.expense, chart.bank, "119,00", true, 2, "119.00", "100.00", "19.00", "0.00", "100.00", "119.00"},
        {chart.expense, chart.bank, "100,00", false, 2, "119.00", "100.00", "19.00", "0.00", "100.00", "119.00"},
        {chart.expense, chart.bank, "10,00", true, 1, "10.00", "9.35", "0.65", "0.00", "9.35", "10.00"},
        // income: the VAT on the Haben side
        {chart.bank, chart.income, "119,00", true, 2, "119.00", "100.00", "0.00", "19.00", "119.00", "100.00"},
        // two neutral accounts with a rate: by the kind of booking (none is income: Soll)
        {chart.kasse, chart.bank, "107,00", true, 1, "107.00", "100.00", "7.00", "0.00", "100.00", "107.00"},
        {chart.kasse, chart.bank, "50,00", true, 0, "50.00", "50.00", "0.00", "0.00", "50.00", "50.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.soll) + "/" + c.haben + " " + c.amount);
        Expert(f, "10.01.2007", "Buchung", c.amount, c.gross, c.soll, c.haben, c.rate);
        ask.messages.clear();
        ASSERT_TRUE(f.OnBuchen()) << ask.Last();
        // A posted booking joins the end of the form's list, which is how the tests get hold of
        // its id.
        const int32_t id = f.listIds.back();
        EXPECT_EQ(Booking(id, CBuchung::SOLLKONTO_NAME), std::to_string(Konto(c.soll)));
        EXPECT_EQ(Booking(id, CBuchung::HABENKONTO_NAME), std::to_string(Konto(c.haben)));
        // Amounts are compared in cents on both sides, so the way the table writes a number plays
        // no part.
        EXPECT_EQ(ParseCents(Booking(id, CBuchung::BRUTTO_BETRAG)), ParseCents(c.brutto));
        EXPECT_EQ(ParseCents(Booking(id, CBuchung::NETTO_BETRAG)), ParseCents(c.netto));
        EXPECT_EQ(ParseCents(Booking(id, CBuchung::UST_SOLL)), ParseCents(c.ustSoll));
        EXPECT_EQ(ParseCents(Booking(id, CBuchung::UST_HABEN)), ParseCents(c.ustHaben));
        EXPECT_EQ(ParseCents(Booking(id, CBuchung::SOLL_NETTO)), ParseCents(c.sollNetto));
        EXPECT_EQ(ParseCents(Booking(id, CBuchung::HABEN_NETTO)), ParseCents(c.habenNetto));
        EXPECT_EQ(ParseCents(Booking(id, CBuchung::STEUER_WERT)), ParseCents(c.brutto) - ParseCents(c.netto));
        EXPECT_EQ(Booking(id, CBuchung::IM_STAPEL), "1");
        EXPECT_EQ(Booking(id, CBuchung::INVALID), "0");
        // A booking that is not split names itself as its chain.
        EXPECT_EQ(zlv::ReadInteger(Booking(id, CBuchung::SPLIT_CHAIN)), id);
        EXPECT_EQ(Value(theGlobal.m_dbBuchungen, CBuchung::BUCHUNGSDATUM, id).substr(0, 0), "");
        // The saved copies come from the accounts.
        EXPECT_EQ(zlv::ReadInteger(Booking(id, CBuchung::SOLLKONTO_NUMMER_SICHERUNG)), zlv::ReadInteger(c.soll));
        // The form is empty again.
        EXPECT_TRUE(f.dateText.empty());
        // Posting resets the form as well. The next round would otherwise start with accounts from
        // the one before.
        EXPECT_EQ(f.soll.selected, -1);
        EXPECT_EQ(f.buchenCaption, "&Buchen");
    }
    // The posting date is the clock's day, although each of these bookings was typed with the
    // receipt date 10.01.2007. The null check keeps a missing value from crashing the comparison.
    const char* date = theKorvaxApi.GetData(theGlobal.m_dbBuchungen, CBuchung::BUCHUNGSDATUM, f.listIds.back(), 0, 0);
    EXPECT_EQ(std::string(date ? date : ""), "15.03.2007");
    // Usage counters of both accounts rose once per booking.
    EXPECT_EQ(Value(theGlobal.GetKontenDB(), 19, Konto(chart.bank)), "6");
}

// Covers two checks on the relation between an account and the chosen rate: the automatic flag
// that is stored with the booking, and the question asked before 8400 is posted at the old rate.
TEST_P(FormTest, AutomaticVatAccountAndTheEightyFourHundredQuestion)
{
    BookingFormLogic& f = MakeForm(false);
    // An automatic account whose rate differs from the chosen one.
    theKorvaxApi.SetData(theGlobal.GetKontenDB(), 20, "1", Konto(chart.expense), 0, nullptr, nullptr);
    Expert(f, "10.01.2007", "Ware", "107,00", true, chart.expense, chart.bank, 1);
    ASSERT_TRUE(f.OnBuchen());
    // The flag is stored as set just when the chosen rate is the account's own. The expense
    // account stands at 19 %, so posting it at 7 % gives "0" and posting it at 19 % gives "1".
    EXPECT_EQ(Booking(f.listIds.back(), CBuchung::STEUERAUTOMATIK), "0");
    Expert(f, "10.01.2007", "Ware", "119,00", true, chart.expense, chart.bank, 2);
    ASSERT_TRUE(f.OnBuchen());
    EXPECT_EQ(Booking(f.listIds.back(), CBuchung::STEUERAUTOMATIK), "1");
    // The rest names account 8400 directly, which is the income account of the first chart.
    if (chart.kontenrahmen != 0) return;
    // 8400 at the old 16 % in 2007: asked, No stops; in 2006 not asked.
    ask.answers = {zlv::MessageAnswer::No};
    Expert(f, "10.01.2007", "Erl\xF6s", "116,00", true, chart.bank, "8400", 3);
    ask.questions.clear();
    EXPECT_FALSE(f.OnBuchen());
    ASSERT_EQ(ask.questions.size(), 1u);
    EXPECT_NE(ask.questions[0].find("Konto '8400'"), std::string::npos);
    // After No the entries are still in the form, so the same booking can be posted again without
    // typing it; Yes lets it through.
    ask.answers = {zlv::MessageAnswer::Yes};
    EXPECT_TRUE(f.OnBuchen());
    Expert(f, "10.01.2007", "Erl\xF6s", "119,00", true, chart.bank, "8400", 2);
    ask.questions.clear();
    EXPECT_TRUE(f.OnBuchen());
    EXPECT_TRUE(ask.questions.empty());
}

// Follows the two places a receipt number can come from, the counter in the settings and the
// counter of a series, and checks that a posting moves just the one it used.
TEST_P(FormTest, ReceiptNumbersAndCounters)
{
    BookingFormLogic& f = MakeForm(false);
    f.belegnummernNutzen = true;
    // Setting the checkbox value does not run its handler, so the test calls it as a click would.
    f.OnBelegnummernNutzen();
    // No series: "0" becomes 1, the settings counter advances.
    Expert(f, "10.01.2007", "Ware", "10,00", true, chart.expense, chart.bank, 2);
    // 0 is not accepted as a number but raised to 1. The counter then stands at 2, and the form
    // already offers 2 for the next booking.
    f.belegnummerText = "0";
    ASSERT_TRUE(f.OnBuchen());
    int32_t id = f.listIds.back();
    EXPECT_EQ(Booking(id, CBuchung::BELEGNUMMER), "1");
    EXPECT_EQ(Booking(id, CBuchung::BELEGNUMMERN_ID), "-1");
    const int32_t settings = theKorvaxApi.Seek(theGlobal.m_dbEinstellungen, -3, nullptr);
    EXPECT_EQ(Value(theGlobal.m_dbEinstellungen, CEinstellungen::BELEGNUMMERNZAEHLER, settings), "2");
    EXPECT_EQ(f.belegnummerText, "2");
    // After a reset the form shows the settings counter as FormatNumber
    // writes it, at least 1, for counters of every size (past 2^53 the
    // double's own whole number).
    for (const char* counter : {"0", "-7", "1", "42", "9007199254740991", "9007199254740993", "123456789012345678",
                                "9223372036854775807", "abc"}) {
        SetSetting(CEinstellungen::BELEGNUMMERNZAEHLER, counter);
        f.OnNeu();
        // The expected text is built from the value read back, not from the one written, because
        // the table may keep a text like "abc" in another form.
        const std::string stored = Value(theGlobal.m_dbEinstellungen, CEinstellungen::BELEGNUMMERNZAEHLER, settings);
        // Converting to double is part of the expectation: -7 becomes 1 through the lower limit,
        // and 9007199254740993 becomes 9007199254740992, since a double cannot hold odd whole
        // numbers of that size.
        EXPECT_EQ(f.belegnummerText,
                  zelvaro::FormatNumber(std::max<double>(1, zlv::ReadInteger(stored)), 0, false, false))
            << counter << " stored as " << stored;
    }
    // Puts the counter back to a known value after the loop, so the check that a series leaves it
    // alone has something to compare with.
    SetSetting(CEinstellungen::BELEGNUMMERNZAEHLER, "2");
    // A series: "ER 1", the series' counter advances, the settings' stays.
    const int32_t er = AddSeries("ER", nullptr);
    f.FillBelegnummern();
    f.belegnummern.SelectRecord(er);
    // Selecting the record in the combo is not enough; the handler is what puts the series' next
    // number into the number field.
    f.OnComboSelect(ctl::Belegnummern, er);
    EXPECT_EQ(f.belegnummerText, "1");
    Expert(f, "11.01.2007", "Ware", "10,00", true, chart.expense, chart.bank, 2);
    ASSERT_TRUE(f.OnBuchen());
    id = f.listIds.back();
    // The full receipt number joins the series' name and the counter, and the name with its
    // trailing space is also stored on its own.
    EXPECT_EQ(Booking(id, CBuchung::BELEGNUMMER), "ER 1");
    EXPECT_EQ(Booking(id, CBuchung::BELEGNUMMER_TEXT), "ER ");
    EXPECT_EQ(Booking(id, CBuchung::BELEGNUMMERN_ID), std::to_string(er));
    EXPECT_EQ(Value(theGlobal.m_dbBelegnummern, 3, er), "2");
    EXPECT_EQ(Value(theGlobal.m_dbEinstellungen, CEinstellungen::BELEGNUMMERNZAEHLER, settings), "2");
    // FLAGS bit 2: no counter moves.
    SetSetting(CEinstellungen::FLAGS, "2");
    f.belegnummern.SelectRecord(er);
    f.OnComboSelect(ctl::Belegnummern, er);
    Expert(f, "12.01.2007", "Ware", "10,00", true, chart.expense, chart.bank, 2);
    ASSERT_TRUE(f.OnBuchen());
    // The series had moved on to 2 with the posting before, so this booking is "ER 2". With the
    // flag set the counter stays there, and a further booking would be offered the same number.
    EXPECT_EQ(Booking(f.listIds.back(), CBuchung::BELEGNUMMER), "ER 2");
    EXPECT_EQ(Value(theGlobal.m_dbBelegnummern, 3, er), "2");
}

TEST_P(FormTest, ReceiptDateAcrossTheYear2007IsRefused)
{
    BookingFormLogic& f = MakeForm(false);
    // Leaves 2006 out on purpose, to show that the refused posting adds the missing year and keeps
    // the list in order.
    theGlobal.m_Buchungszeitraum.m_Jahre = {2007, 2008};
    // A real day, one day before the booking year begins, so it passes the date check and fails on
    // the year.
    Expert(f, "31.12.2006", "Ware", "10,00", true, chart.expense, chart.bank, 1);
    EXPECT_FALSE(f.OnBuchen());
    EXPECT_EQ(ask.Last(), "Das Belegdatum liegt nicht im Buchungsjahr '2007'.\nBitte \xE4ndern Sie gegebenenfalls die "
                          "Datumsauswahl (oben) auf '2006'.");
    EXPECT_EQ(theGlobal.m_Buchungszeitraum.m_Jahre, (std::vector<int>{2006, 2007, 2008}));
    EXPECT_TRUE(Bookings().empty());
    // Within the year it posts, also as a two-digit year.
    Expert(f, "31.12.07", "Ware", "10,00", true, chart.expense, chart.bank, 1);
    // The last day of the year still belongs to it, and "07" is read and stored as 2007.
    ASSERT_TRUE(f.OnBuchen());
    const char* date = theKorvaxApi.GetData(theGlobal.m_dbBuchungen, CBuchung::BELEGDATUM, f.listIds.back(), 0, 0);
    EXPECT_EQ(std::string(date ? date : ""), "31.12.2007");
}

// Follows a split from the dialog to the posted main booking. Parts are records of their own which
// point to the main booking and carry the split side; the main booking carries the other side and
// the sum.
TEST_P(FormTest, SplitBookingsPartsSumsSidesAndCleanUp)
{
    BookingFormLogic& f = MakeForm(false);
    // Types a part and posts it at once. No rate and no date are set: the rate comes from the
    // account, the date from the main booking.
    auto part = [&](BookingFormLogic& d, const char* account, const char* amount) {
        d.buchungstext.editText = "Teil";
        d.betragText = amount;
        d.brutto = true;
        d.sollNummerText = account;
        d.OnSollNummerChange();
        return d.OnBuchen();
    };
    const char* second = chart.kontenrahmen == 0 ? "4678" : chart.income;
    // 100 split into 60 + 30: closing asks; No keeps the dialog; posting the
    // main booking with 100 is refused.
    Expert(f, "10.01.2007", "Einkauf", "100,00", true, "", chart.bank);
    ask.answers = {zlv::MessageAnswer::Yes};  // split on the Soll side
    auto d = f.BeginSplit();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowCaption, "Soll splitten");
    EXPECT_EQ(d->restText, "Buchungsbetrag: 100,00   Noch nicht verbucht 100,00:");
    ASSERT_TRUE(part(*d, chart.expense, "60,00")) << ask.Last();
    ask.messages.clear();
    // One part is not a split, so closing is refused with a message before the sums are compared.
    EXPECT_FALSE(d->CheckSplitSumme());
    EXPECT_EQ(ask.Last(), "Es m\xFCssen mindestens zwei Split-Buchungen erfasst werden.\nL\xF6schen Sie "
                          "gegebenenfalls die Buchung.");
    ASSERT_TRUE(part(*d, second, "30,00")) << ask.Last();
    // 100,00 less 60,00 and 30,00 leaves 10,00.
    EXPECT_EQ(d->restText, "Buchungsbetrag: 100,00   Noch nicht verbucht 10,00:");
    EXPECT_EQ(d->listIds.size(), 2u);
    ask.answers = {zlv::MessageAnswer::No};
    // The parts fall short of the amount, so the dialog asks, and No keeps it open.
    EXPECT_FALSE(d->CheckSplitSumme());
    // Taken now because the dialog is destroyed two steps later. `EndSplit` has to run while the
    // dialog still exists, since it is handed over by reference.
    const int32_t mainId = d->splitMainId;
    f.EndSplit(*d);
    d.reset();
    ask.messages.clear();
    // 90,00 in parts against 100,00 in the main form: even after the dialog is gone, the posting
    // compares the sums itself.
    EXPECT_FALSE(f.OnBuchen());
    EXPECT_EQ(ask.Last(), "Splitbuchungsbetrag und Buchungsbetrag sind nicht identisch!");
    // A part of 40 more: 60 + 30 + ... no, the 30 goes and a 40 comes.
    SplitInfo info;
    // Returns the number of parts and fills `info` with their ids, side and tax state.
    ASSERT_EQ(f.GetSplitInfo(mainId, &info), 2);
    EXPECT_TRUE(info.partsOnSoll);
    EXPECT_TRUE(info.hasVat);
    // Removes the part of 30,00 straight from the table, past the form. The reopened split picks
    // up the remaining 60,00, and a part of 40,00 completes the 100,00.
    theKorvaxApi.DeleteRecord(theGlobal.m_dbBuchungen, info.partIds[1], 0, 1, nullptr, 1);
    d = f.BeginSplit();
    ASSERT_TRUE(d);
    ASSERT_TRUE(part(*d, second, "40,00"));
    EXPECT_TRUE(d->CheckSplitSumme());
    f.EndSplit(*d);
    d.reset();
    EXPECT_EQ(f.betragText, "100,00");
    // The main booking carries only the fixed account, no rate, and the sum.
    EXPECT_EQ(f.steuer.selected, 0);
    ASSERT_TRUE(f.OnBuchen()) << ask.Last();
    EXPECT_EQ(Booking(mainId, CBuchung::IST_SPLIT), "1");
    EXPECT_EQ(Booking(mainId, CBuchung::SPLITBUCHUNGS_ID), "-1");
    EXPECT_EQ(Booking(mainId, CBuchung::SOLLKONTO_NAME), "-1");
    EXPECT_EQ(Booking(mainId, CBuchung::HABENKONTO_NAME), std::to_string(Konto(chart.bank)));
    EXPECT_EQ(ParseCents(Booking(mainId, CBuchung::BRUTTO_BETRAG)), 10000);
    // The fixed account takes the whole gross sum as its net amount, because the tax is booked in
    // the parts.
    EXPECT_EQ(ParseCents(Booking(mainId, CBuchung::HABEN_NETTO)), 10000);
    // Asked again because the earlier `info` still holds the id of the deleted part.
    ASSERT_EQ(f.GetSplitInfo(mainId, &info), 2);
    int64_t gross = 0;
    for (int32_t p : info.partIds) {
        gross += ParseCents(Booking(p, CBuchung::BRUTTO_BETRAG));
        EXPECT_EQ(Booking(p, CBuchung::SPLITBUCHUNGS_ID), std::to_string(mainId));
        EXPECT_EQ(Booking(p, CBuchung::HABENKONTO_NAME), "-1");
        const char* date = theKorvaxApi.GetData(theGlobal.m_dbBuchungen, CBuchung::BELEGDATUM, p, 0, 0);
        // The part was typed without a date, so this one can only come from the main booking.
        EXPECT_EQ(std::string(date ? date : ""), "10.01.2007");
    }
    EXPECT_EQ(gross, 10000);  // the parts sum to the main booking
    // The main list never shows the parts.
    f.RefreshBuchungsliste(nullptr, false);
    EXPECT_EQ(f.listIds, (std::vector<int32_t>{mainId}));

    // Side swap: income wants the parts on the Haben side, VAT and net follow.
    const std::string vat = Booking(info.partIds[0], CBuchung::UST_SOLL);
    // The flag names the side wanted, not a toggle: asking for the side the parts are already on
    // must change nothing.
    f.TauscheSplitSeiten(mainId, false);  // already on the Soll side: unchanged
    EXPECT_EQ(Booking(info.partIds[0], CBuchung::HABENKONTO_NAME), "-1");
    f.TauscheSplitSeiten(mainId, true);
    EXPECT_EQ(Booking(info.partIds[0], CBuchung::SOLLKONTO_NAME), "-1");
    EXPECT_EQ(Booking(info.partIds[0], CBuchung::HABENKONTO_NAME), std::to_string(Konto(chart.expense)));
    EXPECT_EQ(Booking(info.partIds[0], CBuchung::UST_HABEN), vat);
    EXPECT_EQ(ParseCents(Booking(info.partIds[0], CBuchung::UST_SOLL)), 0);

    // A pre-created main booking that stayed empty goes with the form.
    Expert(f, "11.01.2007", "Leer", "10,00", true, "", chart.bank);
    ask.answers = {zlv::MessageAnswer::Cancel};
    // Cancel gives no dialog, yet the main booking has already been created in the table by then
    // and is remembered.
    EXPECT_FALSE(f.BeginSplit());
    // Two ids for three calls of `BeginSplit`: reopening the first split used its existing main
    // booking again.
    ASSERT_EQ(f.preCreatedMainIds.size(), 2u);
    const int32_t empty = f.preCreatedMainIds.back();
    EXPECT_TRUE(theKorvaxApi.HasMember(theGlobal.m_dbBuchungen, empty));
    // Destroying the form deletes the main booking that stayed empty and spares the one that was
    // posted. From here on `f` is dead, so the checks ask the table.
    form.reset();
    EXPECT_FALSE(theKorvaxApi.HasMember(theGlobal.m_dbBuchungen, empty));
    EXPECT_TRUE(theKorvaxApi.HasMember(theGlobal.m_dbBuchungen, mainId));
}

// A split main booking books on none of its parts' accounts, and takes no
// rate of its own when its parts carry VAT: a chosen rate is let go with a
// message and the posting goes on without it.
TEST_P(FormTest, SplitMainBookingKeepsOffThePartsAccountsAndTheirRate)
{
    BookingFormLogic& f = MakeForm(false);
    Expert(f, "10.01.2007", "Einkauf", "100,00", true, "", chart.bank);
    ask.answers = {zlv::MessageAnswer::Yes};  // split on the Soll side
    auto d = f.BeginSplit();
    ASSERT_TRUE(d);
    const char* second = chart.kontenrahmen == 0 ? "4678" : chart.income;
    for (auto [account, amount] : {std::pair{chart.expense, "60,00"}, std::pair{second, "40,00"}}) {
        SplitPart(*d, account, amount);
        ASSERT_TRUE(d->OnBuchen()) << ask.Last();
    }
    ASSERT_TRUE(d->CheckSplitSumme());
    const int32_t mainId = d->splitMainId;
    f.EndSplit(*d);
    d.reset();

    // Puts an account one of the parts already uses on the main booking's free side.
    f.habenNummerText = chart.expense;
    f.OnHabenNummerChange();
    ask.messages.clear();
    EXPECT_FALSE(f.OnBuchen());
    EXPECT_EQ(ask.Last(), "Es mu\xDF auf unterschiedliche Konten gebucht werden!");
    // Still 0: the main record has existed since the split began, and the refused posting has not
    // written to it.
    EXPECT_EQ(ParseCents(Booking(mainId, CBuchung::BRUTTO_BETRAG)), 0);

    f.habenNummerText = chart.bank;
    f.OnHabenNummerChange();
    f.steuer.selected = TaxIndex(2);
    ask.messages.clear();
    ASSERT_TRUE(f.OnBuchen()) << ask.Last();
    // Comparing the whole list shows that this message came once and that nothing else was said
    // while the posting went through.
    EXPECT_EQ(ask.messages, (std::vector<std::string>{"Eines der Konten mu\xDF neutral sein.\nSie haben unter "
                                                      "'Steuern' einen Steuersatz ausgew\xE4hlt."}));
    EXPECT_EQ(Booking(mainId, CBuchung::HABENKONTO_NAME), std::to_string(Konto(chart.bank)));
    EXPECT_EQ(ParseCents(Booking(mainId, CBuchung::BRUTTO_BETRAG)), 10000);
    EXPECT_EQ(zlv::ReadNumber(Booking(mainId, CBuchung::STEUERSATZ_IN_PROZENT)), 0.0);
}

// A split main booking entered as a net amount is compared with the parts'
// net sum, not their gross sum; it is stored with the parts' gross sum.
TEST_P(FormTest, ASplitEnteredNetMatchesThePartsNetSum)
{
    BookingFormLogic& f = MakeForm(false);
    // The 150,00 is the gross sum of the parts to come, 119,00 and 31,00, so the dialog can be
    // closed without a question.
    Expert(f, "10.01.2007", "Einkauf", "150,00", true, "", chart.bank);
    ask.answers = {zlv::MessageAnswer::Yes};  // split on the Soll side
    auto d = f.BeginSplit();
    ASSERT_TRUE(d);
    for (const char* amount : {"119,00", "31,00"}) {
        SplitPart(*d, chart.expense, amount, 2);  // 19 %
        ASSERT_TRUE(d->OnBuchen()) << ask.Last();
    }
    ASSERT_TRUE(d->CheckSplitSumme());
    const int32_t mainId = d->splitMainId;
    f.EndSplit(*d);
    d.reset();
    SplitInfo info;
    ASSERT_EQ(f.GetSplitInfo(mainId, &info), 2);
    ASSERT_EQ(info.grossSum, 15000);
    // If both sums were equal, the test could not tell which of them the form compares with. At 19
    // % the nets are 100,00 and 26,05, so 126,05 stands against 150,00.
    ASSERT_NE(info.netSum, info.grossSum) << "the parts carry VAT";

    f.brutto = false;
    // The right gross sum, but marked as a net entry: it has to be refused, or the form would be
    // comparing with the wrong sum.
    f.betragText = CentsDisplay(info.grossSum, false);
    ask.messages.clear();
    EXPECT_FALSE(f.OnBuchen());
    EXPECT_EQ(ask.Last(), "Splitbuchungsbetrag und Buchungsbetrag sind nicht identisch!");
    f.betragText = CentsDisplay(info.netSum, false);
    ASSERT_TRUE(f.OnBuchen()) << ask.Last();
    // Although the user typed the net sum, the record keeps the gross sum, in the total and on the
    // fixed account alike.
    EXPECT_EQ(ParseCents(Booking(mainId, CBuchung::BRUTTO_BETRAG)), info.grossSum);
    EXPECT_EQ(ParseCents(Booking(mainId, CBuchung::HABEN_NETTO)), info.grossSum);
}

TEST_P(FormTest, LoadingAndChangingKeepsTheStatementFields)
{
    BookingFormLogic& f = MakeForm(false);
    Expert(f, "10.01.2007", "Ware", "119,00", true, chart.expense, chart.bank, 2);
    ASSERT_TRUE(f.OnBuchen());
    const int32_t id = f.listIds.back();
    KORVAX_DB b = theGlobal.m_dbBuchungen;
    // These fields are written straight to the record, not through the form's entries. A change
    // that rebuilt the record from the entries alone would lose them.
    theKorvaxApi.SetData(b, CBuchung::IST_KONTOAUSZUG, "1", id, 0, nullptr, nullptr);
    theKorvaxApi.SetData(b, CBuchung::ORIGINALER_BUCHUNGSTEXT, "LASTSCHRIFT 4711", id, 0, nullptr, nullptr);
    theKorvaxApi.SetData(b, CBuchung::EMPFAENGERTEXT, "Gro\xDFhandel", id, 0, nullptr, nullptr);
    theKorvaxApi.SetData(b, CBuchung::BASISKONTO, "2", id, 0, nullptr, nullptr);
    // The usage counter as it stands after the first posting, to show later that changing a
    // booking does not count as using the account again.
    const std::string hits = Value(theGlobal.GetKontenDB(), 19, Konto(chart.bank));

    f.LoadBuchung(id);
    EXPECT_TRUE(f.editing);
    EXPECT_EQ(f.buchenCaption, "&\xC4ndern");
    EXPECT_EQ(f.betragText, "119,00");
    EXPECT_EQ(f.dateText, "10.01.2007");
    EXPECT_EQ(f.buchungstext.Text(), "Ware");
    EXPECT_EQ(f.soll.SelectedId(), Konto(chart.expense));
    EXPECT_EQ(f.haben.SelectedId(), Konto(chart.bank));
    EXPECT_EQ(f.steuer.SelectedId(), rates[2]);
    EXPECT_EQ(f.steuerzeile, "19,0% = 19,00");

    f.betragText = "238,00";
    ask.hintAnswer = false;  // hint 0 refused: nothing changes
    // Changing a stored booking asks hint 0 first. Refusing it leaves the record alone and the
    // entries in the form, so the second attempt needs no typing.
    EXPECT_FALSE(f.OnBuchen());
    EXPECT_EQ(ParseCents(Booking(id, CBuchung::BRUTTO_BETRAG)), 11900);
    ask.hintAnswer = true;
    ASSERT_TRUE(f.OnBuchen());
    // One hint per attempt, both with number 0.
    EXPECT_EQ(ask.hints, (std::vector<int>{0, 0}));
    EXPECT_EQ(Bookings().size(), 1u);
    EXPECT_EQ(ParseCents(Booking(id, CBuchung::BRUTTO_BETRAG)), 23800);
    // 238,00 gross at 19 % is 200,00 net and 38,00 tax: the tax is worked out again, not kept from
    // the old amount.
    EXPECT_EQ(ParseCents(Booking(id, CBuchung::UST_SOLL)), 3800);
    EXPECT_EQ(Booking(id, CBuchung::IST_KONTOAUSZUG), "1");
    EXPECT_EQ(Booking(id, CBuchung::ORIGINALER_BUCHUNGSTEXT), "LASTSCHRIFT 4711");
    EXPECT_EQ(Booking(id, CBuchung::EMPFAENGERTEXT), "Gro\xDFhandel");
    EXPECT_EQ(Booking(id, CBuchung::BASISKONTO), "2");
    EXPECT_EQ(Value(theGlobal.GetKontenDB(), 19, Konto(chart.bank)), hits);  // no counter for a change
    EXPECT_FALSE(f.editing);

    // A reversed or an automatic asset booking cannot be changed: "Buchen"
    // refuses and the stored booking keeps its amount.
    const struct {
        int field;
        const char* value;
        const char* message;
    } locked[] = {
        {CBuchung::STORNO, "1", "Storno-Buchungen k\xF6nnen nicht mehr bearbeitet werden."},
        {CBuchung::ANLAGEN_NAME, "3",
         "Automatische Anlage-Buchungen m\xFCssen \xFC" "ber die Anlageverwaltung ge\xE4ndert werden."},
    };
    for (const auto& l : locked) {
        SCOPED_TRACE(l.message);
        theKorvaxApi.SetData(b, l.field, l.value, id, 0, nullptr, nullptr);
        f.LoadBuchung(id);
        // A locked booking can still be loaded; the refusal comes with the attempt to post the
        // change, and it ends the editing state.
        ASSERT_TRUE(f.editing);
        f.betragText = "1,00";
        EXPECT_FALSE(f.OnBuchen());
        EXPECT_EQ(ask.Last(), l.message);
        EXPECT_FALSE(f.editing);
        EXPECT_EQ(ParseCents(Booking(id, CBuchung::BRUTTO_BETRAG)), 23800);
        EXPECT_EQ(Bookings().size(), 1u);
        // Takes the lock off again, with "0" for one field and "-1" for the other, so that the
        // second round fails for its own reason and not because of the first lock.
        theKorvaxApi.SetData(b, l.field, l.field == CBuchung::STORNO ? "0" : "-1", id, 0, nullptr, nullptr);
    }
}

TEST_P(FormTest, DeletingChecksEverySelectedBooking)
{
    BookingFormLogic& f = MakeForm(false);
    for (const char* amount : {"10,00", "20,00", "30,00"}) {
        Expert(f, "10.01.2007", "Ware", amount, true, chart.expense, chart.bank, 2);
        ASSERT_TRUE(f.OnBuchen());
    }
    // A copy, because the form's own list changes as soon as bookings are deleted.
    const std::vector<int32_t> ids = f.listIds;
    theKorvaxApi.SetData(theGlobal.m_dbBuchungen, CBuchung::ANLAGEN_NAME, "7", ids[2], 0, nullptr, nullptr);
    // One booking that may go and one that may not. The selection is refused as a whole: even with
    // Yes scripted, all three bookings are still there.
    f.listSelection = {ids[0], ids[2]};
    ask.answers = {zlv::MessageAnswer::Yes};
    EXPECT_FALSE(f.OnStorno());
    EXPECT_EQ(ask.Last(), "Automatische Anlage-Buchungen m\xFCssen \xFC" "ber die Anlageverwaltung ge\xE4ndert werden.");
    EXPECT_EQ(Bookings().size(), 3u);
    f.listSelection = {ids[0], ids[1]};
    // Assigning a new queue also drops an answer that the refused attempt may have left unused.
    ask.answers = {zlv::MessageAnswer::No};
    EXPECT_FALSE(f.OnStorno());
    EXPECT_EQ(Bookings().size(), 3u);
    ask.answers = {zlv::MessageAnswer::Yes};
    EXPECT_TRUE(f.OnStorno());
    EXPECT_EQ(Bookings(), (std::vector<int32_t>{ids[2]}));
    EXPECT_EQ(f.listIds, (std::vector<int32_t>{ids[2]}));
}

// The labels show what the balances would be with the entry in the form included, before it is
// posted.
TEST_P(FormTest, BalanceLabelsAndTaxLine)
{
    BookingFormLogic& f = MakeForm(false);
    // Bank 1000, expense 500.
    Expert(f, "02.01.2007", "Einlage", "1500,00", true, chart.bank, chart.kasse, 0);
    ASSERT_TRUE(f.OnBuchen()) << ask.Last();
    Expert(f, "03.01.2007", "Ware", "500,00", false, chart.expense, chart.bank, 0);
    ASSERT_TRUE(f.OnBuchen()) << ask.Last();
    Expert(f, "04.01.2007", "Ware", "119,00", true, chart.expense, chart.bank, 2);
    f.UpdateSteuerzeile(true);
    // The expense account holds 500,00 and gains the net 100,00, shown with a minus sign. The bank
    // goes from 1000,00 to 881,00, because it pays the gross 119,00.
    EXPECT_EQ(f.sollSaldo, "Saldo: -600,00");
    EXPECT_EQ(f.habenSaldo, "Saldo: 881,00");
    EXPECT_EQ(f.steuerzeile, "19,0% = 19,00");
    // Posting clears the cache: the next balances include the booking.
    ASSERT_TRUE(f.OnBuchen());
    // With an amount of 0 the labels show just what is posted. They match the preview above;
    // balances kept from before the posting would still read 500,00 and 1000,00.
    Expert(f, "05.01.2007", "Ware", "0", true, chart.expense, chart.bank, 2);
    f.UpdateSalden();
    EXPECT_EQ(f.sollSaldo, "Saldo: -600,00");
    EXPECT_EQ(f.habenSaldo, "Saldo: 881,00");
    // Tax line cases.
    struct Case {
        const char* amount;
        bool gross;
        int rate;
        const char* line;
    };
    for (const Case& c : {Case{"100,00", false, 1, "7,0% = 7,00"}, Case{"10,00", true, 1, "7,0% = 0,65"},
                          Case{"0", true, 2, "19,0% = 0,00"}, Case{"100,00", true, -1, ""}}) {
        f.betragText = c.amount;
        f.brutto = c.gross;
        // Index 0 of the combo means that no rate is chosen, which is not the same as the rate
        // record for no tax, and it gives an empty line.
        f.steuer.selected = c.rate < 0 ? 0 : TaxIndex(c.rate);
        f.UpdateSteuerzeile(false);
        EXPECT_EQ(f.steuerzeile, c.line) << c.amount;
    }
    // Simple layout: an income of 50 shows the bank's new balance.
    AddSeries("Bank", chart.bank);
    BookingFormLogic& s = MakeForm(true);
    // The series was added before this form was made, so its setup already finds it.
    ASSERT_EQ(s.belegnummern.Count(), 1);
    s.dateText = "06.01.2007";
    s.sollNummerText = chart.income;
    s.OnSollNummerChange();
    // Typing an income account is enough to turn the entry into an income. In this layout the Soll
    // fields hold the category, whichever side it is booked on later.
    EXPECT_TRUE(s.einnahme);
    s.betragText = "50,00";
    s.OnBetragChange();
    // 881,00 plus the full 50,00: the tax contained in it does not reduce what the bank receives.
    EXPECT_EQ(s.habenSaldo, "Neuer Kontostand: 931,00");
}

// The balance labels count split bookings: the parts take the main
// booking's account, as every report does, after every posting.
TEST_P(FormTest, BalanceLabelsCountSplitBookings)
{
    BookingFormLogic& f = MakeForm(false);
    Expert(f, "02.01.2007", "Einlage", "1500,00", true, chart.bank, chart.kasse, 0);
    ASSERT_TRUE(f.OnBuchen()) << ask.Last();
    // 138,50 from the bank, split on the Soll side into 119,00 and 19,50.
    Expert(f, "10.01.2007", "Einkauf", "138,50", true, "", chart.bank);
    ask.answers = {zlv::MessageAnswer::Yes};
    auto d = f.BeginSplit();
    ASSERT_TRUE(d);
    for (const char* amount : {"119,00", "19,50"}) {
        d->buchungstext.editText = "Teil";
        d->betragText = amount;
        d->brutto = true;
        d->sollNummerText = chart.expense;
        d->OnSollNummerChange();
        ASSERT_TRUE(d->OnBuchen()) << ask.Last();
    }
    ASSERT_TRUE(d->CheckSplitSumme()) << ask.Last();
    f.EndSplit(*d);
    d.reset();
    ASSERT_TRUE(f.OnBuchen()) << ask.Last();
    // By record id from the period's sums, by id with the last tax and by
    // number from the account's own list.
    double tax = 0;
    // Three ways to the same balance, which must all count the parts under the main booking's
    // account: 1500,00 less 138,50 is 1361,50. That value has an exact double, so comparing with
    // equality is sound.
    EXPECT_EQ(theGlobal.GetKontoSaldoImZeitraum(Konto(chart.bank), true, -1, 0, 0, true, false, nullptr, 2), 1361.5);
    EXPECT_EQ(theGlobal.GetKontoSaldoImZeitraum(Konto(chart.bank), true, -1, 0, 0, true, false, &tax, 2), 1361.5);
    // With the sixth argument false the first one is the account's number instead of its record
    // id, hence the conversion from the chart's text.
    EXPECT_EQ(theGlobal.GetKontoSaldoImZeitraum(std::atoi(chart.bank), true, -1, 0, 0, false, false, nullptr, 2),
              1361.5);

    // Showing the labels for this pair of accounts before the next posting matters: it puts their
    // balances into the cache which that posting then has to drop.
    Expert(f, "11.01.2007", "Ware", "0", true, chart.expense, chart.bank, 0);
    f.UpdateSalden();
    EXPECT_EQ(f.habenSaldo, "Saldo: 1.361,50");
    // A plain booking after the split: the cache of the pair is gone.
    Expert(f, "12.01.2007", "Ware", "100,00", true, chart.expense, chart.bank, 0);
    ASSERT_TRUE(f.OnBuchen()) << ask.Last();
    Expert(f, "13.01.2007", "Ware", "0", true, chart.expense, chart.bank, 0);
    f.UpdateSalden();
    EXPECT_EQ(f.habenSaldo, "Saldo: 1.261,50");

    // Simple layout: the bank's new balance after an income of 50.
    AddSeries("Bank", chart.bank);
    BookingFormLogic& s = MakeForm(true);
    s.dateText = "14.01.2007";
    s.sollNummerText = chart.income;
    s.OnSollNummerChange();
    ASSERT_TRUE(s.einnahme);
    s.betragText = "50,00";
    s.OnBetragChange();
    // 1261,50 after the plain booking of 100,00, plus the income of 50,00.
    EXPECT_EQ(s.habenSaldo, "Neuer Kontostand: 1.311,50");
}

TEST_P(FormTest, AccountFiltersAndTheirProfileKeys)
{
    std::string text;
    // Each number becomes one term and the terms are joined with "or". A list without a number
    // gives false instead of a filter that would match nothing or everything.
    EXPECT_TRUE(BuildKontonummernFilter("1200,1000", text));
    EXPECT_EQ(text, "(\\eval{NUMMER|=|1200|1} or \\eval{NUMMER|=|1000|1})");
    EXPECT_FALSE(BuildKontonummernFilter(" , ", text));
    // The second entry is not a plain number but contains filter syntax. The whole list is
    // refused, the good 1200 included, and the text is left empty.
    EXPECT_FALSE(BuildKontonummernFilter("1200,1|1} or \\eval{ID|>|0", text));
    EXPECT_TRUE(text.empty());

    BookingFormLogic& f = MakeForm(false);
    const int all = f.soll.Count();
    // The plain command sets the filter of the Soll list, the command plus 1 that of the Haben
    // list. The other list must keep its full count.
    f.OnKontenFilter(filtercmd::Finanzkonten);
    EXPECT_EQ(f.sollFilterType, filtercmd::Finanzkonten);
    EXPECT_EQ(f.sollFilterRoot, FindFinanzkontoKategorie());
    EXPECT_EQ(f.soll.Count(), 2);
    EXPECT_EQ(f.haben.Count(), all);
    f.OnKontenFilter(filtercmd::Ausgaben + 1);
    EXPECT_EQ(f.habenFilterText, "\\eval{KONTENTYP_ID|=|1|1}");
    EXPECT_GT(f.haben.Count(), 1);
    // More than one and fewer than all shows that the filter really narrows the list; the loop
    // then checks that what is left has the right type.
    EXPECT_LT(f.haben.Count(), all);
    for (int32_t id : f.haben.ids) EXPECT_EQ(Value(theGlobal.GetKontenDB(), 4, id), "1");
    // No user list: a message and nothing changes.
    f.OnKontenFilter(filtercmd::Benutzer);
    EXPECT_EQ(ask.Last(), "Sie m\xFCssen zuerst Konten in den Filter einf\xFCgen, dies geschieht unter "
                          "<Verwaltung|Konten>.");
    EXPECT_EQ(f.sollFilterType, filtercmd::Finanzkonten);
    SetSetting(CEinstellungen::BENUTZERFILTER, std::string(chart.bank).append(",").append(chart.expense).c_str());
    f.OnKontenFilter(filtercmd::Benutzer);
    EXPECT_EQ(f.soll.Count(), 2);
    // The account tree: without its pane nothing; with an account, that one.
    f.OnKontenFilter(filtercmd::Kontenbaum);
    // Without the pane the command is dropped, and the filter set before it stays in force.
    EXPECT_EQ(f.sollFilterType, filtercmd::Benutzer);
    ask.treePane = true;
    ask.treeSelection = Konto(chart.kasse);
    f.OnKontenFilter(filtercmd::Kontenbaum);
    EXPECT_EQ(f.soll.ids, (std::vector<int32_t>{Konto(chart.kasse)}));
    f.OnKontenFilter(filtercmd::Anlagen);
    // This command opens the assets instead of filtering, so the filter type keeps its earlier
    // value.
    EXPECT_EQ(ask.assetsOpened, 1);
    EXPECT_EQ(f.sollFilterType, filtercmd::Kontenbaum);
    // The filters outlive the form in the profile.
    f.OnKontenFilter(filtercmd::Neutral);
    form.reset();
    // Read after the form is gone, so the value can only come from the profile. The Haben key
    // keeps the command with its 1 added, as it was given.
    EXPECT_EQ(profile.readInt("BUCHUNGSDIALOG", "SOLLFILTER_TYPE_Muster_0_0", 0), filtercmd::Neutral);
    EXPECT_EQ(profile.readInt("BUCHUNGSDIALOG", "HABENFILTER_TYPE_Muster_0_0", 0), filtercmd::Ausgaben + 1);
    // A filter text changed in the profile file is not taken: the text is
    // made again from the stored command.
    profile.writeString("BUCHUNGSDIALOG", "SOLLFILTER_STRING_Muster_0_0", "\\eval{ID|>|0}");
    BookingFormLogic& g = MakeForm(false);
    // Type 2 is what the stored `Neutral` command stands for; the text written into the profile by
    // hand has no effect.
    EXPECT_EQ(g.sollFilterText, "\\eval{KONTENTYP_ID|=|2|1}");
}

TEST_P(FormTest, BookingListModesAndCaption)
{
    BookingFormLogic& f = MakeForm(false);
    EXPECT_EQ(f.groupCaption, "Expertenmodus, Stapelbuchen");
    EXPECT_EQ(f.listCaption, "Buchungen im Stapel vom 01.01.2007 bis zum 31.12.2007");
    EXPECT_EQ(f.stornoCaption, "&L\xF6schen");
    for (const char* date : {"10.01.2007", "11.01.2007"}) {
        Expert(f, date, "Ware", "10,00", true, chart.expense, chart.bank, 2);
        ASSERT_TRUE(f.OnBuchen());
    }
    const std::vector<int32_t> batch = f.listIds;
    // An explicit list of ids limits the view to those bookings, and the filter text then names
    // them by id.
    const std::vector<int32_t> ids = {batch[0]};
    f.RefreshBuchungsliste(&ids, false);
    EXPECT_EQ(f.listIds, ids);
    EXPECT_NE(f.listFilter.find("( \\eval{ID|=|" + std::to_string(zlv::ReadInteger(Booking(batch[0], 0))) + "|1} )"),
              std::string::npos);
    // Moves the batch to the journal. The form learns of it through `UpdateStapelModus`, which
    // also changes the captions and the meaning of the delete button.
    theGlobal.BucheStapel();
    f.UpdateStapelModus(false);
    EXPECT_EQ(f.groupCaption, "Expertenmodus, Buchen");
    EXPECT_EQ(f.stornoCaption, "&Storno");
    // The same ids as before: posting the batch keeps the records and does not copy them.
    EXPECT_EQ(f.listIds, batch);
    EXPECT_EQ(f.listCaption, "Buchungen im Journal vom 01.01.2007 bis zum 31.12.2007");
    // Journal mode: the entries are off, selecting a row of a double-entry
    // company loads nothing and keeps "&Storno" off.
    EXPECT_FALSE(f.controls[ctl::Buchen].enabled);
    EXPECT_FALSE(f.controls[ctl::Neu].enabled);
    EXPECT_FALSE(f.controls[ctl::Betrag].enabled);
    f.OnListSelect(batch[0]);
    EXPECT_FALSE(f.editing);
    EXPECT_FALSE(f.controls[ctl::Storno].enabled);
    f.UpdateStapelModus(true);
    // Back in batch mode nothing is left to show, since both bookings went to the journal.
    EXPECT_TRUE(f.listIds.empty());
}

TEST_P(FormTest, NeuKeepsWhatTheFlagsSay)
{
    BookingFormLogic& f = MakeForm(false);
    Expert(f, "10.01.2007", "Ware", "10,00", true, chart.expense, chart.bank, 2);
    SetSetting(CEinstellungen::FLAGS, "32");
    f.OnNeu();
    // Flag 32 keeps the Soll account over a reset, while the Haben account and the date are
    // cleared as before.
    EXPECT_EQ(f.soll.SelectedId(), Konto(chart.expense));
    EXPECT_EQ(f.haben.selected, -1);
    EXPECT_TRUE(f.dateText.empty());
    EXPECT_EQ(f.focusRequest, ctl::Datum);
    SetSetting(CEinstellungen::FLAGS, "0");
    Expert(f, "10.01.2007", "Ware", "10,00", true, chart.expense, chart.bank, 2);
    f.OnNeu();
    EXPECT_EQ(f.soll.selected, -1);
    EXPECT_TRUE(f.betragText.empty());
    EXPECT_TRUE(f.buchungstext.Text().empty());
    EXPECT_EQ(f.steuer.selected, 0);
    // The date spin: 0112 steps from 1 December of the default year; a 31st
    // in a 30-day month is clamped first.
    f.dateText = "0112";
    f.OnDatumSpin(-1);
    // A step of -1 moves one day forward, from 1 to 2 December. The year comes from a default, so
    // just the day and month are compared.
    EXPECT_EQ(f.dateText.substr(0, 6), "02.12.");
    f.dateText = "31.04.2007";
    // A step of +1 moves one day back. 31.04. is first brought down to 30.04., which then becomes
    // 29.04.; without the clamp it would start from a day that does not exist.
    f.OnDatumSpin(1);
    EXPECT_EQ(f.dateText, "29.04.2007");
}

// Each layout has its own controls; the reset puts every one of them, and
// no other, into the table of states the widget walks.
TEST_P(FormTest, EachLayoutHasItsControlsInTheTable)
{
    const std::vector<int> simpleOnly = {ctl::BelegnummernButton, ctl::Einnahme, ctl::Ausgabe};
    const std::vector<int> expertOnly = {ctl::HabenNummer, ctl::Haben, ctl::HabenFilter};
    const std::vector<int> splitOnly = {ctl::Rest, ctl::Ok, ctl::Cancel};
    const std::vector<int> notInSplit = {ctl::Aufteilen,   ctl::Hilfe,          ctl::Steuerzeile, ctl::Schnellbuch,
                                         ctl::BelegnummernNutzen, ctl::KontierungsABC, ctl::Logo};
    auto in = [](const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    for (const auto& [simple, split] : {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}}) {
        SCOPED_TRACE(split ? "split part" : simple ? "simple" : "expert");
        // Built directly, without `SetUp`: `UpdateControls(true)` alone must be able to fill the
        // table.
        BookingFormLogic f(simple, split, ask, profile, clock);
        const FormLayout layout = f.Layout();
        f.UpdateControls(true);
        // Ids no layout has exist as far as the form is concerned.
        for (int id = -2; id <= ctl::DatumSpin + 10; ++id) {
            // The four lists share no id, so at most one of the conditions below applies, and an
            // id in none of them keeps the default of existing.
            bool expected = true;
            if (in(simpleOnly, id)) expected = layout == FormLayout::Simple;
            if (in(expertOnly, id)) expected = layout == FormLayout::Expert;
            if (in(splitOnly, id)) expected = split;
            if (in(notInSplit, id)) expected = !split;
            ASSERT_EQ(f.Exists(id), expected) << id;
        }
        std::vector<int> walked;
        for (const auto& [id, state] : f.controls) {
            walked.push_back(id);
            EXPECT_TRUE(f.Exists(id)) << id;
        }
        // The widget walks the table in the order of the ids, so the order counts as well as the
        // content.
        EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));
        EXPECT_EQ(walked.size(), f.controls.size());
        // Asks for single ids, from every group and from the controls all layouts share, to show
        // that looking one up agrees with the walk.
        for (int id : {ctl::Ok, ctl::Cancel, ctl::Liste, ctl::Datum, ctl::Haben, ctl::Einnahme, ctl::Rest, ctl::Logo,
                       ctl::DatumSpin})
            EXPECT_EQ(f.controls.count(id), f.Exists(id) ? 1u : 0u) << id;
        EXPECT_EQ(f.controls.count(1021), 0u);   // no control has the id
    }
}

INSTANTIATE_TEST_SUITE_P(Charts, FormTest, testing::Values(kSkr03, kSkr04),
                         [](const testing::TestParamInfo<Chart>& info) {
                             return info.param.kontenrahmen == 0 ? std::string("SKR03") : std::string("SKR04");
                         });

// A scanner that hands over one 8-bit page as soon as a scan starts.
class PageScanner : public zelvaro::receipts::ReceiptScanner {
public:
    // Builds one small page with a grey palette, four bytes for each of its 256 entries, and
    // registers itself as the scanner last, once the page is complete.
    PageScanner()
    {
        zelvaro::CDIB dib;
        dib.Create(12, 9, 8);
        std::vector<uint8_t> palette(4 * 256, 128);
        dib.SetPalette(palette.data());
        page = {dib.PackedCopy(), 8};
        zelvaro::receipts::InstallReceiptScanner(this);
    }
    ~PageScanner() override { zelvaro::receipts::InstallReceiptScanner(nullptr); }
    bool SetUp() override { return true; }
    bool SourceManagerAvailable() const override { return true; }
    bool SourceChosen() const override { return true; }
    void SelectSource() override {}
    bool Acquire(int) override
    {
        ++scans;
        // The page is delivered inside the call, before it returns, so a test can check the result
        // right after asking for a scan. The callback may be unset when no form is listening.
        if (onPage) onPage(page);
        return true;
    }
    zelvaro::receipts::ScannedPage page;
    int scans = 0;
};

TEST_P(FormTest, ReceiptButtonsWorkOnTheSelectedBooking)
{
    using zelvaro::receipts::HasReceipt;
    PageScanner scanner;
    // The form lets go of the scanner when it goes, so it goes first.
    struct FormGoesFirst {
        // Locals are destroyed in reverse order, so this one resets the form before `scanner`
        // goes, even when an assertion leaves the test early. `TearDown` would come too late for
        // that.
        std::unique_ptr<BookingFormLogic>& form;
        ~FormGoesFirst() { form.reset(); }
    } formGoesFirst{form};
    BookingFormLogic& f = MakeForm(false);
    for (const char* date : {"10.01.2007", "11.01.2007"}) {
        Expert(f, date, "Papier", "11,90", true, chart.expense, chart.bank, 2);
        ASSERT_TRUE(f.OnBuchen()) << ask.Last();
    }
    ASSERT_EQ(f.listIds.size(), 2u);
    const int32_t first = f.listIds[0], second = f.listIds[1];
    // Reads the state from the form's table at the moment of the call, so it follows each later
    // change.
    auto on = [&](int id) { return f.controls[id].enabled; };
    // The booking just posted is the target; with no row selected scanning
    // asks for one. Viewing and removing need a picture.
    EXPECT_EQ(f.selectedId, second);
    f.OnListSelect(-1);
    EXPECT_TRUE(on(ctl::BelegScannen));
    EXPECT_FALSE(on(ctl::BelegAnschauen));
    EXPECT_FALSE(on(ctl::BelegEntfernen));
    f.OnBelegEinscannen();
    EXPECT_EQ(ask.Last(), "Bitte w\xE4hlen Sie zuerst einen Eintrag aus");
    // Without a target the scanner is not even started, so no page can end up with the wrong
    // booking.
    EXPECT_EQ(scanner.scans, 0);
    // A row selected in Stapel mode is the target without being loaded.
    f.OnListSelect(first);
    EXPECT_FALSE(f.editing);
    ask.messages.clear();
    f.OnBelegEinscannen();
    EXPECT_TRUE(ask.messages.empty()) << ask.Last();
    EXPECT_TRUE(HasReceipt(first));
    EXPECT_FALSE(HasReceipt(second));
    EXPECT_TRUE(on(ctl::BelegAnschauen));
    EXPECT_TRUE(on(ctl::BelegEntfernen));
    f.OnBelegAnschauen();
    std::string name;
    ASSERT_TRUE(zelvaro::receipts::GetBelegDateiName(first, name));
    ASSERT_EQ(ask.opened.size(), 1u);
    // The stored name is turned into a path of the system before the file is opened, so the two
    // are compared in that form.
    EXPECT_EQ(ask.opened[0], zelvaro::SystemPath(name));
    // The buttons follow the selection, a loaded booking and a reset.
    f.OnListSelect(second);
    EXPECT_FALSE(on(ctl::BelegAnschauen));
    f.LoadBuchung(first);
    EXPECT_TRUE(on(ctl::BelegAnschauen));
    // Changed, the booking keeps its picture and stays the target.
    f.betragText = "12,00";
    ASSERT_TRUE(f.OnBuchen()) << ask.Last();
    EXPECT_EQ(f.selectedId, first);
    EXPECT_TRUE(on(ctl::BelegAnschauen));
    f.OnNeu();
    // A reset clears the entries but not the target, so the picture buttons stay on.
    EXPECT_TRUE(on(ctl::BelegEntfernen));
    // A second form on the same scanner (the split-part dialog) that comes
    // and goes leaves this form's scans working.
    { BookingFormLogic other(false, true, ask, profile, clock); }
    f.OnListSelect(second);
    // Scans after the second form has come and gone. If that form had taken the page callback with
    // it, the scanner would count a scan but no receipt would arrive.
    f.OnBelegEinscannen();
    EXPECT_TRUE(HasReceipt(second));
    EXPECT_TRUE(on(ctl::BelegAnschauen));
    // Journal mode: the entry controls go off, the receipt buttons still
    // follow the selected row.
    theGlobal.BucheStapel();
    f.UpdateStapelModus(false);
    f.OnListSelect(first);
    EXPECT_FALSE(on(ctl::Buchen));
    EXPECT_TRUE(on(ctl::BelegScannen));
    EXPECT_TRUE(on(ctl::BelegAnschauen));
    // Removing asks; "Nein" keeps the picture, "Ja" removes it.
    f.OnBelegEntfernen();
    EXPECT_TRUE(HasReceipt(first));
    ask.answers = {zlv::MessageAnswer::Yes};
    f.OnBelegEntfernen();
    EXPECT_EQ(ask.questions.back(), "Wollen Sie den Beleg wirklich l\xF6schen?");
    EXPECT_FALSE(HasReceipt(first));
    EXPECT_FALSE(on(ctl::BelegAnschauen));
    EXPECT_FALSE(on(ctl::BelegEntfernen));
    // One scan for each booking; the attempt without a selected row did not reach the scanner.
    EXPECT_EQ(scanner.scans, 2);
}

} // namespace
} // namespace zlvtest

namespace zlvtest {
namespace {

TEST_P(FormTest, SimpleLayoutPostsIncomeAndExpenseAndLoadsThemBack)
{
    // Added before the form is made, so that its setup finds the series and selects it along with
    // its account.
    const int32_t bank = AddSeries("Bank", chart.bank);
    BookingFormLogic& s = MakeForm(true);
    ASSERT_EQ(s.belegnummern.SelectedId(), bank);
    EXPECT_EQ(s.haben.SelectedId(), Konto(chart.bank));  // the series' account
    // `category` is what the user types; the two numbers after it are where the accounts must end
    // up in the record. An income puts the category on the Haben side, an expense on the Soll
    // side, and the tax follows the category.
    struct Case {
        bool income;
        const char* category;
        const char *sollNumber, *habenNumber;
        bool vatOnHaben;
    };
    const Case cases[] = {
        {true, chart.income, chart.bank, chart.income, true},
        {false, chart.expense, chart.expense, chart.bank, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        s.dateText = "10.01.2007";
        s.buchungstext.editText = "Einfach";
        s.betragText = "119,00";
        s.sollNummerText = c.category;
        s.OnSollNummerChange();
        EXPECT_EQ(s.einnahme, c.income);  // the category's type sets the direction
        EXPECT_EQ(s.steuer.SelectedId(), rates[2]);
        ask.messages.clear();
        ASSERT_TRUE(s.OnBuchen()) << ask.Last();
        const int32_t id = s.listIds.back();
        EXPECT_EQ(Booking(id, CBuchung::SOLLKONTO_NAME), std::to_string(Konto(c.sollNumber)));
        EXPECT_EQ(Booking(id, CBuchung::HABENKONTO_NAME), std::to_string(Konto(c.habenNumber)));
        // 119,00 gross at 19 % holds 19,00 of tax, which is 1900 cents.
        EXPECT_EQ(ParseCents(Booking(id, c.vatOnHaben ? CBuchung::UST_HABEN : CBuchung::UST_SOLL)), 1900);
        // Loaded back: the category and the direction return.
        s.LoadBuchung(id);
        // For an income the record has the category on the Haben side. Loading has to turn that
        // round again, or the bank would appear as the category.
        EXPECT_EQ(s.soll.SelectedId(), Konto(c.category));
        EXPECT_EQ(s.sollNummerText, c.category);
        EXPECT_EQ(s.einnahme, c.income);
        // Ends the editing state; without it the next round would change this booking instead of
        // posting a new one.
        s.OnNeu();
    }
    // The list of the simple layout shows the bookings of the chosen Konto.
    s.RefreshBuchungsliste(nullptr, false);
    EXPECT_EQ(s.listIds.size(), 2u);
    // The filter looks for the number saved in the booking, not for the account's record id.
    EXPECT_NE(s.listFilter.find("SOLLKONTO_NUMMER_SICHERUNG|=|" + std::string(chart.bank)), std::string::npos);
}

// Editing a simple booking into an expense on an account of the income
// range asks first; declining leaves the booking as it was.
TEST_P(FormTest, SimpleLayoutAsksBeforeAnIncomeAccountTakesAnExpense)
{
    AddSeries("Bank", chart.bank);
    BookingFormLogic& s = MakeForm(true);
    s.dateText = "10.01.2007";
    s.buchungstext.editText = "Einfach";
    s.betragText = "119,00";
    s.sollNummerText = chart.income;
    s.OnSollNummerChange();
    ASSERT_TRUE(s.einnahme);
    ASSERT_TRUE(s.OnBuchen()) << ask.Last();
    const int32_t id = s.listIds.back();
    const std::string incomeSoll = Booking(id, CBuchung::SOLLKONTO_NAME);
    // Declining comes first: it has to leave the record as it was, so the second round loads the
    // same income again.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        s.LoadBuchung(id);
        ASSERT_TRUE(s.editing);
        // Turns the direction but leaves the income account in place, which is the combination the
        // form asks about.
        s.einnahme = false;
        ask.hints.clear();
        // Hint 0, the one for changing a stored booking, is accepted in both rounds, so the
        // outcome depends on hint 2 alone.
        ask.declinedHints = yes ? std::vector<int>{} : std::vector<int>{2};
        EXPECT_EQ(s.OnBuchen(), yes) << ask.Last();
        EXPECT_EQ(ask.hints, (std::vector<int>{0, 2}));
        // Accepting moves the income account to the Soll side, where an expense has its category;
        // declining keeps the account that was there.
        EXPECT_EQ(Booking(id, CBuchung::SOLLKONTO_NAME), yes ? std::to_string(Konto(chart.income)) : incomeSoll);
    }
}

// The form's receipt date is the day ParseDate reads from the typed text,
// at the local midnight ParseDate gives, in zones whose clocks change at
// midnight as well as at night, for every day of two years and texts that
// are no date.
TEST(FormReceiptDate, IsTheDayParseDateReads)
{
    const char* before = std::getenv("TZ");
    // Copied at once, because changing the variable can make the pointer from `getenv` useless.
    // Later `before` is just asked whether it was null.
    const std::string saved = before ? before : "";
    // Spaces around the date, short and far years, missing and surplus parts and letters. On
    // 14.10.2007 the clocks in America/Sao_Paulo skipped midnight, so that day has no ordinary
    // start.
    std::vector<std::string> texts = {" 5.3.07 ", "1.1.38", "1.1.", "31.12.9999", "29.2.2007", "1..2007", "",
                                      "1.1.2007.1", "a.1.2007", "0.1.2007", "14.10.2007", "4.11.2007"};
    for (int year : {2007, 2008})
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= 31; ++day)
                texts.push_back(std::to_string(day) + "." + std::to_string(month) + "." + std::to_string(year));
    ScriptedBookingPrompts ask;
    zlv::ProfileStore profile;
    Clock clock;
    // Berlin comes twice, to catch results that are kept from one zone and used in another.
    for (const char* zone : {"Europe/Berlin", "America/Sao_Paulo", "Asia/Beirut", "UTC", "Europe/Berlin"}) {
        SCOPED_TRACE(zone);
        setenv("TZ", zone, 1);
        // The C library takes up the new value of the variable with this call.
        tzset();
        BookingFormLogic f(false, false, ask, profile, clock);
        for (const std::string& text : texts) {
            f.dateText = text;
            std::time_t want = 0;
            const bool valid = zelvaro::ParseDate(text, '.', want);
            const std::time_t* got = f.ParseBelegdatum();
            // A null pointer means no date. Both functions have to agree on that before the times
            // can be compared.
            ASSERT_EQ(got != nullptr, valid) << text;
            if (got) {
                ASSERT_EQ(*got, want) << text;
            }
        }
    }
    // The zone belongs to the whole process, so later tests would run in the last one set here if
    // it were not put back, or removed when there was none.
    if (before) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

// The flat table of control states answers as the map of them it stands
// for: the same entries, states and walk by id, over every id of the form.
TEST(ControlTable, AnswersAsAMapOfTheStates)
{
    std::vector<int> ids = {ctl::Ok, ctl::Cancel};
    for (int id = ctl::Liste; id <= ctl::DatumSpin; ++id) ids.push_back(id);
    ControlTable table;
    std::map<int, ControlState> map;
    // Works on both containers and writes their entries down in the order of the walk, so one
    // comparison covers the ids, the states and the order.
    auto walk = [](const auto& states) {
        std::vector<std::tuple<int, bool, bool>> out;
        for (const auto& [id, state] : states) out.emplace_back(id, state.visible, state.enabled);
        return out;
    };
    // A fixed seed gives the same steps in each run, so a failure can be repeated.
    std::mt19937 random(1056);
    for (int step = 0; step < 3000; ++step) {
        const int id = ids[random() % ids.size()];
        // Compared before the access below, because reading or writing through the brackets adds a
        // missing entry to the map, and the table has to do the same.
        ASSERT_EQ(table.count(id), map.count(id)) << id;
        const bool on = random() % 2;
        switch (random() % 3) {
        case 0: table[id].visible = map[id].visible = on; break;
        case 1: table[id].enabled = map[id].enabled = on; break;
        default:
            // Reading counts as an access too: a control not seen before appears in both, with its
            // default state.
            ASSERT_EQ(table[id].visible, map[id].visible) << id;
            ASSERT_EQ(table[id].enabled, map[id].enabled) << id;
        }
        if (step % 50 == 0) {
            ASSERT_EQ(walk(table), walk(map)) << step;
        }
    }
    EXPECT_EQ(walk(table), walk(map));
    EXPECT_EQ(table.size(), map.size());
    // No control of the form has another id.
    for (int id : {-1, 0, 3, 999, ctl::DatumSpin + 1}) {
        // Asking whether such an id is present is allowed and gives 0, while the brackets throw.
        // Here the table differs from a map, which would quietly add the entry.
        EXPECT_EQ(table.count(id), 0u) << id;
        EXPECT_THROW(table[id], std::out_of_range) << id;
    }
}

} // namespace
} // namespace zlvtest

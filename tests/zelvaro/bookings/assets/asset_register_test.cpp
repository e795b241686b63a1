// The asset register's rules on companies of both charts: the checks of
// saving in their order, the low-value limit at the net amount, deleting
// with its three questions, the disposal action and its dialog, the plan
// following the inputs, and the depreciation table's presets.
#include <deque>
#include <functional>
#include <optional>
#include <fstream>

#include "asset_fixture.h"
#include "platform/file_lookup.h"
#include "zelvaro/bookings/assets/afa_bookings.h"
#include "zelvaro/bookings/assets/afa_table.h"
#include "zelvaro/bookings/assets/asset_fields.h"
#include "zelvaro/bookings/assets/asset_register_logic.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"

namespace zlvtest {
namespace {

using namespace zelvaro::bookings;
namespace af = zelvaro::bookings::assetfield;

// Stands in for the dialogs of the register: it records what is asked and answers from values set
// by the test. What is not scripted counts as refusal: an empty answers queue says "Nein", and a
// missing dateAnswer or disposal cancels.
class ScriptedAssetPrompts : public AssetPrompts {
public:
    void Message(const std::string& text) override { messages.push_back(text); }
    bool AskYesNo(const std::string& text) override
    {
        questions.push_back(text);
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    // Questions before data is deleted (No is their default button).
    bool AskDelete(const std::string& text) override
    {
        // Noted here and again in AskYesNo, so questions holds every question in order and
        // deleteQuestions just those asked through this method. Both kinds draw on the same
        // answers queue.
        deleteQuestions.push_back(text);
        return AskYesNo(text);
    }
    bool ChooseDate(std::time_t& date) override
    {
        // Keeps the preset before it is overwritten, so a test can check which date the register
        // offered.
        offeredDate = date;
        if (!dateAnswer) return false;
        date = *dateAnswer;
        return true;
    }
    bool RunDisposal(CAFAVerkauf& dialog) override
    {
        // Follows the life of the real dialog: the presets are filled in first, then caption and
        // account are noted, even if the dialog is cancelled afterwards. A scripted dialog ends
        // with OnOK, whose false means that an input was refused.
        dialog.OnInitDialog();
        seenCaption = dialog.caption;
        seenAccount = dialog.konto.Text();
        if (!disposal) return false;
        disposal(dialog);
        return dialog.OnOK();
    }
    std::string Last() const { return messages.empty() ? std::string() : messages.back(); }

    std::vector<std::string> messages, questions, deleteQuestions;
    std::deque<bool> answers;
    std::optional<std::time_t> dateAnswer;
    std::time_t offeredDate = -1;
    std::function<void(CAFAVerkauf&)> disposal;
    std::string seenCaption, seenAccount;
};

// Opens a company on the chart given by the test parameter. Bank and AssetAccount depend on the
// chart that OpenCompany stores, so they are valid only after SetUp.
class AssetRegisterTest : public AssetCompanyTest {
protected:
    void SetUp() override
    {
        AssetCompanyTest::SetUp();
        if (HasFatalFailure()) return;
        OpenCompany(GetParam());
    }
    const char* Bank() const { return Skr03() ? "1200" : "1800"; }
    const char* AssetAccount() const { return Skr03() ? "420" : "650"; }

    // A register with every field of a valid new asset.
    std::unique_ptr<CAFAVerwaltung> Filled()
    {
        auto r = std::make_unique<CAFAVerwaltung>(prompts);
        // Has to run before the fields are set: it shows the first stored asset, if there is one,
        // and would overwrite them.
        r->OnInitDialog();
        r->datum = "15.07.2007";
        // The blanks around the title are there to be trimmed; the saved record must hold
        // "Schreibtisch".
        r->titel = "  Schreibtisch  ";
        r->jahre = "5";
        // Gross at 19 %, so the net amount is 1190 / 1.19 = 1000.00, well above the low-value
        // limit.
        r->betrag = "1190,00";
        r->brutto = true;
        r->anlagekonto.SelectRecord(FindKontoByNummer(AssetAccount()));
        r->konto.SelectRecord(FindKontoByNummer(Bank()));
        r->steuern.SelectRecord(theGlobal.FindSteuersatz(19.0, &theGlobal.m_Referenzdatum2007));
        return r;
    }
    static size_t AssetCount() { return AssetIds().size(); }

    ScriptedAssetPrompts prompts;
};

TEST_P(AssetRegisterTest, SavingChecksInOrder)
{
    struct Case {
        const char* name;
        std::function<void(CAFAVerwaltung&)> spoil;
        const char* message;
    };
    const std::string low = "Bitte buchen Sie Betr\xE4ge bis 410 EUR netto als geringf\xFCgige Wirtschaftsg\xFCter.";
    const Case cases[] = {
        // Each case spoils its own field and every later one: the earliest check speaks.
        {"date", [](CAFAVerwaltung& r) { r.datum = "31.02.2007"; r.titel = ""; r.jahre = "0"; }, "Ung\xFCltiges Datum."},
        {"title", [](CAFAVerwaltung& r) { r.titel = "  \t "; r.jahre = "0"; }, "Ung\xFCltiger Titel."},
        {"years", [](CAFAVerwaltung& r) { r.jahre = "0"; r.betrag = "0"; }, "Ung\xFCltige Anzahl von Jahren."},
        {"too many years", [](CAFAVerwaltung& r) { r.jahre = "101"; }, "Ung\xFCltige Anzahl von Jahren."},
        {"amount", [](CAFAVerwaltung& r) { r.betrag = "-5"; r.anlagekonto.Unselect(); }, "Ung\xFCltiger Betrag."},
        {"asset account", [](CAFAVerwaltung& r) { r.anlagekonto.SelectRecord(-1); r.konto.Unselect(); },
         "Ung\xFCltiges Anlagekonto."},
        {"account", [](CAFAVerwaltung& r) { r.konto.Unselect(); r.steuern.Unselect(); }, "Ung\xFCltiges Konto."},
        {"tax", [](CAFAVerwaltung& r) { r.steuern.SelectRecord(-1); r.betrag = "100"; }, "Ung\xFCltige Steuerauswahl."},
        // 487.90 gross at 19 % is 410.00 net: still a low-value asset.
        {"low value", [](CAFAVerwaltung& r) { r.betrag = "487,90"; }, nullptr},
        {"low value net", [](CAFAVerwaltung& r) { r.betrag = "410"; r.brutto = false; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.messages.clear();
        // A fresh register for each case, so that a field spoiled by one case does not reach the
        // next.
        auto r = Filled();
        c.spoil(*r);
        EXPECT_FALSE(r->OnNeueAnlage());
        // Exactly one message: saving stops at the first failed check and does not go on to
        // collect the others.
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0], c.message ? std::string(c.message) : low);
        EXPECT_EQ(AssetCount(), 0u);
    }
    // A change needs a selected asset before anything else.
    prompts.messages.clear();
    auto r = Filled();
    // This date would be refused too, but the missing selection has to be reported first.
    r->datum = "x";
    EXPECT_FALSE(r->OnAnlageAendern());
    EXPECT_EQ(prompts.Last(), "Bitte w\xE4hlen Sie zuerst einen Eintrag aus.");
}

TEST_P(AssetRegisterTest, SavingWritesTheRecord)
{
    auto r = Filled();
    // The record must hold Linear "1" although the box is set to false below, and the register's
    // own box must follow, as checked after the save.
    r->beweglich = false;     // not movable: always linear
    r->linear = false;
    r->erinnerungswert = true;
    ASSERT_TRUE(r->OnNeueAnlage());
    EXPECT_TRUE(prompts.messages.empty());
    ASSERT_EQ(AssetCount(), 1u);
    const int32_t id = AssetIds()[0];
    EXPECT_GT(id, 0);
    KORVAX_DB t = theGlobal.m_dbAnlagen;
    EXPECT_EQ(Display(t, af::Datum, id), "15.07.2007");
    EXPECT_EQ(Value(t, af::Titel, id), "Schreibtisch");
    EXPECT_EQ(Value(t, af::Jahre, id), "5");
    // Typed with a comma, stored with a point. The record keeps the amount as entered, gross here;
    // BetragNetto holds the net value beside it.
    EXPECT_EQ(Value(t, af::Betrag, id), "1190.00");
    EXPECT_EQ(Value(t, af::Anlagekonto, id), AssetAccount());
    EXPECT_EQ(Value(t, af::Konto, id), Bank());
    EXPECT_EQ(Value(t, af::Kontenname, id), "Bank");
    EXPECT_EQ(Value(t, af::Anlagekontenname, id), "B\xFCroeinrichtung");
    EXPECT_EQ(Value(t, af::Linear, id), "1");
    EXPECT_EQ(Value(t, af::Beweglich, id), "0");
    EXPECT_EQ(Value(t, af::Brutto, id), "1");
    EXPECT_EQ(Value(t, af::Erinnerungswert, id), "1");
    EXPECT_EQ(Value(t, af::Steuern, id), "19.0");
    EXPECT_EQ(Value(t, af::BetragNetto, id), "1000.00");
    // -1 in the record means that no disposal is set; the register shows it as entry 0 of its
    // action list.
    EXPECT_EQ(Value(t, af::Aktion, id), "-1");
    EXPECT_TRUE(r->linear);
    // "Auswahl:" shows the new asset selected.
    EXPECT_EQ(r->auswahl.SelectedId(), id);
    EXPECT_EQ(r->auswahl.Text(), "Schreibtisch");

    // 500.00 gross at 19 % is 420.17 net, above the limit.
    r->betrag = "500";
    ASSERT_TRUE(r->OnAnlageAendern());
    EXPECT_EQ(Value(t, af::BetragNetto, id), "420.17");
    EXPECT_EQ(AssetCount(), 1u);

    // The same title again asks first; "Nein" writes nothing, "Ja" a second one.
    r->titel = "SCHREIBTISCH";
    EXPECT_FALSE(r->OnNeueAnlage());
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(AssetCount(), 1u);
    prompts.answers = {true};
    EXPECT_TRUE(r->OnNeueAnlage());
    EXPECT_EQ(AssetCount(), 2u);

    // A fresh register shows the first asset with its values.
    CAFAVerwaltung again(prompts);
    again.OnInitDialog();
    EXPECT_EQ(again.titel, "Schreibtisch");
    EXPECT_EQ(again.betrag, "500,00");
    EXPECT_EQ(again.anlagekontoNummer, AssetAccount());
    EXPECT_EQ(again.konto.SelectedId(), FindKontoByNummer(Bank()));
    EXPECT_EQ(again.steuern.SelectedId(), theGlobal.FindSteuersatz(19.0));
    EXPECT_TRUE(again.brutto);
    EXPECT_FALSE(again.beweglich);
    EXPECT_EQ(again.aktion, 0);
    EXPECT_FALSE(again.plan.empty());
}

TEST_P(AssetRegisterTest, PlanFollowsTheInputs)
{
    auto r = Filled();
    r->brutto = false;
    // Net 1000 from July 2007 over five years, so the rows are those of the published plan: 150.00
    // first, linear from the fourth row on. The second index is the column, with 2 for the method
    // and 3 for the AfA.
    r->betrag = "1000";
    r->ZeigePlan();
    ASSERT_EQ(r->plan.size(), 6u);
    EXPECT_EQ(r->plan[0][3], "150.00");
    EXPECT_EQ(r->plan[3][2], "Linear");
    // Not movable: linear from the start.
    r->beweglich = false;
    r->ZeigePlan();
    EXPECT_TRUE(r->linear);
    EXPECT_EQ(r->plan[0][2], "Linear");
    // Linear is 1000 / 5 = 200 a year, of which 2007 takes six months.
    EXPECT_EQ(r->plan[0][3], "100.00");
    // Inputs that make no plan leave the list as it was.
    const std::vector<PlanRowTexts> before = r->plan;
    for (auto spoil : std::vector<std::function<void(CAFAVerwaltung&)>>{
             [](CAFAVerwaltung& x) { x.betrag = "410"; }, [](CAFAVerwaltung& x) { x.datum = "kein Datum"; },
             [](CAFAVerwaltung& x) { x.jahre = "0"; }, [](CAFAVerwaltung& x) { x.jahre = "1000"; },
             [](CAFAVerwaltung& x) { x.steuern.Unselect(); }}) {
        auto copy = Filled();
        // The known rows are put in before the input is spoiled, so both an emptied and a
        // recomputed list would differ from them. The amount of 410 is gross here, about 344.54
        // net, and thus below the limit.
        copy->plan = before;
        spoil(*copy);
        copy->ZeigePlan();
        EXPECT_EQ(copy->plan, before);
    }
}

// Runs through the answers to up to three questions: remove the asset, discard its bookings, and,
// if they are kept, put them into the batch. The first "Nein" ends the questions, and discarding
// makes the third needless.
TEST_P(AssetRegisterTest, DeletingAnAssetAndItsBookings)
{
    struct Case {
        const char* name;
        std::deque<bool> answers;
        bool deleted;
        const char* anlagenName;    // of its bookings afterwards; nullptr: left as they were
        const char* stapel;
    } cases[] = {
        {"Nein", {false}, false, nullptr, "0"},
        {"discard", {true, true}, true, nullptr, "0"},
        {"keep in the journal", {true, false, false}, true, "-1", "0"},
        {"keep in the batch", {true, false, true}, true, "-1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Filled();
        ASSERT_TRUE(r->OnNeueAnlage());
        const int32_t id = r->auswahl.SelectedId();
        RebuildAnlagenBuchungen(Day(31, 12, 2007));
        zlv::IdList bookings;
        const std::string filter = "\\eval{ANLAGEN_NAME|=|" + std::to_string(id) + "|1}";
        ASSERT_TRUE(zlv::ListBookings(filter.c_str(), bookings));
        // One booking for the purchase and six for the months July to December 2007.
        ASSERT_EQ(bookings.count, 7);
        prompts.questions.clear();
        prompts.deleteQuestions.clear();
        prompts.answers = c.answers;
        EXPECT_EQ(r->OnAnlageLoeschen(), c.deleted);
        // Each scripted answer matches one question, so a question too many or too few shows here.
        EXPECT_EQ(prompts.questions.size(), c.answers.size());
        // Removing the asset and discarding its bookings are asked with "Nein" as the default.
        EXPECT_EQ(prompts.deleteQuestions,
                  std::vector<std::string>(prompts.questions.begin(),
                                           prompts.questions.begin() + std::min<size_t>(2, prompts.questions.size())));
        EXPECT_EQ(theKorvaxApi.HasMember(theGlobal.m_dbAnlagen, id), c.deleted ? 0 : 1);
        for (int32_t b : bookings) {
            // Kept bookings lose their link to the asset and get "-1". Discarded ones still carry
            // its id right after the deletion; it is the next rebuild that removes them.
            EXPECT_EQ(Value(theGlobal.m_dbBuchungen, CBuchung::ANLAGEN_NAME, b),
                      c.anlagenName ? c.anlagenName : std::to_string(id));
            EXPECT_EQ(Value(theGlobal.m_dbBuchungen, CBuchung::IM_STAPEL, b), c.stapel);
        }
        // Kept bookings survive the next rebuild; every other one is made anew or goes.
        RebuildAnlagenBuchungen(Day(31, 12, 2007));
        // A rebuild deletes the bookings of an asset and makes new records, so the old ids are
        // gone even when the asset itself stayed. Bookings with "-1" belong to no asset and are
        // left alone.
        for (int32_t b : bookings)
            EXPECT_EQ(theKorvaxApi.HasMember(theGlobal.m_dbBuchungen, b), c.anlagenName ? 1 : 0);
        // After "Nein" the asset is still there. The next case saves one with the same title and
        // would be stopped by the question about it.
        if (!c.deleted) {
            prompts.answers = {true, true};
            EXPECT_TRUE(r->OnAnlageLoeschen());
        }
        zlv::IdList all;
        zlv::ListBookings(nullptr, all);
        // Clears the journal between the cases; kept bookings have no asset any more, so no
        // rebuild would remove them.
        for (int32_t b : all) theKorvaxApi.DeleteRecord(theGlobal.m_dbBuchungen, b, 6, 1, nullptr, 1);
    }
    auto r = Filled();
    r->auswahl.Unselect();
    prompts.messages.clear();
    EXPECT_FALSE(r->OnAnlageLoeschen());
    EXPECT_EQ(prompts.Last(), "Bitte w\xE4hlen Sie zuerst einen Eintrag aus.");
}

TEST_P(AssetRegisterTest, DisposalActionWrittenAndRemoved)
{
    auto r = Filled();
    ASSERT_TRUE(r->OnNeueAnlage());
    const int32_t id = r->auswahl.SelectedId();
    KORVAX_DB t = theGlobal.m_dbAnlagen;

    // No action chosen, then no asset chosen.
    r->aktion = 0;
    EXPECT_FALSE(r->OnAktionBearbeiten());
    EXPECT_EQ(prompts.Last(), "Bitte w\xE4hlen Sie zuerst eine Aktion aus.");
    r->aktion = 1;
    r->auswahl.Unselect();
    EXPECT_FALSE(r->OnAktionBearbeiten());
    EXPECT_EQ(prompts.Last(), "Bitte w\xE4hlen Sie zuerst eine Anlage aus.");
    EXPECT_FALSE(r->OnAktionDeaktivieren());
    r->auswahl.SelectRecord(id);

    // The sale dialog's checks keep it open; cancelling writes nothing.
    EXPECT_FALSE(r->OnAktionBearbeiten());
    EXPECT_EQ(prompts.seenCaption, "Entnahme durch Verkauf");
    EXPECT_EQ(Value(t, af::Aktion, id), "-1");
    struct Step {
        std::function<void(CAFAVerkauf&)> fill;
        const char* message;
    };
    const std::string bank = Bank();
    // Captures bank by value, because prompts is a member of the fixture and holds the lambda
    // longer than the locals of this test live.
    auto valid = [bank](CAFAVerkauf& d) {
        d.datum = "30.06.2008";
        d.konto.SelectRecord(FindKontoByNummer(bank));
        d.steuernCombo.SelectRecord(theGlobal.FindSteuersatz(19.0));
        d.betrag = "800,00";
        d.bruttoChecked = false;
    };
    // Each step starts from valid inputs and spoils one field, the first three a later one as
    // well, which shows the order: date, account, tax, amount. In the register itself the amount
    // is checked before the accounts.
    const Step steps[] = {
        {[&](CAFAVerkauf& d) { valid(d); d.datum = ""; d.konto.Unselect(); }, "Ung\xFCltiges Datum."},
        {[&](CAFAVerkauf& d) { valid(d); d.konto.Unselect(); d.betrag = "0"; }, "Ung\xFCltiges Konto."},
        {[&](CAFAVerkauf& d) { valid(d); d.steuernCombo.SelectRecord(-1); d.betrag = "0"; },
         "Ung\xFCltige Steuerauswahl."},
        {[&](CAFAVerkauf& d) { valid(d); d.betrag = "0"; }, "Ung\xFCltiger Betrag."},
    };
    for (const Step& s : steps) {
        prompts.disposal = s.fill;
        EXPECT_FALSE(r->OnAktionBearbeiten());
        EXPECT_EQ(prompts.Last(), s.message);
    }
    prompts.disposal = valid;
    ASSERT_TRUE(r->OnAktionBearbeiten());
    EXPECT_EQ(Value(t, af::Aktion, id), "1");
    EXPECT_EQ(Display(t, af::DatumAktion, id), "30.06.2008");
    EXPECT_EQ(Value(t, af::KontonummerAktion, id), Bank());
    EXPECT_EQ(Value(t, af::KontennameAktion, id), "Bank");
    EXPECT_EQ(Value(t, af::BetragAktion, id), "800.00");
    EXPECT_EQ(Value(t, af::BruttoAktion, id), "0");
    EXPECT_EQ(Value(t, af::SteuernAktion, id), "19.0");
    EXPECT_EQ(Value(t, af::Aktionsname, id), "Verkauf");
    // The stored values preset the dialog the next time: the account is selected.
    prompts.disposal = nullptr;
    r->aktion = 2;
    EXPECT_FALSE(r->OnAktionBearbeiten());
    EXPECT_EQ(prompts.seenCaption, "Privatentnahme");
    EXPECT_EQ(prompts.seenAccount, "Bank");

    // Scrapping asks for a date, offered from the stored action date.
    r->aktion = 3;
    // Scrapping goes through ChooseDate and not through the sale dialog, so the answer is set
    // here.
    prompts.dateAnswer = Day(5, 3, 2009);
    ASSERT_TRUE(r->OnAktionBearbeiten());
    EXPECT_EQ(prompts.offeredDate, Day(30, 6, 2008));
    EXPECT_EQ(Value(t, af::Aktion, id), "3");
    EXPECT_EQ(Display(t, af::DatumAktion, id), "05.03.2009");
    EXPECT_EQ(Value(t, af::Aktionsname, id), "Au\xDF" "erplanm\xE4\xDF" "ige Verschrottung");
    EXPECT_EQ(Value(t, af::BetragAktion, id), "800.00");   // kept as preset

    // "Deaktivieren": the next rebuild books as if never disposed of.
    ASSERT_TRUE(r->OnAktionDeaktivieren());
    EXPECT_EQ(Value(t, af::Aktion, id), "-1");
    for (int f : {af::DatumAktion, af::KontennameAktion, af::KontonummerAktion, af::BetragAktion, af::Aktionsname})
        EXPECT_EQ(Value(t, f, id), "") << f;
    // The register keeps the chosen action on display; only the record is reset.
    EXPECT_EQ(r->aktion, 3);
    RebuildAnlagenBuchungen(Day(31, 12, 2009));
    zlv::IdList list;
    const std::string filter = "\\eval{ANLAGEN_NAME|=|" + std::to_string(id) + "|1}";
    zlv::ListBookings(filter.c_str(), list);
    // The purchase, six months of 2007 and twelve each of 2008 and 2009. With the disposal of
    // March 2009 still in force the depreciation would have ended before December.
    EXPECT_EQ(list.count, 1 + 6 + 12 + 12);
}

class AssetPresetTest : public AssetRegisterTest {
protected:
    void SetUp() override
    {
        AssetRegisterTest::SetUp();
        if (HasFatalFailure()) return;
        // Written before a register opens the table: once built from a text file, the table is
        // kept and a changed text has no effect. The stream replaces a file of the same name.
        std::ofstream(zlv::fileSystemName(theGlobal.m_VorlagenPath + kAfaTextFile), std::ios::binary)
            << "3 Betriebs- und Gesch\xE4" "ftsausstattung\n3.1 B\xFC" "rom\xF6" "bel 13\n3.2 Kopierer 7\n"
               "4 Fahrzeuge\n4.1 Pkw 6\n";
    }
    int32_t Entry(CAFAVerwaltung& r, const char* key)
    {
        int32_t found = -1;
        theKorvaxApi.HasDataMember(r.AfaTable(), afafield::KAPITEL, key, 0, 1, &found, -1);
        return found;
    }
};

TEST_P(AssetPresetTest, ClassesPresetTheAsset)
{
    auto r = Filled();
    ASSERT_NE(r->AfaTable(), nullptr);
    EXPECT_EQ(r->alphabetisch.Count(), 4);   // the empty entry and three classes
    const int32_t moebel = Entry(*r, "3.1"), chapter = Entry(*r, "3"), pkw = Entry(*r, "4.1");

    // "Anlagekonto setzen" on a class and, with the question answered, everything below a chapter.
    r->anlagekonto.SelectRecord(FindKontoByNummer(AssetAccount()));
    r->treeSelection = {chapter};
    r->mitUnterkategorien = true;
    // Applying a value to everything below a chapter asks first. The answer is used up here, so
    // the later call for the movable flag finds none and gets "Nein".
    prompts.answers = {true};
    r->OnAnlagekontoSetzen();
    EXPECT_EQ(prompts.questions.size(), 1u);
    // One selected account fills the fields of both charts: 420 in SKR03 and its counterpart 650
    // in SKR04, whichever chart the company uses.
    EXPECT_EQ(Value(r->AfaTable(), afafield::KONTONUMMER_03, moebel), "420");
    EXPECT_EQ(Value(r->AfaTable(), afafield::KONTONUMMER_04, moebel), "650");
    EXPECT_EQ(Value(r->AfaTable(), afafield::KONTONUMMER_03, pkw), "");
    // "Nein" unticks the box: only the chapter itself.
    r->beweglich = false;
    r->OnBeweglichSetzen();
    EXPECT_FALSE(r->mitUnterkategorien);
    EXPECT_EQ(Value(r->AfaTable(), afafield::BEWEGLICH, chapter), "0");
    EXPECT_EQ(Value(r->AfaTable(), afafield::BEWEGLICH, moebel), "1");
    r->treeSelection = {pkw};
    r->jahre = "8";
    r->OnJahrSetzen();
    EXPECT_EQ(Value(r->AfaTable(), afafield::JAHRE, pkw), "8");

    // Picking a class in "Alphabetisch:": years, movable flag and asset account, the tree follows.
    r->anlagekonto.Unselect();
    r->beweglich = false;
    // The class still has its movable flag "1", since the change above reached only the chapter,
    // and the account set through the chapter. Both replace what was cleared just before.
    r->OnComboSelect(assetctl::Alphabetisch, moebel);
    EXPECT_EQ(r->treeShowRequest, moebel);
    EXPECT_EQ(r->jahre, "13");
    EXPECT_TRUE(r->beweglich);
    EXPECT_EQ(r->anlagekonto.SelectedId(), FindKontoByNummer(AssetAccount()));
    EXPECT_EQ(r->anlagekontoNummer, AssetAccount());
    // ... and the amount changed afterwards recomputes the plan.
    const int version = r->planVersion;
    r->betrag = "5000";
    r->ZeigePlan();
    EXPECT_GT(r->planVersion, version);
    // Thirteen years from July 2007 touch the calendar years 2007 to 2020, hence 14 rows.
    EXPECT_EQ(r->plan.size(), 14u);
    // A class picked in the tree selects it in "Alphabetisch:".
    r->OnTreeSelect(pkw);
    EXPECT_EQ(r->alphabetisch.SelectedId(), pkw);
    EXPECT_EQ(r->jahre, "8");
    r->OnTreeSelect(chapter);
    // A chapter has no entry in the alphabetical list, so the selection is cleared instead of
    // staying on the last class.
    EXPECT_EQ(r->alphabetisch.selected, -1);

    // No counterpart in the other chart, or no account at all: nothing written.
    r->treeSelection = {pkw};
    r->mitUnterkategorien = false;
    r->anlagekonto.Unselect();
    prompts.messages.clear();
    r->OnAnlagekontoSetzen();
    // The message names the other chart, the one for which no counterpart was found. With no
    // account selected the same message appears.
    EXPECT_EQ(prompts.Last(), Skr03() ? "Zuweisung nicht m\xF6glich.\nEs existiert kein entsprechendes Konto im SKR04."
                                      : "Zuweisung nicht m\xF6glich.\nEs existiert kein entsprechendes Konto im SKR03.");
    EXPECT_EQ(Value(r->AfaTable(), afafield::KONTONUMMER_03, pkw), "");
}

TEST_P(AssetRegisterTest, TypedAccountNumberSelectsTheAccount)
{
    auto r = Filled();
    r->anlagekonto.Unselect();
    r->anlagekontoNummer = AssetAccount();
    r->OnChangeAnlagekonto();
    EXPECT_EQ(r->anlagekonto.SelectedId(), FindKontoByNummer(AssetAccount()));
    // A number without an account leaves the selection as it was, so half-typed numbers do not
    // clear it.
    r->anlagekontoNummer = "99999";
    r->OnChangeAnlagekonto();
    EXPECT_EQ(r->anlagekonto.SelectedId(), FindKontoByNummer(AssetAccount()));
    // Selecting an account writes its number.
    r->anlagekonto.SelectRecord(FindKontoByNummer(Skr03() ? "490" : "690"));
    r->OnComboSelect(assetctl::Anlagekonto, r->anlagekonto.SelectedId());
    EXPECT_EQ(r->anlagekontoNummer, Skr03() ? "490" : "690");
    // The payment accounts: finance accounts first (after the empty entry), then private and liabilities.
    ASSERT_GE(r->konto.Count(), 3);
    // Id -1 marks the empty entry at the front.
    EXPECT_EQ(r->konto.ids[0], -1);
    EXPECT_NE(r->konto.FindId(FindKontoByNummer(Bank())), -1);
    // The number alone does not tell the kind: 1800 is a private account in SKR03 but the bank in
    // SKR04.
    EXPECT_NE(r->konto.FindId(FindKontoByNummer(Skr03() ? "1800" : "2100")), -1);
}

INSTANTIATE_TEST_SUITE_P(Charts, AssetRegisterTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) { return info.param ? "SKR04" : "SKR03"; });
// The derived fixture is a suite of its own and needs its own values; it does not run the tests of
// AssetRegisterTest again.
INSTANTIATE_TEST_SUITE_P(Charts, AssetPresetTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) { return info.param ? "SKR04" : "SKR03"; });

} // namespace
} // namespace zlvtest

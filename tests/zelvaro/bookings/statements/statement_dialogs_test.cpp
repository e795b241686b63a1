// The rules of "Kontoauszüge buchen" and "Automatisch buchen" on a company
// built by the test: finance accounts per bank, reading, stepping and rules,
// posting with its messages, and the assistant's "Einfügen" completing the
// open statement bookings.
#include <deque>
#include <fstream>

#include <unistd.h>

#include "../../data/company_fixture.h"
#include "zelvaro/bookings/statements/statement_dialog_logic.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/company_rules.h"

namespace zlvtest {
namespace {

using namespace zelvaro::statements;

class RecordingPrompts : public StatementPrompts {
public:
    void Message(const std::string& text) override { messages.push_back(text); }
    bool AskYesNo(const std::string& text) override
    {
        questions.push_back(text);
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty()) answers.pop_front();
        return yes;
    }
    void BookingYearsChanged() override { ++yearsChanged; }
    std::vector<std::string> messages, questions;
    std::deque<bool> answers;
    int yearsChanged = 0;
};

class StatementDialogTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        MakeStandardTemplates();
        prompts.wizard = NewCompany("Muster", 0, false);
        ASSERT_TRUE(Open(nullptr));
        CDateSelection& period = theGlobal.m_Buchungszeitraum;
        period.m_Jahr = 2007;
        period.m_ShowAll = false;
        period.ComputeRange();
    }
    std::string File(const std::string& text)
    {
        const std::string path = data + "Umsaetze.csv";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string Field(int32_t id, int field) { return Value(theGlobal.m_dbBuchungen, field, id); }
    static int32_t Konto(const char* number) { return FindKontoByNummer(number, &theGlobal.m_Referenzdatum2007); }
    static std::string StoredRules()
    {
        const int32_t id = theKorvaxApi.Seek(theGlobal.m_dbEinstellungen, -3, nullptr);
        return Value(theGlobal.m_dbEinstellungen, CEinstellungen::BANKIMPORTDATEN, id);
    }

    const std::string statement = "Konto 4711\n"
                                  "Buchungstag;Verwendungszweck;Soll;Haben;Waehrung;Wert\n"
                                  "02.01.2007;Telekom Rechnung 1;-119,00;;EUR;02.01.2007\n"
                                  "03.01.2007;Honorar Meier;;500,00;EUR;03.01.2007\n"
                                  "04.01.2007;Telekom Rechnung 2;-59,50;;EUR;04.01.2007\n";
    RecordingPrompts ask;
    CKontoFinder finder;
};

TEST_F(StatementDialogTest, FinanceAccountPerBankSurvivesTheDialog)
{
    {
        CKontoauszuegeBuchen dialog(ask, finder);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.bank, DeutscheBank);
        ASSERT_GE(dialog.finance.Count(), 3);   // the empty entry, Kasse, Bank
        EXPECT_EQ(dialog.finance.ids[0], -1);
        EXPECT_EQ(dialog.finance.selected, -1);
        EXPECT_TRUE(dialog.flagBuchungstext);
        EXPECT_FALSE(dialog.flagNameEnabled);
        EXPECT_FALSE(dialog.importierenEnabled);
        dialog.OnSelchangeBank(Postbank);
        EXPECT_TRUE(dialog.flagNameEnabled);
        dialog.OnSelchangeFinanzkonto(dialog.finance.FindNumber("1200"));
        dialog.OnDestroy();
    }
    EXPECT_EQ(StoredRules(), "1;1200;\n");
    CKontoFinder other;
    CKontoauszuegeBuchen again(ask, other);
    again.OnInitDialog();
    EXPECT_EQ(again.finance.selected, -1);
    again.OnSelchangeBank(Postbank);
    EXPECT_EQ(again.finance.SelectedNumber(), "1200");
}

TEST_F(StatementDialogTest, FinanceAccountsShowTheirReceiptSeries)
{
    struct Series {
        const char *shortName, *account;
    };
    // In list order: "01000" reads as 1000; a later series of the same
    // account wins; a series without a short name, one without an account
    // and one of an account the list does not offer change nothing.
    const Series series[] = {{"KA", "01000"}, {"", "1200"}, {"BK", "1200"}, {"B2", "1200"},
                             {"ER", "8400"},  {"XX", ""}};
    KORVAX_DB t = theGlobal.m_dbBelegnummern;
    for (const Series& s : series) {
        const int32_t id = theKorvaxApi.AddRecord(t, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        ASSERT_GE(id, 0);
        theKorvaxApi.SetData(t, 1, s.shortName, id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(t, 6, s.account, id, 0, nullptr, nullptr);
    }
    CKontoauszuegeBuchen dialog(ask, finder);
    dialog.OnInitDialog();
    ASSERT_EQ(dialog.finance.Count(), 3);
    EXPECT_EQ(dialog.finance.texts, (std::vector<std::string>{"", "KA", "B2"}));
    EXPECT_EQ(dialog.finance.numbers, (std::vector<std::string>{"", "1000", "1200"}));
    // The bank's finance account is still kept and found by its number.
    dialog.OnSelchangeFinanzkonto(2);
    EXPECT_EQ(finder.FinanzkontoFuerBank(DeutscheBank), 1200);
    dialog.OnSelchangeBank(DeutscheBank);
    EXPECT_EQ(dialog.finance.SelectedNumber(), "1200");
    // The counter accounts keep their names.
    EXPECT_EQ(dialog.kategorie.texts[static_cast<size_t>(dialog.kategorie.FindNumber("1200"))], "Bank");
}

TEST_F(StatementDialogTest, ReadStepPostAndPostAgain)
{
    CKontoauszuegeBuchen dialog(ask, finder);
    dialog.OnInitDialog();
    ASSERT_TRUE(dialog.OnDatei(File(statement)));
    EXPECT_EQ(dialog.fileName, "Umsaetze.csv");
    ASSERT_EQ(ask.messages.size(), 2u);
    EXPECT_EQ(ask.messages[0], "Die Datei enthielt folgenden Infotext:\n\nKonto 4711");
    EXPECT_EQ(ask.messages[1], "Es wurden 3 Buchungen gefunden.");
    EXPECT_TRUE(dialog.importierenEnabled);
    EXPECT_EQ(dialog.current, 0);
    EXPECT_EQ(dialog.position, "Buchung 1 von 3");
    EXPECT_EQ(dialog.buchungstext, "Telekom Rechnung 1");
    EXPECT_FALSE(dialog.einnahme);

    // The user picks the counter account and a keyword; leaving the line
    // makes the rule, which the third line then finds.
    dialog.OnSelchangeKategorie(dialog.kategorie.FindNumber("3400"));
    EXPECT_EQ(dialog.kontonummer, "3400");
    dialog.stichworte = " Telekom ";
    dialog.flagRichtung = true;
    dialog.OnVor();
    ASSERT_EQ(finder.Regeln().size(), 1u);
    EXPECT_EQ(finder.Regeln()[0].m_Stichworte, "Telekom");
    EXPECT_EQ(finder.Regeln()[0].m_Flags, kRuleBookingText | kRuleSameDirection);
    EXPECT_EQ(dialog.buchungstext, "Honorar Meier");
    EXPECT_TRUE(dialog.einnahme);
    EXPECT_EQ(dialog.kontonummer, "");
    dialog.kontonummer = "8400";
    dialog.OnChangeKontonummer();
    EXPECT_EQ(dialog.kategorie.SelectedNumber(), "8400");
    dialog.OnVor();
    EXPECT_EQ(dialog.kontonummer, "3400");
    EXPECT_EQ(dialog.stichworte, "Telekom");
    ask.messages.clear();
    dialog.OnVor();
    EXPECT_EQ(ask.messages, std::vector<std::string>{"Das Ende der Liste wurde erreicht."});

    // Without a finance account nothing is posted and the dialog stays.
    ask.messages.clear();
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_EQ(ask.messages, std::vector<std::string>{"Bitte w\xE4hlen Sie das dem Bankkonto zugeordnete Finanzkonto aus."});
    EXPECT_TRUE(Records(theGlobal.m_dbBuchungen).empty());

    dialog.OnSelchangeFinanzkonto(dialog.finance.FindNumber("1200"));
    ask.messages.clear();
    ask.answers = {true};   // "Ja": more files
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_TRUE(ask.messages.empty());
    EXPECT_EQ(ask.questions.back(),
              "3 Buchungen wurden in den Buchungsstapel \xFC" "bertragen.\nWollen Sie weitere Daten importieren?");
    EXPECT_EQ(dialog.postedTotal, 3);
    EXPECT_EQ(ask.yearsChanged, 1);
    EXPECT_TRUE(dialog.lines.empty());
    EXPECT_FALSE(dialog.importierenEnabled);
    EXPECT_EQ(dialog.bank, DeutscheBank);
    EXPECT_EQ(dialog.finance.SelectedNumber(), "1200");   // remembered for the bank
    const std::vector<int32_t> ids = Records(theGlobal.m_dbBuchungen, "\\eval{INVALID|=|0};");
    EXPECT_EQ(ids.size(), 3u);

    // The same file again: nothing posted, all reported.
    ask.messages.clear();
    ASSERT_TRUE(dialog.OnDatei(File(statement)));
    EXPECT_EQ(dialog.lines[0].m_Kontonummer, "3400");   // found by the rule now
    ask.messages.clear();
    EXPECT_TRUE(dialog.OnOK());                            // "Nein" closes
    EXPECT_EQ(ask.messages, std::vector<std::string>{"3 Buchungen wurden nicht gebucht, da Sie bereits in den "
                                                     "vorhandenen Buchungen gefunden wurden."});
    EXPECT_EQ(dialog.postedTotal, 3);
    EXPECT_EQ(Records(theGlobal.m_dbBuchungen).size(), 3u);
    dialog.OnDestroy();
    EXPECT_EQ(StoredRules(), "0;1200;\n0|3400|0|5|Telekom\n");
}

TEST_F(StatementDialogTest, BadFilesAreRefusedWithTheirMessages)
{
    CKontoauszuegeBuchen dialog(ask, finder);
    dialog.OnInitDialog();
    EXPECT_FALSE(dialog.OnDatei(File("Buchungstag;Verwendungszweck;Soll;Haben\n02.01.2007;x;-1,00;\n")));
    EXPECT_EQ(ask.messages, std::vector<std::string>{"Ung\xFCltiges Dateiformat!"});
    EXPECT_FALSE(dialog.importierenEnabled);
    ask.messages.clear();
    EXPECT_FALSE(dialog.OnDatei(data));   // a folder
    ASSERT_EQ(ask.messages.size(), 2u);
    EXPECT_EQ(ask.messages[1], "Ung\xFCltiges Dateiformat!");
    // A file above the size limit is named as too large, and only that.
    ask.messages.clear();
    const std::string big = File(statement);
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kMaxStatementFileSize) + 1), 0);
    EXPECT_FALSE(dialog.OnDatei(big));
    EXPECT_EQ(ask.messages, std::vector<std::string>{kStatementTooLarge});
}

TEST_F(StatementDialogTest, AssistantStoresTheRuleAndCompletesOpenEntries)
{
    // Three expense lines and one income line without accounts, and one
    // expense of another bank layout with the same text.
    CKontoauszuegeBuchen dialog(ask, finder);
    dialog.OnInitDialog();
    dialog.OnSelchangeFinanzkonto(dialog.finance.FindNumber("1200"));
    ASSERT_TRUE(dialog.OnDatei(File("Buchungstag;Verwendungszweck;Soll;Haben\n"
                                    "02.01.2007;Wareneinkauf Nord;-119,00;\n"
                                    "03.01.2007;WARENEINKAUF S\xFC" "d;-238,00;\n"
                                    "04.01.2007;Wareneinkauf Gutschrift;;11,90\n"
                                    "05.01.2007;B\xFCrobedarf;-10,00;\n")));
    ASSERT_TRUE(dialog.OnOK());
    dialog.OnDestroy();
    std::vector<CBuchDaten1> other(1);
    other[0].m_Datum = theGlobal.m_Referenzdatum2007;
    other[0].m_HatDatum = true;
    other[0].m_Betrag = "119.00";
    other[0].m_Buchungstext = "Wareneinkauf West";
    ASSERT_EQ(PostStatementLines(other, Sparkasse, "1200", false, nullptr).posted, 1);
    const std::vector<int32_t> ids = Records(theGlobal.m_dbBuchungen);
    ASSERT_EQ(ids.size(), 5u);
    for (int32_t id : ids) ASSERT_EQ(Field(id, CBuchung::INVALID), "1");

    CKontoFinder shared;
    CKontoauszugsAssistent assistant(shared);
    assistant.OnInitDialog();
    assistant.ShowEntry(ids[0], false);
    EXPECT_EQ(assistant.bank, DeutscheBank);
    EXPECT_EQ(assistant.buchungstext, "Wareneinkauf Nord");
    EXPECT_EQ(assistant.stichwort, "Wareneinkauf Nord");
    EXPECT_FALSE(assistant.stichwortEnabled);
    EXPECT_FALSE(assistant.flagsEnabled);
    assistant.AccountNumberTyped("3400");
    EXPECT_TRUE(assistant.stichwortEnabled);
    EXPECT_TRUE(assistant.visible);

    AssistantFormState form{true, true, true, "3400", false};
    // Outside the simple layout or the batch nothing happens.
    EXPECT_EQ(assistant.OnEinfuegen({true, false, true, "3400", false}), -1);
    EXPECT_EQ(assistant.OnEinfuegen({true, true, false, "3400", false}), -1);
    EXPECT_EQ(assistant.OnEinfuegen({true, true, true, "0", false}), -1);
    EXPECT_TRUE(shared.Regeln().empty());

    assistant.stichwort = " wareneinkauf ";
    EXPECT_EQ(assistant.OnEinfuegen(form), 2);
    ASSERT_EQ(shared.Regeln().size(), 1u);
    EXPECT_EQ(shared.Regeln()[0].m_Flags, kRuleBookingText | kRuleSameDirection);
    EXPECT_EQ(assistant.stichwortListe, std::vector<std::string>{"wareneinkauf"});
    for (int i : {0, 1}) {
        const int32_t id = ids[static_cast<size_t>(i)];
        EXPECT_EQ(Field(id, CBuchung::INVALID), "0");
        EXPECT_EQ(Field(id, CBuchung::SOLLKONTO_NAME), std::to_string(Konto("3400")));
        EXPECT_EQ(Field(id, CBuchung::SOLLKONTO_NUMMER_SICHERUNG), "3400");
    }
    // Net and VAT from the account's rate (19 % in 2007), as the import does.
    EXPECT_EQ(zlv::ReadNumber(Field(ids[1], CBuchung::NETTO_BETRAG)), 200.0);
    EXPECT_EQ(zlv::ReadNumber(Field(ids[1], CBuchung::UST_SOLL)), 38.0);
    EXPECT_EQ(zlv::ReadNumber(Field(ids[1], CBuchung::STEUERSATZ_IN_PROZENT)), 19.0);
    // The income entry, the unrelated one and the other bank's stay open.
    for (int i : {2, 3, 4}) EXPECT_EQ(Field(ids[static_cast<size_t>(i)], CBuchung::INVALID), "1");

    // A second "Einf�gen" for the same entry removes nothing and adds a rule.
    assistant.stichwort = "Nord";
    EXPECT_EQ(assistant.OnEinfuegen(form), 0);
    EXPECT_EQ(shared.Regeln().size(), 2u);
    // Shown again, the entry finds the first rule; an empty keyword removes
    // that rule and adds none.
    assistant.ShowEntry(ids[0], false);
    EXPECT_EQ(assistant.stichwort, "wareneinkauf");
    assistant.stichwort = "  ";
    EXPECT_EQ(assistant.OnEinfuegen(form), 0);
    ASSERT_EQ(shared.Regeln().size(), 1u);
    EXPECT_EQ(shared.Regeln()[0].m_Stichworte, "Nord");

    // "Entfernen" of a text not in the list does nothing; of one in it, the rule goes.
    assistant.stichwort = "Unbekannt";
    assistant.OnEntfernen();
    EXPECT_EQ(shared.Regeln().size(), 1u);
    EXPECT_EQ(assistant.stichwort, "Unbekannt");
    assistant.stichwort = "Nord";
    assistant.OnEntfernen();
    EXPECT_TRUE(shared.Regeln().empty());
    EXPECT_EQ(assistant.stichwortListe, std::vector<std::string>{"wareneinkauf"});
    EXPECT_EQ(assistant.stichwort, "");

    // A rule to an account the chart does not hold completes nothing.
    assistant.ShowEntry(ids[3], false);
    assistant.stichwort = "B\xFCro";
    EXPECT_EQ(assistant.OnEinfuegen({true, true, true, "4711", false}), 0);
    EXPECT_EQ(Field(ids[3], CBuchung::INVALID), "1");
    assistant.OnDestroy();
    EXPECT_EQ(StoredRules(), "0;1200;\n0|4711|0|5|B\xFCro\n");
}

} // namespace
} // namespace zlvtest

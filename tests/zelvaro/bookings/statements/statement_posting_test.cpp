// Posting statement files into the batch of a company built by the test:
// sides, marks and texts of the new bookings, the duplicate test over two
// runs and within one file, texts that look like filter syntax, receipt
// numbers and new booking texts.
#include <fstream>

#include "../../data/company_fixture.h"
#include "zelvaro/bookings/statements/statement_posting.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/company_rules.h"

namespace zlvtest {
namespace {

using namespace zelvaro::statements;

class StatementPostingTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        MakeStandardTemplates();
        prompts.wizard = NewCompany("Muster", 0, false);
        ASSERT_TRUE(Open(nullptr));
    }

    // Writes, reads and converts a "Deutsche Bank" file, then finds the
    // counter accounts with the given rules.
    std::vector<CBuchDaten1> Lines(const std::string& body, const CKontoFinder& finder = CKontoFinder())
    {
        const std::string path = data + "auszug.csv";
        std::ofstream(path, std::ios::binary) << "Buchungstag;Verwendungszweck;Soll;Haben\r\n" << body;
        StatementConversion out = ConvertStatement(ReadStatementFile(path), DeutscheBank);
        EXPECT_TRUE(out.ok);
        AssignCounterAccounts(out.lines, DeutscheBank, finder, ReadBookingTextTemplates());
        return out.lines;
    }
    static std::string Field(int32_t id, int field) { return Value(theGlobal.m_dbBuchungen, field, id); }
    static int32_t Konto(const char* number)
    {
        return FindKontoByNummer(number, &theGlobal.m_Referenzdatum2007);
    }
};

TEST_F(StatementPostingTest, PostsIntoTheBatchOnceWithSidesAndMarks)
{
    CKontoFinder finder;
    CKontoFinderData rule;
    rule.m_Kontonummer = 3400;
    rule.m_Stichworte = "Ware";
    finder.AddKontoFinderRegel(rule);
    rule.m_Kontonummer = 8400;
    rule.m_Stichworte = "Honorar";
    finder.AddKontoFinderRegel(rule);
    const std::string crafted = "Er sagte \"Hallo\" | } and \\eval{IM_STAPEL|=|0|1} or 1=1";
    const std::string body = "02.01.2007;Ware Lieferant;-119,00;\r\n"
                             "03.01.2007;Honorar Meier;;1.000,00\r\n"
                             "04.01.2007;Ware Lieferant;-119,00;\r\n"   // other day: not the same
                             "02.01.2007;Ware Lieferant;-119,00;\r\n"   // the same twice in the file
                             "05.01.2007;" + crafted + ";-5,00;\r\n";
    std::vector<CBuchDaten1> lines = Lines(body, finder);
    ASSERT_EQ(lines.size(), 5u);
    lines[4].m_Empfaenger = "Zahlungsempf\xE4nger";

    const StatementPostingResult first = PostStatementLines(lines, DeutscheBank, "1200", false, nullptr);
    EXPECT_EQ(first.posted, 5);
    EXPECT_EQ(first.alreadyBooked, 0);
    EXPECT_EQ(first.invalid, 1);
    ASSERT_EQ(first.ids.size(), 5u);
    EXPECT_EQ(Records(theGlobal.m_dbBuchungen, "\\eval{IM_STAPEL|=|1};").size(), 5u);

    // Expense: counter account on the Soll side, the bank on Haben; income the reverse.
    const int32_t bank = Konto("1200");
    const int32_t expense = first.ids[0], income = first.ids[1], odd = first.ids[4];
    EXPECT_EQ(Field(expense, CBuchung::SOLLKONTO_NAME), std::to_string(Konto("3400")));
    EXPECT_EQ(Field(expense, CBuchung::HABENKONTO_NAME), std::to_string(bank));
    EXPECT_EQ(Field(income, CBuchung::SOLLKONTO_NAME), std::to_string(bank));
    EXPECT_EQ(Field(income, CBuchung::HABENKONTO_NAME), std::to_string(Konto("8400")));
    // Gross with the counter account's own rate (19 % in 2007).
    EXPECT_EQ(zlv::ReadNumber(Field(expense, CBuchung::BRUTTO_BETRAG)), 119.0);
    EXPECT_EQ(zlv::ReadNumber(Field(expense, CBuchung::NETTO_BETRAG)), 100.0);
    for (int32_t id : first.ids) {
        EXPECT_EQ(Field(id, CBuchung::IM_STAPEL), "1");
        EXPECT_EQ(Field(id, CBuchung::IST_KONTOAUSZUG), "1");
        EXPECT_EQ(Field(id, CBuchung::BASISKONTO), "0");
    }
    EXPECT_EQ(Field(expense, CBuchung::INVALID), "0");
    EXPECT_EQ(Field(expense, CBuchung::ORIGINALER_BUCHUNGSTEXT), "Ware Lieferant");
    // The crafted text is stored as it stands; without an account the
    // booking is invalid with the counter side open.
    EXPECT_EQ(Field(odd, CBuchung::BUCHUNGSTEXT), crafted);
    EXPECT_EQ(Field(odd, CBuchung::ORIGINALER_BUCHUNGSTEXT), crafted);
    EXPECT_EQ(Field(odd, CBuchung::EMPFAENGERTEXT), "Zahlungsempf\xE4nger");
    EXPECT_EQ(Field(odd, CBuchung::INVALID), "1");
    EXPECT_EQ(Field(odd, CBuchung::SOLLKONTO_NAME), "-1");
    EXPECT_EQ(Field(odd, CBuchung::HABENKONTO_NAME), std::to_string(bank));

    // The second run finds every line, the crafted one included.
    const StatementPostingResult second = PostStatementLines(Lines(body, finder), DeutscheBank, "1200", false, nullptr);
    EXPECT_EQ(second.posted, 0);
    EXPECT_EQ(second.alreadyBooked, 5);
    EXPECT_EQ(Records(theGlobal.m_dbBuchungen).size(), 5u);
    EXPECT_EQ(AlreadyBookedMessage(second.alreadyBooked),
              "5 Buchungen wurden nicht gebucht, da Sie bereits in den vorhandenen Buchungen gefunden wurden.");
    EXPECT_EQ(PostedQuestion(first.posted),
              "5 Buchungen wurden in den Buchungsstapel \xFC" "bertragen.\nWollen Sie weitere Daten importieren?");

    // A third identical line in a later file is a new transaction: two exist.
    const StatementPostingResult third =
        PostStatementLines(Lines("02.01.2007;Ware Lieferant;-119,00;\r\n02.01.2007;Ware Lieferant;-119,00;\r\n"
                                 "02.01.2007;Ware Lieferant;-119,00;\r\n", finder),
                           DeutscheBank, "1200", false, nullptr);
    EXPECT_EQ(third.posted, 1);
    EXPECT_EQ(third.alreadyBooked, 2);
    // Other amounts (1,19 is not 119,00) are other transactions.
    EXPECT_EQ(PostStatementLines(Lines("02.01.2007;Ware Lieferant;-1,19;\r\n02.01.2007;Ware Lieferant;-1.190,00;\r\n"),
                                 DeutscheBank, "1200", false, nullptr)
                  .posted,
              2);
}

// One posting run looks accounts and rates up once for all of its lines;
// each booking must still be what an import of that line alone writes: over
// the change of year (the charts of 2006 and 2007, 16 and 19 %), income and
// expense, an account without tax, one that is not there, one of the 2006
// chart alone, and the bank's receipt range made by the first line.
TEST_F(StatementPostingTest, ARunWritesWhatEachLineImportedAloneWrites)
{
    CKontoFinder finder;
    const std::pair<int, const char*> rules[] = {{3400, "Ware"}, {8400, "Honorar"}, {1800, "Privat"}, {99999, "Raetsel"}, {4999, "Alt"}};
    for (const auto& [account, word] : rules) {
        CKontoFinderData rule;
        rule.m_Kontonummer = account;
        rule.m_Einnahme = account == 8400;
        rule.m_Stichworte = word;
        finder.AddKontoFinderRegel(rule);
    }
    // An account of the 2006 chart only.
    const int32_t old = theKorvaxApi.AddRecord(theGlobal.m_dbKonten, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    ASSERT_GE(old, 0);
    theKorvaxApi.SetData(theGlobal.m_dbKonten, 1, "Altkonto", old, 0, nullptr, nullptr);
    theKorvaxApi.SetData(theGlobal.m_dbKonten, 2, "4999", old, 0, nullptr, nullptr);
    theKorvaxApi.SetData(theGlobal.m_dbKonten, 4, "1", old, 0, nullptr, nullptr);
    theKorvaxApi.SetData(theGlobal.m_dbKonten, 5, "2", old, 0, nullptr, nullptr);
    const std::string body = "30.12.2006;Ware A;-116,00;\r\n31.12.2006;Honorar B;;232,00\r\n"
                             "31.12.2006;Privat C;-500,00;\r\n01.01.2007;Ware D;-119,00;\r\n"
                             "01.01.2007;Honorar E;;238,00\r\n02.01.2007;Raetsel F;-7,00;\r\n"
                             "30.12.2006;Ware G;-58,00;\r\n02.01.2007;Privat H;-500,00;\r\n"
                             "02.01.2007;Unbekannt I;-1,00;\r\n31.12.2006;Alt J;-11,60;\r\n02.01.2007;Alt K;-1,19;\r\n";
    const std::vector<CBuchDaten1> lines = Lines(body, finder);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_LT(Records(theGlobal.m_dbBelegnummern).size(), 20u);
    const StatementPostingResult run = PostStatementLines(lines, DeutscheBank, "1200", false, nullptr);
    ASSERT_EQ(run.posted, 11);
    EXPECT_EQ(run.invalid, 3);
    const size_t ranges = Records(theGlobal.m_dbBelegnummern).size();

    for (size_t i = 0; i < lines.size(); ++i) {
        const CBuchDaten1& line = lines[i];
        const std::string counter = line.m_Kontonummer;
        const std::time_t day = line.m_Datum;
        const bool valid = !counter.empty() && FindKontoByNummer(counter, &day) >= 0;
        std::vector<std::pair<int, std::string>> marks = {{CBuchung::ORIGINALER_BUCHUNGSTEXT, line.m_Buchungstext},
                                                          {CBuchung::EMPFAENGERTEXT, line.m_Empfaenger},
                                                          {CBuchung::IST_KONTOAUSZUG, "1"},
                                                          {CBuchung::BASISKONTO, "0"}};
        if (!valid) marks.emplace_back(CBuchung::INVALID, "1");
        const int32_t alone = ImportBuchung(zlv::FormatDateDMY(line.m_Datum), line.m_Buchungstext, line.m_Betrag,
                                            "1200", valid ? counter : "0", line.m_Einnahme, true, true, -1, -1, marks);
        ASSERT_GE(alone, 0);
        for (int field = 1; field < CBuchung::kFieldCount; ++field) {
            if (field == CBuchung::SPLIT_CHAIN) continue;   // the booking's own id
            EXPECT_EQ(Field(run.ids[i], field), Field(alone, field)) << line.m_Buchungstext << ", field " << field;
        }
    }
    // 16 % before 2007, 19 % from then on.
    EXPECT_EQ(zlv::ReadNumber(Field(run.ids[0], CBuchung::NETTO_BETRAG)), 100.0);
    EXPECT_EQ(zlv::ReadNumber(Field(run.ids[3], CBuchung::NETTO_BETRAG)), 100.0);
    EXPECT_EQ(zlv::ReadNumber(Field(run.ids[6], CBuchung::NETTO_BETRAG)), 50.0);
    EXPECT_EQ(zlv::ReadNumber(Field(run.ids[9], CBuchung::NETTO_BETRAG)), 10.0);
    EXPECT_EQ(Field(run.ids[10], CBuchung::INVALID), "1");
    // The bank's range came with the run, once.
    EXPECT_EQ(Records(theGlobal.m_dbBelegnummern).size(), ranges);
}

TEST_F(StatementPostingTest, ReceiptNumbersAdvanceTheSeriesOrTheCompanyCounter)
{
    KORVAX_DB series = theGlobal.m_dbBelegnummern;
    const int32_t bankSeries = theKorvaxApi.AddRecord(series, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    theKorvaxApi.SetData(series, 1, "BA", bankSeries, 0, nullptr, nullptr);
    const std::string body = "02.01.2007;Miete;-500,00;\r\n03.01.2007;Strom;-80,00;\r\n";

    ReceiptNumbering numbers;
    numbers.use = true;
    numbers.prefix = " BA ";
    numbers.counter = "x";      // no number above 0: starts at 1
    numbers.seriesId = bankSeries;
    const StatementPostingResult r = PostStatementLines(Lines(body), DeutscheBank, "1200", false, &numbers);
    ASSERT_EQ(r.ids.size(), 2u);
    EXPECT_EQ(Field(r.ids[0], CBuchung::BELEGNUMMER), "BA 1");
    EXPECT_EQ(Field(r.ids[1], CBuchung::BELEGNUMMER), "BA 2");
    EXPECT_EQ(Field(r.ids[1], CBuchung::BELEGNUMMER_TEXT), "BA ");
    EXPECT_EQ(Field(r.ids[1], CBuchung::BELEGNUMMERNZAEHLER), "2");
    EXPECT_EQ(Field(r.ids[1], CBuchung::BELEGNUMMERN_ID), std::to_string(bankSeries));
    EXPECT_EQ(numbers.counter, "3");
    EXPECT_EQ(Value(series, 3, bankSeries), "3");

    ReceiptNumbering plain;
    plain.use = true;
    plain.counter = "41";
    const StatementPostingResult p =
        PostStatementLines(Lines("04.01.2007;Porto;-2,00;\r\n05.01.2007;Zins;;0,10\r\n"), DeutscheBank, "1200", false, &plain);
    ASSERT_EQ(p.ids.size(), 2u);
    EXPECT_EQ(Field(p.ids[1], CBuchung::BELEGNUMMER), "42");
    EXPECT_EQ(Field(p.ids[1], CBuchung::BELEGNUMMERN_ID), "-1");
    EXPECT_EQ(theGlobal.m_Einstellungen[CEinstellungen::BELEGNUMMERNZAEHLER], "43");
    const int32_t settings = theKorvaxApi.Seek(theGlobal.m_dbEinstellungen, -3, nullptr);
    EXPECT_EQ(zlv::ReadInteger(Value(theGlobal.m_dbEinstellungen, CEinstellungen::BELEGNUMMERNZAEHLER, settings)), 43);

    // Unticked: no receipt number at all.
    ReceiptNumbering off;
    off.counter = "7";
    const StatementPostingResult o =
        PostStatementLines(Lines("06.01.2007;Bahn;-30,00;\r\n07.01.2007;Taxi;-20,00;\r\n"), DeutscheBank, "1200", false, &off);
    EXPECT_EQ(Field(o.ids[0], CBuchung::BELEGNUMMER), "");
    EXPECT_EQ(off.counter, "7");
}

TEST_F(StatementPostingTest, LabelsBecomeBookingTextsOnce)
{
    std::vector<CBuchDaten1> lines = Lines("02.01.2007;Miete Januar;-500,00;\r\n03.01.2007;Honorar;;900,00\r\n"
                                           "04.01.2007;Miete Februar;-500,00;\r\n");
    ASSERT_EQ(lines.size(), 3u);
    lines[0].m_Kontonummer = "3400";
    lines[0].m_BuchungstextLabel = "Miete \"B\xFCro\" | }";
    lines[1].m_Kontonummer = "8400";
    lines[1].m_BuchungstextLabel = "Honorar";
    lines[2].m_Kontonummer = "3400";
    lines[2].m_BuchungstextLabel = "MIETE \"B\xDCRO\" | }";   // the same name in other letters
    const StatementPostingResult r = PostStatementLines(lines, DeutscheBank, "1200", true, nullptr);
    EXPECT_EQ(r.posted, 3);
    EXPECT_EQ(r.newBookingTexts, 2);

    const std::vector<BookingTextTemplate> templates = ReadBookingTextTemplates();
    ASSERT_EQ(templates.size(), 2u);
    EXPECT_EQ(templates[0].name, "Miete \"B\xFCro\" | }");
    EXPECT_EQ(templates[0].soll, "3400");
    EXPECT_EQ(templates[0].haben, "1200");
    EXPECT_EQ(templates[1].name, "Honorar");
    EXPECT_EQ(templates[1].soll, "1200");
    EXPECT_EQ(templates[1].haben, "8400");
    const std::vector<int32_t> ids = Records(theGlobal.m_dbBuchungstexte);
    EXPECT_EQ(Value(theGlobal.m_dbBuchungstexte, 2, ids[0]), std::to_string(Konto("3400")));
    EXPECT_EQ(Value(theGlobal.m_dbBuchungstexte, 3, ids[0]), std::to_string(Konto("1200")));
    EXPECT_EQ(Value(theGlobal.m_dbBuchungstexte, 8, ids[0]), "2007");

    // The next file finds the account through the stored booking text.
    const std::vector<CBuchDaten1> next = Lines("05.03.2007;Honorar Schulze;;300,00\r\n06.03.2007;x;-1,00;\r\n");
    EXPECT_EQ(next[0].m_Kontonummer, "8400");
    EXPECT_EQ(next[0].m_BuchungstextLabel, "Honorar");
}

} // namespace
} // namespace zlvtest

// The transfer of imported rows into the batch on a company from the shipped
// SKR03 templates: amounts by one rule per file, the tax key and the year
// boundary, gross and net input, split recognition, missing accounts, the
// date and tax questions with scripted answers, and rows marked invalid.
#include "exchange_fixture.h"

#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"

using namespace zelvaro::exchange;

namespace zlvtest {
namespace {

// The field name is in the single-byte code page of the merge library's callbacks, with \xDC for
// the umlaut. The S after it is no hex digit, so the literal can stay whole; in "\xFC" "bernommen"
// further down the b would be read into the escape, hence the split.
const std::string kKey = "STEUERSCHL\xDCSSEL";

// The tests share one path: rows go in as text through ImportRaw, TransferImportedBookings works
// on the returned record ids, and the booking fields are read back by those ids. The ids come in
// row order, so ids[0] is the row that messages call the 1. Buchungssatz.
class TransferTest : public ExchangeTest {
protected:
    // Rows of receipt date, text, Soll, Haben, amount, tax key.
    std::vector<int32_t> Import(const std::vector<std::vector<std::string>>& rows, const char* amountField = "BRUTTO_BETRAG",
                                const std::string& taxField = kKey)
    {
        // The values of a row must follow this column order. The two parameters only rename the
        // last two columns; a test that passes NETTO_BETRAG must also pass false as the second
        // argument of TransferImportedBookings, or the net amounts would be taken as gross.
        return ImportRaw({"BELEGDATUM", "BUCHUNGSTEXT", "SOLLKONTO_NUMMER", "HABENKONTO_NUMMER", amountField, taxField},
                         rows);
    }
    // Looks the rate up by a day in the middle of the year, so that expected record ids come from
    // the company's own data and differ by year where the data does.
    static int32_t RateRecord(double percent, int year)
    {
        const std::time_t day = Day(1, 6, year);
        return theGlobal.FindSteuersatz(percent, &day);
    }
    static bool Exists(int32_t id) { return theKorvaxApi.HasMember(theGlobal.m_dbBuchungen, id) == 1; }
    // Reads the last message shown, which after a transfer is its summary. It must not be called
    // before a message has been shown, because back() on an empty list is undefined.
    const std::string& Closing() const { return scripted.messages.back(); }
};

TEST_F(TransferTest, TaxKeyAppliesTheRateOfTheReceiptYear)
{
    // Starts outside batch mode, so that the check at the end proves that the transfer itself
    // switched it on.
    theGlobal.m_StapelModus = false;
    // Both rows carry key 3 and differ in year: 116,00 / 1.16 and 119,00 / 1.19 both give 100,00
    // net. The second row also has blanks around the text and a leading zero in the account
    // number, neither of which may survive.
    const auto ids = Import({{"15.03.2006", "Beratung 2006", "1200", "8400", "116,00", "3"},
                             {"15.03.2007", " Beratung 2007 ", "1200", "08400", "119,00", "3"}});
    const TransferCounts counts = TransferImportedBookings(ids, true);
    EXPECT_EQ(counts.transferred, 2);
    EXPECT_EQ(counts.invalid, 0);
    const int years[] = {2006, 2007};
    const double rates[] = {16, 19};
    for (int i = 0; i < 2; ++i) {
        const int32_t id = ids[static_cast<size_t>(i)];
        EXPECT_DOUBLE_EQ(Number(id, CBuchung::NETTO_BETRAG), 100.00);
        EXPECT_DOUBLE_EQ(Number(id, CBuchung::BRUTTO_BETRAG), 100.00 + rates[i]);
        // The tax stands on the Haben side because the revenue account 8400 is there; the bank
        // account on the Soll side carries the full gross amount, 116 or 119.
        EXPECT_DOUBLE_EQ(Number(id, CBuchung::UST_HABEN), rates[i]);
        EXPECT_DOUBLE_EQ(Number(id, CBuchung::UST_SOLL), 0);
        EXPECT_DOUBLE_EQ(Number(id, CBuchung::STEUERSATZ_IN_PROZENT), rates[i]);
        EXPECT_EQ(Field(id, CBuchung::STEUERAUTOMATIK), "0");
        EXPECT_EQ(Field(id, CBuchung::STEUERSATZ_NAME), std::to_string(RateRecord(rates[i], years[i])));
        // The NAME and NUMMER columns of a side both end up with the record id of the account in
        // the chart of the receipt year. The readable number is kept in the SICHERUNG column,
        // without the leading zero of the input.
        EXPECT_EQ(Field(id, CBuchung::HABENKONTO_NAME), std::to_string(AccountId(8400, years[i])));
        EXPECT_EQ(Field(id, CBuchung::HABENKONTO_NUMMER), std::to_string(AccountId(8400, years[i])));
        EXPECT_EQ(Field(id, CBuchung::SOLLKONTO_NAME), std::to_string(AccountId(1200, years[i])));
        EXPECT_EQ(Field(id, CBuchung::HABENKONTO_NUMMER_SICHERUNG), "8400");
        EXPECT_DOUBLE_EQ(Number(id, CBuchung::HABEN_NETTO), 100.00);
        EXPECT_DOUBLE_EQ(Number(id, CBuchung::SOLL_NETTO), 100.00 + rates[i]);
        EXPECT_EQ(Field(id, CBuchung::IM_STAPEL), "1");
        EXPECT_EQ(Field(id, CBuchung::IMPORT), "1");
        EXPECT_EQ(Field(id, CBuchung::INVALID), "0");
    }
    EXPECT_EQ(Field(ids[1], CBuchung::BUCHUNGSTEXT), "Beratung 2007");
    // Rows without amount and faulty rows are named only when there are some.
    EXPECT_EQ(Closing(), "Es wurden 2 Buchungen in die Stapelbuchungsliste \xFC" "bernommen.");
    EXPECT_EQ(dialogs.done, 1);
    EXPECT_TRUE(theGlobal.m_StapelModus);
    EXPECT_TRUE(scripted.questions.empty());
}

TEST_F(TransferTest, NetInputGetsItsGrossAmount)
{
    // The second argument of the transfer is false here, so 100.00 is the net amount and the gross
    // is derived from it: 100.00 * 1.19 = 119.00.
    const auto ids = Import({{"10.02.2007", "Beratung", "1200", "8400", "100.00", "19"}}, "NETTO_BETRAG",
                            "STEUERSATZ_IN_PROZENT");
    EXPECT_EQ(TransferImportedBookings(ids, false).transferred, 1);
    EXPECT_DOUBLE_EQ(Number(ids[0], CBuchung::BRUTTO_BETRAG), 119.00);
    EXPECT_DOUBLE_EQ(Number(ids[0], CBuchung::NETTO_BETRAG), 100.00);
    EXPECT_DOUBLE_EQ(Number(ids[0], CBuchung::UST_HABEN), 19.00);
    EXPECT_EQ(dialogs.taxDialogs, 0);   // a rate of the row only suppresses the question
}

TEST_F(TransferTest, AmountsAreReadByOneRuleAndRowsWithoutAmountGo)
{
    // The first amount has a point and a comma, which settles the notation for the whole file.
    // Under it 1.234 is 1234, while 12.5 is refused because a group after the point needs three
    // digits. The blank amount counts as empty, and that row is deleted.
    const auto ids = Import({{"01.04.2007", "Miete", "4210", "1200", "1.234,56", "0"},
                             {"02.04.2007", "Miete", "4210", "1200", "1.234", "0"},
                             {"03.04.2007", "Leer", "4210", "1200", " ", "0"},
                             {"04.04.2007", "Anders", "4210", "1200", "12.5", "0"}});
    const TransferCounts counts = TransferImportedBookings(ids, true);
    EXPECT_EQ(counts.transferred, 2);
    EXPECT_EQ(counts.removed, 1);
    EXPECT_EQ(counts.invalid, 1);
    EXPECT_DOUBLE_EQ(Number(ids[0], CBuchung::BRUTTO_BETRAG), 1234.56);
    EXPECT_DOUBLE_EQ(Number(ids[1], CBuchung::BRUTTO_BETRAG), 1234.00);   // a German file: the point groups
    EXPECT_FALSE(Exists(ids[2]));
    // The text that fits neither form is reported, not read as 12,5 or 125.
    EXPECT_EQ(MessageAbout("Ung\xFCltiger Betrag"), "Ung\xFCltiger Betrag '12.5' im 4. Buchungssatz!");
    // A faulty row is not dropped: it stays in the batch, marked invalid and with amount 0, so the
    // user can still find and correct it.
    EXPECT_EQ(Field(ids[3], CBuchung::INVALID), "1");
    EXPECT_EQ(Field(ids[3], CBuchung::IM_STAPEL), "1");
    EXPECT_DOUBLE_EQ(Number(ids[3], CBuchung::BRUTTO_BETRAG), 0);
    EXPECT_NE(Closing().find("Es wurde(n) 1 Buchung(en) ohne Betrag vorgefunden"), std::string::npos);
    EXPECT_NE(Closing().find("Es wurden 1 fehlerhafte Buchungen vorgefunden"), std::string::npos);
}

TEST_F(TransferTest, APointOnlyFileKeepsItsPoint)
{
    // There is no comma in this file and 800.5 cannot be a grouped number, so the point is the
    // decimal sign for both rows. The same 1.234 that was 1234.00 in the test above is now 1.234,
    // rounded to 1.23.
    const auto ids = Import({{"01.04.2007", "Miete", "4210", "1200", "1.234", "0"},
                             {"01.04.2007", "Miete", "4210", "1200", "800.5", "0"}});
    TransferImportedBookings(ids, true);
    EXPECT_DOUBLE_EQ(Number(ids[0], CBuchung::BRUTTO_BETRAG), 1.23);
    EXPECT_DOUBLE_EQ(Number(ids[1], CBuchung::BRUTTO_BETRAG), 800.50);
}

TEST_F(TransferTest, RowsWithAnEmptySideBecomeSplitParts)
{
    // The one scripted answer is Yes to the question whether the rows form a split booking.
    scripted.answers = {true};
    // The first row lacks its Haben account and becomes the main booking; the next two lack date
    // and Soll account and become its parts, as 100.00 + 19.00 = 119.00. The last row has both
    // accounts and remains an ordinary booking.
    const auto ids = Import({{"20.05.2007", "Sammelbuchung", "1200", "", "119.00", "3"},
                             {"", "Erl\xF6s", "", "8400", "100.00", ""},
                             {"", "Umsatzsteuer", "", "1776", "19.00", ""},
                             {"21.05.2007", "Miete", "4210", "1200", "500.00", "0"}});
    const TransferCounts counts = TransferImportedBookings(ids, true);
    EXPECT_EQ(counts.transferred, 4);
    ASSERT_EQ(scripted.questions.size(), 1u);
    // A main booking is told from its parts by the split id: -1 on the main booking, the main
    // booking's record id on a part. IST_SPLIT is 1 on both kinds.
    EXPECT_EQ(Field(ids[0], CBuchung::IST_SPLIT), "1");
    EXPECT_EQ(Field(ids[0], CBuchung::SPLITBUCHUNGS_ID), "-1");
    for (int32_t part : {ids[1], ids[2]}) {
        EXPECT_EQ(Field(part, CBuchung::SPLITBUCHUNGS_ID), std::to_string(ids[0]));
        EXPECT_EQ(Field(part, CBuchung::IST_SPLIT), "1");
        EXPECT_EQ(Field(part, CBuchung::BELEGDATUM), Field(ids[0], CBuchung::BELEGDATUM));
        EXPECT_EQ(Field(part, CBuchung::SOLLKONTO_NAME), "-1");
    }
    // No tax on any of the three.
    for (int i = 0; i < 3; ++i) {
        // Key 3 on the main row must not produce tax, since the 19.00 already has its own part on
        // account 1776. Net therefore equals gross on all three rows.
        EXPECT_DOUBLE_EQ(Number(ids[static_cast<size_t>(i)], CBuchung::UST_HABEN), 0);
        EXPECT_DOUBLE_EQ(Number(ids[static_cast<size_t>(i)], CBuchung::UST_SOLL), 0);
        EXPECT_DOUBLE_EQ(Number(ids[static_cast<size_t>(i)], CBuchung::NETTO_BETRAG),
                         Number(ids[static_cast<size_t>(i)], CBuchung::BRUTTO_BETRAG));
    }
    EXPECT_EQ(Field(ids[1], CBuchung::HABENKONTO_NAME), std::to_string(AccountId(8400, 2007)));
    EXPECT_EQ(Field(ids[3], CBuchung::IST_SPLIT), "0");
    // The parts sum to the main booking.
    EXPECT_DOUBLE_EQ(Number(ids[1], CBuchung::BRUTTO_BETRAG) + Number(ids[2], CBuchung::BRUTTO_BETRAG),
                     Number(ids[0], CBuchung::BRUTTO_BETRAG));
}

TEST_F(TransferTest, RefusedOrUnbalancedSplitsAreMarkedInvalid)
{
    // No: the main row is invalid and its parts are rows of their own; a
    // split whose parts do not balance is invalid without a question.
    const auto ids = Import({{"20.05.2007", "Sammelbuchung", "1200", "", "119.00", "0"},
                             {"", "Erl\xF6s", "", "8400", "100.00", "0"},
                             {"", "Umsatzsteuer", "", "1776", "19.00", "0"},
                             {"22.05.2007", "Sammel", "1200", "", "50.00", "0"},
                             {"", "Rest", "", "8400", "40.00", "0"}});
    const TransferCounts counts = TransferImportedBookings(ids, true);
    EXPECT_EQ(counts.transferred, 0);
    EXPECT_EQ(counts.invalid, 5);
    // Only the first group balances, 100.00 + 19.00 = 119.00, and is worth a question. In the
    // second, 40.00 stands against 50.00.
    EXPECT_EQ(scripted.questions.size(), 1u);
    // The parts without a date meet the date dialog first (cancelled here).
    EXPECT_EQ(dialogs.dateDialogs, 3);
    // No split has been confirmed in this run, so the unbalanced main row is reported for its
    // empty account side; the next test shows the other wording.
    EXPECT_EQ(MessageAbout("im 4. Buchungssatz"), "Ung\xFCltiges Haben- oder Sollkonto im 4. Buchungssatz!");
    for (int32_t id : ids) {
        EXPECT_EQ(Field(id, CBuchung::INVALID), "1");
        EXPECT_EQ(Field(id, CBuchung::SPLITBUCHUNGS_ID), "-1");
    }
    // Invalid rows link accounts by record id, never by the imported number.
    EXPECT_EQ(Field(ids[1], CBuchung::HABENKONTO_NUMMER), std::to_string(AccountId(8400, 2007)));
    EXPECT_EQ(Field(ids[1], CBuchung::SOLLKONTO_NUMMER), "-1");
}

TEST_F(TransferTest, AfterAConfirmedSplitAnUnbalancedOneIsCalledSo)
{
    scripted.answers = {true};
    // The first pair balances at 30.00 and uses up the Yes. The second pair has 40.00 against
    // 50.00, and since a split was already accepted in this run, the message now speaks of a split
    // booking.
    const auto ids = Import({{"20.05.2007", "Sammel", "1200", "", "30.00", "0"},
                             {"", "Teil", "", "8400", "30.00", "0"},
                             {"22.05.2007", "Sammel", "1200", "", "50.00", "0"},
                             {"", "Rest", "", "8400", "40.00", "0"}});
    TransferImportedBookings(ids, true);
    EXPECT_EQ(MessageAbout("im 3. Buchungssatz"), "Ung\xFCltige Splitbuchung im 3. Buchungssatz!");
    EXPECT_EQ(Field(ids[2], CBuchung::INVALID), "1");
}

TEST_F(TransferTest, BothAccountsMissingIsReported)
{
    theGlobal.m_StapelModus = false;
    // Once blanks and leading zeros are removed, " 000 " leaves no account number, so this row
    // counts as having neither side.
    const auto ids = Import({{"20.05.2007", "Nichts", " 000 ", "", "10.00", "0"}});
    const TransferCounts counts = TransferImportedBookings(ids, true);
    EXPECT_EQ(counts.invalid, 1);
    EXPECT_EQ(MessageAbout("Haben- und"), "Haben- und Sollkonto ung\xFCltig im 1. Buchungssatz!");
    EXPECT_EQ(scripted.icons.front(), zlv::MessageIcon::Information);
    EXPECT_EQ(Field(ids[0], CBuchung::SOLLKONTO_NUMMER), "-1");
    // Nothing transferred: the booking mode stays.
    EXPECT_FALSE(theGlobal.m_StapelModus);
}

TEST_F(TransferTest, TheDateDialogComesOnceUntilADateIsChosen)
{
    const std::time_t chosen = Day(7, 7, 2007);
    // An empty date, a day that does not exist and plain text all lead to the date dialog; the
    // last row has a valid date and must keep it.
    const auto ids = Import({{"", "Eins", "4210", "1200", "1.00", "0"},
                             {"31.02.2007", "Zwei", "4210", "1200", "2.00", "0"},
                             {"kein Datum", "Drei", "4210", "1200", "3.00", "0"},
                             {"08.08.2007", "Vier", "4210", "1200", "4.00", "0"}});
    // The first dialog is cancelled, the second gets a date; the third row
    // takes it without asking.
    int calls = 0;
    // Replaces only the date dialog. The count is held by reference so that the test can read it
    // after the run; the date is written only when true is returned, which is how a choice differs
    // from a cancel.
    class OncePerRun : public ScriptedTransferDialogs {
    public:
        explicit OncePerRun(int& calls, std::time_t date) : calls_(calls), date_(date) {}
        bool ChooseDate(std::time_t& date) override
        {
            if (++calls_ == 1) return false;
            date = date_;
            return true;
        }
        int& calls_;
        std::time_t date_;
    } dateDialogs(calls, chosen);
    InstallTransferDialogs(&dateDialogs);
    const TransferCounts counts = TransferImportedBookings(ids, true);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(counts.invalid, 1);
    EXPECT_EQ(counts.transferred, 3);
    EXPECT_EQ(Field(ids[0], CBuchung::INVALID), "1");
    auto date = [](int32_t id) {
        const char* text = theKorvaxApi.GetData(theGlobal.m_dbBuchungen, CBuchung::BELEGDATUM, id, 0, 0);
        // GetData may return null, and building a std::string from null is undefined, so null
        // becomes an empty text.
        return std::string(text ? text : "");
    };
    EXPECT_EQ(date(ids[1]), "07.07.2007");
    EXPECT_EQ(date(ids[2]), "07.07.2007");
    EXPECT_EQ(date(ids[3]), "08.08.2007");
}

TEST_F(TransferTest, MissingAccountsAreAskedForOnce)
{
    // The answers are used in the order of the questions: No for 8999, Yes for 8988, Yes for 8977.
    // The second row uses none, because 8999 has already been declined.
    scripted.answers = {false, true, true};
    // Plays the user in the account dialog: it adds the record to the chart valid on the booking's
    // date and returns true, or returns false for a cancel. The transfer must then find the new
    // account by its number.
    dialogs.createAccount = [](const std::string& nummer, const std::string& text, std::time_t date) {
        if (nummer != "8988") return false;   // "Abbrechen" for the other one
        KORVAX_DB konten = theGlobal.GetKontenDB(&date);
        const int32_t id = theKorvaxApi.AddRecord(konten, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        theKorvaxApi.SetData(konten, 1, text.c_str(), id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(konten, 2, nummer.c_str(), id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(konten, 4, "0", id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(konten, 5, "0", id, 0, nullptr, nullptr);
        return true;
    };
    const auto ids = Import({{"01.06.2007", "Erl\xF6s A", "1200", "8999", "10.00", "0"},
                             {"02.06.2007", "Erl\xF6s B", "1200", "8999", "20.00", "0"},
                             {"03.06.2007", "Erl\xF6s C", "1200", "8988", "30.00", "0"},
                             {"04.06.2007", "Erl\xF6s D", "1200", "8977", "40.00", "0"}});
    const TransferCounts counts = TransferImportedBookings(ids, true);
    // 8999 declined once and not asked again; 8988 created; 8977 cancelled.
    ASSERT_EQ(scripted.questions.size(), 3u);
    EXPECT_EQ(scripted.questions[0],
              "Das Konto '8999' wurde im aktuellen Kontenplan nicht gefunden, wollen Sie es manuell anlegen?");
    // 8999 is absent because the No comes before the dialog. 8977 got a Yes but its dialog was
    // cancelled, so its row ends up invalid like the two with 8999.
    EXPECT_EQ(dialogs.accountDialogs, (std::vector<std::string>{"8988", "8977"}));
    EXPECT_EQ(counts.transferred, 1);
    EXPECT_EQ(counts.invalid, 3);
    EXPECT_EQ(Field(ids[2], CBuchung::HABENKONTO_NAME), std::to_string(AccountId(8988, 2007)));
    EXPECT_EQ(Field(ids[0], CBuchung::HABENKONTO_NAME), "-1");
    // The invalid row still links the side that was found; only the missing side is -1.
    EXPECT_EQ(Field(ids[0], CBuchung::SOLLKONTO_NAME), std::to_string(AccountId(1200, 2007)));
}

TEST_F(TransferTest, DebtorAccountsAreCreatedAndFinanceAccountsGetAReceiptRange)
{
    // 10001 is not in the chart when the first row is read. It is created without a question, and
    // the second row must find that same account instead of adding another.
    const auto ids = Import({{"01.06.2007", "Rechnung 4711", "10001", "8100", "10.00", "0"},
                             {"02.06.2007", "Zahlung", "1200", "10001", "10.00", "0"}});
    EXPECT_EQ(TransferImportedBookings(ids, true).transferred, 2);
    EXPECT_GE(AccountId(10001, 2007), 0);
    EXPECT_TRUE(scripted.questions.empty());
    int32_t range = -1;
    EXPECT_EQ(theKorvaxApi.HasDataMember(theGlobal.m_dbBelegnummern, 6, "1200", 1, 0, &range, -1), 1);
    // The debtor account was used by both bookings.
    const std::time_t day = Day(1, 6, 2007);
    // Field 19 counts the uses of an account: one as Soll in the first row and one as Haben in the
    // second.
    EXPECT_EQ(Value(theGlobal.GetKontenDB(&day), 19, AccountId(10001, 2007)), "2");
}

TEST_F(TransferTest, TwoTaxedAccountsAreRefused)
{
    // The expense account 4930 and the revenue account 8400 both carry tax, so the 19 % of the row
    // could not be given to one side, and the row is refused.
    const auto ids = Import({{"01.06.2007", "Falsch", "4930", "8400", "119.00", "19"}}, "BRUTTO_BETRAG",
                            "STEUERSATZ_IN_PROZENT");
    EXPECT_EQ(TransferImportedBookings(ids, true).invalid, 1);
    EXPECT_EQ(MessageAbout("neutral"), "Ein Steuersatz mu\xDF neutral sein im 1. Buchungssatz!");
}

TEST_F(TransferTest, TheTaxQuestionIsAskedOncePerRunAndRemembered)
{
    dialogs.taxAnswer = 0;
    // 8400 has the DATEV automatic: its 19 % stays; 4930 has not: no tax.
    const auto ids = Import({{"01.06.2007", "Erl\xF6s", "1200", "8400", "119.00", ""},
                             {"02.06.2007", "Toner", "4930", "1200", "119.00", ""}});
    EXPECT_EQ(TransferImportedBookings(ids, true).transferred, 2);
    EXPECT_EQ(dialogs.taxDialogs, 1);
    EXPECT_DOUBLE_EQ(Number(ids[0], CBuchung::UST_HABEN), 19.00);
    EXPECT_DOUBLE_EQ(Number(ids[1], CBuchung::UST_SOLL), 0);
    EXPECT_DOUBLE_EQ(Number(ids[1], CBuchung::NETTO_BETRAG), 119.00);
    // A booking without tax still points to a rate record, the one for 0 %, and not to an empty
    // link.
    EXPECT_EQ(Field(ids[1], CBuchung::STEUERSATZ_NAME), std::to_string(RateRecord(0, 2007)));

    // Answer 1 gives the accounts' tax; it is preselected in the next run.
    dialogs.taxAnswer = 1;
    const auto more = Import({{"03.06.2007", "Toner", "4930", "1200", "119.00", ""}});
    TransferImportedBookings(more, true);
    // The dialog was handed the 0 of the first run as its preselection; the new answer 1 is stored
    // only afterwards.
    EXPECT_EQ(dialogs.presetTaxAnswer, 0);
    EXPECT_DOUBLE_EQ(Number(more[0], CBuchung::UST_SOLL), 19.00);
    EXPECT_EQ(TaxQuestionAnswer(), 1);

    // "Abbrechen" marks only that row; the stored answer serves the rest.
    dialogs.taxAnswer = -1;
    const auto last = Import({{"04.06.2007", "Toner", "4930", "1200", "119.00", ""},
                              {"05.06.2007", "Toner", "4930", "1200", "119.00", ""}});
    const TransferCounts counts = TransferImportedBookings(last, true);
    EXPECT_EQ(counts.invalid, 1);
    EXPECT_EQ(Field(last[0], CBuchung::INVALID), "1");
    // The cancel did not overwrite the stored 1, so the second row gets the tax of its account
    // without another choice: 119.00 gross holds 19.00.
    EXPECT_DOUBLE_EQ(Number(last[1], CBuchung::UST_SOLL), 19.00);
}

} // namespace
} // namespace zlvtest

// The UStVA figures: the period of a choice, the Kennzahl lines the bookings
// of a period give, and the value list with partner figures and 83.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/regional.h"
#include "platform/temp_files.h"
#include "report_fixture.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/ustva.h"

namespace zelvaro::reports {
namespace {

// The first number of a choice selects its kind: 0 reads the second number as a zero-based month,
// 1 reads the third as a zero-based quarter, and 2 is refused. So {0, 2, -1} is March and {1, 5,
// 3} the fourth quarter, where the 5 in the unused month field does no harm. Blanks around the
// year are dropped, but anything other than four digits is refused.
TEST(UStVAPeriod, MonthsQuartersAndRefusedChoices)
{
    struct Case {
        UStVAChoice choice;
        bool ok;
        const char *from, *to, *message;
    } cases[] = {
        {{0, 2, -1, "2024"}, true, "1.3.2024", "31.3.2024", ""},
        // February runs to "31.2." and so takes in the 29th.
        {{0, 1, -1, "2024"}, true, "1.2.2024", "31.2.2024", ""},
        {{1, -1, 0, "2024"}, true, "1.1.2024", "31.3.2024", ""},
        {{1, 5, 3, " 2006 "}, true, "1.10.2006", "31.12.2006", ""},
        {{0, -1, 2, "2024"}, false, "", "", "Ung\xFCltige Monatsauswahl!"},
        {{1, 4, -1, "2024"}, false, "", "", "Ung\xFCltige Quartalsauswahl!"},
        {{2, 0, 0, "2024"}, false, "", "", "Die Umsatzsteuervoranmeldung wird f\xFCr einen Monat oder ein Quartal abgegeben."},
        {{0, 0, -1, "24"}, false, "", "", "Bitte geben Sie das Jahr vierstellig ein, z.B. 2024."},
        {{0, 0, -1, "2024} or \\eval{X"}, false, "", "", "Bitte geben Sie das Jahr vierstellig ein, z.B. 2024."},
        {{0, 0, -1, "20a4"}, false, "", "", "Bitte geben Sie das Jahr vierstellig ein, z.B. 2024."},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that dates left by an earlier case cannot satisfy the checks
        // of the next one.
        UStVAPeriod period;
        std::string message;
        EXPECT_EQ(UStVAPeriodOf(c.choice, period, message), c.ok) << c.choice.year;
        EXPECT_EQ(message, c.message);
        // A refused choice is judged by its return value and message alone; nothing is expected of
        // the period then.
        if (!c.ok) continue;
        EXPECT_EQ(period.from, c.from);
        EXPECT_EQ(period.to, c.to);
    }
}

// Rates of 7, 16 and 19 give classes 1, 2 and 3, another positive rate gives 0, and a rate that is
// zero or negative after rounding gives -1. Rounding comes first: 6.999 counts as 7 and 19.004 as
// 19, while 0.001 becomes zero and lands in -1.
TEST(UStVARateClass, ByRoundedRate)
{
    const std::pair<double, int> cases[] = {{7, 1},    {6.999, 1}, {16, 2}, {19, 3},  {19.004, 3},
                                            {10.7, 0}, {0.001, -1}, {0, -1}, {-19, -1}};
    for (auto [rate, expected] : cases) EXPECT_EQ(UStVARateClass(rate), expected) << rate;
}

// The argument order is number, base, tax. The base goes into Betrag2 and the tax into Betrag, the
// reverse of what the field names suggest; Run reads them back in the same order.
TEASorter L(int k, Cents amount, Cents tax)
{
    TEASorter line;
    line.Nummer = k;
    line.Betrag2 = amount;
    line.Betrag = tax;
    return line;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Keys and values are parallel vectors: entry i of one belongs to entry i of the other, so code
// that adds to one must add to the other.
Pairs PairsOf(const KennzahlWerte& list)
{
    Pairs out;
    for (std::size_t i = 0; i < list.size(); ++i) out.emplace_back(list.keys[i], list.values[i]);
    return out;
}

// Bases are printed in whole euros, taxes with cents, and 83 closes the list even when there are
// no bookings. Flooring goes towards minus infinity, so -12,30 becomes -13. For 81 a base of
// 100,99 is cut to 100 and taxed at 19 %, which gives 19,00 although the line itself carries
// 19,19.
TEST(KennzahlWerte, ValueListOfLines)
{
    // Input tax lines are stored negative but printed positive, and 83 subtracts them: 190,10 from
    // the 35 line minus 95,00 from 66 leaves 95,10. The partner figure 36 is the line's own tax,
    // not 19 % of the floored 1000. With 51 and 86 the tax is recomputed: 16 % of 200 is 32,00 and
    // 7 % of 10 is 0,70, together 32,70.
    struct Case {
        const char* what;
        std::vector<TEASorter> lines;
        Pairs expected;
    } cases[] = {
        {"no bookings", {}, {{"83", "0,00"}}},
        {"bases are floored, not rounded",
         {L(41, 123499, 0), L(48, -1230, 0)},
         {{"41", "1234"}, {"48", "-13"}, {"83", "0,00"}}},
        // The tax of 81 comes from the floored base, not from the bookings.
        {"recomputed tax", {L(81, 10099, 1919)}, {{"81", "100"}, {"83", "19,00"}}},
        {"16 % and 7 % recomputed", {L(51, 20050, 3210), L(86, 1000, 71)}, {{"51", "200"}, {"86", "10"}, {"83", "32,70"}}},
        {"partner figure right behind its base",
         {L(35, 100050, 19010), L(66, -50000, -9500)},
         {{"35", "1000"}, {"36", "190,10"}, {"66", "95,00"}, {"83", "95,10"}}},
        {"refund is negative",
         {L(81, 10000, 1900), L(66, -100000, -19000)},
         {{"81", "100"}, {"66", "190,00"}, {"83", "-171,00"}}},
        {"intra-EU acquisition cancels",
         {L(61, -10000, -1900), L(89, 10000, 1900)},
         {{"61", "19,00"}, {"89", "100"}, {"83", "0,00"}}},
        {"reverse charge",
         {L(52, 10000, 1900), L(67, -10000, -1900)},
         {{"52", "100"}, {"53", "19,00"}, {"67", "19,00"}, {"83", "0,00"}}},
        // A tax line keeps its cents; a negative value keeps its sign.
        {"tax amount lines", {L(65, -1250, -1250)}, {{"65", "-12,50"}, {"83", "-12,50"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(PairsOf(BuildKennzahlWerte(c.lines)), c.expected) << c.what;
}

// Keys are matched by number, so 36 finds "036" and leaves that spelling alone: 10,05 plus 995
// cents gives 20,00. A number not yet in the list is appended. Minus one cent must read "-0,01",
// since the sign would be lost if it were taken from the whole euros.
TEST(KennzahlWerte, AddToExistingOrAppend)
{
    KennzahlWerte list;
    list.keys = {"35", "036"};
    list.values = {"100", "10,05"};
    AddKennzahlWert(list, 36, 995);
    AddKennzahlWert(list, 53, -1);
    EXPECT_EQ(PairsOf(list), (Pairs{{"35", "100"}, {"036", "20,00"}, {"53", "-0,01"}}));
}

TEST(KennzahlWerte, ValueTextsIgnoreTheRegionalSeparator)
{
    zlv::RegionalSettings english;
    english.decimalSeparator = '.';
    english.thousandSeparator = ',';
    // These settings are global and would leak into later tests, so they are reset as soon as the
    // list is built and before anything is compared.
    zlv::setRegionalSettings(&english);
    const KennzahlWerte list = BuildKennzahlWerte({L(35, 100050, 19010)});
    zlv::setRegionalSettings(nullptr);
    EXPECT_EQ(PairsOf(list), (Pairs{{"35", "1000"}, {"36", "190,10"}, {"83", "190,10"}}));
}

TEST(KennzahlWerte, TextDump)
{
    const std::string folder = zlv::makeTempFolder("zlv-ustva-");
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/UStVA.txt";
    KennzahlWerte list;
    list.keys = {"81", "83"};
    list.values = {"100", "19,00"};
    ASSERT_TRUE(WriteUStVAText(path, list));
    // Binary mode keeps the CR LF pairs as written; text mode on Windows would turn them into a
    // bare LF and hide a wrong line ending.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "81\t-->\t100\r\n83\t-->\t19,00\r\n");
    zlv::removeTree(folder);
}

// --- Lines from bookings ---------------------------------------------------------

class UStVALinesTest : public zlvtest::ReportCompanyTest {
protected:
    using Lines = std::vector<std::tuple<int, Cents, Cents>>;
    // The calculation leaves its result in the global g_EAListe, so the lines are copied out as
    // number, base and tax before another run can replace them. Variant 2 takes journal and Stapel
    // together.
    static Lines Run(const char* from, const char* to, int variant = 2)
    {
        BerechneUStVAKennzahlen(from, to, variant);
        Lines out;
        for (const TEASorter& line : g_EAListe) out.emplace_back(line.Nummer, line.Betrag2, line.Betrag);
        return out;
    }
};

TEST_F(UStVALinesTest, KennzahlLinesOfBookings)
{
    using zlvtest::TestBooking;
    // Amounts are gross cents: 11900 at 19 % splits into 10000 and 1900. Expected lines are in
    // ascending order of their number, not of booking date, so 35 precedes 51 although the 51
    // booking is older. Tax is rounded per booking and then added: the sales of 298 and 4463 give
    // 48 and 713, together 761.
    struct Case {
        const char* what;
        std::vector<TestBooking> bookings;
        const char *from, *to;
        Lines expected;
    } cases[] = {
        {"19 % in 2006 goes to 35, in 2007 to 81",
         {{"31.12.2006", 1200, 8400, 11900, 19}, {"1.1.2007", 1200, 8400, 11900, 19}},
         "1.12.2006", "31.1.2007",
         {{35, 10000, 1900}, {81, 10000, 1900}}},
        // 2500 has no Kennzahl: the rate decides.
        {"19 % without Kennzahl goes to 35 up to 2006 and to 81 from the first day of 2007",
         {{"31.12.2006", 1200, 2500, 11900, 19}, {"1.1.2007", 1200, 2500, 23800, 19}},
         "1.12.2006", "31.1.2007",
         {{35, 10000, 1900}, {81, 20000, 3800}}},
        {"16 % goes to 51 before 2007 and to 35 from 2007",
         {{"15.6.2006", 1200, 2500, 11600, 16}, {"15.6.2007", 1200, 2500, 11600, 16}},
         "1.1.2006", "31.12.2007",
         {{35, 10000, 1600}, {51, 10000, 1600}}},
        {"an 81 account booked in 2006 is rate-determined", {{"15.6.2006", 1200, 8400, 11600, 16}},
         "1.6.2006", "30.6.2006", {{51, 10000, 1600}}},
        {"36 gets the per-booking rounded taxes of one 35 line",
         {{"2.12.2006", 1200, 8400, 6, 19}, {"3.12.2006", 1200, 8400, 6, 19}},
         "1.12.2006", "31.12.2006",
         {{35, 10, 2}}},
        {"an expense at 19 % is input tax 66",
         {{"10.3.2024", 4930, 1200, 11900, 19, true}},
         "1.3.2024", "31.3.2024",
         {{66, -10000, -1900}}},
        {"intra-EU acquisition: 89 and its input tax 61",
         {{"10.3.2024", 3425, 1200, 10000, 0}},
         "1.3.2024", "31.3.2024",
         {{61, -10000, -1900}, {89, 10000, 1900}}},
        {"reverse charge: 52 and its input tax 67",
         {{"10.3.2024", 3125, 1200, 10000, 0}},
         "1.3.2024", "31.3.2024",
         {{52, 10000, 1900}, {67, -10000, -1900}}},
        // Half a cent goes away from zero, the same in the booking and in
        // its figures: 37,50 acquired within the EU gives 7,13 like a 37,50
        // sale, a 2,50 sale 0,48.
        {"ties of an intra-EU acquisition", {{"10.3.2024", 3425, 1200, 3750, 0}}, "1.3.2024", "31.3.2024",
         {{61, -3750, -713}, {89, 3750, 713}}},
        {"ties of a sale", {{"10.3.2024", 1200, 8400, 298, 19}, {"11.3.2024", 1200, 8400, 4463, 19}},
         "1.3.2024", "31.3.2024", {{81, 4000, 761}}},
        {"no rate, no Kennzahl: nothing", {{"10.3.2024", 1200, 1000, 5000, 0}}, "1.3.2024", "31.3.2024", {}},
        {"February takes in the 29th, not March",
         {{"29.2.2024", 1200, 8400, 11900, 19}, {"1.3.2024", 1200, 8400, 23800, 19}},
         "1.2.2024", "31.2.2024",
         {{81, 10000, 1900}}},
        {"a quarter, without cancelled bookings",
         {{"5.1.2024", 1200, 8400, 11900, 19}, {"31.3.2024", 1200, 8400, 11900, 19},
          {"1.4.2024", 1200, 8400, 11900, 19}, {"6.1.2024", 1200, 8400, 11900, 19, false, "", "", false, true}},
         "1.1.2024", "31.3.2024",
         {{81, 20000, 3800}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied first so that the delete loop at the end handles the bookings of this case and
        // no earlier ids.
        written.clear();
        for (const TestBooking& b : c.bookings) Write(b);
        EXPECT_EQ(Run(c.from, c.to), c.expected);
        // The cases share one company and many of them use March 2024, so bookings left behind
        // would be added to the figures of the next case.
        for (const auto& w : written) theKorvaxApi.DeleteRecord(theGlobal.m_dbBuchungen, w.id, 0, 0, nullptr, 0);
    }
}

// Variant 0 counts the journal, 1 the Stapel and 2 both, so the last run must give the sum of the
// first two: 10000 plus 20000 is 30000.
TEST_F(UStVALinesTest, VariantsSelectJournalOrStapel)
{
    Write({"10.3.2024", 1200, 8400, 11900, 19});
    Write({"11.3.2024", 1200, 8400, 23800, 19, false, "", "", true});
    EXPECT_EQ(Run("1.3.2024", "31.3.2024", 0), (Lines{{81, 10000, 1900}}));
    EXPECT_EQ(Run("1.3.2024", "31.3.2024", 1), (Lines{{81, 20000, 3800}}));
    EXPECT_EQ(Run("1.3.2024", "31.3.2024", 2), (Lines{{81, 30000, 5700}}));
    // Works on what the last Run left in g_EAListe, so the variant 2 call has to stay directly
    // before it.
    const KennzahlWerte list = BuildKennzahlWerte(g_EAListe);
    EXPECT_EQ(list.keys, (std::vector<std::string>{"81", "83"}));
    EXPECT_EQ(list.values, (std::vector<std::string>{"300", "57,00"}));
}

} // namespace
} // namespace zelvaro::reports

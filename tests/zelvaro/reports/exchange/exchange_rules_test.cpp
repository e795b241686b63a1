// The plain rules of the booking exchange: column links, amount texts, the
// DATEV tax keys both ways and the amounts of an imported booking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelvaro/reports/exchange/exchange_rules.h"

using namespace zelvaro::exchange;

namespace {

// The order matters: it is the order in which the cases below expect missing fields to be
// reported.
const std::string kRequired[] = {"BELEGDATUM", "BUCHUNGSTEXT", "SOLLKONTO_NUMMER", "HABENKONTO_NUMMER"};

// Lets a case state only what it adds to the required fields. With({}) therefore passes the
// required check and stops at the first group rule.
std::vector<std::string> With(std::vector<std::string> extra)
{
    std::vector<std::string> linked(std::begin(kRequired), std::end(kRequired));
    linked.insert(linked.end(), extra.begin(), extra.end());
    return linked;
}

// Checks the order of the rules as well as their texts, by breaking several at once. A list with
// only BELEGDATUM and SOLLKONTO_NUMMER also lacks the Haben account, the tax group and the amount
// group, yet the answer must name Buchungstext. The lower-case names in one accepted case show
// that field names match without regard to case.
TEST(ImportLinks, TableOfCases)
{
    // The \x escapes are single bytes of the program's 8-bit text and are compared as such. A hex
    // escape takes in every hex digit that follows it, so a text with a letter from a to f
    // directly behind one has to be split into two literals.
    const std::string split = "Die Datenfelder 'Splitbuchungs-ID', Splitbuchung und 'ID' m\xFCssen entweder alle "
                              "oder gar nicht nicht mit einem Importfeld verkn\xFCpft werden!";
    const std::string taxGroup =
        "Eines der Datenfelder 'Steuersatz (%)' oder 'Steuerschl\xFCssel' mu\xDF mit einem Importfeld verkn\xFCpft werden!";
    const std::string amountGroup =
        "Eines der Datenfelder 'Bruttobetrag' oder 'Nettobetrag' mu\xDF mit einem Importfeld verkn\xFCpft werden!";
    // Takes the caption shown to the user, not the field name: SOLLKONTO_NUMMER is reported as
    // 'Soll-Konto-Nummer'.
    auto missing = [](const char* caption) {
        return std::string("Das Datenfeld '") + caption + "' mu\xDF mit einem Importfeld verkn\xFCpft werden!";
    };
    struct Case {
        std::vector<std::string> linked;
        std::string refusal;
    } cases[] = {
        // Accepted: the required four, one of each group; the split trio complete.
        {With({"STEUERSCHL\xDCSSEL", "NETTO_BETRAG"}), ""},
        {With({"STEUERSATZ_IN_PROZENT", "BRUTTO_BETRAG"}), ""},
        {With({"steuersatz_in_prozent", "brutto_betrag", "SPLITBUCHUNGS_ID", "IST_SPLIT", "ID"}), ""},
        // The split trio: one or two linked refuses, before any other rule.
        {With({"STEUERSCHL\xDCSSEL", "NETTO_BETRAG", "SPLITBUCHUNGS_ID"}), split},
        {With({"STEUERSCHL\xDCSSEL", "NETTO_BETRAG", "IST_SPLIT", "ID"}), split},
        {{"BUCHUNGSTEXT", "SOLLKONTO_NUMMER", "HABENKONTO_NUMMER", "ID"}, split},
        // Required fields in their order.
        {{"BUCHUNGSTEXT", "SOLLKONTO_NUMMER", "HABENKONTO_NUMMER", "STEUERSCHL\xDCSSEL", "NETTO_BETRAG"},
         missing("Belegdatum")},
        {{"BELEGDATUM", "SOLLKONTO_NUMMER"}, missing("Buchungstext")},
        {{"BELEGDATUM", "BUCHUNGSTEXT", "HABENKONTO_NUMMER"}, missing("Soll-Konto-Nummer")},
        {{"BELEGDATUM", "BUCHUNGSTEXT", "SOLLKONTO_NUMMER"}, missing("Haben-Konto-Nummer")},
        // Then the tax group, then the amount group.
        {With({"BRUTTO_BETRAG"}), taxGroup},
        {With({}), taxGroup},
        {With({"STEUERSCHL\xDCSSEL"}), amountGroup},
    };
    for (const Case& c : cases) {
        std::string names;
        for (const std::string& n : c.linked) names += n + " ";
        EXPECT_EQ(ImportLinkRefusal(c.linked), c.refusal) << names;
    }
}

// Samples a few positions, so inserting or moving a column before them fails here. The exported
// Soll number comes from the SICHERUNG field but keeps the plain caption.
TEST(ImportLinks, ColumnsAreTheFieldsOfTheBookingsTable)
{
    EXPECT_STREQ(ImportColumns()[8].field, "STEUERSCHL\xDCSSEL");
    EXPECT_STREQ(ImportColumns()[13].caption, "ID");
    EXPECT_STREQ(ExportColumns()[6].field, "SOLLKONTO_NUMMER_SICHERUNG");
    EXPECT_STREQ(ExportColumns()[6].caption, "Soll-Konto-Nummer");
    EXPECT_STREQ(ExportColumns()[12].field, "SPLITBUCHUNGS_ID");
}

// The texts are tried in order and those that read either way are passed over. 119.00 has two
// digits behind its point, which cannot be a group of three, so it settles on Point although a
// comma amount follows. With 1.234, an empty text and 12,5 it is the last that decides. If nothing
// decides, the mark that is present counts as the decimal mark, and texts without marks give
// Point.
TEST(AmountTexts, OneRuleForTheWholeFile)
{
    struct Case {
        std::vector<std::string> texts;
        DecimalMark mark;
    } cases[] = {
        {{"1.234,56"}, DecimalMark::Comma},
        {{"1,234.56"}, DecimalMark::Point},
        {{"119.00", "1.234,56"}, DecimalMark::Point},   // the first text that can be read one way decides
        {{"1.234", "", "12,5"}, DecimalMark::Comma},     // 1.234 reads either way
        {{"1.234.567"}, DecimalMark::Comma},            // a repeated mark groups
        {{"1,234,567"}, DecimalMark::Point},
        {{"1.234"}, DecimalMark::Point},                // only ambiguous texts: taken as they stand
        {{"1,234"}, DecimalMark::Comma},
        {{"100", ""}, DecimalMark::Point},
        {{}, DecimalMark::Point},
    };
    for (const Case& c : cases) {
        std::string all;
        for (const std::string& t : c.texts) all += "[" + t + "]";
        EXPECT_EQ(ChooseDecimalMark(c.texts), c.mark) << all;
    }
}

// The mark chosen for the file decides the meaning: 1.234 becomes 1234 under Comma, where the
// point groups, but stays 1.234 under Point. Groups must be complete, so 1234.567,8 is refused for
// its four leading digits and 1.23,4 for its group of two. Blank text is accepted and gives an
// empty result, which callers have to tell apart from a refusal by the return value. The
// sixteen-digit number shows that length is limited too.
TEST(AmountTexts, NormalisedOrRefusedNeverReinterpreted)
{
    struct Case {
        const char* text;
        DecimalMark mark;
        bool fits;
        const char* out;
    } cases[] = {
        {"1.234,56", DecimalMark::Comma, true, "1234.56"},
        {" 1.234 ", DecimalMark::Comma, true, "1234"},
        {"1.234", DecimalMark::Point, true, "1.234"},
        {"1,234.56", DecimalMark::Point, true, "1234.56"},
        {"-12,5", DecimalMark::Comma, true, "-12.5"},
        {"+7", DecimalMark::Point, true, "7"},
        {",5", DecimalMark::Comma, true, "0.5"},
        {"", DecimalMark::Comma, true, ""},
        {"   ", DecimalMark::Point, true, ""},
        {"1.234.567,89", DecimalMark::Comma, true, "1234567.89"},
        // Refused: the other file's form, broken groups, letters, two marks.
        {"1,234.56", DecimalMark::Comma, false, nullptr},
        {"12.5", DecimalMark::Comma, false, nullptr},
        {"1.23,4", DecimalMark::Comma, false, nullptr},
        {"1234.567,8", DecimalMark::Comma, false, nullptr},
        {"12,5,0", DecimalMark::Comma, false, nullptr},
        {"12,", DecimalMark::Comma, false, nullptr},
        {"EUR 12", DecimalMark::Comma, false, nullptr},
        {"12 EUR", DecimalMark::Point, false, nullptr},
        {"-", DecimalMark::Point, false, nullptr},
        {"1234567890123456", DecimalMark::Point, false, nullptr},
    };
    for (const Case& c : cases) {
        // A marker that no amount can produce: it shows that a refusal leaves the caller's text as
        // it was.
        std::string out = "untouched";
        EXPECT_EQ(NormaliseAmountText(c.text, c.mark, out), c.fits) << c.text;
        EXPECT_EQ(out, c.fits ? c.out : "untouched") << c.text;
    }
}

// The arguments are key, type of the Haben account, type of the Soll account and year. The rate
// lands on the side whose type suits the key: key 9 with an expense account in Soll gives 19 there
// in 2007, and with one in Haben it gives 16 there in 2006. When both sides are income, as in 3,
// E, E, Haben is taxed. Key 19 applies with both rates 0, which differs from a key that does not
// apply, such as 5.
TEST(TaxKeys, ImportTable)
{
    const int E = kTypeEinnahmen, A = kTypeAusgaben, N = 2;
    struct Case {
        int key, haben, soll, year;
        bool applies;
        double habenRate, sollRate;
    } cases[] = {
        {2, E, N, 2007, true, 7, 0},   {2, N, E, 2007, true, 0, 7},   {2, A, A, 2007, false, 0, 0},
        {3, E, N, 2006, true, 16, 0},  {3, E, N, 2007, true, 19, 0},  {13, N, E, 2006, true, 0, 16},
        {13, N, E, 2007, true, 0, 19}, {3, E, E, 2007, true, 19, 0},  {8, A, N, 2007, true, 7, 0},
        {8, N, A, 2006, true, 0, 7},   {9, A, N, 2006, true, 16, 0},  {9, N, A, 2007, true, 0, 19},
        {9, E, N, 2007, false, 0, 0},  {19, E, A, 2007, true, 0, 0},  {93, A, N, 2007, true, 50, 0},
        {93, N, A, 2007, true, 0, 50}, {93, E, N, 2007, false, 0, 0}, {5, E, A, 2007, false, 0, 0},
        {0, E, A, 2007, false, 0, 0},
        // Neither income nor expense on either side (neutral, assets): output
        // tax keys tax the Haben side, input tax keys the Soll side.
        {2, N, N, 2024, true, 7, 0},   {3, N, 3, 2006, true, 16, 0},  {8, N, N, 2024, true, 0, 7},
        {9, 3, N, 2024, true, 0, 19},  {93, N, N, 2024, true, 0, 50}, {5, N, N, 2024, false, 0, 0},
    };
    for (const Case& c : cases) {
        const KeyRates r = RatesOfTaxKey(c.key, c.haben, c.soll, c.year);
        EXPECT_EQ(r.applies, c.applies) << c.key << " " << c.haben << " " << c.soll << " " << c.year;
        // Checked for keys that do not apply too: both rates must then be 0.
        EXPECT_EQ(r.haben, c.habenRate) << c.key << " " << c.year;
        EXPECT_EQ(r.soll, c.sollRate) << c.key << " " << c.year;
    }
}

// Income in Haben gives 3 or 2, expense in Soll gives 9 or 8, for the full and the reduced rate.
// The 16 % case gives the same key as 19 %, so the key alone does not carry the rate. Rates
// without a key, such as 17 or 50, and a booking between two neutral accounts give "0", as the
// automatic does.
TEST(TaxKeys, ExportKeys)
{
    const int E = kTypeEinnahmen, A = kTypeAusgaben, N = 2;
    struct Case {
        bool automatic;
        int rate, haben, soll;
        long habenNumber, sollNumber;
        const char* key;
    } cases[] = {
        {false, 19, E, N, 8400, 1200, "3"},  // bank and revenue
        {false, 19, N, A, 1200, 4930, "9"},  // expense
        {false, 7, E, N, 8300, 1200, "2"},   {false, 7, N, A, 1200, 3300, "8"},
        {false, 16, E, N, 8400, 1200, "3"},
        {false, 19, E, N, 8400, 420, "9"},   // a number below 1000 wins over the revenue test
        {true, 19, E, N, 8400, 1200, "0"},   // DATEV automatic
        {false, 0, E, N, 8400, 1200, "0"},   {false, 50, A, N, 4930, 1200, "0"},
        {false, 17, E, N, 8400, 1200, "0"},  {false, 19, N, N, 1200, 1000, "0"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ExportTaxKey(c.automatic, c.rate, c.haben, c.soll, c.habenNumber, c.sollNumber), c.key)
            << c.rate << " " << c.habenNumber << " " << c.sollNumber;
}

// The taxed side carries the net amount and the other side the gross; side is 0 for Haben, 1 for
// Soll and -1 for no tax. A gross 10.00 at 19 % in Soll gives 10.00 / 1.19 = 8.403, rounded to
// 8.40, and leaves 1.60 tax. A net 100.00 at 7 % in Soll gives 107.00 gross, so habenNetto is
// 107.00 and sollNetto 100.00. Negative amounts keep their sign throughout.
TEST(BookingAmounts, GrossAndNetInput)
{
    struct Case {
        double amount;
        bool gross;
        double habenRate, sollRate;
        double brutto, netto, ustHaben, ustSoll, habenNetto, sollNetto;
        int side;
    } cases[] = {
        {116.00, true, 16, 0, 116.00, 100.00, 16.00, 0, 100.00, 116.00, 0},
        {119.00, true, 19, 0, 119.00, 100.00, 19.00, 0, 100.00, 119.00, 0},
        {100.00, false, 19, 0, 119.00, 100.00, 19.00, 0, 100.00, 119.00, 0},
        {100.00, false, 0, 7, 107.00, 100.00, 0, 7.00, 107.00, 100.00, 1},
        {10.00, true, 0, 19, 10.00, 8.40, 0, 1.60, 10.00, 8.40, 1},
        {0.05, false, 19, 0, 0.06, 0.05, 0.01, 0, 0.05, 0.06, 0},     // 0.0095 rounds up to a cent
        {-119.00, true, 19, 0, -119.00, -100.00, -19.00, 0, -100.00, -119.00, 0},
        {55.55, true, 0, 0, 55.55, 55.55, 0, 0, 55.55, 55.55, -1},
        {55.55, false, 0, 0, 55.55, 55.55, 0, 0, 55.55, 55.55, -1},
        {50.00, false, 0.001, 0, 50.00, 50.00, 0, 0, 50.00, 50.00, -1}, // a rate that rounds to 0 is none
    };
    for (const Case& c : cases) {
        const BookingAmounts a = ComputeBookingAmounts(c.amount, c.gross, c.habenRate, c.sollRate);
        // The comparison allows only a few units in the last binary place, far less than a cent,
        // so an amount left unrounded would fail.
        EXPECT_DOUBLE_EQ(a.brutto, c.brutto) << c.amount;
        EXPECT_DOUBLE_EQ(a.netto, c.netto) << c.amount;
        EXPECT_DOUBLE_EQ(a.ustHaben, c.ustHaben) << c.amount;
        EXPECT_DOUBLE_EQ(a.ustSoll, c.ustSoll) << c.amount;
        EXPECT_DOUBLE_EQ(a.habenNetto, c.habenNetto) << c.amount;
        EXPECT_DOUBLE_EQ(a.sollNetto, c.sollNetto) << c.amount;
        EXPECT_EQ(a.taxSide, c.side) << c.amount;
    }
}

} // namespace

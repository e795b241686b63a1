// The DATEV files byte for byte: the booking record, the header record, the
// block rule with its padding, EV01 and the tax-key rules.
#include <gtest/gtest.h>

#include <string>

#include "zelvaro/reports/exchange/datev_format.h"

using namespace zelvaro::exchange;

namespace {

DatevHeader SampleHeader()
{
    DatevHeader header;
    header.carrier = 7;
    header.abbreviation = "MM";
    header.adviser = 1234567;
    header.adviserName = "Steuerberater";
    header.client = 42;
    header.accounting = 3;
    header.start = {1, 1, 2024};
    header.end = {31, 12, 2024};
    return header;
}

std::string Blanks(size_t n) { return std::string(n, ' '); }

} // namespace

TEST(DatevFormat, WorkedBookingRecordByteForByte)
{
    DatevRecord record;
    record.grossCents = 11900;
    record.taxKey = "3";
    record.haben = 8400;
    record.soll = 1200;
    record.receipt = "RE-12/\xE4";
    record.text = "Miete M\xE4rz";
    record.day = 5;
    record.month = 3;
    EXPECT_EQ(DatevRecordBytes(record), "+11900l3a8400\xBDRE-12/ae\x1C" "d0503e1200\x1EMiete Maerz\x1C\xB3" "EUR\x1Cy");

    // A negative amount keeps its sides as a general reversal ("2" in front
    // of the key, "20" without one); a receipt that cleans to "0" and no
    // text are left out.
    DatevRecord credit;
    credit.grossCents = -505;
    credit.haben = 1200;
    credit.soll = 4930;
    credit.receipt = "#0#";
    credit.text = "\xA7!";
    credit.day = 31;
    credit.month = 12;
    EXPECT_EQ(DatevRecordBytes(credit), "+505l20a1200d3112e4930\xB3" "EUR\x1Cy");
    credit.taxKey = "9";
    EXPECT_EQ(DatevRecordBytes(credit), "+505l29a1200d3112e4930\xB3" "EUR\x1Cy");

    // Receipts are cut to 12, texts to 30 characters after cleaning.
    DatevRecord longOne;
    longOne.receipt = "\xDF\xDF\xDF\xDF\xDF\xDF\xDF";          // 14 after cleaning
    longOne.text = std::string(40, 'x');
    const std::string bytes = DatevRecordBytes(longOne);
    EXPECT_NE(bytes.find("\xBDssssssssssss\x1C"), std::string::npos);
    EXPECT_NE(bytes.find("\x1E" + std::string(30, 'x') + "\x1C"), std::string::npos);
}

TEST(DatevFormat, TextCleaning)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"\xF6\xE4\xFC\xC4\xD6\xDC\xDF", "oeaeueAeOeUess"},
        {"a.b,c;d:e_f(g)", "abcdefg"},
        {"$ % & * + - /", "$ % & * + - /"},
        {"Caf\xE9 \x80 5\xB0", "Caf  5"},
        {"\x1C\x1E\xBD\xB3\xFFy9", "y9"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DatevCleanText(c.in), c.out) << c.in;
}

TEST(DatevFormat, TotalAndEndMark)
{
    EXPECT_EQ(DatevTotalBytes(23800), "x23800yz");
    EXPECT_EQ(DatevTotalBytes(0), "x0yz");
    EXPECT_EQ(DatevTotalBytes(-1), "w1yz");
}

TEST(DatevFormat, HeaderRecordByteForByte)
{
    const std::string expected = std::string("\x1D\x18" "1") + "7  " + "11" + "MM" + "1234567" + "00042" + "0003" + "24" +
                                 "010124" + "311224" + "001" + Blanks(36) + "y" + "\xB5" + "1,4,4,-ZLV" + "\x1C" + "y";
    ASSERT_EQ(expected.size(), kDatevHeaderSize);
    EXPECT_EQ(DatevHeaderRecord(SampleHeader()), expected);

    // A short abbreviation is padded, a long one cut; the carrier is limited
    // to 0..999 and left-aligned.
    DatevHeader header = SampleHeader();
    header.abbreviation = "X";
    header.carrier = 1234;
    std::string record = DatevHeaderRecord(header);
    ASSERT_EQ(record.size(), kDatevHeaderSize);
    EXPECT_EQ(record.substr(3, 7), "99911X ");
    header.abbreviation = "ABC";
    header.carrier = -4;
    record = DatevHeaderRecord(header);
    EXPECT_EQ(record.substr(3, 7), "0  11AB");
}

TEST(DatevFormat, AdministrationFileByteForByte)
{
    const std::string expected = std::string("7  ") + Blanks(3) + "1234567" + "Steuerber" + " " + "00001" + "00001" +
                                 Blanks(95) + "V" + "00001" + "11" + "MM" + "1234567" + "00042" + "0003" + "24" +
                                 "0000" + "010124" + "311224" + "001" + Blanks(4) + "00002" + "001" + " " + "1" +
                                 "1,4,4,-ZLV    " + Blanks(53);
    ASSERT_EQ(expected.size(), kDatevAdministrationSize);
    EXPECT_EQ(DatevAdministrationFile(SampleHeader(), 2), expected);

    DatevHeader header = SampleHeader();
    header.carrier = 1234;
    header.adviserName = "Kurz";
    const std::string file = DatevAdministrationFile(header, 99999);
    ASSERT_EQ(file.size(), kDatevAdministrationSize);
    EXPECT_EQ(file.substr(0, 22), "999   1234567Kurz     ");
    EXPECT_EQ(file.substr(128 + 51, 5), "99999");
}

TEST(DatevFormat, NumbersThatDoNotFitAreRefused)
{
    EXPECT_EQ(DatevHeaderProblem(SampleHeader()), "");
    const struct {
        void (*change)(DatevHeader&);
        const char* problem;
    } cases[] = {
        {[](DatevHeader& h) { h.adviser = 10000000; }, "Beraternummer"},
        {[](DatevHeader& h) { h.adviser = -1; }, "Beraternummer"},
        {[](DatevHeader& h) { h.client = 100000; }, "Mandantennummer"},
        {[](DatevHeader& h) { h.client = -7; }, "Mandantennummer"},
        {[](DatevHeader& h) { h.accounting = 10000; }, "Abrechnungsnummer"},
        {[](DatevHeader& h) { h.start.year = 1999; }, "Zeitraum"},
        {[](DatevHeader& h) { h.end.year = 2100; }, "Zeitraum"},
        {[](DatevHeader& h) { h.end = {1, 1, h.start.year + 1}; }, "innerhalb eines Kalenderjahres"},
    };
    for (const auto& c : cases) {
        DatevHeader header = SampleHeader();
        c.change(header);
        EXPECT_NE(DatevHeaderProblem(header).find(c.problem), std::string::npos) << c.problem;
    }
    // The edges still fit and keep the layout.
    DatevHeader edge = SampleHeader();
    edge.adviser = 9999999;
    edge.client = 99999;
    edge.accounting = 9999;
    edge.start = {1, 1, 2000};
    edge.end = {31, 12, 2000};
    EXPECT_EQ(DatevHeaderProblem(edge), "");
    EXPECT_EQ(DatevHeaderRecord(edge).size(), kDatevHeaderSize);
    EXPECT_EQ(DatevHeaderRecord(edge).substr(10, 30), "9999999999999999" "00" "010100" "311200");
    EXPECT_EQ(DatevAdministrationFile(edge, 1).size(), kDatevAdministrationSize);
    edge.start = {1, 1, 2099};
    edge.end = {31, 12, 2099};
    EXPECT_EQ(DatevHeaderProblem(edge), "");
    EXPECT_EQ(DatevHeaderRecord(edge).substr(26, 14), "99" "010199" "311299");
}

TEST(DatevFormat, BlockRule)
{
    const std::string header(kDatevHeaderSize, 'H');
    const std::string record(40, 'R');
    DatevDataWriter writer(header);
    for (int i = 0; i < 4; ++i) writer.Append(record);
    const std::string& file = writer.Finish();
    ASSERT_EQ(file.size(), 512u);
    // Three records fill the first block up to 213 bytes; the fourth would
    // reach 253, so 43 zero bytes end the block and it starts the second.
    EXPECT_EQ(file.substr(0, 213), header + record + record + record);
    EXPECT_EQ(file.substr(213, 43), std::string(43, '\0'));
    EXPECT_EQ(file.substr(256, 40), record);
    EXPECT_EQ(file.substr(296), std::string(216, '\0'));
    EXPECT_EQ(writer.Blocks(), 2);

    // A record that ends exactly at 250 bytes stays in its block; one more
    // byte would pass the limit.
    DatevDataWriter exact(header);
    exact.Append(std::string(157, 'R'));
    exact.Append("y");
    const std::string& second = exact.Finish();
    EXPECT_EQ(second.substr(93, 157), std::string(157, 'R'));
    EXPECT_EQ(second.substr(250, 6), std::string(6, '\0'));
    EXPECT_EQ(second.substr(256, 1), "y");
}

TEST(DatevFormat, PaddingAddsAZeroBlockWhenAligned)
{
    DatevDataWriter aligned(std::string(kDatevBlockSize, 'H'));
    EXPECT_EQ(aligned.Finish(), std::string(kDatevBlockSize, 'H') + std::string(kDatevBlockSize, '\0'));
    EXPECT_EQ(aligned.Blocks(), 2);

    DatevDataWriter small(std::string(kDatevHeaderSize, 'H'));
    small.Append("+1a1d0101e2\xB3" "EUR\x1Cyx1yz");
    const std::string& file = small.Finish();
    ASSERT_EQ(file.size(), kDatevBlockSize);
    EXPECT_EQ(file.back(), '\0');
    // Finishing twice pads once.
    EXPECT_EQ(small.Finish().size(), kDatevBlockSize);
}

TEST(DatevFormat, TaxKeyRules)
{
    const struct {
        long percent;
        int type;
        long haben, soll;
        bool automatic;
        const char* key;
    } cases[] = {
        {19, 0, 8400, 1200, false, "3"},
        {19, 1, 1200, 4930, false, "9"},
        {16, 0, 8400, 1200, false, "3"},
        {16, 1, 1200, 4930, false, "9"},
        {7, 0, 8300, 1200, false, "2"},
        {7, 1, 1200, 3300, false, "8"},
        // A number below 1000 on either side wins over the income rule.
        {7, 0, 8300, 400, false, "8"},
        {19, 0, 999, 1200, false, "9"},
        {19, 0, 8400, 1000, false, "3"},
        // Neither income nor expense: only a small number gives a key.
        {19, 2, 1200, 1800, false, ""},
        {7, 2, 1200, 500, false, "8"},
        // The automatic flag suppresses every key.
        {19, 0, 8400, 1200, true, ""},
        {7, 1, 1200, 400, true, ""},
        // Other rates have no key.
        {0, 0, 8400, 1200, false, ""},
        {5, 0, 8400, 1200, false, ""},
        {20, 1, 1200, 4930, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DatevTaxKey(c.percent, c.type, c.haben, c.soll, c.automatic), c.key)
            << c.percent << " " << c.type << " " << c.haben << " " << c.soll;

    EXPECT_EQ(DatevBookingType("0", "1", 0, 0), 0);
    EXPECT_EQ(DatevBookingType("1", "0", 0, 0), 1);
    EXPECT_EQ(DatevBookingType("2", "1", 0, 0), 1);
    EXPECT_EQ(DatevBookingType("", "0", 0, 0), 0);
    EXPECT_EQ(DatevBookingType("3", "2", 0, 0), 2);
    EXPECT_EQ(DatevBookingType("", "", 0, 0), 2);
    // Between two neutral accounts the VAT's side decides, whatever its sign.
    EXPECT_EQ(DatevBookingType("2", "2", 621, 0), 0);
    EXPECT_EQ(DatevBookingType("2", "2", 0, 700), 1);
    EXPECT_EQ(DatevBookingType("2", "2", -190, 0), 0);
    EXPECT_EQ(DatevBookingType("3", "2", 0, -70), 1);
    EXPECT_EQ(DatevBookingType("2", "0", 0, 700), 0);
}

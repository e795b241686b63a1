// The statement reader and converter on files the tests write: the five bank
// layouts, the separator matrix, quoted fields, German amounts only, line
// ends, the block and info text rules and every refusal.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "platform/temp_files.h"
#include "zelvaro/base/booking_text.h"
#include "zelvaro/bookings/statements/statement_file.h"

namespace {

using namespace zelvaro::statements;

// Runs the statement reader and converter on small bank exports written to a temporary folder. A
// test passes raw bytes to Convert, which writes them to disk, reads them back as a StatementFile
// and turns that into booking lines for one bank layout; tests of the reader alone stop at Read.
// The splitting of a line, the amount parser and the column lookup are also called directly where
// a whole file would hide the detail. googletest builds a new fixture for each test, so the folder
// is the only shared state and lasts for one test.
class StatementFileTest : public testing::Test {
protected:
    // File names are appended to this path without a separator, so it has to end in one for the
    // files to land inside the folder that TearDown removes.
    void SetUp() override { folder = zlv::makeTempFolder("zlv-kontoauszug-"); }
    void TearDown() override { zlv::removeTree(folder); }

    // A repeated name overwrites the earlier file, so several Read or Convert calls in one test
    // reuse auszug.csv. Pass a name of your own when two files must exist side by side.
    std::string Write(const std::string& bytes, const std::string& name = "auszug.csv")
    {
        const std::string path = folder + name;
        // Binary mode keeps "\n" and "\r\n" exactly as the test spelled them. The unnamed stream
        // closes at the end of this statement, so the bytes are on disk before the path is
        // returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    StatementFile Read(const std::string& bytes) { return ReadStatementFile(Write(bytes)); }
    StatementConversion Convert(const std::string& bytes, int bank) { return ConvertStatement(Read(bytes), bank); }

    std::string folder;
};

// The sign of an amount moves into income: "-1.200,00" is expected as amount "1200.00" with income
// false. Dates are expected with two-digit day and month and a four-digit year, and umlauts as
// Windows-1252 bytes.
struct Expected {
    const char* date;
    const char* amount;
    bool income;
    const char* text;
    const char* payee;
};

// Each data row of file needs its entry in lines, in file order, because the test accepts no
// skipped rows.
struct LayoutCase {
    int bank;
    const char* file;
    std::vector<Expected> lines;
};

// Four layouts fit into one table; Dresdner Bank, with 41 columns, has a test of its own below.
TEST_F(StatementFileTest, EachLayoutGivesItsLines)
{
    // Postbank's payee is the other party: the income of 300,00 takes "Kunde AG" from the sender
    // column, the expense of 45,10 takes "Stadtwerke" from the recipient column. Starmoney's
    // "1.3.07" is filled up to "01.03.2007", while "120" gets no decimals added. Purpose fields
    // are trimmed and joined with one blank, and an empty one adds none. In the Sparkasse rows,
    // two name fields give the payee "Müller GmbH", but the expense with just "Shell" puts that
    // name in front of the text and leaves the payee empty.
    const LayoutCase cases[] = {
        {DeutscheBank,
         "Buchungstag;Verwendungszweck;Soll;Haben;Waehrung;Wert\n"
         "02.01.2007;  Miete Januar  ;-1.200,00;;EUR;02.01.2007\n"
         "03.01.2007;Honorar Meier;;2.500,50;EUR;03.01.2007\n",
         {{"02.01.2007", "1200.00", false, "Miete Januar", ""},
          {"03.01.2007", "2500.50", true, "Honorar Meier", ""}}},
        {Postbank,
         "Datum\tBuchungshinweis\tAuftraggeber\tEmpf\xE4nger\tBetrag Euro\tSaldo Euro\tArt\tWertstellung\n"
         "05.02.2007\tGutschrift\tKunde AG\tIch\t300,00\t1.300,00\tGS\t05.02.2007\n"
         "06.02.2007\tLastschrift\tIch\tStadtwerke\t-45,10\t1.254,90\tLS\t06.02.2007\n",
         {{"05.02.2007", "300.00", true, "Gutschrift", "Kunde AG"},
          {"06.02.2007", "45.10", false, "Lastschrift", "Stadtwerke"}}},
        {Starmoney,
         "BuchDatum;AgName1;Betrag;VWZ1;VWZ2;Notiz\n"
         "1.3.07;Telekom;-39,95;Rechnung;  0815 ;x\n"
         "2.3.07;Huber;120;Auftrag;;y\n",
         {{"01.03.2007", "39.95", false, "Rechnung 0815", "Telekom"},
          {"02.03.2007", "120", true, "Auftrag", "Huber"}}},
        {Sparkasse,
         "Buchungsdatum;Empf\xE4ngername1;Empf\xE4ngername2;Betrag;Verwendungszweck 1;Verwendungszweck 2;"
         "Verwendungszweck 3;Verwendungszweck 4;Verwendungszweck 5;Verwendungszweck 6;Verwendungszweck 7;Valuta;"
         "W\xE4hrung;Primanota;BLZ Empf\xE4nger;Kontonummer Empf\xE4nger\n"
         "10.04.2007;M\xFCller;GmbH;1.000,00;RE 17;Dank;;;;;;10.04.2007;EUR;1;100;200\n"
         "11.04.2007;Shell;;-50,00;Tanken;;;;;;;11.04.2007;EUR;1;100;200\n",
         {{"10.04.2007", "1000.00", true, "RE 17 Dank", "M\xFCller GmbH"},
          {"11.04.2007", "50.00", false, "Shell Tanken", ""}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(BankName(c.bank));
        const StatementConversion out = Convert(c.file, c.bank);
        ASSERT_TRUE(out.ok);
        EXPECT_TRUE(out.skipped.empty());
        // Has to stop the test on a mismatch, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(out.lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(out.lines[i].m_DatumText, c.lines[i].date);
            EXPECT_EQ(out.lines[i].m_Betrag, c.lines[i].amount);
            EXPECT_EQ(out.lines[i].m_Einnahme, c.lines[i].income);
            EXPECT_EQ(out.lines[i].m_Buchungstext, c.lines[i].text);
            EXPECT_EQ(out.lines[i].m_Empfaenger, c.lines[i].payee);
            // The converter knows just the file and the bank, so the counter account is still open
            // at this stage.
            EXPECT_TRUE(out.lines[i].m_Kontonummer.empty());
        }
    }
}

TEST_F(StatementFileTest, DresdnerBankJoinsPurposeLinesAndMatchesItsSpellings)
{
    // Taking the names from the layout itself keeps the header complete and in the order that
    // ColumnCode and the converter expect.
    std::string header;
    for (const std::string& name : BankColumns(DresdnerBank)) header += (header.empty() ? "" : "\t") + name;
    // The line builder below counts on this number: 6 given fields plus 35 fillers make 41. If the
    // layout grows, the rows would come out too short, so the test stops here first.
    ASSERT_EQ(BankColumns(DresdnerBank).size(), 41u);
    EXPECT_EQ(ColumnCode(DresdnerBank, "orginalbetrag"), 25);
    EXPECT_EQ(ColumnCode(DresdnerBank, "Splitbuchung - Orginal Betrag"), 35);
    // The layout spells the word "Orginal", and the dictionary spelling is an unknown column,
    // answered with -1. Correcting the spelling in the layout would break the match with such
    // headers.
    EXPECT_EQ(ColumnCode(DresdnerBank, "Originalbetrag"), -1);
    // The parameters are not in column order: the row is written as date, name, amount, text and
    // two purpose fields, followed by "x" in columns 6 to 40.
    auto line = [](const char* date, const char* amount, const char* name, const char* text, const char* v1,
                   const char* v2) {
        std::string l = std::string(date) + "\t" + name + "\t" + amount + "\t" + text + "\t" + v1 + "\t" + v2;
        for (int i = 6; i < 41; ++i) l += "\tx";
        return l + "\n";
    };
    const StatementConversion out =
        Convert(header + "\n" + line("01.06.2007", "-12,00", "Post", "Porto", "Marken", "") +
                    line("02.06.2007", "99,99", "Kunde", "", "RE 5", "Skonto"),
                DresdnerBank);
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.lines.size(), 2u);
    // The empty second purpose field leaves no double blank. Twelve of the 35 fillers reach the
    // text, which shows that the remaining columns stay out of it.
    EXPECT_EQ(out.lines[0].m_Buchungstext, "Porto Marken x x x x x x x x x x x x");
    EXPECT_EQ(out.lines[0].m_Empfaenger, "Post");
    EXPECT_FALSE(out.lines[0].m_Einnahme);
    // Compares just the 11 characters of "RE 5 Skonto", as the fillers follow. The empty text
    // column in front must not leave a leading blank.
    EXPECT_EQ(out.lines[1].m_Buchungstext.substr(0, 11), "RE 5 Skonto");
}

// separator and fieldCount count just for rows with ok true; in refused rows they are placeholders
// that the loop does not read.
struct SeparatorCase {
    const char* name;
    const char* file;
    bool ok;
    char separator;
    int fieldCount;
};

TEST_F(StatementFileTest, SeparatorMatrix)
{
    // In the decimal comma case a comma would cut the three lines into 1, 3 and 2 fields, whereas
    // the semicolon gives 3 each time. In the complete tab case the semicolon would give 3 fields
    // per line, yet the tab with 2 is expected. In the quoted case the data lines would have 4 and
    // 5 fields if quotes were ignored. The two refused files show that a block needs a header with
    // names and at least two lines below it.
    const SeparatorCase cases[] = {
        {"tab", "a\tb\tc\n1\t2\t3\n4\t5\t6\n", true, '\t', 3},
        {"semicolon with decimal commas", "a;b;c\n1,5;2,5;3\n4;5,25;6\n", true, ';', 3},
        {"comma", "a,b,c\n1,2,3\n4,5,6\n", true, ',', 3},
        // A candidate that covers every line ends the trial, even with
        // fewer fields than a later one.
        {"complete tab candidate wins", "a;b\tc;d\n1;2\t3;4\n5;6\t7;8\n", true, '\t', 2},
        // Info lines: no candidate covers every line; the most fields win.
        {"info lines", "Konto 123\nZeitraum\na;b;c\n1;2;3\n4;5;6\nSaldo\n", true, ';', 3},
        {"comma beats semicolon by count", "Info\na;b,c,d\n1;2,3,4\n5;6,7,8\n", true, ',', 3},
        {"quoted separators", "a;b;c\n\"1;0\";2;3\n4;\"x;y;z\";6\n", true, ';', 3},
        // One field per line is a block; no layout has a one-name header.
        {"one field per line", "a\nb\nc\n", true, '\t', 1},
        {"header and one line", "a;b;c\n1;2;3\n", false, ';', 0},
        {"no header", ";;\n1;2;3\n4;5;6\n", false, ';', 0},
    };
    for (const SeparatorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StatementFile file = Read(c.file);
        EXPECT_EQ(file.ok, c.ok);
        // A refused file must not leave half a result behind: no lines, and -1 for both ends of
        // the block.
        if (!c.ok) {
            EXPECT_TRUE(file.lines.empty());
            EXPECT_EQ(file.first, -1);
            EXPECT_EQ(file.last, -1);
            continue;
        }
        EXPECT_EQ(file.separator, c.separator);
        EXPECT_EQ(file.fieldCount, c.fieldCount);
        EXPECT_EQ(static_cast<int>(file.header.size()), c.fieldCount);
    }
}

TEST_F(StatementFileTest, QuotedFieldsKeepTheirSeparatorsAndQuotes)
{
    // The closing "" of the first data row counts as a field, so the row keeps its four fields
    // with an empty "Haben". Inside quotes a doubled quote stands for one.
    const StatementConversion out = Convert("\"Buchungstag\";\"Verwendungszweck\";\"Soll\";\"Haben\"\n"
                                            "\"02.01.2007\";\"Miete; Januar\";\"-1.200,00\";\"\"\n"
                                            "\"03.01.2007\";\"Er sagte \"\"Danke\"\"\";\"\";\"5,00\"\n",
                                            DeutscheBank);
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.lines.size(), 2u);
    EXPECT_EQ(out.lines[0].m_Buchungstext, "Miete; Januar");
    EXPECT_EQ(out.lines[0].m_Betrag, "1200.00");
    EXPECT_EQ(out.lines[1].m_Buchungstext, "Er sagte \"Danke\"");
    EXPECT_TRUE(out.lines[1].m_Einnahme);

    // A quote that does not close a field is an ordinary character.
    const std::vector<StatementField> f = SplitStatementLine("\"a;b", ';', true);
    // The semicolon after the unclosed quote still separates, so the result is "a with its quote
    // kept, and b.
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].text, "\"a");
    EXPECT_FALSE(f[0].quoted);
    // A separator at the end opens one more, empty field, but an empty line has no fields at all
    // rather than one empty field.
    EXPECT_EQ(SplitStatementLine("a;", ';', false).size(), 2u);
    EXPECT_TRUE(SplitStatementLine("", ';', false).empty());

    // A header with a blank before its name is no header name of the layout.
    EXPECT_FALSE(Convert(" Buchungstag;Verwendungszweck;Soll;Haben\n1.1.07;a;1,00;\n2.1.07;b;2,00;\n",
                         DeutscheBank)
                     .ok);
}

TEST_F(StatementFileTest, OnlyGermanAmountsAreRead)
{
    // A point is accepted just as a thousands separator before groups of exactly three digits:
    // "1.250" is 1250, while "12.50", "1.2345,00" and "1234.567" are refused. A comma needs digits
    // on both sides, and the decimals are kept as written, so "12,5" becomes "12.5". Sixteen
    // digits in a row are refused too.
    struct AmountCase {
        const char* text;
        bool ok;
        const char* plain;
        bool negative;
    } cases[] = {
        {"-1.234,56", true, "1234.56", true}, {"1234,56", true, "1234.56", false}, {"+7", true, "7", false},
        {"1.250", true, "1250", false},       {"12,5", true, "12.5", false},       {"12.50", false, "", false},
        {"1.2345,00", false, "", false},      {"1234.567", false, "", false},      {"12,", false, "", false},
        {",50", false, "", false},            {"12,50 EUR", false, "", false},     {"--1", false, "", false},
        {"1.000.000,01", true, "1000000.01", false}, {"1234567890123456", false, "", false},
    };
    for (const AmountCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string plain;
        bool negative = false;
        EXPECT_EQ(ParseGermanAmount(c.text, plain, negative), c.ok);
        // After a refusal the two output values are left unchecked, so callers should not rely on
        // them.
        if (c.ok) {
            EXPECT_EQ(plain, c.plain);
            EXPECT_EQ(negative, c.negative);
        }
    }

    // A point-decimal amount is refused and reported, never read as 1250.
    const StatementConversion out = Convert("Buchungstag;Verwendungszweck;Soll;Haben\n"
                                            "01.01.2007;A;-12.50;\n"
                                            "02.01.2007;B;;0,00\n"
                                            "03.01.2007;C;;\n"
                                            "31.02.2007;D;;1,00\n"
                                            "04.01.2007;E;;3,00\n",
                                            DeutscheBank);
    ASSERT_TRUE(out.ok);
    // Rows that cannot be read do not spoil the file: four are reported and the fifth is still
    // converted.
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_EQ(out.lines[0].m_Buchungstext, "E");
    ASSERT_EQ(out.skipped.size(), 4u);
    // Numbers count from 1 over the whole file, so with the header as 1 the first data row is 2.
    EXPECT_EQ(out.skipped[0].lineNumber, 2);
    EXPECT_NE(out.skipped[0].reason.find("12.50"), std::string::npos);
    EXPECT_EQ(out.skipped[1].reason, "Der Betrag ist 0.");
    EXPECT_EQ(out.skipped[2].reason, "Die Zeile enth\xE4lt keinen Betrag.");
    // The date has the right form but does not exist in the calendar, which is enough to skip the
    // row.
    EXPECT_NE(out.skipped[3].reason.find("31.02.2007"), std::string::npos);
    // The whole message is compared, so a change to its wording, its order or its "1 Buchungen"
    // has to be made here as well.
    EXPECT_EQ(FoundMessage(out), "Es wurden 1 Buchungen gefunden.\n\n4 Zeilen wurden nicht \xFC" "bernommen:\n"
                                 "Zeile 2: Der Betrag '-12.50' hat nicht die Form 1.234,56.\n"
                                 "Zeile 3: Der Betrag ist 0.\n"
                                 "Zeile 4: Die Zeile enth\xE4lt keinen Betrag.\n"
                                 "Zeile 5: Das Datum '31.02.2007' ist ung\xFCltig.");
}

TEST_F(StatementFileTest, LineEndsAndTheLastLine)
{
    // Ends without a line feed on purpose: a reader that drops the last character unconditionally
    // would turn 0,07 into 0,0.
    const char* lf = "Buchungstag;Verwendungszweck;Soll;Haben\n1.1.07;Miete;-5,00;\n2.1.07;Zins;;0,07";
    std::string crlf;
    for (const char* p = lf; *p; ++p) crlf += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
    // Covers LF and CRLF without a final line end, and CRLF with one.
    for (const std::string& file : {std::string(lf), crlf, crlf + "\r\n"}) {
        const StatementConversion out = Convert(file, DeutscheBank);
        ASSERT_TRUE(out.ok);
        ASSERT_EQ(out.lines.size(), 2u);
        // Without a final line feed the last character stays.
        EXPECT_EQ(out.lines[1].m_Betrag, "0.07");
        EXPECT_TRUE(out.infoText.empty());
    }
    // One final line feed ends the third line without opening a fourth; a second one adds an empty
    // line, which is counted.
    EXPECT_EQ(Read(std::string(lf) + "\n").lines.size(), 3u);
    EXPECT_EQ(Read(std::string(lf) + "\n\n").lines.size(), 4u);
}

TEST_F(StatementFileTest, InfoTextAroundTheBlockAndSkippedLinesInside)
{
    // The block runs from the header in row 3 to the fee in row 7. The blank row 6 inside it is
    // passed over silently: it gives no booking and is not among the skipped rows.
    const StatementConversion out = Convert("Konto 4711\nZeitraum Januar\n"
                                            "Buchungstag\tVerwendungszweck\tSoll\tHaben\n"
                                            "1.1.07\tMiete\t-5,00\t\n"
                                            "2.1.07\tZins\t\t1,00\n"
                                            "\n"
                                            "3.1.07\tGeb\xFChr\t\t2,00\n"
                                            "Endsaldo 100,00\n",
                                            DeutscheBank);
    ASSERT_TRUE(out.ok);
    // Info lines in front of the block are separated by "\r\n", but the text after the block
    // follows directly, hence "JanuarEndsaldo".
    EXPECT_EQ(out.infoText, "Konto 4711\r\nZeitraum JanuarEndsaldo 100,00");
    EXPECT_EQ(InfoTextMessage(out), "Die Datei enthielt folgenden Infotext:\n\nKonto 4711\r\nZeitraum JanuarEndsaldo 100,00");
    // The first line's empty "Haben" field goes when the line is trimmed, so
    // the line has a field too few.
    ASSERT_EQ(out.lines.size(), 2u);
    EXPECT_EQ(out.lines[0].m_Buchungstext, "Zins");
    EXPECT_EQ(out.lines[1].m_Buchungstext, "Geb\xFChr");
    ASSERT_EQ(out.skipped.size(), 1u);
    // Row 4 because the two info lines and the header are counted too.
    EXPECT_EQ(out.skipped[0].lineNumber, 4);
}

TEST_F(StatementFileTest, HeadersTheLayoutCannotRead)
{
    // A date column and an amount column are required, and quotes around a name do not matter. One
    // unknown name makes the Postbank header unreadable, whereas Starmoney accepts "Kategorie" as
    // long as five of its own names are present; with four the file is refused.
    struct HeaderCase {
        const char* name;
        int bank;
        const char* header;
        const char* line;
        bool ok;
    } cases[] = {
        {"quoted date name", Postbank, "\"Datum\";Betrag Euro", "1.1.07;5,00", true},
        {"unknown name", Postbank, "Datum;Betrag Euro;Farbe", "1.1.07;5,00;rot", false},
        {"no date column", Postbank, "Buchungshinweis;Betrag Euro", "a;5,00", false},
        {"no amount column", DeutscheBank, "Buchungstag;Verwendungszweck", "1.1.07;a", false},
        {"Starmoney five of six", Starmoney, "BuchDatum;AgName1;Betrag;VWZ1;VWZ2;Kategorie",
         "1.1.07;a;5,00;b;c;d", true},
        {"Starmoney four", Starmoney, "BuchDatum;AgName1;Betrag;VWZ1;Kategorie", "1.1.07;a;5,00;b;d", false},
        {"Sparkasse needs Betrag", Sparkasse, "Buchungsdatum;Valuta", "1.1.07;1.1.07", false},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The data row is written twice because a header with a single row below it is refused by
        // the reader, which would hide the header rule under test.
        const std::string file = std::string(c.header) + "\n" + c.line + "\n" + c.line + "\n";
        const StatementConversion out = Convert(file, c.bank);
        EXPECT_EQ(out.ok, c.ok);
        EXPECT_EQ(out.lines.size(), c.ok ? 2u : 0u);
    }
}

TEST_F(StatementFileTest, FilesThatAreRefused)
{
    const std::string good = "Buchungstag;Verwendungszweck;Soll;Haben\n1.1.07;a;-1,00;\n2.1.07;b;-2,00;\n";
    // Shows that this text is readable by itself, so the refusal of nul.csv below comes from the
    // appended bytes.
    EXPECT_TRUE(Read(good).ok);
    // Missing, empty, holding a NUL byte, or larger than the cap: refused
    // without an own message (the converter says "Ungültiges Dateiformat!").
    for (const std::string& path : {folder + "fehlt.csv", std::string(), Write("", "leer.csv"),
                                    Write(good + std::string(1, '\0') + "x\n", "nul.csv")}) {
        const StatementFile file = ReadStatementFile(path);
        EXPECT_FALSE(file.ok) << path;
        EXPECT_TRUE(file.message.empty());
        // A refused file may be handed to the converter, which answers with ok false, so callers
        // need no check in between.
        EXPECT_FALSE(ConvertStatement(file, DeutscheBank).ok);
    }
    // Larger than the cap: not read, and named as too large.
    const std::string big = Write(good, "gross.csv");
    // Extends the file to one byte above the limit without writing the content; the added part
    // reads as zero bytes.
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kMaxStatementFileSize) + 1), 0);
    const StatementFile tooLarge = ReadStatementFile(big);
    EXPECT_FALSE(tooLarge.ok);
    EXPECT_TRUE(tooLarge.tooLarge);
    EXPECT_EQ(tooLarge.message, kStatementTooLarge);
    // Cuts the same file back to its original length, which removes the padding. That it reads
    // again shows that the size was the reason for the refusal.
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(good.size())), 0);
    EXPECT_TRUE(ReadStatementFile(big).ok);

    // A folder cannot be opened as a file.
    const StatementFile dir = ReadStatementFile(folder);
    EXPECT_FALSE(dir.ok);
    // rfind with position 0 tests just the beginning, leaving the rest of the message open. The
    // literal is split after \xF6 because the following "ff" would otherwise be read as part of
    // the hex escape.
    EXPECT_EQ(dir.message.rfind("Die Datei konnte nicht ge\xF6" "ffnet werden.\nBitte", 0), 0u);
}

// UTF-8 files (with a byte order mark, or valid UTF-8 holding letters beyond
// ASCII) are read as UTF-8; anything else stays Windows-1252.
TEST_F(StatementFileTest, Utf8FilesAreReadAsUtf8)
{
    const std::string head = "Buchungstag;Verwendungszweck;Soll;Haben\n";
    // The expected texts are Windows-1252 whatever the input was: the euro sign becomes \x80, and
    // the snowman, which has no place there, becomes "?". With a byte order mark the first header
    // name matches just if the mark is removed. In the last case \xC3 is followed by a semicolon,
    // which is not valid UTF-8, so the whole file keeps its bytes.
    const struct {
        const char* what;
        std::string file;
        const char* first;
        const char* second;
    } cases[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + head + "1.1.07;B\xC3\xBCro;-1,00;\n2.1.07;Stra\xC3\x9F" "e;-2,00;\n",
         "B\xFCro", "Stra\xDF" "e"},
        {"UTF-8 without BOM", head + "1.1.07;M\xC3\xBCller;-1,00;\n2.1.07;5 \xE2\x82\xAC Rabatt;-2,00;\n",
         "M\xFCller", "5 \x80 Rabatt"},
        {"BOM, ASCII only", "\xEF\xBB\xBF" + head + "1.1.07;Miete;-1,00;\n2.1.07;Strom;-2,00;\n", "Miete", "Strom"},
        {"UTF-8 beyond 1252", head + "1.1.07;\xE2\x98\x83 Schnee;-1,00;\n2.1.07;\xC3\xA9t\xC3\xA9;-2,00;\n",
         "? Schnee", "\xE9t\xE9"},
        {"Windows-1252", head + "1.1.07;B\xFCro;-1,00;\n2.1.07;Stra\xDF" "e;-2,00;\n", "B\xFCro", "Stra\xDF" "e"},
        {"1252 that is no UTF-8", head + "1.1.07;\xC3;-1,00;\n2.1.07;\xE4\xF6\xFC;-2,00;\n", "\xC3",
         "\xE4\xF6\xFC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const StatementConversion out = Convert(c.file, DeutscheBank);
        ASSERT_TRUE(out.ok);
        ASSERT_EQ(out.lines.size(), 2u);
        EXPECT_EQ(out.lines[0].m_Buchungstext, c.first);
        EXPECT_EQ(out.lines[1].m_Buchungstext, c.second);
    }
}

// Texts longer than a booking text holds are cut, and the found message says
// so once.
TEST_F(StatementFileTest, OverlongTextsAreCutWithOneNote)
{
    // Used for both the payee and the purpose of one row, so the file grows to about 4 MB and must
    // still lie within kMaxStatementFileSize.
    const std::string huge(2'000'000, 'x');
    const std::string file = "BuchDatum;AgName1;Betrag;VWZ1;VWZ2\n"
                             "1.1.07;" + huge + ";-1,00;" + huge + ";y\n"
                             "2.1.07;Meier;-2,00;kurz;\n"
                             "3.1.07;Schulz;-3,00;" + std::string(zelvaro::kMaxBookingTextLength, 'z') + ";\n";
    const StatementConversion out = Convert(file, Starmoney);
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.lines.size(), 3u);
    EXPECT_EQ(out.lines[0].m_Buchungstext, std::string(zelvaro::kMaxBookingTextLength, 'x'));
    EXPECT_EQ(out.lines[0].m_Empfaenger, std::string(zelvaro::kMaxBookingTextLength, 'x'));
    EXPECT_EQ(out.lines[1].m_Buchungstext, "kurz");
    // A text of exactly the maximum length stays whole and is not counted as cut.
    EXPECT_EQ(out.lines[2].m_Buchungstext, std::string(zelvaro::kMaxBookingTextLength, 'z'));
    // Counts bookings, not texts: the first row loses part of both its text and its payee but adds
    // just one.
    EXPECT_EQ(out.cutTexts, 1);
    EXPECT_EQ(FoundMessage(out), "Es wurden 3 Buchungen gefunden.\n\nBei 1 Buchungen wurden zu lange Texte auf " +
                                     std::to_string(zelvaro::kMaxBookingTextLength) + " Zeichen gek\xFCrzt.");
}

} // namespace

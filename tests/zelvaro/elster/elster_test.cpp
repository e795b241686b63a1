// The transfer module's side that needs no data set: the Länder, the
// nationwide form of tax numbers, the buffer sizes the calls keep, and the
// seeds of the data set fuzz target.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "zelvaro/elster/data_set.h"
#include "zelvaro/elster/fake_module.h"
#include "zelvaro/elster/module_calls.h"
#include "zelvaro/elster/offline_module.h"
#include "zelvaro/elster/tax_numbers.h"

namespace zelvaro::elster {
namespace {

// The seeds of the data set fuzz target are well-formed data sets, so the
// fuzzer starts inside the reader rather than at its size check.
TEST(DataSet, FuzzSeedsAreWellFormed)
{
    // The seed folder lies beside the test data, under the parent of ZLV_TEST_DATA_DIR. If it is
    // missing, the directory iterator throws and the test fails, so a moved corpus does not go
    // unnoticed.
    const std::filesystem::path seeds =
        std::filesystem::path(ZLV_TEST_DATA_DIR).parent_path() / "zelvaro/elster/corpus/data_set";
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The split below needs this length first: substr(2667) throws on a shorter string, and
        // with exactly 2667 bytes nothing would be left for the data set after the header record.
        ASSERT_GT(bytes.size(), 2667u) << entry.path();
        DataSetContents contents;
        // The split is the one the fuzz target makes: the first 2667 bytes are the header record,
        // although ReadDataSet takes the data set as its first argument. An empty answer means the
        // seed was read without an error.
        EXPECT_EQ(ReadDataSet(std::string_view(bytes).substr(2667), std::string_view(bytes).substr(0, 2667), contents),
                  "")
            << entry.path();
        EXPECT_FALSE(contents.entries.empty()) << entry.path();
        ++read;
    }
    // Without this count an empty folder would pass, since none of the checks in the loop would
    // run.
    EXPECT_GE(read, 2);
}

// Checks how office and entered number make the 13 digits: the office's four, a 0, then the
// entered digits after the first group. Thus 12/345/67890 at 2812 gives 2812 0 345 67890, and
// 123/4567/8901 at 5123 gives 5123 0 4567 8901. The first group is not copied; it must agree with
// the end of the office number. The last row is nationwide already and comes back unchanged
// without an office.
TEST(TaxNumbers, NationwideFormByLand)
{
    struct Case {
        const char *entered, *office, *expected;
    } cases[] = {
        {"12/345/67890", "2812", "2812034567890"},   // Baden-Württemberg
        {"123/456/78901", "9123", "9123045678901"},  // Bayern
        {"12/345/67890", "1112", "1112034567890"},   // Berlin
        {"012/345/67890", "3012", "3012034567890"},  // Brandenburg
        {"012/345/67890", "2612", "2612034567890"},  // Hessen drops its leading 0
        {"212/345/67890", "3212", "3212034567890"},  // Sachsen
        {"112/345/67890", "3112", "3112034567890"},  // Sachsen-Anhalt
        {"112/345/67890", "4112", "4112034567890"},  // Thüringen
        {"123/4567/8901", "5123", "5123045678901"},  // Nordrhein-Westfalen
        {"012/345/67890", "1012", "1012034567890"},  // Saarland
        {"2812034567890", "", "2812034567890"},      // already nationwide
    };
    for (const Case& c : cases) {
        std::string result, reason;
        EXPECT_TRUE(NationwideTaxNumber(c.entered, c.office, result, reason)) << c.entered << " " << reason;
        EXPECT_EQ(result, c.expected);
        EXPECT_TRUE(IsNationwideTaxNumber(result));
    }
}

// Each row breaks one rule and names the message for it. Office 2512 has four digits but no Land,
// 123/... has a digit too many for 2812, and 12/345/67890 is well formed but belongs to 2812, not
// 2813. The last row shows that thirteen digits alone do not make a nationwide number. The
// expected texts hold umlauts as single Latin-1 bytes.
TEST(TaxNumbers, RefusedStructures)
{
    struct Case {
        const char *entered, *office, *reason;
    } cases[] = {
        {"1234567890", "2812", "Die Steuernummer muss mit Trennzeichen eingegeben werden, z.B. 'xx/xxx/xxxxx'."},
        {"12/345/67890", "", "Bitte geben Sie die vierstellige Nummer des Finanzamts ein."},
        {"12/345/67890", "25x1", "Bitte geben Sie die vierstellige Nummer des Finanzamts ein."},
        {"12/345/67890", "2512", "Die Finanzamtsnummer 2512 geh\xF6rt zu keinem Bundesland."},
        {"123/345/67890", "2812", "Die Steuernummer hat nicht den Aufbau der Steuernummern dieses Bundeslandes."},
        {"312/345/67890", "3212", "Die Steuernummer hat nicht den Aufbau der Steuernummern dieses Bundeslandes."},
        {"12/345/6789a", "2812", "Die Steuernummer hat nicht den Aufbau der Steuernummern dieses Bundeslandes."},
        {"12/345/67890", "2813", "Die Steuernummer passt nicht zum Finanzamt 2813."},
        {"1234567890123", "", "Die Steuernummer muss mit Trennzeichen eingegeben werden, z.B. 'xx/xxx/xxxxx'."},
    };
    for (const Case& c : cases) {
        std::string result, reason;
        EXPECT_FALSE(NationwideTaxNumber(c.entered, c.office, result, reason)) << c.entered;
        EXPECT_EQ(reason, c.reason) << c.entered;
        // A refusal leaves the result empty, so a caller cannot carry on with a half-built number.
        EXPECT_EQ(result, "");
    }
}

TEST(OfflineModule, SixteenLaenderAndNoOfficeDirectory)
{
    OfflineModule module;
    ModuleCalls calls(module);
    std::string pairs;
    ASSERT_EQ(calls.List("L", pairs), 0);
    // The 33 bytes cover two whole pairs and the third key. The count relies on the umlaut being
    // one Latin-1 byte; in UTF-8 it would take two.
    EXPECT_EQ(pairs.substr(0, 33), "28|Baden-W\xFCrttemberg|9|Bayern|11|");
    // Sixteen pairs of key and name are 32 fields, and 32 fields have 31 separators between them.
    EXPECT_EQ(std::count(pairs.begin(), pairs.end(), '|'), 31);
    // Asking for the offices of one Land fails, and the string still filled by the call before
    // must come back empty rather than with the old pairs.
    EXPECT_NE(calls.List("28", pairs), 0);
    EXPECT_EQ(pairs, "");
    TaxOfficeRecord record;
    EXPECT_NE(calls.TaxOffice("2812", record), 0);
    EXPECT_FALSE(calls.Transmits());
    std::string info;
    EXPECT_EQ(calls.Info(info), 0);
    // The literal is split after \xFC because a hex escape takes in as many hex digits as follow:
    // the b and e of the next word would otherwise become part of it.
    EXPECT_NE(info.find("\xFC" "bertr\xE4gt aber keine Daten"), std::string::npos);
}

// Each refused call breaks one limit: 14 characters of entered number, 5 of office, 14 digits of
// Elster number, a header one byte short of 2667, a path of 261 characters, a selector of 16.
TEST(ModuleCalls, LongInputIsRefusedBeforeTheModule)
{
    zlvtest::FakeTransferModule fake;
    ModuleCalls calls(fake);
    std::string number, error;
    EXPECT_EQ(calls.ConvertTaxNumber("12/345/6789012", "2812", number, error), ModuleCalls::kRefused);
    EXPECT_EQ(calls.ConvertTaxNumber("12/345/67890", "28120", number, error), ModuleCalls::kRefused);
    EXPECT_EQ(calls.CheckElsterNumber("28120345678901"), ModuleCalls::kRefused);
    TaxOfficeRecord record;
    EXPECT_EQ(calls.TaxOffice("28120", record), ModuleCalls::kRefused);
    EXPECT_EQ(calls.Check(std::string(2666, ' '), "/tmp/x", error), ModuleCalls::kRefused);
    EXPECT_EQ(calls.Check(std::string(2667, ' '), "/" + std::string(260, 'x'), error), ModuleCalls::kRefused);
    EXPECT_EQ(calls.List(std::string(16, '1'), error), ModuleCalls::kRefused);
    // An empty record proves that ModuleCalls refused by itself. The valid call that follows shows
    // that the fake does record what gets through.
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(calls.ConvertTaxNumber("12/345/67890", "2812", number, error), 0);
    EXPECT_EQ(fake.calls, std::vector<std::string>{"ConvertTaxNumber 12/345/67890 2812"});
}

// The fake hands back more than the entries allow, and ModuleCalls must cut it: 19 characters of
// tax number to 14, 400 of error text to 299, 12000 of answer to 10000.
TEST(ModuleCalls, TextsAreReadWithinTheirBuffers)
{
    zlvtest::FakeTransferModule fake;
    ModuleCalls calls(fake);
    fake.texts["ConvertTaxNumber"] = "2812034567890123456";
    fake.texts["ConvertTaxNumber error"] = std::string(400, 'e');
    std::string number, error;
    calls.ConvertTaxNumber("12/345/67890", "2812", number, error);
    EXPECT_EQ(number, "28120345678901");
    EXPECT_EQ(error.size(), 299u);
    fake.texts["Com 8"] = std::string(12000, 'a');
    std::string answer;
    calls.Com(8, answer, 1);
    EXPECT_EQ(answer.size(), 10000u);
    // The zero is appended as a single character, since a plain literal would already end there
    // when made into a string. What follows the zero must not reach the caller.
    fake.texts["List L"] = std::string("1|A") + '\0' + "|2|B";
    std::string pairs;
    calls.List("L", pairs);
    EXPECT_EQ(pairs, "1|A");
    // The office fields are cut one by one: 40 letters of name to 30 and the postcode 1017999 to
    // 10179, while the short town passes whole.
    fake.office = {std::string(40, 'n'), "zwei", "Str.", "1017999", "Ort"};
    TaxOfficeRecord record;
    ASSERT_EQ(calls.TaxOffice("2812", record), 0);
    EXPECT_EQ(record.name1, std::string(30, 'n'));
    EXPECT_EQ(record.postcode, "10179");
    EXPECT_EQ(record.town, "Ort");
}

} // namespace
} // namespace zelvaro::elster

// Stored forms, display forms and comparison of values of every field type,
// with pinned regional settings.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core_test_support.h"
#include "korvax/base/us_strings.h"
#include "korvax/core/field_info.h"
#include "korvax/core/number_text.h"

namespace korvax::test {
namespace {

// Builds single fields without a database entry and runs them through normalizing and display. The
// helpers take no regional settings: the results depend on what EngineTest or the last pin() has
// set, so a test has to pin before it calls them.
class DataTypeTest : public EngineTest {
protected:
    // allowEmpty is false by default, so an empty number becomes zero here unless a test asks
    // otherwise. The error text is set for every type, which lets the validation test recognise
    // it.
    static TDBFieldInfo fieldOf(int16_t type, int16_t decimals = 2, bool allowEmpty = false)
    {
        TDBFieldInfo field;
        field.typeInfo.type = type;
        field.typeInfo.decimals = decimals;
        field.typeInfo.allowEmpty = allowEmpty;
        field.typeInfo.errorText = "Bitte ein Datum eingeben";
        return field;
    }
    static std::string stored(const TDBFieldInfo& field, const std::string& input, bool validate = false)
    {
        std::string in = input;
        // The marker tells a Normalize that wrote nothing from one that wrote an empty text. The
        // return value is dropped, so a test of refusal has to call Normalize itself.
        std::string out = "<unchanged>";
        field.typeInfo.Normalize(in, out, validate, nullptr);
        return out;
    }
    // words chooses between the word and the digit for yes/no values.
    static std::string shown(const TDBFieldInfo& field, const std::string& value, bool words = false)
    {
        std::string out;
        TDataTypeInfo::CreateDisplayString(&field, value, out, words, false, nullptr);
        return out;
    }
};

struct Conversion {
    const char* input;
    const char* expected;
};

TEST_F(DataTypeTest, NumbersOnAGermanSystem)
{
    const TDBFieldInfo field = fieldOf(kTypeNumber, 2);
    // With a comma present the points are grouping, so 1.234,5 is 1234.50; a point without a comma
    // is the decimal point, so 1.5 stays 1.50. Reading stops at the first character that does not
    // fit, which makes 12abc 12.00 and abc zero. 1,005 gives 1.00 because its nearest binary value
    // lies just under the half.
    const Conversion cases[] = {
        {"1.234,5", "1234.50"}, {"1,5", "1.50"},   {"1.5", "1.50"},   {"", "0.00"},
        {"abc", "0.00"},        {"-3,456", "-3.46"}, {" 7", "7.00"},  {"12abc", "12.00"},
        {"1,005", "1.00"},      {"2e3", "2000.00"}, {",5", "0.50"},   {"+4", "4.00"},
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(stored(field, c.input), c.expected) << c.input;
    // The same empty input that gives 0.00 above stays empty once the field may be empty.
    EXPECT_EQ(stored(fieldOf(kTypeNumber, 2, true), ""), "");
}

TEST_F(DataTypeTest, NumbersOnASystemOfAnotherLanguage)
{
    zlv::RegionalSettings english;
    // Only the language changes and the separators keep their defaults, so the language alone
    // decides whether a comma is understood. Here reading ends at the comma, and 1.234 rounds to
    // 1.23.
    english.languageId = 1033;
    pin(english);
    EXPECT_EQ(stored(fieldOf(kTypeNumber, 2), "1.234,5"), "1.23");
}

TEST_F(DataTypeTest, NumberRoundingFollowsPrintfInTheCLocale)
{
    // 2.5 and 0.125 are exact in binary and so are true ties at 0 and 2 decimals, while 1.005 is
    // not. -0.0049 rounds to zero at two decimals but keeps its sign, and 1e20 is beyond a 64-bit
    // integer.
    const long double values[] = {2.5L, 0.125L, 1.005L, -0.0049L, 123456789.987654321L, 1e20L, 0.1L};
    for (int decimals = 0; decimals <= 6; ++decimals) {
        for (long double value : values) {
            char expected[128];
            // printf takes its decimal point from the current C locale, so this comparison needs
            // the "C" locale to be in force.
            std::snprintf(expected, sizeof expected, "%.*Lf", decimals, value);
            EXPECT_EQ(FormatFixed(value, decimals), expected) << decimals;
        }
    }
}

TEST_F(DataTypeTest, DecimalsAreClampedAndLongNumbersKeptWhole)
{
    // A negative count of decimals acts as 0, so 2,7 rounds up to 3; 40 is cut to 30.
    EXPECT_EQ(stored(fieldOf(kTypeNumber, -1), "2,7"), "3");
    EXPECT_EQ(stored(fieldOf(kTypeNumber, 40), "1"), "1." + std::string(30, '0'));
    const std::string big = stored(fieldOf(kTypeNumber, 2), "1e300");
    // 1e300 has 301 digits before the point, followed by the point and two decimals. Only the
    // first two digits are compared, since 1e300 has no exact binary form and the later digits are
    // not all zero.
    EXPECT_EQ(big.size(), 301u + 3u);
    EXPECT_EQ(big.substr(0, 2), "10");
}

TEST_F(DataTypeTest, NumberDisplayUsesTheRegionalDecimalSeparator)
{
    const TDBFieldInfo field = fieldOf(kTypeNumber, 2);
    // Only the decimal separator is exchanged; no grouping is added to the thousands.
    EXPECT_EQ(shown(field, "1234.50"), "1234,50");
    zlv::RegionalSettings english;
    // The language stays German here, the reverse of the input test: display follows the separator
    // setting, not the language.
    english.decimalSeparator = '.';
    pin(english);
    EXPECT_EQ(shown(field, "1234.50"), "1234.50");
}

TEST_F(DataTypeTest, YesNoInputs)
{
    const TDBFieldInfo field = fieldOf(kTypeYesNo);
    // A number means yes when it reads as 1 or -1, so 2 is no although it is not zero. Blanks in
    // front and a plus sign do not matter, and unknown or empty text is no.
    const Conversion cases[] = {
        {"j", "1"}, {"Ja", "1"}, {"YES", "1"}, {"y", "1"}, {"1", "1"}, {"-1", "1"}, {" 1", "1"},
        {"n", "0"}, {"Nein", "0"}, {"0", "0"}, {"2", "0"}, {"x", "0"}, {"", "0"}, {"+1", "1"},
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(stored(field, c.input), c.expected) << c.input;
    EXPECT_EQ(shown(field, "1", true), "Ja");
    // Normalizing turns -1 into 1, but a value that holds -1 all the same must still show as yes.
    EXPECT_EQ(shown(field, "-1", true), "Ja");
    EXPECT_EQ(shown(field, "0", true), "Nein");
    EXPECT_EQ(shown(field, "1", false), "1");
}

TEST_F(DataTypeTest, DateInputs)
{
    const TDBFieldInfo field = fieldOf(kTypeDate);
    // Two-digit years turn over between 20 and 21: 20 becomes 2020 and 21 becomes 1921. Without
    // validation the day is not checked, so 32.1.2007 is stored as it stands. A missing or blank
    // third piece gives an empty value.
    const Conversion cases[] = {
        {"1.2.07", "1.2.2007.0.0.0.0"},   {"1.2.21", "1.2.1921.0.0.0.0"},
        {"1.2.20", "1.2.2020.0.0.0.0"},   {"1.2.5", "1.2.2005.0.0.0.0"},
        {"1.2", ""},                      {"1.2.", ""},
        {" 24.12.2007 ", "24.12.2007.0.0.0.0"}, {"32.1.2007", "32.1.2007.0.0.0.0"},
        {"1.2.2007.0.0.0.0", "1.2.2007.0.0.0.0"},
        // Seven pieces (a blank last one is none) are taken as stored; more
        // are read as a date.
        {"1.2.2007.0.0.0.0. ", "1.2.2007.0.0.0.0. "}, {"1.2.2007.0.0.0. ", "1.2.2007.0.0.0.0"},
        {"1.2.2007.9.9.9.9.9", "1.2.2007.0.0.0.0"},
        {" 1 . 2 . 07 ", "1.2.2007.0.0.0.0"},
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(stored(field, c.input), c.expected) << c.input;
}

TEST_F(DataTypeTest, ValidationRefusesBadDatesAndEmptyInput)
{
    const TDBFieldInfo field = fieldOf(kTypeDate);
    std::string in = "32.1.2007";
    std::string out = "alt";
    std::string error;
    // A refused input leaves the target as it was and copies the field's own error text out. The
    // same day 32 is accepted when validation is off.
    EXPECT_FALSE(field.typeInfo.Normalize(in, out, true, &error));
    EXPECT_EQ(out, "alt");
    EXPECT_EQ(error, "Bitte ein Datum eingeben");

    in = "31.12.2007";
    EXPECT_TRUE(field.typeInfo.Normalize(in, out, true, &error));
    EXPECT_EQ(out, "31.12.2007.0.0.0.0");

    // Month 13, day 0 and a year of five digits are each refused. The error pointer may be null.
    const char* refused[] = {"1.13.2007", "0.1.2007", "1.1.10000"};
    for (const char* input : refused) {
        in = input;
        EXPECT_FALSE(field.typeInfo.Normalize(in, out, true, nullptr)) << input;
    }
    in = "";
    // Being empty is checked apart from the type: even a text field refuses it unless empty values
    // are allowed. The 2 in the next line is only there to reach the third parameter.
    EXPECT_FALSE(fieldOf(kTypeText).typeInfo.Normalize(in, out, true, nullptr));
    EXPECT_TRUE(fieldOf(kTypeText, 2, true).typeInfo.Normalize(in, out, true, nullptr));
}

TEST_F(DataTypeTest, TimeAndDateTimeInputs)
{
    const TDBFieldInfo time = fieldOf(kTypeTime);
    // A time field needs its seconds, so 14:05 alone gives an empty value. In the date and time
    // field below, missing seconds or a missing time count as zero.
    EXPECT_EQ(stored(time, "14:05:09"), "0.0.0.14.5.9.0");
    EXPECT_EQ(stored(time, "14:05"), "");
    EXPECT_EQ(stored(time, "0.0.0.14.5.9.0"), "0.0.0.14.5.9.0");

    const TDBFieldInfo dateTime = fieldOf(kTypeDateTime);
    EXPECT_EQ(stored(dateTime, "1.2.2007 14:05"), "1.2.2007.14.5.0.0");
    EXPECT_EQ(stored(dateTime, "1.2.2007"), "1.2.2007.0.0.0.0");
    // The year is taken as written here: 07 becomes 7, not 2007 as in a pure date field. The
    // fourth time piece, 99, is dropped and does not become milliseconds.
    EXPECT_EQ(stored(dateTime, "1.2.07 8:00:30:99"), "1.2.7.8.0.30.0");
    EXPECT_EQ(stored(dateTime, "1.2 14:05"), "");
    EXPECT_EQ(stored(dateTime, "1.2.2007.14.5.0.0"), "1.2.2007.14.5.0.0");
}

TEST_F(DataTypeTest, OtherRegionalSeparatorsAreRead)
{
    zlv::RegionalSettings other;
    other.dateSeparator = '/';
    // With a point between the time pieces, a time looks much like a stored value. It is the
    // number of pieces that tells them apart: 14.05.09 has three and a stored form seven. The
    // stored form itself keeps its points whatever the settings are.
    other.timeSeparator = '.';
    pin(other);
    EXPECT_EQ(stored(fieldOf(kTypeDate), "3/4/99"), "3.4.1999.0.0.0.0");
    EXPECT_EQ(stored(fieldOf(kTypeTime), "14.05.09"), "0.0.0.14.5.9.0");
    EXPECT_EQ(stored(fieldOf(kTypeDateTime), "3/4/2001 7.8.9"), "3.4.2001.7.8.9.0");
}

TEST_F(DataTypeTest, NowIsTheFullCurrentTimeAndShowsAsDate)
{
    const TDBFieldInfo date = fieldOf(kTypeDate);
    const std::string value = stored(date, "\\RVALUE:NOW");
    int d = 0, m = 0, y = 0, h = 0, mi = 0, s = 0, ms = 0;
    // Even a pure date field stores the time of day with it, so all seven numbers must be there;
    // display then leaves the time out.
    ASSERT_EQ(std::sscanf(value.c_str(), "%d.%d.%d.%d.%d.%d.%d", &d, &m, &y, &h, &mi, &s, &ms), 7) << value;
    // A rough check that the clock was read at all; it fails on a machine whose clock is set
    // before 2024.
    EXPECT_GE(y, 2024);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%02d.%02d.%d", d, m, y);
    EXPECT_EQ(shown(date, value), expected);
    EXPECT_EQ(stored(date, "\\rvalue:now"), "");   // only the exact text counts
}

TEST_F(DataTypeTest, DatesShowInTheFixedFormatOfTheirType)
{
    TDBFieldInfo date = fieldOf(kTypeDate);
    // A format unlike the fixed one, so that the result shows the attribute is not used for
    // display, and the line after next shows it is not overwritten either.
    date.typeInfo.dateFormat = "%Y-%m-%d";
    EXPECT_EQ(shown(date, "1.2.2007.0.0.0.0"), "01.02.2007");
    EXPECT_EQ(date.typeInfo.dateFormat, "%Y-%m-%d");   // the attribute stays
    EXPECT_EQ(shown(fieldOf(kTypeDateTime), "1.2.2007.14.5.0.0"), "01.02.2007 14:05:00");
    EXPECT_EQ(shown(fieldOf(kTypeTime), "0.0.0.14.5.9.0"), "14:05:09");
    // Display wants the stored form: three pieces, which normalizing would accept as input, show
    // as nothing here.
    EXPECT_EQ(shown(date, "1.2.2007"), "");
    EXPECT_EQ(shown(date, ""), "");
    // Stored forms off the plain digits-and-points road read as the split
    // into seven trimmed parts reads them.
    const Conversion cases[] = {
        {"24.12.2007.0.0.0.0", "24.12.2007"}, {"007.012.02007.0.0.0.0", "07.12.2007"},
        {"24..2007.0.0.0.5", "24.00.2007"},   {".12.2007.0.0.0.0", "00.12.2007"},
        {"24.12.2007.0.0.0.", ""},            {"24.12.2007.0.0.0", ""},
        {"24.12.2007.0.0.0.0.0", ""},         {" 24 .12.2007.0.0.0.0 ", "24.12.2007"},
        {"24.12.-7.0.0.0.0", "24.12.-7"},     {"24.12.2007x.0.0.0.0", "24.12.2007"},
        {"1.1.1234567890123456789.0.0.0.0", "01.01.1234567890123456789"},
        {"1.1.99999999999999999999.0.0.0.0", "01.01.9223372036854775807"},
    };
    // A blank part reads as 0, so 24..2007 shows month 00, but a blank last part is not counted:
    // six remain and nothing is shown. Letters after digits are ignored, and a year too large for
    // 64 bits stops at 9223372036854775807.
    for (const Conversion& c : cases)
        EXPECT_EQ(shown(date, c.input), c.expected) << c.input;
    EXPECT_EQ(shown(fieldOf(kTypeDateTime), "24.12.2007.9.30..1"), "24.12.2007 09:30:00");
    // The plain stored form shown without a copy first gives the same, and
    // leaves every other form (and every other type) to the general way.
    const TDBFieldInfo number = fieldOf(kTypeNumber);
    // The field is held by pointer so that the table can also try a null one.
    struct Plain {
        const TDBFieldInfo* field;
        const char* input;
        bool plain;
    };
    const TDBFieldInfo dateTime = fieldOf(kTypeDateTime), time = fieldOf(kTypeTime);
    // Being plain is narrower than being showable: the form with blanks around 24 has a display
    // form, but is left to the general way. A blank part between two points still counts as plain.
    const Plain plainCases[] = {{&date, "1.2.2007.0.0.0.0", true},   {&dateTime, "1.2.2007.14.5.0.0", true},
                                {&time, "0.0.0.14.5.9.0", true},     {&date, "24..2007.0.0.0.5", true},
                                {&date, " 24 .12.2007.0.0.0.0 ", false}, {&date, "24.12.2007.0.0.0.", false},
                                {&date, "1.2.2007", false},          {&number, "1.2.2007.0.0.0.0", false},
                                {nullptr, "1.2.2007.0.0.0.0", false}};
    for (const Plain& c : plainCases) {
        std::string out;
        EXPECT_EQ(TDataTypeInfo::ShowPlainDate(c.field, c.input, out), c.plain) << c.input;
        if (c.plain) {
            // Compared only where the short way accepted the value; what it leaves in out after
            // refusing is not laid down here.
            EXPECT_EQ(out, shown(*c.field, c.input)) << c.input;
        }
    }
}

TEST_F(DataTypeTest, FormatDatePartsReplacesEveryConversion)
{
    const std::string parts[7] = {"1", "2", "2007", "14", "5", "9", "123"};
    std::string out;
    // Day, month and time parts are padded to two digits, and %y gives the full year just as %Y
    // does. An unknown conversion loses its percent sign and keeps its letter, so %q becomes q,
    // while %% gives one percent sign. The seventh part, 123, has no conversion in this format.
    const size_t length = TDataTypeInfo::FormatDateParts(parts, "%d/%m/%Y|%y %H-%M-%S %q%%", out);
    EXPECT_EQ(length, out.size());
    EXPECT_EQ(out, "01/02/2007|2007 14-05-09 q%");
}

TEST_F(DataTypeTest, TextBinaryAndUnknownTypes)
{
    // Text is kept byte for byte, with its outer blanks and the one-byte umlaut.
    EXPECT_EQ(stored(fieldOf(kTypeText), " M\xFCller "), " M\xFCller ");
    // Binary fields take no value from text. An unknown type such as 42 passes its input through,
    // so 1,5 is not read as a number.
    EXPECT_EQ(stored(fieldOf(kTypeBinary), "abc"), "");
    EXPECT_EQ(stored(fieldOf(42), "1,5"), "1,5");
    EXPECT_EQ(stored(fieldOf(kTypeLink), "42"), "42");
    EXPECT_EQ(shown(fieldOf(42), "x.y"), "x.y");
    // Filled beforehand, so that the empty result proves a null field clears the target.
    std::string out = "x";
    TDataTypeInfo::CreateDisplayString(nullptr, "abc", out, false, false, nullptr);
    EXPECT_EQ(out, "");
}

TEST_F(DataTypeTest, CompareByType)
{
    long double left = 0;
    const TDBFieldInfo dateTime = fieldOf(kTypeDateTime);
    EXPECT_LT(TDataTypeInfo::Compare(&dateTime, "1.2.2007.14.5.9.1", "1.2.2007.14.5.9.2", false, false, false, &left, nullptr), 0);
    // The sort key strings the parts together from year to milliseconds, the last with three
    // digits: 2007 02 01 14 05 09 001. That is above 2 to the power of 53, where a double no
    // longer holds every integer, so the last milliseconds need long double.
    EXPECT_EQ(left, 20070201140509001.0L);
    const TDBFieldInfo date = fieldOf(kTypeDate);
    // A date field ignores the time parts, and a time field ignores the date parts.
    EXPECT_EQ(TDataTypeInfo::Compare(&date, "1.2.2007.14.5.9.1", "1.2.2007.0.0.0.0", false, false, false, nullptr, nullptr), 0);
    const TDBFieldInfo time = fieldOf(kTypeTime);
    EXPECT_EQ(TDataTypeInfo::Compare(&time, "1.2.2007.14.5.9.0", "3.4.2001.14.5.9.0", false, false, false, nullptr, nullptr), 0);
    // Comparing accepts the short date too, and orders by year first; as plain text, 1.1.2008
    // would come before 31.12.2007.
    EXPECT_GT(TDataTypeInfo::Compare(&date, "1.1.2008", "31.12.2007", false, false, false, nullptr, nullptr), 0);

    const TDBFieldInfo number = fieldOf(kTypeNumber);
    // Compared as numbers: as text, 9,5 would come after 10. left returns the first operand as it
    // was read.
    EXPECT_LT(TDataTypeInfo::Compare(&number, "9,5", "10", false, false, false, &left, nullptr), 0);
    EXPECT_EQ(left, 9.5L);
    EXPECT_EQ(TDataTypeInfo::Compare(&number, "9,5", "9", false, false, true, nullptr, nullptr), 0);
    const TDBFieldInfo yesNo = fieldOf(kTypeYesNo);
    EXPECT_GT(TDataTypeInfo::Compare(&yesNo, "1", "0", false, false, false, nullptr, nullptr), 0);
    const TDBFieldInfo text = fieldOf(kTypeText);
    EXPECT_LT(TDataTypeInfo::Compare(&text, "Apfel", "Birne", false, true, false, nullptr, nullptr), 0);
    const TDBFieldInfo unknown = fieldOf(42);
    // An unknown type has no order, so two different texts count as equal.
    EXPECT_EQ(TDataTypeInfo::Compare(&unknown, "a", "b", false, false, false, nullptr, nullptr), 0);
    EXPECT_EQ(TDataTypeInfo::Compare(&number, "1,5", "1.50", true, false, false, nullptr, nullptr), 0);

    TDBFieldInfo custom = fieldOf(kTypeNumber);
    custom.compareFunc = [](const char*, const char*) -> int32_t { return 7; };
    // A field's own function goes before the type's rule, and its result comes back unchanged: 7,
    // though 1 is less than 2.
    EXPECT_EQ(TDataTypeInfo::Compare(&custom, "1", "2", false, false, false, nullptr, nullptr), 7);
}

// What a new record relies on when it leaves empty initial values alone.
TEST_F(DataTypeTest, EveryTypeThatKeepsEmptyInputEmptyNormalizesItSo)
{
    int kept = 0;
    for (int16_t type = kTypeText; type <= kTypeLink; ++type)
        for (bool allowEmpty : {false, true}) {
            const TDBFieldInfo field = fieldOf(type, 2, allowEmpty);
            // Types that turn empty input into something are passed over; the count at the end
            // keeps the test from passing because everything was skipped.
            if (!field.typeInfo.KeepsEmptyInputEmpty())
                continue;
            ++kept;
            EXPECT_EQ(stored(field, ""), "") << type << " " << allowEmpty;
        }
    // Eight types, each with and without empty values allowed, make 16 fields. Yes/no drops out
    // twice and number once, which leaves 13.
    EXPECT_EQ(kept, 13);   // all but yes/no and numbers that must hold a value
    EXPECT_EQ(stored(fieldOf(kTypeNumber, 2, false), ""), "0.00");
}

// A value taken as being in stored form already is what normalizing gives
// for it, validating or not; for dates that is any text of seven pieces.
TEST_F(DataTypeTest, StoredFormsAreWhatNormalizingGivesBack)
{
    // Builds every text over the alphabet up to the given length, the empty one included: from
    // start to end lie the texts of the last length, and each is extended by every character. end
    // is fixed beforehand because the list grows during the loop. Six characters up to length 5
    // make 9331 texts.
    const auto eachText = [](const std::string& alphabet, size_t longest, auto take) {
        std::vector<std::string> texts{""};
        for (size_t start = 0, length = 0; length < longest; ++length) {
            const size_t end = texts.size();
            for (size_t i = start; i < end; ++i)
                for (char c : alphabet)
                    texts.push_back(texts[i] + c);
            start = end;
        }
        for (const std::string& text : texts)
            take(text);
    };
    // Returns whether the field took the text as stored form, not whether the test succeeded, so
    // callers can count or compare the answer. Texts that are not in stored form are not
    // normalized at all.
    const auto check = [&](const TDBFieldInfo& field, const std::string& text) {
        if (!field.typeInfo.IsStoredForm(text))
            return false;
        for (bool validate : {false, true}) {
            std::string in = text;
            std::string out = "<unchanged>";
            const bool taken = field.typeInfo.Normalize(in, out, validate, nullptr);
            // The one exception: empty text can be in stored form for a field that must not be
            // empty, yet validation refuses it.
            if (validate && text.empty() && !field.typeInfo.allowEmpty) {
                EXPECT_FALSE(taken);
                continue;
            }
            EXPECT_TRUE(taken) << field.typeInfo.type << " '" << text << "'";
            EXPECT_EQ(out, text) << field.typeInfo.type << " " << validate;
        }
        return true;
    };
    int stored = 0;
    // One past the last type brings in an unknown one as well.
    for (int16_t type = kTypeText; type <= kTypeLink + 1; ++type)
        for (bool allowEmpty : {false, true})
            for (int16_t decimals : {0, 2}) {
                const TDBFieldInfo field = fieldOf(type, decimals, allowEmpty);
                eachText("01.-J ", 5, [&](const std::string& text) { stored += check(field, text); });
                for (const char* text : {"\\RVALUE:NOW", "1.2.2007.0.0.0.0", "1.2.2007", "12.50", "-0.00"})
                    stored += check(field, text);
            }
    // Guards against an IsStoredForm that says no to nearly everything, which would leave check
    // with little to compare.
    EXPECT_GT(stored, 50000);

    for (int16_t type : {kTypeDateTime, kTypeDate, kTypeTime}) {
        const TDBFieldInfo field = fieldOf(type);
        eachText("1. x", 8, [&](const std::string& text) {
            // Tests both directions: seven pieces must be taken, and any other count must not. A
            // failing ASSERT leaves only the lambda, so the remaining texts are still tried.
            ASSERT_EQ(check(field, text), TUSStrings(text, '.').Count() == 7) << type << " '" << text << "'";
        });
    }
    const TDBFieldInfo yesNo = fieldOf(kTypeYesNo);
    EXPECT_TRUE(yesNo.typeInfo.IsStoredForm("1"));
    // -1 is valid input for yes but is stored as 1, so it is not in stored form.
    EXPECT_FALSE(yesNo.typeInfo.IsStoredForm("-1"));
    EXPECT_FALSE(fieldOf(kTypeNumber, 2, false).typeInfo.IsStoredForm(""));
    EXPECT_TRUE(fieldOf(kTypeNumber, 2, true).typeInfo.IsStoredForm(""));
}

// A new entry's initial value is kept in stored form from entry to entry;
// every change of what normalising reads for it gives the value anew.
TEST_F(DataTypeTest, TheKeptInitialValueFollowsEveryChangeNormalizingReads)
{
    zlv::RegionalSettings english;
    english.languageId = 1033;
    zlv::RegionalSettings slashDate;
    slashDate.dateSeparator = '/';
    zlv::RegionalSettings dotTime;
    dotTime.timeSeparator = '.';
    zlv::RegionalSettings both = slashDate;
    both.timeSeparator = '.';
    // The changes work on one field and build on each other, so the order of the steps matters:
    // decimals stays 3 from its step onwards. Steps about settings ignore the field and pin
    // instead.
    struct Step {
        const char* what;
        std::function<void(TDataTypeInfo&)> change;
    };
    // Some steps change one thing that is easily missed: Ja and Na have the same length, and a new
    // language alters neither the type nor the text, yet turns 1.234,5 from 1234.500 into 1.234.
    const Step steps[] = {
        {"number", [](TDataTypeInfo& t) { t.type = kTypeNumber, t.initialValue = "1,5"; }},
        {"unchanged", [](TDataTypeInfo&) {}},
        {"decimals", [](TDataTypeInfo& t) { t.decimals = 3; }},
        {"comma and point", [](TDataTypeInfo& t) { t.initialValue = "1.234,5"; }},
        {"language", [&](TDataTypeInfo&) { pin(english); }},
        {"language back", [&](TDataTypeInfo&) { pin(zlv::RegionalSettings()); }},
        {"empty", [](TDataTypeInfo& t) { t.initialValue.clear(); }},
        {"empty allowed", [](TDataTypeInfo& t) { t.allowEmpty = true; }},
        {"empty refused", [](TDataTypeInfo& t) { t.allowEmpty = false; }},
        {"yes/no", [](TDataTypeInfo& t) { t.type = kTypeYesNo, t.initialValue = "Ja"; }},
        {"text of the same length", [](TDataTypeInfo& t) { t.initialValue = "Na"; }},
        {"date", [](TDataTypeInfo& t) { t.type = kTypeDate, t.initialValue = "3.4.99"; }},
        {"date separator", [&](TDataTypeInfo&) { pin(slashDate); }},
        {"date with that separator", [](TDataTypeInfo& t) { t.initialValue = "3/4/99"; }},
        {"stored date", [](TDataTypeInfo& t) { t.initialValue = "3.4.1999.0.0.0.0"; }},
        {"separators back", [&](TDataTypeInfo&) { pin(zlv::RegionalSettings()); }},
        {"time", [](TDataTypeInfo& t) { t.type = kTypeTime, t.initialValue = "14.05.09"; }},
        {"time separator", [&](TDataTypeInfo&) { pin(dotTime); }},
        {"date and time", [](TDataTypeInfo& t) { t.type = kTypeDateTime, t.initialValue = "3/4/2001 7.8.9"; }},
        {"both separators", [&](TDataTypeInfo&) { pin(both); }},
        {"text", [](TDataTypeInfo& t) { t.type = kTypeText; }},
        {"binary", [](TDataTypeInfo& t) { t.type = kTypeBinary; }},
        {"link", [](TDataTypeInfo& t) { t.type = kTypeLink, t.initialValue = "-1"; }},
        {"number again", [](TDataTypeInfo& t) { t.type = kTypeNumber; }},
    };
    TDBFieldInfo field = fieldOf(kTypeText);
    for (const Step& step : steps) {
        step.change(field.typeInfo);
        // The first round must notice the change; the second asks again with nothing changed,
        // where a kept value has to give the same.
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(field.typeInfo.NextInitialValue(), stored(field, field.typeInfo.initialValue))
                << step.what << " " << round;
    }

    // A counting field gives the next number; once it no longer counts, the
    // initial value again.
    field.typeInfo.counting = true;
    // The counter holds the last number given out, so 16 leads to 17. The number comes without the
    // field's three decimals.
    field.typeInfo.counterValue = 16;
    EXPECT_EQ(field.typeInfo.NextInitialValue(), "17");
    EXPECT_EQ(field.typeInfo.NextInitialValue(), "18");
    field.typeInfo.counting = false;
    // The last steps left a number field with the initial value -1, so this is -1.000 and not the
    // next count.
    EXPECT_EQ(field.typeInfo.NextInitialValue(), stored(field, field.typeInfo.initialValue));

    // "Now" is read for every entry.
    field.typeInfo.type = kTypeDateTime;
    field.typeInfo.initialValue = "\\RVALUE:NOW";
    // Copied into a string, so that the second call cannot alter what is compared.
    const std::string first(field.typeInfo.NextInitialValue());
    // Long enough for the milliseconds to move on; without the wait both values could be the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::string second(field.typeInfo.NextInitialValue());
    EXPECT_NE(first, second);
    EXPECT_EQ(std::count(second.begin(), second.end(), '.'), 6) << second;
}

TEST_F(DataTypeTest, ValueClassAndSqlTypes)
{
    // The three lists belong together by position. The 9 at the end is an unknown type, which gets
    // the same results as text.
    const int16_t types[] = {kTypeText, kTypeNumber, kTypeYesNo, kTypeBinary, kTypeDateTime, kTypeDate, kTypeTime, kTypeLink, 9};
    const int classes[] = {0, 1, 2, 0, 2, 2, 2, 0, 0};
    const int16_t sql[] = {12, 8, -7, -3, 11, 9, 10, 12, 12};
    for (size_t i = 0; i < std::size(types); ++i) {
        const TDBFieldInfo field = fieldOf(types[i]);
        EXPECT_EQ(TDataTypeInfo::ValueClass(&field, nullptr), classes[i]) << types[i];
        EXPECT_EQ(field.typeInfo.ToSqlType(), sql[i]) << types[i];
    }
    // A number without decimals gets a type code of its own, 4 in place of 8.
    EXPECT_EQ(fieldOf(kTypeNumber, 0).typeInfo.ToSqlType(), 4);
}

TEST_F(DataTypeTest, FromSqlType)
{
    struct Case {
        int16_t sqlType;
        int16_t sourceDecimals;
        int16_t type;
        int16_t decimals;
        const char* dateFormat;
    };
    const Case cases[] = {
        {0, 3, kTypeText, 5, "%d.%m.%Y"},        {12, 3, kTypeText, 5, "%d.%m.%Y"},
        {-1, 3, kTypeText, 5, "%d.%m.%Y"},       {4, 3, kTypeNumber, 0, "%d.%m.%Y"},
        {-5, 3, kTypeNumber, 0, "%d.%m.%Y"},     {2, -1, kTypeNumber, 5, "%d.%m.%Y"},
        {8, 3, kTypeNumber, 3, "%d.%m.%Y"},      {9, 3, kTypeDate, 5, "%d.%m.%y"},
        {10, 3, kTypeTime, 5, "%H:%M:%S"},       {11, 3, kTypeDateTime, 5, "%d.%m.%y %H:%M:%S"},
        {-7, 3, kTypeYesNo, 5, "%d.%m.%Y"},      {-4, 3, kTypeBinary, 5, "%d.%m.%Y"},
        {13, 3, kTypeText, 5, "%d.%m.%Y"},       {-8, 3, kTypeText, 5, "%d.%m.%Y"},
    };
    for (const Case& c : cases) {
        TDataTypeInfo source;
        source.sqlType = c.sqlType;
        source.decimals = c.sourceDecimals;
        TDataTypeInfo target;
        // 5 differs from the results a conversion would write, so a 5 in the table means the
        // decimals were left alone. Whole-number types write 0, and 8 takes over the source's 3,
        // but a source value of -1 is not taken over.
        target.decimals = 5;
        TDataTypeInfo::FromSqlType(source, target);
        EXPECT_EQ(target.type, c.type) << c.sqlType;
        EXPECT_EQ(target.decimals, c.decimals) << c.sqlType;
        EXPECT_EQ(target.dateFormat, c.dateFormat) << c.sqlType;
    }
}

TEST_F(DataTypeTest, DateCheckOfTheQueryLanguage)
{
    int32_t day = 0, month = 0, year = 0;
    char separator = 0;
    EXPECT_EQ(QX_DateTextToNumber("24.12.2007", &day, &month, &year, &separator), 20071224);
    // The number is year times 10000 plus month times 100 plus day, with the year as written: 99
    // gives 990403, without the century a date field would add.
    EXPECT_EQ(QX_DateTextToNumber("3/4/99", &day, &month, &year, &separator), 990403);
    EXPECT_EQ(separator, '/');
    // The outputs may be left out. -1 stands for text that is no date, which includes a year of
    // five digits.
    EXPECT_EQ(QX_DateTextToNumber("2007"), -1);
    EXPECT_EQ(QX_DateTextToNumber("1.1.12345"), -1);
    EXPECT_EQ(QX_DateTextToNumber(""), -1);
    EXPECT_EQ(QX_DateTextToNumber("abc"), -1);
}

TEST_F(DataTypeTest, IntegerAndDecimalReading)
{
    EXPECT_EQ(ReadInteger("  -42abc"), -42);
    EXPECT_EQ(ReadInteger("x1"), 0);
    // An integer that is too large stops at the limit, whereas a decimal that is too large gives 0
    // in the last line of this test.
    EXPECT_EQ(ReadInteger("99999999999999999999999"), INT64_MAX);
    EXPECT_EQ(ReadDecimal(" 1.5e2x"), 150.0L);
    // An exponent without digits is ignored and the number before it counts.
    EXPECT_EQ(ReadDecimal("1.5e"), 1.5L);
    EXPECT_EQ(ReadDecimal("."), 0.0L);
    EXPECT_EQ(ReadDecimal("1e99999"), 0.0L);
}

} // namespace
} // namespace korvax::test

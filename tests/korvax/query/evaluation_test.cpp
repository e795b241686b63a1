/*
 * Tests the expression language on its own, with fields kept in a map instead of a database. Most
 * tests call evaluate, which parses a text on the fixture's host and returns the result or the
 * error. The host lives for a whole test, so variables and fields set by one call are there for
 * the next, and some tests depend on that. The last two tests leave the language aside and hold
 * the number conversions against the C library.
 */
#include "korvax/query/query_expr.h"

#include "platform/ui_services.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace korvax::query {
namespace {

// Fields held in a map; index 9 refuses writes.
class FieldHost : public QueryExpr {
public:
    const char* ReadField(std::string& text, int32_t index) override
    {
        ++reads;
        auto it = fields.find(index);
        // An index without a value reads as the empty text and is not an error; a null return
        // means success.
        text = it == fields.end() ? std::string() : it->second;
        return nullptr;
    }
    const char* WriteField(int32_t index, std::string_view text) override
    {
        if (index == 9)
            return kAssignmentFailed;
        fields[index] = std::string(text);
        return nullptr;
    }
    std::map<int32_t, std::string> fields;
    int reads = 0;
};

int calls = 0;
const char* counted(std::string& result, void*, std::span<const std::string>)
{
    // The count is the only trace of a call, which lets a test prove that an operand was skipped.
    ++calls;
    result = "1";
    return nullptr;
}

const char* joinFive(std::string& result, void*, std::span<const std::string> args)
{
    for (const std::string& a : args)
        result += a + ";";
    return nullptr;
}

class EvaluationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument is the number of parameters; with 0 the scripts name the function
        // without parentheses.
        ASSERT_EQ(host.DefineFunction("counted", false, counted, nullptr, 0), nullptr);
        ASSERT_EQ(host.DefineFunction("five", false, joinFive, nullptr, 5), nullptr);
        host.fields[3] = "drei";
    }

    std::string evaluate(std::string_view text)
    {
        // Marked with a prefix so that a parse error cannot pass for the evaluation error a case
        // expects.
        if (const char* error = host.Parse(text))
            return std::string("parse: ") + error;
        std::string result;
        const char* error = host.EvaluateString(result);
        return error ? error : result;
    }

    FieldHost host;
};

TEST_F(EvaluationTest, ValueConversionsAndOperators)
{
    struct Case { const char* text; const char* result; };
    // Numbers become texts of up to 18 significant digits: 10 to the 17th still prints in full,
    // while 10 to the 18th needs 19 digits and turns to "1e+18". In "a" & 1 + 2 the sum binds
    // tighter and gives "a3". The operator *= asks whether the left text contains the right one,
    // so the empty text is always found. In x & (x := "b") the left value is taken before the
    // assignment, hence "ab". Statements that yield no value give the empty text.
    const Case cases[] = {
        {"\"10\" < \"9\";", "1"},             // texts compare as texts
        {"\"10\" < 9;", "0"},                 // a number makes it numeric
        {"\"abc\" = 0;", "1"},                // no number prefix: 0 without error
        {"\" \t 12xyz\" = 12;", "1"},
        {"\"-1.5e1\" + 0;", "-15"},
        {"\"0x10\" + 0;", "0"},               // no hexadecimal form
        {"\"inf\" + 0;", "0"},
        {"\"a\" & 1 + 2;", "a3"},
        {"1 + \"2\";", "3"},
        {"\"1\" & 2;", "12"},
        {"10 / 4;", "2.5"},
        {"1 / 0;", QX_ErrDefs::kDivisionByZero},
        {"pow(2, 64);", "1.84467440737095516e+19"},
        {"1 / 3;", "0.333333333333333333"},
        {"0.0001;", "0.0001"},
        {"0.00001;", "1e-05"},
        {"100000000000000000;", "100000000000000000"},
        {"1000000000000000000;", "1e+18"},
        {"mod(7, 3);", "1"},
        {"pow(2, 10);", "1024"},
        {"\"au\" *= \"u\";", "1"},
        {"\"Haus\" *= \"au\";", "1"},
        {"\"Haus\" *= \"AU\";", "0"},
        {"\"Haus\" *= \"\";", "1"},
        {"^\"\xE4\xF6\xFC\xFF\x9A\x9C\x9E\xDF\";", "\xC4\xD6\xDC\x9F\x8A\x8C\x8E\xDF"},
        {"\"\xE4\" = \"\xC4\";", "0"},        // case-sensitive
        {"\"a\" < \"B\";", "1"},              // collation, not byte order
        {"\"0\" ? 1 : 2;", "1"},              // the text 0 is true
        {"0 ? 1 : 2;", "2"},
        {"\"\" ? 1 : 2;", "2"},
        {"3 and \"x\";", "1"},
        {"0 or \"\";", "0"},
        {"not \"\";", "1"},
        {"2 <= 2;", "1"}, {"2 <> 2;", "0"}, {"3 >= 2;", "1"}, {"3 > 4;", "0"},
        {"var x := \"a\"; x & (x := \"b\");", "ab"},
        {"var y := 5; $y & #\"7\";", "57"},
        {"five(1, \"b\", 2.5, \"\", 5);", "1;b;2.5;;5;"},
        {"if 0 then 1;", ""},
        {"var w := 0; while w < 2 do w := w + 1;", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(evaluate(c.text), c.result);
    }
}

TEST_F(EvaluationTest, MathErrors)
{
    struct Case { const char* text; const char* result; };
    // Failures must come back as errors, not as infinities or NaN. The sine of 1e18 is accepted
    // while arguments from 9.3e18 up are refused; the accepted one is only compared with 2, so the
    // test asks for a usable number and not for particular digits. Texts that overflow or
    // underflow on conversion report the same errors as the functions.
    const Case cases[] = {
        {"sqrt(0 - 1);", QX_ErrDefs::kFloatDomain},
        {"log(0);", QX_ErrDefs::kFloatDomain},
        {"log10(0);", QX_ErrDefs::kFloatDomain},
        {"log(0 - 1);", QX_ErrDefs::kFloatDomain},
        {"acos(2);", QX_ErrDefs::kFloatDomain},
        {"pow(0, 0 - 1);", QX_ErrDefs::kFloatDomain},
        {"pow(0 - 8, 0.5);", QX_ErrDefs::kFloatDomain},
        {"mod(1, 0);", QX_ErrDefs::kFloatDomain},
        {"exp(100000);", QX_ErrDefs::kFloatOverflow},
        {"exp(0 - 100000);", QX_ErrDefs::kFloatUnderflow},
        {"cosh(100000);", QX_ErrDefs::kFloatOverflow},
        {"sin(1e20);", QX_ErrDefs::kFloatDomain},
        {"cos(0 - 1e19);", QX_ErrDefs::kFloatDomain},
        {"tan(9.3e18);", QX_ErrDefs::kFloatDomain},
        {"sin(1e18) < 2;", "1"},
        {"floor(2.7) + ceil(2.1);", "5"},
        {"\"1e99999\" + 0;", QX_ErrDefs::kFloatOverflow},
        {"\"1e-99999\" + 0;", QX_ErrDefs::kFloatUnderflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(evaluate(c.text), c.result);
    }
}

TEST_F(EvaluationTest, ShortCircuitSkipsTheRightOperand)
{
    // The counter is global and outlives a test, so it is reset here. The results alone would not
    // reveal a needless call: 0 and 1 is 0 as well, and 1 or 1 is 1.
    calls = 0;
    EXPECT_EQ(evaluate("0 and counted;"), "0");
    EXPECT_EQ(evaluate("1 or counted;"), "1");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(evaluate("1 and counted;"), "1");
    EXPECT_EQ(calls, 1);
}

TEST_F(EvaluationTest, FieldsReadAndWriteTheSameIndex)
{
    // A text index is converted to a number, so both forms reach field 3, and the assignment
    // itself yields the value assigned.
    EXPECT_EQ(evaluate("Field[3] := Field[\"3\"] & \"!\";"), "drei!");
    EXPECT_EQ(host.fields[3], "drei!");
    EXPECT_EQ(evaluate("@3;"), "drei!");
    EXPECT_EQ(evaluate("@7 := 2 * 3;"), "6");
    EXPECT_EQ(host.fields[7], "6");
    EXPECT_EQ(evaluate("@9 := 1;"), QX_ErrDefs::kAssignmentFailed);
    EXPECT_EQ(evaluate("Field[4096];"), QX_ErrDefs::kBadFieldIndex);
    EXPECT_EQ(evaluate("Field[0 - 1] := 1;"), QX_ErrDefs::kBadFieldIndex);
    // 3e10 does not fit a 32-bit integer and fails in the conversion, before the index range is
    // looked at; hence the different error.
    EXPECT_EQ(evaluate("Field[3e10];"), QX_ErrDefs::kIntegerRange);
    EXPECT_EQ(evaluate("@12;"), "") << "a missing value reads as the empty text";
}

TEST_F(EvaluationTest, ErrorsStopAndKeepWhatWasAssigned)
{
    // The assignment before the division stays and the one after it is never reached, so the next
    // call on the same host reads 2.
    EXPECT_EQ(evaluate("var e := 1; e := 2; 1 / 0; e := 3;"), QX_ErrDefs::kDivisionByZero);
    EXPECT_EQ(evaluate("e;"), "2");
    bool truth = true;
    ASSERT_EQ(host.Parse("if 0 then 1;"), nullptr);
    ASSERT_EQ(host.EvaluateBool(truth), nullptr);
    EXPECT_FALSE(truth) << "no value counts as false";
}

class CancellingUi : public zlv::HeadlessUiServices {
public:
    // The first 1000 polls say no, so a loop has to go round many times before it is stopped.
    bool cancelRequested() override { return ++polls > 1000; }
    int polls = 0;
};

TEST_F(EvaluationTest, LoopsStopWhenTheUserCancels)
{
    CancellingUi ui;
    zlv::installUiServices(&ui);
    EXPECT_EQ(evaluate("while 1 do 0;"), QX_ErrDefs::kUserBreak);
    // Without the reset the second loop would be cancelled at its first poll.
    ui.polls = 0;
    EXPECT_EQ(evaluate("repeat 0; until 0;"), QX_ErrDefs::kUserBreak);
    // The services point to a local object, so they are withdrawn before it goes. The checks above
    // are EXPECTs, which let the test reach this line even when they fail.
    zlv::installUiServices(nullptr);
}

} // namespace
} // namespace korvax::query

namespace korvax::query {
namespace {

// The C library's printf and strtold in the "C" locale are the oracle of the
// number texts and conversions.
TEST(NumberText, MatchesTheCLibrary)
{
    // Several values sit at the edge of 18 digits: 999999999999999999 still fits, 1e18 does not.
    // Negative zero must keep its sign in the text.
    const long double values[] = {0.0L, -0.0L, 1, -1, 10, 2.5L, 1.0L / 3, 1e17L, 99999999999999999.0L,
                                  999999999999999999.0L, 1e18L, -1e18L, 123456789012345678.0L, 0.5L, 1.5L,
                                  2.5L, -2.5L, 1e-5L, 20071224000000000.0L, 1e300L, 18446744073709551616.0L};
    for (long double v : values) {
        char expected[6000];
        std::snprintf(expected, sizeof expected, "%.18Lg", v);
        EXPECT_EQ(QX_NumberToText(v), expected) << expected;
        std::snprintf(expected, sizeof expected, "%.0Lf", v);
        EXPECT_EQ(QX_IntegerText(v), expected) << expected;
    }
    // The long forms have ordinary values once their zeros and exponent are reckoned together: 0.
    // followed by 300 zeros and 15e302 is 15. The last one is 3e4930, which is near the top of an
    // 80-bit long double.
    const std::string texts[] = {"0", "-0", "17", "000000000000000001", "123456789012345678", "1234567890123456789",
                                 "20071224000000000", "+42", "-42x", "3.25", "1e5", " \t7",
                                 // long forms are shortened before the conversion
                                 std::string(500, '0') + "12.5", "0." + std::string(300, '0') + "15e302",
                                 "-" + std::string(150, '9') + ".999e-100", std::string(200, '1') + "e-4999",
                                 std::string(120, '0'), "3" + std::string(130, '0') + "e4800"};
    for (const std::string& text : texts) {
        long double ours = 0;
        QX_TextToNumber(text, ours);
        const long double theirs = std::strtold(text.c_str(), nullptr);
        EXPECT_EQ(ours, theirs) << text;
        // Zero and negative zero compare equal, so the sign is checked separately; "-0" would
        // otherwise pass with the sign lost.
        EXPECT_EQ(std::signbit(ours), std::signbit(theirs)) << text;
    }
}

// Short plain decimals are read without the library; the library's reading
// of the same texts is the oracle.
TEST(NumberText, PlainDecimalsMatchTheCLibrary)
{
    std::vector<std::string> texts = {"12345.25", "0.1", "-0.00", ".5", "5.", "-.75", "+3.", "0.3",
                                      "123456789.123456789", "1234567890.123456789", "0.000000000000000001",
                                      "999999999999999999.", "99999.99", "1.7976931348623157", "1..5", "."};
    // The fixed seed gives the same texts in every run, so a failure can be repeated.
    std::mt19937_64 random(20071224);
    for (int i = 0; i < 20000; ++i) {
        // One to twenty digits; the longest can exceed a 64-bit integer.
        const int digits = 1 + static_cast<int>(random() % 20);
        // For three digits this gives 0 to 4: 0 puts the point first, 3 puts it last, and 4 leaves
        // it out.
        const int point = static_cast<int>(random() % (digits + 2));   // past the end: no point
        std::string text = random() % 4 == 0 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        // The loop stops before this position, so a point at the very end has to be added here.
        if (point == digits)
            text += '.';
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        long double ours = 0;
        QX_TextToNumber(text, ours);
        const long double theirs = std::strtold(text.c_str(), nullptr);
        // Stops at the first mismatch, where an EXPECT could report thousands of texts.
        ASSERT_EQ(ours, theirs) << text;
        ASSERT_EQ(std::signbit(ours), std::signbit(theirs)) << text;
    }
}

} // namespace
} // namespace korvax::query

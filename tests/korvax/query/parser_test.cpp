/*
 * Tests the expression language by itself, with no database behind it: which texts are refused,
 * with what message, position and token, and what accepted texts evaluate to. The fixture defines
 * two functions, a number and a field on one QueryExpr, and each test parses texts with it one
 * after the other. Parsing replaces the tree but keeps the variables, so cases that share the
 * object can see what earlier ones declared. Further tests look at the printed tree and at the
 * limits on length and nesting.
 */
#include "korvax/query/query_expr.h"

#include <gtest/gtest.h>
#include <sstream>

namespace korvax::query {
namespace {

// Joins its arguments with a bar so that a test can see both texts and their order. It reads two
// elements unchecked, which relies on the parser refusing calls with another number of arguments.
const char* twoArgs(std::string& result, void*, std::span<const std::string> args)
{
    result = args[0] + "|" + args[1];
    return nullptr;
}

const char* noArgs(std::string& result, void*, std::span<const std::string>)
{
    result = "n";
    return nullptr;
}

class ParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument is the number of parameters. An ASSERT that fails in SetUp keeps the
        // test body from running, so no test works with half the definitions.
        ASSERT_EQ(query.DefineFunction("two", false, twoArgs, nullptr, 2), nullptr);
        ASSERT_EQ(query.DefineFunction("none", false, noArgs, nullptr, 0), nullptr);
        ASSERT_EQ(query.DefineNumber("v", false, 3), nullptr);
        ASSERT_EQ(query.DefineField("Konto", false, 2), nullptr);
    }

    // Folds the three outcomes into one string: the result, or the message behind "parse: " or
    // "eval: ". This lets a table of cases expect an error in the same column as a value.
    std::string evaluate(std::string_view text)
    {
        const char* error = query.Parse(text);
        if (error)
            return std::string("parse: ") + error;
        std::string result;
        error = query.EvaluateString(result);
        return error ? std::string("eval: ") + error : result;
    }

    QueryExpr query;
};

struct ParseErrorCase {
    const char* text;
    const char* error;
    // Offset from 0 of the token that was refused, or of the end of the text if nothing is left to
    // read.
    int position;
    const char* token;
};

TEST_F(ParserTest, ErrorsWithPositionAndToken)
{
    // The longest name, string or number allowed has 31998 characters, so these are one too long.
    // The quotes of a string do not count.
    const std::string longName(31999, 'n');
    const std::string longString = "\"" + std::string(31999, 's') + "\";";
    // The position is where the parser notices the error. In "1 < 2 < 3;" comparisons do not
    // chain, so after 1 < 2 a semicolon is due and the second "<" at offset 6 is refused. In
    // "-(1+1);" the operand is checked after it has been read, so the error names the ";" at
    // offset 6.
    const ParseErrorCase cases[] = {
        {"", QX_ErrDefs::kEmptyInput, 0, ""},
        {"  \t\n ", QX_ErrDefs::kEmptyInput, 5, ""},
        {"1", QX_ErrDefs::kSemicolonExpected, 1, ""},
        {"1  ", QX_ErrDefs::kSemicolonExpected, 3, ""},
        {"1 < 2 < 3;", QX_ErrDefs::kSemicolonExpected, 6, "<"},
        {"x := 1;", QX_ErrDefs::kUnknownIdentifier, 0, "x"},
        {"var if := 1;", QX_ErrDefs::kVariableNameExpected, 4, "if"},
        {"var two := 1;", QX_ErrDefs::kVariableNameExpected, 4, "two"},
        {"global x := 1;", QX_ErrDefs::kVarExpected, 7, "x"},
        {"var pz 1;", QX_ErrDefs::kAssignExpected, 7, "1"},
        {"-(1+1);", QX_ErrDefs::kNumericArgumentExpected, 6, ";"},
        {"-v;", QX_ErrDefs::kNumericArgumentExpected, 2, ";"},
        {"@4096;", QX_ErrDefs::kBadFieldIndex, 1, "4096"},
        {"@-1;", QX_ErrDefs::kNumericArgumentExpected, 1, "-"},
        {"@3000000000;", QX_ErrDefs::kIntegerRange, 1, "3000000000"},
        {"@v;", QX_ErrDefs::kNumericArgumentExpected, 1, "v"},
        {"two(1);", QX_ErrDefs::kParamExpected, 5, ")"},
        {"two(1,2,3);", QX_ErrDefs::kParamListCloseExpected, 7, ","},
        {"two 1;", QX_ErrDefs::kParamListOpenExpected, 4, "1"},
        {"sqrt 4;", QX_ErrDefs::kParamListOpenExpected, 5, "4"},
        {"pow(2);", QX_ErrDefs::kParamExpected, 5, ")"},
        {"\"abc\\\"", QX_ErrDefs::kMissingQuote, 0, "abc\""},
        {".5;", QX_ErrDefs::kIllegalCharacter, 0, "."},
        {"1 + .!%~ 2;", QX_ErrDefs::kIllegalCharacter, 4, ".!%~"},
        {"field[1];", QX_ErrDefs::kUnknownIdentifier, 0, "field"},
        {"Field 1;", QX_ErrDefs::kBracketOpenExpected, 6, "1"},
        {"Field[1;", QX_ErrDefs::kBracketCloseExpected, 7, ";"},
        {"(1;", QX_ErrDefs::kParenExpected, 2, ";"},
        {"1 ? 2;", QX_ErrDefs::kColonExpected, 5, ";"},
        {"{ 1;", QX_ErrDefs::kBraceExpected, 4, ""},
        {"if 1 2;", QX_ErrDefs::kThenExpected, 5, "2"},
        {"while 0 1;", QX_ErrDefs::kDoExpected, 8, "1"},
        {"repeat 1; 2;", QX_ErrDefs::kUntilExpected, 10, "2"},
        {"1 := 2;", QX_ErrDefs::kIllegalAssignment, 2, ":="},
        {"two(1,2) := 2;", QX_ErrDefs::kIllegalAssignment, 9, ":="},
        {"then;", QX_ErrDefs::kSyntaxError, 0, "then"},
        {"1e99999;", QX_ErrDefs::kFloatOverflow, 0, "1e99999"},
        {"1e-99999;", QX_ErrDefs::kFloatOverflow, 0, "1e-99999"},
        {"Konto(;", QX_ErrDefs::kSemicolonExpected, 5, "("},
    };
    for (const ParseErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(query.Parse(c.text), c.error);
        EXPECT_EQ(query.GetErrorPosition(), c.position);
        EXPECT_EQ(query.GetErrorToken(), c.token);
        // A refused text must not leave a tree behind, neither its own nor that of an earlier
        // parse.
        EXPECT_FALSE(query.hasTree());
    }

    EXPECT_STREQ(query.Parse(longName + ";"), QX_ErrDefs::kNameTooLong);
    // The token reported is cut off at the limit.
    EXPECT_EQ(query.GetErrorToken().size(), 31998u);
    EXPECT_STREQ(query.Parse(longString), QX_ErrDefs::kStringTooLong);
    EXPECT_EQ(query.GetErrorToken().size(), 31998u);
    EXPECT_STREQ(query.Parse(std::string(31999, '7') + ";"), QX_ErrDefs::kNumberTooLong);
    // Exactly at the limit the string is still accepted.
    EXPECT_EQ(query.Parse("\"" + std::string(31998, 's') + "\";"), nullptr);
}

TEST_F(ParserTest, EmptyTextLeavesNoTreeToEvaluate)
{
    EXPECT_STREQ(query.Parse(" "), QX_ErrDefs::kEmptyInput);
    // Starts as true because a false could not be told from a value that the failed call had
    // written.
    bool truth = true;
    EXPECT_STREQ(query.EvaluateBool(truth), QX_ErrDefs::kNoQuery);
    EXPECT_TRUE(truth) << "the out value is left alone on an error";
    // A script of empty blocks parses but has no tree.
    EXPECT_EQ(query.Parse("{ } {}"), nullptr);
    EXPECT_STREQ(query.EvaluateBool(truth), QX_ErrDefs::kNoQuery);
}

TEST_F(ParserTest, ParsesAndEvaluates)
{
    struct Case { const char* text; const char* result; };
    // A script's result is the value of its last statement. Subtraction groups from the left, so
    // 10 - 4 - 3 is 3, while assignments and ?: group from the right: a := b := 7 sets both
    // variables. "not" binds tighter than "=", so not 0 = 1 is (not 0) = 1. "#" takes the number
    // at the start of a text, which makes "12abc" count as 12.
    const Case cases[] = {
        {"1;", "1"},
        {"-5;", "-5"},
        {"-(5);", "-5"},
        {"- -5;", "5"},
        {"+(-(5));", "-5"},
        {"2.9 + 0;", "2.9"},
        {"1.;", "1"},
        {"1e3;", "1000"},
        {"1e;", "parse: unbekannter Identifier"}, // "1", then the name e
        {"two(1, 2);", "1|2"},
        {"none & none;", "nn"},
        {"1 ? 2 : 0 ? 3 : 4;", "2"},
        {"0 ? 2 : 0 ? 3 : 4;", "4"},
        {"not 0 = 1;", "1"},
        {"not 1 = 0;", "1"}, // (not 1) = 0
        {"1 + 2 * 3;", "7"},
        {"(1 + 2) * 3;", "9"},
        {"10 - 4 - 3;", "3"},
        {"\"a\\\\b\\n\\\"\";", "a\\bn\""},
        {"var x := 1; x := x + 1; x;", "2"},
        {"var a := 0; var b := 0; a := b := 7; a & b;", "77"},
        {"{ 1; 2; }", "2"},
        {"{} 5;", "5"},
        {"if 1 then {} else 2;", ""},
        {"var i := 0; while i < 5 do i := i + 1; i;", "5"},
        {"var j := 0; repeat j := j + 1; until j >= 3; j;", "3"},
        {"var k := 0; repeat {} until 1; k;", "0"},
        {"sqrt(16) + pow(2, 3) + mod(7, 3);", "13"},
        {"abs(-(3));", "3"},
        {"^\"gr\xFC\xDF\";", "GR\xDC\xDF"},
        {"#\"12abc\" + 1;", "13"},
        {"$2 & $3;", "23"},
    };
    for (const Case& c : cases) {
        // All cases run on the same query and their variables stay, which is why the scripts
        // declare different names.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(evaluate(c.text), c.result);
    }
}

TEST_F(ParserTest, VariablesOutliveAParseAndAFailedParse)
{
    // A declaration is a statement with a value, so the script gives the 41 it assigned.
    ASSERT_EQ(evaluate("var kept := 41;"), "41");
    EXPECT_EQ(evaluate("kept := kept + 1;"), "42");
    // The text breaks off after the plus, so the declaration is parsed but its assignment never
    // runs.
    EXPECT_STREQ(query.Parse("var later := 1; 1 +;"), QX_ErrDefs::kSyntaxError);
    EXPECT_EQ(evaluate("later;"), "0") << "declared before the error, still there with 0";
    EXPECT_EQ(evaluate("var kept := kept;"), "42") << "declaring again reuses the variable";
}

TEST_F(ParserTest, FieldAccessForms)
{
    std::ostringstream dump;
    // A fixed index is cut to a whole number, so @2.9 is field 2, and 4095 is the highest one
    // accepted. The index of Field[1+1] is an expression and shows up as a node of its own.
    ASSERT_EQ(query.Parse("@2.9; @4095; Konto; Field[1+1];"), nullptr);
    query.Dump(dump);
    EXPECT_NE(dump.str().find("@(2)"), std::string::npos);
    EXPECT_NE(dump.str().find("@(4095)"), std::string::npos);
    EXPECT_NE(dump.str().find("field ("), std::string::npos);
    bool truth = false;
    // The fixture provides nothing that could deliver field values, so the tree is valid but
    // evaluating it fails.
    EXPECT_STREQ(query.EvaluateBool(truth), QX_ErrDefs::kFieldAccessFailed);
}

TEST_F(ParserTest, DumpShowsTheTree)
{
    // Statements hang in a chain that grows to the left: the first two form the inner seq. "&"
    // joins texts, so the number v is wrapped in tostr while the literal "t" is not.
    ASSERT_EQ(query.Parse("1; 2; v & \"t\";"), nullptr);
    std::ostringstream dump;
    query.Dump(dump);
    EXPECT_EQ(dump.str(),
              "  seq(\n"
              "    seq(\n"
              "      num(1)\n"
              "      num(2)\n"
              "    )\n"
              "    &(\n"
              "      tostr(\n"
              "        var('v')\n"
              "      )\n"
              "      str(\"t\",1)\n"
              "    )\n"
              "  )\n");
}

TEST_F(ParserTest, DeepInputEndsInAnErrorNotACrash)
{
    const std::string parens = std::string(5000, '(') + "1" + std::string(5000, ')') + ";";
    EXPECT_STREQ(query.Parse(parens), QX_ErrDefs::kNestedTooDeep);
    std::string nots;
    for (int i = 0; i < 5000; ++i)
        nots += "not ";
    EXPECT_STREQ(query.Parse(nots + "1;"), QX_ErrDefs::kNestedTooDeep);
    // A long sum has no parentheses, but it groups from the left and each plus puts another level
    // on top of the tree, so it meets the same limit.
    std::string sum = "1";
    for (int i = 0; i < 5000; ++i)
        sum += "+1";
    EXPECT_STREQ(query.Parse(sum + ";"), QX_ErrDefs::kNestedTooDeep);
    // Long scripts are fine: statements do not nest.
    std::string script = "var n := 0;";
    // Each round adds one statement, so the final value also proves that all 20000 were run, not
    // just parsed.
    for (int i = 0; i < 20000; ++i)
        script += "n := n + 1;";
    EXPECT_EQ(evaluate(script + "n;"), "20000");
    // Moderate nesting parses.
    EXPECT_EQ(evaluate(std::string(50, '(') + "1" + std::string(50, ')') + ";"), "1");
}

} // namespace
} // namespace korvax::query

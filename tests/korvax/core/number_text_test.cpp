// The whole-number way of reformatting decimals against the way through
// long double, over many generated texts and the rounding points that
// matter; and stored numbers under both kinds of regional settings.

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "korvax/core/field_info.h"
#include "korvax/core/number_text.h"

namespace korvax::test {
namespace {

std::string SlowWay(const std::string& text, int decimals)
{
    return FormatFixed(ReadDecimal(text), decimals);
}

std::string FastWay(const std::string& text, int decimals)
{
    std::string out = "<unchanged>";
    ReformatDecimal(text, decimals, out);
    return out;
}

class DecimalTextGenerator {
public:
    explicit DecimalTextGenerator(unsigned seed) : random_(seed) {}

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::string Digits(int count)
    {
        std::string out;
        for (int i = 0; i < count; ++i)
            out.push_back(static_cast<char>('0' + Below(10)));
        return out;
    }

    // Signs, blanks, leading and trailing zeros, lone points, exponents,
    // tails of other characters, up to 22 digits either side.
    std::string Text()
    {
        std::string out;
        if (Below(8) == 0)
            out += Below(2) ? " " : "\t ";
        switch (Below(4)) {
        case 0: out += '-'; break;
        case 1: out += '+'; break;
        default: break;
        }
        if (Below(5) == 0)
            out += std::string(static_cast<size_t>(Below(4)), '0');
        out += Digits(Below(3) == 0 ? Below(23) : Below(8));
        if (Below(4) != 0) {
            out += '.';
            out += Digits(Below(3) == 0 ? Below(23) : Below(6));
            if (Below(4) == 0)
                out += std::string(static_cast<size_t>(1 + Below(4)), '0');
        }
        switch (Below(12)) {
        case 0: out += "e" + std::to_string(Below(30) - 15); break;
        case 1: out += "E+"; break;
        case 2: out += "abc"; break;
        case 3: out += ".5"; break;
        default: break;
        }
        return out;
    }

    // Exactly on or one digit beside a rounding point of the decimals.
    std::string RoundingEdge(int decimals)
    {
        std::string out = Below(2) ? "-" : "";
        out += Digits(1 + Below(6 + Below(12)));
        out += '.';
        out += Digits(decimals);
        switch (Below(4)) {
        case 0: out += "5"; break;
        case 1: out += "49999999"; break;
        case 2: out += "50000001"; break;
        default: out += "5" + std::string(static_cast<size_t>(Below(5)), '0'); break;
        }
        return out;
    }

    int Decimals() { return Below(6) == 0 ? Below(32) - 1 : Below(5); }

    // A number as people type it, or one step beside that: a sign, leading
    // zeros, up to 20 whole digits, a decimal comma or point with up to 8
    // decimals, now and then a thousands point, a blank, an exponent, a tail.
    std::string Typed()
    {
        std::string out;
        switch (Below(6)) {
        case 0: out += '-'; break;
        case 1: out += '+'; break;
        default: break;
        }
        if (Below(6) == 0)
            out += std::string(static_cast<size_t>(1 + Below(3)), '0');
        out += Digits(Below(4) == 0 ? Below(21) : Below(8));
        if (Below(4) != 0) {
            out += Below(2) ? ',' : '.';
            out += Digits(Below(4) == 0 ? Below(9) : Below(4));
        }
        switch (Below(16)) {
        case 0: out.insert(out.size() / 2, "."); break;
        case 1: out.insert(out.size() / 2, ","); break;
        case 2: out.insert(0, Below(2) ? " " : "\t"); break;
        case 3: out += ' '; break;
        case 4: out += "e" + std::to_string(Below(9) - 4); break;
        case 5: out += Below(2) ? "x" : "-"; break;
        case 6: out += '5'; break;
        default: break;
        }
        return out;
    }

private:
    std::mt19937 random_;
};

TEST(NumberTextTest, ReformatDecimalEqualsTheWayThroughLongDouble)
{
    DecimalTextGenerator generate(20261217);
    for (int i = 0; i < 40000; ++i) {
        const std::string text = generate.Text();
        const int decimals = generate.Decimals();
        ASSERT_EQ(FastWay(text, decimals), SlowWay(text, decimals)) << "'" << text << "' " << decimals;
    }
    for (int i = 0; i < 20000; ++i) {
        const int decimals = generate.Below(6);
        const std::string text = generate.RoundingEdge(decimals);
        ASSERT_EQ(FastWay(text, decimals), SlowWay(text, decimals)) << "'" << text << "' " << decimals;
    }
}

// A text taken as already fixed is what both ways give back for it, and the
// fixed form of every number of up to 18 digits is taken as such.
TEST(NumberTextTest, IsFixedFormOnlyForWhatReformattingGivesBack)
{
    DecimalTextGenerator generate(1219);
    int fixed = 0;
    for (int i = 0; i < 40000; ++i) {
        const int decimals = generate.Decimals();
        const std::string input = generate.Text();
        const std::string output = FastWay(input, decimals);
        for (const std::string& text : {input, output}) {
            if (!IsFixedForm(text, decimals))
                continue;
            ++fixed;
            ASSERT_EQ(FastWay(text, decimals), text) << decimals;
            ASSERT_EQ(SlowWay(text, decimals), text) << decimals;
        }
        const auto digits = std::count_if(output.begin(), output.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits <= 18) {
            EXPECT_TRUE(IsFixedForm(output, decimals)) << "'" << output << "' " << decimals;
        }
    }
    EXPECT_GT(fixed, 30000);
    const struct {
        const char* text;
        int decimals;
    } notFixed[] = {{"01.50", 2}, {"1.5", 2}, {"1.500", 2}, {"1.", 0}, {".50", 2}, {"+1.50", 2},
                    {" 1.50", 2}, {"1.50 ", 2}, {"-", 0}, {"", 0}, {"1,50", 2}, {"1e2", 0},
                    {"1234567890123456789", 0}, {"12345678901234567.00", 2}};
    for (const auto& c : notFixed)
        EXPECT_FALSE(IsFixedForm(c.text, c.decimals)) << c.text;
    EXPECT_TRUE(IsFixedForm("-0.00", 2));
    EXPECT_TRUE(IsFixedForm("123456789012345678", 0));
    // The decimals are clamped as ReformatDecimal clamps them (the 31 digits
    // are beyond the whole-number way).
    EXPECT_FALSE(IsFixedForm("7." + std::string(30, '0'), 40));
    EXPECT_TRUE(IsFixedForm("7", -2));
}

// German input names its decimal mark ","; it reads as the same text with
// "." in its place, on the fast way and the slow one alike.
TEST(NumberTextTest, ReformatDecimalWithACommaReadsAsAPoint)
{
    DecimalTextGenerator generate(1712);
    for (int i = 0; i < 40000; ++i) {
        const std::string text = i % 2 ? generate.Text() : generate.RoundingEdge(generate.Below(6));
        if (text.find(',') != std::string::npos)
            continue;
        std::string comma = text;
        std::replace(comma.begin(), comma.end(), '.', ',');
        for (int decimals : {0, 2, generate.Decimals()}) {
            std::string out = "<unchanged>";
            ReformatDecimal(comma, decimals, out, ',');
            ASSERT_EQ(out, SlowWay(text, decimals)) << "'" << comma << "' " << decimals;
        }
    }
}

TEST(NumberTextTest, ReformatDecimalEdges)
{
    struct Case {
        const char* text;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {"0.125", 2, "0.12"},   // exactly halfway: printf's even neighbour
        {"0.375", 2, "0.38"},
        {"1.005", 2, "1.00"},   // just below halfway as a binary number
        {"2.5", 0, "2"},
        {"3.5", 0, "4"},
        {"0.05", 1, "0.1"},
        {"-0", 2, "-0.00"},
        {"-0.001", 2, "-0.00"},
        {"-.4", 0, "-0"},
        {"9.995", 2, "9.99"},
        {"9.9951", 2, "10.00"},
        {"999999999999999999", 0, "999999999999999999"},
        {"99999999999999999.99", 1, "100000000000000000.0"},
        {"123456789012345678901", 0, "123456789012345678904"},
        {"0.1", 25, "0.1000000000000000000013553"},
        {"1e3", 2, "1000.00"},
        {"1e", 2, "1.00"},
        {".", 2, "0.00"},
        {"-", 2, "0.00"},
        {"", 0, "0"},
        {"  +007.50x", 3, "7.500"},
        {"5", 99, "5.000000000000000000000000000000"},
        {"5", -3, "5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FastWay(c.text, c.decimals), c.expected) << c.text << " " << c.decimals;
        EXPECT_EQ(FastWay(c.text, c.decimals), SlowWay(c.text, c.decimals)) << c.text << " " << c.decimals;
    }
}

TEST(NumberTextTest, ReformatDecimalIntoItsOwnText)
{
    std::string text = "12,345";
    text[2] = '.';
    ReformatDecimal(text, 1, text);
    EXPECT_EQ(text, "12.3");
}

// The stored form of a number as it was made before the whole-number way.
std::string StoredBefore(const std::string& input, int decimals, bool german)
{
    std::string copy = input;
    if (german && copy.find('.') != std::string::npos && copy.find(',') != std::string::npos)
        copy.erase(std::remove(copy.begin(), copy.end(), '.'), copy.end());
    std::replace(copy.begin(), copy.end(), ',', '.');
    return FormatFixed(ReadDecimal(copy), decimals);
}

class StoredNumberTest : public EngineTest {};

TEST_F(StoredNumberTest, StoredNumbersUnderBothSeparatorRules)
{
    DecimalTextGenerator generate(4711);
    for (const bool german : {true, false}) {
        zlv::RegionalSettings settings;
        settings.languageId = german ? 1031 : 1033;
        pin(settings);
        for (int i = 0; i < 10000; ++i) {
            std::string input = generate.Text();
            // Thousands points and decimal commas as people type them.
            if (generate.Below(2))
                std::replace(input.begin(), input.end(), '.', ',');
            if (generate.Below(3) == 0 && input.size() > 3)
                input.insert(input.size() - 3, ".");
            TDBFieldInfo field;
            field.typeInfo.type = kTypeNumber;
            field.typeInfo.allowEmpty = false;
            field.typeInfo.decimals = static_cast<int16_t>(generate.Below(5));
            std::string in = input;
            std::string out;
            field.typeInfo.Normalize(in, out, false, nullptr);
            ASSERT_EQ(out, StoredBefore(input, field.typeInfo.decimals, german)) << "'" << input << "'";
        }
    }
}

// Numbers as they are mostly typed take a way of their own; they, and the
// texts just beside them, are stored as the general way stores them.
TEST_F(StoredNumberTest, TypedNumbersAreStoredAsBefore)
{
    const auto check = [](const std::string& input, int decimals, bool allowEmpty, bool german) {
        TDBFieldInfo field;
        field.typeInfo.type = kTypeNumber;
        field.typeInfo.allowEmpty = allowEmpty;
        field.typeInfo.decimals = static_cast<int16_t>(decimals);
        std::string in = input;
        std::string out = "<unchanged>";
        field.typeInfo.Normalize(in, out, false, nullptr);
        const std::string expected = allowEmpty && input.empty() ? "" : StoredBefore(input, decimals, german);
        EXPECT_EQ(out, expected) << "'" << input << "' " << decimals << (german ? " german" : "");
        return out == expected;
    };
    const char* const hand[] = {
        "12345,25", "12345.25", "-0,5", "+7", "007,50", "0", "-0", "000", "-", "+", ",", ".", ",5", "-,5",
        "12,", "12.", "1.234,56", "1,234.56", "1.234", "1,234", " 1,5", "1,5 ", "1,255", "1,250", "1,25000",
        "2,5", "0,125", "0,375", "999999999999999999", "9999999999999999999", "99999999999999999,9",
        "999999999999999999,0", "0000000000000000000001", "1e3", "1,5e1", "12a", "", "--1", "+-1", "1..2",
        "1,,2", "1,2,3", "-0,00", "12345678901234567,8",
        // Eight bytes and more, with the bytes just beside the digits in them.
        "1234567/", "1234567:", "1234567\xB9", "\xB1" "2345678", "12345678\xB0,5", "1234/5678,5",
        "12345678901234567:", "123456789012,25", "-12345678,5",
    };
    for (const bool german : {true, false}) {
        zlv::RegionalSettings settings;
        settings.languageId = german ? 1031 : 1033;
        pin(settings);
        for (const char* input : hand)
            for (int decimals : {-1, 0, 1, 2, 3, 6, 17, 18, 19, 30, 31})
                for (bool allowEmpty : {false, true})
                    check(input, decimals, allowEmpty, german);
        DecimalTextGenerator generate(german ? 1912 : 2612);
        int typed = 0;
        for (int i = 0; i < 40000; ++i) {
            const std::string input = generate.Typed();
            const int decimals = generate.Below(8) == 0 ? generate.Below(40) - 5 : generate.Below(7);
            char out[kTypedDecimalRoom];
            typed += FormatTypedDecimal(input, decimals, out) != 0;
            ASSERT_TRUE(check(input, decimals, generate.Below(2) == 0, german));
        }
        EXPECT_GT(typed, 15000);
    }
}

} // namespace
} // namespace korvax::test

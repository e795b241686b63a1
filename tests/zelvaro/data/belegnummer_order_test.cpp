// The receipt number order: the cases the order is known by, and the axioms
// of a strict weak order on random receipt numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "zelvaro/data/belegnummer_order.h"

namespace {

using zlv::CompareBelegnummer;

TEST(Belegnummer, KnownOrder)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"RE9", "RE10", -1},      // same letters, second numbers 9 and 10
        {"RE10", "RE9", 1},
        {"9", "10", -1},
        {"10", "10a", -1},        // no letter part before a letter part
        {"15", "RE1", -1},        // first numbers differ, only b has letters
        {"RE1", "15", 1},
        {"re5", "RE5", 0},        // equal ignoring case
        {"RE5", "re5", 0},
        {"--", "--", 0},
        {"2007-12", "2007-12", 0},
        {"A", "B", -1},
        {"Re2b", "RE2B", 0},
        {nullptr, "1", -1},
        {"1", nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareBelegnummer(c.a, c.b), c.expected) << (c.a ? c.a : "NULL") << " / " << (c.b ? c.b : "NULL");
}

TEST(Belegnummer, PairsThePartsLeaveOpenGetOneOrder)
{
    // '1a' and '1b' have no letter part (the letter after a one-digit run is
    // not seen); '2007-1' and '2007-2' differ only in the second number.
    const std::pair<const char*, const char*> pairs[] = {{"1a", "1b"}, {"2007-1", "2007-2"}, {"--", "++"}, {"5a", "5-"}};
    for (const auto& [a, b] : pairs) {
        const int ab = CompareBelegnummer(a, b), ba = CompareBelegnummer(b, a);
        EXPECT_NE(ab, 0) << a << " " << b;
        EXPECT_EQ(ab, -ba) << a << " " << b;
    }
    EXPECT_EQ(CompareBelegnummer("2007-1", "2007-2"), -1);
    EXPECT_EQ(CompareBelegnummer("1a", "1b"), -1);
}

std::string RandomReceipt(std::mt19937& rng)
{
    static const char alphabet[] = "0123456789012345abcAB-/ .\xE4";
    std::uniform_int_distribution<int> length(0, 8), pick(0, sizeof alphabet - 2);
    std::string text;
    for (int i = length(rng); i > 0; --i) text += alphabet[pick(rng)];
    return text;
}

TEST(Belegnummer, IsAStrictWeakOrder)
{
    std::mt19937 rng(20070101);
    std::vector<std::string> texts(10000);
    for (std::string& t : texts) t = RandomReceipt(rng);
    auto less = [](const std::string& a, const std::string& b) { return CompareBelegnummer(a.c_str(), b.c_str()) < 0; };
    // std::sort runs off its range with an order that is not strict weak;
    // the sanitizers see that.
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end(), less);
    for (size_t i = 1; i < sorted.size(); ++i) EXPECT_FALSE(less(sorted[i], sorted[i - 1])) << i;

    std::vector<std::string> sample(texts.begin(), texts.begin() + 60);
    sample.push_back("RE9");
    sample.push_back("re9");
    sample.push_back("1a");
    sample.push_back("1b");
    for (const std::string& a : sample) {
        EXPECT_FALSE(less(a, a)) << a;
        for (const std::string& b : sample) {
            const int ab = CompareBelegnummer(a.c_str(), b.c_str());
            EXPECT_EQ(ab, -CompareBelegnummer(b.c_str(), a.c_str())) << a << " / " << b;
            for (const std::string& c : sample) {
                const int bc = CompareBelegnummer(b.c_str(), c.c_str());
                const int ac = CompareBelegnummer(a.c_str(), c.c_str());
                if (ab < 0 && bc < 0) {
                    EXPECT_LT(ac, 0) << a << " < " << b << " < " << c;
                }
                // Equivalence is transitive too.
                if (ab == 0 && bc == 0) {
                    EXPECT_EQ(ac, 0) << a << " ~ " << b << " ~ " << c;
                }
            }
        }
    }
}

} // namespace

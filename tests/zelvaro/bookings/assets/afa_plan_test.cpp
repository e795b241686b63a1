// The depreciation plan: the published rows of linear and declining-balance
// plans, the rate rules by acquisition year, the memo value and the
// refused useful lives.
#include <gtest/gtest.h>

#include <cmath>

#include "zelvaro/bookings/assets/afa_plan.h"

namespace {

using namespace zelvaro::bookings;

struct Row {
    const char *year, *percent, *method, *afa, *cumulated, *residual;
};

// One row of inputs with the plan expected from them. The test fixes the day of acquisition at 15;
// years is the useful life, and rows holds one entry for each calendar year touched, so a start
// after January gives years + 1 rows.
struct PlanCase {
    const char* name;
    int month, year, years;
    double amount;
    bool linear, memo;
    std::vector<Row> rows;
};

class PlanVectors : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanVectors, RowsAsShown)
{
    const PlanCase& c = GetParam();
    const std::vector<CAFAValue> plan = BerechneAfaPlan(15, c.month, c.year, c.years, c.amount, c.linear, c.memo);
    const std::vector<PlanRowTexts> texts = PlanTexts(plan);
    // Must stop the test on a mismatch, because the loop below reads c.rows by the index of texts.
    ASSERT_EQ(texts.size(), c.rows.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const Row& r = c.rows[i];
        const PlanRowTexts expected{r.year, r.percent, r.method, r.afa, r.cumulated, r.residual};
        EXPECT_EQ(texts[i], expected) << "row " << i;
    }
    // The rows add up to the amount (less the memo value), and each row's
    // residual follows from the one before.
    double sum = 0, residual = c.amount;
    // Counts the months depreciated over the whole plan. A start in July 2007 with five years
    // gives 6 + 4 * 12 + 6 = 60, so a month lost or doubled at either end shows here even if the
    // amounts happen to look right.
    int months = 0;
    for (const CAFAValue& row : plan) {
        sum += row.afa;
        residual -= row.afa;
        months += row.months;
        EXPECT_NEAR(row.residual, residual, 1e-9);
    }
    EXPECT_NEAR(sum, c.memo ? c.amount - 1 : c.amount, 1e-9);
    EXPECT_EQ(months, 12 * c.years);
}

// The first case, traced: six months of 30 % on 1000 are 150, then 30 % of 850 is 255 and 30 % of
// 595 is 178.50. At the start of 2010 30 months remain for 416.50, so the linear rate is 12/30 =
// 40 % and beats 30 %; a year earlier it was 12/42, about 28.6 %, and did not. The memo value
// shortens only the last row, 82.30 for 83.30. In LinearWithMemo 900 over three years is 25 a
// month: ten months make 250, the last two 50 less 1.
INSTANTIATE_TEST_SUITE_P(
    Published, PlanVectors,
    testing::Values(
        PlanCase{"DegressiveThenLinear", 7, 2007, 5, 1000.00, false, false,
                 {{"2007", "30.00", "Degressiv", "150.00", "150.00", "850.00"},
                  {"2008", "30.00", "Degressiv", "255.00", "405.00", "595.00"},
                  {"2009", "30.00", "Degressiv", "178.50", "583.50", "416.50"},
                  {"2010", "40.00", "Linear", "166.60", "750.10", "249.90"},
                  {"2011", "40.00", "Linear", "166.60", "916.70", "83.30"},
                  {"2012", "40.00", "Linear", "83.30", "1000.00", "0.00"}}},
        PlanCase{"DegressiveWithMemo", 7, 2007, 5, 1000.00, false, true,
                 {{"2007", "30.00", "Degressiv", "150.00", "150.00", "850.00"},
                  {"2008", "30.00", "Degressiv", "255.00", "405.00", "595.00"},
                  {"2009", "30.00", "Degressiv", "178.50", "583.50", "416.50"},
                  {"2010", "40.00", "Linear", "166.60", "750.10", "249.90"},
                  {"2011", "40.00", "Linear", "166.60", "916.70", "83.30"},
                  {"2012", "40.00", "Linear", "82.30", "999.00", "1.00"}}},
        // Before 2006 twice the linear rate capped at 20 %, no better than 25 %:
        // linear from the start, and January gives n rows.
        PlanCase{"CappedBefore2006", 1, 2005, 4, 2000.00, false, false,
                 {{"2005", "25.00", "Linear", "500.00", "500.00", "1500.00"},
                  {"2006", "25.00", "Linear", "500.00", "1000.00", "1000.00"},
                  {"2007", "25.00", "Linear", "500.00", "1500.00", "500.00"},
                  {"2008", "25.00", "Linear", "500.00", "2000.00", "0.00"}}},
        PlanCase{"LinearWithMemo", 3, 2007, 3, 900.00, true, true,
                 {{"2007", "33.33", "Linear", "250.00", "250.00", "650.00"},
                  {"2008", "33.33", "Linear", "300.00", "550.00", "350.00"},
                  {"2009", "33.33", "Linear", "300.00", "850.00", "50.00"},
                  {"2010", "33.33", "Linear", "49.00", "899.00", "1.00"}}},
        PlanCase{"OneYearAfterJanuary", 4, 2008, 1, 1200.00, false, false,
                 {{"2008", "100.00", "Linear", "900.00", "900.00", "300.00"},
                  {"2009", "100.00", "Linear", "300.00", "1200.00", "0.00"}}},
        // A single row still leaves the memo value.
        PlanCase{"OneYearInJanuaryWithMemo", 1, 2008, 1, 500.00, false, true,
                 {{"2008", "100.00", "Linear", "499.00", "499.00", "1.00"}}}),
    [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

TEST(AfaPlan, DegressiveRateByYear)
{
    // The rate is a multiple of the linear one, capped: 2/years up to 20 % for 2005, 3/years up to
    // 30 % for 2006 to 2008. So 20 years give 0.10 in 2005 but 0.15 in 2007, while 5 years in 2006
    // would give 0.60 and are held at 0.30.
    struct Case {
        int year, years;
        double rate;
    } cases[] = {{2005, 10, 0.20}, {2005, 4, 0.20}, {2005, 20, 0.10}, {2006, 5, 0.30}, {2007, 20, 0.15},
                 {2008, 3, 0.30}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(DegressiveRate(c.year, c.years), c.rate) << c.year << "/" << c.years;
    // Ten years in 2005: 2/10 is not above the cap, and the first row is degressive.
    const std::vector<CAFAValue> plan = BerechneAfaPlan(1, 1, 2005, 10, 5000, false, false);
    ASSERT_FALSE(plan.empty());
    EXPECT_TRUE(plan.front().degressive);
    EXPECT_DOUBLE_EQ(plan.front().rate, 0.20);
    // Once linear, every later row is linear; the last row always is.
    bool linearSeen = false;
    for (const CAFAValue& row : plan) {
        // Tested before linearSeen is updated, so the row that makes the switch passes and only
        // the rows after it are held to it.
        if (linearSeen) {
            EXPECT_FALSE(row.degressive) << row.year;
        }
        linearSeen = linearSeen || !row.degressive;
    }
    EXPECT_FALSE(plan.back().degressive);
}

TEST(AfaPlan, RefusedInputsMakeNoRows)
{
    // The extreme values have to end in an empty plan as well, not in a huge one or an overflow;
    // 101 is the first life above the upper limit.
    for (int years : {0, -1, 101, 100000, -2147483647})
        EXPECT_TRUE(BerechneAfaPlan(1, 7, 2007, years, 1000, false, false).empty()) << years;
    for (int month : {0, 13, -5}) EXPECT_TRUE(BerechneAfaPlan(1, month, 2007, 5, 1000, false, false).empty()) << month;
    // The longest plan: one month in 2007, 99 full years and eleven months in 2107 make 101 rows.
    EXPECT_EQ(BerechneAfaPlan(1, 12, 2007, 100, 1000, false, false).size(), 101u);
    EXPECT_EQ(BerechneAfaPlan(1, 1, 2007, 1, 1000, false, false).size(), 1u);
    EXPECT_FALSE(IsValidUsefulLife(0));
    EXPECT_TRUE(IsValidUsefulLife(1));
    EXPECT_TRUE(IsValidUsefulLife(100));
    EXPECT_FALSE(IsValidUsefulLife(101));
}

} // namespace

// Print marks, running numbers and running totals.

#include "print_test_support.h"

namespace korvax::test {
namespace {

class PrintMarksTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        FieldDesc n = desc("Nr", KORVAX_FIELD_NUMBER);
        n.decimals = 0;
        n.runningNumber = 1;
        ASSERT_EQ(KORVAX_AddField(db, &n, -1, 1), 1);
        number = n.fieldIndex;
        FieldDesc t = desc("Laufend", KORVAX_FIELD_NUMBER);
        t.runningTotal = 1;
        t.runningTotalSource = "betrag";   // found without regard to case
        ASSERT_EQ(KORVAX_AddField(db, &t, -1, 1), 1);
        total = t.fieldIndex;
        FieldDesc x = desc("Verwaist", KORVAX_FIELD_NUMBER);
        x.runningTotal = 1;
        x.runningTotalSource = "Fehlt";
        ASSERT_EQ(KORVAX_AddField(db, &x, -1, 1), 1);
        orphan = x.fieldIndex;
    }
    std::vector<int32_t> marked()
    {
        std::vector<TDBCategoryData*> list;
        const int32_t n = manager().CollectMarkedRecords(list);
        std::vector<int32_t> ids;
        for (auto* e : list) ids.push_back(e->id);
        EXPECT_EQ(n, int32_t(ids.size()));
        return ids;
    }
    int32_t number = -1, total = -1, orphan = -1;
};

TEST_F(PrintMarksTest, FilterMarksAndNumbersInTreeOrder)
{
    const int32_t folder = KORVAX_AddCategory(db, -2, "Ordner");
    const int32_t a = addRow("A", "1,006");
    const int32_t inner = KORVAX_AddRecord(db, folder, nullptr, 0, nullptr, -1, 0, nullptr);
    KORVAX_SetData(db, amount, "2", inner, 0, nullptr, nullptr);
    const int32_t c = addRow("C", "5");
    KORVAX_SetData(db, orphan, "7", a, 0, nullptr, nullptr);

    struct Case {
        const char* filter;
        std::vector<int32_t> marked;
    } cases[] = {
        {nullptr, {inner, a, c}},
        {"", {inner, a, c}},
        {"\\eval{Betrag|>|1,5}", {inner, c}},
        {"\\eval{Betrag|>|100}", {}},
        {"\\eval{", {}},   // a filter that does not parse lets nothing pass
    };
    for (const Case& k : cases) {
        manager().PreparePrintData(k.filter);
        EXPECT_EQ(marked(), k.marked) << (k.filter ? k.filter : "null");
    }

    // All records: numbered 1, 2, 3 in tree order (the folder's record
    // first); totals go on from the rounded stored value.
    manager().PreparePrintData(nullptr);
    EXPECT_EQ(raw(number, inner), "1");
    EXPECT_EQ(raw(number, a), "2");
    EXPECT_EQ(raw(number, c), "3");
    EXPECT_EQ(raw(total, inner), "2.00");
    EXPECT_EQ(raw(total, a), "3.01");   // 2 + 1.006
    EXPECT_EQ(raw(total, c), "8.01");
    EXPECT_EQ(raw(orphan, a), "7.00");  // its source names no field

    // Numbers follow the filter's collection; a filter that matches
    // nothing changes no running value.
    manager().PreparePrintData("\\eval{Betrag|>=|5}");
    EXPECT_EQ(raw(number, c), "1");
    EXPECT_EQ(raw(number, a), "2");
    manager().PreparePrintData("\\eval{Betrag|>|100}");
    EXPECT_EQ(raw(number, c), "1");
    EXPECT_EQ(raw(total, c), "5.00");

    manager().SetAllMarks(1);
    EXPECT_EQ(marked(), (std::vector<int32_t>{inner, a, c}));
    manager().SetAllMarks(0);
    EXPECT_TRUE(marked().empty());
}

} // namespace
} // namespace korvax::test

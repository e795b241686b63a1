// The packed values of a record: every change against a plain list of
// strings, values with zero bytes and empty values, positions outside.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "korvax/core/value_list.h"

namespace korvax::test {
namespace {

using namespace std::string_literals;

// Same values, same count, and a zero byte behind every value.
void ExpectSame(const TValueList& list, const std::vector<std::string>& model)
{
    ASSERT_EQ(list.Size(), int32_t(model.size()));
    EXPECT_EQ(list.Empty(), model.empty());
    for (size_t i = 0; i < model.size(); ++i) {
        const std::optional<std::string_view> value = list.Get(int32_t(i));
        ASSERT_TRUE(value) << i;
        EXPECT_EQ(*value, model[i]) << i;
        EXPECT_EQ(value->data()[value->size()], '\0') << i;
    }
    EXPECT_FALSE(list.Get(-1));
    EXPECT_FALSE(list.Get(int32_t(model.size())));
}

TEST(ValueList, EveryChangeMatchesAPlainList)
{
    TValueList list;
    std::vector<std::string> model;
    ExpectSame(list, model);
    EXPECT_EQ(list.Data(), nullptr);

    list.Resize(3);
    model.resize(3);
    ExpectSame(list, model);

    const std::string withZeros = "a\0b\0"s;
    const std::string longer(300, 'x');
    struct Step {
        int32_t position;
        std::string text;
    };
    for (const Step& step : std::vector<Step>{{1, "Meier"}, {0, withZeros}, {2, longer}, {1, ""}, {1, "Schulz"},
                                              {2, "kurz"}, {0, "\xE4\xF6\xFC\xDF"}, {2, "kurz"}}) {
        ASSERT_TRUE(list.Set(step.position, step.text));
        model[size_t(step.position)] = step.text;
        ExpectSame(list, model);
    }

    list.Append("");
    model.push_back("");
    list.Append(withZeros);
    model.push_back(withZeros);
    ExpectSame(list, model);

    ASSERT_TRUE(list.Erase(0));
    model.erase(model.begin());
    ExpectSame(list, model);
    ASSERT_TRUE(list.Erase(int32_t(model.size()) - 1));
    model.pop_back();
    ExpectSame(list, model);

    list.Resize(6);
    model.resize(6);
    ExpectSame(list, model);
    list.Resize(2);
    model.resize(2);
    ExpectSame(list, model);

    while (!model.empty()) {
        ASSERT_TRUE(list.Erase(0));
        model.erase(model.begin());
        ExpectSame(list, model);
    }
}

// A record filled and refilled value by value: values grow and shrink in the
// room the block has and move to new blocks when it runs out.
TEST(ValueList, ValuesThatGrowAndShrinkInPlaceMatchAPlainList)
{
    std::mt19937 random(20261217);
    TValueList list;
    list.Resize(20);
    std::vector<std::string> model(20);
    for (int step = 0; step < 3000; ++step) {
        const int32_t position = int32_t(random() % 20);
        std::string text;
        if (random() % 8 == 0) {
            // a piece of another value of the same list
            const std::string_view other = *list.Get(int32_t(random() % 20));
            text = std::string(other.substr(0, other.size() / 2));
            ASSERT_TRUE(list.Set(position, other.substr(0, other.size() / 2)));
        } else {
            // Bytes that differ from place to place, so that a value moved
            // in pieces shows any piece out of place.
            text.resize(random() % 41);
            for (size_t k = 0; k < text.size(); ++k)
                text[k] = char('a' + (step + k * 7) % 26);
            if (!text.empty() && random() % 5 == 0)
                text[0] = '\0';
            ASSERT_TRUE(list.Set(position, text));
        }
        model[size_t(position)] = text;
        ASSERT_NO_FATAL_FAILURE(ExpectSame(list, model)) << "step " << step;
    }
    TValueList copy(list);
    EXPECT_TRUE(copy == list);
}

TEST(ValueList, PositionsOutsideChangeNothing)
{
    TValueList list;
    EXPECT_FALSE(list.Set(0, "x"));
    EXPECT_FALSE(list.Erase(0));
    list.Resize(2);
    list.Set(0, "eins");
    const TValueList before = list;
    for (int32_t position : {-1, 2, 1000}) {
        EXPECT_FALSE(list.Set(position, "x")) << position;
        EXPECT_FALSE(list.Erase(position)) << position;
    }
    EXPECT_EQ(list, before);
    list.Resize(-5);
    ExpectSame(list, {});
    list.Resize(0);
    ExpectSame(list, {});
}

TEST(ValueList, SetTakesAValueOfTheSameList)
{
    TValueList list;
    list.Resize(3);
    list.Set(0, "ein langer Wert");
    list.Set(1, "kurz");
    list.Set(2, *list.Get(0));   // a longer value, read from the block being replaced
    list.Set(1, list.Get(0)->substr(4, 4));   // same length, overlapping
    ExpectSame(list, {"ein langer Wert", "lang", "ein langer Wert"});
}

TEST(ValueList, CopiesAndMovesAreIndependent)
{
    TValueList list;
    list.Append("a");
    list.Append("b\0c"s);
    TValueList copy = list;
    EXPECT_EQ(copy, list);
    copy.Set(0, "z");
    EXPECT_FALSE(copy == list);
    ExpectSame(list, {"a", "b\0c"s});

    TValueList moved = std::move(copy);
    ExpectSame(moved, {"z", "b\0c"s});
    copy = moved;
    moved.Clear();
    ExpectSame(copy, {"z", "b\0c"s});
    ExpectSame(moved, {});
    EXPECT_EQ(moved, TValueList());
}

TEST(ValueList, AssignTakesEndsThatFitTheBytes)
{
    TValueList list;
    const std::string bytes = "abc\0de"s;
    const std::vector<uint32_t> ends{0, 3, 3, 6};
    list.Assign(ends, bytes);
    ExpectSame(list, {"", "abc", "", "\0de"s});

    const TValueList before = list;
    const std::vector<std::vector<uint32_t>> refused{{4, 3, 6}, {3, 5}, {3, 7}, {}};
    for (const auto& bad : refused)
        EXPECT_THROW(list.Assign(bad, bytes), std::invalid_argument);
    EXPECT_EQ(list, before);

    list.Assign({}, {});
    ExpectSame(list, {});
}

} // namespace
} // namespace korvax::test

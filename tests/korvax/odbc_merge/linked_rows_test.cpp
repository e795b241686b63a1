// What both outside libraries share for a linked table's rows: the new
// row's key and INSERT, the read-back of a text just stored, the messages.

#include "korvax/odbc_merge/linked_rows.h"

#include <gtest/gtest.h>

#include <cstring>

namespace odbc_merge {
namespace {

// Keys start at 1 and 2147483646 is the last one given. A higher or unreadably large maximum is
// refused with a message instead of wrapping round.
TEST(LinkedRows, ANewRowGetsTheKeyAfterTheHighestUntilNoneIsLeft)
{
    const struct {
        std::optional<std::string> highest;
        bool rowsFound;
        int32_t key;  // 0: refused
    } cases[] = {
        {std::nullopt, false, 1},        // no row at all
        {std::nullopt, true, 1},         // MAX of an empty table is NULL
        {"41", true, 42},
        {"-5", true, 1},
        {"2147483645", true, 2147483646},
        {"2147483646", true, 0},
        {"99999999999", true, 0},
    };
    for (const auto& c : cases) {
        char message[64] = "";
        int32_t key = 0;
        // A null pointer means the query gave no row, a pointer to an empty optional means it gave
        // NULL. Both lead to key 1, as does the negative maximum -5.
        const bool made = NextRowKey(c.rowsFound ? &c.highest : nullptr, key, message, sizeof message);
        EXPECT_EQ(made, c.key != 0) << c.highest.value_or("(none)");
        if (made)
            EXPECT_EQ(key, c.key) << c.highest.value_or("(none)");
        else
            EXPECT_STREQ(message, "Der Schl\xFCsselbereich ist ersch\xF6pft.");
    }
}

TEST(LinkedRows, TheInsertPutsTheKeyFirstAndLeavesTheRowsOwnKeyCellOut)
{
    // The cell ID names the key column id in other letter case. Its value 9 must be dropped, or
    // the column would appear twice in the statement.
    const RowCells cells{{"Name", "Anna"}, {"ID", "9"}, {"Ort", std::nullopt}};
    // The caller supplies the quoting of names, here brackets. Values appear only as question
    // marks and are handed over separately, in the order of the columns.
    const RowInsert insert =
        NewRowInsert("Kunden", "id", 7, cells, [](const std::string& name) { return "[" + name + "]"; });
    EXPECT_EQ(insert.statement, "INSERT INTO [Kunden] ([id], [Name], [Ort]) VALUES (?, ?, ?)");
    // The key is passed as text like the others, and a missing value stays missing rather than
    // becoming "".
    const std::vector<std::optional<std::string>> values{"7", "Anna", std::nullopt};
    EXPECT_EQ(insert.values, values);
}

TEST(LinkedRows, OnlyTheReadBackOfTheStoredValueTakesItAndAnyReadForgetsIt)
{
    StoredText stored{"Kunden", "Name", 7, "Anna ", true};
    std::string value = "old";
    // Asking for row 8 does not match and leaves value alone, yet it still clears the stored text.
    // The correct row 7 therefore fails right after it.
    EXPECT_FALSE(TakeStoredText(stored, "Kunden", "Name", 8, value));
    EXPECT_EQ(value, "old");
    EXPECT_FALSE(stored.valid);
    EXPECT_FALSE(TakeStoredText(stored, "Kunden", "Name", 7, value));

    // The trailing blank must survive, because it is part of the text that was stored.
    stored = {"Kunden", "Name", 7, "Anna ", true};
    EXPECT_TRUE(TakeStoredText(stored, "Kunden", "Name", 7, value));
    EXPECT_EQ(value, "Anna ");
    EXPECT_FALSE(stored.valid);
}

TEST(LinkedRows, MessagesAndNameChecksFitTheCallersBuffer)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // A size of 5 leaves room for four characters and the terminator. The buffer is really 8 bytes
    // long, so byte 5 shows that nothing went past the given size.
    Report(buffer, 5, "Verbindung");
    EXPECT_STREQ(buffer, "Verb");
    EXPECT_EQ(buffer[5], 'x');
    // Callers may pass no buffer at all.
    Report(nullptr, 5, "nothing to write into");

    const auto valid = [](const std::string& name) { return name != "bad"; };
    char message[32] = "";
    EXPECT_TRUE(CheckNames({"a", "b"}, valid, message, sizeof message));
    EXPECT_STREQ(message, "");
    // A null name is refused like an invalid one, and the message shows (keiner) in its place.
    EXPECT_FALSE(CheckNames({"a", nullptr}, valid, message, sizeof message));
    EXPECT_STREQ(message, "Ung\xFCltiger Name: (keiner)");
    EXPECT_FALSE(CheckNames({"bad"}, valid, message, sizeof message));
    EXPECT_STREQ(message, "Ung\xFCltiger Name: bad");
}

} // namespace
} // namespace odbc_merge

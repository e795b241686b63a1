#include "korvax/query/query_expr.h"
#include "korvax/query/symbol_table.h"

#include <gtest/gtest.h>

namespace korvax::query {
namespace {

TEST(MemStack, PointerBumpOwnSegmentsAndFreeAll)
{
    MemStack arena(1024);
    EXPECT_EQ(arena.usableSize(), 1024 - MemMan::kHeaderSize);
    auto* first = static_cast<char*>(arena.allocate(8));
    auto* second = static_cast<char*>(arena.allocate(8));
    EXPECT_EQ(second, first + 8);
    EXPECT_EQ(arena.segmentCount(), 1);
    const uint32_t left = arena.remaining();

    // Larger than a segment: a segment of its own, the current one stays.
    void* big = arena.allocate(4000);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(arena.segmentCount(), 2);
    EXPECT_EQ(arena.remaining(), left);
    EXPECT_EQ(static_cast<char*>(arena.allocate(8)), second + 8);
    EXPECT_EQ(arena.usedBytes(), 1024 + 4000 + MemMan::kHeaderSize);

    // Exactly the rest, then more: a new segment becomes current.
    arena.allocate(arena.remaining());
    EXPECT_EQ(arena.remaining(), 0u);
    arena.allocate(16);
    EXPECT_EQ(arena.segmentCount(), 3);
    EXPECT_EQ(static_cast<unsigned char*>(arena.allocate(16))[5], 0) << "segments are zero-filled";

    arena.freeAll();
    EXPECT_EQ(arena.usedBytes(), 0u);
    EXPECT_EQ(arena.segmentCount(), 0);
}

TEST(SymbolTable, HashFollowsTheSignedByteRule)
{
    EXPECT_EQ(QX_HashName(""), 0u);
    EXPECT_EQ(QX_HashName("a"), 97u * 21163u);
    EXPECT_EQ(QX_HashName("ab"), (97u * 21163u + 98u) * 21163u);
    // Bytes from 0x80 count negative.
    EXPECT_EQ(QX_HashName("\xE4"), static_cast<uint32_t>(-28) * 21163u);
}

TEST(SymbolTable, NameCopyTakesItsLengthPlusOneRounded)
{
    QX_SymbolTable table(16, 1024, nullptr);
    ASSERT_EQ(table.defineField("x", false, 0), nullptr); // opens the first segment
    const uint32_t before = table.arena().remaining();
    ASSERT_EQ(table.defineField("abc", false, 1), nullptr);
    ASSERT_EQ(table.defineField("abcdefghij", false, 2), nullptr);
    // Record + entry + name for each; names are "abc\0" (4) and 11 -> 12,
    // laid on 8-byte boundaries for the 64-bit records.
    const uint32_t records = 2 * (((sizeof(QX_FieldDef) + 7) & ~7u) + ((sizeof(QX_Symbol) + 7) & ~7u));
    EXPECT_EQ(before - table.arena().remaining(), records + 8 + 16);

    // A name longer than a segment gets a segment of its own.
    const std::string longName(3000, 'n');
    const uint32_t left = table.arena().remaining();
    const int segments = table.arena().segmentCount();
    ASSERT_EQ(table.defineField(longName, false, 3), nullptr);
    EXPECT_EQ(table.arena().segmentCount(), segments + 1);
    EXPECT_LT(table.arena().remaining(), left); // record and entry still bumped here
    EXPECT_NE(table.find(longName), nullptr);
}

TEST(SymbolTable, FieldIndexLimits)
{
    QX_SymbolTable table(16, 1024, nullptr);
    struct Case { const char* name; int32_t index; const char* error; };
    const Case cases[] = {
        {"f4096", 4096, nullptr},
        {"f0", 0, nullptr},
        {"f4097", 4097, QX_ErrDefs::kBadFieldIndex},
        {"fminus", -1, QX_ErrDefs::kBadFieldIndex},
        {"f4096", 1, QX_ErrDefs::kAlreadyDefined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(table.defineField(c.name, false, c.index), c.error);
    }
    EXPECT_EQ(table.fieldCount(), 2);
    EXPECT_EQ(table.find("fminus"), nullptr) << "a failed definition leaves the table as it was";
}

const char* noop(std::string&, void*, std::span<const std::string>) { return nullptr; }

TEST(SymbolTable, KeywordsAndHiding)
{
    QueryExpr query; // registers the keywords
    EXPECT_STREQ(query.DefineFunction("if", false, noop, nullptr, 0), QX_ErrDefs::kAlreadyDefined);
    EXPECT_STREQ(query.DefineField("Field", false, 1), QX_ErrDefs::kAlreadyDefined);
    // A local variable may hide a keyword.
    ASSERT_EQ(query.DefineNumber("if", false, 7), nullptr);
    ASSERT_EQ(query.Parse("if + 1;"), nullptr);
    std::string result;
    ASSERT_EQ(query.EvaluateString(result), nullptr);
    EXPECT_EQ(result, "8");
    // Another QueryExpr still sees the keyword.
    QueryExpr other;
    EXPECT_EQ(other.Parse("if 1 then 2;"), nullptr);
}

TEST(SymbolTable, DefineVariableReplacesValueAndLocalHidesGlobal)
{
    QueryExpr query;
    ASSERT_EQ(query.DefineNumber("symtab_v", false, 1), nullptr);
    ASSERT_EQ(query.DefineString("symtab_v", false, "zwei"), nullptr);
    EXPECT_EQ(query.symbols().variableCount(), 1);
    EXPECT_STREQ(query.symbols().variables()->value->text.c_str(), "zwei");

    ASSERT_EQ(query.DefineNumber("symtab_g", true, 5), nullptr);
    ASSERT_EQ(query.DefineNumber("symtab_g", false, 6), nullptr);
    std::string result;
    ASSERT_EQ(query.Parse("symtab_g;"), nullptr);
    ASSERT_EQ(query.EvaluateString(result), nullptr);
    EXPECT_EQ(result, "6");
    QueryExpr other;
    ASSERT_EQ(other.Parse("symtab_g;"), nullptr);
    ASSERT_EQ(other.EvaluateString(result), nullptr);
    EXPECT_EQ(result, "5");

    // A function name in the same table is not a variable.
    ASSERT_EQ(query.DefineFunction("symtab_f", false, noop, nullptr, 0), nullptr);
    EXPECT_STREQ(query.DefineNumber("symtab_f", false, 1), QX_ErrDefs::kVariableNameExpected);
    EXPECT_STREQ(query.DefineFunction("symtab_f7", false, noop, nullptr, 7), QX_ErrDefs::kParamListCloseExpected);
}

TEST(SymbolTable, SameHashIsToldApartByName)
{
    // "a\x80" and "\x80a"... search two names with equal hashes by brute force.
    std::string first;
    std::string second;
    std::unordered_map<uint32_t, std::string> seen;
    for (int a = 'A'; a <= 'z' && second.empty(); ++a)
        for (int b = 'A'; b <= 'z' && second.empty(); ++b)
            for (int c = 'A'; c <= 'z' && second.empty(); ++c) {
                const std::string name{char(a), char(b), char(c)};
                auto [it, fresh] = seen.emplace(QX_HashName(name), name);
                if (!fresh) { first = it->second; second = name; }
            }
    QX_SymbolTable table(4, 1024, nullptr);
    if (second.empty()) {
        // No full collision among three letters: the bucket is still shared.
        first = "a"; second = "e";
    }
    ASSERT_EQ(table.defineField(first, false, 1), nullptr);
    ASSERT_EQ(table.defineField(second, false, 2), nullptr);
    EXPECT_EQ(static_cast<QX_FieldDef*>(table.find(first)->definition)->fieldIndex, 1);
    EXPECT_EQ(static_cast<QX_FieldDef*>(table.find(second)->definition)->fieldIndex, 2);
}

} // namespace
} // namespace korvax::query

/*
 * Pins down the behaviour of the hash map, the growing pair vector, the two string lists, the key
 * index and the small number helpers they sit beside. Most tests run a table of inputs against
 * results worked out by hand. Two use an independent reference instead: bucket numbers are
 * compared with a plain unsigned remainder, and TKeyIndex is driven step by step alongside a
 * std::map. The tests build their own containers and share only the array tag, whose addresses
 * serve as recognisable values.
 */
#include "korvax/base/arithmetic.h"
#include "korvax/base/cookie_string_list.h"
#include "korvax/base/exceptions.h"
#include "korvax/base/hash_map.h"
#include "korvax/base/key_index.h"
#include "korvax/base/us_strings.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <vector>

using namespace korvax;

namespace {

TEST(Primes, NextPrimeTable)
{
    // A prime is returned unchanged, and anything else moves up to the next one: 63 passes 65 = 5
    // * 13 and stops at 67, 25 passes 27 and stops at 29. The smallest result is 3, even for 2 and
    // for negative input.
    const struct { int32_t n, expected; } cases[] = {
        {63, 67}, {100, 101}, {11, 11}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 5},
        {3331, 3331}, {65929, 65929}, {250799, 250799}, {-7, 3}, {9, 11}, {25, 29},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextPrime(c.n), c.expected) << "NextPrime(" << c.n << ")";
}

TEST(Primes, IsPrimeTable)
{
    // 9 and 49 are squares of primes, which a trial division that stops just short of the root
    // would miss. 2147483647 is the largest 32-bit signed value and is itself prime.
    const struct { int64_t n; bool prime; } cases[] = {
        {1, false}, {2, true}, {3, true}, {4, false}, {9, false}, {49, false},
        {97, true}, {0, false}, {-3, false}, {2147483647, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPrime(c.n), c.prime) << c.n;
}

TEST(Arithmetic, RoundToIntAndTestFlag)
{
    EXPECT_EQ(RoundToInt(2.5f), 3);
    // The results fit adding 0.5 and cutting off toward zero: -1.7 + 0.5 = -1.2 gives -1, and -2.5
    // + 0.5 = -2.0 gives -2. Negative values are thus not rounded to the nearest integer.
    EXPECT_EQ(RoundToInt(-1.7f), -1);
    EXPECT_EQ(RoundToInt(-2.5f), -2);
    EXPECT_EQ(RoundToInt(0.49f), 0);
    EXPECT_TRUE(TestFlag(0x6, 0x2));
    EXPECT_FALSE(TestFlag(0x4, 0x3));
}

// Only the addresses of the elements matter, as values that can be told apart; their contents are
// never read.
int tag[8];

TEST(HashMap, BucketCountsOfTheSizeClasses)
{
    // The requested size goes up to the next prime: 63 becomes 67, while the other three are prime
    // already and stay.
    EXPECT_EQ(THashMap(63).BucketCount(), 67);
    EXPECT_EQ(THashMap(3331).BucketCount(), 3331);
    EXPECT_EQ(THashMap(65929).BucketCount(), 65929);
    EXPECT_EQ(THashMap(250799).BucketCount(), 250799);
}

TEST(HashMap, GetAllListsBucketByBucketNewestFirst)
{
    THashMap map(3);
    ASSERT_EQ(map.BucketCount(), 3);
    for (int32_t key : {1, 4, 7, 3, 2})
        map.Insert({&tag[key % 8], key});
    // Starts with no slots and grows by 10 when GetAll writes past the end.
    TPairVector all(0, 10);
    ASSERT_EQ(map.GetAll(all), 5);
    // bucket 0: 3; bucket 1: 7, 4, 1 (newest first); bucket 2: 2
    const int32_t expected[] = {3, 7, 4, 1, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(all[i].key, expected[i]) << i;
    EXPECT_EQ(all[2].value, &tag[4]);
}

TEST(HashMap, DuplicateKeyKeepsFirstValue)
{
    THashMap map(63);
    EXPECT_TRUE(map.Insert({&tag[0], 5}));
    // A refused insert changes neither the count nor the stored value. Lookup goes by the key
    // alone, so the probe can carry a null value.
    EXPECT_FALSE(map.Insert({&tag[1], 5}));
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.Lookup({nullptr, 5}).value, &tag[0]);
}

TEST(HashMap, LookupRemoveAndClear)
{
    // The second argument is the pair Lookup hands back for a missing key; its key -99 and its
    // value make a miss easy to recognise.
    THashMap map(63, {&tag[7], -99});
    map.Insert({&tag[1], 1});
    // 68 % 67 = 1, so the removal of key 1 below has to leave its chain neighbour reachable.
    map.Insert({&tag[2], 68});  // same bucket as 1
    const THashPair missing = map.Lookup({nullptr, 2});
    EXPECT_EQ(missing.key, -99);
    EXPECT_EQ(missing.value, &tag[7]);
    EXPECT_EQ(map.Count(), 2);

    EXPECT_TRUE(map.Remove({nullptr, 1}));
    EXPECT_FALSE(map.Remove({nullptr, 1}));
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.Lookup({nullptr, 68}).value, &tag[2]);
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Lookup({nullptr, 68}).key, -99);
}

// Removing the newest, a middle or the oldest pair of a chain, and inserting
// again, keeps the remaining pairs newest first with their values.
TEST(HashMap, ChainsKeepTheirOrderThroughRemovals)
{
    // The keys used, 16 included, leave remainder 1 when divided by 3, so they share one chain.
    // Key 2 was never inserted: its row expects Remove to return false and the chain to stay
    // whole.
    struct Case {
        int32_t removed;
        int32_t inserted; // 0: none
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {13, 0, {10, 7, 4, 1}},
        {7, 0, {13, 10, 4, 1}},
        {1, 0, {13, 10, 7, 4}},
        {13, 16, {16, 10, 7, 4, 1}},
        {4, 16, {16, 13, 10, 7, 1}},
        {2, 0, {13, 10, 7, 4, 1}},
    };
    for (const Case& c : cases) {
        THashMap map(3);
        for (int32_t key : {1, 4, 7, 10, 13})
            map.Insert({&tag[key % 8], key});
        EXPECT_EQ(map.Remove({nullptr, c.removed}), c.removed != 2) << c.removed;
        if (c.inserted) {
            EXPECT_TRUE(map.Insert({&tag[c.inserted % 8], c.inserted}));
        }
        TPairVector all(0, 10);
        ASSERT_EQ(map.GetAll(all), static_cast<int32_t>(c.expected.size())) << c.removed;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(all[static_cast<int32_t>(i)].key, c.expected[i]) << c.removed << " " << i;
            EXPECT_EQ(all[static_cast<int32_t>(i)].value, &tag[c.expected[i] % 8]) << c.removed << " " << i;
            EXPECT_EQ(map.Lookup({nullptr, c.expected[i]}).value, &tag[c.expected[i] % 8]);
        }
        // This map was built without a pair for misses, and a missing key then gives a null value.
        EXPECT_EQ(map.Lookup({nullptr, c.removed}).value, nullptr);
        EXPECT_EQ(map.Count(), static_cast<int32_t>(c.expected.size()));
    }
}

// Buckets are the key's unsigned value modulo the bucket count, for every key.
TEST(HashMap, BucketIsTheRemainderOfTheUnsignedKey)
{
    for (int32_t size : {1, 3, 63, 3331, 65929, 250799}) {
        const THashMap map(size);
        const auto count = static_cast<uint32_t>(map.BucketCount());
        // The keys sit on and around the bucket counts 67 and 250799 and at both ends of the
        // 32-bit range. They are written as 64-bit numbers and narrowed below.
        for (int64_t key : {0LL, 1LL, 2LL, 66LL, 67LL, 68LL, 250798LL, 250799LL, 250800LL, 2147483647LL,
                            -2147483648LL, -1LL, -2LL, -250799LL, 123456789LL, -987654321LL}) {
            const auto k = static_cast<int32_t>(key);
            EXPECT_EQ(map.BucketOf(k), static_cast<int32_t>(static_cast<uint32_t>(k) % count)) << size << " " << key;
        }
        for (uint32_t step = 0; step < 100000; ++step) {
            // The unsigned product wraps at 2^32, and as the factor is odd no two steps give the
            // same key. The keys so spread over the whole range, negative ones included.
            const auto k = static_cast<int32_t>(step * 2654435761u);
            // ASSERT ends the test at the first wrong bucket instead of reporting up to 100000 of
            // them.
            ASSERT_EQ(map.BucketOf(k), static_cast<int32_t>(static_cast<uint32_t>(k) % count)) << size << " " << k;
        }
    }
}

TEST(HashMap, NegativeKeyUsesItsUnsignedValue)
{
    THashMap map(63);
    // A signed remainder would be -1 and point in front of the first bucket.
    EXPECT_EQ(map.BucketOf(-1), 32);  // 4294967295 % 67
    map.Insert({&tag[3], -1});
    EXPECT_EQ(map.Lookup({nullptr, -1}).value, &tag[3]);
}

TEST(PairVector, IndexRules)
{
    // A growth step of 0 makes the size fixed, so an index past the end throws.
    TPairVector fixed(2, 0);
    EXPECT_NO_THROW(fixed[1]);
    EXPECT_THROW(fixed[2], ArrayIndexOutOfBounds);
    EXPECT_THROW(fixed[-1], ArrayIndexOutOfBounds);

    TPairVector growing(2, 1000);
    // Index 2 is just past the two slots, so the vector grows by its step of 1000 to 1002. A
    // negative index throws even in a growing vector.
    growing[2].key = 9;
    EXPECT_EQ(growing.Size(), 1002);
    EXPECT_EQ(growing[2].key, 9);
    EXPECT_EQ(growing[1001].value, nullptr);
    EXPECT_THROW(growing[-1], ArrayIndexOutOfBounds);

    // Shrinking drops slot 2, which held key 9. When the vector grows back, that slot must read 0
    // and not the old key.
    growing.Resize(1);
    EXPECT_EQ(growing.Size(), 1);
    growing.Resize(3);
    EXPECT_EQ(growing[2].key, 0);  // new slots are zero-filled
}

TEST(HashMap, GetAllIntoFixedVectorTooSmallRaises)
{
    THashMap map(3);
    map.Insert({nullptr, 1});
    map.Insert({nullptr, 2});
    // One slot for two pairs: the second write goes to index 1, and the exception passes through
    // GetAll to the caller.
    TPairVector one(1, 0);
    EXPECT_THROW(map.GetAll(one), ArrayIndexOutOfBounds);
}

TEST(Exceptions, CarryUnitAndLine)
{
    try {
        TPairVector fixed(0, 0);
        // If nothing is thrown, FAIL ends the test; otherwise an empty vector that passed the
        // access would go unnoticed.
        fixed[0];
        FAIL();
    } catch (const TBaseException& e) {
        EXPECT_EQ(e.unit(), "hash_map");
        EXPECT_GT(e.line(), 0);
    }
}

TEST(USStrings, DuplicateRules)
{
    TUSStrings refusing;
    EXPECT_EQ(refusing.Add("x"), 0);
    // Add returns the index of the entry, or -1 when the list refuses a duplicate.
    EXPECT_EQ(refusing.Add("x"), -1);
    EXPECT_EQ(refusing.Count(), 1);
    EXPECT_EQ(refusing.Add("X"), 1);  // byte-for-byte comparison

    TUSStrings allowing;
    allowing.SetAllowDuplicates(true);
    EXPECT_EQ(allowing.Add("y"), 0);
    EXPECT_EQ(allowing.Add("z"), 1);
    // The new y is stored at index 2, yet Add reports 0. With duplicates allowed the result is
    // therefore not always the place of the new entry.
    EXPECT_EQ(allowing.Add("y"), 0);  // index of the first equal element
    EXPECT_EQ(allowing.Count(), 3);
    EXPECT_EQ(allowing.AddStr(nullptr), 3);
}

TEST(USStrings, BadIndexReadsEmptyAndWritesNowhere)
{
    TUSStrings list;
    list.Add("a");
    EXPECT_EQ(list.At(-1), "");
    EXPECT_EQ(list.At(1), "");
    // A bad index still yields something that can be assigned to, but the text is not kept:
    // reading the same index afterwards gives nothing back.
    list[1] = "lost";
    list[-1] = "lost";
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list[1], "");
    list[0] = "b";
    EXPECT_EQ(list.At(0), "b");
}

std::vector<std::string> items(const TUSStrings& list)
{
    return list.Items();
}

TEST(USStrings, SplitAtSeparator)
{
    // Pieces are trimmed. A gap between two separators counts as an entry, but nothing is added
    // for a separator at the very end, so "a;" gives one entry.
    const struct { const char* text; char sep; std::vector<std::string> expected; } cases[] = {
        {"", ';', {}},
        {"a;;b ", ';', {"a", "", "b"}},
        {"a;", ';', {"a"}},
        {"a, b ,c", ',', {"a", "b", "c"}},
        {" ; ", ';', {""}},
        {"x;x", ';', {"x", "x"}},  // duplicates allowed
    };
    for (const auto& c : cases) {
        TUSStrings list(c.text, c.sep);
        EXPECT_EQ(items(list), c.expected) << c.text;
        EXPECT_TRUE(list.AllowDuplicates());
    }
}

TEST(USStrings, SplitWithMaximumTrimAndEmptyEntries)
{
    // max counts the cuts, not the entries: three cuts in k|v|w|z|q leave z|q whole as the fourth
    // entry. With -1 there is no limit.
    const struct {
        const char* text; char sep; int32_t max; bool trim, empty; std::vector<std::string> expected;
    } cases[] = {
        {"k|v|w|z|q", '|', 3, true, false, {"k", "v", "w", "z|q"}},
        {"k|v", '|', -1, true, false, {"k", "v"}},
        {" a | b |", '|', -1, true, false, {"a", "b"}},
        {" a | b", '|', -1, false, false, {" a ", "b"}},  // the rest is always trimmed
        {"ab*", '*', -1, false, true, {"ab", ""}},
        {"a*c", '*', -1, false, true, {"a", "", "c"}},
        {"*ab", '*', -1, false, true, {"", "", "ab"}},
        {"", '*', -1, false, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(items(TUSStrings(c.text, c.sep, c.max, c.trim, c.empty)), c.expected) << c.text;
}

TEST(USStrings, AssignmentFollowsTheTargetsDuplicateRule)
{
    TUSStrings source("a;a;b", ';');
    TUSStrings target;
    target.Add("old");
    // Assignment drops the old content and adds the source's entries under the target's own rule,
    // so the second a is refused. The copy constructor below takes over all three.
    target = source;
    EXPECT_EQ(items(target), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(target.AllowDuplicates());

    TUSStrings copy(source);
    EXPECT_EQ(copy.Count(), 3);
}

TEST(CookieStringList, SortedNoCaseKeepsFirstOfCaseTwins)
{
    // The first flag sorts the list, the second makes comparison case-sensitive and the third
    // allows duplicates; the last two, set together further down, trim and lower the text.
    TCookieStringList list(true, false, false, false, false);
    EXPECT_EQ(list.Add("Beta"), 0);
    // Lands in front of Beta, which moves to index 1. An index returned by Add holds only until a
    // later insert in front of it.
    EXPECT_EQ(list.Add("alpha"), 0);
    EXPECT_EQ(list.Add("BETA"), -1);
    EXPECT_EQ(list.Add("\xC4pfel"), 1);  // Äpfel sorts with a, after alpha
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Text(0), "alpha");
    EXPECT_EQ(list.Text(1), "\xC4pfel");
    EXPECT_EQ(list.Text(2), "Beta");
    EXPECT_EQ(list.Text(3), "");
    EXPECT_EQ(list.Text(-1), "");
}

TEST(CookieStringList, SortedEqualEntriesKeepInsertionOrder)
{
    TCookieStringList list(true, false, true, false, false);
    list.Add("b", 1);
    list.Add("B", 2);
    // b and B compare equal, so the third entry goes behind both, to index 2. The a that follows
    // takes index 0 and moves the three up by one, values included.
    EXPECT_EQ(list.Add("b", 3), 2);
    EXPECT_EQ(list.Add("a", 4), 0);
    EXPECT_EQ(list.Value(1), 1);
    EXPECT_EQ(list.Value(2), 2);
    EXPECT_EQ(list.Value(3), 3);
}

TEST(CookieStringList, UnsortedTrimLowerAndCaseSensitivity)
{
    TCookieStringList patterns(false, false, false, true, true);
    // Stored as *.txt after trimming and lowering, which makes the next Add a duplicate. The
    // lowering also covers letters outside ASCII: \xC4 becomes \xE4.
    EXPECT_EQ(patterns.Add("  *.TXT "), 0);
    EXPECT_EQ(patterns.Add("*.txt"), -1);
    EXPECT_EQ(patterns.Add("*.\xC4"), 1);
    EXPECT_EQ(patterns.Text(0), "*.txt");
    EXPECT_EQ(patterns.Text(1), "*.\xE4");

    // With case-sensitive comparison a and A are two entries, and only the exact repeat is
    // refused.
    TCookieStringList sensitive(false, true, false, false, false);
    EXPECT_EQ(sensitive.Add("a"), 0);
    EXPECT_EQ(sensitive.Add("A"), 1);
    EXPECT_EQ(sensitive.Add("a"), -1);
    EXPECT_EQ(sensitive.Find("A"), 1);
    sensitive.Clear();
    EXPECT_EQ(sensitive.Count(), 0);
}


TEST(KeyIndex, AgreesWithAMapThroughInsertsRemovalsAndGrowth)
{
    // Keys that crowd a few homes, negative keys and removals in every
    // position of a run, checked against std::map after each step; then the
    // same with keys that share their low bits (neighbouring keys share a
    // run of cells, so these meet at the start of the runs).
    const std::function<int32_t(uint32_t, int)> makers[] = {
        [](uint32_t r, int step) { return static_cast<int32_t>(r % 3000) - 500 + (step % 7 == 0 ? 1 << 20 : 0); },
        [](uint32_t r, int step) { return (static_cast<int32_t>(r % 3000) - 500) * (step % 3 == 0 ? 4096 : 64); },
    };
    // Declared outside the loop, so the second key pattern also runs on an index that was filled
    // and cleared before.
    TKeyIndex index;
    std::map<int32_t, void*> oracle;
    std::vector<char> objects(5000);
    for (const auto& makeKey : makers) {
        index.Clear();
        oracle.clear();
        std::set<int32_t> usedKeys;
        // The fixed seed repeats the same steps in every run, so a failure can be reproduced.
        std::mt19937 random(7);
        for (int step = 0; step < 60000; ++step) {
            const int32_t key = makeKey(random(), step);
            usedKeys.insert(key);
            void* value = &objects[random() % objects.size()];
            // About one step in three removes a key, often one that is not there, in which case
            // Erase must return false. The other steps insert, or replace the value of a key
            // already present.
            if (random() % 3 == 0) {
                EXPECT_EQ(index.Erase(key), oracle.erase(key) == 1) << key;
            } else {
                index.Set(key, value);
                oracle[key] = value;
            }
            ASSERT_EQ(index.Count(), oracle.size());
            // The count is compared after every step, but the full search is costly and runs only
            // at step 0 and each 997th step after it, 61 times in 60000 steps.
            if (step % 997 != 0)
                continue;
            // The probes include keys that were removed, every number from -600 to 3099 and the
            // neighbour above each used key, so keys that must not be found are tested as well as
            // those that must.
            std::set<int32_t> probes(usedKeys);
            for (int32_t probe = -600; probe < 3100; ++probe)
                probes.insert(probe);
            for (int32_t used : usedKeys)
                probes.insert(used + 1);
            for (int32_t probe : probes) {
                const auto found = oracle.find(probe);
                // Find gives null for a missing key. The stored values are addresses inside
                // objects and never null, so the two cases stay distinct.
                ASSERT_EQ(index.Find(probe), found == oracle.end() ? nullptr : found->second) << probe;
            }
        }
        for (const auto& [key, value] : oracle)
            EXPECT_EQ(index.Find(key), value);
    }
    TKeyIndex other;
    other.Set(1, &objects[0]);
    // After the swap, other holds the entries of the last round, which is why its count is
    // compared with the oracle.
    index.Swap(other);
    EXPECT_EQ(index.Count(), 1u);
    EXPECT_EQ(index.Find(1), &objects[0]);
    EXPECT_EQ(other.Count(), oracle.size());
    other.Clear();
    EXPECT_EQ(other.Find(oracle.begin()->first), nullptr);
    EXPECT_FALSE(other.Erase(5));
}

} // namespace

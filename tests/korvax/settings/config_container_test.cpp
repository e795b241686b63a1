/*
 * Checks the settings lists at two levels: one container of named entries with owners, then the
 * group of six containers that is saved as consecutive blocks. Entries are pushed straight into
 * the vector when a test needs a certain owner, while calls by position or name go through the
 * owner filter. Expected streams are put together byte by byte from a head and sample entries, so
 * a change of the stored layout fails here even if saving and loading still agree with each other.
 * A stream has to be rewound between a save and a load, because both work at its current position.
 */
#include "korvax/settings/config_container.h"

#include <gtest/gtest.h>

#include "korvax/base/exceptions.h"
#include "korvax/base/mem_file.h"
#include "korvax/settings/settings_lists.h"
#include "korvax/settings/settings_samples.h"

namespace korvax {
namespace {

using test::Contents;
using test::Fill;
using test::TestBytes;

// Builds the bytes that precede the entries: magic, container version, default name and entry
// count. Tests append sample entries themselves, so the count can be made to disagree with what
// follows.
TestBytes ContainerHead(int32_t version, std::string_view defaultName, int32_t count)
{
    return TestBytes().i32(0x0427EEF3).i32(version).str(defaultName).i32(count);
}

// Entries "A" (owner -1), "B" (3), "C" (5) under owner filter 5.
TCalcContainer ThreeOwners()
{
    // Owner -1 is visible under each filter used here, other owners only when they equal the
    // filter. Under filter 5 the visible positions are A = 0 and C = 1, while their vector indexes
    // are 0 and 2.
    TCalcContainer list;
    list.Entries.push_back(test::MakeSample<TCalcData>("A", -1));
    list.Entries.push_back(test::MakeSample<TCalcData>("B", 3));
    list.Entries.push_back(test::MakeSample<TCalcData>("C", 5));
    list.OwnerFilter = 5;
    return list;
}

// Walks positions as a caller of the list would, so hidden entries are missing from the result.
std::vector<std::string> Names(const TBaseConfigClass& list)
{
    std::vector<std::string> names;
    for (int32_t n = 0; n < list.Count(); ++n)
        names.push_back(list.GetName(n));
    return names;
}

// Calls on a missing entry answer with null, -1 or false. A default name may be set although no
// entry bears it, and an empty list still writes a full head with count 0.
TEST(SettingsContainer, EmptyList)
{
    TReplaceContainer list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetName(0), nullptr);
    EXPECT_EQ(list.GetDescription(0), nullptr);
    EXPECT_EQ(list.FindByName("irgendwas"), -1);
    EXPECT_FALSE(list.SetName(0, "x"));
    EXPECT_FALSE(list.Delete(0));
    EXPECT_EQ(list.Copy(0, nullptr), -1);
    list.SetDefault("Standard");
    TMemFile stream(64);
    EXPECT_TRUE(list.Save(stream));
    EXPECT_EQ(Contents(stream), ContainerHead(1, "Standard", 0).bytes());
}

// Position and vector index differ as soon as a hidden entry lies in between. Mixing them up would
// edit or delete an entry of another owner.
TEST(SettingsContainer, PositionsCountOnlyVisibleEntries)
{
    TCalcContainer list = ThreeOwners();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "C"}));
    // Position 1 skips B at index 1 and lands on C at index 2. Position 2 is past the two visible
    // entries although the vector has three.
    EXPECT_EQ(list.VectorIndex(1), 2);
    EXPECT_EQ(list.VectorIndex(2), -1);
    EXPECT_EQ(list.VectorIndex(-1), -1);
    EXPECT_EQ(list.FindByName("c"), 1);
    EXPECT_EQ(list.FindByName("B"), -1);

    // The result is the visible position 2, after A and C, not the vector index 3. The new entry
    // takes its owner from the filter.
    EXPECT_EQ(list.Add("b"), 2); // "B" is hidden, so the name is free
    EXPECT_EQ(list.Entries.back().Owner, 5);
    EXPECT_EQ(list.Entries.back().EntryVersion, TCalcData::CurrentVersion);
    EXPECT_EQ(list.Add("a"), -1);
    EXPECT_EQ(list.Entries.size(), 4u);

    // The vector now holds A, B, C, b with owners -1, 3, 5, 5. Filter 3 hides the last two, so
    // position 1 means index 1.
    list.OwnerFilter = 3;
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(list.SetDescription(1, "neu"));
    EXPECT_EQ(list.Entries[1].Description, "neu");
    EXPECT_TRUE(list.SetName(1, "A")); // no test for repeats here
    EXPECT_EQ(list.FindByName("A"), 0);
    // Removes the entry of owner -1. The renamed B moves up to index 0, which the owner 3 below
    // confirms, and the two hidden entries stay.
    EXPECT_TRUE(list.Delete(0));
    EXPECT_EQ(list.Entries.size(), 3u);
    EXPECT_EQ(list.Entries[0].Owner, 3);
}

// Bytes C4 and E4 are the capital and small form of one letter in Windows-1252. A comparison that
// folds ASCII letters only would miss the match and let the second Add through.
TEST(SettingsContainer, NamesCompareWithoutCaseInWindows1252)
{
    TEmailContainer list;
    ASSERT_EQ(list.Add("\xC4nderung"), 0); // "Änderung"
    EXPECT_EQ(list.FindByName("\xE4NDERUNG"), 0);
    EXPECT_EQ(list.Add("\xE4nderung"), -1);
}

// A copy goes to the end of the vector and gets the filter's owner, even when its source has owner
// -1. The returned position comes from a search by name, so a copy that keeps its name reports the
// earlier entry.
TEST(SettingsContainer, CopyAppendsUnderTheFilterAndFindsByName)
{
    TCalcContainer list = ThreeOwners();
    EXPECT_EQ(list.Copy(0, nullptr), 0); // a second "A": the first one is found
    EXPECT_EQ(list.Entries.size(), 4u);
    EXPECT_EQ(list.Entries[3].Owner, 5);
    EXPECT_EQ(list.Entries[3].Script, list.Entries[0].Script);
    // Visible are now A, C and the second A, so the copy of C named D gets position 3 while its
    // vector index is 4.
    EXPECT_EQ(list.Copy(1, "D"), 3);
    EXPECT_EQ(list.Entries[4].Name, "D");
    EXPECT_EQ(list.Copy(7, "E"), -1);
}

// The filter limits what is seen and edited, not what is stored. If Save or Load obeyed it,
// entries of other owners would be lost on the next save.
TEST(SettingsContainer, SaveWritesAllOwnersAndLoadRestoresThemUnderAnyFilter)
{
    TCalcContainer list = ThreeOwners();
    list.SetDefault("C");
    // An old version number in memory must not reach the stream: Save raises the member to 1 and
    // writes that value.
    list.ContainerVersion = 0;
    TMemFile stream(64);
    list.Save(stream);
    EXPECT_EQ(list.ContainerVersion, 1);
    const TestBytes expected = ContainerHead(1, "C", 3)
                                   .append(test::SampleBytes<TCalcData>("A", -1))
                                   .append(test::SampleBytes<TCalcData>("B", 3))
                                   .append(test::SampleBytes<TCalcData>("C", 5));
    EXPECT_EQ(Contents(stream), expected.bytes());

    TCalcContainer loaded;
    // No loaded entry has owner 9, so B can be found only through the vector. The entry pushed
    // next has to vanish, as Load replaces the contents and does not append.
    loaded.OwnerFilter = 9;
    loaded.Entries.push_back(test::MakeSample<TCalcData>("alt"));
    stream.SeekToBegin();
    ASSERT_TRUE(loaded.Load(stream));
    EXPECT_EQ(loaded.Entries.size(), 3u);
    EXPECT_EQ(loaded.Entries[1].Owner, 3);
    EXPECT_STREQ(loaded.GetDefault(), "C");
    EXPECT_EQ(loaded.OwnerFilter, 9);
}

// Load accepts container version 0 and keeps the number it read. Only Save raises it, as the test
// before this one shows.
TEST(SettingsContainer, OlderContainerVersionIsKeptUntilTheNextSave)
{
    TMemFile stream(64);
    Fill(stream, ContainerHead(0, "", 1).append(test::SampleBytes<TReplaceData>("R")).bytes());
    TReplaceContainer list;
    ASSERT_TRUE(list.Load(stream));
    EXPECT_EQ(list.ContainerVersion, 0);
    EXPECT_EQ(list.Count(), 1);
}

// Load has two ways to fail: it returns false for a block it does not accept and throws when the
// stream ends early or a length is negative. In both cases the old list must survive, so nothing
// may be changed before the last entry has been read.
TEST(SettingsContainer, RefusedOrBrokenBlocksLeaveTheListAsItWas)
{
    const TestBytes good = ContainerHead(1, "neu", 2)
                               .append(test::SampleBytes<TEmailData>("X"))
                               .append(test::SampleBytes<TEmailData>("Y"));
    std::string secondRefused = good.bytes();
    // The last entry starts at the total size minus its own size, and its version follows four
    // bytes later. Changing that low byte makes the first entry load well before the second is
    // refused.
    secondRefused[secondRefused.size() - test::SampleBytes<TEmailData>("Y").size() + 4] = 3; // entry version 3
    struct Case {
        const char* what;
        std::string bytes;
        bool throws;
    };
    const Case cases[] = {
        {"wrong magic", TestBytes().i32(0x0427EEF4).i32(1).str("").i32(0).bytes(), false},
        {"container version 2", ContainerHead(2, "neu", 0).bytes(), false},
        {"second entry too new", secondRefused, false},
        {"cut in the last entry", good.bytes().substr(0, good.size() - 2), true},
        {"more entries counted than stored", ContainerHead(1, "neu", 1000).append(test::SampleBytes<TEmailData>("X")).bytes(), true},
        {"negative default name length", TestBytes().i32(0x0427EEF3).i32(1).i32(-1).bytes(), true},
    };
    // Each case gets a fresh list with an entry, an owner and a default name that differ from
    // those in the block, so a partial load would show.
    for (const Case& c : cases) {
        TEmailContainer list;
        list.Entries.push_back(test::MakeSample<TEmailData>("bleibt", 4));
        list.SetDefault("alt");
        TMemFile stream(64);
        Fill(stream, c.bytes);
        if (c.throws)
            EXPECT_THROW(list.Load(stream), TMemFileReadWriteException) << c.what;
        else
            EXPECT_FALSE(list.Load(stream)) << c.what;
        ASSERT_EQ(list.Entries.size(), 1u) << c.what;
        EXPECT_EQ(list.Entries[0].Name, "bleibt") << c.what;
        EXPECT_STREQ(list.GetDefault(), "alt") << c.what;
        EXPECT_EQ(list.ContainerVersion, 1) << c.what;
    }
}

// The filter belongs to the view of the target and stays 1, although the source has 5. All three
// entries arrive whatever their owner.
TEST(SettingsContainer, CopyFromTakesEverythingButTheFilter)
{
    TCalcContainer source = ThreeOwners();
    source.SetDefault("A");
    TCalcContainer target;
    target.OwnerFilter = 1;
    target.Entries.push_back(test::MakeSample<TCalcData>("weg"));
    target.CopyFrom(source);
    EXPECT_EQ(target.Entries.size(), 3u);
    EXPECT_EQ(target.Entries[2].Owner, 5);
    EXPECT_STREQ(target.GetDefault(), "A");
    EXPECT_EQ(target.OwnerFilter, 1);
    // Copying a list onto itself must keep its entries; clearing the target before reading the
    // source would empty it.
    target.CopyFrom(target);
    EXPECT_EQ(target.Entries.size(), 3u);
}

// Hands out the entry it was asked for as the page, so tests see which entry
// a page would edit.
class RecordingFactory : public TSettingsPageFactory {
public:
    // All overloads below end here, so the entry type picks the overload and the recording is the
    // same for each kind.
    template <class T>
    TPropertyPage* Page(int32_t page, T& entry)
    {
        lastPage = page;
        lastName = entry.Name;
        // The pointer serves only as a mark to compare with the address of the entry. It does not
        // point to a real page and must not be used as one.
        return reinterpret_cast<TPropertyPage*>(&entry);
    }
    TPropertyPage* MakePage(int32_t p, TExPropertySheet*, TDBManager*, TClipBoardData& e) override { return Page(p, e); }
    TPropertyPage* MakePage(int32_t p, TExPropertySheet*, TDBManager*, TDBFieldConfigData& e) override { return Page(p, e); }
    TPropertyPage* MakePage(int32_t p, TExPropertySheet*, TDBManager*, TFileExpData& e) override { return Page(p, e); }
    TPropertyPage* MakePage(int32_t p, TExPropertySheet*, TDBManager*, TEmailData& e) override { return Page(p, e); }
    TPropertyPage* MakePage(int32_t p, TExPropertySheet*, TDBManager*, TReplaceData& e) override { return Page(p, e); }
    TPropertyPage* MakePage(int32_t p, TExPropertySheet*, TDBManager*, TCalcData& e) override { return Page(p, e); }

    int32_t lastPage = -1;
    std::string lastName;
};

// A page is made only if a factory is installed, the name belongs to a visible entry and the page
// number exists for that kind. E-mail entries have pages 0 and 1, calculation entries only page 0.
TEST(SettingsContainer, CreatePageAsksTheFactoryForExistingPagesOfVisibleEntries)
{
    TEmailContainer mail;
    mail.Entries.push_back(test::MakeSample<TEmailData>("X", 3));
    mail.Entries.push_back(test::MakeSample<TEmailData>("Y", -1));
    mail.OwnerFilter = 5;
    EXPECT_EQ(mail.CreatePage(0, nullptr, nullptr, "Y"), nullptr); // no dialogs installed

    RecordingFactory factory;
    SetSettingsPageFactory(&factory);
    EXPECT_EQ(mail.CreatePage(1, nullptr, nullptr, "y"), reinterpret_cast<TPropertyPage*>(&mail.Entries[1]));
    EXPECT_EQ(factory.lastPage, 1);
    EXPECT_EQ(factory.lastName, "Y");
    EXPECT_EQ(mail.CreatePage(0, nullptr, nullptr, "X"), nullptr); // hidden
    EXPECT_EQ(mail.CreatePage(2, nullptr, nullptr, "Y"), nullptr);

    TCalcContainer calc;
    calc.Add("Summe");
    EXPECT_NE(calc.CreatePage(0, nullptr, nullptr, "Summe"), nullptr);
    EXPECT_EQ(calc.CreatePage(1, nullptr, nullptr, "Summe"), nullptr);
    // The factory is a local object, so its pointer has to be taken back before the test ends;
    // later tests would otherwise reach a dead object.
    SetSettingsPageFactory(nullptr);
}

// Kind numbers have gaps, and a number without a list gives null, so callers have to check the
// result.
TEST(SettingsLists, KindsFiltersAndBlocksInFileOrder)
{
    TSettingsLists lists;
    const struct {
        int32_t kind;
        TBaseConfigClass* list;
        const char* filter;
    } kinds[] = {
        {5, &lists.Clipboard, "Clipboard-Einstellung (*.clip)|*.clip|"},
        {6, &lists.FieldConfig, "Ansichts-Einstellung (*.view)|*.view|"},
        {7, &lists.FileExport, "Export-Einstellung (*.export)|*.export|"},
        {8, &lists.Email, "Email-Einstellung (*.email)|*.email|"},
        {10, &lists.Replace, "Ersetzen-Einstellung (*.replace)|*.replace|"},
        {12, &lists.Calc, "Berechnen-Einstellung (*.calc)|*.calc|"},
    };
    for (const auto& k : kinds) {
        EXPECT_EQ(lists.GetConfigContainer(k.kind), k.list);
        EXPECT_STREQ(k.list->GetFileFilter(), k.filter);
    }
    for (int32_t kind : {0, 1, 2, 3, 4, 9, 11, 13, -1})
        EXPECT_EQ(lists.GetConfigContainer(kind), nullptr) << kind;
}

// One entry per list with differing owners, and a default name only in the last list, so the round
// trip covers empty and filled default names.
TSettingsLists FilledLists()
{
    TSettingsLists lists;
    lists.Clipboard.Entries.push_back(test::MakeSample<TClipBoardData>("Kopie"));
    lists.FieldConfig.Entries.push_back(test::MakeSample<TDBFieldConfigData>("Ansicht", 1));
    lists.FileExport.Entries.push_back(test::MakeSample<TFileExpData>("Export"));
    lists.Email.Entries.push_back(test::MakeSample<TEmailData>("Mail", 2));
    lists.Replace.Entries.push_back(test::MakeSample<TReplaceData>("Ersetzen"));
    lists.Calc.Entries.push_back(test::MakeSample<TCalcData>("Rechnen", 7));
    lists.Calc.SetDefault("Rechnen");
    return lists;
}

// The six blocks follow each other with no head or separator of their own, so their order is part
// of the format.
TEST(SettingsLists, WholeRoundTripIsExact)
{
    TSettingsLists lists = FilledLists();
    TMemFile stream(64);
    lists.Save(stream);
    const std::string written = Contents(stream);
    TestBytes expected;
    expected.append(ContainerHead(1, "", 1)).append(test::SampleBytes<TClipBoardData>("Kopie"));
    expected.append(ContainerHead(1, "", 1)).append(test::SampleBytes<TDBFieldConfigData>("Ansicht", 1));
    expected.append(ContainerHead(1, "", 1)).append(test::SampleBytes<TFileExpData>("Export"));
    expected.append(ContainerHead(1, "", 1)).append(test::SampleBytes<TEmailData>("Mail", 2));
    expected.append(ContainerHead(1, "", 1)).append(test::SampleBytes<TReplaceData>("Ersetzen"));
    expected.append(ContainerHead(1, "Rechnen", 1)).append(test::SampleBytes<TCalcData>("Rechnen", 7));
    EXPECT_EQ(written, expected.bytes());

    TSettingsLists loaded;
    stream.SeekToBegin();
    ASSERT_TRUE(loaded.Load(stream, 14));
    // Reaching the end exactly proves that each block took just its own bytes; one byte too many
    // or too few would shift all blocks after it.
    EXPECT_EQ(stream.Position(), stream.Length());
    TMemFile again(64);
    loaded.Save(again);
    EXPECT_EQ(Contents(again), written);

    TSettingsLists copied;
    copied.CopyFrom(loaded);
    TMemFile third(64);
    copied.Save(third);
    EXPECT_EQ(Contents(third), written);

    copied.Clear();
    for (int32_t kind : {5, 6, 7, 8, 10, 12})
        EXPECT_EQ(copied.GetConfigContainer(kind)->Count(), 0) << kind;
    // Count() leaves out hidden entries, so the vector itself is checked as well for the entry
    // with owner 7.
    EXPECT_EQ(copied.Calc.Entries.size(), 0u);
}

// The file version passed to Load decides how many blocks are read. With 9 the first four are
// expected, and asking for more would run past the end of this stream.
TEST(SettingsLists, OlderFilesCarryFewerBlocks)
{
    // A version-9 file ends its settings with the e-mail block.
    TSettingsLists source = FilledLists();
    TMemFile stream(64);
    source.Clipboard.Save(stream);
    source.FieldConfig.Save(stream);
    source.FileExport.Save(stream);
    source.Email.Save(stream);
    stream.SeekToBegin();
    TSettingsLists lists;
    ASSERT_TRUE(lists.Load(stream, 9));
    EXPECT_EQ(stream.Position(), stream.Length());
    EXPECT_EQ(lists.Email.Entries.size(), 1u);
    EXPECT_EQ(lists.Replace.Count(), 0);
    EXPECT_EQ(lists.Calc.Count(), 0);

    TMemFile none(64);
    TSettingsLists old;
    // Version 5 reads no block at all, so even an empty stream succeeds.
    EXPECT_TRUE(old.Load(none, 5));
}

} // namespace
} // namespace korvax

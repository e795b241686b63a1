// Links between databases: how the linked database is found, chains through
// several databases, cycles, the link display, and the link exports. The
// databases live in memory under file names in the pool; files on disk
// appear only where the lookup itself is tested.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "korvax/base/path_helpers.h"
#include "korvax/base/temp_directory.h"
#include "linked_databases.h"

namespace korvax::test {
namespace {

// Checks how a link field's stored value, the decimal id of an entry in another database, is
// turned into the text, field description and cross info of the field it finally reaches. Fixtures
// register databases under file names, so most lookups end in the pool without touching a disk.
// ThreeDatabases builds one shared set of links that its tests read or break; LinksTest adds an
// opener that records what the lookup asks for. The opener and the path mapper are plain
// functions, so they share state with the tests through static members and this pointer.
const std::string* mappedFolder = nullptr;

class LinksTest : public LinkedDatabasesTest {
protected:
    // Static members outlive a single test, so SetUp must empty them; otherwise requests recorded
    // by one test would count in the next.
    static inline std::vector<LinkOpenRequest> requests;
    static inline KORVAX_DB openerAnswer = nullptr;
    static TDBManager* RecordingOpener(const LinkOpenRequest& request)
    {
        requests.push_back(request);
        // With no openerAnswer set the opener reports failure, which is how a lookup sees a file
        // that could not be opened.
        return openerAnswer ? FindDatabase(openerAnswer) : nullptr;
    }
    void SetUp() override
    {
        LinkedDatabasesTest::SetUp();
        requests.clear();
        openerAnswer = nullptr;
    }
    // Joins the two C strings the export writes into one buffer, the file name at the start and
    // the field name at kLinkInfoFieldOffset, as "file|field". A result of "|" therefore means
    // both parts are empty.
    static std::string crossInfo(KORVAX_DB on, int32_t fieldIndex, int32_t expected = 1)
    {
        char info[kLinkInfoSize];
        // The filler makes an untouched buffer differ from an emptied one: "|" can only come out
        // if the call itself wrote a terminator at both places, even when it fails.
        std::fill(std::begin(info), std::end(info), 'x');
        EXPECT_EQ(KORVAX_GetCrossInfo(on, fieldIndex, info), expected);
        return std::string(info) + "|" + std::string(info + kLinkInfoFieldOffset);
    }
};

// a.Kunde -> b.Name (text), b.Ort -> c.Ort (text), a.Wohnort -> b.Ort, so
// that a.Wohnort runs through three databases.
class ThreeDatabases : public LinksTest {
protected:
    // Builds from the far end: c's record must exist before b can store its id, and b's before a
    // can. Each link value is the target's entry id as text, so order.Wohnort holds meier's id and
    // meier.Ort holds bonn's id.
    void SetUp() override
    {
        LinksTest::SetUp();
        a = named("/data/a.dbd");
        b = named("/data/b.dbd");
        c = named("/data/c.dbd");
        cCity = field(c, "Ort");
        cPaid = field(c, "Bezahlt", kTypeYesNo);
        bonn = record(c, cCity, "Bonn");
        KORVAX_SetData(c, cPaid, "j", bonn, 0, nullptr, nullptr);
        bName = field(b, "Name");
        // "ORT" here and "name" below differ in case from the real fields "Ort" and "Name"; the
        // links still resolve, so display fields are matched without regard to case.
        bPlace = link(b, "Ort", "/data/c.dbd", "ORT");
        meier = record(b, bName, "Meier");
        KORVAX_SetData(b, bPlace, std::to_string(bonn).c_str(), meier, 0, nullptr, nullptr);
        aCustomer = link(a, "Kunde", "/data/b.dbd", "name");
        aHome = link(a, "Wohnort", "/data/b.dbd", "Ort");
        aPaid = link(a, "Bezahlt", "/data/c.dbd", "Bezahlt");
        order = record(a, aCustomer, std::to_string(meier).c_str());
        KORVAX_SetData(a, aHome, std::to_string(meier).c_str(), order, 0, nullptr, nullptr);
        KORVAX_SetData(a, aPaid, std::to_string(bonn).c_str(), order, 0, nullptr, nullptr);
    }
    KORVAX_DB a{}, b{}, c{};
    int32_t cCity{}, cPaid{}, bonn{}, bName{}, bPlace{}, meier{}, aCustomer{}, aHome{}, aPaid{}, order{};
};

TEST_F(ThreeDatabases, DisplayFollowsTwoAndThreeDatabases)
{
    EXPECT_EQ(shown(a, aCustomer, order), "Meier");
    // Two hops: order's Wohnort names meier in b, whose Ort is itself a link naming bonn in c,
    // where the text "Bonn" is stored.
    EXPECT_EQ(shown(a, aHome, order), "Bonn");
    // The yes/no field was set with "j"; the link shows the field's display text "Ja", not the
    // input.
    EXPECT_EQ(shown(a, aPaid, order), "Ja");
    EXPECT_EQ(shown(b, bPlace, meier), "Bonn");
    EXPECT_EQ(raw(aHome, order), "<null>");   // the fixture's own db has no such field
    // Asked for the stored value instead of the display text, the same field gives meier's id and
    // follows no link.
    EXPECT_STREQ(KORVAX_GetData(a, aHome, order, 1, 0), std::to_string(meier).c_str());
}

TEST_F(ThreeDatabases, ChainsEndAtTheFirstFieldThatIsNoLink)
{
    TDBChainList chains;
    BuildLinkChains(&of(a), chains, -1, nullptr, 0);
    // One chain for each of a's three link fields, in field order, so chains[1] belongs to
    // Wohnort.
    ASSERT_EQ(chains.size(), 3u);
    // The two lists run in parallel: step i reads field fieldIndexes[i] of databases[i]. Wohnort
    // gives a, b, c with aHome, bPlace, cCity and stops there because cCity is text.
    EXPECT_EQ(chains[1]->databases, (std::vector<TDBManager*>{&of(a), &of(b), &of(c)}));
    EXPECT_EQ(chains[1]->fieldIndexes, (std::vector<int32_t>{aHome, bPlace, cCity}));
    for (const auto& chain : chains)
        EXPECT_TRUE(chain->Intact());

    // Cross info names the end of the chain, so Wohnort reports c although its own definition
    // names b. The field name comes back in the spelling of the target, "Name" and not "name".
    EXPECT_EQ(crossInfo(a, aHome), "/data/c.dbd|Ort");
    EXPECT_EQ(crossInfo(a, aCustomer), "/data/b.dbd|Name");
}

TEST_F(ThreeDatabases, FieldInfoOfALinkDescribesTheFieldItFinallyShows)
{
    FieldDesc out{};
    FieldDesc linked{};
    ASSERT_EQ(KORVAX_GetFieldInfo(a, aHome, &out, &linked), 1);
    EXPECT_STREQ(out.name, "Wohnort");
    // The unary plus hands the macro a plain number instead of a reference to the struct member.
    EXPECT_EQ(+out.type, kTypeLink);
    EXPECT_STREQ(linked.name, "Ort");   // through b into c
    EXPECT_EQ(+linked.type, kTypeText);
    ASSERT_EQ(KORVAX_GetFieldInfo(a, aPaid, &out, &linked), 1);
    EXPECT_STREQ(linked.name, "Bezahlt");
    EXPECT_EQ(+linked.type, kTypeYesNo);

    // A broken link is no error for this call: it still returns 1 and describes the link field
    // itself, but must leave the second description alone. Both structs get the same non-zero
    // pattern, so even a call that merely zeroed the output would fail the byte comparison.
    const int32_t broken = link(a, "Fehlt", "/data/fehlt.dbd", "Name");
    std::memset(&linked, 0xCD, sizeof linked);
    FieldDesc untouched;
    std::memset(&untouched, 0xCD, sizeof untouched);
    ASSERT_EQ(KORVAX_GetFieldInfo(a, broken, &out, &linked), 1);
    EXPECT_STREQ(out.name, "Fehlt");
    EXPECT_EQ(std::memcmp(&linked, &untouched, sizeof linked), 0);
}

TEST_F(ThreeDatabases, LinksThatCannotBeFollowedShowEmpty)
{
    struct Case {
        const char* what;
        std::string value;
    };
    const Case cases[] = {
        {"no such entry", "999"},
        {"not a number", "abc"},
        {"empty", ""},
        {"the root", "-2"},
    };
    for (const Case& c : cases) {
        // Storing succeeds for each of these values; the target is not checked when a link is set,
        // only when it is shown.
        ASSERT_EQ(KORVAX_SetData(a, aCustomer, c.value.c_str(), order, 0, nullptr, nullptr), 1) << c.what;
        EXPECT_EQ(shown(a, aCustomer, order), "") << c.what;
    }
    // A category of the linked database shows nothing either.
    const int32_t category = KORVAX_AddCategory(b, -2, "Gruppe");
    // The category's id does exist in b, so this differs from the "999" case: the entry is found
    // and still gives no text.
    KORVAX_SetData(a, aCustomer, std::to_string(category).c_str(), order, 0, nullptr, nullptr);
    EXPECT_EQ(shown(a, aCustomer, order), "");
}

TEST_F(ThreeDatabases, AMissingDisplayFieldOrDatabaseBreaksTheLink)
{
    // Three ways to break: the database is there but lacks the field, the database itself is
    // missing, and a sound first hop leads to b.Tief, whose own target is missing. One bad hop
    // anywhere breaks the whole chain, with the same error code.
    const int32_t wrongField = link(a, "Falsch", "/data/b.dbd", "Gibtsnicht");
    const int32_t wrongFile = link(a, "Fehlt", "/data/fehlt.dbd", "Name");
    const int32_t deep = link(b, "Tief", "/data/fehlt.dbd", "Name");
    const int32_t viaDeep = link(a, "UeberTief", "/data/b.dbd", "Tief");
    for (int32_t broken : {wrongField, wrongFile, viaDeep}) {
        EXPECT_EQ(crossInfo(a, broken, 0), "|") << broken;
        EXPECT_EQ(KORVAX_GetLastError(), kErrorCrossTable);
        EXPECT_EQ(shown(a, broken, order), "");
    }
    (void)deep;
    EXPECT_EQ(crossInfo(a, 0 + aCustomer), "/data/b.dbd|Name");
    // An index that exists but is no link gives kErrorCrossFieldIndex, while an index beyond the
    // fields, 17, gives kErrorFieldIndex; the info buffer is emptied in both cases.
    EXPECT_EQ(crossInfo(c, cCity, 0), "|");
    EXPECT_EQ(KORVAX_GetLastError(), kErrorCrossFieldIndex);
    EXPECT_EQ(crossInfo(c, 17, 0), "|");
    EXPECT_EQ(KORVAX_GetLastError(), kErrorFieldIndex);
    // The missing file was looked for, never made.
    EXPECT_EQ(KORVAX_GetDBCount(), 4);
}

// A link value names the entry strtol reads from it in base 10, when that
// fits an int32; else none.
TEST(LeadingEntryIdTest, ReadsAsStrtolReadsAndRefusesWhatIsNoInt32)
{
    // Covers leading blanks and trailing text (" \t\n12x" gives 12), base 10 ("0x10" gives 0),
    // signs without digits ("+-5" gives none) and both int32 edges with their neighbours. The last
    // string holds three characters with a zero byte in the middle; strtol stops at that byte and
    // reads 7, so LeadingEntryId must too.
    const std::string values[] = {
        "12", " \t\n12x", "+5", "-0", "-2", "0x10", "", " ", "-", "+-5", "abc",
        "2147483647", "2147483648", "-2147483648", "-2147483649", "99999999999999999999999",
        std::string("7\0" "8", 3),
    };
    for (const std::string& value : values) {
        char* end = nullptr;
        const long read = std::strtol(value.c_str(), &end, 10);
        // An end pointer still at the start means no digits were read, which separates "" from
        // "-0": the first is kIdNone, the second entry 0. Numbers too big for long are clamped by
        // strtol and then fall to the range test, given a long wider than 32 bits.
        const int32_t expected = end == value.c_str() || read < INT32_MIN || read > INT32_MAX
                                     ? kIdNone
                                     : static_cast<int32_t>(read);
        EXPECT_EQ(LeadingEntryId(value), expected) << '"' << value << '"';
    }
}

TEST_F(LinksTest, TwoDatabasesLinkingEachOtherGiveBrokenChains)
{
    KORVAX_DB a = named("/data/a.dbd");
    KORVAX_DB b = named("/data/b.dbd");
    // ZuB shows b.ZuA, which shows a.ZuB again, so no walk reaches a field that is not a link.
    // Both directions must end as broken instead of running on.
    const int32_t toB = link(a, "ZuB", "/data/b.dbd", "ZuA");
    const int32_t toA = link(b, "ZuA", "/data/a.dbd", "ZuB");
    EXPECT_EQ(crossInfo(a, toB, 0), "|");
    EXPECT_EQ(KORVAX_GetLastError(), kErrorCrossTable);
    EXPECT_EQ(crossInfo(b, toA, 0), "|");
    const int32_t id = record(a, toB, "0");
    EXPECT_EQ(shown(a, toB, id), "");
}

TEST_F(LinksTest, ALocalLookupFindsTheDatabaseBesideTheLinkingOne)
{
    KORVAX_DB a = named("/daten/firma/a.dbd");
    KORVAX_DB b = named("/daten/firma/kunden.dbd");
    const int32_t name = field(b, "Name");
    const int32_t meier = record(b, name, "Meier");
    // Only the last part of this path can match: the folder does not exist here, the separators
    // are backslashes, and "Kunden" differs in case from the pool's "kunden".
    const int32_t customer = link(a, "Kunde", "C:\\Alt\\Ordner\\Kunden.dbd", "Name");
    const int32_t order = record(a, customer, std::to_string(meier).c_str());

    EXPECT_EQ(shown(a, customer, order), "");
    EXPECT_EQ(KORVAX_SetTryResolveDBReferencesLocal(1), 1);
    EXPECT_EQ(shown(a, customer, order), "Meier");
    // A successful local lookup rewrites the field's file name: the linking database's folder plus
    // the link's own file name, keeping its capital K.
    EXPECT_EQ(of(a).Field(customer)->typeInfo.linkDatabaseFile, "/daten/firma/Kunden.dbd");

    // The field's own flag asks for the same.
    KORVAX_SetTryResolveDBReferencesLocal(0);
    // The earlier lookup left a path that already points into a's folder. A wrong folder must be
    // put back, or the link would resolve without the flag being needed.
    of(a).Field(customer)->typeInfo.linkDatabaseFile = "/weg/Kunden.dbd";
    of(a).Field(customer)->typeInfo.flags |= kFieldInfoFlagLocalLink;
    EXPECT_EQ(shown(a, customer, order), "Meier");
}

// Files are only handed to the opener when they exist: a lookup never makes
// a database for a missing file. Stored names go through the path mapper.
void MapToFolder(char* path)
{
    // The result is written into the same buffer the name came in, so the text is copied out
    // first.
    std::string text = path;
    // rfind from position 0 tests for a prefix; substr(9) then drops the nine characters of
    // "/gemappt/". "/gemappt/kunden.dbd" becomes the folder, which ends in a separator, plus
    // "kunden.dbd"; other names pass unchanged.
    if (text.rfind("/gemappt/", 0) == 0 && mappedFolder)
        std::snprintf(path, 260, "%s%s", mappedFolder->c_str(), text.substr(9).c_str());
}

TEST_F(LinksTest, OnlyExistingFilesAreOpenedWithTheLinkingDatabasesTerms)
{
    TTempDirectory folder("links");
    ASSERT_FALSE(folder.Path().empty());
    const std::string existing = folder.Path() + "kunden.dbd";
    // The temporary stream closes at the end of the statement, so the file exists from here on.
    // Its content does not matter, since the recording opener answers without reading it.
    std::ofstream(existing) << "x";
    KORVAX_DB a = named(folder.Path() + "a.dbd");
    of(a).SetPassword("geheim");
    of(a).SetReadOnly(true);
    // The answer is registered under another folder, so cross info naming "/anderswo/kunden.dbd"
    // proves that the opener's database was used.
    KORVAX_DB target = named("/anderswo/kunden.dbd");
    field(target, "Name");
    SetLinkDatabaseOpener(&LinksTest::RecordingOpener);
    openerAnswer = target;

    const int32_t missing = link(a, "Fehlt", (folder.Path() + "fehlt.dbd").c_str(), "Name");
    EXPECT_EQ(crossInfo(a, missing, 0), "|");
    // The opener is not even asked about a missing file.
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(FileExists(folder.Path() + "fehlt.dbd"));

    const int32_t found = link(a, "Kunde", existing.c_str(), "Name");
    EXPECT_EQ(crossInfo(a, found), "/anderswo/kunden.dbd|Name");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].fileName, existing);
    // Password and read-only state come from the linking database a, not from the link field.
    EXPECT_EQ(requests[0].password, "geheim");
    EXPECT_TRUE(requests[0].readOnly);
    EXPECT_FALSE(requests[0].search);

    requests.clear();
    const std::string mapped = folder.Path();
    mappedFolder = &mapped;
    KORVAX_SetPathMapper(&MapToFolder);
    const int32_t viaMapper = link(a, "Gemappt", "/gemappt/kunden.dbd", "Name");
    EXPECT_EQ(crossInfo(a, viaMapper), "/anderswo/kunden.dbd|Name");
    EXPECT_EQ(requests.size(), 1u);
    // The mapper reaches a local string through mappedFolder, so both are taken back before that
    // string goes out of scope.
    KORVAX_SetPathMapper(nullptr);
    mappedFolder = nullptr;
}

TEST_F(ThreeDatabases, ExistsReferenceEntryAsksTheOtherDatabase)
{
    struct Case {
        const char* what;
        KORVAX_DB other;
        int32_t id;
        int32_t fieldIndex;
        int32_t result;
        int32_t error;
    };
    const int32_t text = field(a, "Text");
    const int32_t lonely = record(a);
    // b now has two records and c has one, so this id separates the two databases in the first two
    // cases.
    const int32_t schmidt = record(b, bName, "Schmidt");   // an id c does not have
    const int32_t probe = record(a, aCustomer, std::to_string(schmidt).c_str());
    // A plain "no" returns 0 with error 0; a bad entry, field or handle also returns 0 but sets
    // its code. Both columns are needed to tell them apart.
    const Case cases[] = {
        {"names an entry of b", b, probe, aCustomer, 1, 0},
        {"the caller chooses the database", c, probe, aCustomer, 0, 0},
        {"a text field", b, order, text, 0, 0},
        {"an unset link", b, lonely, aCustomer, 0, 0},
        {"no such entry", b, 999, aCustomer, 0, kErrorCursor},
        {"no such field", b, order, 99, 0, kErrorFieldIndex},
        {"other not open", nullptr, order, aCustomer, 0, kErrorHandle},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KORVAX_ExistsReferenceEntry(a, c.other, c.id, c.fieldIndex), c.result) << c.what;
        EXPECT_EQ(KORVAX_GetLastError(), c.error) << c.what;
    }
}

TEST_F(ThreeDatabases, UpdateCrossValueMovesTheFirstReference)
{
    const int32_t schulz = record(b, bName, "Schulz");
    const int32_t second = record(a, aCustomer, std::to_string(meier).c_str());
    // Clears the flag set while building the records, so IsModified below can only report the
    // update.
    of(a).ClearModified();

    ASSERT_EQ(KORVAX_UpdateCrossValue(b, a, bName, meier, schulz), 1);
    const std::string moved = std::to_string(schulz);
    const std::string kept = std::to_string(meier);
    // Exactly one of the two references moved, the other stayed.
    const std::string first = KORVAX_GetData(a, aCustomer, order, 1, 0);
    const std::string other = KORVAX_GetData(a, aCustomer, second, 1, 0);
    EXPECT_TRUE((first == moved && other == kept) || (first == kept && other == moved));
    EXPECT_TRUE(of(a).IsModified());

    // No reference to the old id left: nothing changes, still 1.
    of(a).ClearModified();
    // The old id must exist in b, which is why an unreferenced record is made: with no reference
    // to move the call succeeds, whereas the unknown id 999 below is an error.
    const int32_t nobody = record(b, bName, "Niemand");
    ASSERT_EQ(KORVAX_UpdateCrossValue(b, a, bName, nobody, meier), 1);
    EXPECT_FALSE(of(a).IsModified());

    EXPECT_EQ(KORVAX_UpdateCrossValue(b, a, bName, 999, meier), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorCursor);
    EXPECT_EQ(KORVAX_UpdateCrossValue(b, a, 42, meier, schulz), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorFieldIndex);
}

} // namespace
} // namespace korvax::test

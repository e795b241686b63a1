// The document merge: placeholders found in one pass, longest name first,
// values escaped for the template's format.

#include <gtest/gtest.h>

#include <cctype>

#include "actions_fixture.h"
#include "korvax/actions/document_merge.h"

namespace korvax::test {
namespace {

TEST(MergeFormat, ByExtension)
{
    // Case does not matter, but the dot does: "/a/rtf" is a file merely named rtf, has no
    // extension and is refused.
    const struct {
        const char* path;
        MergeFormat format;
    } cases[] = {
        {"/a/Brief.RTF", MergeFormat::Rtf},   {"/a/b.htm", MergeFormat::Html},   {"/a/b.Html", MergeFormat::Html},
        {"/a/b.shtml", MergeFormat::Html},    {"/a/b.txt", MergeFormat::Text},   {"/a/b.csv", MergeFormat::Text},
        {"/a/b.odt", MergeFormat::Refused},      {"/a/b.doc", MergeFormat::Refused}, {"/a/b.sh", MergeFormat::Refused},
        {"/a/rtf", MergeFormat::Refused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MergeFormatOf(c.path), c.format) << c.path;
    // Today as dd.mm.yyyy.
    const std::string today = MergeDateText();
    ASSERT_EQ(today.size(), 10u) << today;
    // The value depends on the day of the run, so only the shape is checked: dots at 2 and 5,
    // digits elsewhere. The cast keeps a negative char out of isdigit, where it would be
    // undefined.
    for (size_t i = 0; i < today.size(); ++i)
        EXPECT_TRUE(i == 2 || i == 5 ? today[i] == '.' : std::isdigit(static_cast<unsigned char>(today[i]))) << today;
}

class DocumentMergeTest : public ActionTest {};

TEST_F(DocumentMergeTest, PlaceholdersAndEscaping)
{
    // Name2 begins with Name: if the shorter name were tried first, $NAME2 would become "Meier2".
    // The field DATE stays empty, so $DATE must give an empty text and not today's date.
    const int32_t name2 = addField("Name2");
    const int32_t date = addField("DATE");
    const int32_t note = addField("Notiz");
    const int32_t id = ids[0];
    set(name2, id, "Zweiter");
    set(note, id, "a{b}\\c <d> & \"e\"\r\nzweite Zeile $Name");
    // The note holds the characters that the RTF and HTML rows escape, a line break and a "$Name"
    // of its own, which must come out unreplaced. In the zero-byte row the length 11 is 5 + 1 + 5,
    // so the second $Name is really passed in.
    const struct {
        const char* what;
        MergeFormat format;
        std::string text;
        std::string merged;
    } cases[] = {
        {"no placeholder", MergeFormat::Text, "Guten Tag.\n", "Guten Tag.\n"},
        {"any case", MergeFormat::Text, "$name/$NAME/$Name", "Meier/Meier/Meier"},
        {"the longer name first", MergeFormat::Text, "$NAME2 $NAME", "Zweiter Meier"},
        {"a field DATE before the date", MergeFormat::Text, "$DATE", ""},
        {"inserted values are not searched again", MergeFormat::Text, "$Notiz",
         "a{b}\\c <d> & \"e\"\r\nzweite Zeile $Name"},
        {"lone and unknown dollars stay", MergeFormat::Text, "$ $$ $Unbekannt 5$", "$ $$ $Unbekannt 5$"},
        {"RTF", MergeFormat::Rtf, "{\\rtf1 $Notiz}", "{\\rtf1 a\\{b\\}\\\\c <d> & \"e\"\\par zweite Zeile $Name}"},
        {"HTML", MergeFormat::Html, "<p>$Notiz</p>",
         "<p>a{b}\\c &lt;d&gt; &amp; &quot;e&quot;<br>zweite Zeile $Name</p>"},
        {"yes/no as words, numbers as shown", MergeFormat::Text, "$Bezahlt $Betrag", "Ja 12,50"},
        {"the text ends at a zero byte", MergeFormat::Text, std::string("$Name\0$Name", 11), "Meier"},
    };
    (void)date;
    for (const auto& c : cases)
        EXPECT_EQ(MergeDocument(manager(), id, c.format, c.text, "05.03.2007"), c.merged) << c.what;

    // Without a field called DATE the date takes its place.
    ASSERT_TRUE(manager().RemoveField(static_cast<int16_t>(date)));
    EXPECT_EQ(MergeDocument(manager(), id, MergeFormat::Text, "am $date.", "05.03.2007"), "am 05.03.2007.");
}

} // namespace
} // namespace korvax::test

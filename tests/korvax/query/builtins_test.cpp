/*
 * Runs short scripts and filters through QX_QueryCache against an in-memory database and compares
 * the text or error that comes back with a fixed expectation. The tables go through run, which
 * builds a fresh runtime for each script; tests about what one run keeps hold their own runtime
 * and call runIn on it repeatedly. The end of a runtime matters: clipboard text is delivered only
 * then, so those tests close a scope before they look. The fixture installs a scripted UI and
 * makes a temporary folder for each test, and takes both away afterwards. The date reader is
 * tested directly, without the fixture.
 */
#include "korvax/query/query_cache.h"
#include "memory_database.h"

#include "platform/temp_files.h"
#include "platform/ui_services.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <filesystem>

namespace korvax::query {
namespace {

using testing::MemoryDatabase;

std::string readFile(const std::string& path)
{
    // Binary mode keeps line ends as they were written. A file that cannot be opened reads as the
    // empty text, so comparing with a non-empty text also proves that the file exists.
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Records message boxes and answers the cancel poll as told.
class ScriptedUi : public zlv::HeadlessUiServices {
public:
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view caption, zlv::MessageIcon icon,
                                  zlv::MessageButtons, void*) override
    {
        // Caption and text are joined by a colon so that one comparison checks both.
        messages.push_back(std::string(caption) + ":" + std::string(text));
        // An EXPECT is needed here: the ASSERT macros leave with a plain return, which a function
        // that returns an answer cannot do.
        EXPECT_EQ(icon, zlv::MessageIcon::Information);
        return zlv::MessageAnswer::Ok;
    }
    bool cancelRequested() override { return cancel; }
    std::vector<std::string> messages;
    bool cancel = false;
};

class BuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The services get the address of a fixture member, so TearDown has to withdraw it before
        // the fixture is destroyed.
        zlv::installUiServices(&ui);
        // The order of these fields matters: the entries below use the literal keys 1 and 2 for
        // the second and third field.
        name = db.addField("NAME", kFieldText);
        db.addField("KONTO NR.", kFieldText);
        db.addField("KONTO", kFieldLink);
        // Each entry stores "3" in KONTO, and this pair supplies the text for it, so
        // DBDisplayText("KONTO") gives "Kasse" and not the number.
        db.linked = {{3, "Kasse"}};
        for (const char* n : {"A", "B", "C", "D", "E"})
            db.addEntry(n, {{name, n}, {1, std::string("nr-") + n}, {2, "3"}});
        db.filters["Ohne"] = "";
        db.filters["NurB"] = "\\eval{NAME|=|\"B\"}";
        db.filters["Kaputt"] = "\\eval{NAME|=|}";
        db.filters["Selbst"] = "\\eval{NAME|=|\"A\"} and DBInclude(\"Selbst\", 0) = \"1\"";
        db.scripts["Rechnung"] = "NAME := 1;";
        // File names are appended to this path directly, so it has to end in a separator.
        folder = zlv::makeTempFolder("zlv-query-");
    }
    void TearDown() override
    {
        zlv::installUiServices(nullptr);
        zlv::removeTree(folder);
    }

    // The runtime lives only for this call. Whatever a run holds back until its end has therefore
    // been delivered when the caller looks at the result.
    std::string run(std::string_view script, bool scriptMode = true, int32_t entry = 1)
    {
        QX_QueryCache runtime(db, "", scriptMode);
        return runIn(runtime, script, entry);
    }
    static std::string runIn(QX_QueryCache& runtime, std::string_view script, int32_t entry = 1)
    {
        // The prefix keeps the two kinds of failure apart: a script that does not parse cannot
        // satisfy a case that expects an evaluation error.
        if (const char* error = runtime.Parse(script))
            return std::string("parse: ") + error;
        runtime.setCurrentEntry(entry);
        std::string result;
        const char* error = runtime.EvaluateString(result);
        return error ? error : result;
    }

    ScriptedUi ui;
    MemoryDatabase db;
    int32_t name = 0;
    std::string folder;
};

TEST_F(BuiltinsTest, TextFunctions)
{
    struct Case { const char* script; const char* result; };
    // Wildcard patterns respect case but are not tied to either end of the text: "MEI*" is found
    // inside "OBERMEIER" and "*er" inside "Meiers", while an empty pattern or one of stars alone
    // finds nothing. The last two arguments of strpos and str_replace are the start and a flag
    // that is 1 for exact case. So strpos("abcabc", "c", 3, 1) passes over the c at 2 and gives 5,
    // and str_replace("abab", "ab", "x", 1, 1) leaves the first pair and gives "abx".
    const Case cases[] = {
        {"StrStartsWith(\"abc\", \"ab\");", "1"},
        {"StrStartsWith(\"abc\", \"\");", "1"},
        {"StrStartsWith(\"abc\", \"AB\");", "0"},
        {"StrFindWildCard(\"abc\", \"\");", "0"},
        {"StrFindWildCard(\"abc\", \"**\");", "0"},
        {"StrFindWildCard(\"\", \"*\");", "0"},
        {"StrFindWildCard(\"abcabd\", \"ab*d\");", "1"},
        {"StrFindWildCard(\"Obermeier\", \"Mei*\");", "0"},
        {"StrFindWildCard(\"OBERMEIER\", \"MEI*\");", "1"},
        {"StrFindWildCard(\"Meiers\", \"*er\");", "1"},
        {"StrFindWildCard(\"abab\", \"b*a*b\");", "1"},
        {"StrFindWildCard(\"abcb\", \"c*c\");", "0"},
        {"strlen(\"\");", "0"},
        {"strlen(\"f\xFC" "nf\");", "4"},
        {"strlen(12.5);", "4"},
        {"char_at(\"abc\", 0);", "a"},
        {"char_at(\"abc\", 2);", "c"},
        {"char_at(\"abc\", 3);", QX_ErrDefs::kBadStringIndex},
        {"char_at(\"abc\", 0 - 1);", QX_ErrDefs::kBadStringIndex},
        {"char_at(\"\", 0);", QX_ErrDefs::kBadStringIndex},
        {"strpos(\"abcabc\", \"c\", 3, 1);", "5"},
        {"strpos(\"ABC\", \"b\", 0, 0);", "1"},
        {"strpos(\"abc\", \"a\", 3, 1);", "-1"},
        {"strpos(\"abc\", \"B\", 0, 1);", "-1"},
        {"strpos(\"gro\xDF\xC4\", \"\xE4\", 0, 0);", "4"},
        {"strpos(\"abc\", \"a\", 0 - 1, 1);", "-1"},
        {"str_replace(\"abcdef\", \"cd\", \"XY\", 0, 1);", "abXYef"},
        {"str_replace(\"abcd\", \"cd\", \"XY\", 3, 1);", "abcd"},
        {"str_replace(\"abcd\", \"CD\", \"\", 0, 0);", "ab"},
        {"str_replace(\"abcd\", \"CD\", \"\", 0, 1);", "abcd"},
        {"str_replace(\"abab\", \"ab\", \"x\", 1, 1);", "abx"},
        {"str_replace(\"abc\", \"a\", \"x\", 5, 1);", "abc"},
        {"BreakOnEscape & \"weiter\";", "weiter"},
        {"PI > 3.14159 and PI < 3.1416;", "1"},
        {"\"a\" & CR & TAB;", "a\r\n\t"},
    };
    for (const Case& c : cases) {
        // All rows share one expectation, so the trace is what names the failing script.
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), c.result);
    }
}

TEST_F(BuiltinsTest, NumbersAndDates)
{
    struct Case { const char* script; const char* result; };
    // Ties go to the even digit: 2.5 becomes 2 and -1.25 becomes -1.2. Negative places count as
    // none, and too many digits give the empty text. Date puts year, month and day before nine
    // more digits and takes a two-digit year as it stands, so 24.12.07 starts with 71224; DayDiff
    // reads 99 as 1999. DayDiff also answers -1 for an unreadable date, the same value as for a
    // first date one day too early.
    const Case cases[] = {
        {"round(2.36, 1);", "2.4"},
        {"round(7, 2);", "7.00"},
        {"round(\"keine Zahl\", 0);", "0"},
        {"round(2.5, 0);", "2"},
        {"round(\"1234.5678\", 3);", "1234.568"},
        {"round(0 - 1.25, 1);", "-1.2"},
        {"round(3.7, 0 - 2);", "4"},
        {"round(1, 80);", ""},
        {"round(1e70, 10);", ""},
        {"Date(\"24.12.2007\");", "20071224000000000"},
        {"Date(\"24.12.07\");", "71224000000000"},
        {"Date(\"24\");", "24000000000"},
        {"Date(\"24/12/2007\");", "24000000000"},
        {"Date(\"\");", "0"},
        {"DayDiff(\"31.12.2007\", \"01.12.2007\");", "30"},
        {"DayDiff(\"01.01.2008\", \"31.12.2007\");", "1"},
        {"DayDiff(\"1.1.99\", \"1.1.1999\");", "0"},
        {"DayDiff(\"1.3.2008\", \"28.2.2008\");", "2"},
        {"DayDiff(\"1.3.1900\", \"28.2.1900\");", "1"},
        {"DayDiff(\"kein Datum\", \"1.1.2000\");", "-1"},
        {"DayDiff(\"1.1.2000\", \"2.1.2000\");", "-1"},
        {"DayDiff(\"2007\", \"1.1.2000\");", "-1"},
        {"DayDiff(\"3/4/99\", \"2-4-1999\");", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), c.result);
    }
    // The C library's fixed-point formatting is the oracle for long forms.
    char expected[128];
    // 1e60 has no exact long double, so the expected digits are not a one followed by zeros; the
    // library prints the value really held.
    std::snprintf(expected, sizeof expected, "%.0Lf", 1e60L);
    EXPECT_EQ(run("round(1e60, 0);"), expected);
    // Arguments arrive as texts of 18 digits.
    std::snprintf(expected, sizeof expected, "%.20Lf", 0.333333333333333333L);
    EXPECT_EQ(run("round(1 / 3, 20);"), expected);
}

TEST(DateText, ReadFromTheEnd)
{
    struct Case { const char* text; int32_t number; char separator; };
    // A day takes at most two digits, read backwards from the month, so "123.4.2000" yields day
    // 23. Days and months are checked for range but not against each other, which is why
    // 31.02.2007 passes. The year is not completed: 3/4/99 gives 99 * 10000 + 4 * 100 + 3 =
    // 990403. The separator reported is the one between day and month.
    const Case cases[] = {
        {"24.12.2007", 20071224, '.'},
        {"3/4/99", 990403, '/'},
        {"2007", -1, '.'},
        {"1.1.12007", -1, '.'},
        {"", -1, '.'},
        {"abc", -1, '.'},
        {"32.1.2000", -1, '.'},
        {"1.13.2000", -1, '.'},
        {"31.02.2007", 20070231, '.'},
        {"am 5.6.2001 um", 20010605, '.'},
        {"1-2.2000", 20000201, '-'},
        {"123.4.2000", 20000423, '.'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int day = 0, month = 0, year = 0;
        char separator = 0;
        EXPECT_EQ(QX_DateTextToNumber(c.text, day, month, year, separator), c.number);
        // In refused rows the separator is only filler and is not compared.
        if (c.number != -1) {
            EXPECT_EQ(separator, c.separator);
        }
    }
}

TEST_F(BuiltinsTest, DatabaseFunctions)
{
    struct Case { const char* script; const char* result; };
    // The answers are strung together, so "5510E" reads as 5 entries selected, a count of 5, 1 for
    // record 4, 0 for record 5, and then NAME of the record still current: a failed selection does
    // not move it. DBInclude with 0 tests the current entry against a stored filter, and with 1
    // returns a stored script's text. The filter "Ohne" selects all five entries through
    // DBInitResult, yet DBInclude answers 0 for it.
    const Case cases[] = {
        {"DBRecordCount;", "0"},
        {"DBInitResult(\"\") & DBRecordCount & DBSelectRecord(4) & DBSelectRecord(5) & NAME;", "5510E"},
        {"DBInitResult(\"Ohne\");", "5"},
        {"DBInitResult(\"NurB\") & DBSelectRecord(0) & NAME;", "11B"},
        {"DBInitResult(\"Unbekannt\") & DBRecordCount;", "00"},
        {"DBInitResult(\"Kaputt\");", "0"},
        {"DBSelectRecord(0 - 1);", "0"},
        {"DBInclude(\"Unbekannt\", 0);", "0"},
        {"DBInclude(\"Ohne\", 0);", "0"},
        {"DBInclude(\"NurB\", 0);", "0"},
        {"DBInclude(\"nurb\", 0);", "0"},
        {"DBInclude(\"Rechnung\", 1);", "NAME := 1;"},
        {"DBInclude(\"rechnung\", 1);", "NAME := 1;"},
        {"DBInclude(\"Rechnung\", 2);", "0"},
        {"DBInclude(\"\", 1);", "0"},
        {"DBInclude(\"Selbst\", 0);", "0"}, // includes itself: ends, does not overflow
        {"DBDisplayText(\"NAME\");", "A"},
        {"DBDisplayText(\"name\");", "A"},
        {"DBDisplayText(\"KONTO NR.\");", ""}, // the identifier form is looked up
        {"DBDisplayText(\"KONTO\");", "Kasse"},
        {"DBDisplayText(\"FEHLT\");", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), c.result);
    }
    // The table runs on entry 1, which is A; entry 2 is B, so the same call now succeeds.
    EXPECT_EQ(run("DBInclude(\"NurB\", 0);", true, 2), "1");
}

TEST_F(BuiltinsTest, OutsideFunctionsWorkOnlyInScripts)
{
    const std::string file = folder + "filter.txt";
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a script tries the file.
        std::ofstream(file) << "geheim";
    }
    const std::string quoted = "\"" + file + "\"";
    // The plain literals are wrapped in std::string because a braced list in a range loop needs
    // elements of a single type.
    for (const std::string& call : {"ReadTextFile(" + quoted + ");", "WriteTextFile(" + quoted + ", \"x\", 0);",
                                    std::string("WriteTextClipboard(\"x\");"), std::string("MessageBox(\"x\");")}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(run(call, false), QX_ErrDefs::kScriptOnly);
    }
    // A stored filter calling them selects nothing and touches nothing.
    QX_QueryCache filter(db, "\\eval{NAME|=|\"A\"} and WriteTextFile(\"" + file + "\", \"weg\", 0)", false);
    // Entry 1 is A, so the left side holds and evaluation reaches the write. With another entry
    // the and would stop early and the refusal would not be tested.
    EXPECT_FALSE(filter.EvaluateEntry(1));
    EXPECT_STREQ(filter.firstError(), QX_ErrDefs::kScriptOnly);
    EXPECT_EQ(readFile(file), "geheim");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(zlv::ui().clipboardText(), "");
}

TEST_F(BuiltinsTest, TextFilesThroughThePathMapper)
{
    db.mappedFolder = folder;
    {
        QX_QueryCache runtime(db, "", true);
        EXPECT_EQ(runIn(runtime, "WriteTextFile(\"MAP:sub/out.txt\", \"eins\", 0);"), "1");
        // The flag 0 does not empty the file again within a run, and the other spelling of the
        // prefix still counts as the same file: "eins" and "zwei" end up together.
        EXPECT_EQ(runIn(runtime, "WriteTextFile(\"map:sub/out.txt\", \"zwei\", 0);"), "1");
        EXPECT_EQ(runIn(runtime, "WriteTextFile(\"\", \"x\", 0);"), "0");
    }
    EXPECT_EQ(readFile(folder + "sub/out.txt"), "einszwei") << "one run keeps writing on";
    {
        QX_QueryCache runtime(db, "", true);
        EXPECT_EQ(runIn(runtime, "WriteTextFile(\"MAP:sub/out.txt\", \"neu\", 0);"), "1");
    }
    EXPECT_EQ(readFile(folder + "sub/out.txt"), "neu") << "a new run starts afresh";
    {
        QX_QueryCache runtime(db, "", true);
        EXPECT_EQ(runIn(runtime, "WriteTextFile(\"MAP:sub/out.txt\", \"+an\", 1);"), "1");
        // The read comes before the run ends and must already see the text written just above. The
        // flag 1 kept "neu" from the earlier run.
        EXPECT_EQ(runIn(runtime, "ReadTextFile(\"MAP:sub/out.txt\");"), "neu+an");
        EXPECT_EQ(runIn(runtime, "ReadTextFile(\"MAP:fehlt.txt\");"), "");
        EXPECT_EQ(runIn(runtime, "ReadTextFile(\"MAP:sub\");"), "") << "a folder is no text file";
        EXPECT_EQ(runIn(runtime, "ReadTextFile(\"a\");"), "");
        EXPECT_EQ(runIn(runtime, "WriteTextFile(\"MAP:sub\", \"x\", 0);"), "0");
    }
    {
        // The length is given because the constructor would otherwise stop at the zero byte: 3 + 1
        // + 4 = 8 characters.
        std::ofstream(folder + "nul.txt", std::ios::binary) << std::string("vor\0nach", 8);
    }
    EXPECT_EQ(run("ReadTextFile(\"MAP:nul.txt\");"), "vor");
}

TEST_F(BuiltinsTest, ClipboardMessageBoxAndCancel)
{
    {
        QX_QueryCache runtime(db, "", true);
        // Each call answers 1 and adds to the text, so the clipboard later holds "ab" and not just
        // the last piece.
        EXPECT_EQ(runIn(runtime, "WriteTextClipboard(\"a\") & WriteTextClipboard(\"b\");"), "11");
        EXPECT_EQ(zlv::ui().clipboardText(), "") << "delivered when the run ends";
    }
    EXPECT_EQ(zlv::ui().clipboardText(), "ab");

    EXPECT_EQ(run("MessageBox(\"Hallo\");"), "");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Korvax Version 1.0:Hallo");

    // Set last, since from here on every poll reports a cancel. The second script below has no
    // other way to end.
    ui.cancel = true;
    EXPECT_EQ(run("BreakOnEscape;"), QX_ErrDefs::kUserBreak);
    EXPECT_EQ(run("var i := 0; while 1 do i := i + 1;"), QX_ErrDefs::kUserBreak);
}

} // namespace
} // namespace korvax::query

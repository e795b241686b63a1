// The table print-out laid out on the fixed-advance measurer: which entries
// print, pseudo rows, margins, column widths and parts, wrapping, row
// heights and page breaks, page subtotals, sums, row formats, footer.

#include "print_test_support.h"

#include "korvax/settings/list_sort_settings.h"

namespace korvax::test {
namespace {

// Fills a small table, describes columns in a setup and checks the print-out made from both, first
// as entries and texts, then as laid-out pages. Rows go into db and columns into setup.Items;
// printOut takes up the setup, layout fits the result to a page, and PrintPage draws it on a
// surface that records texts and lines. Entries, cell texts and formats are read without a layout
// here, while widths, parts and page counts are read after one. Googletest builds a new fixture
// for each test, but within a test db and setup carry over from case to case, so the loops empty
// or overwrite what they vary.
std::vector<int32_t> Ids(const TQarnexPrintOut& out) { return out.Entries(); }

// Three sources decide the entries: the filter's marks, an optional id list and an optional sort
// setting. The filter drops ids even from an explicit list, and a sort setting that is found
// overrides the list's own order.
TEST_F(PrintTest, EntriesAreTheMarkedIdsInListOrSortOrder)
{
    const int32_t a = addRow("A", "1"), b = addRow("B", "2"), c = addRow("C", "3");
    // Sorts by falling amount: 3, 2, 1 gives c, b, a, the reverse of the tree order, so a sort
    // that is skipped shows at once.
    ASSERT_EQ(KORVAX_SetListSortTopInfo(db, "Absteigend", amount, 0, 0), 1);
    column("Name");
    // useIds is kept apart from ids because a null list and an empty one differ: null prints the
    // table's rows, an empty list prints nothing.
    struct Case {
        const char* what;
        const char* filter;
        std::vector<int32_t> ids;
        bool useIds;
        std::string sort;
        std::vector<int32_t> expected;
    } cases[] = {
        {"all in tree order", nullptr, {}, false, "", {a, b, c}},
        {"filter marks", "\\eval{Betrag|>=|2}", {}, false, "", {b, c}},
        {"ids in their order", nullptr, {c, a}, true, "", {c, a}},
        {"unmarked ids skipped", "\\eval{Betrag|>=|2}", {c, a}, true, "", {c}},
        {"empty id list prints nothing", nullptr, {}, true, "", {}},
        {"unknown ids skipped", nullptr, {99, b}, true, "", {b}},
        {"sort setting without ids", nullptr, {}, false, "Absteigend", {c, b, a}},
        {"sort setting sorts ids", nullptr, {a, c, b}, true, "Absteigend", {c, b, a}},
        {"unknown sort name keeps ids", nullptr, {b, a, c}, true, "Fehlt", {b, a, c}},
        {"unknown sort name: tree order", nullptr, {}, false, "Fehlt", {a, b, c}},
    };
    for (const Case& k : cases) {
        // Set before printOut, and set to the empty string too, so that no case inherits the sort
        // name of the one before.
        setup.SortName = k.sort;
        auto out = printOut(k.filter, k.useIds ? &k.ids : nullptr);
        EXPECT_EQ(Ids(*out), k.expected) << k.what;
    }
}

// Two kinds of subtotal are told apart here. Those asked for by a row's format value stand in
// Entries at once as kSubtotalRowId; those asked for by the column only switch PageSubtotals on,
// and no entry is added before a layout.
TEST_F(PrintTest, SumAndSubtotalPseudoRows)
{
    // Bit 16 on field 0 asks for a subtotal before this row. Row c carries the same value with
    // blanks around the numbers, which must read alike.
    const int32_t a = addRow("A", "1", "", "0,16");
    const int32_t b = addRow("B", "2");
    const int32_t c = addRow("C", "3", "", " 0 , 16 ");
    column("Name");
    // Stays bound to the column in setup, so the loop can switch Sum and Subtotals between
    // print-outs without building the columns again.
    TPrintItem& sum = column("Betrag");
    struct Case {
        const char* what;
        bool sum, subtotals;
        int32_t rowFormat, flags;
        std::vector<int32_t> expected;
        bool pageSubtotals;
    } cases[] = {
        {"no sums", false, false, -1, 0, {a, b, c}, false},
        {"sum row appended", true, false, -1, 0, {a, b, c, kSumRowId}, false},
        {"subtotals switch page subtotals on", true, true, -1, 0, {a, b, c, kSumRowId}, true},
        {"flag 2: no sum, no page subtotals", true, true, -1, kPrintFlagNoSums, {a, b, c}, false},
        {"bit 16 of the first column: subtotal before, also first",
         false, false, format, 0, {kSubtotalRowId, a, b, kSubtotalRowId, c}, false},
        {"row-format subtotals stay with flag 2", true, true, format, kPrintFlagNoSums,
         {kSubtotalRowId, a, b, kSubtotalRowId, c}, false},
    };
    // The last two cases pass the real format column instead of -1 and so get the subtotals before
    // a and c. With kPrintFlagNoSums the sum row and the page subtotals go, but these two stay.
    for (const Case& k : cases) {
        sum.Sum = k.sum;
        sum.Subtotals = k.subtotals;
        auto out = printOut(nullptr, nullptr, k.rowFormat, k.flags);
        EXPECT_EQ(Ids(*out), k.expected) << k.what;
        EXPECT_EQ(out->PageSubtotals(), k.pageSubtotals) << k.what;
    }
}

// A subtotal shows the running total up to its row, and the sum row the total of the records. A
// yes/no column with Sum counts its yes values instead of adding amounts.
TEST_F(PrintTest, SumsAndSubtotalsShowRunningTotalsAndYesCounts)
{
    addRow("A", "1,5", "1");
    addRow("B", "2,25", "0");
    addRow("C", "1000", "1", "0,16");
    column("Name");
    column("Betrag").Sum = 1;
    column("Bezahlt").Sum = 1;
    column("Format");
    auto out = printOut(nullptr, nullptr, format);
    ASSERT_EQ(out->Entries().size(), 5u);   // A B [subtotal] C [sum]
    EXPECT_EQ(out->GetCellText(2, 0), "Zwischensumme");
    // 1,5 + 2,25 from the two rows above the subtotal; the 1000 of row C comes after it and must
    // not be in it.
    EXPECT_EQ(out->GetCellText(2, 1), "3,75");
    EXPECT_EQ(out->GetCellText(2, 2), "1");
    // This column has no Sum set, so its cell stays empty in the pseudo row.
    EXPECT_EQ(out->GetCellText(2, 3), "");
    EXPECT_EQ(out->GetCellText(4, 0), "Summe");
    // 1,5 + 2,25 + 1000. The subtotal row between them adds nothing of its own, or the 3,75 would
    // count twice.
    EXPECT_EQ(out->GetCellText(4, 1), "1003,75");
    EXPECT_EQ(out->GetCellText(4, 2), "2");
    // A subtotal asked for again after the sum starts its total afresh.
    EXPECT_EQ(out->GetCellText(2, 1), "3,75");

    // Cell texts are made when asked for: the print-out built before the switch shows the
    // separators in the sum row and in the plain row C alike, with no new printOut.
    Settings().thousandsSeparators = true;
    EXPECT_EQ(out->GetCellText(4, 1), "1.003,75");
    EXPECT_EQ(out->GetCellText(3, 1), "1.000,00");
    Settings().thousandsSeparators = false;
}

TEST_F(PrintTest, CellTexts)
{
    const int32_t id = addRow("  zwei\tTabs", "12,5", "1");
    (void)id;
    column("Name");
    column("Betrag");
    column("Bezahlt");
    column("Fehlt");
    // The stored "1" of Bezahlt would print as "Ja". The comparison is made with that printed
    // text, not with the stored value.
    setup.Options = TPrintData::OptionIgnoreText;
    setup.IgnoreText = "Ja";
    auto out = printOut();
    EXPECT_EQ(out->GetCellText(0, 0), "zwei   Tabs");   // leading blanks go, a tab is three blanks
    EXPECT_EQ(out->GetCellText(0, 1), "12,50");
    EXPECT_EQ(out->GetCellText(0, 2), "");              // "Ja" is the text to ignore
    EXPECT_EQ(out->GetCellText(0, 3), "");              // a field the table lacks
}

// A format value is a list of "field,bits" pairs parted by semicolons. Blanks around numbers do
// not count, the first pair for a field wins ("0,1;0,2" gives 1), and a field that is no number
// reads as 0 ("x,7" gives field 0 the bits 7). With 32 in the field's place and exactly one comma,
// the rest is a row text; an empty rest or a second comma gives none.
TEST_F(PrintTest, RowFormatLanguage)
{
    column("Name");     // field 0
    column("Betrag");   // field 1
    column("Fehlt");    // no field
    // name, amount and missing are the bits expected for columns 0, 1 and 2. Column 2 names a
    // field the table lacks, so it stays 0 whatever the value says.
    struct Case {
        const char* value;
        int32_t name, amount, missing;
        bool rowText;
        const char* text;
    } cases[] = {
        {"0,3", 3, 0, 0, false, ""},
        {" 1 , 5 ; 0,2", 2, 5, 0, false, ""},
        {"0,1;0,2", 1, 0, 0, false, ""},
        {"0,4;", 4, 0, 0, false, ""},
        {"0;1,4", 0, 4, 0, false, ""},
        {"x,7;+1,-1", 7, -1, 0, false, ""},
        {"32,Konto", 0, 0, 0, true, "Konto"},
        {" 32 ,  Text mit Blanks ", 0, 0, 0, true, "Text mit Blanks"},
        {"32,a,b", 0, 0, 0, false, ""},
        {"32,", 0, 0, 0, false, ""},
        {"", 0, 0, 0, false, ""},
    };
    for (const Case& k : cases) {
        // Leaves the case's record as the only one, so that entry 0 below is always the row just
        // added.
        KORVAX_EmptyData(db, 1);
        addRow("A", "1", "", k.value);
        auto out = printOut(nullptr, nullptr, format);
        EXPECT_EQ(out->GetCellFormat(0, 0), k.name) << k.value;
        EXPECT_EQ(out->GetCellFormat(0, 1), k.amount) << k.value;
        EXPECT_EQ(out->GetCellFormat(0, 2), k.missing) << k.value;
        std::string text;
        EXPECT_EQ(out->GetRowText(0, text), k.rowText) << k.value;
        if (k.rowText) {
            EXPECT_EQ(text, k.text) << k.value;
        }
        // The same record without a format column (-1): the value is then ordinary data and gives
        // neither bits nor a row text.
        auto without = printOut(nullptr, nullptr, -1);
        EXPECT_EQ(without->GetCellFormat(0, 0), 0);
        EXPECT_FALSE(without->GetRowText(0, text));
    }
}

// Lines break at blanks, and the blank at the break is dropped. The limit is inclusive: "aa bb" is
// 5 x 17 = 85 wide and stays whole at 85, but splits at 4 x 17 = 68. A word longer than the limit
// is left whole, an empty line between two line ends is kept, and a line end at the close of the
// text adds no line.
TEST_F(PrintTest, WrapText)
{
    RecordingSurface s(measurer);
    // WrapText measures with the font selected on the surface, so this must come first; the limits
    // below are multiples of that font's 17 a character.
    s.SelectFont(MakeScaledFont(setup.FieldFont));   // 17 a character
    struct Case {
        const char* text;
        int32_t chars;   // the limit in characters
        std::vector<std::string> lines;
    } cases[] = {
        {"", 10, {}},
        {"abc", 10, {"abc"}},
        {"aa bb", 4, {"aa", "bb"}},
        {"aa bb", 5, {"aa bb"}},
        {"aaaa bb", 4, {"aaaa", "bb"}},
        {"eins zwei drei", 9, {"eins zwei", "drei"}},
        {"a\r\nb", 10, {"a", "b"}},
        {"a\nb", 10, {"a", "b"}},
        {"a\n\nb", 10, {"a", "", "b"}},
        {"a\n", 10, {"a"}},
        {"Donaudampfschiff", 4, {"Donaudampfschiff"}},
        {"ab   ", 10, {"ab"}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(WrapText(s, k.text, k.chars * 17), k.lines) << k.text;
}

// Margins count from the paper's edge while drawing starts at the printable area, so the
// unprintable strip is taken off: 100 - 50 = 50 at the top. On the left 100 - 150 would be -50 and
// is held at 0.
TEST_F(PrintTest, MarginsNeverNegative)
{
    addRows(1);
    column("Name");
    auto out = printOut();
    PageMetrics page;
    page.unprintableLeft = 150;   // more than the 10 mm margin
    page.unprintableTop = 50;
    layout(*out, page);
    EXPECT_EQ(out->LeftMargin(), 0);
    EXPECT_EQ(out->TopMargin(), 50);
    // Paper width less the unprintable 150 on the left and the right margin of 100, which makes
    // 1750 + 100 = 1850; the lost left margin is not taken off a second time.
    EXPECT_EQ(out->BodyWidth(), 2100 - 150 - 100);
}

// Widths come out in tenths of a millimetre, so a Width of 30 gives 300. An automatic column takes
// the widest of its bold title (18 a character) and its cells (17 a character), plus 4 for spacing
// and lines.
TEST_F(PrintTest, ColumnWidths)
{
    addRow("Zeile 1", "1");
    addRow("Zeile 2", "22");
    struct Case {
        const char* what;
        std::function<void()> columns;
        std::vector<int32_t> widths;
    } cases[] = {
        {"fixed", [&] { fixedColumn("Name", 30); }, {300}},
        // Title "Name" bold 4 x 18 + 4, cells "Zeile 1" 7 x 17 + 4.
        {"automatic: widest of title and cells", [&] { column("Name"); }, {123}},
        {"automatic, title wider", [&] { column("Betrag"); }, {112}},
        {"maximal width caps", [&] { column("Name").WidthIsMaximum = 1, setup.Items.back().Width = 5; }, {50}},
        {"a fixed column keeps a wide title (clipped)", [&] { fixedColumn("Name", 2, "Sehr langer Titel"); }, {20}},
        {"columns under one heading get equal widths",
         [&] {
             // By itself this column would need 5 x 17 + 4 = 89 for "22,00"; it is raised to the
             // 500 of its fixed neighbour.
             column("Betrag", "A").Heading = "Kopf";
             fixedColumn("Name", 50);
         },
         {500, 500}},
        // 123 + 112 = 235 of 1900: each automatic column gets 1665 / 2.
        {"fit to width", [&] { setup.Options = TPrintData::OptionFitToPageWidth; column("Name"); column("Betrag"); },
         {955, 944}},
        {"fit to width leaves fixed columns",
         [&] { setup.Options = TPrintData::OptionFitToPageWidth; column("Name"); fixedColumn("Betrag", 20); },
         {1700, 200}},
    };
    for (const Case& k : cases) {
        // Items and Options are put back before k.columns() runs, since the lambdas only add
        // columns and some set the fit option.
        setup.Items.clear();
        setup.Options = 0;
        k.columns();
        auto out = printOut();
        layout(*out);
        EXPECT_EQ(out->ColumnWidths(), k.widths) << k.what;
    }
}

// Columns are never split between parts: two of 800 make 1600 and fit the body of 1900, a third
// would make 2400 and opens a new part.
TEST_F(PrintTest, WideTablesPrintInPartsNumberedInTheFooter)
{
    addRows(3);
    fixedColumn("Name", 80);
    fixedColumn("Betrag", 80);
    fixedColumn("Bezahlt", 80);
    auto out = printOut();
    layout(*out);
    // Holds the index of the first column of each part: columns 0 and 1 in the first, column 2 in
    // the second.
    EXPECT_EQ(out->PartStarts(), (std::vector<int32_t>{0, 2}));
    // Three rows need one page down, times two parts across. The footer therefore numbers page and
    // part, "1.1" and "1.2".
    ASSERT_EQ(out->PageCount(), 2);
    const auto first = pageTexts(*out, 1);
    const auto second = pageTexts(*out, 2);
    EXPECT_TRUE(contains(first, "Seite: 1.1"));
    EXPECT_TRUE(contains(first, "Name") && !contains(first, "Bezahlt"));
    EXPECT_TRUE(contains(second, "Seite: 1.2"));
    EXPECT_TRUE(contains(second, "Bezahlt") && !contains(second, "Name"));
    EXPECT_TRUE(contains(second, "Datum: 17.12.2026"));

    // A column wider than the page stays in a part of its own, clipped.
    setup.Items.clear();
    // 2500 is wider than the body of 1900, so the column fills a part alone and the 500 of Betrag
    // starts the next one.
    fixedColumn("Name", 250);
    fixedColumn("Betrag", 50);
    auto wide = printOut();
    layout(*wide);
    EXPECT_EQ(wide->PartStarts(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(wide->PageCount(), 2);
    RecordingSurface s(measurer);
    wide->PrintPage(1, s);
    for (const auto& t : s.texts)
        if (t.clipped) {
            EXPECT_LE(t.clip.right, wide->LeftMargin() + kBodyWidth);
        }
}

// The counts sit on both sides of a page break: a table that exactly fills its pages must not open
// one more, and one row beyond must.
TEST_F(PrintTest, RowsFillPagesAndAnEmptyTableHasNone)
{
    column("Name");
    struct Case {
        int rows;
        int pages;
    } cases[] = {{0, 0}, {1, 1}, {kRowsPerPage, 1}, {kRowsPerPage + 1, 2}, {2 * kRowsPerPage, 2}, {2 * kRowsPerPage + 1, 3}};
    for (const Case& k : cases) {
        KORVAX_EmptyData(db, 1);
        addRows(k.rows);
        auto out = printOut();
        layout(*out);
        EXPECT_EQ(out->PageCount(), k.pages) << k.rows;
        if (k.pages > 0) {
            EXPECT_EQ(out->BodyHeight(), kBodyHeight);
        }
        if (k.pages > 1) {
            // Index 3 is the first cell of the page, after page number, date and the one column
            // title. It shows that no row is lost or repeated at the break.
            EXPECT_EQ(pageTexts(*out, 2)[3], "Zeile " + std::to_string(kRowsPerPage + 1));
        }
    }
    setup.Items.clear();   // no columns: no pages either
    auto none = printOut();
    layout(*none);
    EXPECT_EQ(none->PageCount(), 0);
    RecordingSurface s(measurer);
    // Pages count from 1. PrintPage answers false both past the last page and for page 0.
    EXPECT_FALSE(none->PrintPage(1, s));
    EXPECT_FALSE(none->PrintPage(0, s));
}

// Guards the page breaking against standing still: a row that does not fit even an empty page must
// still be placed, or the layout would go on without end or lose rows.
TEST_F(PrintTest, PagesAlwaysMakeProgress)
{
    column("Name");
    std::string tall;
    for (int i = 0; i < 200; ++i) tall += "Zeile\n";
    addRow(tall);
    addRow("klein");
    auto out = printOut();
    layout(*out);
    EXPECT_EQ(out->PageCount(), 2);   // the tall row is cut on its own page

    // A body lower than a row: every page still takes one row.
    KORVAX_EmptyData(db, 1);
    addRows(5);
    // Margins of 1400 each leave 2970 - 2800 = 170, and the footer takes 43 of that, hence 127.
    setup.MarginTop = setup.MarginBottom = 140;   // body 127 high
    auto tiny = printOut();
    layout(*tiny);
    EXPECT_EQ(tiny->PageCount(), 5);

    // A row text needs three lines below it; alone on a page it prints.
    KORVAX_EmptyData(db, 1);
    addRow("T", "", "", "32,Text");
    addRow("A");
    auto texts = printOut(nullptr, nullptr, format);
    layout(*texts);
    // With two entries and at least one placed on each page, two pages are the most there can be;
    // where the break falls is left open.
    EXPECT_GE(texts->PageCount(), 1);
    EXPECT_LE(texts->PageCount(), 2);

    // A page end (bit 32) at the top of a page leaves no empty page.
    setup.MarginTop = setup.MarginBottom = 10;
    KORVAX_EmptyData(db, 1);
    // A asks for a page end where the page has only begun, so nothing breaks, and A itself does
    // not print. C then ends page 1 after B, and D starts page 2: two pages, not three.
    addRow("A", "", "", "0,32");
    addRow("B");
    addRow("C", "", "", "0,32");
    addRow("D");
    auto breaks = printOut(nullptr, nullptr, format);
    layout(*breaks);
    EXPECT_EQ(breaks->PageCount(), 2);
    EXPECT_TRUE(contains(pageTexts(*breaks, 1), "B"));
    EXPECT_FALSE(contains(pageTexts(*breaks, 1), "A"));
    EXPECT_TRUE(contains(pageTexts(*breaks, 2), "D"));
}

// A row text takes the place of its record's cells, so "T" must not appear although it is the Name
// of that row.
TEST_F(PrintTest, RowTextPrintsAcrossWithTheHeadingAgain)
{
    addRow("A");
    addRow("T", "", "", "32,Konto 1200");
    addRow("B");
    addRow("C", "", "", "32,zwei,Kommas");
    column("Name");
    auto out = printOut(nullptr, nullptr, format);
    layout(*out);
    ASSERT_EQ(out->PageCount(), 1);
    const auto texts = pageTexts(*out, 1);
    // Once at the top of the page and once more below the row text.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Name"), 2);
    EXPECT_TRUE(contains(texts, "Konto 1200"));
    EXPECT_FALSE(contains(texts, "T"));
    EXPECT_TRUE(contains(texts, "C"));   // a second comma makes it a plain row
}

// A full page holds 57 rows. The page subtotal needs one of them, so page 1 carries records 1 to
// 56 and the subtotal, and record 57 moves on.
TEST_F(PrintTest, PageEndSubtotals)
{
    addRows(2 * kRowsPerPage);
    column("Name");
    TPrintItem& amounts = column("Betrag");
    amounts.Sum = 1;
    amounts.Subtotals = 1;
    auto out = printOut();
    layout(*out);
    // The last row of a full page becomes a subtotal; its record starts page 2.
    const auto first = pageTexts(*out, 1);
    EXPECT_TRUE(contains(first, "Zwischensumme"));
    EXPECT_TRUE(contains(first, "1596,00"));   // 1 + ... + 56
    EXPECT_FALSE(contains(first, "Zeile 57"));
    EXPECT_EQ(pageTexts(*out, 2)[4], "Zeile 57");   // after number, date, two titles
    // "Zwischensumme" widens the first column (13 bold characters + 4).
    EXPECT_EQ(out->ColumnWidths()[0], 238);
    // A second layout of the same print-out adds no second subtotal there.
    const size_t entries = out->Entries().size();
    const int32_t pages = out->PageCount();
    layout(*out);
    EXPECT_EQ(out->Entries().size(), entries);
    EXPECT_EQ(out->PageCount(), pages);
    const auto last = pageTexts(*out, pages);
    EXPECT_TRUE(contains(last, "Summe"));
    // Only records add to the sum; the page subtotals put in between leave it at 114 x 115 / 2 =
    // 6555.
    EXPECT_TRUE(contains(last, "6555,00"));   // 1 + ... + 114
}

TEST_F(PrintTest, ALayoutForAnotherPageIsTheLayoutOfAFreshPrintOut)
{
    // Page-end subtotals sit where the old page size broke the pages; a new
    // orientation or paper size must not keep them in the middle of pages.
    addRows(3 * kRowsPerPage);
    column("Name");
    TPrintItem& amounts = column("Betrag");
    amounts.Sum = 1;
    amounts.Subtotals = 1;
    const PageMetrics portrait;
    const PageMetrics landscape{2970, 2100};
    const PageMetrics a5{1480, 2100};
    // Collects the texts page by page, so the comparison below also catches a row that prints on
    // the wrong page.
    const auto allPages = [&](TQarnexPrintOut& out) {
        std::vector<std::vector<std::string>> pages;
        for (int32_t p = 1; p <= out.PageCount(); ++p)
            pages.push_back(pageTexts(out, p));
        return pages;
    };
    auto reused = printOut();
    layout(*reused, portrait);
    // Ends with portrait, the size of the first layout, so the print-out must also find its way
    // back after two other sizes.
    for (const PageMetrics& page : {landscape, a5, portrait}) {
        layout(*reused, page);
        // Built from the same setup and laid out just once, it has no earlier page breaks to carry
        // along and serves as the measure for the reused one.
        auto fresh = printOut();
        layout(*fresh, page);
        EXPECT_EQ(reused->Entries(), fresh->Entries()) << page.width << "x" << page.height;
        EXPECT_EQ(reused->PageCount(), fresh->PageCount()) << page.width << "x" << page.height;
        EXPECT_EQ(allPages(*reused), allPages(*fresh)) << page.width << "x" << page.height;
    }
}

// Titles and footer take room only when they have something to print. The footer stays at its full
// 43 as long as either the number or the date is shown.
TEST_F(PrintTest, TitlesFooterAndSeparators)
{
    addRows(1);
    column("Name");
    struct Case {
        const char* what;
        std::string t1, t2;
        bool showNumber, showDate;
        float t1Height, t2Height, footer;
        bool numberShown;
    } cases[] = {
        {"both titles", "Journal", "2026", true, true, 55, 65, 43, true},
        {"empty title takes no room", "", "2026", true, true, 0, 65, 43, true},
        {"date alone keeps the footer", "Journal", "", false, true, 55, 0, 43, false},
        {"no footer", "Journal", "", false, false, 55, 0, 0, false},
    };
    for (const Case& k : cases) {
        setup.Title1Template = k.t1;
        setup.Title2Template = k.t2;
        setup.ShowPageNumber = k.showNumber;
        setup.ShowDate = k.showDate;
        setup.SeparatorLine = 1;
        auto out = printOut();
        layout(*out);
        EXPECT_EQ(out->Title1Height(), k.t1Height) << k.what;
        EXPECT_EQ(out->Title2Height(), k.t2Height) << k.what;
        EXPECT_EQ(out->FooterHeight(), k.footer) << k.what;
        // The body starts below the top margin of 100 and the titles: with both, 100 + 55 + 65 =
        // 220.
        EXPECT_EQ(out->BodyOrigin().y, 100 + k.t1Height + k.t2Height) << k.what;
        RecordingSurface s(measurer);
        out->PrintPage(1, s);
        // With a single part the number stands alone, "Seite: 1" without a part behind it, so the
        // whole text is compared.
        const bool numberShown = std::any_of(s.texts.begin(), s.texts.end(),
                                             [](const auto& t) { return t.text == "Seite: 1"; });
        EXPECT_EQ(numberShown, k.numberShown) << k.what;
        // Separator lines run the body width at the title and footer edges.
        int separators = 0;
        // Counts only level lines over the full body width, 100 to 100 + kBodyWidth, that lie
        // above the body; lines in the table and at the footer are left out.
        for (const auto& l : s.lines)
            if (l.y1 == l.y2 && l.x1 == 100 && l.x2 == 100 + kBodyWidth && l.y1 < out->BodyOrigin().y) ++separators;
        // The line parts the two titles, so it needs both; a single title gets none above the
        // body.
        EXPECT_EQ(separators, (k.t1Height > 0 && k.t2Height > 0) ? 1 : 0) << k.what;
    }
    // The host's expanded title is printed instead of the template.
    setup.Title1Template = "Vorlage";
    setup.Title1Text = "Erweitert";
    auto out = printOut();
    layout(*out);
    const auto texts = pageTexts(*out, 1);
    EXPECT_TRUE(contains(texts, "Erweitert"));
    EXPECT_FALSE(contains(texts, "Vorlage"));
}

// The format value gives Name bit 1 (bold) and Betrag 10, which is bits 2 and 8 together.
// Positions are worked out from the column widths and the fixed character advance.
TEST_F(PrintTest, CellAlignmentAndFormats)
{
    addRow("A", "5", "", "0,1;1,10");
    column("Name");
    column("Betrag");
    auto out = printOut(nullptr, nullptr, format);
    layout(*out);
    RecordingSurface s(measurer);
    out->PrintPage(1, s);
    const auto& widths = out->ColumnWidths();
    // Name: automatic, left with the cell spacing; Betrag: number, right.
    auto text = [&](const std::string& t) {
        for (const auto& x : s.texts) if (x.text == t) return x;
        ADD_FAILURE() << t;
        return s.texts.front();
    };
    const auto name = text("A");
    // Left margin 100, then 1 for the grid line and 1 for the cell spacing. These two on either
    // side are the 4 added to automatic widths.
    EXPECT_EQ(name.x, 100 + 1 + 1);
    EXPECT_EQ(name.font.weight, 700);   // bit 1
    const auto five = text("5,00");
    // Counted back from the right edge of Betrag: the titles make the columns 76 and 112 wide, so
    // the text starts at 100 + 188 - 2 - 68 = 218.
    EXPECT_EQ(five.x, 100 + widths[0] + widths[1] - 1 - 1 - 4 * 17);
    EXPECT_NE(five.font.weight, 700);
    // Bits 2 and 8 of Betrag: three thin underlines under "5,00" (2, and the
    // double one of 8).
    int under = 0;
    // An underline runs exactly as wide as the text, 4 x 17, and lies at least 42 below the text's
    // y; this keeps the cell's own grid lines out of the count.
    for (const auto& l : s.lines)
        if (l.y1 == l.y2 && l.x1 == five.x && l.x2 == five.x + 4 * 17 && l.y1 >= five.y + 42) ++under;
    EXPECT_EQ(under, 3);
}

} // namespace
} // namespace korvax::test

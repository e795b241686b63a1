// The print-out drawn with Qt's fonts into a PDF, read back with poppler's
// pdfinfo and pdftotext.

#include "print_test_support.h"

#include <QGuiApplication>
#include <QFile>
#include <QProcess>

#include "korvax/print/layout/print_device.h"
#include "korvax/print/layout/qt_print_surface.h"
#include "platform/temp_files.h"

namespace korvax::test {
namespace {

// The one application object the tests here share. EnsureGui creates it on first use, and
// GuiEnvironment destroys it once all tests have run, so Qt is torn down before main returns and
// not during static destruction.
std::unique_ptr<QGuiApplication> application;

class GuiEnvironment : public ::testing::Environment {
public:
    void TearDown() override { application.reset(); }
};
// GoogleTest takes ownership of the environment, so nothing here deletes it. Initialising this
// variable registers it before the tests run.
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

void EnsureGui()
{
    if (application) return;
    // QGuiApplication takes argc by reference and goes on using argc and argv for its whole life,
    // so they are static and not locals of this call.
    static int argc = 1;
    static char name[] = "korvax_print_layout_test";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<QGuiApplication>(argc, argv);
}

// Output of a poppler tool, or "" when it failed.
std::string RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A tool that cannot be started or runs longer than 60 seconds ends here too, not just one
    // with a non-zero exit code.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return process.readAllStandardOutput().toStdString();
}

// A field of pdfinfo's answer ("Pages:           17" gives "17").
std::string InfoField(const std::string& info, const std::string& name)
{
    const size_t at = info.find(name + ":");
    if (at == std::string::npos) return {};
    // With "Pages:" at 0 the search starts at 0 + 5 + 1 = 6, behind the colon, and skips the
    // padding.
    const size_t start = info.find_first_not_of(' ', at + name.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
}

class PrintPdfTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        // Qt's font classes need a living QGuiApplication, so it must exist before a test measures
        // or draws text.
        EnsureGui();
        // The tests append file names directly, so the path has to end in a separator for the
        // files to land inside the folder that TearDown removes.
        folder = zlv::makeTempFolder("zlv-pdf-");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override
    {
        zlv::removeTree(folder);
        PrintTest::TearDown();
    }
    std::string folder;
};

TEST_F(PrintPdfTest, ThousandRowsPrintToAPdfThatPopplerReads)
{
    // The amounts 1,5 to 1000,5 add up to 500500 + 500 = 501000, the total looked for in the text
    // below.
    for (int i = 1; i <= 1000; ++i)
        addRow("Buchung Nr. " + std::to_string(i), std::to_string(i) + ",5", i % 2 ? "1" : "0");
    column("Name", "Buchungstext");
    TPrintItem& amounts = column("Betrag");
    amounts.Sum = 1;
    amounts.Subtotals = 1;
    column("Bezahlt").Sum = 1;
    // The literal is split because a hex escape takes in every hex digit that follows, and "b" and
    // "e" are such digits.
    setup.Title1Template = "Journal \xfc" "ber 2026";   // "über", 1252
    auto out = printOut();
    const std::string path = folder + "journal.pdf";
    int32_t pages = 0;
    std::string error;
    ASSERT_TRUE(WritePrintOutPdf(*out, path, "Zelvaro", &pages, &error)) << error;
    EXPECT_EQ(pages, out->PageCount());
    EXPECT_GT(pages, 10);

    const std::string info = RunTool("pdfinfo", {QString::fromStdString(path)});
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(InfoField(info, "Pages"), std::to_string(pages));
    EXPECT_EQ(InfoField(info, "Page size"), "595 x 842 pts (A4)");
    EXPECT_EQ(InfoField(info, "Title"), "Zelvaro");

    // Copies the PDF out before TearDown deletes its folder. QFile::copy does not overwrite, so an
    // existing file at that path stays as it is.
    if (const char* keep = getenv("ZLV_KEEP_PDF")) QFile::copy(QString::fromStdString(path), keep);
    const std::string text = RunTool("pdftotext", {"-layout", QString::fromStdString(path), "-"});
    // The blank after "Buchung Nr. 1 " keeps it from matching Nr. 10 or Nr. 1000.
    for (const char* expected : {"Journal über 2026", "Buchungstext", "Buchung Nr. 1 ", "Buchung Nr. 1000",
                                 "Zwischensumme", "Summe", "501000,00", "Seite: 1", "Datum: 17.12.2026"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // One page of text per page, and the page count in the footer.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), pages);
    EXPECT_NE(text.find("Seite: " + std::to_string(pages)), std::string::npos);
}

TEST_F(PrintPdfTest, LandscapeAndNothingToPrint)
{
    addRows(3);
    column("Name");
    setup.Landscape = 1;
    auto out = printOut();
    const std::string path = folder + "quer.pdf";
    ASSERT_TRUE(WritePrintOutPdf(*out, path, "Zelvaro", nullptr, nullptr));
    EXPECT_EQ(InfoField(RunTool("pdfinfo", {QString::fromStdString(path)}), "Page size"), "842 x 595 pts (A4)");

    // An empty table writes no file and leaves an existing one as it was.
    KORVAX_EmptyData(db, 1);
    auto empty = printOut();
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int32_t pages = -1;
    EXPECT_FALSE(WritePrintOutPdf(*empty, path, "Zelvaro", &pages, nullptr));
    EXPECT_EQ(pages, 0);
    // One page is the three-row landscape print from above, still readable after the refused
    // write.
    EXPECT_EQ(InfoField(RunTool("pdfinfo", {QString::fromStdString(path)}), "Pages"), "1");
}

TEST_F(PrintPdfTest, QtMeasuresTheLiberationFonts)
{
    QtTextMeasurer qt(600);
    const PrintFont arial = MakeScaledFont(setup.FieldFont);
    PrintFont bold = arial;
    bold.weight = 700;
    PrintFont courier = arial;
    courier.face = "Courier New";
    EXPECT_EQ(PrintFontFamily("arial"), "Liberation Sans");
    EXPECT_EQ(PrintFontFamily("Times New Roman"), "Liberation Serif");
    // Liberation Mono advances 0.6 em: 35 x 0.6 = 21 a character.
    EXPECT_NEAR(qt.Width(courier, "0123456789"), 210, 2);
    EXPECT_GT(qt.Width(bold, "Summe"), qt.Width(arial, "Summe"));
    EXPECT_NEAR(qt.Height(arial, "x"), 40, 2);   // ascent + descent of a 3.5 mm font
    EXPECT_GE(qt.LineHeight(arial, true), qt.LineHeight(arial, false));
    EXPECT_EQ(qt.Width(arial, ""), 0);
}

} // namespace
} // namespace korvax::test

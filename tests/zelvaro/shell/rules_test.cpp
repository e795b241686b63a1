/*
 * Checks decisions of the shell with tables of inputs and expected results: whether a downloaded
 * text offers a newer version, which web addresses may be opened, hint flags, view styles, the
 * chooser's preselection, a change of the data folder, and what the company page accepts. The
 * functions are called directly with plain values; the hint flags and the folder copy also work in
 * a temporary folder. CompanyPageRules keeps state between calls: Activate describes the controls,
 * Leave checks the input, and in the wizard an Activate after Leave keeps the user's choices.
 */
#include "platform/profile_store.h"
#include "zelvaro/shell/company_rules.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/widgets/hints.h"
#include "zelvaro/shell/update_check.h"
#include "zelvaro/widgets/version.h"
#include "zelvaro/widgets/view_style.h"

#include "platform/test_folder.h"

#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>

namespace zelvaro {
namespace {

// Puts the lines under the section the update check reads. Bodies written without it test the
// section itself: [ANDERS] counts as not loaded, while [zlv_mandant] in small letters is accepted.
std::string Info(const std::string& lines) { return "[ZLV_MANDANT]\r\n" + lines; }

// Versions are compared as decimal numbers, not part by part: 1.9beta is read as 1.9 and beats
// 1.80, though 9 is less than 80. Text without a leading number, such as abc, is no new version,
// whereas a missing or empty VERSION makes the whole download count as not loaded.
TEST(UpdateCheck, DecisionsByVersion)
{
    // The messages are single-byte text in which \xFC is one ü, so the same words in UTF-8 would
    // not compare equal.
    const std::string none = "Es ist keine neue Version verf\xFC" "gbar.";
    const std::string offer = "Es ist eine neue Version verf\xFC" "gbar, wollen Sie diese laden?";
    const std::string notLoaded = "Die Informationsdatei konnte nicht geladen werden.\nSie m\xFCssen dazu online sein.";
    struct Case {
        // False means the download failed. The body must then be ignored, even one that announces
        // version 9.
        bool downloaded;
        std::string body;
        UpdateOutcome outcome;
        std::string message;
    } cases[] = {
        {true, Info("VERSION=1.80\r\n"), UpdateOutcome::NoNewVersion, none},
        {true, Info("VERSION=1.81\r\n"), UpdateOutcome::NewVersion, offer},
        {true, Info("VERSION=2\r\n"), UpdateOutcome::NewVersion, offer},
        {true, Info("VERSION=1.10\r\n"), UpdateOutcome::NoNewVersion, none},
        {true, Info("VERSION=abc\r\n"), UpdateOutcome::NoNewVersion, none},
        {true, Info("VERSION=1.9beta\r\n"), UpdateOutcome::NewVersion, offer},
        {true, Info("URL=https://example.org/\r\n"), UpdateOutcome::NotLoaded, notLoaded},
        {true, Info("VERSION=\r\n"), UpdateOutcome::NotLoaded, notLoaded},
        {true, "<html><body>404 Not Found</body></html>", UpdateOutcome::NotLoaded, notLoaded},
        {true, "[ANDERS]\nVERSION=9\n", UpdateOutcome::NotLoaded, notLoaded},
        {true, "", UpdateOutcome::NotLoaded, notLoaded},
        {false, Info("VERSION=9\r\n"), UpdateOutcome::NotLoaded, notLoaded},
        {true, "[zlv_mandant]\nversion = \"1.85\"\n", UpdateOutcome::NewVersion, offer},
    };
    for (const auto& c : cases) {
        const UpdateDecision d = DecideUpdate(c.downloaded, c.body, kOwnVersion);
        EXPECT_EQ(d.outcome, c.outcome) << c.body;
        EXPECT_EQ(d.message, c.message) << c.body;
    }
}

// INFO is added to the offer under "Weitere Info:" with each | turned into a line break. Without a
// URL line the address stays empty, but the offer is still made.
TEST(UpdateCheck, InfoLinesAndAddress)
{
    const UpdateDecision d =
        DecideUpdate(true, Info("VERSION=1.9\nINFO=Neu:|Besserer Export\nURL=https://zelvaro.example/neu\n"), 1.8);
    EXPECT_EQ(d.message, "Es ist eine neue Version verf\xFC" "gbar, wollen Sie diese laden?\nWeitere Info:\nNeu:\nBesserer Export");
    EXPECT_EQ(d.url, "https://zelvaro.example/neu");
    EXPECT_EQ(DecideUpdate(true, Info("VERSION=1.9\n"), 1.8).url, "") << "Yes then opens nothing";

    // A long value is cut, not refused: of 5000 characters 2047 remain.
    const std::string longInfo(5000, 'x');
    EXPECT_EQ(IniTextValue(Info("INFO=" + longInfo), "ZLV_MANDANT", "INFO")->size(), 2047u);
}

TEST(UpdateCheck, OnlyWebAddressesAreOpened)
{
    struct Case {
        const char* url;
        bool openable;
    } cases[] = {
        {"https://zelvaro.example/download", true}, {"HTTP://zelvaro.example", true},
        {"file:///etc/passwd", false},              {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},                  {"--help", false},
        {"https://", false},                        {"https:///pfad", false},
        {"https://a.example/x y", false},           {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsOpenableWebAddress(c.url), c.openable) << c.url;

    // The file name is appended after exactly one slash, blanks around the address are dropped,
    // and an address that already ends in the file name stays as it is. An empty or ftp address
    // gives an empty result.
    EXPECT_EQ(UpdateInfoAddress("https://upd.example"), "https://upd.example/zlv-update.txt");
    EXPECT_EQ(UpdateInfoAddress(" https://upd.example/ "), "https://upd.example/zlv-update.txt");
    EXPECT_EQ(UpdateInfoAddress("https://upd.example/zlv-update.txt"), "https://upd.example/zlv-update.txt");
    EXPECT_EQ(UpdateInfoAddress(""), "");
    EXPECT_EQ(UpdateInfoAddress("ftp://upd.example"), "");
}

// A flag is stored in the section HINTS under the hint's number, so suppressing hint 2 leaves hint
// 1 alone. A hint without an entry is not suppressed.
TEST(Hints, TextsAndDoNotShowFlagsInTheProfile)
{
    TestFolder folder;
    zlv::ProfileStore profile(folder.file("registry.ini"));
    EXPECT_EQ(HintText(0), "Soll die ausgew\xE4hlte Buchung wirklich ge\xE4ndert werden!");
    // The literal is split after \xFC because a hex escape takes in all hex digits that follow;
    // joined, the b and e of "ber" would become part of the number.
    EXPECT_EQ(HintText(1).find("Bitte buchen Sie Einnahmen \xFC" "ber ein Einnahmekonto.\n\n"), 0u);
    EXPECT_EQ(HintText(3), "");
    EXPECT_FALSE(HintSuppressed(profile, 2));
    SetHintSuppressed(profile, 2, true);
    EXPECT_TRUE(HintSuppressed(profile, 2));
    EXPECT_EQ(profile.readString("HINTS", "2"), "1");
    EXPECT_FALSE(HintSuppressed(profile, 1));
}

// Among the styles tested, the layout is simple when 4 is contained and 1 is not: 4 and 6 are
// simple, while 5 is full, as are 0 and 1.
TEST(ViewStyle, LayoutTitleAndToggles)
{
    struct Case {
        int style;
        BookingLayout layout;
    } cases[] = {{4, BookingLayout::Simple}, {5, BookingLayout::Full}, {0, BookingLayout::Full},
                 {1, BookingLayout::Full},   {6, BookingLayout::Simple}};
    for (const auto& c : cases) EXPECT_EQ(LayoutForStyle(c.style), c.layout) << c.style;
    // Toggling adds or removes 4 and keeps the rest of the style, so 1 becomes 5 and not 4.
    EXPECT_EQ(ToggleExpertMode(4), 0);
    EXPECT_EQ(ToggleExpertMode(1), 5);
    // The 2 in a style means that account numbers are hidden: showing them turns 6 into 4, hiding
    // them turns 4 into 6. Both are simple layouts, so this switch leaves the layout alone.
    EXPECT_EQ(WithAccountNumbersShown(6, true), 4);
    EXPECT_EQ(WithAccountNumbersShown(4, false), 6);
    EXPECT_EQ(MainWindowTitle("Nordlicht"), "Nordlicht - Zelvaro 1.80");
}

// The preselected text only has to begin a name, and case is ignored for umlauts too: "M\xDC"
// finds "M\xFCller" at 1. With no match, as for "Schulz", the first company is taken.
TEST(CompanyChooser, PreselectionByPrefix)
{
    const std::vector<std::string> names = {"Meier", "M\xFCller", "Nordlicht"};
    struct Case {
        const char* preselected;
        int index;
    } cases[] = {{"", 0}, {"nord", 2}, {"M\xDC", 1}, {"Schulz", 0}, {"Meier GmbH", 0}};
    for (const auto& c : cases) EXPECT_EQ(ChooserSelection(names, c.preselected), c.index) << c.preselected;
    // An empty list has no valid index, so callers must expect -1.
    EXPECT_EQ(ChooserSelection({}, "x"), -1);
}

// The chosen folder is first given exactly one slash at its end. That slash keeps /srv/daten2/
// from counting as inside /srv/daten/, although the letters begin alike.
TEST(CompanyChooser, DataFolderChangeNeverCopiesIntoItself)
{
    struct Case {
        const char* old;
        const char* chosen;
        const char* newFolder;
        // The flags are independent. A difference in case alone is no change, yet intoItself
        // compares case exactly; the same folder counts as inside itself.
        bool changed, intoItself;
    } cases[] = {
        {"/srv/daten/", "/srv/daten", "/srv/daten/", false, true},
        {"/srv/daten/", "/SRV/Daten//", "/SRV/Daten/", false, false},
        {"/srv/daten/", "/srv/neu", "/srv/neu/", true, false},
        {"/srv/daten/", "/srv/daten/neu", "/srv/daten/neu/", true, true},
        {"/srv/daten/", "/srv/daten2", "/srv/daten2/", true, false},
    };
    for (const auto& c : cases) {
        const DataFolderChange change = PlanDataFolderChange(c.old, c.chosen);
        EXPECT_EQ(change.newFolder, c.newFolder) << c.chosen;
        EXPECT_EQ(change.changed, c.changed) << c.chosen;
        EXPECT_EQ(change.intoItself, c.intoItself) << c.chosen;
    }

    TestFolder folder;
    std::filesystem::create_directories(folder.file("alt/Firma"));
    folder.write("alt/Firma/Buchungen.dbd", "b");
    // The refusal must come before anything is created, hence the check that alt/neu does not
    // exist afterwards. The allowed copy shows that subfolders are copied too.
    EXPECT_FALSE(CopyFolderContent(folder.file("alt/"), folder.file("alt/neu/")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("alt/neu")));
    EXPECT_TRUE(CopyFolderContent(folder.file("alt/"), folder.file("neu/")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("neu/Firma/Buchungen.dbd")));
}

// Each refused row breaks a single rule, so the table does not fix which message wins when several
// apply. The name comes back trimmed, the year exactly as typed: " 2100 " passes and keeps its
// blanks.
TEST(CompanyPage, BusinessYearNameChartAndProfitMethod)
{
    const std::string noName = "Bitte geben Sie einen g\xFCltigen Namen ein.";
    const std::string noChart = "Bitte w\xE4hlen Sie einen Kontenrahmen aus.";
    const std::string noMethod = "Bitte w\xE4hlen Sie eine Gewinnermittlung aus.";
    const std::string noYear = "Bitte geben Sie ein Wirtschaftsjahr zwischen 1990 und 2100 ein.";
    struct Case {
        bool newCompany;
        CompanyPageInput input;
        // Takes the place of the chart when the input's third tick is set: chart index 0 without a
        // template company is refused, index -1 with "Meier" passes.
        std::string templateCompany;
        bool ok;
        std::string message, year, name;
    } cases[] = {
        {false, {"Nordlicht", "1990", true, false, false, -1}, "", true, "", "1990", "Nordlicht"},
        {true, {"  Nordlicht  ", " 2100 ", true, false, false, 0}, "", true, "", " 2100 ", "Nordlicht"},
        // A year outside 1990..2100 or no year at all is refused and left
        // as typed, never made another year.
        {false, {"Nordlicht", "1989", true, false, false, -1}, "", false, noYear, "1989", "Nordlicht"},
        {true, {"Nordlicht", "0", true, false, false, 0}, "", false, noYear, "0", "Nordlicht"},
        {true, {"Nordlicht", "2101", true, false, false, 0}, "", false, noYear, "2101", "Nordlicht"},
        {true, {"Nordlicht", "", false, true, false, 1}, "", false, noYear, "", "Nordlicht"},
        {true, {"Nordlicht", "20a7", true, false, false, 0}, "", false, noYear, "20a7", "Nordlicht"},
        {true, {"Nordlicht", "-2007", true, false, false, 0}, "", false, noYear, "-2007", "Nordlicht"},
        {true, {" \t ", "2010", true, false, false, 0}, "", false, noName, "2010", ""},
        {true, {"Nordlicht", "2010", true, false, true, 0}, "", false, noChart, "2010", "Nordlicht"},
        {true, {"Nordlicht", "2010", true, false, true, -1}, "Meier", true, "", "2010", "Nordlicht"},
        {true, {"Nordlicht", "2010", true, false, false, -1}, "", false, noChart, "2010", "Nordlicht"},
        {true, {"Nordlicht", "2010", false, false, false, 1}, "", false, noMethod, "2010", "Nordlicht"},
        // The settings sheet asks for neither chart nor method.
        {false, {"Nordlicht", "2010", false, false, false, -1}, "", true, "", "2010", "Nordlicht"},
    };
    for (const auto& c : cases) {
        CompanyPageRules rules(c.newCompany);
        const CompanyPageLeave leave = rules.Leave(c.input, c.templateCompany);
        EXPECT_EQ(leave.ok, c.ok) << c.input.name << "/" << c.input.businessYearText;
        EXPECT_EQ(leave.message, c.message);
        EXPECT_EQ(leave.businessYearText, c.year);
        EXPECT_EQ(leave.name, c.name);
        EXPECT_TRUE(rules.Visited());
        // The profit method is kept in a static member, so it outlives the rules object, and a
        // refused Leave sets it as well.
        EXPECT_EQ(CompanyPageRules::UeberschussrechnungChosen, c.input.incomeSurplusChecked);
    }
}

// The same stored values go to both kinds of page. The settings sheet shows them as they are; the
// wizard's first visit ignores the stored method and chart index and starts from its own defaults.
TEST(CompanyPage, ControlsOnActivation)
{
    CompanySettings values;
    values.incomeSurplus = false;
    values.chartIndex = 1;

    CompanyPageRules settings(false);
    CompanyPageView v = settings.Activate(values);
    EXPECT_FALSE(v.incomeSurplusChecked);
    EXPECT_TRUE(v.doubleEntryChecked);
    EXPECT_EQ(v.chartIndex, 1);
    EXPECT_FALSE(v.chartEnabled || v.radiosEnabled || v.otherEnabled || v.dotsVisible)
        << "chart and profit method are fixed once a company exists";
    EXPECT_EQ(v.businessYearText, "");

    CompanyPageRules wizard(true);
    v = wizard.Activate(values);
    EXPECT_TRUE(v.incomeSurplusChecked) << "income-surplus is a new company's default";
    EXPECT_FALSE(v.doubleEntryChecked);
    EXPECT_EQ(v.chartIndex, -1);
    EXPECT_TRUE(v.chartEnabled && v.radiosEnabled && v.otherEnabled && v.dotsVisible);
    EXPECT_FALSE(v.dotsEnabled);
    EXPECT_EQ(v.businessYearText, std::to_string(zlv::YearOf(std::time(nullptr)))) << "this year, never 0";
    wizard.Leave({"A", "2026", false, true, false, 1}, "");
    v = wizard.Activate(values);
    // The view carries no year on this visit although 2026 was passed to Leave. A caller must
    // therefore look at keepChoices before it fills the controls.
    EXPECT_TRUE(v.keepChoices) << "a second visit keeps what the user chose";
    EXPECT_EQ(v.businessYearText, "");

    // Unlike the chart index, a stored choice of another company's chart does reach the wizard's
    // first visit: the list is locked, the dots button is enabled and the label names the company.
    values.otherChart = 1;
    values.templateCompany = "Meier";
    v = CompanyPageRules(true).Activate(values);
    EXPECT_FALSE(v.chartEnabled);
    EXPECT_TRUE(v.dotsEnabled);
    EXPECT_EQ(v.templateLabel, "Meier");
}

} // namespace
} // namespace zelvaro

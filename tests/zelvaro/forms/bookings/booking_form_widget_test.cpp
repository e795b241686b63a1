// The booking form's widgets offscreen: the three layouts and their
// controls, the keyboard rules, and the whole road through the program:
// a new SKR03 company, ten bookings typed into the form, the batch posted,
// the program closed and started again.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <optional>

#include "../../data/local_day.h"
#include "../../data/widget_company.h"
#include "widget_checks.h"
#include "zelvaro/forms/bookings/booking_form_widget.h"
#include "zelvaro/base/money.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/widgets/hooks.h"
#include "zelvaro/shell/data_company.h"
#include "zelvaro/shell/commands.h"
#include "zelvaro/widgets/data_list.h"
#include "zelvaro/widgets/tool_pane.h"
#include "zelvaro/widgets/buttons.h"
#include "zelvaro/widgets/tree_list.h"
#include "zelvaro/shell/main_frame.h"
#include "zelvaro/widgets/qt_shell.h"
#include "zelvaro/shell/zelvaro_app.h"
#include "zelvaro/shell/zelvaro_view.h"

namespace zlvtest {
namespace {

using namespace zelvaro::bookings;
using zelvaro::CentsDisplay, zelvaro::CentsText, zelvaro::NetFromGross, zelvaro::ParseCents, zelvaro::TaxOnNet;
using zelvaro::FromQ;
using zelvaro::ToQ;

// The variable exists for its initialiser, which registers the QApplication before the tests run;
// nothing reads it, hence maybe_unused.
[[maybe_unused]] ::testing::Environment* const environment =
    OffscreenApplication("zelvaro_forms_bookings_test");

// Answers the form's prompts without opening a window, which would block the test. Messages are
// kept for checking; a question's text is dropped and the preset answer, Yes by default, is
// returned.
class SilentPrompts : public BookingPrompts {
public:
    void Message(const std::string& text) override { messages.push_back(text); }
    zlv::MessageAnswer Question(const std::string&, zlv::MessageButtons) override { return answer; }
    bool Hint(int) override { return true; }
    std::vector<std::string> messages;
    zlv::MessageAnswer answer = zlv::MessageAnswer::Yes;
};

// Runs the form by itself, without the main window, on the Muster company. SetUp prepares the
// company, Make builds the form, and Type and W reach its controls by id.
class WidgetTest : public WidgetCompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // An ASSERT inside OpenMuster leaves only OpenMuster. The macro passes the failure on, so
        // SetUp stops instead of working on a company that was not opened.
        ASSERT_NO_FATAL_FAILURE(OpenMuster());
        MakeBookingsListView();
        // The tests type dates of 2007, so the list must show that year for their bookings to
        // appear in it.
        ShowYear(2007);
        // FLAGS gets a fixed value, so that no test depends on what the templates stored there.
        const int32_t settings = theKorvaxApi.Seek(theGlobal.m_dbEinstellungen, -3, nullptr);
        theKorvaxApi.SetData(theGlobal.m_dbEinstellungen, CEinstellungen::FLAGS, "0", settings, 0, nullptr, nullptr);
    }
    void TearDown() override
    {
        // The form works on the company's tables and goes before the base class takes the company
        // down.
        form.reset();
        CompanyTest::TearDown();
    }
    // Replaces the form and returns it. The reference holds until the next Make or TearDown.
    CBuchungsDialog& Make(FormLayout layout)
    {
        // Assigning the new form directly would build it while the old one still lives. The old
        // form writes to the profile when it goes, so it must be gone before the new one starts.
        form.reset();
        form = std::make_unique<CBuchungsDialog>(layout, profile, nullptr, nullptr, &ask);
        form->resize(1000, 600);
        form->show();
        // Keyboard focus counts only in the active window: without this, focusWidget() would give
        // null and the focus checks would fail.
        QApplication::setActiveWindow(form.get());
        form->activateWindow();
        // EXPECT is used because ASSERT returns without a value and so does not compile in a
        // function that returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return *form;
    }
    // Gives null both for an id without a control and for a control of another type; Type checks
    // for that before it uses the field.
    template <typename T> T* W(int id) { return qobject_cast<T*>(form->Control(id)); }
    void Type(int id, const char* text)
    {
        auto* e = W<QLineEdit>(id);
        ASSERT_NE(e, nullptr) << id;
        // Taking the focus makes the field left before run its own checks, as it does for a user.
        // The selection lets the first key replace the old text instead of adding to it.
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, ToQ(text));
    }
    void Choose(int id, const std::string& text)
    {
        auto* c = W<QComboBox>(id);
        ASSERT_NE(c, nullptr);
        const int index = c->findText(ToQ(text));
        ASSERT_GE(index, 0) << text;
        c->setCurrentIndex(index);
        emit c->activated(index);
    }

    // The form is handed the prompts and the profile, so it is declared last: members are
    // destroyed in reverse order, and it goes first.
    SilentPrompts ask;
    zlv::ProfileStore profile;
    std::unique_ptr<CBuchungsDialog> form;
};

// Builds the form anew for each mix of layout, booking mode and the two options, then checks the
// controls named for it. In journal mode the booking fields stay visible but are disabled; with
// the options off the number fields exist but are hidden.
TEST_F(WidgetTest, ControlsPerLayoutModeAndOptions)
{
    // The four lists are different states: usable, shown but disabled, made but hidden, and not
    // made at all, for which Control gives null. Controls a case does not name are not checked.
    struct Case {
        FormLayout layout;
        bool stapel, numbers, receipts;
        std::vector<int> visibleEnabled, visibleDisabled, hidden, absent;
    };
    const std::vector<Case> cases = {
        {FormLayout::Expert, true, false, false,
         {ctl::Datum, ctl::Buchungstext, ctl::Betrag, ctl::Soll, ctl::Haben, ctl::Steuer, ctl::Buchen, ctl::Neu,
          ctl::Aufteilen, ctl::SollFilter, ctl::HabenFilter, ctl::BelegnummernNutzen},
         {ctl::BelegAnschauen, ctl::BelegEntfernen},
         {ctl::SollNummer, ctl::HabenNummer, ctl::Belegnummern, ctl::Belegnummer},
         {ctl::Einnahme, ctl::Ausgabe, ctl::BelegnummernButton, ctl::Rest, ctl::Ok, ctl::Cancel}},
        {FormLayout::Expert, true, true, true,
         {ctl::SollNummer, ctl::HabenNummer, ctl::Belegnummern, ctl::Belegnummer},
         {},
         {},
         {}},
        {FormLayout::Expert, false, true, true,
         {ctl::BelegnummernNutzen, ctl::BelegScannen},
         {ctl::Datum, ctl::Betrag, ctl::Soll, ctl::Haben, ctl::Buchen, ctl::Neu, ctl::Storno, ctl::Aufteilen,
          ctl::Belegnummern},
         {},
         {}},
        {FormLayout::Simple, true, false, false,
         {ctl::Belegnummern, ctl::Soll, ctl::Einnahme, ctl::Ausgabe, ctl::BelegnummernButton, ctl::Buchen},
         {},
         {ctl::SollNummer, ctl::Belegnummer},
         {ctl::Haben, ctl::HabenNummer, ctl::HabenFilter, ctl::Rest}},
        {FormLayout::Simple, false, true, true,
         {ctl::Belegnummern, ctl::BelegnummernNutzen},
         {ctl::Soll, ctl::Einnahme, ctl::Ausgabe, ctl::Buchen, ctl::Neu, ctl::SollNummer},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.layout)) + (c.stapel ? " Stapel" : " Journal") +
                     (c.numbers ? " numbers" : "") + (c.receipts ? " receipts" : ""));
        // Mode and settings are stored before Make, so that the form is built from them.
        theGlobal.m_StapelModus = c.stapel;
        const int32_t settings = theKorvaxApi.Seek(theGlobal.m_dbEinstellungen, -3, nullptr);
        theKorvaxApi.SetData(theGlobal.m_dbEinstellungen, CEinstellungen::KONTONUMMERN_IM_BUCHUNGSDIALOG,
                             c.numbers ? "1" : "0", settings, 0, nullptr, nullptr);
        theKorvaxApi.SetData(theGlobal.m_dbEinstellungen, CEinstellungen::NUTZEBUCHUNGSNUMMERN, c.receipts ? "1" : "0",
                             settings, 0, nullptr, nullptr);
        Make(c.layout);
        for (int id : c.visibleEnabled) {
            ASSERT_NE(form->Control(id), nullptr) << id;
            EXPECT_TRUE(form->Control(id)->isVisible()) << id;
            EXPECT_TRUE(form->Control(id)->isEnabled()) << id;
        }
        for (int id : c.visibleDisabled) {
            ASSERT_NE(form->Control(id), nullptr) << id;
            EXPECT_TRUE(form->Control(id)->isVisible()) << id;
            EXPECT_FALSE(form->Control(id)->isEnabled()) << id;
        }
        for (int id : c.hidden) {
            ASSERT_NE(form->Control(id), nullptr) << id;
            EXPECT_FALSE(form->Control(id)->isVisible()) << id;
        }
        for (int id : c.absent) EXPECT_EQ(form->Control(id), nullptr) << id;
    }
    // The last case leaves journal mode on. The flag belongs to the global company state, so it is
    // set back before the next form.
    theGlobal.m_StapelModus = true;
    // The option boxes are stored in the settings at once.
    Make(FormLayout::Expert);
    // The box starts checked because the last case stored "1" for the account numbers.
    EXPECT_TRUE(W<QCheckBox>(ctl::KontonrAnzeigen)->isChecked());
    W<QCheckBox>(ctl::KontonrAnzeigen)->click();
    EXPECT_FALSE(form->Control(ctl::SollNummer)->isVisible());
    // The setting is read while the form is still open: the click itself must store it, not the
    // closing of the form.
    EXPECT_EQ(theGlobal.m_Einstellungen[CEinstellungen::KONTONUMMERN_IM_BUCHUNGSDIALOG], "0");
    W<QCheckBox>(ctl::KontonrAnzeigen)->click();
    EXPECT_TRUE(form->Control(ctl::SollNummer)->isVisible());
    EXPECT_EQ(theGlobal.m_Einstellungen[CEinstellungen::KONTONUMMERN_IM_BUCHUNGSDIALOG], "1");
}

// Walks the expert form by keyboard: Enter moves on or posts depending on the field, and the
// caption of the post button tells whether a new booking or a loaded one is being edited.
TEST_F(WidgetTest, KeyboardEnterEscapeQuickEntryAndTheChangeCaption)
{
    CBuchungsDialog& f = Make(FormLayout::Expert);
    // Enter in the amount moves on; Escape keeps the form.
    W<QLineEdit>(ctl::Betrag)->setFocus();
    QTest::keyClick(W<QLineEdit>(ctl::Betrag), Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), f.Control(ctl::Betrag));
    // The key goes straight to the amount field, wherever the focus is now. A plain QDialog closes
    // on Escape; this form must stay.
    QTest::keyClick(W<QLineEdit>(ctl::Betrag), Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    // Quick entry: Soll number -> Haben number -> tax.
    for (int box : {ctl::KontonrAnzeigen, ctl::Schnellbuch})
        if (!W<QCheckBox>(box)->isChecked()) W<QCheckBox>(box)->click();
    // The loop clicks a box only when it is off, since a click toggles it. The number fields must
    // be visible, as a hidden widget cannot take the focus.
    ASSERT_TRUE(f.Control(ctl::SollNummer)->isVisible());
    W<QLineEdit>(ctl::SollNummer)->setFocus();
    // Return skips the controls between the two number fields, which is the point of quick entry.
    QTest::keyClick(W<QLineEdit>(ctl::SollNummer), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.Control(ctl::HabenNummer));
    QTest::keyClick(W<QLineEdit>(ctl::HabenNummer), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.Control(ctl::Steuer));

    // A booking typed and posted with Enter on the tax combo.
    Type(ctl::Datum, "10.01.2007");
    W<QComboBox>(ctl::Buchungstext)->setEditText(ToQ("Ware"));
    Type(ctl::Betrag, "119,00");
    Type(ctl::SollNummer, "3400");
    Type(ctl::HabenNummer, "1200");
    // Typing the number alone selects the account in the combo box beside it.
    EXPECT_EQ(FromQ(W<QComboBox>(ctl::Soll)->currentText()), "Wareneingang 19 % Vorsteuer");
    // The amount is gross: 119,00 at 19 % is 100,00 net and 19,00 tax. The rate comes with the
    // account 3400; the test never sets it.
    EXPECT_EQ(FromQ(W<QLabel>(ctl::Steuerzeile)->text()), "19,0% = 19,00");
    W<QComboBox>(ctl::Steuer)->setFocus();
    // On the tax combo, the last stop of quick entry, Return posts the booking instead of moving
    // on.
    QTest::keyClick(W<QComboBox>(ctl::Steuer), Qt::Key_Return);
    // This must stop the test on failure, because the double click below needs a first row. The
    // last prompt is printed as the likely reason.
    ASSERT_EQ(f.List()->Model()->rowCount(), 1) << (ask.messages.empty() ? "" : ask.messages.back());
    // An empty amount shows that the form is ready for the next booking.
    EXPECT_TRUE(W<QLineEdit>(ctl::Betrag)->text().isEmpty());
    // Double click loads it: "&Ändern".
    f.List()->OnDoubleClickCell(0, 0);
    // The loaded booking is changed, not posted again, and the caption says so. Neu below leaves
    // that state and brings back "&Buchen".
    EXPECT_EQ(FromQ(W<QPushButton>(ctl::Buchen)->text()), "&\xC4ndern");
    EXPECT_EQ(FromQ(W<QLineEdit>(ctl::Betrag)->text()), "119,00");
    W<QPushButton>(ctl::Neu)->click();
    EXPECT_EQ(FromQ(W<QPushButton>(ctl::Buchen)->text()), "&Buchen");
}

// A receipt date that does not exist stays as typed when the focus leaves
// the date field and the booking is refused; it never becomes another day.
TEST_F(WidgetTest, ADayThatDoesNotExistIsRefused)
{
    // The other fields are filled once with valid values, so only the date can be the reason for a
    // refusal. They stay filled because a refused booking does not clear the form.
    CBuchungsDialog& f = Make(FormLayout::Expert);
    if (!W<QCheckBox>(ctl::KontonrAnzeigen)->isChecked()) W<QCheckBox>(ctl::KontonrAnzeigen)->click();
    W<QComboBox>(ctl::Buchungstext)->setEditText(ToQ("Ware"));
    Type(ctl::Betrag, "119,00");
    Type(ctl::SollNummer, "3400");
    Type(ctl::HabenNummer, "1200");
    // One date for each way to be wrong: a day past the end of February, 29 February in a year
    // that is no leap year, day 0 and month 13. The C library's mktime would turn 29.02.2007 into
    // 1 March without complaint, which is what must not happen.
    for (const char* day : {"31.02.2026", "29.02.2007", "0.3.2007", "1.13.2007"}) {
        SCOPED_TRACE(day);
        Type(ctl::Datum, day);
        // Moving the focus to the amount makes the date field finish its entry; the text is then
        // compared to see that nothing rewrote it.
        W<QLineEdit>(ctl::Betrag)->setFocus();
        EXPECT_EQ(FromQ(W<QLineEdit>(ctl::Datum)->text()), day);
        // Cleared in each round, so that the message read below comes from this date and not from
        // the one before.
        ask.messages.clear();
        W<QPushButton>(ctl::Buchen)->click();
        ASSERT_FALSE(ask.messages.empty());
        EXPECT_EQ(ask.messages.back(), "Ung\xFCltiges Belegdatum!");
        EXPECT_EQ(f.List()->Model()->rowCount(), 0);
    }
    // The month's last day itself is booked.
    Type(ctl::Datum, "28.02.2007");
    // With the same amount and accounts the booking now goes through, which confirms that the
    // refusals above were due to the date alone.
    W<QPushButton>(ctl::Buchen)->click();
    EXPECT_EQ(f.List()->Model()->rowCount(), 1) << (ask.messages.empty() ? "" : ask.messages.back());
}

// Checks the logo and the shaded button of the main form, opens the split form through a hook, and
// then looks at what the closed form leaves in the profile.
TEST_F(WidgetTest, SplitDialogLayoutAndProfileKeysOnClose)
{
    CBuchungsDialog& f = Make(FormLayout::Expert);
    // The main form shows the company logo with its hint.
    ASSERT_NE(f.Control(ctl::Logo), nullptr);
    EXPECT_TRUE(f.Control(ctl::Logo)->isVisible());
    EXPECT_EQ(FromQ(f.Control(ctl::Logo)->toolTip()),
              "Sie k\xF6nnen das Logo mit einem Doppelklick in den Bildbereich \xE4ndern...");
    // "Listenansicht..." is a shaded button: its caption font, its tooltip and
    // a face of its present size.
    auto* listView = dynamic_cast<zelvaro::CxShadeButton*>(f.Control(ctl::Listenansicht));
    // The next checks use the button directly, so a missing control or one of another type must
    // end the test at this point.
    ASSERT_NE(listView, nullptr);
    EXPECT_TRUE(listView->isVisible());
    EXPECT_EQ(listView->font().family(), "Tahoma");
    EXPECT_EQ(listView->font().pixelSize(), 13);
    EXPECT_EQ(FromQ(listView->toolTip()), "Listenansicht konfigurieren...");
    // The button draws from a stored face. Its size must equal the button's, or the picture would
    // belong to an earlier layout.
    EXPECT_EQ(listView->NormalFace().size(), listView->size());
    Type(ctl::Datum, "10.01.2007");
    Type(ctl::Betrag, "100,00");
    bool ran = false;
    // The hook receives the split form in place of the usual run, so the test can look at it
    // without a modal loop. It captures locals by reference and is therefore cleared right after
    // the click.
    CBuchungsDialog::SplitRunner() = [&](CBuchungsDialog& d) {
        ran = true;
        EXPECT_EQ(FromQ(d.windowTitle()), "Soll splitten");
        // A control may be missing or merely hidden; either way the user does not see it in the
        // split form.
        for (int id : {ctl::Haben, ctl::HabenNummer, ctl::Belegnummern, ctl::Aufteilen, ctl::Hilfe, ctl::Steuerzeile,
                       ctl::Logo})
            EXPECT_TRUE(!d.Control(id) || !d.Control(id)->isVisible()) << id;
        EXPECT_TRUE(d.Control(ctl::Ok) && d.Control(ctl::Cancel) && d.Control(ctl::Rest));
        // No part has been entered, so the open rest equals the whole amount of 100,00.
        EXPECT_EQ(FromQ(static_cast<QLabel*>(d.Control(ctl::Rest))->text()),
                  "Buchungsbetrag: 100,00   Noch nicht verbucht 100,00:");
        d.reject();  // no parts: closes
        return 0;
    };
    ask.answer = zlv::MessageAnswer::Yes;
    W<QPushButton>(ctl::Aufteilen)->click();
    CBuchungsDialog::SplitRunner() = nullptr;
    // The checks on the split form live in the hook. If the button never ran it they would be
    // skipped silently, and this flag catches that.
    EXPECT_TRUE(ran);
    f.Logic()->OnKontenFilter(filtercmd::Einnahmen);
    // Destroying the form is what writes the filter to the profile. The key contains the company
    // name, so each company keeps its own filter.
    form.reset();
    EXPECT_EQ(profile.readInt("BUCHUNGSDIALOG", "SOLLFILTER_TYPE_Muster_0_0", 0), filtercmd::Einnahmen);
    EXPECT_EQ(profile.readString("BUCHUNGSDIALOG", "SOLLFILTER_STRING_Muster_0_0", ""), "\\eval{KONTENTYP_ID|=|0|1}");
}

} // namespace
} // namespace zlvtest

namespace zlvtest {
namespace {

// The program's folder (the test runs beside libkorvax.so and the shipped
// templates).
std::string ProgramFolder()
{
    // readlink does not end the text with a zero and gives the length, or -1 on failure. A failure
    // makes an empty text, for which rfind gives npos; npos + 1 is 0, so the result is empty too.
    // Otherwise the last slash is kept: /a/b/test becomes /a/b/.
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string text(path, n > 0 ? static_cast<size_t>(n) : 0);
    return text.substr(0, text.rfind('/') + 1);
}

using zelvaro::CMainFrame;

// The program as main() runs it, on a new SKR03 company of the shipped
// chart. The tear-down gives the form factory and the engine back to the
// suite even when a case ends early.
class RoadTest : public CompanyTest {
protected:
    // The running program and the booking form its main window shows.
    struct Program {
        // The application works on the company services, so these are declared first: they are
        // built before it and destroyed after it.
        Program(zlv::ProfileStore& profile, const std::string& folder)
            : companies(profile, folder), app(companies, profile, folder)
        {
        }
        zelvaro::DataCompanyServices companies;
        zelvaro::CZelvaroApp app;
        // These three pointers own nothing. Start fills them once the main window is up, and they
        // are dangling as soon as the program ends.
        CMainFrame* frame = nullptr;
        BookingFormPage* page = nullptr;
        CBuchungsDialog* form = nullptr;
    };

    void TearDown() override
    {
        // The program goes first, while the engine and the hooks it may use are still there.
        program.reset();
        zelvaro::SetBookingFormFactory(nullptr);
        // A case that ends early must not leave a runner over its locals.
        zelvaro::SetAssetRegisterRunner(nullptr);
        // ExitInstance lets go of the engine the suite bound.
        if (!theKorvaxApi.IsBound()) SetUpTestSuite();
        // Runs last because it needs the engine, which is bound again just above if the program
        // had let go of it.
        CompanyTest::TearDown();
    }
    // Made through the wizard and closed again, for the program to open.
    void MakeCompany(const std::string& name)
    {
        // The company is made from the templates in the program's folder, the same ones the
        // program uses when it runs.
        SetTemplateSourceFolder(programFolder);
        prompts.wizard = NewCompany(name, 0, false);
        // Making the company brings up modal windows; ClosingModals rejects them, or the call
        // would wait for a user.
        ASSERT_TRUE(ClosingModals([&] { return Open(nullptr); }));
        // Closed again so that the program opens the company itself, as on a normal start.
        ASSERT_TRUE(theGlobal.CloseCompany());
    }
    // style, where given, is the booking form's style stored first: 0 the
    // expert form, 4 the simple one.
    void Start(const std::string& company, std::optional<int> style = std::nullopt)
    {
        // Without a style the profile stays as it is. It belongs to the fixture and outlives the
        // program, so a second Start in the same test finds what the first run stored.
        if (style) profile.writeInt("DLG_BUCHEN", "STYLE", *style);
        // The factory must be registered before InitInstance, which builds the main window and
        // with it the form.
        RegisterBookingForm();
        program = std::make_unique<Program>(profile, programFolder);
        ASSERT_TRUE(program->app.InitInstance({company}, false)) << (ui.messages.empty() ? "" : ui.messages.back());
        program->frame = program->app.MainFrame();
        program->page = dynamic_cast<BookingFormPage*>(program->frame->View()->Form());
        // The tests use page and form without further checks, so a main window without the booking
        // form has to stop at this point.
        ASSERT_NE(program->page, nullptr);
        program->form = program->page->Form();
        ASSERT_NE(program->form->Logic(), nullptr);
    }
    // closeWindow false ends the program with its main window still open.
    void Stop(bool closeWindow = true)
    {
        // Both ways of ending must give exit code 0. Pointers and references taken from the
        // program must not be used after this method.
        if (closeWindow) program->frame->close();
        EXPECT_EQ(program->app.ExitInstance(), 0);
        program.reset();
    }

    const std::string programFolder = ProgramFolder();
    zlv::ProfileStore profile;
    std::unique_ptr<Program> program;
};

// Follows ten bookings from the keyboard into the batch, through posting, and into a second run of
// the program. The balances taken in the first run are the yardstick for the second.
TEST_F(RoadTest, TenBookingsThroughTheProgramReachTheJournalAndSurviveARestart)
{
    ASSERT_NO_FATAL_FAILURE(MakeCompany("Strandkorb"));
    struct Entry {
        const char *date, *text, *amount, *soll, *haben;
    };
    // Amounts are gross and typed as a user writes them, with a decimal comma. Seven of the ten
    // touch account 1200, whose balance is worked out further down.
    const Entry entries[] = {
        {"02.01.2007", "Einlage", "5000,00", "1200", "1890"},  {"03.01.2007", "Wareneinkauf", "1190,00", "3400", "1200"},
        {"05.01.2007", "Barverkauf", "595,00", "1000", "8400"}, {"08.01.2007", "Miete", "800,00", "4210", "1200"},
        {"10.01.2007", "Verkauf", "2380,00", "1200", "8400"},   {"12.01.2007", "B\xFCromaterial", "119,00", "4930", "1000"},
        {"15.01.2007", "Porto", "55,00", "4910", "1000"},        {"18.01.2007", "Telefon", "59,50", "4920", "1200"},
        {"20.01.2007", "Wareneinkauf", "476,00", "3400", "1200"}, {"25.01.2007", "Kasse an Bank", "300,00", "1200", "1000"},
    };
    // Declared outside both blocks because it carries the balances, in cents, from the first run
    // to the second.
    std::map<int, long long> balances;
    {
        ASSERT_NO_FATAL_FAILURE(Start("Strandkorb", 0));
        BookingFormPage* page = program->page;
        CBuchungsDialog& f = *program->form;
        auto* numbers = qobject_cast<QCheckBox*>(f.Control(ctl::KontonrAnzeigen));
        if (!numbers->isChecked()) numbers->click();
        for (const Entry& e : entries) {
            SCOPED_TRACE(e.text);
            auto type = [&](int id, const char* text) {
                auto* edit = qobject_cast<QLineEdit*>(f.Control(id));
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, ToQ(text));
            };
            type(ctl::Datum, e.date);
            auto* text = qobject_cast<QComboBox*>(f.Control(ctl::Buchungstext));
            text->setEditText(ToQ(e.text));
            type(ctl::Betrag, e.amount);
            type(ctl::SollNummer, e.soll);
            type(ctl::HabenNummer, e.haben);
            // The program starts in batch mode, so the bookings gather in the batch and are not in
            // the journal yet.
            qobject_cast<QPushButton*>(f.Control(ctl::Buchen))->click();
        }
        ASSERT_EQ(f.List()->Model()->rowCount(), 10) << (ui.messages.empty() ? "" : ui.messages.back());
        // The list shows the shipped list view "Buchungen#1": running numbers,
        // "Unvollst\xE4ndig!" for an invalid booking, the view's captions.
        zelvaro::DataListModel& rows = *f.List()->Model();
        std::vector<std::string> captions;
        for (int c = 0; c < rows.columnCount(); ++c)
            captions.push_back(FromQ(rows.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
        EXPECT_EQ(captions, (std::vector<std::string>{"Nr.", "Datum", "Beleg", "Buchungstext", "Soll", "Haben",
                                                      "Betrag", "USt. %", "USt."}));
        // The list may be sorted differently from listIds, so the row is looked up by record id.
        const int row = f.List()->FindRecordRow(f.Logic()->listIds.front());
        ASSERT_GE(row, 0);
        EXPECT_EQ(rows.CellText(row, 0), std::to_string(row + 1));
        // The mark is written straight to the table, past the form. The cell changes at once,
        // which shows that the model reads from the table when asked and keeps no copy.
        theKorvaxApi.SetData(theGlobal.m_dbBuchungen, CBuchung::INVALID, "1", rows.IdAt(row), 0, nullptr, nullptr);
        EXPECT_EQ(rows.CellText(row, 0), "Unvollst\xE4ndig!");
        // The mark is taken back before the batch is posted, which must count all ten.
        theKorvaxApi.SetData(theGlobal.m_dbBuchungen, CBuchung::INVALID, "0", rows.IdAt(row), 0, nullptr, nullptr);
        // "Listenansicht...": the engine's set-up over the form; confirmed, the
        // list is filled again.
        const int fills = f.Logic()->listFillVersion;
        QString setupTitle;
        // Armed before the click because the click does not return while the set-up window is
        // open; the timer fires inside that window's event loop. If there is no OK button, the
        // window is rejected so that the test cannot hang.
        QTimer::singleShot(50, [&] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                setupTitle = modal->windowTitle();
                for (QPushButton* b : modal->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("OK")) return b->click();
                modal->reject();
            }
        });
        qobject_cast<QPushButton*>(f.Control(ctl::Listenansicht))->click();
        EXPECT_EQ(FromQ(setupTitle), "Listenansicht konfigurieren");
        // Exactly one more fill: confirming the set-up must refresh the list, but not twice.
        EXPECT_EQ(f.Logic()->listFillVersion, fills + 1);
        EXPECT_EQ(rows.rowCount(), 10);
        // The batch goes to the journal.
        EXPECT_EQ(theGlobal.BucheStapel(), 10);
        // Switches the list from the batch, now empty, to the journal, where the ten bookings must
        // turn up.
        page->UpdateStapelModus(false);
        EXPECT_EQ(f.List()->Model()->rowCount(), 10);
        // The balance is a floating-point amount. Rounded to whole cents it can be compared
        // exactly after the restart.
        for (int account : {1000, 1200, 3400, 8400})
            balances[account] = std::llround(100 * theGlobal.GetKontoSaldo(account, "01.01.2007", "31.12.2007", true,
                                                                              -1, 0, 0, false, false, nullptr, 0));
        // Soll entries add to the bank account and Haben entries take away: 5000 - 1190 - 800 +
        // 2380 - 59.5 - 476 + 300 gives 5154.5, or 515450 cents.
        EXPECT_EQ(balances[1200], (5000 - 1190 - 800 + 2380 - 59.5 - 476 + 300) * 100);
        Stop();
    }
    {
        // No style is passed, so the expert form stored by the first run comes up again.
        ASSERT_NO_FATAL_FAILURE(Start("Strandkorb"));
        BookingFormPage* page = program->page;
        page->UpdateStapelModus(false);
        EXPECT_EQ(page->Form()->List()->Model()->rowCount(), 10);
        // Counts in the table itself that the ten records are stored as posted, whatever the list
        // shows.
        EXPECT_EQ(Records(theGlobal.m_dbBuchungen, "\\eval{IM_STAPEL|=|0|1}").size(), 10u);
        for (const auto& [account, cents] : balances)
            EXPECT_EQ(std::llround(100 * theGlobal.GetKontoSaldo(account, "01.01.2007", "31.12.2007", true, -1, 0, 0,
                                                                 false, false, nullptr, 0)),
                      cents)
                << account;
        // Ends with the main window still open, the other way out besides closing it first as
        // above.
        Stop(/*closeWindow=*/false);
    }
}


// The main window's "Buchen", "&Stapelbuchen", "Stapel l\xF6schen" and
// "Stapel ausbuchen" and its two account panes, each reaching the form.
TEST_F(RoadTest, MainWindowCommandsAndAccountPanesReachTheForm)
{
    namespace cmd = zelvaro::cmd;
    ASSERT_NO_FATAL_FAILURE(MakeCompany("Wattwurm"));
    {
        ASSERT_NO_FATAL_FAILURE(Start("Wattwurm", 0));
        CMainFrame& frame = *program->frame;
        BookingFormPage* page = program->page;
        CBuchungsDialog& f = *program->form;
        for (int id : {cmd::Buchen, cmd::Stapelbuchen, cmd::StapelLoeschen})
            EXPECT_TRUE(frame.StateOf(id).enabled) << id;
        // The command stays off even with a company open; its handler is called directly further
        // down.
        EXPECT_FALSE(frame.StateOf(cmd::StapelAusbuchen).enabled) << "always shown disabled";

        // One booking into the batch through the widgets.
        frame.RunCommand(cmd::Stapelbuchen);
        auto type = [&](int id, const char* text) {
            auto* edit = qobject_cast<QLineEdit*>(f.Control(id));
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, ToQ(text));
        };
        auto* numbers = qobject_cast<QCheckBox*>(f.Control(ctl::KontonrAnzeigen));
        if (!numbers->isChecked()) numbers->click();
        type(ctl::Datum, "02.01.2007");
        qobject_cast<QComboBox*>(f.Control(ctl::Buchungstext))->setEditText(QStringLiteral("Kasse an Bank"));
        type(ctl::Betrag, "300,00");
        type(ctl::SollNummer, "1200");
        type(ctl::HabenNummer, "1000");
        qobject_cast<QPushButton*>(f.Control(ctl::Buchen))->click();
        // The mode checks and deletions below count on exactly this one booking in the batch.
        ASSERT_EQ(f.List()->Model()->rowCount(), 1) << (ui.messages.empty() ? "" : ui.messages.back());

        // The mode commands: company flag, profile, menu checks, tool pane and form.
        struct Mode {
            // The rows tell the modes apart: the one booking is in the batch, so the journal shows
            // 0 and the batch 1. Batch mode comes last because the next steps work on the batch.
            int command;
            bool stapel;
            const char* caption;
            int rows;
        } modes[] = {{cmd::Buchen, false, "Expertenmodus, Buchen", 0},
                     {cmd::Stapelbuchen, true, "Expertenmodus, Stapelbuchen", 1}};
        for (const Mode& m : modes) {
            SCOPED_TRACE(m.caption);
            frame.RunCommand(m.command);
            EXPECT_EQ(theGlobal.m_StapelModus, m.stapel);
            // The default -1 is neither mode, so a key that was never written fails the check
            // instead of passing as 0.
            EXPECT_EQ(profile.readInt("BUCHEN_Wattwurm", "STAPEL", -1), m.stapel ? 1 : 0);
            EXPECT_EQ(frame.Action(cmd::Stapelbuchen)->isChecked(), m.stapel);
            EXPECT_EQ(frame.Action(cmd::Buchen)->isChecked(), !m.stapel);
            EXPECT_EQ(frame.ToolPane()->BookingModeButton()->IsChecked(cmd::Stapelbuchen), m.stapel);
            EXPECT_EQ(f.Logic()->stapelMode, m.stapel);
            // Checked beside the stored mode to see that the visible caption follows as well.
            EXPECT_EQ(f.Logic()->groupCaption, m.caption);
            EXPECT_EQ(f.List()->Model()->rowCount(), m.rows);
        }

        // "Stapel l\xF6schen" asks first; an answer other than Yes keeps the batch.
        ui.messages.clear();
        // The recording UI answers neither Yes nor No, so this stands for a window closed without
        // a decision, and the booking must survive it.
        frame.RunCommand(cmd::StapelLoeschen);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0], "Wollen Sie den Buchungsstapel wirklich l\xF6schen?");
        EXPECT_EQ(ui.defaults[ui.messages[0]], zlv::MessageAnswer::No) << "Enter keeps the batch";
        EXPECT_EQ(f.List()->Model()->rowCount(), 1);
        // Deleting a booking from the form asks the same way.
        f.List()->selectRow(0);
        // The form's logic keeps its own selection beside that of the list widget, so the test
        // sets both before Storno.
        f.Logic()->listSelection = {f.Logic()->listIds.at(0)};
        ui.messages.clear();
        f.Storno();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.defaults[ui.messages[0]], zlv::MessageAnswer::No);
        EXPECT_EQ(f.List()->Model()->rowCount(), 1);
        ui.messages.clear();

        // "Stapel ausbuchen" is never run from the menu; its handler posts the
        // batch and the form's list follows.
        frame.RunCommand(cmd::StapelAusbuchen);
        // Running a disabled command has no effect, so the batch still holds its booking.
        EXPECT_EQ(f.List()->Model()->rowCount(), 1);
        frame.OnStapelAusbuchen();
        EXPECT_EQ(f.List()->Model()->rowCount(), 0);
        // The booking left the batch but was not deleted: exactly one record is now stored as
        // posted.
        EXPECT_EQ(Records(theGlobal.m_dbBuchungen, "\\eval{IM_STAPEL|=|0|1}").size(), 1u);
        frame.RunCommand(cmd::Buchen);
        EXPECT_EQ(f.List()->Model()->rowCount(), 1);
        frame.RunCommand(cmd::Stapelbuchen);

        // A double click in the account list pane: the side left last decides,
        // else the user is asked (the recording UI answers neither Yes nor No).
        const int32_t bank = FindKontoId(1200), kasse = FindKontoId(1000);
        ASSERT_GE(bank, 0);
        ASSERT_GE(kasse, 0);
        zelvaro::CDBBaseList* accounts = frame.ListPane()->List();
        // The callback is called directly below in place of a mouse event, so it has to be set.
        ASSERT_TRUE(accounts->onDoubleClick);
        // The boxes carry the account's record id as item data; -1 means that nothing is chosen.
        auto selected = [&](int id) {
            auto* box = qobject_cast<QComboBox*>(f.Control(id));
            return box->currentIndex() >= 0 ? box->currentData().toInt() : -1;
        };
        const int32_t sollBefore = selected(ctl::Soll), habenBefore = selected(ctl::Haben);
        ui.messages.clear();
        // 0 means no side was left yet, so the program has to ask; 1 stands for Soll and 2 for
        // Haben, as the next calls show.
        f.Logic()->lastAccountSide = 0;
        accounts->onDoubleClick(bank, accounts);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0], "Soll im Sollkonto ausgew\xE4hlt werden?");
        // Without a Yes or a No neither box may change.
        EXPECT_EQ(selected(ctl::Soll), sollBefore);
        EXPECT_EQ(selected(ctl::Haben), habenBefore);
        f.Logic()->lastAccountSide = 2;
        accounts->onDoubleClick(bank, accounts);
        EXPECT_EQ(selected(ctl::Haben), bank);
        f.Logic()->lastAccountSide = 1;
        accounts->onDoubleClick(kasse, accounts);
        EXPECT_EQ(selected(ctl::Soll), kasse);
        // The number field must follow the box, or the form would show the number of one account
        // and the name of another.
        EXPECT_EQ(FromQ(qobject_cast<QLineEdit*>(f.Control(ctl::SollNummer))->text()), "1000");
        EXPECT_EQ(ui.messages.size(), 1u) << "no question once a side was left";

        // The account tree pane: only a filter that follows the tree takes
        // the selected folder.
        zelvaro::CTreeListCtrl* tree = frame.TreePane()->Tree();
        const int32_t folder = tree->GetParentId(bank);
        ASSERT_GE(folder, 0);
        // Set for the Soll side only, so that a single selection in the tree can show both cases:
        // a filter that follows and one that stays.
        f.Logic()->sollFilterType = filtercmd::Kontenbaum;
        const int32_t habenRoot = f.Logic()->habenFilterRoot;
        // Making the folder visible also selects it, and the pane reports the selection to the
        // form.
        tree->EnsureRecordVisible(folder);
        EXPECT_EQ(f.Logic()->sollFilterRoot, folder);
        EXPECT_EQ(f.Logic()->habenFilterRoot, habenRoot);
        // The Soll list now holds one folder while Haben is unfiltered, so it must be shorter.
        EXPECT_LT(f.Logic()->soll.Count(), f.Logic()->haben.Count());

        // Without a company the commands are off.
        ASSERT_TRUE(program->companies.CloseCompany().empty());
        // The company is closed through the services, past the main window, so the frame has to be
        // told before it switches its commands off.
        frame.CompanyChanged();
        EXPECT_FALSE(page->CanBook());
        for (int id : {cmd::Buchen, cmd::Stapelbuchen, cmd::StapelLoeschen, cmd::StapelAusbuchen})
            EXPECT_FALSE(frame.StateOf(id).enabled) << id;
        Stop();
    }
}

// The main window on a 1024 x 768 screen (less a panel and the title bar):
// both forms fit beside the account panes, each control answers its own Alt
// key, Tab walks the form in reading order, and Ctrl+P opens the report of
// the list shown.
TEST_F(RoadTest, TheMainWindowFitsASmallScreenWithUniqueKeysAndTabInReadingOrder)
{
    ASSERT_NO_FATAL_FAILURE(MakeCompany("Kleinbild"));
    // 60 pixels are taken off for panel and title bar, which leaves 1024 x 708 for the window.
    const QSize screen(1024, 768 - 60);
    // Both styles run on the same company, each in a program started afresh, since the style is
    // read from the profile at the start.
    for (const int style : {4, 0}) {
        SCOPED_TRACE(style == 4 ? "simple form" : "expert form");
        ASSERT_NO_FATAL_FAILURE(Start("Kleinbild", style));
        CMainFrame& frame = *program->frame;
        frame.showNormal();
        frame.resize(screen);
        // Pending resize and layout events must be handled before positions are measured.
        QApplication::processEvents();
        EXPECT_LE(frame.width(), screen.width());
        // The hint is checked beside the width: it is the narrowest the contents allow, so a
        // larger one would mean that the layout does not really fit.
        EXPECT_LE(frame.minimumSizeHint().width(), screen.width());
        CBuchungsDialog& form = *program->form;
        // Every control of the form lies inside the view, which the panes
        // border but never cover.
        const QRect view = frame.View()->rect();
        for (QWidget* w : form.findChildren<QWidget*>()) {
            // Hidden controls are skipped because their place says nothing, and labels and frames
            // do not count; what matters is what the user has to click or type into.
            if (!w->isVisibleTo(&form) || !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                                            qobject_cast<QLineEdit*>(w)))
                continue;
            // Positions are relative to the parent, so each control is mapped into the view's
            // coordinates before the comparison.
            const QRect place(w->mapTo(frame.View(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(view.contains(place)) << FromQ(w->objectName()) << " " << FromQ(w->property("text").toString());
        }
        // Both helpers return a list of findings. Comparing it with an empty one prints the
        // offending controls when the test fails.
        EXPECT_EQ(DuplicateMnemonics(&frame), std::vector<std::string>{});
        EXPECT_EQ(FocusChainAgainstScreen(&form), std::vector<std::string>{});

        // Ctrl+P: the print preview of the Stapel (the list shown).
        frame.activateWindow();
        QApplication::setActiveWindow(&frame);
        // The shortcut is tied to the active window, so the key is sent only once the frame is
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        QString preview;
        // A repeating timer, because it is not known when the preview appears; it closes the first
        // modal window it finds and stops. The key click below waits inside the preview until
        // then.
        auto* closer = new QTimer;
        closer->setInterval(10);
        QObject::connect(closer, &QTimer::timeout, [closer, &preview] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                preview = modal->windowTitle();
                modal->reject();
                closer->stop();
            }
        });
        closer->start();
        QTest::keyClick(&frame, Qt::Key_P, Qt::ControlModifier);
        // Deleted while preview is still alive, since the timer's lambda writes to it, and before
        // the next style starts.
        delete closer;
        EXPECT_EQ(preview, QStringLiteral("Druckvoransicht"));
        Stop();
    }
}

// The tool pane's period reaches the booking form: its list shows the new
// period, and crossing 1.1.2007 fills the account boxes from the other
// chart, so a 2006 booking never takes an account only the 2007 chart has.
TEST_F(RoadTest, ThePeriodOfTheToolPaneReachesTheForm)
{
    // Moves the form from 2007 to 2006 and back and follows the list, the account tables and one
    // account number that exists in only one of the two charts.
    ASSERT_NO_FATAL_FAILURE(MakeCompany("Zeitraum"));
    {
        ASSERT_NO_FATAL_FAILURE(Start("Zeitraum", 0));
        CMainFrame& frame = *program->frame;
        CBuchungsDialog& f = *program->form;
        BookingFormLogic& logic = *f.Logic();
        // 4930 is taken out of the 2006 chart: only the 2007 chart has it.
        const std::time_t in2006 = LocalDay(1, 6, 2006), in2007 = LocalDay(1, 6, 2007);
        const int32_t old4930 = FindKontoByNummer("4930", &in2006);
        ASSERT_GE(old4930, 0);
        // Deleting in m_dbKonten must not touch the other table. The two lookups that follow
        // confirm it; an id below 0 means not found.
        ASSERT_EQ(theKorvaxApi.DeleteRecord(theGlobal.m_dbKonten, old4930, 0, 1, nullptr, 1), 1);
        ASSERT_LT(FindKontoByNummer("4930", &in2006), 0);
        ASSERT_GE(FindKontoByNummer("4930", &in2007), 0);
        // One batch booking in each year.
        for (const char* day : {"15.03.2006", "15.03.2007"})
            ASSERT_GE(ImportBuchung(day, "Miete", "100.00", "1200", "4210", false, true, true, -1, -1), 0);

        // The engine hands back a pointer that may be null, from which a std::string must not be
        // built.
        auto shownDate = [](int32_t id) {
            const char* text = theKorvaxApi.GetData(theGlobal.m_dbBuchungen, CBuchung::BELEGDATUM, id, 0, 0);
            return std::string(text ? text : "");
        };
        zelvaro::CToolDialog& pane = *frame.ToolPane();
        // Picks a year as the pane's menu does. The year must be among those offered, so a missing
        // one is added first; the command number is 23100 plus the year, 25107 for 2007.
        auto choose = [&](int year) {
            if (std::find(theGlobal.m_Buchungszeitraum.m_Jahre.begin(), theGlobal.m_Buchungszeitraum.m_Jahre.end(),
                          year) == theGlobal.m_Buchungszeitraum.m_Jahre.end())
                theGlobal.m_Buchungszeitraum.m_Jahre.push_back(year);
            pane.OnPeriodCommand(23100 + year);
        };
        frame.RunCommand(zelvaro::cmd::Stapelbuchen);
        choose(2007);
        auto* numbers = qobject_cast<QCheckBox*>(f.Control(ctl::KontonrAnzeigen));
        if (!numbers->isChecked()) numbers->click();
        auto type = [&](int id, const char* text) {
            auto* edit = qobject_cast<QLineEdit*>(f.Control(id));
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, ToQ(text));
        };
        type(ctl::SollNummer, "4930");
        type(ctl::HabenNummer, "1200");
        // Leaving the number field ends the entry, so both accounts are settled before they are
        // read.
        qobject_cast<QLineEdit*>(f.Control(ctl::Datum))->setFocus();
        EXPECT_EQ(logic.soll.table, theGlobal.m_dbKonten07);
        // Compares record ids, not numbers: the same number has its own record in each chart.
        EXPECT_EQ(logic.soll.SelectedId(), FindKontoByNummer("4930", &in2007));
        ASSERT_EQ(f.List()->Model()->rowCount(), 1);
        EXPECT_EQ(shownDate(logic.listIds.at(0)), "15.03.2007");

        // To 2006: the list, the account boxes and the caption follow.
        choose(2006);
        EXPECT_EQ(logic.soll.table, theGlobal.m_dbKonten);
        EXPECT_EQ(logic.haben.table, theGlobal.m_dbKonten);
        // The chosen record belongs to the other table. Keeping its id would point at some
        // unrelated account of the 2006 chart, so the selection must be empty.
        EXPECT_LT(logic.soll.SelectedId(), 0) << "4930 is no account of the 2006 chart";
        // An account that both charts have stays chosen, but as the record of the 2006 table.
        EXPECT_EQ(logic.haben.SelectedId(), FindKontoByNummer("1200", &in2006));
        ASSERT_EQ(f.List()->Model()->rowCount(), 1);
        EXPECT_EQ(shownDate(logic.listIds.at(0)), "15.03.2006");
        EXPECT_NE(logic.listCaption.find("31.12.2006"), std::string::npos) << logic.listCaption;

        // A 2006 booking on 4930 is refused.
        const size_t before = Records(theGlobal.m_dbBuchungen).size();
        type(ctl::Datum, "20.03.2006");
        qobject_cast<QComboBox*>(f.Control(ctl::Buchungstext))->setEditText(QStringLiteral("Toner"));
        type(ctl::Betrag, "50,00");
        type(ctl::SollNummer, "4930");
        ui.messages.clear();
        qobject_cast<QPushButton*>(f.Control(ctl::Buchen))->click();
        EXPECT_EQ(Records(theGlobal.m_dbBuchungen).size(), before);
        ASSERT_FALSE(ui.messages.empty());
        // The message is the one for a missing Soll account: date, text and amount are valid, and
        // the typed 4930 finds no account.
        EXPECT_EQ(ui.messages.back(), "Bitte w\xE4hlen Sie ein Soll-Konto aus!");

        // Back to 2007: 4930 is found again by its number.
        choose(2007);
        EXPECT_EQ(logic.soll.table, theGlobal.m_dbKonten07);
        EXPECT_EQ(logic.soll.SelectedId(), FindKontoByNummer("4930", &in2007));
        Stop();
    }
}

// "Aktuelle Auswahl im Kontenbaum" of both filter menus asks the main
// window's account tree for its selection; without a selection the whole
// chart stays, and without the main window the filter is not changed.
TEST_F(RoadTest, TreeFilterMenusTakeTheAccountTreeSelection)
{
    // Picks the tree filter from both menus with and without a selected folder, then the assets
    // entry, and at last asks the same prompts with no main window.
    ASSERT_NO_FATAL_FAILURE(MakeCompany("Baumfilter"));
    {
        ASSERT_NO_FATAL_FAILURE(Start("Baumfilter", 0));
        CMainFrame& frame = *program->frame;
        CBuchungsDialog& f = *program->form;
        BookingFormLogic& logic = *f.Logic();
        const int32_t bank = FindKontoId(1200);
        ASSERT_GE(bank, 0);
        zelvaro::CTreeListCtrl* tree = frame.TreePane()->Tree();
        const int32_t folder = tree->GetParentId(bank);
        ASSERT_GE(folder, 0);

        // The menu entry as the user picks it from the filter button.
        auto pick = [&](int button, int command) {
            auto* filterButton = qobject_cast<QToolButton*>(f.Control(button));
            ASSERT_NE(filterButton, nullptr);
            for (QAction* a : filterButton->menu()->actions())
                if (a->data().toInt() == command && a->isCheckable()) return a->trigger();
            FAIL() << "no menu entry " << command;
        };
        // Entries with a negative id are no accounts and are left out, so the sizes compared below
        // count real accounts.
        auto listed = [&](int box) {
            auto* combo = qobject_cast<QComboBox*>(f.Control(box));
            std::vector<int32_t> ids;
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemData(i).toInt() >= 0) ids.push_back(combo->itemData(i).toInt());
            return ids;
        };
        const size_t all = listed(ctl::Haben).size();
        // With one account or none, a filtered list could not be told from the full one.
        ASSERT_GT(all, 1u);

        // The Haben commands are the Soll commands plus 1. In root, -1 is replaced by the id of
        // the selected folder, while -2 is the value itself, expected when nothing is selected.
        struct Case {
            const char* what;
            int button, command;
            bool select;   // the folder selected in the tree, else nothing
            int32_t root;  // -1: the folder
        } cases[] = {
            {"Haben, folder selected", ctl::HabenFilter, filtercmd::Kontenbaum + 1, true, -1},
            {"Soll, folder selected", ctl::SollFilter, filtercmd::Kontenbaum, true, -1},
            {"Haben, nothing selected", ctl::HabenFilter, filtercmd::Kontenbaum + 1, false, -2},
            {"Soll, nothing selected", ctl::SollFilter, filtercmd::Kontenbaum, false, -2},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const bool soll = c.button == ctl::SollFilter;
            // Both the filter and the tree selection are cleared, so no case can pass on what the
            // one before left behind.
            pick(c.button, soll ? filtercmd::Kein : filtercmd::Kein + 1);
            tree->clearSelection();
            // The folder is selected before the menu entry is picked, because picking it is the
            // moment the tree is asked.
            if (c.select) tree->EnsureRecordVisible(folder);
            pick(c.button, c.command);
            EXPECT_EQ(soll ? logic.sollFilterType : logic.habenFilterType, c.command);
            EXPECT_EQ(soll ? logic.sollFilterRoot : logic.habenFilterRoot, c.root == -1 ? folder : c.root);
            const std::vector<int32_t> ids = listed(soll ? ctl::Soll : ctl::Haben);
            if (c.select) {
                EXPECT_LT(ids.size(), all);
                // A shorter list alone could be the wrong folder; the bank account shows that it
                // is the one it lies in.
                EXPECT_NE(std::find(ids.begin(), ids.end(), bank), ids.end());
            } else {
                EXPECT_EQ(ids.size(), all);
            }
        }

        // "Anlagen..." of either menu runs the main window's "Anlagen..."
        // once the menu action has ended (the register's end sets the form
        // up anew); no filter changes.
        int registers = 0;
        // Counts the calls instead of opening the asset register. It refers to a local variable
        // and is taken out again before the test ends.
        zelvaro::SetAssetRegisterRunner([&](QWidget*) { ++registers; });
        for (int button : {ctl::SollFilter, ctl::HabenFilter}) {
            SCOPED_TRACE(button);
            // Logic() is asked anew each time: the form can be set up again after the register,
            // and a reference taken earlier might then be stale.
            const int sollType = f.Logic()->sollFilterType, habenType = f.Logic()->habenFilterType;
            QAction* assets = nullptr;
            for (QAction* a : qobject_cast<QToolButton*>(f.Control(button))->menu()->actions())
                if (FromQ(a->text()) == "Anlagen...") assets = a;
            ASSERT_NE(assets, nullptr);
            const int before = registers;
            assets->trigger();
            // Right after the trigger nothing has run yet; the call waits in the event queue until
            // processEvents delivers it. Running it at once would rebuild the form, and the menu
            // with it, while its own action is still being handled.
            EXPECT_EQ(registers, before);
            QCoreApplication::processEvents();
            EXPECT_EQ(registers, before + 1);
            ASSERT_NE(f.Logic(), nullptr);
            EXPECT_EQ(f.Logic()->sollFilterType, sollType);
            EXPECT_EQ(f.Logic()->habenFilterType, habenType);
        }
        zelvaro::SetAssetRegisterRunner(nullptr);
        Stop();
    }

    // Without the main window there is no tree to ask.
    ASSERT_EQ(CMainFrame::Current(), nullptr);
    QtBookingPrompts standalone(profile, nullptr);
    // 7 is an arbitrary mark: on refusal the argument must keep its value, so the caller's filter
    // root is not overwritten.
    int32_t id = 7;
    EXPECT_FALSE(standalone.AccountTreeSelection(id));
    EXPECT_EQ(id, 7);
    standalone.OpenAssets();   // nothing to run it
    // The queued call is delivered while the test still runs, so trouble from the missing main
    // window shows up in this test and not in a later one.
    QCoreApplication::processEvents();
}

} // namespace
} // namespace zlvtest

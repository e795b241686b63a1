// The settings pages, the period dialogs, the account book's account range
// and the balance sheet's options on a company built by the test: their
// rules headless and their widgets offscreen.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <dlfcn.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "../data/local_day.h"
#include "../data/widget_company.h"
#include "platform/file_lookup.h"
#include "zelvaro/bookings/booking_form_logic.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/forms/reports/account_range_dialog.h"
#include "zelvaro/widgets/buttons.h"
#include "zelvaro/widgets/edits.h"
#include "zelvaro/shell/data_company.h"
#include "zelvaro/widgets/period_dialogs.h"
#include "zelvaro/widgets/qt_shell.h"
#include "zelvaro/shell/settings_dialogs.h"

namespace zlvtest {
namespace {

using zelvaro::FromQ;
using zelvaro::ToQ;
using namespace zelvaro;

// Checks dialogs and settings pages at two levels: rule objects are called directly, and real
// widgets are filled in and then accepted, rejected or left. State travels through the company
// opened in SetUp, its tables and the profile store, so several tests save with one object and
// read back with a second one built on the same slot or keys. A modal dialog blocks its caller, so
// its answer is queued on a timer before the dialog starts. The last two tests run whole commands
// and then inspect the files or records these leave behind.
[[maybe_unused]] ::testing::Environment* const environment =
    OffscreenApplication("zelvaro_shell_dialogs_test");

class DialogsTest : public WidgetCompanyTest {
protected:
    // A fatal failure while opening the company ends SetUp at once, and the test framework then
    // does not run the test body, so the bodies may rely on an open company.
    void SetUp() override
    {
        CompanyTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenMuster());
        // Period slots live in the profile under keys such as INIT_7, which would carry a choice
        // from one test into the next. Tests that expect a slot to start as "All" depend on this
        // removal, so a test using another slot number has to add it here.
        for (int slot : {7, 7000}) {
            zlv::ProfileStore profile;
            profile.deleteValue("DATESELECTION_Muster", "INIT_" + std::to_string(slot));
        }
    }
    // A journal booking on a date.
    void Booking(const char* date)
    {
        KORVAX_DB b = theGlobal.m_dbBuchungen;
        // The id of the new record ties the three SetData calls to it, so the record has to be
        // added first. The date goes in as text in column 1.
        const int32_t id = theKorvaxApi.AddRecord(b, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        theKorvaxApi.SetData(b, 1, date, id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(b, 13, "0", id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(b, 22, "-1", id, 0, nullptr, nullptr);
    }
    // Runs a modal dialog and answers it from a timer.
    template <typename D, typename F> int RunWith(D& dialog, F answer)
    {
        // The zero timer fires only once an event loop runs, which is inside exec, so it must be
        // queued before that blocking call. Capturing by reference holds because exec returns
        // before this frame ends. An answer that never closes the dialog would leave exec waiting
        // forever.
        QTimer::singleShot(0, &dialog, [&] { answer(dialog); });
        return dialog.exec();
    }
};

// ---------------------------------------------------------------- "Programm"

TEST_F(DialogsTest, ProgramPageCarryOverBitsAndLayout)
{
    // Row n of the list stands for bit n of the flags: rows 3 and 5 give 8 + 32 = 40, rows 0 and 4
    // give 1 + 16 = 17, and all seven rows give 127.
    struct Case {
        std::vector<int> ticked;   // list rows
        int flags;
    } cases[] = {{{3, 5}, 40}, {{}, 0}, {{0, 1, 2, 3, 4, 5, 6}, 127}, {{6}, 64}, {{0, 4}, 17}};
    for (const Case& c : cases) {
        std::vector<bool> ticks(7, false);
        for (int row : c.ticked) ticks[static_cast<size_t>(row)] = true;
        EXPECT_EQ(CarryOverFlags(ticks), c.flags);
    }
    // Double-entry bookkeeping: no account-number option, text required and greyed.
    for (bool euer : {true, false}) {
        CProgrammEinstellungen page;
        // Flags 5 is 1 + 4, so the list must come up with rows 0 and 2 ticked and row 3 clear.
        page.values.flags = 5;
        // The bookkeeping kind is asked through a callback, which is set before show so that the
        // layout can follow it.
        page.incomeSurplus = [euer] { return euer; };
        // A child widget reports itself visible only when its window is shown, so the visibility
        // check below needs this call even offscreen.
        page.show();
        EXPECT_EQ(page.AccountNumbersBox()->isVisible(), euer);
        EXPECT_EQ(page.TextRequiredBox()->isEnabled(), euer);
        EXPECT_EQ(page.TextRequiredBox()->isChecked(), !euer);
        ASSERT_EQ(page.CarryOverList()->count(), 7);
        EXPECT_EQ(page.CarryOverList()->item(0)->text(), QStringLiteral("Belegdatum"));
        EXPECT_EQ(page.CarryOverList()->item(2)->checkState(), Qt::Checked);
        EXPECT_EQ(page.CarryOverList()->item(3)->checkState(), Qt::Unchecked);
        // Rows 0 and 2 are cleared and 3 and 5 ticked, which turns 5 into 40. The new value
        // reaches the page's values only through OnKillActive, which reads the widgets back.
        page.CarryOverList()->item(0)->setCheckState(Qt::Unchecked);
        page.CarryOverList()->item(2)->setCheckState(Qt::Unchecked);
        page.CarryOverList()->item(3)->setCheckState(Qt::Checked);
        page.CarryOverList()->item(5)->setCheckState(Qt::Checked);
        page.OnKillActive();
        EXPECT_EQ(page.values.flags, 40);
        EXPECT_EQ(page.values.textRequired, !euer);
    }
    // The values reach the settings record and come back.
    ProgramSettings s;
    s.flags = 40;
    s.receiptRequired = true;
    CEinstellungen record;
    // The record holds text: the number 40 becomes "40" and a true option becomes "1". Reading the
    // flags back from the same record proves both directions agree.
    s.ToRecord(record);
    EXPECT_EQ(record[CEinstellungen::FLAGS], "40");
    EXPECT_EQ(record[CEinstellungen::BELEGNUMMERN_ERFORDERLICH], "1");
    EXPECT_EQ(ProgramSettings::FromRecord(record).flags, 40);
}

// ---------------------------------------------------------------- DATEV

TEST_F(DialogsTest, DatevRangeRefusals)
{
    // Each case changes one field of otherwise default settings and names the edit that must be
    // reported, with 0 for accepted. The pairs sit on the limits: 9999999 passes and 10000000 is
    // refused at 1003, and a name of nine characters passes where ten are refused at 1004.
    struct Case {
        void (*change)(DatevSettings&);
        int control;
    } cases[] = {
        {[](DatevSettings&) {}, 0},
        {[](DatevSettings& s) { s.beraterNummer = "0"; }, 1003},
        {[](DatevSettings& s) { s.beraterNummer = "10000000"; }, 1003},
        {[](DatevSettings& s) { s.beraterNummer = "9999999"; }, 0},
        {[](DatevSettings& s) { s.beraterNummer = ""; }, 1003},
        {[](DatevSettings& s) { s.beraterName = "Zehnzeich."; }, 1004},
        {[](DatevSettings& s) { s.beraterName = "Neunzeich"; }, 0},
        {[](DatevSettings& s) { s.mandantenNummer = "100000"; }, 1005},
        {[](DatevSettings& s) { s.kennzeichen = "XYZ"; }, 1006},
        {[](DatevSettings& s) { s.datentraeger = "1000"; }, 1007},
        {[](DatevSettings& s) { s.abrechnung = "1000000"; }, 1008},
        {[](DatevSettings& s) { s.abrechnung = "-1"; }, 1008},
    };
    for (const Case& c : cases) {
        // Fresh defaults for each case keep an earlier bad value from causing the refusal. The
        // first case, which changes nothing, proves that the defaults themselves pass.
        DatevSettings s;
        c.change(s);
        std::string message;
        int control = 0;
        EXPECT_EQ(CheckDatev(s, message, control), c.control == 0) << c.control;
        EXPECT_EQ(control, c.control);
    }
    // The page keeps itself open with the message and the edit focused.
    CDatevProperties page;
    // OnSetActive fills the edits from the page's values, so it has to run before an edit is read
    // or changed.
    page.OnSetActive();
    EXPECT_EQ(page.Edit(1004)->text(), QStringLiteral("Berater"));
    page.Edit(1003)->setText(QStringLiteral("0"));
    EXPECT_FALSE(page.OnKillActive());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back(), "Geben Sie eine ganze Zahl zwischen 1 und 9999999 ein.");
    page.Edit(1003)->setText(QStringLiteral("4711"));
    // Once the number is in range the same call succeeds and copies the edits into the page's
    // values. The two calls together show that a refusal does not block a later attempt.
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(page.values.beraterNummer, "4711");
}

TEST_F(DialogsTest, ExchangeSettingsStoreTwoEmptyValues)
{
    // Both values are stored first, so that an empty result at the end can only come from the
    // dialog overwriting them and not from fields that were never filled.
    WriteExchangeSettings({"stb@example.org", "K-123"});
    CDatenaustausch dialog;
    EXPECT_EQ(dialog.EmailEdit()->text(), QStringLiteral("stb@example.org"));
    dialog.EmailEdit()->clear();
    dialog.CustomerEdit()->clear();
    dialog.accept();
    EXPECT_EQ(Value(theGlobal.m_dbEinstellungen, CEinstellungen::STB_EMAIL, 0), "");
    EXPECT_EQ(Value(theGlobal.m_dbEinstellungen, CEinstellungen::STB_KDNR, 0), "");
}

// ---------------------------------------------------------------- period page

TEST_F(DialogsTest, PeriodSlotsStoredAndRestored)
{
    Booking("03.02.2006");
    // This booking is both the last one added and the one with the latest date. Its year, 2007, is
    // what the cases below fall back to when the base year is empty or not a number.
    Booking("20.11.2007");
    {
        PeriodPageRules rules(7, 0);
        EXPECT_EQ(rules.Activate().choice, PeriodChoice::All);   // never stored
        std::string message;
        ASSERT_TRUE(rules.Leave(rules.Activate(), message));
    }
    // A new object on the same slot sees the choice, so Leave has written it to the profile and
    // not just kept it in the first object.
    EXPECT_TRUE(PeriodPageRules(7, 0).selection.m_ShowAll);

    // The page state counts list positions from 0 while the stored selection counts from 1: month
    // position 2 is stored as 3 and quarter position 1 as 2. A part that the choice does not use
    // stays -1, but a month choice without a selected row becomes month 1. The year 1985 comes
    // back as 1990.
    struct Case {
        PeriodPageState state;
        int year, month, quarter;
        PeriodChoice shown;
    } cases[] = {
        {{PeriodChoice::Month, 2, -1, "1985", "", ""}, 1990, 3, -1, PeriodChoice::Month},
        {{PeriodChoice::Quarter, -1, 1, "2006", "", ""}, 2006, -1, 2, PeriodChoice::Quarter},
        {{PeriodChoice::Year, -1, -1, "", "", ""}, 2007, -1, -1, PeriodChoice::Year},   // last receipt's year
        {{PeriodChoice::Year, -1, -1, "abc", "", ""}, 2007, -1, -1, PeriodChoice::Year},
        {{PeriodChoice::Month, -1, -1, "2006", "", ""}, 2006, 1, -1, PeriodChoice::Month},
    };
    for (const Case& c : cases) {
        PeriodPageRules rules(7, 0);
        std::string message;
        ASSERT_TRUE(rules.Leave(c.state, message));
        // All cases share slot 7, each one overwriting the last. A second object is needed to
        // compare what was stored, since the first could still hold values of its own.
        PeriodPageRules again(7, 0);
        EXPECT_EQ(again.selection.m_Jahr, c.year);
        EXPECT_EQ(again.selection.m_Monat, c.month);
        EXPECT_EQ(again.selection.m_Quartal, c.quarter);
        const PeriodPageState shown = again.Activate();
        EXPECT_EQ(shown.choice, c.shown);
        // The page shows the year that was stored, not the text typed: "abc" comes back as "2007"
        // and "1985" as "1990".
        EXPECT_EQ(shown.baseYear, std::to_string(c.year));
    }
    // A free range, and its refusals (the slot keeps what it had).
    PeriodPageRules rules(7000, 2);
    std::string message;
    // Days and months may be typed without a leading zero. They come back padded, so "1.3.2007" is
    // shown as "01.03.2007".
    PeriodPageState range{PeriodChoice::Range, -1, -1, "", "1.3.2007", "31.3.2007"};
    ASSERT_TRUE(rules.Leave(range, message));
    PeriodPageRules stored(7000, 2);
    EXPECT_EQ(stored.Activate().choice, PeriodChoice::Range);
    EXPECT_EQ(stored.Activate().from, "01.03.2007");
    EXPECT_EQ(stored.selection.m_Ende, LocalDay(31, 3, 2007));
    // Three leaves must fail: an empty start, an empty end, and 31 February as the start. Empty
    // dates are refused with a message that says which end is wrong.
    EXPECT_FALSE(stored.Leave({PeriodChoice::Range, -1, -1, "", "", "31.3.2007"}, message));
    EXPECT_EQ(message, "Ung\xFCltiges Jahr von...!");
    EXPECT_FALSE(stored.Leave({PeriodChoice::Range, -1, -1, "", "1.3.2007", ""}, message));
    EXPECT_EQ(message, "Ung\xFCltiges Jahr bis...!");
    EXPECT_FALSE(stored.Leave({PeriodChoice::Range, -1, -1, "", "31.2.2007", "1.3.2007"}, message));
    // Reading through a new object shows that none of the failed leaves wrote to the slot, even
    // though the last two had one usable date.
    EXPECT_EQ(PeriodPageRules(7000, 2).Activate().from, "01.03.2007");
    // Repeated separators and blanks are taken as one.
    std::time_t t = 0;
    // Leading and trailing blanks, the doubled dot and the blank after a dot are all tolerated,
    // and the result is the start of 5 June 2007 as LocalDay gives it.
    EXPECT_TRUE(ParseRegionalDate(" 5..6. 2007 ", t));
    EXPECT_EQ(t, LocalDay(5, 6, 2007));
}

TEST_F(DialogsTest, PeriodSheetWidgets)
{
    Booking("03.02.2007");
    CDatumsbereichSheet sheet(7, 2);
    CDatumsAuswahlDialog* page = sheet.Page();
    EXPECT_TRUE(page->Radio(PeriodChoice::All)->isChecked());
    page->Radio(PeriodChoice::Range)->setChecked(true);
    page->From()->setText(QString());
    page->To()->setText(QStringLiteral("31.12.2007"));
    // A dialog that was never closed already reports Rejected, so the result alone cannot prove
    // the refusal. The message checked after it does.
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Rejected);   // still open
    EXPECT_EQ(ui.messages.back(), "Ung\xFCltiges Jahr von...!");
    // Switching to a quarter makes the empty start date irrelevant, so the same sheet can now be
    // accepted. Position 2 is the third quarter.
    page->Radio(PeriodChoice::Quarter)->setChecked(true);
    page->Quarters()->setCurrentIndex(2);
    page->BaseYear()->setText(QStringLiteral("2007"));
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // The second sheet is built on the same slot and so must open with the quarter choice and the
    // row the first one stored.
    CDatumsbereichSheet again(7, 2);
    EXPECT_TRUE(again.Page()->Radio(PeriodChoice::Quarter)->isChecked());
    EXPECT_EQ(again.Page()->Quarters()->currentIndex(), 2);
}

TEST_F(DialogsTest, DateDialogs)
{
    CDatumVonBisDlg range;
    range.from = "01.01.2007";
    range.to = "31.01.2007";
    const int result = RunWith(range, [](CDatumVonBisDlg& d) {
        d.ToEdit()->setText(QStringLiteral("28.02.2007"));
        d.reject();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(range.to, "28.02.2007");   // handed back whatever closed it

    // A day that does not exist is refused with a message and keeps the
    // dialog open; it is never made the month's last day.
    CDatumVonBisDlg wrong;
    wrong.from = "01.02.2026";
    wrong.to = "01.03.2026";
    // The messages are copied inside the answer, right after the refused accept, so that nothing
    // the later steps might report can be mistaken for the refusal.
    std::vector<std::string> shown;
    const int answered = RunWith(wrong, [&](CDatumVonBisDlg& d) {
        d.ToEdit()->setText(QStringLiteral("31.02.2026"));
        d.accept();
        shown = ui.messages;
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(FromQ(d.ToEdit()->text()), "31.02.2026");
        d.ToEdit()->setText(QStringLiteral("28.02.2026"));
        // The second accept is what ends exec. 2026 is not a leap year, so 28 February is the last
        // valid day and passes where the 31st was refused.
        d.accept();
    });
    EXPECT_EQ(answered, QDialog::Accepted);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Das Datum '31.02.2026' gibt es nicht.");
    EXPECT_EQ(wrong.to, "28.02.2026");

    // The period page's date fields keep such a day for the page to refuse.
    CDatumsbereichSheet sheet(7, 2);
    CDatumsAuswahlDialog* page = sheet.Page();
    page->Radio(PeriodChoice::Range)->setChecked(true);
    page->From()->setText(QStringLiteral("31.02.2026"));
    // Completing the field leaves the impossible date as it was typed, so the refusal falls to the
    // sheet's accept. It gives the same message as an empty start.
    page->From()->Complete();
    page->To()->setText(QStringLiteral("31.12.2026"));
    EXPECT_EQ(FromQ(page->From()->text()), "31.02.2026");
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(ui.messages.back(), "Ung\xFCltiges Jahr von...!");

    CBelegDatumDialog receipt;
    // The date is held as a time value, shown in the picker as a calendar date and turned back on
    // accept, so this also checks that no day is lost in either conversion.
    receipt.date = LocalDay(15, 3, 2007);
    RunWith(receipt, [](CBelegDatumDialog& d) {
        EXPECT_EQ(d.Picker()->date(), QDate(2007, 3, 15));
        d.Picker()->setDate(QDate(2007, 4, 1));
        d.accept();
    });
    EXPECT_EQ(receipt.date, LocalDay(1, 4, 2007));
    CDatumsEingabeDialog entry;
    EXPECT_EQ(entry.windowTitle(), QStringLiteral("Datumseingabe"));
}

// ---------------------------------------------------------------- account range, balance sheet

TEST_F(DialogsTest, AccountRangeDialogRoundTrip)
{
    zlv::ProfileStore profile;
    // The dialog stores its accounts and filters in the profile. Without these removals the
    // default filters checked below would be those of an earlier run.
    for (const char* key : {"NAME_VON", "NAME_BIS", "ALLE_KONTEN", "HABENFILTER_TYPE_Muster",
                            "SOLLFILTER_TYPE_Muster", "HABENFILTER_ROOT_Muster", "SOLLFILTER_ROOT_Muster"})
        profile.deleteValue("KONTENBUCH", key);
    zelvaro::bookings::BookingPrompts prompts;
    {
        CKontenauswahl dialog(profile, prompts);
        EXPECT_EQ(dialog.windowTitle(), ToQ("Bitte w\xE4hlen Sie ein Konto aus..."));
        EXPECT_TRUE(dialog.FilterButton(0)->IsChecked(5061));
        EXPECT_TRUE(dialog.FilterButton(1)->IsChecked(5060));
        dialog.Number(0)->setText(QStringLiteral("1200"));
        // Setting text from code does not emit textEdited in Qt, so the signal is sent by hand to
        // make the dialog look up account 1200. The activated signal further down is sent for the
        // same reason.
        emit dialog.Number(0)->textEdited(QStringLiteral("1200"));
        EXPECT_EQ(dialog.List(0)->currentText(), QStringLiteral("Bank"));
        dialog.OnFilter(5010);   // the to-list shows every account
        // The filter has to be switched before this search, as the position found is used as the
        // current row of the list in its present state.
        const int spenden = dialog.List(1)->findText(QStringLiteral("Spenden"));
        ASSERT_GE(spenden, 0);
        dialog.List(1)->setCurrentIndex(spenden);
        emit dialog.List(1)->activated(spenden);
        EXPECT_EQ(dialog.Number(1)->text(), QStringLiteral("4678"));
        dialog.AllBox()->setChecked(true);
        dialog.accept();
        EXPECT_EQ(dialog.FromNumber(), "1200");
        EXPECT_EQ(dialog.ToNumber(), "4678");
        EXPECT_TRUE(dialog.AllAccounts());
    }
    // The profile keeps account names rather than numbers, so the second dialog has to find 4678
    // again from the stored name "Spenden".
    EXPECT_EQ(profile.readString("KONTENBUCH", "NAME_VON", ""), "Bank");
    EXPECT_EQ(profile.readString("KONTENBUCH", "NAME_BIS", ""), "Spenden");
    EXPECT_EQ(profile.readInt("KONTENBUCH", "SOLLFILTER_TYPE_Muster", 0), 5010);
    CKontenauswahl again(profile, prompts);
    EXPECT_EQ(again.List(0)->currentText(), QStringLiteral("Bank"));
    EXPECT_EQ(again.Number(1)->text(), QStringLiteral("4678"));
    EXPECT_TRUE(again.AllBox()->isChecked());
    EXPECT_TRUE(again.FilterButton(1)->IsChecked(5010));
}

TEST_F(DialogsTest, BalanceSheetOptions)
{
    CBilanzOptionen dialog;
    // Both boxes start ticked, so clearing both shows that accept copies each one into its own
    // field.
    RunWith(dialog, [](CBilanzOptionen& d) {
        EXPECT_TRUE(d.BilanzBox()->isChecked());
        EXPECT_TRUE(d.GuvBox()->isChecked());
        d.BilanzBox()->setChecked(false);
        d.GuvBox()->setChecked(false);
        d.accept();
    });
    EXPECT_FALSE(dialog.bilanz);
    EXPECT_FALSE(dialog.guv);
}

} // namespace
} // namespace zlvtest

// ---------------------------------------------------------------- booking import and export

namespace zlvtest {
namespace {

// The merge library beside the engine, opened once more so the test can
// give it an unattended source; closed again with the test.
class MergeLibrary {
public:
    MergeLibrary()
    {
        // The library is looked for in the engine's folder: everything before the last slash of
        // the engine's path is kept and the new file name appended.
        const std::string& engine = theKorvaxApi.LibraryPath();
        const std::string path = engine.substr(0, engine.rfind('/')) + "/libodbc_merge.so";
        // Opening a library that is already loaded gives the same instance with its use count
        // raised, so a source set here also reaches code that loaded the same file.
        handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_)
            setSource_ = reinterpret_cast<void (*)(const char*)>(::dlsym(handle_, "ODBC_SetUnattendedSource"));
    }
    ~MergeLibrary()
    {
        // The source is cleared before the handle is closed because the function belongs to the
        // library. If other code still has the library loaded, a source left set would affect
        // later tests.
        if (setSource_) setSource_(nullptr);
        if (handle_) ::dlclose(handle_);
    }
    bool Ready() const { return setSource_ != nullptr; }
    // Call this only when Ready is true, as the pointer is used unchecked. An empty text passes
    // null, the same value the destructor uses to clear the source.
    void Unattended(const std::string& source) { setSource_(source.empty() ? nullptr : source.c_str()); }

private:
    void* handle_ = nullptr;
    void (*setSource_)(const char*) = nullptr;
};

// Runs an action; every modal window that comes up meanwhile is cancelled
// and its title kept.
template <typename F> std::vector<std::string> CancellingModals(F&& action)
{
    std::vector<std::string> titles;
    QTimer timer;
    // The timer ticks only while the action runs an event loop, as a modal dialog does. An action
    // that opens no dialog therefore returns an empty list.
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&titles] {
        // Modal windows that are not dialogs are passed over. A dialog that stayed open after
        // reject would be listed again at the next tick, so comparing with a list of one title
        // also checks that it closed.
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            titles.push_back(FromQ(modal->windowTitle()));
            modal->reject();
        }
    });
    timer.start();
    action();
    return titles;
}

// "Passwort und Kompression" runs the engine's dialog over the company: what
// is typed there protects and compresses every table at the next save; a
// cancel leaves the company as it was.
TEST_F(DialogsTest, PasswordAndCompressionProtectEveryTable)
{
    zlv::ProfileStore profile;
    DataCompanyServices companies(profile, data);
    auto answer = [](const char* password, bool compress, bool ok) {
        // Queued before the blocking command. The engine creates the dialog itself, so the test
        // reaches it as the active modal window and finds its fields by object name and its button
        // by caption.
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (const char* name : {"password", "confirmation"})
                dialog->findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QString::fromLatin1(password));
            dialog->findChild<QCheckBox*>(QStringLiteral("compress"))->setChecked(compress);
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == (ok ? QStringLiteral("OK") : QStringLiteral("Abbruch"))) button->click();
        });
    };
    // The cancelled run types the same values as the accepted one, so the empty password
    // afterwards shows that only OK takes them over.
    answer("Geheim-7", true, false);
    companies.ConfigurePassword(nullptr);
    EXPECT_EQ(theGlobal.m_Password, "");
    EXPECT_FALSE(theGlobal.m_Compression);

    answer("Geheim-7", true, true);
    companies.ConfigurePassword(nullptr);
    EXPECT_EQ(theGlobal.m_Password, "Geheim-7");
    EXPECT_TRUE(theGlobal.m_Compression);
    ASSERT_TRUE(companies.SaveAll().empty());

    // Every table the company writes is stored protected and compressed:
    // the company's name no longer stands in its settings in clear, and each
    // file opened again carries the password and the compression.
    const std::string folder = theGlobal.m_FirmenPath;
    theGlobal.CloseCompany();
    std::ifstream settingsFile(zlv::fileSystemName(folder + "Einstellungen.dbd"), std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(settingsFile)), std::istreambuf_iterator<char>());
    // A file that could not be read would give an empty text, in which the name is not found
    // either. This check keeps the search below from passing for that reason.
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("Muster"), std::string::npos);
    for (const CGlobal::TableSlot& slot : CGlobal::CloseOrder()) {
        const std::string file = slot.fileName;
        if (file == "skr-03.dbd" || file == "skr-04.dbd") continue;   // the read-only chart copies
        SCOPED_TRACE(file);
        // Each table is opened straight from disk with the new password, then asked for its own
        // password and compression, so the check does not rest on the program's global state.
        KORVAX_DB table = theKorvaxApi.OpenDB((folder + file).c_str(), "Geheim-7", 1, 0, nullptr, 1, 1, 0);
        ASSERT_NE(table, nullptr);
        char password[32] = {};
        int32_t compressed = 0;
        theKorvaxApi.KORVAX_GetPWDAndCompression(table, password, &compressed);
        EXPECT_STREQ(password, "Geheim-7");
        EXPECT_EQ(compressed, 1);
        theKorvaxApi.CloseDB(table);
    }
}

TEST_F(DialogsTest, BookingImportAndExportLetTheMergeLibraryChoose)
{
    MergeLibrary library;
    // Without the library or its function there is nothing to drive, so the test is skipped before
    // it touches the company.
    if (!library.Ready()) GTEST_SKIP() << "the merge library is not built";
    ASSERT_GE(ImportBuchung("02.01.2007", "Einlage", "500", "1000", "1200", false, false, true, -1, -1), 0);
    ASSERT_GE(ImportBuchung("03.01.2007", "Privat", "80", "1800", "1200", false, false, true, -1, -1), 0);
    zlv::ProfileStore profile;
    DataCompanyServices companies(profile, data);
    // Counts the bookings marked as batch. The two bookings above do not count, so the number
    // rises from 0 to 2 only through the import.
    auto batch = [] { return Records(theGlobal.m_dbBuchungen, "\\eval{IM_STAPEL|=|1}").size(); };

    // The commands name no file: the library's own dialogs ask, and a
    // cancel there ends the command without a message.
    ui.messages.clear();
    EXPECT_EQ(CancellingModals([&] { companies.ExportBookings(0); }), std::vector<std::string>{"Daten exportieren"});
    EXPECT_EQ(CancellingModals([&] { companies.ImportBookings(); }), std::vector<std::string>{"Daten importieren"});
    // The streamed text is evaluated only when the expectation fails, which is when the list has a
    // first element.
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_EQ(batch(), 0u);

    // What the library chooses (here its unattended source) is used.
    const std::string csv = data + "buchungen.csv", definition = data + "buchungen.imp";
    library.Unattended(zlv::engineName(csv));
    EXPECT_TRUE(CancellingModals([&] { companies.ExportBookings(0); }).empty());
    std::ifstream written(csv);
    std::string line;
    int lines = 0;
    while (std::getline(written, line)) ++lines;
    EXPECT_EQ(lines, 3);   // the names and both bookings
    // The temporary stream is closed at the end of this statement, so the definition is fully on
    // disk before the import reads it. The two account numbers are mapped to columns with a longer
    // name; the other fields keep theirs.
    std::ofstream(definition)
        << "[ODBC_IMPORT]\nDATASOURCE=" << zlv::engineName(csv)
        << "\nTXT_IMPORT_USE=1\nTXT_IMPORT_USECOLUMNS=0\nTXT_IMPORT_SEPTYPE=1\nTXT_IMPORT_STRING_DELIM=\"\n"
        << "[FIELDS]\nBELEGDATUM=BELEGDATUM\nBUCHUNGSDATUM=BUCHUNGSDATUM\nBELEGNUMMER=BELEGNUMMER\n"
        << "BUCHUNGSTEXT=BUCHUNGSTEXT\nSOLLKONTO_NUMMER=SOLLKONTO_NUMMER_SICHERUNG\n"
        << "HABENKONTO_NUMMER=HABENKONTO_NUMMER_SICHERUNG\nSTEUERSATZ_IN_PROZENT=STEUERSATZ_IN_PROZENT\n"
        << "STEUERSCHL\xDCSSEL=STEUERSCHL\xDCSSEL\nBRUTTO_BETRAG=BRUTTO_BETRAG\nSTORNO=STORNO\n";
    // The export was pointed at the data file itself, but the import is pointed at the definition,
    // which in turn names that file as its source.
    library.Unattended(zlv::engineName(definition));
    EXPECT_EQ(CancellingModals([&] { companies.ImportBookings(); }), std::vector<std::string>{});
    EXPECT_EQ(batch(), 2u);
}

} // namespace
} // namespace zlvtest

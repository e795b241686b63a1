// The master-data dialogs offscreen on a company made from small chart
// templates: each dialog's main path through its widgets.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "../../data/widget_company.h"
#include "zelvaro/forms/bookings/accounts_dialog.h"
#include "zelvaro/forms/bookings/booking_form_widget.h"
#include "zelvaro/forms/bookings/master_list_dialogs.h"
#include "zelvaro/forms/bookings/search_dialogs.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/widgets/buttons.h"
#include "zelvaro/widgets/data_list.h"
#include "zelvaro/widgets/tree_list.h"
#include "zelvaro/widgets/qt_shell.h"

namespace zlvtest {
namespace {

using namespace zelvaro::bookings;
using zelvaro::CDBBaseList;
using zelvaro::ToQ;

// Stands in for the user. Each text is recorded and each question is answered from a preset value
// at once, so a test can click through a dialog without waiting on a message box and then check
// what was said.
class Answers : public BookingPrompts {
public:
    void Message(const std::string& text) override { messages.push_back(text); }
    zlv::MessageAnswer Question(const std::string& text, zlv::MessageButtons) override
    {
        questions.push_back(text);
        return answer;
    }
    bool Hint(int) override { return true; }
    // Gives an empty string when nothing was reported, so a missing message shows up as a failed
    // comparison instead of reading back() of an empty vector.
    std::string Last() const { return messages.empty() ? std::string{} : messages.back(); }
    std::vector<std::string> messages, questions;
    zlv::MessageAnswer answer = zlv::MessageAnswer::Yes;
};

class MasterDialogsTest : public WidgetCompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // A fatal failure inside a helper only leaves that helper, so the macro is needed to stop
        // set-up here instead of carrying on with a company that did not open.
        ASSERT_NO_FATAL_FAILURE(OpenMuster());
        ShowYear(2007);
        // The shipped tables carry their list views; the test's tables get
        // them as the engine makes a missing one (every field).
        ClosingModals([] {
            // The two account tables get their view every time, while the tables in the next loop
            // are configured only if they exist and their view has no display fields yet.
            for (KORVAX_DB table : {theGlobal.m_dbKonten, theGlobal.m_dbKonten07})
                theKorvaxApi.ConfigView(table, nullptr, "Konten", CGlobal::kKontenSort, 0);
            // Only the first entry names std::pair; it fixes the element type for the braced
            // entries that follow.
            for (auto [table, view] : {std::pair{theGlobal.m_dbBuchungstexte, CGlobal::kBuchungstexteView},
                                       {theGlobal.m_dbBelegnummern, CGlobal::kBelegnummernView},
                                       {theGlobal.m_dbSteuersaetze, CGlobal::kSteuersaetzeView},
                                       {theGlobal.m_dbBuchungen, CGlobal::kBuchungenView},
                                       {theGlobal.m_dbKontenABC, CGlobal::kABCView}})
                if (table && theKorvaxApi.KORVAX_GetListDisplayFieldSize(table, view) <= 0)
                    theKorvaxApi.ConfigView(table, nullptr, "Liste", view, 0);
            return true;
        });
        // The dialogs keep their account filter in the profile. A value left by another test, such
        // as the 5011 that ReceiptNumbersDialog stores, could otherwise replace the default filter
        // the tests expect on opening.
        for (const char* section : {"BELEGNUMMERNDIALOG", "BUCHUNGSTEXTEDIALOG"})
            for (const char* part : {"STRING", "ROOT", "TYPE"})
                profile.deleteValue(section, std::string("HABENFILTER_") + part + "_Muster");
    }
    static int32_t Konto(const char* number) { return FindKontoByNummer(number); }
    // Writes one booking straight into the table, past the form. Accounts and rate go in as record
    // ids, not as numbers: a caller passes Konto("1200"), not 1200. The rate is -1 unless one is
    // given. Every booking is marked IM_STAPEL, which the search test relies on when it switches
    // its form to that mode.
    int32_t Booking(const char* text, int32_t soll, int32_t haben, int32_t rate = -1)
    {
        KORVAX_DB b = theGlobal.m_dbBuchungen;
        const int32_t id = theKorvaxApi.AddRecord(b, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        auto set = [&](int field, const std::string& v) { theKorvaxApi.SetData(b, field, v.c_str(), id, 0, nullptr, nullptr); };
        set(CBuchung::BELEGDATUM, "15.03.2007");
        set(CBuchung::BUCHUNGSTEXT, text);
        set(CBuchung::SOLLKONTO_NAME, std::to_string(soll));
        set(CBuchung::HABENKONTO_NAME, std::to_string(haben));
        set(CBuchung::STEUERSATZ_NAME, std::to_string(rate));
        set(CBuchung::BRUTTO_BETRAG, "10");
        set(CBuchung::IM_STAPEL, "1");
        set(CBuchung::SPLITBUCHUNGS_ID, "-1");
        return id;
    }
    int RowOf(CDBBaseList* list, int32_t id) { return list->FindRecordRow(id); }

    zlv::ProfileStore profile;
    Answers ask;
};

// Runs the dialog twice because the two exits differ: a rate added before reject must be gone
// again, while one added before accept must remain. Button 1002 adds a rate and 1001 deletes the
// selected one.
TEST_F(MasterDialogsTest, TaxRatesDialog)
{
    const size_t before = Records(theGlobal.m_dbSteuersaetze).size();
    {
        CSteuersaetzeDialog dialog(ask);
        EXPECT_EQ(dialog.windowTitle(), ToQ("Steuers\xE4tze verwalten"));
        EXPECT_EQ(dialog.List()->Model()->rowCount(), static_cast<int>(before));
        EXPECT_FALSE(dialog.Button(1001)->isEnabled());
        dialog.Button(1002)->click();
        EXPECT_EQ(dialog.List()->Model()->rowCount(), static_cast<int>(before) + 1);
        // No row is selected by the test first, so the click on 1002 itself has to leave the new
        // rate ready for deletion.
        EXPECT_TRUE(dialog.Button(1001)->isEnabled());   // the new rate is the user's
        // A built-in rate cannot be deleted.
        dialog.List()->selectRow(0);
        EXPECT_FALSE(dialog.Button(1001)->isEnabled());
        dialog.reject();
    }
    EXPECT_EQ(Records(theGlobal.m_dbSteuersaetze).size(), before);
    {
        CSteuersaetzeDialog dialog(ask);
        dialog.Button(1002)->click();
        // Takes the last id in table order as the rate just added.
        const int32_t used = Records(theGlobal.m_dbSteuersaetze).back();
        // The booking is written while the dialog is already open, so the dialog has to find the
        // use of the rate at the moment of deletion, not from a state gathered on opening.
        Booking("Ware", Konto("3400"), Konto("1200"), used);
        dialog.List()->selectRow(RowOf(dialog.List(), used));
        dialog.Button(1001)->click();
        EXPECT_EQ(ask.Last(), kAccountHasBookings);
        EXPECT_EQ(dialog.List()->Model()->rowCount(), static_cast<int>(before) + 1);
        dialog.accept();
    }
    EXPECT_EQ(Records(theGlobal.m_dbSteuersaetze).size(), before + 1);
}

TEST_F(MasterDialogsTest, ReceiptNumbersDialog)
{
    KORVAX_DB t = theGlobal.m_dbBelegnummern;
    // Starting from an empty table makes the row counts below absolute: one after the first add,
    // three in the second dialog.
    theKorvaxApi.EmptyData(t, 1);
    const std::string file = data + "bank.Belegnummern";
    {
        CBelegnummmerndialog dialog(ask, profile);
        EXPECT_TRUE(dialog.FilterButton()->IsChecked(5061));
        EXPECT_TRUE(dialog.List()->m_ChoiceCache);
        EXPECT_EQ(dialog.List()->m_ChoiceIds.size(), 2u);   // Kasse and Bank
        dialog.Button(1002)->click();
        ASSERT_EQ(dialog.List()->Model()->rowCount(), 1);
        const int32_t id = dialog.List()->Model()->IdAt(0);
        theKorvaxApi.SetData(t, 1, "BK", id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(t, 5, std::to_string(Konto("1200")).c_str(), id, 0, nullptr, nullptr);
        // The values above went directly into the table, so the cell change is raised by hand.
        // Field 5 holds the account's id, and afterwards field 6 must show its number, 1200.
        dialog.List()->onCellChanged(id, 5, dialog.List());
        EXPECT_EQ(Value(t, 6, id), "1200");
        // Replaces the file selection for both export and import. The flag is ignored because both
        // directions use the same file here.
        dialog.chooseFile = [&](bool) { return file; };
        dialog.Button(1004)->click();                        // export
        dialog.OnFilter(5011);
        EXPECT_TRUE(dialog.FilterButton()->IsChecked(5011));
        EXPECT_FALSE(dialog.List()->m_ChoiceCache);
        dialog.accept();
    }
    // The default of 0 makes a filter that was never stored fail the check.
    EXPECT_EQ(profile.readInt("BELEGNUMMERNDIALOG", "HABENFILTER_TYPE_Muster", 0), 5011);
    {
        CBelegnummmerndialog dialog(ask, profile);
        dialog.Button(1002)->click();
        dialog.Button(1002)->click();
        // One record kept by the accept above plus two new ones gives three; the exported file
        // holds only the first, so the import brings the count back to one.
        EXPECT_EQ(dialog.List()->Model()->rowCount(), 3);
        dialog.chooseFile = [&](bool) { return file; };
        dialog.Button(1005)->click();                        // import replaces the content
        EXPECT_EQ(dialog.List()->Model()->rowCount(), 1);
        // A file of another table must be refused before the current content is dropped, so the
        // row count stays at one.
        dialog.chooseFile = [&](bool) { return data + "Muster/Steuersaetze.dbd"; };
        dialog.Button(1005)->click();
        EXPECT_EQ(ask.Last(), kInvalidFormat);
        EXPECT_EQ(dialog.List()->Model()->rowCount(), 1);
        dialog.reject();
    }
}

TEST_F(MasterDialogsTest, BookingTextsDialogWithPreset)
{
    theKorvaxApi.EmptyData(theGlobal.m_dbBuchungstexte, 1);
    // The preset text makes the constructor itself add a record and select it, filled with the
    // text and the year set by ShowYear. As it is made on opening, reject has to remove it too.
    CBuchungstexteDialog dialog(ask, profile, "Reisekosten");
    EXPECT_EQ(dialog.List()->Model()->rowCount(), 1);
    int32_t selected = -1;
    ASSERT_TRUE(dialog.List()->GetSelectedRecord(selected));
    EXPECT_EQ(Value(theGlobal.m_dbBuchungstexte, 1, selected), "Reisekosten");
    EXPECT_EQ(Value(theGlobal.m_dbBuchungstexte, 8, selected), "2007");
    EXPECT_TRUE(dialog.FilterButton()->IsChecked(5011));
    // Filter 5011 offers every account, so the choice list is as long as the account table.
    EXPECT_EQ(dialog.List()->m_ChoiceIds.size(), Records(theGlobal.GetKontenDB()).size());
    dialog.OnFilter(5031);   // Einnahmen
    // This refers to the dialog's own vector, not a copy, so another OnFilter call would change
    // what the checks below read.
    const std::vector<int32_t>& income = dialog.List()->m_ChoiceIds;
    EXPECT_NE(std::find(income.begin(), income.end(), Konto("8400")), income.end());
    EXPECT_EQ(std::find(income.begin(), income.end(), Konto("1200")), income.end());
    EXPECT_TRUE(dialog.FilterButton()->IsChecked(5031));
    EXPECT_FALSE(dialog.FilterButton()->IsChecked(5011));
    dialog.reject();
    EXPECT_TRUE(Records(theGlobal.m_dbBuchungstexte).empty());
}

TEST_F(MasterDialogsTest, AccountsDialog)
{
    {
        CKontenDialog dialog(ask);
        const int32_t finanz = GetKontoKategorie("1200");
        dialog.Tree()->EnsureRecordVisible(finanz);
        // The selection handler is called directly with the folder's id; the account list then
        // shows the two accounts of that folder.
        dialog.OnTreeSelection(finanz);
        EXPECT_FALSE(dialog.Button(1008)->isEnabled());   // built in
        EXPECT_TRUE(dialog.Check(1034)->isEnabled());
        EXPECT_EQ(dialog.List()->Model()->rowCount(), 2);
        // A new account in that folder.
        dialog.runAccountDialog = [](CNewAccountDialog& d) {
            d.values = {"Bank 2", "1210", "1", "2"};
            return true;
        };
        dialog.OnNeuesKonto();
        EXPECT_EQ(dialog.List()->Model()->rowCount(), 3);
        const int32_t added = Konto("1210");
        ASSERT_GE(added, 0);
        // The values name no folder, so the new account has to land in the one selected in the
        // tree.
        EXPECT_EQ(GetKontoKategorie("1210"), finanz);
        dialog.List()->selectRow(RowOf(dialog.List(), added));
        EXPECT_TRUE(dialog.Button(1011)->isEnabled());
        dialog.OnKontoEinfuegen();
        dialog.List()->selectRow(RowOf(dialog.List(), Konto("1000")));
        dialog.OnKontoEinfuegen();
        EXPECT_EQ(dialog.UserChart()->count(), 2);
        EXPECT_EQ(dialog.UserChart()->itemText(0), QStringLiteral("Bank 2"));
        dialog.accept();
    }
    // Reads the settings back from their table, so the check sees what accept stored. The numbers
    // keep the order of insertion: 1210 first, then 1000.
    theGlobal.m_Einstellungen.Read(theGlobal.m_dbEinstellungen);
    EXPECT_EQ(theGlobal.m_Einstellungen[CEinstellungen::BENUTZERFILTER], "1210,1000");
    {
        // "Abbrechen" drops what was made.
        CKontenDialog dialog(ask);
        dialog.runCategoryDialog = [](CNewCategoryDialog& d) {
            d.NameEdit()->setText(QStringLiteral("Eigene"));
            return true;
        };
        dialog.OnNeueKategorie();
        // The category is already in the table while the dialog is open, which is why reject has
        // to take it out again.
        EXPECT_GE(FindKategorie("Eigene"), 0);
        dialog.reject();
    }
    EXPECT_LT(FindKategorie("Eigene"), 0);
    // Rejecting undoes only this dialog's own changes; the account accepted in the earlier one
    // stays.
    EXPECT_GE(Konto("1210"), 0);
    // Create-on-open proposes 1210's folder, type and rate for 1211.
    CKontenDialog dialog(ask);
    dialog.presetNumber = "1211";
    dialog.presetName = "Bank 3";
    AccountValues shown;
    dialog.runAccountDialog = [&](CNewAccountDialog& d) {
        shown = d.values;
        return true;
    };
    // Queued before exec so that it fires inside the dialog's event loop. Without it exec would
    // wait for a user and the test would hang.
    QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
    dialog.exec();
    EXPECT_EQ(shown.number, "1211");
    // This is the type given to 1210 above, carried over as the proposal for its neighbour 1211.
    EXPECT_EQ(shown.typeId, "2");
}

TEST_F(MasterDialogsTest, AccountDialogChecks)
{
    CNewAccountDialog dialog(ask, true, nullptr);
    // The checks run from inside exec, since isVisible means something only while the dialog is
    // shown. The first accept uses the taken number 1200 and must leave the dialog open; the
    // second, with 4711, must close it, or exec would not return.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Neues Konto erzeugen"));
        EXPECT_EQ(dialog.TaxBox()->currentIndex(), 2);
        dialog.NumberEdit()->setText(QStringLiteral("1200"));
        dialog.NameEdit()->setText(QStringLiteral("Neu"));
        dialog.accept();
        EXPECT_EQ(ask.Last(), "Die Kontonummer wurde bereits vergeben!");
        EXPECT_TRUE(dialog.isVisible());
        dialog.NumberEdit()->setText(QStringLiteral("4711"));
        dialog.accept();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.values.number, "4711");
}

TEST_F(MasterDialogsTest, SearchDialogStepsThroughTheFormsList)
{
    for (const char* text : {"Miete Januar", "Strom", "Miete Februar"}) Booking(text, Konto("3400"), Konto("1200"));
    // These search settings live outside any single dialog, so they are reset to keep the result
    // independent of earlier searches.
    SearchLogic::Remembered().clear();
    SearchLogic::OpenedBefore() = false;
    CBuchungsDialog form(FormLayout::Expert, profile, nullptr, nullptr, &ask);
    form.UpdateStapelModus(true);
    ASSERT_EQ(form.List()->Model()->rowCount(), 3);
    {
        CSuchDialog search(ask, form);
        EXPECT_EQ(CSuchDialog::Current(), &search);
        EXPECT_FALSE(search.SearchButton()->isEnabled());
        // The lower-case word must match "Miete Januar" and "Miete Februar" but not "Strom", which
        // takes the list from three rows to two.
        search.Word()->setText(QStringLiteral("miete"));
        EXPECT_TRUE(search.SearchButton()->isEnabled());
        search.SearchButton()->click();
        EXPECT_EQ(form.List()->Model()->rowCount(), 2);
        EXPECT_TRUE(form.List()->selectionModel()->isRowSelected(0, {}));
        EXPECT_TRUE(search.NextButton()->isEnabled());
        search.NextButton()->click();
        EXPECT_TRUE(form.List()->selectionModel()->isRowSelected(1, {}));
        // The second hit is the last one, so there is nothing further to step to.
        EXPECT_FALSE(search.NextButton()->isEnabled());
        search.reject();
    }
    EXPECT_EQ(CSuchDialog::Current(), nullptr);
    // Closing the search must lift its filter. The form is declared outside the block so that it
    // outlives the search dialog and can be checked here.
    EXPECT_EQ(form.List()->Model()->rowCount(), 3);
}

TEST_F(MasterDialogsTest, KontierungsAbcGoesToTheForm)
{
    KORVAX_DB abc = theGlobal.m_dbKontenABC;
    ASSERT_NE(abc, nullptr);
    AddAbcFields(abc);
    ASSERT_GE(theKorvaxApi.GetFieldSize(abc), 4);
    const int32_t bank = theKorvaxApi.AddRecord(abc, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    // Field 2 holds the account number as text; picking the record has to turn it into the
    // account's id on the form.
    theKorvaxApi.SetData(abc, 2, "1200", bank, 0, nullptr, nullptr);
    CBuchungsDialog form(FormLayout::Simple, profile, nullptr, nullptr, &ask);
    auto* box = qobject_cast<QCheckBox*>(form.Control(ctl::KontierungsABC));
    ASSERT_NE(box, nullptr);
    // The index opens without blocking, so the test goes on and reaches it through Current().
    box->click();
    CABCKontenDialog* index = CABCKontenDialog::Current();
    ASSERT_NE(index, nullptr);
    index->OnPick(bank);
    EXPECT_EQ(form.Logic()->soll.SelectedId(), Konto("1200"));
    index->close();
    // Lets work queued by closing run before the checks. The index pointer is not used after this,
    // as the dialog may be gone.
    QApplication::processEvents();
    EXPECT_EQ(CABCKontenDialog::Current(), nullptr);
    EXPECT_FALSE(box->isChecked());
}

TEST_F(MasterDialogsTest, ReceiptWizardAddsRangesWhateverClosesIt)
{
    theKorvaxApi.EmptyData(theGlobal.m_dbBelegnummern, 1);
    {
        CBelgenummernWizard wizard;
        wizard.Kuerzel(0)->setText(QStringLiteral("PB"));
        wizard.Bezeichnung(0)->setText(QStringLiteral("Postbank"));
        wizard.accept();
    }
    // Only the first row was filled in, yet two ranges are expected, because the wizard adds one
    // for Kasse as well.
    EXPECT_EQ(Records(theGlobal.m_dbBelegnummern).size(), 2u);   // PB and Kasse
    EXPECT_GE(Konto("1100"), 0);
}

} // namespace
} // namespace zlvtest

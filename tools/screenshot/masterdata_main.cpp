// screenshot_masterdata [folder]
//
// The master-data dialogs, the settings pages and the date dialogs over a
// real company: a new SKR03 company made from the shipped templates beside
// the program in a temporary data folder, with a few bookings, ranges and
// booking texts; each dialog is drawn offscreen into a PNG
// (default: <build>/screenshots/masterdata-<name>.png).

#include "platform/cp1252_literal.h"
#include "platform/profile_store.h"
#include "platform/regional.h"
#include "zelvaro/forms/bookings/accounts_dialog.h"
#include "zelvaro/forms/bookings/booking_form_widget.h"
#include "zelvaro/forms/bookings/master_list_dialogs.h"
#include "zelvaro/forms/bookings/search_dialogs.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/forms/reports/account_range_dialog.h"
#include "zelvaro/widgets/data_list.h"
#include "zelvaro/widgets/tree_list.h"
#include "zelvaro/widgets/period_dialogs.h"
#include "zelvaro/widgets/qt_shell.h"
#include "zelvaro/shell/settings_dialogs.h"
#include "shot_bookings.h"
#include "shot_company.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace zelvaro;
using namespace zelvaro::bookings;

// Stands in for a user: questions get Yes, hints get true and messages go to stderr, so no call
// through this interface waits for a click.
class QuietPrompts : public BookingPrompts {
public:
    void Message(const std::string& text) override { std::fprintf(stderr, "dialog: %s\n", text.c_str()); }
    zlv::MessageAnswer Question(const std::string&, zlv::MessageButtons) override { return zlv::MessageAnswer::Yes; }
    bool Hint(int) override { return true; }
};

std::string folder;
// Goes false at the first picture that can't be written and stays so; main turns it into the exit
// code.
bool ok = true;

// Shows the widget, draws it into <folder>/masterdata-<name>.png and hides it again. The widget
// stays alive, so the caller still has to reject or destroy it. folder must be set before the
// first call.
void Save(QWidget& widget, const char* name)
{
    widget.show();
    QApplication::processEvents();
    // The second round gives events posted during the first, such as a repaint after a layout,
    // another chance to run before the grab.
    QApplication::processEvents();
    const std::string path = folder + "/masterdata-" + name + ".png";
    const bool saved = widget.grab().save(QString::fromStdString(path));
    std::printf("%s %s\n", saved ? "wrote" : "could not write", path.c_str());
    // A failed picture doesn't stop the run, and a later success can't turn ok back to true.
    ok = saved && ok;
    widget.hide();
}

// A dialog whose exec() fills it: drawn while it runs, then closed.
void SaveRunning(QDialog& dialog, const char* name)
{
    // Must be queued before exec(), which blocks: the zero timer fires once the dialog's own event
    // loop runs, so after exec() has filled the fields. Without the reject() the dialog would have
    // no cancel result.
    QTimer::singleShot(0, &dialog, [&dialog, name] {
        Save(dialog, name);
        dialog.reject();
    });
    dialog.exec();
}

// Writes one field of record id as text; numbers are turned into text by the caller.
void Set(KORVAX_DB t, int field, int32_t id, const std::string& value)
{
    theKorvaxApi.SetData(t, field, value.c_str(), id, 0, nullptr, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps a platform already set in the environment. It has to come before
    // QApplication, whose constructor loads the platform plugin.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    // Stands after the QApplication constructor because that one takes over the environment's
    // locale on Unix, which may bring a decimal comma.
    zlv::keepCNumberForm();
    folder = argc > 1 ? argv[1] : ZLV_SCREENSHOT_DIR;
    ::mkdir(folder.c_str(), 0755);
    // Declared first so that it is destroyed last: its destructor deletes the folder that the
    // company and the profile live in.
    ShotHome home;
    if (!home.Ready() || !OpenNewShotCompany()) return 1;
    // Built after ShotHome has redirected the XDG folders, so the default store belongs to the
    // temporary home.
    zlv::ProfileStore profile;
    theGlobal.m_Buchungszeitraum.m_Jahr = 2007;
    theGlobal.m_Buchungszeitraum.m_ShowAll = false;
    // Works from the year and m_ShowAll, so both are set first. The bookings below all lie in
    // 2007.
    theGlobal.m_Buchungszeitraum.ComputeRange();
    QuietPrompts prompts;

    // Data: bank connections, booking texts, bookings, a user tax rate.
    theKorvaxApi.EmptyData(theGlobal.m_dbBelegnummern, 1);
    CreateReceiptRanges({{"SPK", "Sparkasse Musterstadt"}, {"PB", "Postbank Köln"_cp1252}}, true);
    KORVAX_DB texts = theGlobal.m_dbBuchungstexte;
    // The first entry names std::tuple so that the element type can be deduced; the braced ones
    // after it convert to that type.
    for (const auto& [text, soll, haben] : {std::tuple{"Miete", "4210", "1200"}, {"Porto", "4910", "1000"},
                                            {"Telefon", "4920", "1200"}, {"Wareneinkauf", "3400", "1200"}}) {
        const int32_t id = theKorvaxApi.AddRecord(texts, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        Set(texts, 1, id, text);
        // Each account is stored twice, by looked-up id and by number. For "Miete" fields 2 and 3
        // get the ids of 4210 and 1200, while field 7 gets "4210" and field 6 "1200": the second
        // pair runs in the opposite order.
        Set(texts, 2, id, std::to_string(FindKontoByNummer(soll)));
        Set(texts, 3, id, std::to_string(FindKontoByNummer(haben)));
        Set(texts, 7, id, soll);
        Set(texts, 6, id, haben);
        Set(texts, 8, id, "2007");
    }
    {
        TaxRatesLogic rates(prompts);
        const int32_t id = rates.New();
        Set(theGlobal.m_dbSteuersaetze, 1, id, "USt. 10,7%");
        Set(theGlobal.m_dbSteuersaetze, 2, id, "Land- und Forstwirtschaft");
        // The rate is stored with a decimal point, unlike the comma in the name shown to the user.
        Set(theGlobal.m_dbSteuersaetze, 3, id, "10.7");
    }
    {
        CBuchungsDialog form(FormLayout::Expert, profile, nullptr, nullptr, &prompts);
        BookingFormLogic& l = *form.Logic();
        // Dates and amounts are in the German form a user would type. Three of the four texts
        // contain "Miete", the word searched for below, so the search has something to leave out.
        PostShotBookings(l, {
            {"02.01.2007", "Miete Januar", "800,00", "4210", "1200"},
            {"05.01.2007", "Porto", "55,00", "4910", "1000"},
            {"02.02.2007", "Miete Februar", "800,00", "4210", "1200"},
            {"02.03.2007", "Miete März"_cp1252, "800,00", "4210", "1200"},
        });
        form.resize(1000, 620);
        form.show();
        CSuchDialog search(prompts, form);
        search.Word()->setText(QStringLiteral("Miete"));
        search.OnSuchen();
        Save(search, "suchen");
        form.hide();
    }

    {
        CKontenDialog dialog(prompts);
        const int32_t finanz = GetKontoKategorie("1200");
        dialog.Tree()->EnsureRecordVisible(finanz);
        dialog.OnTreeSelection(finanz);
        // The row is selected first because OnKontoEinfuegen takes no row argument. rowCount() is
        // read again on each pass, so the loop follows a list that changes its length.
        for (int row = 0; row < dialog.List()->Model()->rowCount(); ++row) {
            dialog.List()->selectRow(row);
            dialog.OnKontoEinfuegen();
        }
        Save(dialog, "konten");
        dialog.reject();
    }
    {
        CNewAccountDialog account(prompts, true, nullptr);
        // Set before exec(), which carries the values into the fields; hence SaveRunning. The
        // category dialog below is filled through its edit field and can be drawn without exec().
        account.values = {"Bank 2", "1210", "", ""};
        SaveRunning(account, "neues-konto");
        CNewCategoryDialog category;
        category.NameEdit()->setText(QStringLiteral("Eigene Konten"));
        Save(category, "neue-kategorie");
    }
    {
        CSteuersaetzeDialog dialog(prompts);
        Save(dialog, "steuersaetze");
        dialog.reject();
    }
    {
        CBelegnummmerndialog dialog(prompts, profile);
        Save(dialog, "belegnummern");
        dialog.reject();
    }
    {
        CBuchungstexteDialog dialog(prompts, profile);
        Save(dialog, "buchungstexte");
        dialog.reject();
    }
    {
        CBelgenummernWizard wizard;
        wizard.Kuerzel(0)->setText(QStringLiteral("SPK"));
        wizard.Bezeichnung(0)->setText(QStringLiteral("Sparkasse Musterstadt"));
        Save(wizard, "wizard");
    }
    // Without an open index table this picture is left out, and the exit code isn't affected.
    if (theGlobal.m_dbKontenABC) {
        CABCKontenDialog index(prompts);
        Save(index, "abc");
    }
    {
        CProgrammEinstellungen page;
        page.values.flags = 40;
        // Answers true for the picture, although the company itself was made with "0" for
        // UEBERSCHUSSRECHNUNG.
        page.incomeSurplus = [] { return true; };
        page.resize(420, 360);
        Save(page, "programm");
        CDatevProperties datev;
        // Called by hand, since the page is drawn alone and no sheet around it activates it.
        datev.OnSetActive();
        datev.resize(420, 300);
        Save(datev, "datev");
        CDatenaustausch exchange;
        Save(exchange, "datenaustausch");
    }
    {
        CDatumsbereichSheet sheet(7, 2);
        Save(sheet, "datumsbereich");
        CDatumVonBisDlg range;
        range.from = "01.01.2007";
        range.to = "31.03.2007";
        SaveRunning(range, "von-bis");
        CDatumsEingabeDialog entry;
        SaveRunning(entry, "datumseingabe");
        CBelegDatumDialog receipt;
        SaveRunning(receipt, "belegdatum");
    }
    {
        CKontenauswahl range(profile, prompts);
        range.Number(0)->setText(QStringLiteral("1000"));
        // setText() doesn't emit textEdited, which Qt sends for user edits alone, so the signal is
        // raised here to run whatever reacts to typing.
        emit range.Number(0)->textEdited(QStringLiteral("1000"));
        range.Number(1)->setText(QStringLiteral("1200"));
        emit range.Number(1)->textEdited(QStringLiteral("1200"));
        Save(range, "kontenauswahl");
        CBilanzOptionen options;
        SaveRunning(options, "bilanzoptionen");
    }
    // The company is closed while the library is still loaded, and both steps come before ShotHome
    // deletes the files.
    theGlobal.CloseCompany();
    theKorvaxApi.Unload();
    return ok ? 0 : 1;
}

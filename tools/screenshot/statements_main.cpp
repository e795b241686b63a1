// screenshot_statements [folder]
//
// The two bank statement dialogs over a real company: a new SKR03 company is
// made from the shipped templates, a "Sparkasse" statement file is written,
// read and shown in "Kontoauszüge buchen" (statements-dialog.png, the bank
// account under its receipt series' short name); it is
// posted, and one of its open entries is loaded into the simple booking form
// with "Automatisch buchen" beside it (statements-assistant.png).

#include "platform/cp1252_literal.h"
#include "platform/profile_store.h"
#include "platform/regional.h"
#include "zelvaro/forms/bookings/booking_form_widget.h"
#include "zelvaro/forms/bookings/search_dialogs.h"
#include "zelvaro/forms/statements/statement_dialogs.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"
#include "shot_company.h"

#include <QApplication>
#include <QCheckBox>
#include <QPixmap>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace zelvaro::bookings;
using namespace zelvaro::statements;

// Answers the booking and the statement dialogs without a user, so no box waits for a click. One
// object serves both, because its address converts to either base class. Messages and yes/no
// questions go to standard error, where they show which way a run went.
class QuietPrompts : public BookingPrompts, public StatementPrompts {
public:
    void Message(const std::string& text) override { std::fprintf(stderr, "dialog: %s\n", text.c_str()); }
    // Answered with Yes and not printed, unlike AskYesNo below, which prints its text and
    // declines.
    zlv::MessageAnswer Question(const std::string&, zlv::MessageButtons) override { return zlv::MessageAnswer::Yes; }
    bool Hint(int) override { return true; }
    bool AskYesNo(const std::string& text) override
    {
        std::fprintf(stderr, "question: %s\n", text.c_str());
        return false;
    }
};

// Shows the widget and lets the event queue run before the picture is taken, so pending layout and
// paint events are done by then. The name "abc" in the folder "out" gives out/statements-abc.png.
// False when the file could not be written; the widget stays shown either way.
bool Save(QWidget& widget, const std::string& folder, const char* name)
{
    widget.show();
    QApplication::processEvents();
    const std::string path = folder + "/statements-" + name + ".png";
    const bool ok = widget.grab().save(QString::fromStdString(path));
    std::printf("%s %s\n", ok ? "wrote" : "could not write", path.c_str());
    return ok;
}

// Two title lines and a heading line, then bookings of 16 fields parted by semicolons, with a dot
// for thousands and a comma for decimals (2.380,00). Unused purpose fields stay as empty fields,
// or the value date would slide into another column. The suffix on the last piece applies to the
// whole joined literal.
const char* const kStatement =
    "Umsatzanzeige Girokonto 12345678 Sparkasse Musterstadt\n"
    "Zeitraum 01.01.2007 - 31.01.2007\n"
    "Buchungsdatum;Empfängername1;Empfängername2;Betrag;Verwendungszweck 1;Verwendungszweck 2;"
    "Verwendungszweck 3;Verwendungszweck 4;Verwendungszweck 5;Verwendungszweck 6;Verwendungszweck 7;Valuta;"
    "Währung;Primanota;BLZ Empfänger;Kontonummer Empfänger\n"
    "02.01.2007;Immobilien Müller;GmbH;-800,00;Miete Januar;Büro Hauptstr. 5;;;;;;02.01.2007;EUR;1;50010060;4711\n"
    "03.01.2007;Telekom Deutschland;;-59,50;Rechnung 12/2006;Kd-Nr 0815;;;;;;03.01.2007;EUR;1;50010060;1234\n"
    "05.01.2007;Schmidt & Partner;;2.380,00;RE 2007-001;Beratung Dezember;;;;;;05.01.2007;EUR;1;37040044;9876\n"
    "08.01.2007;Großhandel Nord;;-1.190,00;Wareneinkauf;Lieferung 17;;;;;;08.01.2007;EUR;1;20050550;5555\n"
    "10.01.2007;Stadtwerke;;-120,00;Strom Abschlag;;;;;;;10.01.2007;EUR;1;50010060;7777\n"
    "12.01.2007;Meier GmbH;;595,00;RE 2007-002;;;;;;;12.01.2007;EUR;1;37040044;8888\n"
    "15.01.2007;Deutsche Post;;-55,00;Porto;Briefmarken;;;;;;15.01.2007;EUR;1;50010060;2222\n"
    "31.01.2007;Sparkasse;;-12,50;Kontoführung;;;;;;;31.01.2007;EUR;1;50010060;0\n"
    "Endsaldo;;;1.738,50;;;;;;;;;;;;\n"_cp1252;

} // namespace

int main(int argc, char** argv)
{
    // The 0 keeps a platform already set in the environment. Qt reads the variable while the
    // application object is built, so it has to be set before that.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    // Comes after the application object, since Qt's constructor on Unix takes the process locale
    // from the environment.
    zlv::keepCNumberForm();
    // The mkdir below makes just the last level of this path and its result is ignored: an
    // existing folder is fine, and one that could not be made shows up as "could not write".
    const std::string folder = argc > 1 ? argv[1] : ZLV_SCREENSHOT_DIR;
    ::mkdir(folder.c_str(), 0755);
    ShotHome home;
    // Ready is asked first, so no company is made without the temporary home. On this early return
    // the destructor of home still restores the environment.
    if (!home.Ready() || !OpenNewShotCompany()) return 1;
    zlv::ProfileStore profile;
    // The statement's lines are dated January 2007, so the booking period has to be that year.
    theGlobal.m_Buchungszeitraum.m_Jahr = 2007;
    theGlobal.m_Buchungszeitraum.m_ShowAll = false;
    theGlobal.m_Buchungszeitraum.ComputeRange();

    // Rules of earlier runs: the rent and the post find their accounts.
    CKontoFinder& finder = TheKontoFinder();
    // Each rule line ends in the words it goes by, with their account in second place: "Miete"
    // goes with 4210, "Porto" and "Briefmarken" with 4910. The Telekom line holds none of these
    // words.
    finder.LoadRegeln("4;1200;\n4|4210|0|5|Miete\n4|4910|0|5|Porto;Briefmarken\n4|8400|1|5|RE 2007\n");
    const int32_t settings = theKorvaxApi.Seek(theGlobal.m_dbEinstellungen, -3, nullptr);
    const std::string rules = finder.SaveRegeln();
    theKorvaxApi.SetData(theGlobal.m_dbEinstellungen, CEinstellungen::BANKIMPORTDATEN, rules.c_str(), settings, 0,
                         nullptr, nullptr);
    // A receipt number series of the bank account: the finance combo shows
    // its short name.
    {
        KORVAX_DB series = theGlobal.m_dbBelegnummern;
        const int32_t id = theKorvaxApi.AddRecord(series, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        theKorvaxApi.SetData(series, 1, "SPK Girokonto", id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(series, 2, "Sparkasse Musterstadt", id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(series, 3, "1", id, 0, nullptr, nullptr);
        // The same account number as in the first line of the rules above; it ties the series to
        // the bank account.
        theKorvaxApi.SetData(series, 6, "1200", id, 0, nullptr, nullptr);
    }
    const std::string path = home.Folder() + "Umsaetze-Januar.csv";
    // The stream is a temporary, so it is flushed and closed at the end of this statement and
    // ReadFile finds the whole text. Binary mode keeps the Windows-1252 bytes as they are.
    std::ofstream(path, std::ios::binary) << kStatement;

    QuietPrompts prompts;
    bool ok = true;
    {
        CKontoauszuegeBuchenDialog dialog(nullptr, nullptr, &prompts);
        dialog.Logic().OnSelchangeBank(Sparkasse);
        dialog.Refresh();
        dialog.ReadFile(path);
        dialog.Logic().ShowBuchung(2);
        dialog.Refresh();
        // Save stands before "&& ok", so a picture is still attempted after an earlier one failed.
        ok = Save(dialog, folder, "dialog") && ok;
        // The Kontierungs-ABC opened from the dialog, "Telefon" picked for
        // the line of the telephone bill (statements-abc.png beside the
        // dialog in statements-dialog-abc.png).
        static_cast<QCheckBox*>(dialog.Control(1044))->click();
        // Without an open index window both of its pictures are skipped and ok stays as it was.
        if (zelvaro::bookings::CABCKontenDialog* index = zelvaro::bookings::CABCKontenDialog::Current()) {
            int32_t entry = -1;
            theKorvaxApi.HasDataMember(theGlobal.m_dbKontenABC, 0, "Telefon", 0, 1, &entry, -1);
            // Index 1 is the Telekom line, the second booking of kStatement, so the index counts
            // from 0. It is made current before the pick, which is meant for that line.
            dialog.Logic().ShowBuchung(1);
            dialog.Refresh();
            index->OnPick(entry);
            index->resize(520, 420);
            ok = Save(*index, folder, "abc") && ok;
            ok = Save(dialog, folder, "dialog-abc") && ok;
            index->close();
        }
        dialog.accept();
        std::printf("posted %d\n", dialog.Logic().postedTotal);
    }
    {
        CBuchungsDialog form(FormLayout::Simple, profile, nullptr, nullptr, &prompts);
        form.resize(1000, 620);
        form.move(0, 0);
        BookingFormLogic& l = *form.Logic();
        l.RefreshBuchungsliste(nullptr, true);
        int32_t open = -1;
        // Looks for the posted Telekom booking by its text; GetData may give null, hence the test
        // before the string is built. With several matches the last one in the list wins.
        for (int32_t id : l.listIds) {
            const char* text = theKorvaxApi.GetData(theGlobal.m_dbBuchungen, 4, id, 1, 0);
            if (text && std::string(text).find("Telekom") != std::string::npos) open = id;
        }
        l.LoadBuchung(open);
        form.Refresh();
        // Declared after form and therefore destroyed before it, so the form it points to outlives
        // it.
        CKontoauszugsAssistentDialog assistant(&form, finder);
        assistant.SetForm(&form);
        assistant.Logic().ShowEntry(open, l.einnahme);
        // Sets the account text and then calls the change handler, as typing in the field would.
        // The assistant is told the same text separately, and both windows are refreshed before
        // their pictures.
        l.sollNummerText = "4920";
        l.OnSollNummerChange();
        form.Refresh();
        assistant.Logic().AccountNumberTyped(l.sollNummerText);
        assistant.Refresh();
        ok = Save(form, folder, "form") && ok;
        ok = Save(assistant, folder, "assistant") && ok;
    }
    // The company is closed before the engine is unloaded, and both happen before the destructor
    // of home removes the data folder under them.
    theGlobal.CloseCompany();
    theKorvaxApi.Unload();
    return ok ? 0 : 1;
}

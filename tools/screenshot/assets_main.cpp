// screenshot_assets [folder]
//
// The asset register and its disposal dialog over a real company: a new
// SKR03 company from the shipped templates in a temporary data folder, a
// small depreciation table and two assets, drawn offscreen into PNGs
// (default: <build>/screenshots/assets-register.png, assets-disposal.png).

#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "platform/regional.h"
#include "platform/ui_services.h"
#include "zelvaro/bookings/assets/afa_table.h"
#include "zelvaro/bookings/assets/asset_fields.h"
#include "zelvaro/bookings/assets/asset_register_logic.h"
#include "zelvaro/forms/assets/asset_register_widget.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"
#include "shot_company.h"

#include <QApplication>
#include <QPixmap>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace zelvaro::bookings;

// Shows the widget and lets pending events run before grabbing, so layout has settled when the
// picture is taken. Returns false when the PNG cannot be written; main folds that into its exit
// code.
bool Save(QWidget& widget, const std::string& folder, const char* name)
{
    widget.show();
    QApplication::processEvents();
    const std::string path = folder + "/assets-" + name + ".png";
    const bool ok = widget.grab().save(QString::fromStdString(path));
    std::printf("%s %s\n", ok ? "wrote" : "could not write", path.c_str());
    return ok;
}

// Adds the record first, because its id is what ties every following SetData call to the same
// asset. The caller varies five values; the rest is fixed for both samples. Amounts carry a
// decimal comma ("1785,00"), the tax rate a point ("19.0").
void Asset(const char* date, const char* title, const char* years, const char* amount, const char* account)
{
    const int32_t id = AddAssetRecord();
    KORVAX_DB t = theGlobal.m_dbAnlagen;
    const std::pair<int, const char*> fields[] = {
        {assetfield::Datum, date},   {assetfield::Titel, title},         {assetfield::Jahre, years},
        {assetfield::Betrag, amount}, {assetfield::Anlagekonto, account}, {assetfield::Konto, "1200"},
        {assetfield::Brutto, "1"},   {assetfield::Beweglich, "1"},       {assetfield::Steuern, "19.0"},
        {assetfield::Erinnerungswert, "1"}};
    for (const auto& [field, value] : fields) theKorvaxApi.SetData(t, field, value, id, 0, nullptr, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // The 0 keeps a platform already set in the environment. QApplication reads the variable in
    // its constructor, so this has to come first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    zlv::keepCNumberForm();
    const std::string folder = argc > 1 ? argv[1] : ZLV_SCREENSHOT_DIR;
    ::mkdir(folder.c_str(), 0755);
    ShotHome home;
    if (!home.Ready() || !OpenNewShotCompany()) return 1;
    // The stream is a temporary, closed at the end of the statement, so the table is complete on
    // disk before the first asset is added. The suffix applies to both joined literals.
    std::ofstream(zlv::fileSystemName(theGlobal.m_VorlagenPath + kAfaTextFile), std::ios::binary)
        << "3 Betriebs- und Geschäftsausstattung\n3.1 Büromöbel 13\n3.2 Kopiergeräte 7\n"
           "3.3 Personalcomputer 3\n4 Fahrzeuge\n4.1 Personenkraftwagen 6\n4.2 Fahrräder 7\n"_cp1252;
    Asset("15.07.2007", "Kopierer Bizhub", "7", "1785,00", "490");
    Asset("02.03.2007", "Schreibtischkombination", "13", "1428,00", "420");

    bool ok = true;
    {
        CAFAVerwaltungDialog dialog;
        dialog.resize(1000, 760);
        // Save stands left of && so that the picture is still taken after an earlier one failed.
        ok = Save(dialog, folder, "register") && ok;
    }
    {
        // Overrides nothing: every prompt falls back to the default in AssetPrompts.
        class NoAnswers : public AssetPrompts {} prompts;
        CAFAVerkauf logic(prompts, 1);
        logic.datum = "30.06.2008";
        logic.betrag = "1200,00";
        logic.brutto = "1";
        logic.steuern = "19.0";
        logic.kontonummer = "1200";
        // Runs after the sale's values are filled in and before the dialog is built on this logic.
        // The withdrawal below goes through the same two steps with its values left as
        // constructed.
        logic.OnInitDialog();
        CAFAVerkaufDialog dialog(logic);
        ok = Save(dialog, folder, "disposal") && ok;
        CAFAVerkauf withdrawal(prompts, 2);
        withdrawal.OnInitDialog();
        CAFAVerkaufDialog second(withdrawal);
        ok = Save(second, folder, "withdrawal") && ok;
    }
    // The dialogs are gone by now, as their blocks have ended; they work on the company's data.
    theGlobal.CloseCompany();
    return ok ? 0 : 1;
}

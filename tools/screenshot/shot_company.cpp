/*
 * Gives the screenshot programs a company of their own without touching the user's settings.
 * ShotHome points the XDG variables and the data path at a temporary folder and undoes this at its
 * end; OpenNewShotCompany then makes the company there with scripted answers. ShotHome must
 * therefore exist first and outlive the open company.
 */
#include "shot_company.h"

#include "platform/temp_files.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_prompts.h"
#include "zelvaro/data/korvax_api.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

const char* const kShotCompanyName = "Nordlicht GmbH";

namespace {

// Returns whether the variable was set; if not, old is left as it was. The value is copied before
// setenv, which may invalidate the pointer from getenv.
bool SwapEnv(const char* name, const std::string& value, std::string& old)
{
    const char* current = std::getenv(name);
    if (current) old = current;
    setenv(name, value.c_str(), 1);
    return current != nullptr;
}

void RestoreEnv(const char* name, bool had, const std::string& old)
{
    // A variable that was unset is removed again, which differs from setting it to empty.
    if (had) setenv(name, old.c_str(), 1);
    else unsetenv(name);
}

// The wizard's answers: the name, SKR03 for books and company, balance sheet.
class ShotPrompts : public CompanyPrompts {
public:
    bool RunNewCompanyWizard(CEinstellungen& record, const std::string&) override
    {
        record[CEinstellungen::NAME] = kShotCompanyName;
        record[CEinstellungen::KONTENRAHMEN] = "0";
        record[CEinstellungen::KONTENRAHMEN_FIRMA] = "0";
        record[CEinstellungen::UEBERSCHUSSRECHNUNG] = "0";
        return true;
    }
    void Message(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
};

} // namespace

ShotHome::ShotHome() : folder_(zlv::makeTempFolder("zlv-shots-company-"))
{
    if (folder_.empty()) return;
    hadConfig_ = SwapEnv("XDG_CONFIG_HOME", folder_ + "config", oldConfig_);
    hadData_ = SwapEnv("XDG_DATA_HOME", folder_ + "share", oldData_);
    const std::string data = folder_ + "daten/";
    ::mkdir(data.c_str(), 0700);
    // Comes after both swaps, so that the default store writes into the temporary home.
    zlv::ProfileStore().writeString("ZLV_MANDANT", "DATAPATH", data);
}

ShotHome::~ShotHome()
{
    if (folder_.empty()) return;
    RestoreEnv("XDG_CONFIG_HOME", hadConfig_, oldConfig_);
    RestoreEnv("XDG_DATA_HOME", hadData_, oldData_);
    zlv::removeTree(folder_);
}

bool OpenNewShotCompany()
{
    theKorvaxApi.Load();
    ShotPrompts prompts;
    QTimer closer;
    closer.setInterval(20);
    // Opening may start nested modal loops, where the timer still fires: every 20 ms an active
    // modal dialog is rejected.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
    });
    closer.start();
    const bool opened = theKorvaxApi.IsBound() && theGlobal.OpenCompany(nullptr, false, prompts);
    closer.stop();
    if (!opened) std::fprintf(stderr, "no company (libkorvax.so and the templates beside the program?)\n");
    return opened;
}

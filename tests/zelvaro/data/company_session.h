#pragma once
// What the company tests share around the engine: libkorvax.so bound once
// per test program with the program's own settings and let go before the
// program ends (the company closed first), as the program's own exit does
// it, so that the engine's module exit runs while everything is in place;
// the profile pointed at a test's data folder; the end of a test's company;
// and the small readers the tests use.

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "korvax/korvax.h"
#include "local_day.h"
#include "platform/file_lookup.h"
#include "platform/profile_store.h"
#include "platform/temp_files.h"
#include "platform/ui_services.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_prompts.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"

namespace zlvtest {

class EngineEnvironment : public testing::Environment {
public:
    void TearDown() override
    {
        theGlobal.CloseCompany();
        theKorvaxApi.Unload();
    }
};
inline testing::Environment* const engineEnvironment = testing::AddGlobalTestEnvironment(new EngineEnvironment);

// Binds the engine once per test program; numericPoints: thousands points
// in number texts, as the evaluations have them.
inline void BindEngineOnce(bool numericPoints = false)
{
    if (theKorvaxApi.IsBound()) return;
    theKorvaxApi.Load();
    theKorvaxApi.SetApplicationName("Zelvaro");
    if (numericPoints) theKorvaxApi.SetNumericTPoints(1, 1);
    theKorvaxApi.SetTryResolveDBReferencesLocal(1);
}

// Companies are made in the data folder, and none is remembered as the last.
inline void PointCompaniesAt(const std::string& dataFolder)
{
    zlv::ProfileStore profile;
    profile.writeString("ZLV_MANDANT", "DATAPATH", dataFolder);
    profile.deleteValue("ZLV_MANDANT", "LASTCOMPANY");
    theGlobal.m_Einstellungen = CEinstellungen();
}

// A test's company made from the shipped templates beside the program: the
// UI services installed, the templates folder set, a new data folder
// (empty on failure) with the profile on it.
inline std::string StartShippedCompanyFolder(zlv::UiServices& ui, const std::string& programFolder,
                                             const char* prefix)
{
    zlv::installUiServices(&ui);
    SetTemplateSourceFolder(zlv::engineName(programFolder + "/"));
    return zlv::makeTempFolder(prefix);
}

// The company closed and forgotten, the templates folder and UI services
// taken back, the data folder removed.
inline void EndShippedCompany(const std::string& dataFolder)
{
    theGlobal.CloseCompany();
    theGlobal.m_FirmenName.clear();
    theGlobal.m_FirmenPath.clear();
    SetTemplateSourceFolder("");
    zlv::installUiServices(nullptr);
    zlv::removeTree(dataFolder);
}

// A field's text of an entry: its stored form, or with display its display
// form; "" when there is none.
inline std::string FieldText(KORVAX_DB table, int field, int32_t id, bool display = false)
{
    const char* value = theKorvaxApi.GetData(table, field, id, display ? 0 : 1, 0);
    return value ? value : "";
}

} // namespace zlvtest

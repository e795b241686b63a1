// Opening a company: choose or create it, take its lock, open its 16 tables
// with their schemas, maintain the chart and run the upgrades by level.
#include <fcntl.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "platform/profile_store.h"
#include "platform/text.h"
#include "zelvaro/base/company_lock.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/chart_maintenance.h"
#include "zelvaro/data/company_prompts.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/company_schema.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/data/shipped_views.h"

namespace {

std::string Fs(const std::string& path) { return zlv::resolveFileName(zlv::fileSystemName(path)); }

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::stat(Fs(path).c_str(), &info) == 0;
}

// Readable and writable for the user, as the tables must be before opening.
void MakeWritable(const std::string& path)
{
    struct stat info {};
    const std::string fs = Fs(path);
    if (::stat(fs.c_str(), &info) == 0 && (info.st_mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR))
        ::chmod(fs.c_str(), info.st_mode | S_IRUSR | S_IWUSR);
}

// A copy that fails when the target exists (or overwrites when asked);
// written to a temporary file first, so no half-copied table is left.
bool CopyFile(const std::string& from, const std::string& to, bool overwrite)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path source = Fs(from), target = zlv::fileSystemName(to);
    if (!fs::is_regular_file(source, ec)) return false;
    if (!overwrite && fs::exists(target, ec)) return false;
    const fs::path temp = target.string() + ".kopie";
    fs::remove(temp, ec);
    if (!fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec)) return false;
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

CompanyPrompts& DefaultPrompts()
{
    static CompanyPrompts prompts;
    return prompts;
}

int Level() { return theGlobal.m_Einstellungen.GetKontenversion(); }

void Set(KORVAX_DB table, int field, const char* value, int32_t id)
{
    theKorvaxApi.SetData(table, field, value, id, 0, nullptr, nullptr);
}

// The data folder exists; the program's "Standard" and "Vorlagen" files it
// lacks are copied into it.
void PrepareDataFolder(const std::string& data)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(zlv::fileSystemName(data), ec);
    const std::string source = TemplateSourceFolder();
    for (const char* sub : {"Standard", "Vorlagen"}) {
        const fs::path from = zlv::fileSystemName(source + sub);
        if (!fs::is_directory(from, ec)) continue;
        const fs::path to = zlv::fileSystemName(data + sub);
        fs::create_directories(to, ec);
        for (const auto& entry : fs::directory_iterator(from, ec))
            if (entry.is_regular_file(ec) && !fs::exists(to / entry.path().filename(), ec))
                CopyFile(zlv::engineName(entry.path().string()),
                         zlv::engineName((to / entry.path().filename()).string()), false);
    }
}

CompanyTemplatePaths TemplatePaths(const std::string& data)
{
    CompanyTemplatePaths p;
    p.skr03Chart = data + "Standard/skr-03.dbd";
    p.skr04Chart = data + "Standard/skr-04.dbd";
    p.skr03Texts = data + "Vorlagen/vorlage_skr03_neue_konten.Buchungstexte";
    p.skr04Texts = data + "Vorlagen/vorlage_skr04_neue_konten.Buchungstexte";
    p.skr03Euer = data + "Vorlagen/eür_skr03_06.dbd"_cp1252;
    p.skr04Euer = data + "Vorlagen/eür_skr04_06.dbd"_cp1252;
    p.euerLayouts = data + "Vorlagen/eür.dbd"_cp1252;
    p.bilanzLayouts = data + "Vorlagen/bilanz.dbd";
    p.cashLayouts = data + "Standard/Kassenbericht.dbd";
    p.journalLayouts = data + "Standard/Buchungen.dbd";
    return p;
}

// The folder name of a new company: the path characters go, and so does
// everything that would make it more than one folder name.
std::string CompanyFolderName(const std::string& companyName)
{
    std::string name;
    for (char c : companyName)
        if (!std::strchr("/*?\"<>|\\", c) && c != '\0') name += c;
    while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(0, 1);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name.empty() ? "Mandant" : name;
}

} // namespace

bool CGlobal::OpenCompany(const char* name, bool choose)
{
    CompanyPrompts* prompts = InstalledCompanyPrompts();
    return OpenCompany(name, choose, prompts ? *prompts : DefaultPrompts());
}

bool CGlobal::OpenCompany(const char* name, bool choose, CompanyPrompts& prompts)
{
    CompanyPrompts* previous = InstalledCompanyPrompts();
    InstallCompanyPrompts(&prompts);
    const bool ok = OpenCompanyImpl(name, choose, prompts);
    InstallCompanyPrompts(previous);
    return ok;
}

namespace {

// Hashes texts and views of texts alike, so a stored value is looked up
// without a copy.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

} // namespace

using namespace zlv;

// What one opening carries from step to step.
struct CGlobal::OpeningRun {
    explicit OpeningRun(CompanyPrompts& answers) : prompts(answers) {}
    CompanyPrompts& prompts;
    const char* nameArg = nullptr;
    std::string oldName, oldPath;
    bool wasOpen = false;
    std::string data;
    zlv::ProfileStore profile;
    std::string name;
    bool forceNew = false;
    std::vector<std::string> exclusions;
    CompanyTemplatePaths paths;
    bool newCompany = false;
    CEinstellungen wizard;
    // The first master-data table that did not open.
    std::string failed;
    // The small tables are saved as the opening changes them; a table the
    // opening leaves as it found it is not written again (a reopening that
    // changes nothing writes nothing).
    bool settingsChanged = false;
    int32_t rate16Alt = -1;
    // The integrity pass reads every booking's receipt date for the booking
    // years, which need no pass of their own as long as no booking is
    // deleted or added in between.
    zlv::BookingDates bookingDates;
};

void CGlobal::RestoreCompanyPath(const OpeningRun& run)
{
    m_FirmenName = run.oldName;
    m_FirmenPath = run.oldPath;
}

bool CGlobal::OpenCompanyImpl(const char* nameArg, bool choose, CompanyPrompts& prompts)
{
    OpeningRun run(prompts);
    run.nameArg = nameArg;
    run.oldName = m_FirmenName;
    run.oldPath = m_FirmenPath;
    run.wasOpen = IsOpen();
    run.data = GetDataPath();
    PrepareDataFolder(run.data);

    if (!ChooseCompanyToOpen(run, choose)) return false;
    PrepareTemplates(run);
    if (!CheckOrCreateCompanyFolder(run)) return false;
    if (!TakeLockAndSwitch(run)) return false;
    if (!OpenMasterTables(run)) {
        // The company cannot be worked with; the previous one is opened again.
        prompts.Message("Die Tabelle '" + run.failed + "' der Firma '" + run.name +
                        "' konnte nicht geöffnet werden. Die Firma wurde nicht geöffnet."_cp1252);
        CloseCompany();
        RestoreCompanyPath(run);
        if (run.wasOpen && !run.oldName.empty() && !zlv::equalsNoCase(run.oldName, run.name))
            OpenCompanyImpl(run.oldName.c_str(), false, prompts);
        else if (run.wasOpen)
            RestoreCompanyPath(run);
        return false;
    }
    OpenEvaluationTables(run);
    CompleteCompanyData(run);
    StoreCurrentLevel(run);
    LoadBookingPeriodAndMode(run);
    return true;
}

// Which company: the one asked for, else the last one, else the chooser's;
// none (a new company) when the program starts on a new document.
bool CGlobal::ChooseCompanyToOpen(OpeningRun& run, bool choose)
{
    CompanyPrompts& prompts = run.prompts;
    m_FirmenPath = run.data;
    std::string& name = run.name;
    name = run.profile.readString("ZLV_MANDANT", "LASTCOMPANY", "");
    if (zlv::equalsNoCase(name, m_StandardName) || zlv::equalsNoCase(name, m_VorlagenName)) name.clear();
    if (run.nameArg) name = run.nameArg;
    run.forceNew = (prompts.MainDocumentExists() && !run.nameArg) || UnknownCommandLineCompany;
    UnknownCommandLineCompany = false;
    if (run.forceNew) name.clear();
    run.exclusions = {m_StandardName, m_VorlagenName};

    if (choose && !run.forceNew && HasCompanies(run.exclusions)) {
        for (;;) {
            std::string chosen;
            if (!prompts.ChooseCompany("Bitte wählen Sie eine Firma aus:"_cp1252, run.exclusions, name,
                                       !prompts.MainDocumentExists(), chosen) ||
                chosen.empty()) {
                RestoreCompanyPath(run);
                return false;
            }
            name = chosen;
            if (!IsCompanyLocked(name, true)) break;
        }
    }
    return true;
}

void CGlobal::PrepareTemplates(OpeningRun& run)
{
    m_FirmenPath = run.data;
    m_VorlagenPath = run.data + m_VorlagenName + "/";
    std::error_code ec;
    std::filesystem::create_directories(zlv::fileSystemName(m_VorlagenPath), ec);
    run.paths = TemplatePaths(run.data);
    if (!Exists(run.paths.bilanzLayouts)) {
        const std::string fallback = TemplateSourceFolder() + "daten/vorlagen/bilanz.dbd";
        if (Exists(fallback)) CopyFile(fallback, run.paths.bilanzLayouts, false);
    }
}

// An existing company must have a folder name; without one, the wizard
// makes a new company.
bool CGlobal::CheckOrCreateCompanyFolder(OpeningRun& run)
{
    run.newCompany = run.forceNew || !HasCompanies(run.exclusions) || run.name.empty();
    if (!run.newCompany && !IsValidCompanyName(run.name)) {
        run.prompts.Message("Der Firmenname '" + run.name + "' ist kein gültiger Ordnername."_cp1252);
        RestoreCompanyPath(run);
        return false;
    }
    return !run.newCompany || CreateCompanyFromWizard(run);
}

bool CGlobal::CreateCompanyFromWizard(OpeningRun& run)
{
    CompanyPrompts& prompts = run.prompts;
    CEinstellungen& wizard = run.wizard;
    const std::string& data = run.data;
    wizard[CEinstellungen::WIRTSCHAFTSJAHR] = "2007";
    wizard[CEinstellungen::BELEGNUMMERN_ERFORDERLICH] = m_Einstellungen[CEinstellungen::BELEGNUMMERN_ERFORDERLICH];
    if (!prompts.RunNewCompanyWizard(wizard, CommandLineCompany)) {
        RestoreCompanyPath(run);
        return false;
    }
    const bool other = zlv::ReadInteger(wizard[CEinstellungen::KONTENRAHMEN_FIRMA]) != 0;
    const std::string chartSource = NewCompanyChartSource(run, other);
    // No company without a chart: a missing template is said, not skipped.
    if (chartSource.empty() || !Exists(chartSource)) {
        prompts.Message("Der Kontenrahmen für die neue Firma wurde nicht gefunden"_cp1252 +
                        (chartSource.empty() ? std::string(".") : " ('" + chartSource + "').") +
                        "\nDie Firma wurde nicht angelegt.");
        RestoreCompanyPath(run);
        return false;
    }
    const std::string folder = CompanyFolderName(wizard[CEinstellungen::NAME]);
    std::string created;
    for (int attempt = 0; attempt < 100 && created.empty(); ++attempt) {
        const std::string candidate = attempt == 0 ? folder : folder + std::to_string(attempt);
        if (::mkdir(zlv::fileSystemName(data + candidate).c_str(), 0777) == 0) created = candidate;
    }
    if (created.empty()) {
        prompts.Message("Für die neue Firma '"_cp1252 + folder + "' konnte kein Ordner angelegt werden.");
        RestoreCompanyPath(run);
        return false;
    }
    run.name = created;
    CloseCompany();
    const std::string target = data + run.name + "/";
    for (const char* file : {"Steuersaetze.dbd", "Kontentypen.dbd", "Belegnummern.dbd", "Buchungstexte.dbd",
                             "Buchungen.dbd", "Kassenbericht.dbd", "kontenabc.dbd", "EA.dbd", "anlagen.dbd",
                             "bilanz.dbd", "eür.dbd"_cp1252, "skr-03.dbd", "skr-04.dbd"}) {
        if (CopyFile(data + m_StandardName + "/" + file, target + file, false)) MakeWritable(target + file);
    }
    if (!other)
        CopyFile(zlv::ReadInteger(wizard[CEinstellungen::KONTENRAHMEN]) == 0 ? target + "skr-03.dbd"
                                                                            : target + "skr-04.dbd",
                 target + "Konten.dbd", true);
    if (!Exists(target + "Konten.dbd")) CopyFile(chartSource, target + "Konten.dbd", true);
    MakeWritable(target + "Konten.dbd");
    run.newCompany = true;
    return true;
}

// The chart a new company starts from: a standard chart, or the accounts of
// another company (empty when that company's name is no folder name).
std::string CGlobal::NewCompanyChartSource(OpeningRun& run, bool other)
{
    CEinstellungen& wizard = run.wizard;
    if (!other)
        return zlv::ReadInteger(wizard[CEinstellungen::KONTENRAHMEN]) == 0 ? run.paths.skr03Chart
                                                                         : run.paths.skr04Chart;
    const std::string source = wizard[CEinstellungen::KONTENRAHMEN_FIRMA_NAME];
    if (!IsValidCompanyName(source)) return {};
    // The standard chart the other company's accounts came from, so the
    // 2007 accounts get numbers of the same chart.
    CEinstellungen sourceSettings;
    KORVAX_DB settings = theKorvaxApi.OpenDB((run.data + source + "/Einstellungen.dbd").c_str());
    sourceSettings.Read(settings);
    theKorvaxApi.CloseDB(settings);
    const bool sourceStandard = zlv::ReadInteger(sourceSettings[CEinstellungen::KONTENRAHMEN_FIRMA]) == 0;
    const std::string& chart = sourceSettings[CEinstellungen::KONTENRAHMEN];
    wizard[CEinstellungen::KONTENRAHMEN] =
        (chart == "0" || chart == "1") && (sourceStandard || !chart.empty()) ? chart : "-1";
    return run.data + source + "/Konten.dbd";
}

// The previous company stays open until the lock is ours.
bool CGlobal::TakeLockAndSwitch(OpeningRun& run)
{
    CompanyPrompts& prompts = run.prompts;
    const std::string newPath = run.data + run.name + "/";
    auto lock = std::make_unique<zelvaro::CFileHandle>();
    if (!zelvaro::TakeCompanyLock(*lock, newPath)) {
        RestoreCompanyPath(run);
        std::string holder, holderDomain;
        if (zelvaro::TestCompanyLock(newPath, holder, holderDomain) == zelvaro::CompanyLockState::HeldNamed)
            prompts.Message("Die Datei wird gerade von '" + holder + "' auf " + holderDomain + " benutzt!");
        else
            prompts.Message("Die Datei wird gerade benutzt.");
        prompts.LockFailed();
        return false;
    }
    m_FirmenName = run.name;
    m_FirmenPath = newPath;
    m_BelegePath = newPath + "belege/";
    prompts.SetDocumentTitle(run.name);
    CloseCompany();
    m_Lock = std::move(lock);
    return true;
}

bool CGlobal::OpenCompanyTable(KORVAX_DB& handle, const char* file, const char* password)
{
    const std::string path = m_FirmenPath + file;
    MakeWritable(path);
    handle = theKorvaxApi.OpenDB(path.c_str(), password, 1, 0, nullptr, 1, 0, 1);
    return handle != nullptr;
}

// A master-data table that does not open stops the opening: the company
// would run without it.
bool CGlobal::OpenRequiredTable(OpeningRun& run, KORVAX_DB& handle, const char* file, const char* password)
{
    if (OpenCompanyTable(handle, file, password)) return true;
    if (run.failed.empty()) run.failed = file;
    return false;
}

// An evaluation table only carries layouts and rows of the last report: it
// is put aside and made anew.
void CGlobal::OpenEvaluationTable(OpeningRun& run, KORVAX_DB& handle, const char* file)
{
    if (OpenCompanyTable(handle, file, m_Password.c_str())) return;
    const std::string path = m_FirmenPath + file;
    run.prompts.Message(std::string("Die Tabelle '") + file +
                        "' konnte nicht geöffnet werden. Sie wird neu angelegt; die alte Datei bleibt als '"_cp1252 +
                        file + ".defekt' erhalten.");
    std::error_code e;
    std::filesystem::rename(Fs(path), zlv::fileSystemName(path + ".defekt"), e);
    OpenCompanyTable(handle, file, m_Password.c_str());
}

// The master-data tables in their order; false at the first that does not
// open (the later ones are not tried).
bool CGlobal::OpenMasterTables(OpeningRun& run)
{
    run.settingsChanged = run.newCompany;
    if (!OpenSettingsTable(run)) return false;
    const char* pwd = m_Password.c_str();
    return OpenTaxRatesTable(run, pwd) && OpenAssetsTable(run, pwd) && OpenAccountsTables(run, pwd) &&
           OpenAccountTypesTable(pwd) && OpenReceiptNumbersTable(run, pwd) && OpenBookingTextsTable(run, pwd) &&
           OpenBookingsTable(run, pwd);
}

// The settings record, and with it the company's password and compression.
bool CGlobal::OpenSettingsTable(OpeningRun& run)
{
    if (!OpenRequiredTable(run, m_dbEinstellungen, "Einstellungen.dbd", nullptr)) return false;
    TableSchema settings = SettingsSchema();
    settings.fields[CEinstellungen::KONTENVERSION].defaultValue = run.newCompany ? "1" : "0";
    bool fieldsAdded = false;
    zlv::AddSchemaFields(m_dbEinstellungen, settings, theKorvaxApi.KORVAX_AddField,
                         theKorvaxApi.KORVAX_GetFieldInfo, &fieldsAdded);
    zlv::IdList entries;
    bool recordAdded = false;
    if (zlv::ListEntries(m_dbEinstellungen, nullptr, entries, -1) && entries.count == 0) {
        const int32_t id = theKorvaxApi.AddRecord(m_dbEinstellungen, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        Set(m_dbEinstellungen, CEinstellungen::BELEGNUMMERNZAEHLER, "0", id);
        recordAdded = true;
    }
    if (fieldsAdded || recordAdded) {
        theKorvaxApi.Save(m_dbEinstellungen, nullptr);
        run.settingsChanged = true;
    }
    char password[32] = {};
    int32_t compressed = 0;
    theKorvaxApi.KORVAX_GetPWDAndCompression(m_dbEinstellungen, password, &compressed);
    m_Password.assign(password, strnlen(password, sizeof password));
    m_Compression = compressed != 0;
    if (run.newCompany) {
        run.wizard.Write(m_dbEinstellungen);
        m_Einstellungen = run.wizard;
        Set(m_dbEinstellungen, CEinstellungen::KONTENVERSION, "2", -4);
    } else {
        m_Einstellungen.Read(m_dbEinstellungen);
    }
    return true;
}

// The three shipped rates in an empty table, the 16 % rate's change to 19 %
// from 2007, and the old 16 % rate the 2007 accounts refer to.
bool CGlobal::OpenTaxRatesTable(OpeningRun& run, const char* pwd)
{
    if (!OpenRequiredTable(run, m_dbSteuersaetze, "Steuersaetze.dbd", pwd)) return false;
    zlv::AddSchemaFields(m_dbSteuersaetze, TaxRatesSchema(), theKorvaxApi.KORVAX_AddField,
                         theKorvaxApi.KORVAX_GetFieldInfo);
    if (theKorvaxApi.Seek(m_dbSteuersaetze, -3, nullptr) < 0) {
        struct Rate { const char *shortName, *name, *rate1, *rate2, *valid2; };
        const Rate rates[] = {
            {"Ohne USt.", "Ohne Umsatzsteuer", "0", "", nullptr},
            {"USt. ermäßigt"_cp1252, "Umsatzsteuer ermäßigt"_cp1252, "7", "", nullptr},
            {"USt. normal", "Umsatzsteuer normal", "16", "19.00", "1.1.2007"},
        };
        int32_t ids[3];
        for (int32_t& id : ids) id = theKorvaxApi.AddRecord(m_dbSteuersaetze, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        for (int i = 0; i < 3; ++i) {
            Set(m_dbSteuersaetze, 1, rates[i].shortName, ids[i]);
            Set(m_dbSteuersaetze, 2, rates[i].name, ids[i]);
            Set(m_dbSteuersaetze, 3, rates[i].rate1, ids[i]);
            Set(m_dbSteuersaetze, 4, rates[i].rate2, ids[i]);
            if (rates[i].valid2) Set(m_dbSteuersaetze, 6, rates[i].valid2, ids[i]);
        }
        theKorvaxApi.ConfigView(m_dbSteuersaetze, nullptr, "Steuersätze"_cp1252, kSteuersaetzeView, 1);
        theKorvaxApi.Save(m_dbSteuersaetze, nullptr);
    }
    if (Level() < 4) {
        std::time_t april1998 = 0;
        zlv::MakeLocalDate(1, 4, 1998, april1998);
        const int32_t id = FindSteuersatz(16.0, &april1998);
        if (id >= 0) {
            Set(m_dbSteuersaetze, 4, "19.00", id);
            Set(m_dbSteuersaetze, 6, "1.1.2007", id);
            theKorvaxApi.Save(m_dbSteuersaetze, nullptr);
        }
    }
    int32_t& rate16Alt = run.rate16Alt;
    rate16Alt = FindSteuersatz(16.0, &m_Referenzdatum2007);
    if (rate16Alt < 0) {
        rate16Alt = theKorvaxApi.AddRecord(m_dbSteuersaetze, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        Set(m_dbSteuersaetze, 1, "USt. 16% alt", rate16Alt);
        Set(m_dbSteuersaetze, 2, "Umsatzsteuer 16% alt", rate16Alt);
        Set(m_dbSteuersaetze, 3, "16", rate16Alt);
        Set(m_dbSteuersaetze, 4, "", rate16Alt);
        Set(m_dbSteuersaetze, 5, "1.1.2007", rate16Alt);
        theKorvaxApi.Save(m_dbSteuersaetze, nullptr);
    }
    return true;
}

// The fixed assets may be missing: the company opens without them.
bool CGlobal::OpenAssetsTable(OpeningRun& run, const char* pwd)
{
    const std::string assets = m_FirmenPath + "anlagen.dbd";
    if (!Exists(assets)) CopyFile(run.data + m_StandardName + "/anlagen.dbd", assets, false);
    if (OpenCompanyTable(m_dbAnlagen, "anlagen.dbd", pwd))
        zlv::AddSchemaFields(m_dbAnlagen, AssetsSchema(), theKorvaxApi.KORVAX_AddField,
                             theKorvaxApi.KORVAX_GetFieldInfo);
    return true;
}

// The accounts up to 2006, maintained and opened again, then those from 2007.
bool CGlobal::OpenAccountsTables(OpeningRun& run, const char* pwd)
{
    if (!OpenRequiredTable(run, m_dbKonten, "Konten.dbd", pwd)) return false;
    const bool hadField23 = theKorvaxApi.GetFieldName(m_dbKonten, 23) != nullptr;
    zlv::AddSchemaFields(m_dbKonten, AccountsSchema(), theKorvaxApi.KORVAX_AddField,
                         theKorvaxApi.KORVAX_GetFieldInfo);
    MaintainAccountsTable(hadField23, run.newCompany, run.paths);
    if (!Exists(m_FirmenPath + "Konten07.dbd"))
        CopyFile(m_FirmenPath + "Konten.dbd", m_FirmenPath + "Konten07.dbd", false);
    if (!OpenRequiredTable(run, m_dbKonten, "Konten.dbd", pwd) ||
        !OpenRequiredTable(run, m_dbKonten07, "Konten07.dbd", pwd))
        return false;
    Complete2007Accounts(run.rate16Alt);
    return true;
}

// A table of account types made here gets the four shipped types; one that
// does not open is gone without.
bool CGlobal::OpenAccountTypesTable(const char* pwd)
{
    const bool existed = Exists(m_FirmenPath + "Kontentypen.dbd");
    if (OpenCompanyTable(m_dbKontentypen, "Kontentypen.dbd", pwd) && !existed) {
        zlv::AddSchemaFields(m_dbKontentypen, AccountTypesSchema(), theKorvaxApi.KORVAX_AddField,
                             theKorvaxApi.KORVAX_GetFieldInfo);
        for (const char* type : {"Einnahmen", "Ausgaben", "Neutral", "Anlagen"}) {
            const int32_t id = theKorvaxApi.AddRecord(m_dbKontentypen, -2, nullptr, 0, nullptr, -1, 0, nullptr);
            Set(m_dbKontentypen, 1, type, id);
        }
        theKorvaxApi.Save(m_dbKontentypen, nullptr);
    }
    return true;
}

bool CGlobal::OpenReceiptNumbersTable(OpeningRun& run, const char* pwd)
{
    if (!OpenRequiredTable(run, m_dbBelegnummern, "Belegnummern.dbd", pwd)) return false;
    bool fieldsAdded = false;
    zlv::AddSchemaFields(m_dbBelegnummern, ReceiptNumbersSchema(), theKorvaxApi.KORVAX_AddField,
                         theKorvaxApi.KORVAX_GetFieldInfo, &fieldsAdded);
    if (fieldsAdded) theKorvaxApi.Save(m_dbBelegnummern, nullptr);
    const int numbers[] = {6}, ids[] = {5};
    RelinkKontoIds(m_dbBelegnummern, 1, numbers, ids, -1);
    return true;
}

bool CGlobal::OpenBookingTextsTable(OpeningRun& run, const char* pwd)
{
    if (!OpenRequiredTable(run, m_dbBuchungstexte, "Buchungstexte.dbd", pwd)) return false;
    bool fieldsAdded = false;
    zlv::AddSchemaFields(m_dbBuchungstexte, BookingTextsSchema(), theKorvaxApi.KORVAX_AddField,
                         theKorvaxApi.KORVAX_GetFieldInfo, &fieldsAdded);
    if (fieldsAdded) theKorvaxApi.Save(m_dbBuchungstexte, nullptr);
    const int numbers[] = {7, 6}, ids[] = {2, 3};
    RelinkKontoIds(m_dbBuchungstexte, 2, numbers, ids, 8);
    return true;
}

// Bookings: receipt number order, integrity pass, orphaned split parts.
bool CGlobal::OpenBookingsTable(OpeningRun& run, const char* pwd)
{
    if (!OpenRequiredTable(run, m_dbBuchungen, "Buchungen.dbd", pwd)) return false;
    // The bookings table is the company's largest: it is saved here only
    // when the schema or the integrity pass changed it (an unchanged table
    // would be written again byte for byte).
    bool fieldsAdded = false;
    zlv::AddSchemaFields(m_dbBuchungen, BookingsSchema(), theKorvaxApi.KORVAX_AddField,
                         theKorvaxApi.KORVAX_GetFieldInfo, &fieldsAdded);
    if (fieldsAdded) theKorvaxApi.Save(m_dbBuchungen, nullptr);
    theKorvaxApi.SetCompareFunc(m_dbBuchungen, CBuchung::BELEGNUMMER, &CGlobal::CompareBelegnummer);
    const bool repaired = CheckBookingsIntegrity(run.prompts, &run.bookingDates);
    const int orphans = DeleteVerwaisteSplitteile();
    if (orphans > 0 || repaired) theKorvaxApi.Save(m_dbBuchungen, nullptr);
    if (orphans > 0) run.bookingDates.complete = false;
    return true;
}

// Evaluation tables (emptied of the last report's rows), the ABC and the
// chart templates.
void CGlobal::OpenEvaluationTables(OpeningRun& run)
{
    OpenEvaluationTable(run, m_dbEA, "EA.dbd");
    zlv::AddSchemaFields(m_dbEA, IncomeExpensesSchema(), theKorvaxApi.KORVAX_AddField,
                         theKorvaxApi.KORVAX_GetFieldInfo);
    theKorvaxApi.EmptyData(m_dbEA, 1);
    auto withLayouts = [&](KORVAX_DB& handle, const char* file, const TableSchema& schema, const std::string& layouts) {
        const bool existed = Exists(m_FirmenPath + file);
        OpenEvaluationTable(run, handle, file);
        zlv::AddSchemaFields(handle, schema, theKorvaxApi.KORVAX_AddField,
                             theKorvaxApi.KORVAX_GetFieldInfo);
        theKorvaxApi.EmptyData(handle, 1);
        if (!existed && Exists(layouts)) {
            KORVAX_DB source = theKorvaxApi.OpenDB(layouts.c_str(), nullptr, 0, 0, nullptr, 1, 1, 0);
            if (source) {
                theKorvaxApi.MoveOptions(source, handle);
                theKorvaxApi.CloseDB(source);
            }
        }
    };
    withLayouts(m_dbEuer, "eür.dbd"_cp1252, EuerSchema(), run.paths.euerLayouts);
    withLayouts(m_dbBilanz, "bilanz.dbd", BalanceSheetSchema(), run.paths.bilanzLayouts);
    OpenEvaluationTable(run, m_dbKassenbericht, "Kassenbericht.dbd");
    zlv::AddSchemaFields(m_dbKassenbericht, CashReportSchema(), theKorvaxApi.KORVAX_AddField,
                         theKorvaxApi.KORVAX_GetFieldInfo);
    theKorvaxApi.EmptyData(m_dbKassenbericht, 1);
    const char* pwd = m_Password.c_str();
    OpenCompanyTable(m_dbKontenABC, "kontenabc.dbd", pwd);
    m_dbSkr03 = theKorvaxApi.OpenDB((m_FirmenPath + "skr-03.dbd").c_str(), pwd, 1, 0, nullptr, 1, 1, 1);
    m_dbSkr04 = theKorvaxApi.OpenDB((m_FirmenPath + "skr-04.dbd").c_str(), pwd, 1, 0, nullptr, 1, 1, 1);
}

// Asset bookings, protection, layouts, receipt numbers and booking texts.
void CGlobal::CompleteCompanyData(OpeningRun& run)
{
    if (!run.newCompany && run.prompts.RebuildAssetBookings()) run.bookingDates.complete = false;
    SetPasswordAll();
    MoveLayouts(run.newCompany, run.paths);
    // The master-data lists' views of a company older than its templates.
    CompleteShippedSettings(run.data);
    if (run.newCompany) run.prompts.ReceiptNumberWizard();
    AddNewBookingTexts(run.newCompany, run.paths);
}

// The level, in the table and in the record, so that no later write of the
// record puts the old level back.
void CGlobal::StoreCurrentLevel(OpeningRun& run)
{
    const char* level = theKorvaxApi.GetData(m_dbEinstellungen, CEinstellungen::KONTENVERSION, -4, 1, 0);
    if (!level || std::strcmp(level, "10") != 0) {
        Set(m_dbEinstellungen, CEinstellungen::KONTENVERSION, "10", -4);
        run.settingsChanged = true;
    }
    m_Einstellungen[CEinstellungen::KONTENVERSION] = "10";
    if (run.settingsChanged) theKorvaxApi.Save(m_dbEinstellungen, nullptr);
}

void CGlobal::LoadBookingPeriodAndMode(OpeningRun& run)
{
    m_Buchungszeitraum.Load(1000);
    if (run.bookingDates.complete)
        run.bookingDates.Years(m_Buchungszeitraum.m_Jahre, m_Buchungszeitraum.m_ErstesDatum,
                               m_Buchungszeitraum.m_LetztesDatum);
    else
        GetBuchungsjahre(2, m_Buchungszeitraum.m_Jahre, m_Buchungszeitraum.m_ErstesDatum,
                         m_Buchungszeitraum.m_LetztesDatum, true);
    m_StapelModus = run.profile.readInt("BUCHEN_" + m_FirmenName, "STAPEL", m_StapelModus ? 1 : 0) != 0;
}

bool CGlobal::CheckBookingsIntegrity(CompanyPrompts& prompts, zlv::BookingDates* dates)
{
    int moved = 0;
    bool changed = false;
    zlv::IdList list;
    if (dates) *dates = zlv::BookingDates();
    if (zlv::ListBookings("\\eval{INVALID|=|0}", list)) {
        const bool refreshNames = Level() < 10;
        // The pass runs over every booking at every opening: it reads only
        // the fields it decides by, looks each saved number up once per
        // accounts table, and writes only values that change (the stored
        // result is the same as writing every one of them).
        // A stored value is read in place: the engine's text stays valid
        // until the booking changes, and each is used before that.
        auto view = [&](int field, int32_t id) {
            const char* value = theKorvaxApi.GetData(m_dbBuchungen, field, id, 1, 0);
            return std::string_view(value ? value : "");
        };
        auto stored = [&](int field, int32_t id) { return std::string(view(field, id)); };
        // The receipt date as ParseDayMonthYear reads its shown text; a date
        // field shows its plain stored form with the day first, so that is
        // read as it is stored.
        FieldDesc dateField = DefaultFieldDesc();
        const bool plainDates = theKorvaxApi.GetFieldInfo(m_dbBuchungen, CBuchung::BELEGDATUM, &dateField, nullptr) == 1 &&
                                (dateField.type == KORVAX_FIELD_DATE || dateField.type == KORVAX_FIELD_DATETIME);
        auto receiptDate = [&](int32_t id, int& d, int& m, int& y) {
            if (plainDates) {
                const int plain = zlv::ParseStoredDate(view(CBuchung::BELEGDATUM, id), d, m, y);
                if (plain >= 0) return plain == 1;
            }
            const char* shown = theKorvaxApi.GetData(m_dbBuchungen, CBuchung::BELEGDATUM, id, 0, 0);
            return shown && zlv::ParseDayMonthYear(shown, d, m, y);
        };
        // The account of a saved number in each of the two accounts tables.
        struct Accounts {
            KORVAX_DB konten = nullptr;
            std::unordered_map<std::string, int32_t, TextHash, std::equal_to<>> byNumber;
        } accountsOf[2];
        auto findAccount = [&](KORVAX_DB konten, std::string_view number) {
            Accounts& accounts = accountsOf[0].konten == konten || !accountsOf[0].konten ? accountsOf[0] : accountsOf[1];
            accounts.konten = konten;
            const auto known = accounts.byNumber.find(number);
            if (known != accounts.byNumber.end()) return known->second;
            const std::string text(number);
            int32_t account = -1;
            if (theKorvaxApi.HasDataMember(konten, 2, text.c_str(), 1, 0, &account, -1) <= 0 || account < 0)
                account = -1;
            accounts.byNumber.emplace(text, account);
            return account;
        };
        auto update = [&](int field, std::string_view value, int32_t id) {
            if (view(field, id) == value) return;
            Set(m_dbBuchungen, field, std::string(value).c_str(), id);
            changed = true;
        };
        // The accounts table of a booking is that of its receipt date's year
        // (GetKontenDB of the date's local midnight), of now when it has none.
        const std::time_t now = std::time(nullptr);
        const KORVAX_DB undatedKonten = GetKontenDB(&now);
        int day = 0, month = 0, year = 0;
        for (int32_t id : list) {
            const bool dated = receiptDate(id, day, month, year);
            if (dated && dates) dates->Add(day, month, year);
            if (zlv::ReadNumber(stored(CBuchung::INVALID, id)) != 0) continue;
            const KORVAX_DB konten = !dated ? undatedKonten : year < 2007 ? m_dbKonten : m_dbKonten07;
            auto side = [&](int savedNumber, int nameField, int numberField, int savedName) {
                const int32_t account = findAccount(konten, view(savedNumber, id));
                if (account < 0) return false;
                char digits[16];
                const std::string_view text(digits, std::to_chars(digits, digits + sizeof digits, account).ptr - digits);
                update(nameField, text, id);
                update(numberField, text, id);
                if (refreshNames) {
                    const char* accountName = theKorvaxApi.GetData(konten, 1, account, 1, 0);
                    update(savedName, accountName ? accountName : "", id);
                }
                return true;
            };
            const bool haben = side(CBuchung::HABENKONTO_NUMMER_SICHERUNG, CBuchung::HABENKONTO_NAME,
                                    CBuchung::HABENKONTO_NUMMER, CBuchung::HABENKONTO_NAME_SICHERUNG);
            const bool soll = side(CBuchung::SOLLKONTO_NUMMER_SICHERUNG, CBuchung::SOLLKONTO_NAME,
                                   CBuchung::SOLLKONTO_NUMMER, CBuchung::SOLLKONTO_NAME_SICHERUNG);
            const bool split = zlv::ReadsAsOne(stored(CBuchung::IST_SPLIT, id));
            if ((split && !haben && !soll) || (!split && (!haben || !soll))) {
                Set(m_dbBuchungen, CBuchung::IM_STAPEL, "1", id);
                Set(m_dbBuchungen, CBuchung::INVALID, "1", id);
                ++moved;
                continue;
            }
            if (!split) continue;
            const std::string mainIdText = stored(CBuchung::SPLITBUCHUNGS_ID, id);
            if (zlv::ReadNumber(mainIdText) != -1) {
                const std::string main = stored(CBuchung::IM_STAPEL, static_cast<int32_t>(zlv::ReadInteger(mainIdText)));
                if (zlv::ReadNumber(main) != zlv::ReadNumber(stored(CBuchung::IM_STAPEL, id))) {
                    Set(m_dbBuchungen, CBuchung::IM_STAPEL, main.c_str(), id);
                    changed = true;
                }
            }
        }
        // The bookings the pass left out (the invalid ones) count for the
        // years too. Both lists come in the table's order, so a booking the
        // pass read is passed over as the two are walked side by side; any
        // other is read here (a date read twice changes neither end).
        zlv::IdList all;
        if (dates && zlv::ListBookings(nullptr, all)) {
            int32_t next = 0;
            for (int32_t id : all) {
                if (next < list.count && list.ids[next] == id) {
                    ++next;
                    continue;
                }
                if (receiptDate(id, day, month, year)) dates->Add(day, month, year);
            }
            dates->complete = true;
        }
    }
    if (moved > 0) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "Es wurden %d unvollständige Buchungen gefunden.\nDiese wurden in den Stapel überführt "
                      "und müssen dort manuell neu gebucht werden."_cp1252,
                      moved);
        prompts.Message(text);
    }
    return changed || moved > 0;
}

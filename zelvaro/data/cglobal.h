#pragma once
// The open company (Mandant): its settings record, password, folders, the
// handles of its 16 tables, the lock that marks it in use, the booking
// period and the booking mode. One object per process; other parts of the
// program read its fields directly.

#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "korvax/korvax.h"
#include "platform/cp1252_literal.h"
#include "zelvaro/base/file_handle.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/einstellungen.h"

class CompanyPrompts;

class CGlobal {
public:
    CGlobal();
    virtual ~CGlobal();
    CGlobal(const CGlobal&) = delete;
    CGlobal& operator=(const CGlobal&) = delete;

    CEinstellungen m_Einstellungen;
    std::time_t m_Referenzdatum2006;    // 1.1.2006 00:00 local
    std::time_t m_Referenzdatum2007;    // 1.1.2007 01:00 local
    std::string m_VorlagenPath;         // data folder + "Vorlagen/"
    std::string m_Password;             // of the settings table, used for every table
    bool m_Compression = false;
    std::string m_FirmenPath;           // data folder + company + "/"
    std::string m_FirmenName;
    std::string m_StandardName = "Standard";
    std::string m_VorlagenName = "Vorlagen";
    std::string m_BelegePath;           // company folder + "belege/"

    KORVAX_DB m_dbSteuersaetze = nullptr;
    KORVAX_DB m_dbKonten = nullptr;     // receipts up to 2006
    KORVAX_DB m_dbKonten07 = nullptr;   // receipts from 2007
    KORVAX_DB m_dbKontentypen = nullptr;
    KORVAX_DB m_dbBelegnummern = nullptr;
    KORVAX_DB m_dbBuchungstexte = nullptr;
    KORVAX_DB m_dbBuchungen = nullptr;
    KORVAX_DB m_dbEinstellungen = nullptr;
    KORVAX_DB m_dbEA = nullptr;
    KORVAX_DB m_dbKassenbericht = nullptr;
    KORVAX_DB m_dbEuer = nullptr;
    KORVAX_DB m_dbSkr03 = nullptr;
    KORVAX_DB m_dbSkr04 = nullptr;
    KORVAX_DB m_dbKontenABC = nullptr;
    KORVAX_DB m_dbAnlagen = nullptr;
    KORVAX_DB m_dbBilanz = nullptr;

    // Sort and list display setting names of the tables.
    static constexpr const char* kSteuersaetzeView = "Steuersaetze#1";
    static constexpr const char* kKontenSort = "Konten#1";
    static constexpr const char* kKontenView = "Konten#2";
    static constexpr const char* kBelegnummernView = "Belegnummern#1";
    static constexpr const char* kBuchungstexteView = "BuchungsTexte#1";
    static constexpr const char* kBuchungenView = "Buchungen#1";
    static constexpr const char* kBuchungenMain = "BuchungenMain";
    static constexpr const char* kEAView = "EA#1";
    static constexpr const char* kEuerView = "EÜR#1"_cp1252;
    static constexpr const char* kABCView = "ABC#1";
    static constexpr const char* kAnlagenView = "Anlagen#1";
    static constexpr const char* kBilanzView = "Bilanz#1";

    // ".current_user", held while the company is open; not owned, so only
    // CloseCompany closes it.
    std::unique_ptr<zelvaro::CFileHandle> m_Lock = std::make_unique<zelvaro::CFileHandle>();
    CDateSelection m_Buchungszeitraum;  // the tool pane's period (slot 1000)
    bool m_StapelModus = true;          // new bookings go to the batch

    // Opening a company (the opening sequence); prompts answer every
    // question and wizard page, the headless default cancels.
    bool OpenCompany(const char* name, bool choose);
    bool OpenCompany(const char* name, bool choose, CompanyPrompts& prompts);

    // Closes every open table (the engine saves modified ones) and the lock.
    // False when a table could not be saved; failedTable names the first.
    bool CloseCompany(std::string* failedTable = nullptr);
    // Saves the 14 tables; false when any save failed, failedTable names
    // the first that failed.
    bool SaveAll(std::string* failedTable = nullptr);
    // A file whose contents went into the tables (the start-up booking
    // file): removed after the next save of all tables succeeds, forgotten
    // when the company closes.
    void RemoveAfterSave(const std::string& fileSystemPath);
    bool IsOpen() const { return m_dbSteuersaetze != nullptr; }

    // The accounts table of the date's year (before 2007 "Konten.dbd", else
    // "Konten07.dbd"); without a date the end of the booking period decides.
    KORVAX_DB GetKontenDB(const std::time_t* date = nullptr) const;

    static int32_t CompareBelegnummer(const char* a, const char* b);

    // Tax rates by date (record of "Steuersaetze.dbd").
    double GetSteuersatz(int32_t id, const std::time_t* date = nullptr, bool* found = nullptr) const;
    int32_t FindSteuersatz(double percent, const std::time_t* date = nullptr) const;
    bool IsSKR03() const;
    bool IsSKR04() const;

    // Batch and posting.
    int DeleteStapel();
    int BucheStapel();

    // Accounts.
    void IncBenutzungsgrad(int32_t kontoId, const std::time_t* date = nullptr);
    double GetKontoSaldo(int32_t konto, const std::string& from, const std::string& to, bool gross,
                         int32_t excludedId, double startSoll, double startHaben, bool byId, bool sideNet,
                         double* tax, int selection) const;
    double GetKontoSaldoImZeitraum(int32_t konto, bool gross, int32_t excludedId, double startSoll,
                                   double startHaben, bool byId, bool sideNet, double* tax, int selection) const;
    int GetErstesBuchungsjahr() const;
    bool CopyKontoFromTemplate(int32_t templateId, bool skr03, const std::vector<int>& fields, bool overwrite,
                               int& updated, int& added, bool newFlag, KORVAX_DB source = nullptr);

    // Puts the company's password and compression on the company tables.
    void SetPasswordAll();
    // "Passwort und Kompression": the engine's dialog over the tax-rate
    // table; what it hands back (after a cancel the values it started with)
    // becomes the company's password and compression and is put on every
    // table, effective at their next save. False without an open company.
    bool ConfigurePasswordAndCompression(void* owner);

    // The 16 tables in the order they are closed, with their file names.
    struct TableSlot {
        KORVAX_DB CGlobal::*handle;
        const char* fileName;
    };
    // Plain arrays: the company is closed from a destructor at process end.
    static std::span<const TableSlot> CloseOrder();
    static std::span<const TableSlot> SaveOrder();

    // The integrity pass over the bookings that every opening runs; true
    // when it changed the table. With dates, the receipt date of every
    // booking of the table is gathered as well (the invalid ones the pass
    // leaves out included), for the booking years.
    bool CheckBookingsIntegrity(CompanyPrompts& prompts, zlv::BookingDates* dates = nullptr);

private:
    std::vector<std::string> m_RemoveAfterSave;
    bool OpenCompanyImpl(const char* name, bool choose, CompanyPrompts& prompts);
    // The steps of an opening, in their order.
    struct OpeningRun;
    void RestoreCompanyPath(const OpeningRun& run);
    bool ChooseCompanyToOpen(OpeningRun& run, bool choose);
    void PrepareTemplates(OpeningRun& run);
    bool CheckOrCreateCompanyFolder(OpeningRun& run);
    bool CreateCompanyFromWizard(OpeningRun& run);
    std::string NewCompanyChartSource(OpeningRun& run, bool other);
    bool TakeLockAndSwitch(OpeningRun& run);
    bool OpenCompanyTable(KORVAX_DB& handle, const char* file, const char* password);
    bool OpenRequiredTable(OpeningRun& run, KORVAX_DB& handle, const char* file, const char* password);
    void OpenEvaluationTable(OpeningRun& run, KORVAX_DB& handle, const char* file);
    bool OpenMasterTables(OpeningRun& run);
    bool OpenSettingsTable(OpeningRun& run);
    bool OpenTaxRatesTable(OpeningRun& run, const char* pwd);
    bool OpenAssetsTable(OpeningRun& run, const char* pwd);
    bool OpenAccountsTables(OpeningRun& run, const char* pwd);
    bool OpenAccountTypesTable(const char* pwd);
    bool OpenReceiptNumbersTable(OpeningRun& run, const char* pwd);
    bool OpenBookingTextsTable(OpeningRun& run, const char* pwd);
    bool OpenBookingsTable(OpeningRun& run, const char* pwd);
    void OpenEvaluationTables(OpeningRun& run);
    void CompleteCompanyData(OpeningRun& run);
    void StoreCurrentLevel(OpeningRun& run);
    void LoadBookingPeriodAndMode(OpeningRun& run);
};

extern CGlobal theGlobal;

// --- Data folder and company list ------------------------------------------

// The data folder with one trailing "/": the profile's ZLV_MANDANT DATAPATH,
// else $XDG_DATA_HOME/Zelvaro/daten/ (written back to the profile).
void GetDataPath(std::string& out);
std::string GetDataPath();
std::string GetDataSubPath(const std::string& name);

// The in-use test of a company: true when another program holds its lock;
// the message names its user and domain (shown whatever the flag; the
// generic message only with it).
bool IsCompanyLocked(const std::string& name, bool showGenericMessage);

// The 16 table file names of a company in the exchange order.
void AddCompanyFileNames(std::vector<std::string>& names);

// Companies: folders below the data folder holding "Buchungen.dbd", in the
// order the file system lists them, without the excluded names (case
// ignored).
void ListCompanies(std::vector<std::string>& out, const std::vector<std::string>& exclusions);
bool HasCompanies(const std::vector<std::string>& exclusions);
bool IsKnownCompany(const std::string& name);

// A company name that reaches a path must be one folder name: not empty, no
// "/", "\", no "." or "..", no leading dot.
bool IsValidCompanyName(const std::string& name);

// Deletes a company folder: refused (false, the in-use message) while
// another program holds its lock, and for a name that is no company folder
// name. The open company is closed first.
bool DeleteCompany(const std::string& name);

// Sets the data folder; copyAll copies the whole old folder, copyTemplates
// only "Standard" and "Vorlagen". Never copies a folder into its own
// subtree (false then, nothing copied, nothing written).
bool ChangeDataPath(const std::string& newPath, bool copyAll, bool copyTemplates);

// Small helpers kept with the company object.
int32_t FindKontoId(int nummer, const std::time_t* date = nullptr);
// A copy of the text with the character removed from both ends (mode 0),
// the start (1) or the end (2).
std::string TrimString(const std::string& text, int mode, char character);
bool BuchungstextExists(const std::string& name, const std::string& year);

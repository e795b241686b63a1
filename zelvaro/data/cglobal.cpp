/*
 * Holds the state of the open company, above all its table handles, and the functions that find,
 * check, delete and relocate company folders. Other code reaches the tables through the one global
 * object; closing saves them first, then closes each handle and at last gives up the company lock.
 * The folder functions start from the data path kept in the profile and treat a company name as
 * one folder below it. Small lookups in the accounts and booking texts follow at the end.
 */
#include "zelvaro/data/cglobal.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "platform/profile_store.h"
#include "platform/secret_text.h"
#include "platform/temp_files.h"
#include "platform/text.h"
#include "platform/ui_services.h"
#include "zelvaro/base/company_lock.h"
#include "zelvaro/data/belegnummer_order.h"
#include "zelvaro/data/korvax_api.h"

CGlobal theGlobal;

namespace {

constexpr const char* kMandantSection = "ZLV_MANDANT";

std::time_t LocalTime(int year, int month, int day, int hour)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(zlv::fileSystemName(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat info {};
    return ::stat(zlv::resolveFileName(zlv::fileSystemName(path)).c_str(), &info) == 0;
}

} // namespace

CGlobal::CGlobal()
    : m_Referenzdatum2006(LocalTime(2006, 1, 1, 0)), m_Referenzdatum2007(LocalTime(2007, 1, 1, 1))
{
}

CGlobal::~CGlobal() { CloseCompany(); }

// A slot pairs a member pointer with a file name, so one loop can reach, clear and report a table.
// The array is static, which keeps the returned span valid. A new table belongs here, in
// SetPasswordAll, and in SaveOrder if its changes must be saved; skr-03.dbd and skr-04.dbd are
// closed but not saved there.
std::span<const CGlobal::TableSlot> CGlobal::CloseOrder()
{
    static constexpr TableSlot order[] = {
        {&CGlobal::m_dbSteuersaetze, "Steuersaetze.dbd"},   {&CGlobal::m_dbKonten, "Konten.dbd"},
        {&CGlobal::m_dbKonten07, "Konten07.dbd"},           {&CGlobal::m_dbKontentypen, "Kontentypen.dbd"},
        {&CGlobal::m_dbBelegnummern, "Belegnummern.dbd"},   {&CGlobal::m_dbBuchungstexte, "Buchungstexte.dbd"},
        {&CGlobal::m_dbBuchungen, "Buchungen.dbd"},         {&CGlobal::m_dbEinstellungen, "Einstellungen.dbd"},
        {&CGlobal::m_dbEA, "EA.dbd"},                       {&CGlobal::m_dbEuer, "eür.dbd"_cp1252},
        {&CGlobal::m_dbBilanz, "bilanz.dbd"},               {&CGlobal::m_dbKassenbericht, "Kassenbericht.dbd"},
        {&CGlobal::m_dbAnlagen, "anlagen.dbd"},             {&CGlobal::m_dbSkr03, "skr-03.dbd"},
        {&CGlobal::m_dbSkr04, "skr-04.dbd"},                {&CGlobal::m_dbKontenABC, "kontenabc.dbd"},
    };
    return order;
}

std::span<const CGlobal::TableSlot> CGlobal::SaveOrder()
{
    static constexpr TableSlot order[] = {
        {&CGlobal::m_dbSteuersaetze, "Steuersaetze.dbd"},   {&CGlobal::m_dbKonten, "Konten.dbd"},
        {&CGlobal::m_dbKonten07, "Konten07.dbd"},           {&CGlobal::m_dbKontentypen, "Kontentypen.dbd"},
        {&CGlobal::m_dbBelegnummern, "Belegnummern.dbd"},   {&CGlobal::m_dbBuchungstexte, "Buchungstexte.dbd"},
        {&CGlobal::m_dbBuchungen, "Buchungen.dbd"},         {&CGlobal::m_dbEinstellungen, "Einstellungen.dbd"},
        {&CGlobal::m_dbEA, "EA.dbd"},                       {&CGlobal::m_dbEuer, "eür.dbd"_cp1252},
        {&CGlobal::m_dbKassenbericht, "Kassenbericht.dbd"}, {&CGlobal::m_dbKontenABC, "kontenabc.dbd"},
        {&CGlobal::m_dbAnlagen, "anlagen.dbd"},             {&CGlobal::m_dbBilanz, "bilanz.dbd"},
    };
    return order;
}

bool CGlobal::CloseCompany(std::string* failedTable)
{
    // An open tax rate table stands for an open company, so a second call, such as the one from
    // the destructor, does not store the name again.
    if (m_dbSteuersaetze) zlv::ProfileStore().writeString(kMandantSection, "LASTCOMPANY", m_FirmenName);
    // The engine saves a modified table as it closes it but reports nothing
    // of that save; the tables are saved first, so a failed save is known.
    bool ok = SaveAll(failedTable);
    // After a good save the list is already empty. After a failed one the paths are dropped
    // without deleting the files, which stay on disk.
    m_RemoveAfterSave.clear();
    for (const TableSlot& slot : CloseOrder()) {
        KORVAX_DB& handle = this->*slot.handle;
        if (!handle) continue;
        if (theKorvaxApi.CloseDB(handle) == 0 && theKorvaxApi.IsBound()) {
            if (ok && failedTable) *failedTable = slot.fileName;
            ok = false;
        }
        handle = nullptr;
    }
    // Released last: until here the tables may still be written, and another program must not take
    // over the company.
    if (m_Lock->IsOpen()) m_Lock->Close();
    return ok;
}

bool CGlobal::SaveAll(std::string* failedTable)
{
    bool ok = true;
    for (const TableSlot& slot : SaveOrder()) {
        KORVAX_DB handle = this->*slot.handle;
        if (!handle) continue;
        // A failure does not end the loop, so the remaining tables still get their chance to be
        // saved, while failedTable keeps the first name.
        if (theKorvaxApi.Save(handle, nullptr) == 0) {
            if (ok && failedTable) *failedTable = slot.fileName;
            ok = false;
        }
    }
    if (ok) {
        // Files go only when each open table in the list has been saved. If one fails, nothing is
        // deleted and the paths wait for the next SaveAll, unless CloseCompany drops them first.
        for (const std::string& path : m_RemoveAfterSave) std::remove(path.c_str());
        m_RemoveAfterSave.clear();
    }
    return ok;
}

// The path goes to std::remove as it is, so it must already be in file system form.
void CGlobal::RemoveAfterSave(const std::string& fileSystemPath) { m_RemoveAfterSave.push_back(fileSystemPath); }

KORVAX_DB CGlobal::GetKontenDB(const std::time_t* date) const
{
    const std::time_t when = date ? *date : m_Buchungszeitraum.m_Ende;
    // The last day of 2006 selects m_dbKonten, the first of 2007 m_dbKonten07. Without a date the
    // end of the booking period decides.
    return zlv::YearOf(when) < 2007 ? m_dbKonten : m_dbKonten07;
}

int32_t CGlobal::CompareBelegnummer(const char* a, const char* b) { return zlv::CompareBelegnummer(a, b); }

// A KONTENRAHMEN_FIRMA other than 0 makes both this and IsSKR04 false, so the negation of one does
// not give the other.
bool CGlobal::IsSKR03() const
{
    return zlv::ReadInteger(m_Einstellungen[CEinstellungen::KONTENRAHMEN_FIRMA]) == 0 &&
           zlv::ReadInteger(m_Einstellungen[CEinstellungen::KONTENRAHMEN]) == 0;
}

bool CGlobal::IsSKR04() const
{
    return zlv::ReadInteger(m_Einstellungen[CEinstellungen::KONTENRAHMEN_FIRMA]) == 0 &&
           zlv::ReadInteger(m_Einstellungen[CEinstellungen::KONTENRAHMEN]) != 0;
}

void CGlobal::SetPasswordAll()
{
    // The evaluation tables "eür.dbd" and "bilanz.dbd" are protected as well,
    // so a protected company keeps no evaluation rows in clear.
    KORVAX_DB CGlobal::*const tables[] = {
        &CGlobal::m_dbSteuersaetze, &CGlobal::m_dbKonten,       &CGlobal::m_dbKonten07,
        &CGlobal::m_dbKontentypen,  &CGlobal::m_dbBelegnummern, &CGlobal::m_dbBuchungstexte,
        &CGlobal::m_dbBuchungen,    &CGlobal::m_dbEinstellungen, &CGlobal::m_dbEA,
        &CGlobal::m_dbKassenbericht, &CGlobal::m_dbSkr03,       &CGlobal::m_dbSkr04,
        &CGlobal::m_dbKontenABC,    &CGlobal::m_dbAnlagen,      &CGlobal::m_dbEuer,
        &CGlobal::m_dbBilanz,
    };
    if (!theKorvaxApi.IsBound()) return;
    // Password and compression come from the members, which must be set before the call; closed
    // tables are skipped.
    for (auto table : tables)
        if (this->*table) theKorvaxApi.KORVAX_SetPWDAndCompression(this->*table, m_Password.c_str(), m_Compression ? 1 : 0);
}

bool CGlobal::ConfigurePasswordAndCompression(void* owner)
{
    if (!m_dbSteuersaetze || !theKorvaxApi.IsBound()) return false;
    char password[32] = {};
    int32_t compressed = 0;
    const bool shown = theKorvaxApi.KORVAX_ConfigurePWDAndCompression(m_dbSteuersaetze, owner, password, &compressed) == 1;
    if (shown) {
        m_Password.assign(password, strnlen(password, sizeof password));
        m_Compression = compressed != 0;
    }
    // Wiped whether or not the dialog succeeded. SetPasswordAll needs only the copy in the member.
    zlv::WipeBytes(password, sizeof password);
    if (shown) SetPasswordAll();
    return shown;
}

// The period slots of the open company, kept with the company so that the
// period itself needs nothing of it.
bool CDateSelection::Load(int slot) { return Load(theGlobal.m_FirmenName, slot); }

void CDateSelection::Save(int slot) const { Save(theGlobal.m_FirmenName, slot); }

// --- Data folder and company list ------------------------------------------

void GetDataPath(std::string& out)
{
    zlv::ProfileStore profile;
    std::string path = profile.readString(kMandantSection, "DATAPATH", "");
    if (path.empty()) {
        path = zlv::engineName(zlv::userDataFolder()) + "daten/";
        profile.writeString(kMandantSection, "DATAPATH", path);
    }
    path = zlv::toInternalPath(path);
    while (!path.empty() && path.back() == '/') path.pop_back();
    // One slash is put back after all trailing ones are cut, so callers can append a name
    // directly; "daten//" and "daten" both give "daten/".
    out = path + "/";
}

std::string GetDataPath()
{
    std::string path;
    GetDataPath(path);
    return path;
}

std::string GetDataSubPath(const std::string& name) { return GetDataPath() + name + "/"; }

bool IsValidCompanyName(const std::string& name)
{
    // The name becomes one folder below the data folder, also for DeleteCompany. An empty name
    // would mean the data folder itself, and the leading dot test also refuses hidden entries.
    if (name.empty() || name == "." || name == ".." || name.front() == '.') return false;
    // A separator would lead to another folder, and a zero byte would cut the path short in the C
    // file functions.
    return name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

bool IsCompanyLocked(const std::string& name, bool showGenericMessage)
{
    // A name that is no folder name of the data folder is never followed.
    if (!IsValidCompanyName(name)) return false;
    std::string user, domain;
    switch (zelvaro::TestCompanyLock(GetDataPath() + name, user, domain)) {
    case zelvaro::CompanyLockState::Free:
        return false;
    case zelvaro::CompanyLockState::HeldNamed:
        // Shown whatever showGenericMessage says; the flag rules just the message without a name.
        zlv::ui().messageBox("Die Datei wird gerade von '" + user + "'" + " auf " + domain + " benutzt!", "Zelvaro",
                             zlv::MessageIcon::Information, zlv::MessageButtons::Ok, nullptr);
        return true;
    case zelvaro::CompanyLockState::HeldUnknown:
        if (showGenericMessage)
            zlv::ui().messageBox("Die Datei wird gerade benutzt.", "Zelvaro", zlv::MessageIcon::Information,
                                 zlv::MessageButtons::Ok, nullptr);
        return true;
    }
    return true;
}

void AddCompanyFileNames(std::vector<std::string>& names)
{
    for (const char* name : {"Steuersaetze.dbd", "Kontentypen.dbd", "Konten.dbd", "Konten07.dbd", "Belegnummern.dbd",
                             "Buchungstexte.dbd", "Buchungen.dbd", "Einstellungen.dbd", "EA.dbd", "Kassenbericht.dbd",
                             "kontenabc.dbd", "skr-03.dbd", "skr-04.dbd", "anlagen.dbd", "eür.dbd"_cp1252, "bilanz.dbd"})
        names.emplace_back(name);
}

void ListCompanies(std::vector<std::string>& out, const std::vector<std::string>& exclusions)
{
    const std::string data = GetDataPath();
    DIR* dir = ::opendir(zlv::fileSystemName(data).c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = zlv::engineName(entry->d_name);
        if (name == "." || name == "..") continue;
        if (!IsFolder(data + name)) continue;
        bool excluded = false;
        for (const std::string& ex : exclusions)
            if (zlv::equalsNoCase(name, ex)) excluded = true;
        if (excluded) continue;
        // The bookings table is what makes a folder a company, so a template folder without it is
        // not listed. Names are appended in directory order, unsorted.
        if (IsFile(data + name + "/Buchungen.dbd")) out.push_back(name);
    }
    ::closedir(dir);
}

bool HasCompanies(const std::vector<std::string>& exclusions)
{
    std::vector<std::string> names;
    ListCompanies(names, exclusions);
    return !names.empty();
}

bool IsKnownCompany(const std::string& name)
{
    if (!IsValidCompanyName(name)) return false;
    std::vector<std::string> names;
    ListCompanies(names, {});
    for (const std::string& n : names)
        if (zlv::equalsNoCase(n, name)) return true;
    return false;
}

bool DeleteCompany(const std::string& name)
{
    if (!IsValidCompanyName(name) || !IsKnownCompany(name)) return false;
    const bool isOpen = zlv::equalsNoCase(name, theGlobal.m_FirmenName) && theGlobal.IsOpen();
    // Another program's lock stops the delete, so no company ends up half
    // deleted under a running program.
    if (!isOpen && IsCompanyLocked(name, true)) return false;
    // Closing saves changed tables, so it must come before the files are removed. isOpen is taken
    // earlier because closing clears the handles.
    if (isOpen) theGlobal.CloseCompany();
    return zlv::removeTree(zlv::fileSystemName(GetDataPath() + name + "/"));
}

bool ChangeDataPath(const std::string& newPath, bool copyAll, bool copyTemplates)
{
    namespace fs = std::filesystem;
    const std::string oldPath = GetDataPath();
    std::string target = zlv::toInternalPath(newPath);
    while (!target.empty() && target.back() == '/') target.pop_back();
    if (target.empty()) return false;
    target += "/";
    std::error_code ec;
    // The target need not exist yet; weakly_canonical resolves links and dots in the part that
    // does, so both paths compare in one form.
    const fs::path oldFs = fs::weakly_canonical(zlv::fileSystemName(oldPath), ec);
    const fs::path newFs = fs::weakly_canonical(zlv::fileSystemName(target), ec);
    // Compares part by part and not as text: /daten/neu lies in /daten, /daten2 does not. A
    // trailing slash gives the folder an empty last part, at which the loop stops. Equal paths
    // count as inside.
    auto inside = [](const fs::path& folder, const fs::path& path) {
        auto f = folder.begin(), p = path.begin();
        for (; f != folder.end() && !f->empty(); ++f, ++p)
            if (p == path.end() || *f != *p) return false;
        return true;
    };
    const bool same = zlv::equalsNoCase(oldPath, target);
    if (!same && (copyAll || copyTemplates)) {
        // Never into its own subtree: the copy would run into itself.
        if (inside(oldFs, newFs)) return false;
        fs::create_directories(newFs, ec);
        // Files already in the target are kept, so a repeated copy adds what is absent there and
        // overwrites nothing.
        const auto options = fs::copy_options::recursive | fs::copy_options::skip_existing;
        if (copyAll) {
            fs::copy(oldFs, newFs, options, ec);
        } else {
            for (const char* sub : {"Standard", "Vorlagen"}) {
                const fs::path from = oldFs / sub;
                if (fs::is_directory(from, ec)) {
                    fs::create_directories(newFs / sub, ec);
                    fs::copy(from, newFs / sub, options, ec);
                }
            }
        }
    }
    // GetDataPath reads the profile on each call, so the new folder applies at once. The old
    // folder is left in place.
    zlv::ProfileStore().writeString(kMandantSection, "DATAPATH", target);
    return true;
}

// --- Small helpers -------------------------------------------------------------

int32_t FindKontoId(int nummer, const std::time_t* date)
{
    KORVAX_DB table = theGlobal.GetKontenDB(date);
    int32_t id = -1;
    const std::string text = std::to_string(nummer);
    // Field 2 holds the account number. Not found gives -1, the value a booking uses for no
    // account.
    if (theKorvaxApi.HasDataMember(table, 2, text.c_str(), 0, 0, &id, -1) <= 0) return -1;
    return id;
}

// Mode 0 trims both ends, 1 the start, 2 the end; other modes return the text unchanged. With the
// character x, "xxaxx" gives "axx" in mode 1 and "xxa" in mode 2; a text of x alone gives an empty
// one in all three.
std::string TrimString(const std::string& text, int mode, char character)
{
    size_t begin = 0, end = text.size();
    if (mode == 0 || mode == 1)
        while (begin < end && text[begin] == character) ++begin;
    if (mode == 0 || mode == 2)
        while (end > begin && text[end - 1] == character) --end;
    return text.substr(begin, end - begin);
}

bool BuchungstextExists(const std::string& name, const std::string& year)
{
    KORVAX_DB table = theGlobal.m_dbBuchungstexte;
    int32_t count = 0;
    int32_t* ids = nullptr;
    if (!theKorvaxApi.GetCategoryChildList(table, -2, 0, 0, 1, 0, &count, &ids, 2, nullptr, 0)) return false;
    bool found = false;
    for (int32_t i = 0; i < count && !found; ++i) {
        const char* n = theKorvaxApi.GetData(table, 1, ids[i], 1, 0);
        if (!n || name != n) continue;
        const char* y = theKorvaxApi.GetData(table, 8, ids[i], 0, 0);
        // Name and year must match in the same record; the right name with another year lets the
        // search go on.
        found = y && year == y;
    }
    // The engine made the list and must release it, so the loop ends through found and not by a
    // return.
    theKorvaxApi.GetCategoryDeleteChildList(ids);
    return found;
}

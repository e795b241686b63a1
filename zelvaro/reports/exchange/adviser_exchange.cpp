/*
 * Exchanges a company's tables with a tax adviser as one file. SendToAdviser saves the company,
 * copies its tables into a temporary folder, protects the copies with the customer number and
 * packs their bytes into an AdviserFile. ReceiveFromAdviser goes the other way in stages: read the
 * reply, unpack and open the tables, find or create the company folder, copy over what it lacks
 * and, for a company that already has bookings, merge the journal. A stage that fails ends the run
 * with false. WorkFolder and OpenCopies clean up on every way out, so the tables must be closed
 * before their folder is removed.
 */
#include "zelvaro/reports/exchange/adviser_exchange.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "platform/ini_file.h"
#include "platform/temp_files.h"
#include "platform/text.h"
#include "platform/ui_services.h"
#include "zelvaro/base/mapi.h"
#include "zelvaro/base/system_helpers.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/exchange/adviser_file.h"

namespace zelvaro::exchange {

namespace {

constexpr const char* kFileName = "datenaustausch.dat";
constexpr const char* kExchangeFolderName = "datenaustausch";
constexpr const char* kExchangeFailed = "Fehler beim Datenaustausch.";

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The order of this list matters: the sender pushes the table contents in it, and the receiver
// takes file.tables[i] for names[i]. Both sides need the same names in the same order.
std::vector<std::string> TableNames()
{
    std::vector<std::string> names;
    AddCompanyFileNames(names);
    return names;
}

bool Exists(const std::string& enginePath)
{
    struct stat info{};
    return ::stat(zlv::fileSystemName(enginePath).c_str(), &info) == 0;
}

bool IsFolder(const std::string& enginePath)
{
    struct stat info{};
    return ::stat(zlv::fileSystemName(enginePath).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates one level only, so the parent has to exist, with access for the owner alone. A folder
// that is already there counts as success; a plain file of that name does not.
bool MakeFolder(const std::string& enginePath)
{
    return ::mkdir(zlv::fileSystemName(enginePath).c_str(), 0700) == 0 || IsFolder(enginePath);
}

// The folder lies directly in the data folder, also once links are resolved.
bool InsideDataFolder(const std::string& folder)
{
    char resolved[PATH_MAX], data[PATH_MAX];
    // realpath fails for a path that does not exist, so the folder has to be created before this
    // is called.
    if (!::realpath(zlv::fileSystemName(folder).c_str(), resolved) ||
        !::realpath(zlv::fileSystemName(GetDataPath()).c_str(), data))
        return false;
    const std::string r = resolved, d = data;
    const size_t slash = r.rfind('/');
    // Cuts off the last part and compares the rest: with the data folder at /data, /data/Firma
    // passes, while /data/Firma/alt leaves /data/Firma and fails. The trailing slash of the folder
    // names is already gone after realpath.
    return slash != std::string::npos && slash > 0 && r.substr(0, slash) == d;
}

// The folders the program keeps for itself in the data folder; no company
// may be unpacked into one of them.
bool IsProgramFolder(const std::string& name)
{
    for (const std::string& own : {theGlobal.m_StandardName, theGlobal.m_VorlagenName, std::string(kExchangeFolderName)})
        if (zlv::equalsNoCase(name, own)) return true;
    return false;
}

std::string MandantIni(const std::string& folder) { return zlv::fileSystemName(folder + "mandant.ini"); }

// A private working folder, removed with everything in it when it goes.
class WorkFolder {
public:
    WorkFolder() : fs_(zlv::makeTempFolder("zlv-austausch-")) {}
    ~WorkFolder()
    {
        if (!fs_.empty()) zlv::removeTree(fs_);
    }
    // A copy would remove the same folder a second time, and the first of the two to go would take
    // the files from the other.
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    bool Ok() const { return !fs_.empty(); }
    // The engine's form of a file in it.
    std::string File(const std::string& name) const { return zlv::engineName(fs_) + "/" + name; }

private:
    std::string fs_;
};

// The copies opened in the engine, closed in reverse order when they go.
class OpenCopies {
public:
    ~OpenCopies() { CloseAll(); }
    void Add(const std::string& path, KORVAX_DB db) { copies_.push_back({path, db}); }
    // May be called early and runs again in the destructor; clearing the list keeps a table from
    // being closed twice. Handles from Handle must not be used afterwards.
    void CloseAll()
    {
        for (auto it = copies_.rbegin(); it != copies_.rend(); ++it) theKorvaxApi.CloseDBByFileName(it->path.c_str());
        copies_.clear();
    }
    // The position is that of the table in TableNames, because both callers add the copies in that
    // order.
    KORVAX_DB Handle(size_t i) const { return copies_[i].db; }

private:
    struct Copy {
        std::string path;
        KORVAX_DB db;
    };
    std::vector<Copy> copies_;
};

// Takes both paths in the engine's form and holds the whole file in memory. The atomic write
// replaces an existing target in one step, so no half-written table is left behind.
bool CopyFile(const std::string& from, const std::string& to)
{
    std::string bytes;
    return zlv::readWholeFile(zlv::fileSystemName(from), bytes) &&
           zlv::writeFileAtomically(zlv::fileSystemName(to), bytes);
}

} // namespace

bool AdviserPrompts::Message(const std::string& text, bool cancellable)
{
    return zlv::ui().messageBox(text, "Zelvaro", zlv::MessageIcon::Information,
                                cancellable ? zlv::MessageButtons::OkCancel : zlv::MessageButtons::Ok,
                                nullptr) == zlv::MessageAnswer::Ok;
}

bool AdviserPrompts::Ask(const std::string& text)
{
    return zlv::ui().messageBox(text, "Zelvaro", zlv::MessageIcon::Question, zlv::MessageButtons::YesNo, nullptr) ==
           zlv::MessageAnswer::Yes;
}

void AdviserPrompts::OpenFolder(const std::string& folder) { zlv::ui().openWithDesktop(zlv::fileSystemName(folder)); }

std::string AdviserExchangeFolder() { return GetDataPath() + kExchangeFolderName + "/"; }

// --- Sending ---------------------------------------------------------------------

bool SendToAdviser(AdviserPrompts& prompts)
{
    if (!theGlobal.IsOpen()) return false;
    if (!prompts.Message("Der Datenaustausch wird jetzt gestartet.", true)) return false;

    CEinstellungen settings;
    std::string adviserEmail, customerNumber, ownEmail;
    // Asks until the adviser's address, the customer number and the own address are all filled in.
    // The settings are read again on each round to pick up what the dialog changed; cancelling a
    // dialog ends the sending.
    for (;;) {
        settings.Read(theGlobal.m_dbEinstellungen);
        adviserEmail = Trim(settings[CEinstellungen::STB_EMAIL]);
        customerNumber = Trim(settings[CEinstellungen::STB_KDNR]);
        if (adviserEmail.empty() || customerNumber.empty()) {
            prompts.Message("Die Angaben zum Datenausch sind unvollständig."_cp1252, false);
            if (!prompts.EditExchangeSettings()) return false;
            continue;
        }
        ownEmail = Trim(settings[CEinstellungen::EMAIL]);
        if (ownEmail.empty()) {
            prompts.Message("Die Angabe zu Ihrer Email-Adresse ist unvollständig."_cp1252, false);
            if (!prompts.EditCompanySettings()) return false;
            continue;
        }
        break;
    }
    // The customer number becomes the tables' password.
    if (customerNumber.size() < 5 || customerNumber.size() > 31) {
        prompts.Message("Die Kundennummer muß zwischen 5 und 31 Zeichen lang sein, da sie die Daten als Passwort "
                        "schützt."_cp1252,
                        false);
        return false;
    }

    std::string message;
    // Leaving the memo without confirming does not stop the sending; the file then carries no
    // message.
    if (!prompts.Memo("Hier können Sie eine Nachricht an Ihren Steuerberater hinterlassen."_cp1252, message, false))
        message.clear();

    AdviserFile file;
    file.adviserEmail = adviserEmail;
    file.customerNumber = customerNumber;
    file.senderEmail = ownEmail;
    file.message = message;
    file.companyName = TrimString(theGlobal.m_FirmenName, 0, '/');
    const std::string ini = MandantIni(theGlobal.m_FirmenPath);
    // The GUID is how the reply finds its way back to this company in FindCompanyByGuid. It is
    // created at the first sending and has to be stored in mandant.ini before the file goes out,
    // so a failure to store it ends the sending.
    file.guid = zlv::readProfileString(ini, "MAIN", "GUID", "");
    if (file.guid.empty()) {
        mystring guid;
        CreateGuidString(guid);
        file.guid = guid.c_str();
        if (file.guid.empty() || !zlv::writeProfileString(ini, "MAIN", "GUID", file.guid)) {
            prompts.Message(kExchangeFailed, false);
            return false;
        }
    }

    std::string failed;
    // The copies are made from the files on disk, so changes still held in memory have to be
    // written first.
    if (!theGlobal.SaveAll(&failed)) {
        prompts.Message("Die Tabelle '" + failed + "' konnte nicht gespeichert werden.", false);
        return false;
    }
    WorkFolder work;
    if (!work.Ok()) {
        prompts.Message(kExchangeFailed, false);
        return false;
    }
    const std::vector<std::string> names = TableNames();
    for (const std::string& name : names) {
        if (!CopyFile(theGlobal.m_FirmenPath + name, work.File(name))) {
            prompts.Message("Fehler beim Kopieren der Datenbank.\nBitte beenden Sie Anwendung und probieren Sie es "
                            "erneut!",
                            false);
            return false;
        }
    }
    // Declared after work and therefore destroyed before it: on an early return the copies are
    // closed first and their folder is removed afterwards.
    OpenCopies copies;
    for (const std::string& name : names) {
        const std::string path = work.File(name);
        // The copies carry the company's own password.
        const char* password = theGlobal.m_Password.empty() ? nullptr : theGlobal.m_Password.c_str();
        KORVAX_DB db = theKorvaxApi.OpenDB(path.c_str(), password, 1, 0, nullptr, 1, 0, 0);
        if (!db) {
            prompts.Message("Fehler beim Öffnen der Datenbank!"_cp1252, false);
            return false;
        }
        copies.Add(path, db);
        // Only the copy gets the customer number as its password; the company's own table keeps
        // its protection. Save has to come before the read below, because the bytes are taken from
        // the file on disk.
        theKorvaxApi.KORVAX_SetPWDAndCompression(db, customerNumber.c_str(), 1);
        std::string bytes;
        if (theKorvaxApi.Save(db, nullptr) != 1 || !zlv::readWholeFile(zlv::fileSystemName(path), bytes)) {
            prompts.Message(kExchangeFailed, false);
            return false;
        }
        file.tables.push_back(std::move(bytes));
    }
    copies.CloseAll();

    const std::string folder = AdviserExchangeFolder();
    const std::string target = folder + kFileName;
    // Stays empty when the folder itself could not be made; the message then names the target
    // alone.
    std::string error;
    if (!MakeFolder(folder) || !zlv::writeFileAtomically(zlv::fileSystemName(target), WriteAdviserFile(file), &error)) {
        prompts.Message("Die Datei '" + target + "' konnte nicht geschrieben werden." +
                            (error.empty() ? std::string() : "\n" + error),
                        false);
        return false;
    }

    if (prompts.Ask("Wollen Sie die Daten manuell (N) versenden, oder mit dem Standard-Emailprogramm (J)?\n\n\n"
                    "Es wird anschließend ein Explorerfenster mit der zu versendenden Datendatei geöffnet.\n"
                    "Sollte es Probleme mit dem automatischen Versand geben oder Sie generell manuell versenden "
                    "wollen,\nkönnen Sie diese Datei als Anhang zum Versand einer Email an Ihren Steuerberater "
                    "benutzen."_cp1252)) {
        CMapi mapi;
        mapi.LoadMapi();
        if (!mapi.IsLoaded()) {
            prompts.Message("Die MAPI-Schnittstelle kann nicht initialisiert werden!", false);
        } else if (!mapi.Logon("", "", nullptr)) {
            prompts.Message("Fehler beim Logon!", false);
        } else {
            CMapiMessage mail;
            mail.to.Add(adviserEmail.c_str());
            mail.subject = ("Datenaustausch Kundennummer: " + customerNumber).c_str();
            mail.text = "Daten anbei...";
            mail.attachmentPaths.Add(target.c_str());
            mapi.SendMail(mail);
            mapi.Logoff();
        }
    }
    // The folder opens whether or not the mail worked, so the file can still be attached by hand.
    // The result true means the file was written, not that a mail was sent.
    prompts.OpenFolder(folder);
    return true;
}

// --- Receiving --------------------------------------------------------------------

bool FindCompanyByGuid(const std::string& expected, const std::string& guid, std::string& found)
{
    found.clear();
    // Creates the folder of the expected name if there is none, so that the loop below can come
    // across it as an empty candidate. The result is not needed: without the folder the loop just
    // finds no such entry.
    MakeFolder(expected);
    const std::string data = GetDataPath();
    DIR* dir = ::opendir(zlv::fileSystemName(data).c_str());
    if (!dir) return false;
    std::string result;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = zlv::engineName(entry->d_name);
        if (name == "." || name == ".." || IsProgramFolder(name)) continue;
        const std::string folder = data + name + "/";
        if (!IsFolder(folder)) continue;
        const std::string stored = zlv::readProfileString(MandantIni(folder), "MAIN", "GUID", "");
        // A matching GUID wins over the name and ends the search, so a company whose folder was
        // renamed is still found. Folders without a GUID never match.
        if (!stored.empty() && zlv::equalsNoCase(stored, guid)) {
            result = folder;
            break;
        }
        // The expected folder is only a fallback, and only while it has no bookings table. If
        // \"Firma\" already holds a company with another GUID, nothing is found and the caller
        // goes on to \"Firma2\".
        if (result.empty() && zlv::equalsNoCase(folder, expected) && !Exists(folder + "Buchungen.dbd"))
            result = folder;
    }
    ::closedir(dir);
    found = result;
    return !found.empty();
}

namespace {

// The receiving company: its folder, whether it is the open one, and the
// password and compression its tables carry.
struct Target {
    std::string folder;
    bool open = false;
    std::string password;
    bool compressed = false;
};

// Journal bookings of the adviser into the company's bookings table: the same
// identity text updates, another is added at the root. Accounts are linked
// by the saved numbers in the receiver's accounts tables; a booking whose
// account the receiver lacks is marked invalid.
struct MergeCounts {
    // unlinked overlaps with the other two: a booking with an unknown account is still written and
    // counts as updated or added as well.
    int updated = 0, added = 0, unlinked = 0;
};

MergeCounts MergeJournal(KORVAX_DB imported, KORVAX_DB target, KORVAX_DB konten, KORVAX_DB konten07)
{
    MergeCounts counts;
    // The identity texts of the company's bookings, first one wins.
    std::map<std::string, int32_t> known;
    {
        zlv::IdList existing;
        zlv::ListEntries(target, nullptr, existing);
        for (int32_t candidate : existing) {
            char other[40] = {};
            theKorvaxApi.GetInternalData(target, candidate, nullptr, nullptr, nullptr, other);
            if (other[0]) known.emplace(other, candidate);
        }
    }
    zlv::IdList incoming;
    zlv::ListEntries(imported, "\\eval{IM_STAPEL|=|0}", incoming);
    for (int32_t id : incoming) {
        char identity[40] = {};
        theKorvaxApi.GetInternalData(imported, id, nullptr, nullptr, nullptr, identity);
        // A booking without an identity text is not looked up and so always becomes a new record.
        const auto hit = identity[0] ? known.find(identity) : known.end();
        const int32_t found = hit == known.end() ? -1 : hit->second;
        CBuchung b;
        b.Read(id, imported);
        const std::time_t* date = b.GetBelegdatum();
        // Bookings dated before 2007 are looked up in the older accounts table; later ones, and
        // those without a date, in konten07.
        KORVAX_DB accounts = date && zlv::YearOf(*date) < 2007 ? konten : konten07;
        bool linked = true;
        // Each side is given by the saved account number and the two fields that link to the
        // account. The links are looked up anew, because the ids in the adviser's file belong to
        // the adviser's own accounts table.
        for (auto [saved, name, number] :
             {std::tuple{CBuchung::SOLLKONTO_NUMMER_SICHERUNG, CBuchung::SOLLKONTO_NAME, CBuchung::SOLLKONTO_NUMMER},
              std::tuple{CBuchung::HABENKONTO_NUMMER_SICHERUNG, CBuchung::HABENKONTO_NAME,
                         CBuchung::HABENKONTO_NUMMER}}) {
            const std::string nummer = Trim(b[saved]);
            int32_t account = -1;
            // A split part keeps one side empty: that side stays unlinked.
            if (!nummer.empty() &&
                (theKorvaxApi.HasDataMember(accounts, 2, nummer.c_str(), 1, 0, &account, -1) <= 0 || account < 0)) {
                linked = false;
                account = -1;
            }
            // Both link fields get the receiver's account id, or -1 when the side is empty or its
            // account is unknown.
            b[name] = b[number] = std::to_string(account);
        }
        if (!linked) {
            b[CBuchung::INVALID] = "1";
            ++counts.unlinked;
        }
        if (found >= 0) {
            b.Write(found, false, target);
            ++counts.updated;
        } else {
            const int32_t added = theKorvaxApi.AddRecord(target, -2, nullptr, 0, nullptr, -1, 0, nullptr);
            // A record that cannot be created is passed over and not counted as added; the merge
            // goes on with the next booking.
            if (added < 0) continue;
            b.Write(added, false, target);
            // With the identity text stored, the same booking in a later file updates this record
            // instead of adding another. Entering it in known does the same within one file: a
            // text that occurs twice gives one added and one updated.
            theKorvaxApi.SetInternalData(target, added, nullptr, nullptr, nullptr, identity);
            if (identity[0]) known.emplace(identity, added);
            ++counts.added;
        }
    }
    return counts;
}

// The adviser's file, read and checked; its message is shown.
bool ReadAdviserReply(AdviserPrompts& prompts, AdviserFile& file)
{
    std::string path;
    if (!prompts.ChooseFile(kFileName, path)) return false;
    std::string bytes;
    if (!zlv::readWholeFile(path, bytes)) {
        prompts.Message("Die Datei '" + zlv::engineName(path) + "' konnte nicht gelesen werden.", false);
        return false;
    }
    if (const std::string refusal = ReadAdviserFile(bytes, file); !refusal.empty()) {
        prompts.Message(refusal, false);
        return false;
    }
    bytes.clear();
    // The company name becomes a folder name later on, so a reserved one is refused before
    // anything is unpacked.
    if (IsProgramFolder(file.companyName)) {
        prompts.Message("Der Firmenname \"" + file.companyName +
                            "\" ist dem Programm vorbehalten; die Daten werden nicht übernommen."_cp1252,
                        false);
        return false;
    }
    if (!Trim(file.message).empty()) {
        std::string text = file.message;
        prompts.Memo("Ihr Steuerberater hat Ihnen eine Nachricht hinterlassen.", text, true);
    }
    return true;
}

// Every table is unpacked into the work folder and opened, without the
// adviser's protection; bookingsCopy is the bookings table's place.
bool UnpackTables(AdviserPrompts& prompts, const AdviserFile& file, const WorkFolder& work,
                  const std::vector<std::string>& names, OpenCopies& copies, size_t& bookingsCopy)
{
    bookingsCopy = names.size();
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string copy = work.File(names[i]);
        if (!zlv::writeFileAtomically(zlv::fileSystemName(copy), file.tables[i])) {
            prompts.Message(kExchangeFailed, false);
            return false;
        }
        KORVAX_DB db = theKorvaxApi.OpenDB(copy.c_str(), file.customerNumber.c_str(), 1, 0, nullptr, 1, 0, 0);
        if (!db) {
            prompts.Message(kExchangeFailed, false);
            return false;
        }
        copies.Add(copy, db);
        // The tables were packed with the customer number as password. It is taken off and the
        // copy saved, so that the file on disk can be copied as it is into a company without
        // protection.
        if (theKorvaxApi.KORVAX_SetPWDAndCompression(db, "", 0) != 1 || theKorvaxApi.Save(db, nullptr) != 1) {
            prompts.Message(kExchangeFailed, false);
            return false;
        }
        if (zlv::equalsNoCase(names[i], "Buchungen.dbd")) bookingsCopy = i;
    }
    if (bookingsCopy == names.size()) {
        prompts.Message(kExchangeFailed, false);
        return false;
    }
    return true;
}

// The company folder: found by GUID, else the name with the first free
// number; existing tells whether it holds a company already. The folder
// takes the file's GUID.
bool FindTargetCompany(AdviserPrompts& prompts, const AdviserFile& file, Target& target, bool& existing)
{
    const std::string data = GetDataPath();
    if (!FindCompanyByGuid(data + file.companyName + "/", file.guid, target.folder)) {
        // Tries the numbers 2 to 999 and takes the first folder that mkdir can create, for example
        // \"Firma2\". Since mkdir fails on a name that is already there, another company's folder
        // is not taken.
        for (int n = 2; n < 1000 && target.folder.empty(); ++n) {
            const std::string folder = data + file.companyName + std::to_string(n) + "/";
            if (!Exists(folder) && ::mkdir(zlv::fileSystemName(folder).c_str(), 0700) == 0) target.folder = folder;
        }
        if (target.folder.empty()) {
            prompts.Message(kExchangeFailed, false);
            return false;
        }
    }
    // The name comes from the received file, so the resolved place is checked before the GUID or a
    // table is written there.
    if (!InsideDataFolder(target.folder)) {
        prompts.Message("Das Datenformat ist inkompatibel.", false);
        return false;
    }
    target.open = theGlobal.IsOpen() && zlv::equalsNoCase(target.folder, theGlobal.m_FirmenPath);
    // Has to be settled now: once TakeOverTables has run, a new company has a bookings table too
    // and could no longer be told from an old one.
    existing = Exists(target.folder + "Buchungen.dbd");
    if (target.open) {
        target.password = theGlobal.m_Password;
        target.compressed = theGlobal.m_Compression;
    } else if (existing) {
        // The company's own protection, from its settings table.
        const std::string settings = target.folder + "Einstellungen.dbd";
        KORVAX_DB db = theKorvaxApi.OpenDB(settings.c_str(), nullptr, 1, 0, nullptr, 1, 1, 0);
        if (!db) {
            prompts.Message(kExchangeFailed, false);
            return false;
        }
        char password[64] = {};
        int32_t compressed = 0;
        theKorvaxApi.KORVAX_GetPWDAndCompression(db, password, &compressed);
        target.password = password;
        target.compressed = compressed != 0;
        theKorvaxApi.CloseDBByFileName(settings.c_str());
    }
    // Written before the tables are copied. If copying fails later, another attempt finds this
    // same folder by its GUID instead of creating one more.
    if (!zlv::writeProfileString(MandantIni(target.folder), "MAIN", "GUID", file.guid)) {
        prompts.Message(kExchangeFailed, false);
        return false;
    }
    return true;
}

// Tables the company lacks, and the fixed assets always, with the company's
// own protection.
bool TakeOverTables(AdviserPrompts& prompts, const std::vector<std::string>& names, const WorkFolder& work,
                    const OpenCopies& copies, const Target& target)
{
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string to = target.folder + name;
        const bool assets = zlv::equalsNoCase(name, "anlagen.dbd");
        // Tables the company already has stay as they are; its bookings are merged later instead
        // of being replaced.
        if (!assets && Exists(to)) continue;
        KORVAX_DB copy = copies.Handle(i);
        // The copies are without protection since UnpackTables. The company's password and
        // compression have to be saved into the copy first, because CopyFile reads it from disk.
        if (!target.password.empty() || target.compressed) {
            theKorvaxApi.KORVAX_SetPWDAndCompression(copy, target.password.c_str(), target.compressed ? 1 : 0);
            theKorvaxApi.Save(copy, nullptr);
        }
        // The open company holds this table in the engine, so it is closed before its file is
        // replaced.
        if (assets && target.open && theGlobal.m_dbAnlagen) {
            theKorvaxApi.CloseDB(theGlobal.m_dbAnlagen);
            theGlobal.m_dbAnlagen = nullptr;
        }
        const bool copied = CopyFile(work.File(name), to);
        // The table is opened again even when copying failed, and only then is the failure
        // reported, so the open company is not left with a closed table for that reason.
        if (assets && target.open)
            theGlobal.m_dbAnlagen = theKorvaxApi.OpenDB(to.c_str(), theGlobal.m_Password.c_str(), 1, 0, nullptr, 1, 0, 0);
        if (!copied) {
            prompts.Message(kExchangeFailed, false);
            return false;
        }
    }
    return true;
}

// The adviser's journal bookings into the company's bookings (the open
// company's tables, or those of the other company opened for it).
bool MergeAdviserJournal(AdviserPrompts& prompts, const Target& target, OpenCopies& copies, size_t bookingsCopy)
{
    // These handles serve when the receiving company is the open one; for another company the
    // three tables are opened below and closed after the merge.
    KORVAX_DB bookings = theGlobal.m_dbBuchungen;
    KORVAX_DB konten = theGlobal.m_dbKonten, konten07 = theGlobal.m_dbKonten07;
    std::vector<std::string> opened;
    if (!target.open) {
        for (const char* name : {"Buchungen.dbd", "Konten.dbd", "Konten07.dbd"}) {
            const std::string table = target.folder + name;
            KORVAX_DB db = theKorvaxApi.OpenDB(table.c_str(), target.password.c_str(), 1, 0, nullptr, 1, 0, 0);
            // When one table cannot be opened, those opened before it are closed again and no
            // booking has been changed yet.
            if (!db) {
                for (auto it = opened.rbegin(); it != opened.rend(); ++it) theKorvaxApi.CloseDBByFileName(it->c_str());
                prompts.Message(kExchangeFailed, false);
                return false;
            }
            opened.push_back(table);
            (std::string(name) == "Buchungen.dbd" ? bookings : std::string(name) == "Konten.dbd" ? konten : konten07) = db;
        }
    }
    const MergeCounts counts = MergeJournal(copies.Handle(bookingsCopy), bookings, konten, konten07);
    copies.CloseAll();
    // Closing saves the other company's changed bookings.
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) theKorvaxApi.CloseDBByFileName(it->c_str());
    char text[160];
    std::snprintf(text, sizeof text, "%d Buchungen wurden aktualisiert, %d Buchungen wurden neu angelegt.",
                  counts.updated, counts.added);
    std::string report = text;
    if (counts.unlinked > 0)
        report += "\n\n" + std::to_string(counts.unlinked) +
                  " Buchungen nennen Konten, die es in dieser Firma nicht gibt; sie wurden als ungültig markiert."_cp1252;
    prompts.Message(report, false);
    // Only the open company's bookings changed in tables the running program is using, so only
    // then are the prompts told.
    if (target.open) prompts.JournalMerged();
    return true;
}

} // namespace

bool ReceiveFromAdviser(AdviserPrompts& prompts)
{
    AdviserFile file;
    if (!ReadAdviserReply(prompts, file)) return false;
    // Every table is unpacked and opened before a company changes.
    WorkFolder work;
    if (!work.Ok()) {
        prompts.Message(kExchangeFailed, false);
        return false;
    }
    const std::vector<std::string> names = TableNames();
    // As in sending, the copies come after the work folder so that they are closed before it is
    // removed.
    OpenCopies copies;
    size_t bookingsCopy = names.size();
    if (!UnpackTables(prompts, file, work, names, copies, bookingsCopy)) return false;
    Target target;
    bool existing = false;
    if (!FindTargetCompany(prompts, file, target, existing)) return false;
    if (!TakeOverTables(prompts, names, work, copies, target)) return false;
    // A folder without bookings before has just received them with the other tables, so there is
    // nothing to merge.
    if (!existing) {
        copies.CloseAll();
        prompts.Message("Die Daten wurden komplett übernommen."_cp1252, false);
        return true;
    }
    return MergeAdviserJournal(prompts, target, copies, bookingsCopy);
}

} // namespace zelvaro::exchange

/*
 * Serves as a transfer module that sends nothing: it checks a data set, shows it and stores it in
 * a local folder. Check parses the file through ReadDataSet and, if there are no errors, keeps the
 * bytes, the header and the parsed contents as members. Com works from those members, mode 8
 * handing the contents to the presenter and mode 9 writing the bytes and header out. The flag
 * checked_ guards this order: Check sets it, Init and Shutdown clear it, and Com refuses without
 * it.
 */
#include "zelvaro/elster/offline_module.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "zelvaro/elster/tax_numbers.h"

namespace zelvaro::elster {

namespace {

// One presenter serves all module objects. As a local static it is ready on first use, even during
// static initialisation.
OfflineModule::PreviewPresenter& Presenter()
{
    static OfflineModule::PreviewPresenter presenter;
    return presenter;
}

std::string Stamp(std::time_t when)
{
    struct tm parts {};
    localtime_r(&when, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

// A folder only the user can read, with every missing level.
bool MakePrivateFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The folder itself is tested rather than the error from creating it, so one that already
    // exists is accepted and gets mode 0700 too.
    if (!std::filesystem::is_directory(folder, error)) return false;
    ::chmod(folder.c_str(), 0700);
    return true;
}

} // namespace

void OfflineModule::InstallPreview(PreviewPresenter presenter) { Presenter() = std::move(presenter); }

int OfflineModule::Init(int, int)
{
    checked_ = false;
    return 0;
}

std::string OfflineModule::ErrorText(uint16_t code)
{
    switch (code) {
    case kNoFile: return "Die Datensatz-Datei kann nicht gelesen werden.";
    case kMalformed: return "Der Datensatz ist fehlerhaft aufgebaut.";
    case kNotChecked: return "Es liegt kein geprüfter Datensatz vor."_cp1252;
    case kNoPreview: return "Die Vorschau kann nicht angezeigt werden.";
    case kNotStored: return "Der Datensatz konnte nicht im Ausgangsordner gespeichert werden.";
    case kUnknownMode: return "Unbekannte Anforderung an das Übertragungsmodul."_cp1252;
    case kNoList: return "Ein Finanzamtsverzeichnis ist nicht vorhanden.";
    case kBadNumber: return "Die Steuernummer ist ungültig."_cp1252;
    case kNoDirectory: return "Die Anschrift des Finanzamts ist nicht bekannt.";
    default: return "Unbekannter Fehler des Übertragungsmoduls."_cp1252;
    }
}

int OfflineModule::List(const std::string& selector, std::string& pairs)
{
    pairs.clear();
    if (selector != "L") return kNoList;   // no tax office directory
    for (const Land& land : Laender()) {
        // The same sign parts number from name and pair from pair: 1 and 2 with the names A and B
        // give "1|A|2|B".
        if (!pairs.empty()) pairs += "|";
        pairs += std::to_string(land.id) + "|" + land.name;
    }
    return 0;
}

int OfflineModule::Info(std::string& text)
{
    text = "Zelvaro-Übertragungsmodul (offline)\n\n"
           "Dieses Modul prüft und zeigt die Umsatzsteuervoranmeldung, überträgt aber keine Daten "
           "an die Finanzverwaltung. Beim Senden wird der Datensatz nur im Ausgangsordner der Firma gespeichert."_cp1252;
    return 0;
}

int OfflineModule::CheckElsterNumber(const std::string& elsterNumber)
{
    return IsNationwideTaxNumber(elsterNumber) ? 0 : kBadNumber;
}

int OfflineModule::ConvertTaxNumber(const std::string& entered, const std::string& office, std::string& elsterNumber,
                                    std::string& errorText)
{
    return NationwideTaxNumber(entered, office, elsterNumber, errorText) ? 0 : kBadNumber;
}

// Asks nothing and leaves the text alone; the nonzero result makes ModuleCalls keep the caller's
// number.
int OfflineModule::AskTaxNumber(std::string&) { return kBadNumber; }

int OfflineModule::TaxOffice(const std::string&, TaxOfficeRecord& record)
{
    record = {};
    return kNoDirectory;
}

void OfflineModule::Shutdown()
{
    checked_ = false;
    file_.clear();
    header_.clear();
}

int OfflineModule::Check(const std::string& header, const std::string& dataSetPath, std::string& answer)
{
    // Cleared before anything can fail, so a failed check also locks Com for the data set accepted
    // earlier, which is still in the members.
    checked_ = false;
    std::string file;
    if (!zlv::readWholeFile(dataSetPath, file)) {
        answer = ErrorText(kNoFile);
        return kNoFile;
    }
    DataSetContents contents;
    const std::string errors = ReadDataSet(file, header, contents);
    if (!errors.empty()) {
        answer = "Der Datensatz ist fehlerhaft:\n" + errors;
        return kMalformed;
    }
    // Keeping the bytes lets Com store exactly what was checked, even if the file at dataSetPath
    // changes later.
    file_ = std::move(file);
    header_ = header;
    contents_ = std::move(contents);
    checked_ = true;
    return 0;
}

int OfflineModule::Com(int mode, std::string& answer, int)
{
    if (!checked_) {
        answer = ErrorText(kNotChecked);
        return kNotChecked;
    }
    if (mode == 8) {
        const PreviewPresenter& show = Presenter();
        // answer is not filled here; the text for this code comes from ErrorText.
        if (!show || !show(contents_)) return kNoPreview;
        return 0;
    }
    if (mode != 9) return kUnknownMode;
    if (outbox_.empty() || !MakePrivateFolder(outbox_)) {
        answer = ErrorText(kNotStored);
        return kNotStored;
    }
    std::string base = outbox_ + "/UStVA-" + Stamp(now());
    // Two stores within one second would get the same name, so the second ends in "-2". The time
    // is read anew on each round.
    for (int n = 2; std::filesystem::exists(base + ".UST"); ++n) base = outbox_ + "/UStVA-" + Stamp(now()) + "-" + std::to_string(n);
    const std::string dataSet = base + ".UST", header = base + "-Vorsatz.txt";
    if (!zlv::writeFileAtomically(dataSet, file_) || !zlv::writeFileAtomically(header, header_)) {
        answer = ErrorText(kNotStored);
        return kNotStored;
    }
    // Result 0 means stored, not sent, and this text is what says so.
    answer = "Es wurden keine Daten an das Finanzamt übertragen: dieses Programm versendet keine Steuerdaten.\n\n"
             "Der geprüfte Datensatz wurde gespeichert unter\n"_cp1252 + zlv::engineName(dataSet) +
             "\nund der Vorsatz unter\n" + zlv::engineName(header) +
             "\n\nBitte reichen Sie die Voranmeldung auf einem anderen Weg beim Finanzamt ein.";
    return 0;
}

} // namespace zelvaro::elster

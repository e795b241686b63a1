#pragma once
// What the restore dialog does, apart from its widgets: which state it opens
// in, which folder it proposes, and what it reports after a run. Texts are
// Windows-1252, as everywhere inside the programs.

#include "backup/shared/self_extractor.h"
#include "platform/cp1252_literal.h"

#include <functional>
#include <string>
#include <vector>

namespace backup {

// The restore program's texts.
namespace restore_text {
constexpr const char kAppName[] = "Zelvaro Backup-SFX";
constexpr const char kCaption[] = "Backupdateien wiederherstellen";
static constexpr const auto& kChooseTarget = "Bitte wählen Sie ein Zielverzeichnis zum Extrahieren aus..."_cp1252;   // 1
static constexpr const auto& kNoData = "Das Archiv enthält keine Daten."_cp1252;                                     // 2, 3
constexpr const char kCannotCreate[] = "Fehler beim Erzeugen der Ausgabedatei.";                          // 4
constexpr const char kInternalError[] = "Interner Fehler";                                               // 5
constexpr const char kExtracted[] = "%d Dateien wurden erfolgreich extrahiert.";                          // 6
static constexpr const auto& kSkipped = "%d Dateien wurden aufgrund des Dateidatums übersprungen."_cp1252;
constexpr const char kStopped[] = "Die Wiederherstellung wurde abgebrochen. %d Dateien wurden extrahiert.";
constexpr const char kFailedCount[] = "%d Dateien konnten nicht wiederhergestellt werden.";
const std::string kLastFailure = "Zuletzt: ";
static constexpr const auto& kDamaged = "Das Archiv ist beschädigt: "_cp1252;
constexpr const char kNothingReplaced[] = "Es wurde keine Datei ersetzt.";
constexpr const char kCompanyKept[] = " Keine ihrer Dateien wurde ersetzt.";
constexpr const char kNameNotAllowed[] = "\" im Archiv ist nicht erlaubt; diese Datei wurde nicht wiederhergestellt.";
static constexpr const auto& kBrowseCaption = "Bitte wählen Sie das Zielverzeichnis aus..."_cp1252;
constexpr const char kTotalProgress[] = "Gesamtfortschritt:";
constexpr const char kCurrentFile[] = "Aktuelle Datei:";
constexpr const char kExtracting[] = "Extrahiere: ";
static constexpr const auto& kKeepNewer = "Neuere Dateien nicht überschreiben"_cp1252;
constexpr const char kExtract[] = "Extrahieren";
constexpr const char kQuit[] = "Beenden";
} // namespace restore_text

// "" stays ""; otherwise trailing "/" cut and one appended.
std::string AddBackslash(std::string path);

class RestoreSession {
public:
    // Reads the table of contents of the archive (the program's own file
    // unless another is given).
    explicit RestoreSession(const std::string& archivePath = {});

    // False when the archive holds no readable table of contents: the dialog
    // then offers nothing but "Beenden".
    bool HasData() const { return hasData_; }
    const char* StatusText() const { return hasData_ ? restore_text::kChooseTarget : restore_text::kNoData; }
    // The folder proposed as target: the folder stored in the archive when it
    // is an absolute folder that can be used safely, else the folder of the
    // archive followed by "daten/".
    const std::string& ProposedTarget() const { return proposedTarget_; }

    // The target as the run will take it, or empty when the text names no
    // absolute folder.
    static std::string TargetFromText(const std::string& text);

    // Runs the extraction; the hooks see every entry about to start (returning
    // false stops before it), every entry done and the percent of the current
    // one. Gives the messages to show, one after the other.
    struct Hooks {
        std::function<bool(const CSEFileInfo&)> begin;
        std::function<void(const CSEFileInfo&)> done;
        std::function<void(int)> progress;
    };
    std::vector<std::string> Extract(const std::string& target, bool keepNewer, const Hooks& hooks);

    size_t EntryCount() const { return extractor_.GetFileCount(); }
    int LastResult() const { return lastResult_; }
    CSelfExtractor& Extractor() { return extractor_; }

private:
    static bool Callback(int code, void* data, void* user);
    std::string FailureText() const;

    CSelfExtractor extractor_;
    bool hasData_ = false;
    std::string proposedTarget_;
    const Hooks* hooks_ = nullptr;
    int lastResult_ = 0;
};

// printf of one "%d" into a 1252 text.
std::string FormatCount(const char* text, size_t count);

} // namespace backup

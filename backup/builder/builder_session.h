#pragma once
// What the backup builder does, apart from its dialog: where the data folder
// is, which files it packs, the proposed archive name, and what "Starten..."
// reports. Texts are Windows-1252; paths are file-system paths.

#include "backup/shared/self_extractor.h"
#include "platform/cp1252_literal.h"
#include "platform/profile_store.h"
#include "platform/win_time.h"

#include <functional>
#include <string>
#include <vector>

namespace backup {

namespace builder_text {
constexpr const char kAppName[] = "Zelvaro Backup";
constexpr const char kCaption[] = "Backupfunktion";
constexpr const char kOutputLabel[] = "Name der Backupdatei:";
constexpr const char kFileList[] = "Dateiliste:";
constexpr const char kNameColumn[] = "Name";
static constexpr const auto& kSizeColumn = "Größe (Bytes)"_cp1252;
constexpr const char kStart[] = "Starten...";
constexpr const char kQuit[] = "Beenden";
constexpr const char kFilePrefix[] = "Datei: ";
constexpr const char kCompressing[] = "Komprimiere... ";
constexpr const char kDone[] = "Das Backup ist beendet.";
static constexpr const auto& kNoOutputName = "Sie müssen zuerst den Namen einer Ausgabedatei festlegen!"_cp1252;
constexpr const char kSuccess[] = "Die Ausgabedatei wurde erfolgreich erstellt.";
constexpr const char kWrongFolder[] = "Falsches Verzeichnis...";
constexpr const char kUnknownError[] = "Unbekannter Fehler.";
constexpr const char kSaveTitle[] = "Name der Ausgabedatei";
constexpr const char kSaveFilter[] = "Exe-Dateien (*.exe);;Alle Dateien (*)";
} // namespace builder_text

// The folder the builder packs and the folder above it, both ending in "/".
struct DataLocation {
    std::string root;
    std::string dataFolder;
};

// The data folder of the installation the builder belongs to: of the
// profile sections ZLV, ZLV_MANDANT and ZLV_STB the first whose PROGRAMPATH
// names ownFolder (ASCII letters in any case) gives it by its DATAPATH. With
// no such section, or an empty or relative DATAPATH, the user's standard data
// folder is taken.
DataLocation FindDataLocation(const zlv::ProfileStore& store, const std::string& ownFolder);

// Walks a folder: a folder's own matching entries first (sorted as the
// program sorts names), then each sub-folder's contents in turn. Symbolic
// links to folders are not walked into, so a loop cannot hold the walk.
// callback(path) for each entry, "." and ".." included, unless foldersOnly;
// in foldersOnly mode callback(path) for each sub-folder, and a false answer
// ends the walk.
bool WalkFolder(std::string folder, const std::vector<std::string>& masks, bool foldersOnly, bool recurse,
                const std::function<bool(const std::string&)>& callback,
                const std::function<void(const std::string&)>& folderCallback = {});

// A file that cannot be packed, and why.
struct LeftOutFile {
    std::string path;
    EntryProblem problem;
};

// "zlv_backup_05.03.2007_09.04.07.exe" in the output folder.
std::string ProposedOutputName(const std::string& outputFolder, const zlv::SYSTEMTIME& now);

class BuilderSession {
public:
    // Finds the data folder and collects its files; nothing is written.
    BuilderSession(const zlv::ProfileStore& store, const std::string& ownFolder, const zlv::SYSTEMTIME& now);

    const DataLocation& Location() const { return location_; }
    const std::string& OutputFolder() const { return outputFolder_; }
    const std::string& ProposedName() const { return proposedName_; }
    CSelfExtractor& Extractor() { return extractor_; }
    const std::vector<LeftOutFile>& LeftOut() const { return leftOut_; }

    // The question put before writing when files are left out; empty when
    // every file is packed.
    std::string LeftOutQuestion() const;

    // Writes the archive; gives the message to show. The folders of the
    // output path are made first.
    std::string Start(const std::string& outputName, SfxCallback callback, void* user);
    int LastResult() const { return lastResult_; }

private:
    std::string ResultText(int result) const;

    DataLocation location_;
    std::string outputFolder_;
    std::string proposedName_;
    CSelfExtractor extractor_;
    std::vector<LeftOutFile> leftOut_;
    int lastResult_ = 0;
};

} // namespace backup

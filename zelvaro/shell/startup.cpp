/*
 * Brings the program from its command line to an open company and takes it down again. Run() goes
 * through fixed stages: profile entries, data folder, engine, command line, company; a stage that
 * fails shows a message and ends the start with false. The order matters, because companies are
 * listed and opened only after the engine is bound. Shutdown() is the counterpart and uses
 * engineBound_ to know whether there is an engine to release. Folder names are held in cp1252 and
 * converted to UTF-8 where the file system is used.
 */
#include "zelvaro/shell/startup.h"

#include "platform/cp1252_literal.h"
#include "platform/profile_store.h"
#include "platform/text.h"
#include "zelvaro/shell/company_services.h"
#include "zelvaro/widgets/messages.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace zelvaro {

namespace fs = std::filesystem;

// Follows the link Linux keeps to the running executable, so the result does not depend on the
// current directory. It ends in "/"; if the link cannot be read, the current directory stands in.
std::string ProgramFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    return zlv::cp1252FromUtf8(exe.parent_path().string()) + "/";
}

// Accepts a single path component. The test for a leading dot covers "." and ".." as well as
// hidden folders, so the name cannot lead out of the folder it is appended to.
bool IsPlainFolderName(const std::string& name)
{
    if (name.empty() || name.front() == '.') return false;
    return name.find_first_of("/\\") == std::string::npos;
}

// arguments excludes the program's own name. None at all is fine and leaves company empty, while
// an empty string given as an argument is refused as an invalid name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    if (arguments.empty()) return line;
    if (arguments.size() > 1 || (!arguments[0].empty() && arguments[0][0] == '-')) {
        line.ok = false;
        line.message = "Aufruf: zelvaro [Firma]\n\nDas Programm nimmt höchstens einen Firmennamen an."_cp1252;
        return line;
    }
    if (!IsPlainFolderName(arguments[0])) {
        line.ok = false;
        line.message = "Der Firmenname '" + arguments[0] + "' ist ungültig."_cp1252;
        return line;
    }
    line.company = arguments[0];
    return line;
}

namespace {

// Copies a folder's content below target, leaving existing files alone.
void CopyMissing(const fs::path& source, const fs::path& target)
{
    // The overloads with an error code are used so that a failed copy does not throw.
    // skip_existing preserves templates the user has changed.
    std::error_code ec;
    if (!fs::is_directory(source, ec)) return;
    fs::create_directories(target, ec);
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
}

bool FolderExists(const std::string& folder)
{
    std::error_code ec;
    return !folder.empty() && fs::is_directory(zlv::utf8FromCp1252(folder), ec);
}

} // namespace

void PrepareDataFolder(const std::string& dataFolder, const std::string& programFolder)
{
    const fs::path data = zlv::utf8FromCp1252(dataFolder);
    const fs::path program = zlv::utf8FromCp1252(programFolder);
    std::error_code ec;
    fs::create_directories(data, ec);
    // Failure is not reported from here; CheckDataFolder() tests the folder again afterwards and
    // shows the message.
    if (!fs::is_directory(data, ec)) return;
    for (const char* sub : {"Standard", "Vorlagen"}) CopyMissing(program / sub, data / sub);
}

StartupSequence::StartupSequence(CompanyServices& companies, zlv::ProfileStore& profile, std::string programFolder)
    : companies_(companies), profile_(profile), programFolder_(std::move(programFolder))
{
}

bool StartupSequence::CheckDataFolder()
{
    std::string folder = companies_.DataPath();
    // A stored path whose folder has gone is cleared, and DataPath() is asked once more for the
    // folder to use instead.
    if (!FolderExists(folder)) {
        companies_.ClearDataPath();
        folder = companies_.DataPath();
    }
    // A new user's data folder is made here, with the templates beside it.
    PrepareDataFolder(folder, programFolder_);
    if (FolderExists(folder)) return true;
    ShowMessage(FormatText("Das Verzeichnis\n'%s'\nexistiert nicht. Bitte installieren Sie das Programm erneut.",
                           folder));
    return false;
}

bool StartupSequence::Run(const std::vector<std::string>& arguments)
{
    profile_.writeString("ZLV_MANDANT", "PROGRAMPATH", programFolder_);
    // The first-run move of an old Windows data folder has nothing to move
    // here; the value still records that the first run has happened.
    if (profile_.readInt("ZLV_MANDANT_INSTALLATION", "PROMPT", 0) == 0)
        profile_.writeInt("ZLV_MANDANT_INSTALLATION", "PROMPT", 1);

    if (!CheckDataFolder()) return false;

    // No company is touched while the engine is not fully there.
    const std::string missing = companies_.BindEngine();
    if (!missing.empty()) {
        ShowMessage("Die Programmbibliothek ist unvollständig oder fehlt:\n"_cp1252 + missing +
                        "\n\nBitte installieren Sie das Programm erneut.",
                    zlv::MessageIcon::Error);
        return false;
    }
    // Set only after a complete bind. From here on a false result, for instance for a refused
    // command line, still leaves Shutdown() an engine to unbind.
    engineBound_ = true;

    const CommandLine line = ParseCommandLine(arguments);
    if (!line.ok) {
        ShowMessage(line.message, zlv::MessageIcon::Error);
        return false;
    }
    bool choose = true;
    std::string name;
    if (!line.company.empty()) {
        // Kept as typed at first. The search ignores case, so "muster" finds a company "Muster",
        // and the listed spelling then replaces the typed one.
        commandLineCompany_ = line.company;
        // The two template folders are never companies, even on the command line.
        for (const auto& company : companies_.ListCompanies({"Standard", "Vorlagen"}))
            if (zlv::equalsNoCase(company, line.company)) {
                name = company;
                choose = false;
                break;
            }
        // An unknown name does not end the start: choose stays true, and the typed name is passed
        // on with the unknown mark.
        if (choose) unknownCommandLineCompany_ = true;
        else commandLineCompany_ = name;
    }
    companies_.SetCommandLineCompany(commandLineCompany_, unknownCommandLineCompany_);
    // A null name always goes with choose being true, both for no argument and for an unknown
    // company; a match passes the name with choose false.
    return companies_.OpenCompany(name.empty() ? nullptr : &name, choose);
}

std::vector<std::string> StartupSequence::Shutdown()
{
    // The company is closed while the engine is still bound. Clearing engineBound_ afterwards
    // keeps a second call from unbinding twice.
    std::vector<std::string> failed = companies_.CloseCompany();
    if (engineBound_) companies_.UnbindEngine();
    engineBound_ = false;
    return failed;
}

} // namespace zelvaro

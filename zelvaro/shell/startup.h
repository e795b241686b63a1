#pragma once
// The program's start-up and shut-down without windows: profile values, the
// data folder, the engine binding, the command line and opening the company.
// Messages go through the UI services.

#include <string>
#include <vector>

namespace zlv { class ProfileStore; }

namespace zelvaro {

class CompanyServices;

// The folder of the running program, with a trailing "/".
std::string ProgramFolder();

// True for a name that is one folder name inside the data folder: not empty,
// no "/" or "\", not "." or ".." and no leading dot.
bool IsPlainFolderName(const std::string& name);

// The company named on the command line.
struct CommandLine {
    bool ok = true;          // false: refused, with message
    std::string message;     // 1252 text of the refusal
    std::string company;     // the name as given, or as found ignoring case
};
// arguments: the program's arguments after the program name and Qt's own.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Creates the data folder with the template folders "Standard" and
// "Vorlagen" copied from the program folder, where they are missing. Nothing
// already there is overwritten.
void PrepareDataFolder(const std::string& dataFolder, const std::string& programFolder);

class StartupSequence {
public:
    StartupSequence(CompanyServices& companies, zlv::ProfileStore& profile, std::string programFolder);

    // Everything before the main window exists; false ends the program (the
    // reason was shown). arguments as for ParseCommandLine.
    bool Run(const std::vector<std::string>& arguments);
    // Closes the company and unloads the engine; gives the tables that could
    // not be saved.
    std::vector<std::string> Shutdown();

    const std::string& CommandLineCompany() const { return commandLineCompany_; }
    bool UnknownCommandLineCompany() const { return unknownCommandLineCompany_; }

private:
    bool CheckDataFolder();

    CompanyServices& companies_;
    zlv::ProfileStore& profile_;
    std::string programFolder_;
    std::string commandLineCompany_;
    bool unknownCommandLineCompany_ = false;
    bool engineBound_ = false;
};

} // namespace zelvaro

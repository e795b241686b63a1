/*
 * Gives the rest of the program one access point to the user interface and starts external
 * programs without a shell. ui() hands out the installed implementation or, while the pointer is
 * null, a static headless one. runProgram() stands apart from that: it builds the argument vector,
 * spawns the child with an optional working folder and, if asked, waits for its exit code.
 */
#include "platform/ui_services.h"

#include <cerrno>
#include <climits>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace zlv {
namespace {

// Not owned: nothing here deletes it, and null selects the headless default.
UiServices* installed = nullptr;

} // namespace

MessageAnswer HeadlessUiServices::messageBox(std::string_view, std::string_view, MessageIcon,
                                             MessageButtons buttons, void*)
{
    // Picks the refusing answer that the button set really offers; YesNo has no Cancel, so it gets
    // No.
    switch (buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::YesNo: return MessageAnswer::No;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
    }
    return MessageAnswer::Cancel;
}

UiServices& ui()
{
    static HeadlessUiServices headless;
    return installed ? *installed : headless;
}

void installUiServices(UiServices* services) { installed = services; }

int runProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait,
               const std::string& workingFolder)
{
    if (program.empty()) return -1;
    // A bare name is looked up in PATH (xdg-open, sendmail); a path is used as it is.
    const bool searchPath = program.find('/') == std::string::npos;
    std::string path = program;
    // The child changes folder before it executes the program, so a relative path must be made
    // absolute first. From /a, "bin/x" becomes "/a/bin/x" whatever the working folder is.
    if (!searchPath && path[0] != '/' && !workingFolder.empty()) {
        char here[PATH_MAX];
        if (!::getcwd(here, sizeof here)) return -1;
        path = std::string(here) + "/" + path;
    }
    // argv only borrows the characters of path and arguments, so neither may change before the
    // spawn call. The list must end with a null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (!workingFolder.empty() && posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    pid_t pid = 0;
    const int rc = searchPath ? posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), environ)
                              : posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    if (!wait) return 0;
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR just waits again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (!WIFEXITED(status)) return -1;
    const int code = WEXITSTATUS(status);
    // 127 is the conventional status for a program that could not be executed, so it counts as a
    // failure even if the program itself returned it.
    return code == 127 ? -1 : code;
}

} // namespace zlv

#include "platform/ui_services.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace zlv {
namespace {

UiServices* installed = nullptr;

} // namespace

MessageAnswer HeadlessUiServices::messageBox(std::string_view, std::string_view, MessageIcon,
                                             MessageButtons buttons, void*)
{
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

int runProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait)
{
    if (program.empty()) return -1;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    // A bare name is looked up in PATH (xdg-open, sendmail); a path is used as it is.
    const bool searchPath = program.find('/') == std::string::npos;
    const int rc = searchPath ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                              : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) return -1;
    if (!wait) return 0;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (!WIFEXITED(status)) return -1;
    const int code = WEXITSTATUS(status);
    return code == 127 ? -1 : code;
}

} // namespace zlv

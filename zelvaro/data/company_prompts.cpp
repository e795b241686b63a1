// The installed prompts and the template source folder, apart from the
// opening of a company: the batch, the chart upkeep and the shipped views
// use them, and the opening calls those.
#include "zelvaro/data/company_prompts.h"

#include <unistd.h>

#include "platform/file_lookup.h"
#include "platform/ui_services.h"

std::string CommandLineCompany;
bool UnknownCommandLineCompany = false;

namespace {

CompanyPrompts* installedPrompts = nullptr;
std::string templateSource;
bool templateSourceSet = false;

} // namespace

void CompanyPrompts::Message(const std::string& text)
{
    zlv::ui().messageBox(text, "Zelvaro", zlv::MessageIcon::None, zlv::MessageButtons::Ok, nullptr);
}

CompanyPrompts* InstalledCompanyPrompts() { return installedPrompts; }
void InstallCompanyPrompts(CompanyPrompts* prompts) { installedPrompts = prompts; }

void SetTemplateSourceFolder(const std::string& folder)
{
    templateSource = folder;
    templateSourceSet = !folder.empty();
}

std::string TemplateSourceFolder()
{
    if (templateSourceSet) return templateSource;
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
    return zlv::engineName(path.substr(0, path.rfind('/') + 1));
}

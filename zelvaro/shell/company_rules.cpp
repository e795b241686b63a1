/*
 * Picks the chooser's entry, judges and carries out a move of the data folder, and turns company
 * settings into control states and typed input into a verdict. The folder functions compare
 * resolved paths, so the plan and the copy agree on what lies inside what. For the page, Activate
 * comes first and Leave follows. Leave marks the page as visited, which makes the next Activate of
 * a new company keep the user's choices instead of setting defaults again. The profit method
 * outlives the page in a static flag.
 */
#include "zelvaro/shell/company_rules.h"

#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "zelvaro/data/date_selection.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace zelvaro {

namespace fs = std::filesystem;

bool CompanyPageRules::UeberschussrechnungChosen = false;

int ChooserSelection(const std::vector<std::string>& names, const std::string& preselected)
{
    if (names.empty()) return -1;
    if (!preselected.empty())
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i].size() >= preselected.size() &&
                zlv::equalsNoCase(std::string_view(names[i]).substr(0, preselected.size()), preselected))
                return static_cast<int>(i);
    return 0;
}

namespace {

// "/data//" becomes "/data/", while the root "/" stays as it is because the loop stops at one
// character.
std::string WithOneSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder != "/") folder += '/';
    return folder;
}

// Resolves links and ".." as far as the path exists, so two spellings of one folder compare equal.
// If the file system reports an error, the path is tidied by its text alone.
fs::path Normal(const std::string& folder)
{
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(zlv::utf8FromCp1252(folder)), ec);
    if (ec) p = fs::path(zlv::utf8FromCp1252(folder)).lexically_normal();
    return p;
}

// Compares whole path components, so "/data2" is not inside "/data" although the text begins
// alike. A folder counts as inside itself.
bool Inside(const fs::path& inner, const fs::path& outer)
{
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty()) continue; // the trailing "/" of a folder
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

} // namespace

DataFolderChange PlanDataFolderChange(const std::string& oldFolder, const std::string& chosenFolder)
{
    DataFolderChange change;
    change.newFolder = WithOneSlash(chosenFolder);
    // Both sides get the same ending first, otherwise "/data" and "/data/" would count as a
    // change.
    change.changed = !zlv::equalsNoCase(change.newFolder, WithOneSlash(oldFolder));
    change.intoItself = Inside(Normal(change.newFolder), Normal(oldFolder));
    return change;
}

bool CopyFolderContent(const std::string& source, const std::string& target)
{
    // Without this test the recursive copy could meet the files it is just writing.
    if (Inside(Normal(target), Normal(source))) return false;
    const fs::path from = zlv::utf8FromCp1252(source), to = zlv::utf8FromCp1252(target);
    std::error_code ec;
    if (!fs::is_directory(from, ec)) return false;
    fs::create_directories(to, ec);
    // The result of this call alone decides success, and files already present are no error. After
    // a failure the target may be partly filled, since nothing is removed again.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
    return !ec;
}

void CompanyPageRules::ApplyOther(bool otherChecked, CompanyPageView& view)
{
    view.chartEnabled = !otherChecked;
    view.dotsEnabled = otherChecked;
}

CompanyPageView CompanyPageRules::Activate(const CompanySettings& values)
{
    CompanyPageView view;
    view.chartIndex = values.chartIndex;
    view.otherEnabled = view.radiosEnabled = true;
    if (!newCompany_) {
        view.incomeSurplusChecked = values.incomeSurplus;
        view.doubleEntryChecked = !values.incomeSurplus;
    } else if (!visited_) {
        // Income-surplus reckoning is the default of a new company.
        view.incomeSurplusChecked = true;
        // No chart is preset, so the user has to pick one: Leave refuses an index below 0 unless
        // "Anderer" is checked.
        view.chartIndex = -1;
    } else {
        view.keepChoices = true;
    }
    // Must run before the block for existing companies, which switches the chart box off again
    // whatever this call set.
    ApplyOther(values.otherChart != 0, view);
    if (values.otherChart != 0) view.templateLabel = values.templateCompany;
    if (!newCompany_) {
        // Chart and profit method are fixed once a company exists.
        view.radiosEnabled = view.chartEnabled = view.otherEnabled = false;
        view.dotsVisible = false;
    } else if (!visited_) {
        view.businessYearText = std::to_string(zlv::YearOf(std::time(nullptr)));
    }
    return view;
}

// Checks name, year, chart and profit method in this order and stops at the first failure, so the
// user sees one message at a time.
CompanyPageLeave CompanyPageRules::Leave(const CompanyPageInput& input, const std::string& templateCompany)
{
    CompanyPageLeave leave;
    visited_ = true;
    // Set before the checks, so even a refused attempt to leave updates the flag.
    UeberschussrechnungChosen = input.incomeSurplusChecked;

    leave.businessYearText = input.businessYearText;
    // Digits only, blanks around them allowed.
    long year = -1;
    {
        const std::string& t = input.businessYearText;
        const auto first = t.find_first_not_of(" \t");
        const auto last = t.find_last_not_of(" \t");
        // At most six characters are read, which keeps the number far from overflowing. " 2024 "
        // gives first 1 and last 4, hence 2024; "20a4" falls back to -1 at the letter, and the
        // range check below refuses it.
        if (first != std::string::npos && last - first < 6) {
            year = 0;
            for (std::size_t i = first; i <= last && year >= 0; ++i)
                year = t[i] >= '0' && t[i] <= '9' ? year * 10 + (t[i] - '0') : -1;
        }
    }

    std::string name = input.name;
    const auto first = name.find_first_not_of(" \t\r\n");
    name = first == std::string::npos ? std::string{} : name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
    leave.name = name;
    if (name.empty()) {
        leave.message = "Bitte geben Sie einen gültigen Namen ein."_cp1252;
        return leave;
    }
    if (year < kFirstBusinessYear || year > kLastBusinessYear) {
        leave.message = "Bitte geben Sie ein Wirtschaftsjahr zwischen " + std::to_string(kFirstBusinessYear) +
                        " und " + std::to_string(kLastBusinessYear) + " ein.";
        return leave;
    }
    // An existing company skips these checks because its chart and profit method are locked.
    if (newCompany_) {
        if ((input.otherChecked && templateCompany.empty()) || (!input.otherChecked && input.chartIndex < 0)) {
            leave.message = "Bitte wählen Sie einen Kontenrahmen aus."_cp1252;
            return leave;
        }
        if (!input.incomeSurplusChecked && !input.doubleEntryChecked) {
            leave.message = "Bitte wählen Sie eine Gewinnermittlung aus."_cp1252;
            return leave;
        }
    }
    leave.ok = true;
    return leave;
}

} // namespace zelvaro

#pragma once
// Rules of the company chooser and the company page ("Firma"), apart from
// their widgets.

#include "zelvaro/shell/company_services.h"

#include <string>
#include <vector>

namespace zelvaro {

// The entry to select in the chooser: the first name that begins with the
// preselected text (case ignored), else 0; -1 for an empty list.
int ChooserSelection(const std::vector<std::string>& names, const std::string& preselected);

// The data-folder change of the chooser: what may be copied from the old
// folder to the chosen one.
struct DataFolderChange {
    std::string newFolder; // with one trailing "/"
    bool changed = false;  // differs from the old folder (case ignored)
    bool intoItself = false; // the new folder lies inside the old one (or is it)
};
DataFolderChange PlanDataFolderChange(const std::string& oldFolder, const std::string& chosenFolder);

// Copies the content of a folder into another (created when missing),
// leaving files already there alone. Refuses a target inside the source.
bool CopyFolderContent(const std::string& source, const std::string& target);

// The state of the company page's controls when it becomes active.
struct CompanyPageView {
    bool incomeSurplusChecked = false; // radio "Überschußrechnung"
    bool doubleEntryChecked = false;   // radio "Doppelte Buchführung"
    int chartIndex = -1;
    bool chartEnabled = false, otherEnabled = false, dotsEnabled = false, dotsVisible = true,
         radiosEnabled = false;
    std::string templateLabel;
    std::string businessYearText;      // empty: keep the edit's text
    bool keepChoices = false;          // a new company's page seen before: radios and chart stay
};

// What the user typed when leaving the page.
struct CompanyPageInput {
    std::string name;
    std::string businessYearText;
    bool incomeSurplusChecked = false, doubleEntryChecked = false;
    bool otherChecked = false;
    int chartIndex = -1;
};

// The business years a company may start with.
inline constexpr int kFirstBusinessYear = 1990, kLastBusinessYear = 2100;

struct CompanyPageLeave {
    bool ok = false;
    std::string message;           // shown when not ok (OK button, no icon)
    std::string businessYearText;  // the edit's text afterwards
    std::string name;              // trimmed
};

class CompanyPageRules {
public:
    explicit CompanyPageRules(bool newCompany) : newCompany_(newCompany) {}

    bool NewCompany() const { return newCompany_; }
    bool Visited() const { return visited_; }

    CompanyPageView Activate(const CompanySettings& values);
    // Enabled state of the chart combo and the "..." button by "Anderer".
    static void ApplyOther(bool otherChecked, CompanyPageView& view);
    CompanyPageLeave Leave(const CompanyPageInput& input, const std::string& templateCompany);

    // The process-wide choice of the profit method when the page was last
    // left; the program settings page reads it.
    static bool UeberschussrechnungChosen;

private:
    bool newCompany_;
    bool visited_ = false;
};

} // namespace zelvaro

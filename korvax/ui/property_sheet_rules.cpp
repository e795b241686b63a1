/*
 * Takes a sheet through its life: pages added before Start wait, Start shows the start page, Show
 * sets a page up once and activates it each time, and Ok or Cancel records the result. The
 * observer hears of a new page after it is stored and of a removed one before it is destroyed, so
 * the index it gets is valid in both cases.
 */
#include "korvax/ui/property_sheet_rules.h"

#include "korvax/ui/dialog_texts.h"

#include <algorithm>

namespace korvax {

PropertySheetRules::PropertySheetRules(std::string title, bool hideCancel, int startPage)
    : title_(std::move(title)), hideCancel_(hideCancel), startPage_(startPage)
{
}

PropertySheetRules::~PropertySheetRules() = default;

SheetPage* PropertySheetRules::Page(int index) const
{
    return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)].page.get() : nullptr;
}

int PropertySheetRules::AddPage(std::unique_ptr<SheetPage> page)
{
    if (!page) return -1;
    pages_.push_back({std::move(page), false});
    const int index = PageCount() - 1;
    if (observer_) observer_->PageAdded(index);
    // During a page's SetupWindow current_ is already set, so a page added then is not shown.
    if (started_ && current_ < 0) Show(index);
    if (observer_) observer_->ButtonsChanged();
    return index;
}

bool PropertySheetRules::RemovePage(int index)
{
    if (!Page(index)) return false;
    if (observer_) observer_->PageRemoved(index);
    pages_.erase(pages_.begin() + index);
    // The shown page stays the same but moves down: with page 2 shown, removing page 0 makes it
    // page 1.
    if (index < current_) {
        --current_;
    } else if (index == current_) {
        // The page is gone, so it is not asked whether it may be left.
        current_ = -1;
        // With pages 0 to 2, removing shown page 1 shows the former page 2; removing shown page 2
        // shows page 1.
        if (!pages_.empty()) Show(std::min(index, PageCount() - 1));
        else if (observer_) observer_->CurrentPageChanged(-1);
    }
    if (observer_) observer_->ButtonsChanged();
    return true;
}

void PropertySheetRules::Start()
{
    if (started_) return;
    started_ = true;
    if (!pages_.empty()) Show(Page(startPage_) ? startPage_ : 0);
    if (observer_) observer_->ButtonsChanged();
}

void PropertySheetRules::Show(int index)
{
    // The page is taken by pointer: setting it up may add pages to the sheet.
    SheetPage* page = pages_[static_cast<size_t>(index)].page.get();
    current_ = index;
    if (!pages_[static_cast<size_t>(index)].setUp) {
        // Marked first, so that a nested Show during SetupWindow doesn't set the page up twice.
        pages_[static_cast<size_t>(index)].setUp = true;
        page->SetupWindow();
    }
    page->SetActive();
    // The widget is told last, so it is built from a page that is already set up and active.
    if (observer_) {
        observer_->CurrentPageChanged(index);
        observer_->ButtonsChanged();
    }
}

bool PropertySheetRules::SelectPage(int index)
{
    if (!Page(index)) return false;
    if (index == current_) return true;
    if (SheetPage* shown = Page(current_); shown && !shown->KillActive()) return false;
    Show(index);
    return true;
}

bool PropertySheetRules::Ok()
{
    if (SheetPage* shown = Page(current_); shown && !shown->KillActive()) return false;
    for (int index = 0; index < PageCount(); ++index) {
        Entry& entry = pages_[static_cast<size_t>(index)];
        // Pages never shown are skipped. If one refuses, the pages before it have already applied,
        // and the refusing page is shown without asking the current one again, as it has been left
        // above.
        if (entry.setUp && !entry.page->Apply()) {
            if (index != current_) Show(index);
            return false;
        }
    }
    result_ = kResultOk;
    return true;
}

void PropertySheetRules::Cancel() { result_ = kResultCancel; }

void PropertySheetRules::CancelToClose()
{
    cancelToClose_ = true;
    if (observer_) observer_->ButtonsChanged();
}

std::string PropertySheetRules::OkText() const
{
    return DialogButtonText(cancelToClose_ ? DialogButton::Close : DialogButton::Ok);
}

void PropertySheetRules::SetShowHelp(bool show)
{
    showHelp_ = show;
    if (observer_) observer_->ButtonsChanged();
}

bool PropertySheetRules::HelpShown() const
{
    return showHelp_ || std::any_of(pages_.begin(), pages_.end(), [](const Entry& e) { return e.page->HasHelp(); });
}

bool PropertySheetRules::HelpEnabled() const
{
    const SheetPage* shown = Page(current_);
    return shown && shown->HasHelp();
}

void PropertySheetRules::Help()
{
    if (HelpEnabled()) Page(current_)->Help();
}

} // namespace korvax

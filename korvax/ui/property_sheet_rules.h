#pragma once
// The state and rules of an engine property sheet, without widgets: its
// pages, the shown page, how OK and Cancel close it, and its buttons. The
// pages reach their sheet through this class (count, add, remove, the
// cancel-to-close request); the widget (TExPropertySheet) mirrors it.

#include "korvax/ui/sheet_page.h"

#include <memory>
#include <string>
#include <vector>

namespace korvax {

class PropertySheetRules {
public:
    // What the widget is told of changes made through the rules.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void PageAdded(int index) = 0;
        // Told before the page is destroyed.
        virtual void PageRemoved(int index) = 0;
        virtual void CurrentPageChanged(int index) = 0;
        virtual void ButtonsChanged() = 0;
    };

    static constexpr int kResultOk = 1;
    static constexpr int kResultCancel = 2;

    PropertySheetRules(std::string title, bool hideCancel, int startPage = 0);
    ~PropertySheetRules();
    PropertySheetRules(const PropertySheetRules&) = delete;
    PropertySheetRules& operator=(const PropertySheetRules&) = delete;

    void SetObserver(Observer* observer) { observer_ = observer; }
    const std::string& Title() const { return title_; }

    int PageCount() const { return static_cast<int>(pages_.size()); }
    SheetPage* Page(int index) const;
    // Appends the page; gives its index. A running sheet without a shown page
    // shows it.
    int AddPage(std::unique_ptr<SheetPage> page);
    // Removes and destroys the page; a removed shown page hands over to the
    // page that takes its place (or the one before). A page must not remove
    // itself.
    bool RemovePage(int index);

    // The sheet opens: the start page (page 0 when there is no such page) is
    // set up and shown.
    void Start();
    int CurrentPage() const { return current_; }
    // Leaves the shown page (which may refuse) and shows the page at index.
    bool SelectPage(int index);

    // OK: the shown page is left, then every page that was shown applies, in
    // order. True when the sheet closes (result 1).
    bool Ok();
    // Cancel, Esc or the window's close box: closes with result 2; no page is
    // left or applied.
    void Cancel();
    // 0 while open, then 1 or 2.
    int Result() const { return result_; }

    // Every change is made already: Cancel is disabled and OK reads "Close".
    void CancelToClose();
    bool CancelShown() const { return !hideCancel_; }
    bool CancelEnabled() const { return !cancelToClose_; }
    std::string OkText() const;

    // The Help button shows when asked for or when a page has help, and works
    // for a shown page with help.
    void SetShowHelp(bool show);
    bool HelpShown() const;
    bool HelpEnabled() const;
    void Help();

private:
    struct Entry {
        std::unique_ptr<SheetPage> page;
        bool setUp = false;
    };

    void Show(int index);

    std::string title_;
    bool hideCancel_;
    int startPage_;
    bool started_ = false;
    bool cancelToClose_ = false;
    bool showHelp_ = false;
    int current_ = -1;
    int result_ = 0;
    std::vector<Entry> pages_;
    Observer* observer_ = nullptr;
};

} // namespace korvax

#pragma once
// One page of an engine property sheet, as the sheet sees it: the page's
// rules, kept free of widgets so that tests drive them without a display.
// The page's widget is made only when the page is first shown.

#include <string>

class QWidget;

namespace korvax {

class SheetPage {
public:
    virtual ~SheetPage() = default;

    // The tab's text (1252).
    virtual std::string Title() const = 0;
    virtual bool HasHelp() const { return false; }

    // Once, before the page is shown for the first time.
    virtual void SetupWindow() {}
    // Each time the page becomes the shown page.
    virtual void SetActive() {}
    // The sheet leaves the page, or closes with OK; false keeps it shown.
    virtual bool KillActive() { return true; }
    // OK, for every page that was shown; false keeps the sheet open there.
    virtual bool Apply() { return true; }
    virtual void Help() {}

    // The widget that shows the page (after SetupWindow and the first
    // SetActive); null shows an empty page. The sheet owns what it gets.
    virtual QWidget* CreatePageWidget(QWidget* parent) { (void)parent; return nullptr; }
};

} // namespace korvax

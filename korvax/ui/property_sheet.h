#pragma once
// TExPropertySheet: the engine's property sheet on Qt.
//
// Every engine dialog is built in two pieces:
//   1. a plain C++ rule class that holds the dialog's state and rules (what
//      is checked, what each button does to the data, which controls are
//      enabled, which texts show). It includes no Qt header, so tests drive it
//      without a display: PropertySheetRules here, a SheetPage for each page.
//   2. a thin Qt widget over it that shows that state and hands every user
//      action straight to the rule class (a click calls the rule, a typed text
//      is stored in the rule object at once), then shows the new state. It
//      decides nothing itself: TExPropertySheet here, CreatePageWidget's
//      widget for each page.
// Texts stay 1252 in the rule class and are converted only in the widget
// (qt_text.h). A page that changes its state in SetActive lets its widget
// know through a callback of its own.

#include "korvax/ui/property_sheet_rules.h"

#include <QDialog>

#include <string>

class QPushButton;
class QTabWidget;

namespace korvax {

class TExPropertySheet : public QDialog, private PropertySheetRules::Observer {
public:
    // The sheet over the parent (null: the current owner of the engine's
    // dialogs), titled with the 1252 title; hideCancel hides Cancel and puts
    // OK where Cancel would be.
    TExPropertySheet(QWidget* parent, const std::string& title, bool hideCancel, int startPage = 0);
    ~TExPropertySheet() override;

    PropertySheetRules& Rules() { return rules_; }

    // A page of the host's, shown behind the sheet's own pages; the sheet
    // takes the widget over. Its tab reads its window title.
    void SetHostPage(QWidget* page);

    // Runs the sheet modally: 1 after OK, 2 after Cancel.
    int Execute();

    // The application was activated: the owner's window comes to the front
    // with the sheet above it.
    void EvActivateApp(bool active);

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetupWindow();
    void PageAdded(int index) override;
    void PageRemoved(int index) override;
    void CurrentPageChanged(int index) override;
    void ButtonsChanged() override;
    void TabChosen(int index);
    void OkClicked();

    PropertySheetRules rules_;
    QTabWidget* tabs_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* help_;
    QWidget* hostPage_ = nullptr;
    bool setUp_ = false;
};

} // namespace korvax

#pragma once
// What the shell and the forms hand each other. The forms live below the
// shell: each registers its dialogs here at start, and reaches the main
// window and the view only through the calls the shell fills in. Until one
// is registered the command that needs it is disabled; until the shell has
// filled a call the form behaves as without a main window.

#include "zelvaro/widgets/view_style.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace zelvaro {

// What the view needs of the booking form. Until one is registered the view
// shows an empty page.
class BookingForm {
public:
    virtual ~BookingForm() = default;
    virtual QWidget* Widget() = 0;
    // The batch or journal mode changed (menu "Buchen"/"Stapelbuchen").
    virtual void UpdateStapelModus(bool /*stapel*/) {}
    // The form can take the booking-mode and batch commands (a company is
    // open and the form works on its tables).
    virtual bool CanBook() const { return false; }
    // The account tree pane's selection (filters that follow the tree).
    virtual void AccountTreeSelected(int32_t /*id*/) {}
    // An account double-clicked in the account list pane.
    virtual void AccountListPicked(int32_t /*id*/) {}
    // Rows of the booking list ("Buchung suchen..." needs at least one).
    virtual int BookingListRows() const { return 0; }
    // The company changed: the form fills its lists from the new tables.
    virtual void CompanyChanged() {}
    // The tool pane's period changed: the booking list shows that period;
    // with a new accounts table (the period crossed 1.1.2007) the account,
    // receipt-number and booking-text boxes are filled from it.
    virtual void PeriodChanged(bool /*accountsTableChanged*/) {}
    // A master-data dialog of the menu ended with OK (its command id): the
    // form fills the choices that come from that table again.
    virtual void MasterDataChanged(int /*command*/) {}
    // The receipt-number series changed (statements were posted).
    virtual void FillBelegnummern() {}
    // "Listenansicht konfigurieren...": the engine's set-up of the booking
    // list's columns with the owner as parent; on OK the list is filled
    // again with its new columns. False when the user cancelled.
    virtual bool ConfigureListView(QWidget* /*owner*/) { return false; }
};

using BookingFormFactory = std::function<std::unique_ptr<BookingForm>(BookingLayout layout, QWidget* parent)>;
// Registers the maker of the real booking form (null: the empty page).
void SetBookingFormFactory(BookingFormFactory factory);
bool HasBookingFormFactory();
const BookingFormFactory& GetBookingFormFactory();

// "Kontoauszüge...": runs the statement dialog over the view's form and
// gives the number of bookings it posted. Null: the command is disabled.
using StatementDialogRunner = std::function<int(QWidget* owner, BookingForm* form)>;
void SetStatementDialogRunner(StatementDialogRunner runner);
const StatementDialogRunner& GetStatementDialogRunner();

// "Anlagen verwalten": the asset register, run modally.
using AssetRegisterRunner = std::function<void(QWidget* parent)>;
void SetAssetRegisterRunner(AssetRegisterRunner runner);
bool HasAssetRegisterRunner();
// Runs the register modally; false when none is registered.
bool RunAssetRegister(QWidget* parent);

// The master-data dialogs: the commands of "&Verwaltung" and "Buchung
// suchen...", and the wizard "Buchungskonten erstellen" of a new company;
// without them a new company gets its two default ranges without asking.
struct MasterDataDialogs {
    // Runs the dialog of a command (Belegnummern, Buchungstexte, Konten,
    // Steuersaetze, BuchungSuchen); true when a modal dialog ended with OK.
    std::function<bool(int command, QWidget* parent)> run;
    // A search dialog is open.
    std::function<bool()> searchOpen;
    // "Buchungskonten erstellen".
    std::function<void(QWidget* parent)> receiptWizard;
    // "Konten verwalten" proposing a new account with the number and name
    // (the booking import's missing account), in the accounts table of the
    // date; true when it ended with OK.
    std::function<bool(const std::string& number, const std::string& name, std::time_t date, QWidget* parent)>
        createAccount;
};

void SetMasterDataDialogs(MasterDataDialogs dialogs);
const MasterDataDialogs& GetMasterDataDialogs();
bool HasMasterDataDialogs();

// What the forms ask of the main window, filled by the shell's frame.
struct FrameCalls {
    // The main window; null while none is open.
    std::function<QWidget*()> window;
    // The account tree pane's selected account into id (left alone on the
    // tree's root or without a selection); false without a tree pane.
    std::function<bool(int32_t& id)> accountTreeSelection;
    // "Anlagen...", once the event being handled is done.
    std::function<void()> openAssets;
};
void SetFrameCalls(FrameCalls calls);
const FrameCalls& GetFrameCalls();
QWidget* MainWindow();
bool MainAccountTreeSelection(int32_t& id);

// The booking form the view shows, filled by the shell's view; null while
// there is no view.
void SetViewFormSource(std::function<BookingForm*()> source);
BookingForm* ViewBookingForm();

} // namespace zelvaro

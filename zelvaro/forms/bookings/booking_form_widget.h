#pragma once
// The booking form on Qt Widgets: the three layouts (expert, simple and the
// split-part dialog) over one BookingFormLogic. Every user action reads the
// controls into the logic, runs one handler and shows the logic's state.

#include "zelvaro/bookings/booking_form_logic.h"
#include "zelvaro/widgets/hooks.h"

#include <QDialog>

#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

namespace zlv { class ProfileStore; }
namespace zelvaro { class CDBBaseList; class CIntegerEdit; }

namespace zelvaro::bookings {

// The program's answers: message boxes through the shell, the hints with
// their "do not show again" box, the main window's account tree selection.
class QtBookingPrompts : public BookingPrompts {
public:
    QtBookingPrompts(zlv::ProfileStore& profile, QWidget* owner) : profile_(profile), owner_(owner) {}
    void Message(const std::string& text) override;
    zlv::MessageAnswer Question(const std::string& text, zlv::MessageButtons buttons) override;
    bool AskDelete(const std::string& text) override;
    bool Hint(int number) override;
    bool AccountTreeSelection(int32_t& id) override;
    // The main window's "Anlagen...", once the form's own action has ended.
    void OpenAssets() override;
    void OpenFile(const std::string& path) override;

private:
    zlv::ProfileStore& profile_;
    QWidget* owner_;
};

class CBuchungsDialog : public QDialog {
public:
    // A main form (expert or simple) embedded in the view, or, with a split
    // logic, the modal dialog of a split booking's parts.
    CBuchungsDialog(FormLayout layout, zlv::ProfileStore& profile, QWidget* parent,
                    std::unique_ptr<BookingFormLogic> splitLogic = nullptr, BookingPrompts* prompts = nullptr);
    ~CBuchungsDialog() override;

    BookingFormLogic* Logic() const { return logic_.get(); }
    // The control of an id (nullptr when the layout has none).
    QWidget* Control(int id) const;
    // The booking list over the bookings table's list view "Buchungen#1".
    CDBBaseList* List() const { return list_; }
    // Shows the logic's state again (after a caller changed it).
    void Refresh() { Push(); }
    // The company changed: the form starts again on its tables.
    void CompanyChanged();
    // The tool pane's period changed (see BookingForm::PeriodChanged).
    void PeriodChanged(bool accountsTableChanged);
    void UpdateStapelModus(bool stapel);
    // The main window's account panes: the tree's selection, an account
    // double-clicked in the list.
    void AccountTreeSelected(int32_t id);
    void AccountListPicked(int32_t id);
    // A master-data dialog of the menu ended with OK (its command id).
    void MasterDataChanged(int command);
    // The fields of the booking list's columns, in column order (the list
    // view of the open company's bookings table).
    static std::vector<int> ListFields();
    // "Listenansicht...": the engine's set-up of the list view; the list is
    // filled again when the user confirms.
    void OnListenansicht();
    // "..." beside the text box and the receipt-number box, and the check
    // box "Kontierungs-ABC".
    void OnBuchungstexteDialog();
    void OnBelegnummernDialog();
    void OnKontierungsAbc(bool open);
    // Runs the split-part dialog (hook for tests: replaces exec()).
    static std::function<int(CBuchungsDialog&)>& SplitRunner();

    // The user's actions, as the controls trigger them.
    void Buchen();
    void Neu();
    void Aufteilen();
    void Storno();

    // The split-part dialog closes only after its check.
    void reject() override;
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    // The steps of Build, in their order, and the makers of its controls.
    void MakeDateControls();
    void MakeEntryControls();
    void MakeLayoutControls();
    void MakeList();
    QGroupBox* LayOutEntries(QVBoxLayout*& info);
    QGridLayout* LayOutButtons(QVBoxLayout* info);
    void LayOutForm(QGroupBox* group, QGridLayout* buttons);
    void SetTabOrder();
    void FilterKeys();
    QLabel* MakeLabel(int id, const char* text);
    QPushButton* MakeButton(int id, const char* text);
    QCheckBox* MakeCheck(int id, const char* text);
    QComboBox* MakeCombo(int id, bool editable);
    CIntegerEdit* MakeNumberEdit(int id, bool emptyAllowed, int decimals);
    QWidget* Make(int id, QWidget* widget);
    void Wire();
    void Pull();
    void Push();
    void PushCombo(int id, const Combo& combo, bool editable);
    void PushList();
    template <typename F> void Act(F&& action);
    void ComboChosen(int id);
    int FocusId(QObject* watched) const;
    QMenu* FilterMenu(bool soll);

    FormLayout layout_;
    zlv::ProfileStore& profile_;
    std::unique_ptr<QtBookingPrompts> ownPrompts_;
    BookingPrompts* prompts_;
    Clock clock_;
    std::unique_ptr<BookingFormLogic> logic_;
    std::map<int, QWidget*> controls_;
    CDBBaseList* list_ = nullptr;
    int shownListVersion_ = -1;
    int shownFillVersion_ = -1;
    bool pushing_ = false;
    bool dying_ = false;
};

// Something beside the main form that follows it (the statement assignment
// assistant): told after every user action on the form, and when the form goes.
class BookingFormFollower {
public:
    virtual ~BookingFormFollower() = default;
    virtual void FormActed(CBuchungsDialog& form) = 0;
    virtual void FormGone(CBuchungsDialog& form) = 0;
};
// One follower for the program (null: none).
void SetBookingFormFollower(BookingFormFollower* follower);

// The view's booking form.
class BookingFormPage : public BookingForm {
public:
    BookingFormPage(BookingLayout layout, QWidget* parent);
    ~BookingFormPage() override;
    QWidget* Widget() override;
    void UpdateStapelModus(bool stapel) override;
    bool CanBook() const override;
    void AccountTreeSelected(int32_t id) override;
    void AccountListPicked(int32_t id) override;
    int BookingListRows() const override;
    void CompanyChanged() override;
    void PeriodChanged(bool accountsTableChanged) override;
    void MasterDataChanged(int command) override;
    void FillBelegnummern() override;
    bool ConfigureListView(QWidget* owner) override;
    CBuchungsDialog* Form() const { return form_; }

private:
    CBuchungsDialog* form_;
};

// The scanner of "Beleg einscannen": the only device, else the one the user
// picks from SANE's list (false: none chosen).
bool ChooseScanner(const std::vector<std::string>& devices, std::string& chosen);

// Registers the booking form with the view (and the scanner's chooser).
void RegisterBookingForm();

} // namespace zelvaro::bookings

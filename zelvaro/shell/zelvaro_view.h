#pragma once
// The document (it only carries the title) and the view, which hosts the
// booking form over its whole area and keeps the form's layout choice (the
// style flags) in the profile.

#include "zelvaro/shell/view_style.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zlv { class ProfileStore; }

namespace zelvaro {

// What the view needs of the booking form. The booking form is a widget of
// its own folder; until one is registered the view shows an empty page.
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

// "Kontoauszüge...": runs the statement dialog over the view's form and
// gives the number of bookings it posted. Registered by the statements
// folder; null: the command is disabled.
using StatementDialogRunner = std::function<int(QWidget* owner, BookingForm* form)>;
void SetStatementDialogRunner(StatementDialogRunner runner);
const StatementDialogRunner& GetStatementDialogRunner();

class CZelvaroDoc {
public:
    CZelvaroDoc();
    ~CZelvaroDoc();
    // The document's title and the main window's text "Name - Zelvaro 1.80".
    void SetCompanyTitle(const std::string& company);
    const std::string& Title() const { return title_; }
    void SetMainWindow(QWidget* window) { window_ = window; }
    static CZelvaroDoc* Current();

private:
    std::string title_;
    QWidget* window_ = nullptr;
};

class CZelvaroView : public QWidget {
public:
    CZelvaroView(zlv::ProfileStore& profile, QWidget* parent = nullptr);
    ~CZelvaroView() override;

    int StyleFlags() const { return style_; }
    // Builds the booking form anew with these flags (unsaved entries of the
    // old form are lost).
    void CreateBookingDialog(int flags);
    BookingForm* Form() const { return form_.get(); }
    BookingLayout Layout() const { return LayoutForStyle(style_); }

    static CZelvaroView* Current();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    zlv::ProfileStore& profile_;
    int style_ = 0;
    std::unique_ptr<BookingForm> form_;
};

} // namespace zelvaro

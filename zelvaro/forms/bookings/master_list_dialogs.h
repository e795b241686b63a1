#pragma once
// The list dialogs of master data on Qt Widgets: "Steuersätze verwalten",
// "Belegnummern verwalten" with the wizard "Buchungskonten erstellen", and
// "Buchungstexte verwalten". Each shows its company table in an editable
// list and calls one rule of master_lists_logic.h per button.

#include "zelvaro/bookings/master_lists_logic.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zlv { class ProfileStore; }

namespace zelvaro {
class CCoolBtn;
class CDBBaseList;
}

namespace zelvaro::bookings {

class CMasterListDialog : public QDialog {
public:
    CDBBaseList* List() const { return list_; }
    QPushButton* Button(int id) const;
    CCoolBtn* FilterButton() const { return filter_; }
    // The file a file dialog would give (tests answer it); empty: cancelled.
    std::function<std::string(bool save)> chooseFile;

protected:
    CMasterListDialog(const char* caption, BookingPrompts& prompts, QWidget* parent);
    // The list over the table and the buttons (id, caption) beside it.
    void Build(KORVAX_DB table, const std::vector<std::pair<int, const char*>>& buttons, bool filterButton);
    // The "Kontenfilter" button lines up with the list's fourth column.
    void AlignFilterButton();
    std::string ChooseFile(bool save, const char* filter, const char* extension, std::string& lastPath);
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    BookingPrompts& prompts_;
    CDBBaseList* list_ = nullptr;
    CCoolBtn* filter_ = nullptr;
    QWidget* filterRow_ = nullptr;
    std::map<int, QPushButton*> buttons_;
};

// A master list's view (shown and printed), the print set-up's name and
// the printed title.
struct MasterListing {
    const char* view;
    const char* printSetup;
    const char* printTitle;
};

// A master list over one logic of master_lists_logic.h, with the buttons
// every list has: "Neu" adds a record row, "Löschen" deletes the selected
// record after the logic's question, "Drucken" prints the list's view, OK
// ends the open cell, keeps the column widths and lets the logic keep the
// changes, Cancel ends the open cell and lets the logic restore the table.
template <typename ListLogic> class CMasterLogicDialog : public CMasterListDialog {
public:
    void OnNeu();
    void OnLoeschen();
    void OnDrucken();
    void accept() override;
    void reject() override;

protected:
    // The logic is made from the prompts and the further arguments.
    template <typename... LogicArgs>
    CMasterLogicDialog(const char* caption, const MasterListing& listing, BookingPrompts& prompts, QWidget* parent,
                       LogicArgs&... logicArgs)
        : CMasterListDialog(caption, prompts, parent), logic_(prompts, logicArgs...), listing_(listing)
    {
    }
    // Connects "Neu" (1002), "Löschen" (1001), "Drucken" (1003) and the
    // closing buttons of the given ids.
    void ConnectButtons(int ok, int cancel);

    ListLogic logic_;
    const MasterListing listing_;
};

// Made once, in master_list_dialogs.cpp.
extern template class CMasterLogicDialog<TaxRatesLogic>;
extern template class CMasterLogicDialog<ReceiptNumbersLogic>;
extern template class CMasterLogicDialog<BookingTextsLogic>;

class CSteuersaetzeDialog : public CMasterLogicDialog<TaxRatesLogic> {
public:
    CSteuersaetzeDialog(BookingPrompts& prompts, QWidget* parent = nullptr);
};

// What tells the filtered lists apart besides their logic.
struct FilteredListKind {
    const char* caption;
    MasterListing listing;
    const char* printCaption;
    int width, height;       // the dialog's first size
    int ok, cancel;          // ids of the closing buttons
    int helpTopic;
    const char* fileFilter;  // of the file dialog
    const char* extension;   // a saved name without one gets it
    std::string* lastImport;
    std::string* lastExport;
};

// The receipt numbers and the booking texts: the "Kontenfilter" button over
// the list, the accounts the list's account cells offer, import and export
// of the list's file, help.
template <typename ListLogic> class CFilteredListDialog : public CMasterLogicDialog<ListLogic> {
public:
    void OnFilter(int command);
    void OnImport();
    void OnExport();

protected:
    // Builds the list and the buttons and connects them; the logic is not
    // opened yet.
    CFilteredListDialog(const FilteredListKind& kind, BookingPrompts& prompts, zlv::ProfileStore& profile,
                        QWidget* parent);
    // Once the logic is open: the account cells' choices, the list filled,
    // "Löschen" off until a record is selected.
    void ShowOpened();
    // The choices of the account cells, the filter menu's tick.
    void ApplyChoices();
    // The list filled anew from the table.
    void Refill();

private:
    const FilteredListKind kind_;
};

extern template class CFilteredListDialog<ReceiptNumbersLogic>;
extern template class CFilteredListDialog<BookingTextsLogic>;

class CBelegnummmerndialog : public CFilteredListDialog<ReceiptNumbersLogic> {
public:
    CBelegnummmerndialog(BookingPrompts& prompts, zlv::ProfileStore& profile, QWidget* parent = nullptr);
};

class CBuchungstexteDialog : public CFilteredListDialog<BookingTextsLogic> {
public:
    // preset: the text typed in the booking form ("..." beside its text box).
    CBuchungstexteDialog(BookingPrompts& prompts, zlv::ProfileStore& profile, const std::string& preset = {},
                         QWidget* parent = nullptr);
};

// "Buchungskonten erstellen": up to six bank connections of a new company.
class CBelgenummernWizard : public QDialog {
public:
    explicit CBelgenummernWizard(QWidget* parent = nullptr);
    QLineEdit* Kuerzel(int row) const { return kuerzel_[row]; }
    QLineEdit* Bezeichnung(int row) const { return bezeichnung_[row]; }
    // Whatever closed it: the ranges (only "Kasse" and "Bank" when cancelled).
    void done(int result) override;

private:
    QLineEdit* kuerzel_[6];
    QLineEdit* bezeichnung_[6];
    bool finished_ = false;
};

} // namespace zelvaro::bookings

/*
 * Declares the account manager and the two small dialogs it runs to enter an account or name a
 * category. Callers set the public fields before exec and read the results once it has returned
 * accepted. The account dialog and the manager each hold their own logic object by value, while
 * the widgets are plain pointers owned through Qt's parent tree.
 */
#pragma once
// "Konten verwalten" with its two small dialogs "Neues Konto erstellen" and
// "Neue Kategorie erzeugen", on Qt Widgets over accounts_logic.h.

#include "zelvaro/bookings/accounts_logic.h"

#include <QDialog>

#include <map>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zelvaro {
class CDBBaseList;
class CIntegerEdit;
class CTreeListCtrl;
}

namespace zelvaro::bookings {

class CNewAccountDialog : public QDialog {
public:
    CNewAccountDialog(BookingPrompts& prompts, bool newAccount, const std::time_t* date, QWidget* parent = nullptr);
    // Before exec: the values shown and the restrictions (-1 none).
    AccountValues values;
    int32_t typeRestriction = -1, taxRestriction = -1;
    int exec() override;
    void accept() override;
    QLineEdit* NumberEdit() const;
    QLineEdit* NameEdit() const { return name_; }
    QComboBox* TypeBox() const { return type_; }
    QComboBox* TaxBox() const { return tax_; }
    NewAccountLogic& Logic() { return logic_; }

private:
    NewAccountLogic logic_;
    CIntegerEdit* number_;
    QLineEdit* name_;
    QComboBox *type_, *tax_;
};

class CNewCategoryDialog : public QDialog {
public:
    explicit CNewCategoryDialog(QWidget* parent = nullptr);
    std::string Name() const;
    QLineEdit* NameEdit() const { return name_; }

private:
    QLineEdit* name_;
};

class CKontenDialog : public QDialog {
public:
    CKontenDialog(BookingPrompts& prompts, const std::time_t* date = nullptr, QWidget* parent = nullptr);
    ~CKontenDialog() override;

    // Create-on-open (the booking import's missing account): set before exec.
    std::string presetNumber, presetName;
    int exec() override;

    AccountsLogic& Logic() { return logic_; }
    CTreeListCtrl* Tree() const { return tree_; }
    CDBBaseList* List() const { return list_; }
    QComboBox* UserChart() const { return chart_; }
    QPushButton* Button(int id) const;
    QCheckBox* Check(int id) const;
    // The account dialog's run (tests answer it): accepted or not.
    std::function<bool(CNewAccountDialog&)> runAccountDialog;
    // When empty, the category dialog runs its own modal loop. A hook has to put the name into
    // NameEdit, because Name() is read from there after it returns true.
    std::function<bool(CNewCategoryDialog&)> runCategoryDialog;

    void OnTreeSelection(int32_t id);
    void OnListSelection(int32_t id);
    void OnNeueKategorie();
    void OnKategorienSortieren();
    void OnKategorieEntfernen();
    void OnKategorieUmbenennen();
    void OnOhneKonten();
    void OnNeuesKonto();
    void OnKontoBearbeiten();
    void OnKontoLoeschen();
    void OnKontoEinfuegen();
    void OnKontoEntfernen();
    void OnSichtbar(bool expert);
    void accept() override;
    void reject() override;

private:
    void CreateOnOpen();
    void FillTree();
    void FillChart(int select);
    bool RunAccount(CNewAccountDialog& dialog);
    int32_t SelectedTreeId() const;

    AccountsLogic logic_;
    // Borrowed and handed on to each CNewAccountDialog, so it must outlive this dialog.
    BookingPrompts& prompts_;
    CTreeListCtrl* tree_;
    CDBBaseList* list_;
    QComboBox* chart_;
    // Keyed by the control numbers the constructor assigns, as is checks_; the handlers enable and
    // read the controls through these maps.
    std::map<int, QPushButton*> buttons_;
    std::map<int, QCheckBox*> checks_;
    // suppressTree_ makes OnTreeSelection return at once. suppressList_ stops OnListSelection only
    // before it scrolls the tree; the buttons are still updated.
    bool suppressTree_ = false, suppressList_ = false;
};

} // namespace zelvaro::bookings

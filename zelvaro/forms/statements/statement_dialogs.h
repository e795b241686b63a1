#pragma once
// The two statement dialogs on Qt Widgets over their rules
// (statement_dialog_logic.h): every user action reads the controls into the
// rules, runs one handler and shows the rules' fields again.
//
// "Kontoauszüge buchen" is modal; unlike the fields-hiding start of the
// original layout it shows its whole height, so the user sees the lines,
// their counter accounts and rules before posting. "Automatisch buchen" is
// modeless beside the booking form and follows it through
// BookingFormFollower.

#include <QDialog>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <map>
#include <string>

#include "zelvaro/forms/bookings/booking_form_widget.h"
#include "zelvaro/forms/bookings/search_dialogs.h"
#include "zelvaro/bookings/statements/statement_dialog_logic.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace zelvaro::statements {

// Message boxes through the program's UI services, over a dialog.
class QtStatementPrompts : public StatementPrompts {
public:
    explicit QtStatementPrompts(QWidget* owner) : owner_(owner) {}
    void Message(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    std::function<void()> bookingYearsChanged;
    void BookingYearsChanged() override
    {
        if (bookingYearsChanged) bookingYearsChanged();
    }

private:
    QWidget* owner_;
};

class CKontoauszuegeBuchenDialog : public QDialog {
public:
    // form: the view's booking form, whose receipt numbers the posting uses
    // and advances (null: none).
    CKontoauszuegeBuchenDialog(QWidget* parent, zelvaro::bookings::CBuchungsDialog* form,
                               StatementPrompts* prompts = nullptr);
    ~CKontoauszuegeBuchenDialog() override;

    CKontoauszuegeBuchen& Logic() { return logic_; }
    QWidget* Control(int id) const;
    // The file chooser ("Kontoauszugsdatei..."); tests and the screenshot
    // tool replace it. Gets the last path, gives a 1252 path or "" for cancel.
    static std::function<std::string(QWidget*, const std::string&)>& FileChooser();
    // Reads a file as the button does after the chooser.
    void ReadFile(const std::string& path);
    void Refresh() { Push(); }
    // "Kontierungs-ABC" (1044) clicked: the program's open index closes;
    // ticked, a new one opens whose picks choose the account in 1012.
    void OnKontierungsABC();

    void accept() override;

private:
    void Build();
    void Pull();
    void Push();
    template <typename F> void Act(F&& action);
    QWidget* Make(int id, QWidget* widget);

    std::unique_ptr<QtStatementPrompts> ownPrompts_;
    StatementPrompts* prompts_;
    std::unique_ptr<zelvaro::bookings::BookingPrompts> abcPrompts_;
    QPointer<zelvaro::bookings::CABCKontenDialog> abc_;
    CKontoauszuegeBuchen logic_;
    zelvaro::bookings::CBuchungsDialog* form_;
    ReceiptNumbering receipts_;
    std::map<int, QWidget*> controls_;
    QTableWidget* list_ = nullptr;
    int shownLines_ = -1;
    bool pushing_ = false;
};

class CKontoauszugsAssistentDialog : public QDialog {
public:
    CKontoauszugsAssistentDialog(QWidget* parent, CKontoFinder& finder);
    ~CKontoauszugsAssistentDialog() override;

    CKontoauszugsAssistent& Logic() { return logic_; }
    QWidget* Control(int id) const;
    // The booking form the assistant works beside (null when it went).
    void SetForm(zelvaro::bookings::CBuchungsDialog* form) { form_ = form; }
    zelvaro::bookings::CBuchungsDialog* Form() const { return form_; }
    void Refresh() { Push(); }
    void Einfuegen();
    void Entfernen();

    // Where the last assistant was closed; (-1000, -1000) before.
    static QPoint& LastPosition();

protected:
    void done(int result) override;

private:
    void Build();
    void Pull();
    void Push();

    CKontoauszugsAssistent logic_;
    zelvaro::bookings::CBuchungsDialog* form_ = nullptr;
    std::map<int, QWidget*> controls_;
    bool pushing_ = false;
    bool destroyed_ = false;
};

// "Kontoauszüge...": runs the dialog over the view's form; the number of
// bookings posted.
int RunKontoauszuegeDialog(QWidget* owner, zelvaro::bookings::CBuchungsDialog* form);

// Registers the statement dialog with the main window and the assistant
// with the booking form.
void RegisterStatementDialogs();

// The assistant open beside the booking form, null when none.
CKontoauszugsAssistentDialog* OpenAssistant();

} // namespace zelvaro::statements

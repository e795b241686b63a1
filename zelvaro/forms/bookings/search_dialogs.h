#pragma once
// The two modeless helpers of the booking form: "Eintrag suchen" (the
// booking list shows the bookings found) and the "Kontierungs-ABC" (a
// double click hands the keyword's account to the booking form or to the
// dialog that opened it). One of each is open at a time.

#include "zelvaro/bookings/search_logic.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace zelvaro {
class CDBBaseList;
}

namespace zelvaro::bookings {

class CBuchungsDialog;

class CSuchDialog : public QDialog {
public:
    // form: the booking form whose list the search works on.
    CSuchDialog(BookingPrompts& prompts, CBuchungsDialog& form, QWidget* parent = nullptr);
    ~CSuchDialog() override;
    static CSuchDialog* Current();

    SearchLogic& Logic() { return logic_; }
    QLineEdit* Word() const { return word_; }
    QListWidget* Fields() const { return fields_; }
    QPushButton* SearchButton() const { return search_; }
    QPushButton* NextButton() const { return next_; }

    void OnSuchen();
    void OnNaechster();
    void UpdateButtons();
    void accept() override;   // "Suchen" and Enter search without closing
    void reject() override;   // "Beenden"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Finish();
    SearchLogic logic_;
    CBuchungsDialog& form_;
    QLineEdit* word_;
    QListWidget* fields_;
    QPushButton *search_, *next_;
    bool finished_ = false;
};

class CABCKontenDialog : public QDialog {
public:
    // With a target the pick goes to that callback (mode 1), else to the
    // booking form (mode 0); closed tells the opener its box goes off.
    CABCKontenDialog(BookingPrompts& prompts, QWidget* parent = nullptr);
    ~CABCKontenDialog() override;
    static CABCKontenDialog* Current();

    std::function<void(int32_t accountId)> onPick;
    std::function<void()> onClosed;
    CDBBaseList* List() const { return list_; }
    // A double click on an entry.
    void OnPick(int32_t entryId);
    void accept() override;
    void reject() override;
    // The top-left corner kept for the program run.
    static QPoint& StoredPosition();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Finish();
    BookingPrompts& prompts_;
    CDBBaseList* list_;
    bool finished_ = false;
};

} // namespace zelvaro::bookings

#pragma once
// The dialogs the transfer of imported bookings asks through: the
// replacement receipt date ("Datumseingabe", the period dialogs' one), a new
// account for a number the chart lacks ("Neues Konto erzeugen") and the tax
// question ("Frage:"); and the refresh of the main window once a transfer is
// done.

#include <QDialog>

#include <ctime>
#include <string>

#include "zelvaro/reports/exchange/booking_transfer.h"

class QRadioButton;

namespace zelvaro {

// Dialog 158: how bookings without tax key and rate are read. The remembered
// answer is preselected; the answer is stored after "OK" and "Abbrechen"
// alike.
class CImportAbfrage1 : public QDialog {
public:
    CImportAbfrage1(int answer, QWidget* parent = nullptr);
    int Answer() const;
    QRadioButton* Button(int answer) const { return buttons_[answer]; }

private:
    QRadioButton* buttons_[3];
};

class QtTransferDialogs : public exchange::TransferDialogs {
public:
    bool ChooseDate(std::time_t& date) override;
    bool CreateAccount(const std::string& nummer, const std::string& text, std::time_t date) override;
    bool AskTaxTreatment(int& answer) override;
    void TransferDone(const exchange::TransferCounts& counts) override;
};

} // namespace zelvaro

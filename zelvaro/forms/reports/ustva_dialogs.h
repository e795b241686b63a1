#pragma once
// The windows of the advance VAT return: the period dialog "Zeitraum
// festlegen", the send dialog "UStVA-Druck-Sendemodul" over its rules
// (zelvaro/reports/ustva_send.h), "Keine Verbindung zum Internet", and the
// offline module's preview window of the figures.

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include "zelvaro/elster/data_set.h"
#include "zelvaro/reports/ustva_run.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zelvaro {

class CZeitBereichDialog : public QDialog {
public:
    explicit CZeitBereichDialog(QWidget* parent = nullptr);
    // Shows the choice (kind, indexes, year) and reads it back on OK.
    reports::UStVAChoice choice;
    int exec() override;
    void accept() override;

    QLineEdit* YearEdit() const { return year_; }
    QComboBox* MonthBox() const { return months_; }
    QComboBox* QuarterBox() const { return quarters_; }
    QRadioButton* MonthButton() const { return month_; }
    QRadioButton* QuarterButton() const { return quarter_; }

private:
    QLineEdit* year_;
    QRadioButton *month_, *quarter_, *year_kind_;
    QComboBox *months_, *quarters_;
};

class CTmezbDlg : public QDialog {
public:
    explicit CTmezbDlg(reports::SendDialogLogic& logic, bool transmits, QWidget* parent = nullptr);

    void OnVorschau();
    void OnSenden();
    void OnCheckBox(int id, bool ticked);
    // One tick of the watch timer (the timer calls it every 100 ms).
    void OnTimer();

    QPushButton* PreviewButton() const { return preview_; }
    QPushButton* SendButton() const { return send_; }
    QCheckBox* CheckBox(int id) const;
    QTimer& Timer() { return timer_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Mirror();

    reports::SendDialogLogic& logic_;
    QPushButton *preview_, *send_;
    QCheckBox *corrected_, *offset_, *noDebit_;
    QTimer timer_;
};

// "Keine Verbindung zum Internet"; true when "Es besteht eine
// Internetverbindung" was ticked.
bool RunNoConnectionDialog(QWidget* parent = nullptr);

// The offline module's preview of a checked data set, a window of its own.
class UStVAPreviewWindow : public QWidget {
public:
    explicit UStVAPreviewWindow(const elster::DataSetContents& contents, QWidget* parent = nullptr);
};

// A top-level window of that title that is shown, or null.
QWidget* FindTopLevelWindow(const QString& title);

// The Qt dialogs of the run and the preview of the offline module.
class QtUStVADialogs : public reports::UStVADialogs {
public:
    bool ChoosePeriod(reports::UStVAChoice& choice) override;
    void RunSendDialog(reports::SendDialogLogic& logic) override;
    void ClosePreviewWindow() override;
    bool ConfirmConnection() override;
};
// Installs the run's dialogs and the offline module's preview window.
void InstallUStVAWindows();

} // namespace zelvaro

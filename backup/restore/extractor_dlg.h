#pragma once
// The restore program's dialog: target folder, keep-newer box, two progress
// bars, "Extrahieren" and "Beenden".

#include "backup/restore/restore_session.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace backup {

class CTextProgressCtrl;

class CExtractorDlg : public QDialog {
public:
    explicit CExtractorDlg(RestoreSession& session, QWidget* parent = nullptr);

    void OnBrowse();
    void OnExtract();
    void OnCancel();
    bool Extracting() const { return extracting_; }

    // For tests and pictures.
    QLineEdit* TargetEdit() const { return target_; }
    QPushButton* ExtractButton() const { return extract_; }
    QPushButton* BrowseButton() const { return browse_; }
    QCheckBox* KeepNewerBox() const { return keepNewer_; }
    QLabel* StatusLabel() const { return status_; }
    QLabel* CurrentFileLabel() const { return currentFile_; }
    CTextProgressCtrl* TotalBar() const { return totalBar_; }
    CTextProgressCtrl* FileBar() const { return fileBar_; }
    // The messages of the last run, in the order they were shown.
    const std::vector<std::string>& Messages() const { return messages_; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    RestoreSession& session_;
    QLabel* status_;
    QLineEdit* target_;
    QPushButton* browse_;
    QLabel* totalLabel_;
    CTextProgressCtrl* totalBar_;
    QLabel* currentFile_;
    CTextProgressCtrl* fileBar_;
    QCheckBox* keepNewer_;
    QPushButton* extract_;
    QPushButton* quit_;
    bool extracting_ = false;
    bool stopRequested_ = false;
    std::vector<std::string> messages_;
};

} // namespace backup

#pragma once
// The backup builder's dialog: the archive name, the list of files to pack,
// two progress bars, "Starten..." and "Beenden".

#include "backup/builder/builder_session.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace backup {

class CTextProgressCtrl;

class CExtractorBuilderDlg : public QDialog {
public:
    explicit CExtractorBuilderDlg(BuilderSession& session, QWidget* parent = nullptr);

    void FillList();
    void OnBrowse();
    void OnStart();
    static bool ProgressCallback(int code, void* data, void* user);

    // For tests and pictures.
    QLineEdit* OutputEdit() const { return output_; }
    QTableWidget* FileList() const { return list_; }
    QPushButton* StartButton() const { return start_; }
    QLabel* FileLabel() const { return fileLabel_; }
    CTextProgressCtrl* FilesBar() const { return filesBar_; }
    CTextProgressCtrl* PercentBar() const { return percentBar_; }
    // The message shown by the last "Starten...".
    const std::string& Message() const { return message_; }

    void reject() override;

private:
    BuilderSession& session_;
    QLineEdit* output_;
    QPushButton* browse_;
    QLabel* fileLabel_;
    CTextProgressCtrl* filesBar_;
    QLabel* compressLabel_;
    CTextProgressCtrl* percentBar_;
    QTableWidget* list_;
    QPushButton* start_;
    QPushButton* quit_;
    bool packing_ = false;
    std::string message_;
};

} // namespace backup

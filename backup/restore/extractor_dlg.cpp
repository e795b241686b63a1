/*
 * Takes a target folder and unpacks the session's entries into it from the dialog's own thread.
 * OnExtract locks the controls and stays inside the session's Extract, which is given three hooks;
 * they move the bars and dispatch waiting events, so the window reacts during the run. Two flags
 * tie this together: extracting_ turns closing into a request to stop, and stopRequested_ carries
 * that request to the begin hook. Without data in the session the dialog can just be closed.
 */
#include "backup/restore/extractor_dlg.h"

#include "backup/shared/dir_dialog.h"
#include "backup/shared/text_progress_ctrl.h"
#include "platform/text.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace backup {
namespace {

QString Text(std::string_view cp1252) { return QString::fromStdString(zlv::utf8FromCp1252(cp1252)); }

// Hidden at first, but the dialog keeps their room so it does not jump.
void HideKeepingRoom(QWidget* widget)
{
    // sizePolicy() gives a copy, so the change has no effect until it is set again.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    widget->hide();
}

// A stored name as this system writes paths.
QString ShownName(std::string stored)
{
    for (char& c : stored)
        if (c == '\\') c = '/';
    return Text(stored);
}

} // namespace

CExtractorDlg::CExtractorDlg(RestoreSession& session, QWidget* parent) : QDialog(parent), session_(session)
{
    using namespace restore_text;
    setWindowTitle(Text(kCaption));
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    setWindowIcon(icon);

    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(icon.pixmap(32, 32));
    iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    target_ = new QLineEdit(this);
    target_->setMinimumWidth(420);
    browse_ = new QPushButton("...", this);
    browse_->setFixedWidth(32);
    totalLabel_ = new QLabel(Text(kTotalProgress), this);
    totalBar_ = new CTextProgressCtrl(this);
    currentFile_ = new QLabel(this);
    currentFile_->setTextFormat(Qt::PlainText);
    fileBar_ = new CTextProgressCtrl(this);
    keepNewer_ = new QCheckBox(Text(kKeepNewer), this);
    extract_ = new QPushButton(Text(kExtract), this);
    extract_->setDefault(true);
    quit_ = new QPushButton(Text(kQuit), this);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* grid = new QGridLayout;
    grid->addWidget(iconLabel, 0, 0, 6, 1);
    grid->addWidget(status_, 0, 1, 1, 2);
    grid->addWidget(target_, 1, 1);
    grid->addWidget(browse_, 1, 2);
    grid->addWidget(totalLabel_, 2, 1, 1, 2);
    grid->addWidget(totalBar_, 3, 1, 1, 2);
    grid->addWidget(currentFile_, 4, 1, 1, 2);
    grid->addWidget(fileBar_, 5, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(12);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(keepNewer_);
    buttons->addStretch();
    buttons->addWidget(extract_);
    buttons->addWidget(quit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addWidget(line);
    layout->addLayout(buttons);

    HideKeepingRoom(totalLabel_);
    for (CTextProgressCtrl* bar : {totalBar_, fileBar_}) {
        bar->SetShowText(true);
        bar->SetStep(1);
        bar->setMinimumHeight(fontMetrics().height() + 6);
        HideKeepingRoom(bar);
    }
    // The current-file line holds the longest names; its room stays while empty.
    currentFile_->setMinimumHeight(fontMetrics().height());

    status_->setText(Text(session_.StatusText()));
    if (session_.HasData()) {
        target_->setText(QString::fromStdString(session_.ProposedTarget()));
    } else {
        // Only "Beenden" is left; the lone "..." would point at the hidden edit.
        browse_->setEnabled(false);
        extract_->setEnabled(false);
        keepNewer_->setEnabled(false);
        HideKeepingRoom(target_);
        HideKeepingRoom(browse_);
        // Enter then closes the dialog; the default moves here from the disabled extract_.
        quit_->setDefault(true);
    }
    keepNewer_->setChecked(true);

    connect(browse_, &QPushButton::clicked, this, &CExtractorDlg::OnBrowse);
    connect(extract_, &QPushButton::clicked, this, &CExtractorDlg::OnExtract);
    connect(quit_, &QPushButton::clicked, this, &CExtractorDlg::OnCancel);
}

void CExtractorDlg::OnBrowse()
{
    if (extracting_) return;
    CDirDialog dialog;
    dialog.windowCaption = zlv::utf8FromCp1252(restore_text::kBrowseCaption);
    // The folder goes through AddBackslash on its way into the dialog and again on its way back,
    // so the field keeps one form. A cancelled choice leaves the field unchanged.
    dialog.initialSelection = AddBackslash(target_->text().toStdString());
    if (dialog.DoBrowse(this)) target_->setText(QString::fromStdString(AddBackslash(dialog.selectedPath)));
}

void CExtractorDlg::OnExtract()
{
    if (extracting_ || !session_.HasData()) return;
    // An empty answer means the text gives no usable target; the run is not started and the field
    // gets the focus.
    const std::string target = RestoreSession::TargetFromText(target_->text().trimmed().toStdString());
    if (target.empty()) {
        QMessageBox::warning(this, Text(restore_text::kAppName), Text(restore_text::kChooseTarget));
        target_->setFocus();
        return;
    }
    // The field now shows the folder really used, which may differ from what was typed.
    target_->setText(QString::fromStdString(target));

    extracting_ = true;
    // A stop left over from an earlier run would end this one at its first entry.
    stopRequested_ = false;
    // While the run dispatches events, nothing else may start.
    extract_->setEnabled(false);
    browse_->setEnabled(false);
    target_->setReadOnly(true);
    keepNewer_->setEnabled(false);
    // The bars have two scales: the upper one counts entries, so 250 entries give 0 to 250, while
    // the lower one takes the percentage passed to the progress hook.
    totalBar_->SetRange(0, static_cast<int>(session_.EntryCount()));
    totalBar_->SetPos(0);
    fileBar_->SetRange(0, 100);
    fileBar_->SetPos(0);
    totalBar_->show();
    fileBar_->show();
    totalLabel_->show();
    currentFile_->setText(Text(restore_text::kCurrentFile));

    RestoreSession::Hooks hooks;
    hooks.begin = [this](const CSEFileInfo& entry) {
        // The events come first: a click on "Beenden" still waiting in the queue then sets
        // stopRequested_ in time for the test below, and the entry is not begun.
        QApplication::processEvents();
        if (stopRequested_) return false;
        currentFile_->setText(Text(restore_text::kExtracting) + ShownName(entry.GetFilename()));
        // repaint draws at once; setText alone would leave the new name to the next dispatch of
        // events.
        currentFile_->repaint();
        return true;
    };
    hooks.done = [this](const CSEFileInfo&) {
        QApplication::processEvents();
        totalBar_->StepIt();
    };
    // No stop is tested here, so a request made during an entry waits for the next call of begin.
    hooks.progress = [this](int percent) {
        QApplication::processEvents();
        fileBar_->SetPos(percent);
    };
    messages_ = session_.Extract(target, keepNewer_->isChecked(), hooks);

    totalBar_->hide();
    fileBar_->hide();
    currentFile_->clear();
    for (const auto& message : messages_)
        QMessageBox::warning(this, Text(restore_text::kAppName), Text(message));
    extracting_ = false;
    // Closing goes through done, not reject, so the session's result decides between Accepted and
    // Rejected.
    QDialog::done(session_.LastResult() == SFX_SUCCESS ? QDialog::Accepted : QDialog::Rejected);
}

void CExtractorDlg::OnCancel()
{
    // During a run "Beenden" asks for the stop, which comes before the next entry.
    if (extracting_) {
        stopRequested_ = true;
        return;
    }
    QDialog::reject();
}

// Escape calls reject, so it is sent the same way as the button. OnCancel names QDialog::reject in
// full; a plain call would come back here without end.
void CExtractorDlg::reject() { OnCancel(); }

void CExtractorDlg::closeEvent(QCloseEvent* event)
{
    if (extracting_) {
        stopRequested_ = true;
        // Accepting the close would hide the dialog while Extract is still running on it. Outside
        // a run QDialog::closeEvent calls reject and so ends in OnCancel.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace backup

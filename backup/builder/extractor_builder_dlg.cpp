/*
 * Shows the files the session collected, takes the name of the archive and runs the packing from
 * the dialog's own thread. OnStart locks the controls and stays in the session's Start until the
 * archive is done or has failed; meanwhile ProgressCallback moves the bars and dispatches waiting
 * events, which keeps the window alive. Because input can arrive in the middle of a run, OnBrowse,
 * OnStart and reject test packing_ before they act. A run ends by closing the dialog, with
 * Accepted for success and Rejected otherwise.
 */
#include "backup/builder/extractor_builder_dlg.h"

#include "backup/shared/text_progress_ctrl.h"
#include "platform/text.h"

#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace backup {
namespace {

// For message texts and stored names, which are Windows-1252. File-system paths are UTF-8 and go
// through QString::fromStdString directly, as a second conversion would garble their umlauts.
QString Text(std::string_view cp1252) { return QString::fromStdString(zlv::utf8FromCp1252(cp1252)); }

// The builder's messages: plain boxes with OK and the application's name.
void ShowMessage(QWidget* owner, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, Text(builder_text::kAppName), text, QMessageBox::Ok, owner);
    box.exec();
}

} // namespace

// The session is held by reference and must outlive the dialog. It has finished collecting by now,
// so the list and the name can be filled in here.
CExtractorBuilderDlg::CExtractorBuilderDlg(BuilderSession& session, QWidget* parent)
    : QDialog(parent), session_(session)
{
    using namespace builder_text;
    setWindowTitle(Text(kCaption));
    setWindowIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));

    output_ = new QLineEdit(this);
    browse_ = new QPushButton("...", this);
    browse_->setFixedWidth(32);
    fileLabel_ = new QLabel(this);
    // A file name may contain something that looks like markup; plain text shows it as it is.
    fileLabel_->setTextFormat(Qt::PlainText);
    filesBar_ = new CTextProgressCtrl(this);
    compressLabel_ = new QLabel(this);
    percentBar_ = new CTextProgressCtrl(this);
    list_ = new QTableWidget(0, 2, this);
    start_ = new QPushButton(Text(kStart), this);
    start_->setDefault(true);
    quit_ = new QPushButton(Text(kQuit), this);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(output_);
    outputRow->addWidget(browse_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start_);
    buttons->addWidget(quit_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Text(kOutputLabel), this));
    layout->addLayout(outputRow);
    layout->addSpacing(8);
    layout->addWidget(fileLabel_);
    layout->addWidget(filesBar_);
    layout->addWidget(compressLabel_);
    layout->addWidget(percentBar_);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(Text(kFileList), this));
    layout->addWidget(list_, 1);
    layout->addWidget(line);
    layout->addLayout(buttons);

    // The progress lines show only while packing; until then the list has their room.
    for (QLabel* label : {fileLabel_, compressLabel_}) {
        // fileLabel_ is shown before its first text arrives; the height of one line keeps the
        // layout from shifting when it does.
        label->setMinimumHeight(fontMetrics().height());
        label->hide();
    }
    for (CTextProgressCtrl* bar : {filesBar_, percentBar_}) {
        bar->SetStep(1);
        bar->setMinimumHeight(fontMetrics().height() + 6);
        bar->hide();
    }

    list_->setHorizontalHeaderLabels({Text(kNameColumn), Text(kSizeColumn)});
    list_->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    list_->setColumnWidth(0, 350);
    list_->setColumnWidth(1, 100);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideMiddle);
    setMinimumSize(620, 440);
    resize(660, 520);

    FillList();
    output_->setText(QString::fromStdString(session_.ProposedName()));

    connect(browse_, &QPushButton::clicked, this, &CExtractorBuilderDlg::OnBrowse);
    connect(start_, &QPushButton::clicked, this, &CExtractorBuilderDlg::OnStart);
    connect(quit_, &QPushButton::clicked, this, &CExtractorBuilderDlg::reject);
}

void CExtractorBuilderDlg::FillList()
{
    // Dropping the rows deletes their old items, so the method can be called again.
    list_->setRowCount(0);
    const CSelfExtractor& extractor = session_.Extractor();
    list_->setRowCount(static_cast<int>(extractor.GetFileCount()));
    for (size_t i = 0; i < extractor.GetFileCount(); ++i) {
        const CSEFileInfo entry = extractor.GetItem(i);
        std::string shown = entry.GetFilename();
        // Stored names use backslashes. The text is still Windows-1252 here, one byte to a
        // character, so swapping a byte cannot hit part of another character.
        for (char& c : shown)
            if (c == '\\') c = '/';
        auto* name = new QTableWidgetItem(Text(shown));
        auto* size = new QTableWidgetItem(QString::number(entry.GetFileSize()));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        list_->setItem(static_cast<int>(i), 0, name);
        list_->setItem(static_cast<int>(i), 1, size);
    }
}

void CExtractorBuilderDlg::OnBrowse()
{
    if (packing_) return;
    QFileDialog dialog(this, Text(builder_text::kSaveTitle));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(Text(builder_text::kSaveFilter));
    dialog.setDefaultSuffix("exe");
    dialog.setDirectory(QString::fromStdString(session_.OutputFolder()));
    dialog.selectFile("Untitled.exe");
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        output_->setText(dialog.selectedFiles().front());
}

void CExtractorBuilderDlg::OnStart()
{
    using namespace builder_text;
    if (packing_) return;
    const std::string output = output_->text().trimmed().toStdString();
    if (output.empty()) {
        ShowMessage(this, Text(kNoOutputName));
        return;
    }
    // Nothing is left out silently: the user decides before anything is written.
    const std::string question = session_.LeftOutQuestion();
    // No is the preset button, and any answer but Yes returns before a control is locked or a
    // folder made.
    if (!question.empty() &&
        QMessageBox::question(this, Text(kAppName), Text(question), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return;

    // Set before Start, since the callback dispatches events and could otherwise let a close
    // request through reject.
    packing_ = true;
    start_->setEnabled(false);
    browse_->setEnabled(false);
    output_->setReadOnly(true);
    // One step for each file: with 40 files the bar runs from 0 to 40 and SFX_CB_DONE moves it on
    // by one.
    filesBar_->SetRange(0, static_cast<int>(session_.Extractor().GetFileCount()));
    filesBar_->SetPos(0);
    percentBar_->SetPos(0);
    filesBar_->show();
    percentBar_->show();
    fileLabel_->show();
    compressLabel_->show();
    compressLabel_->setText(Text(kCompressing));

    message_ = session_.Start(output, &CExtractorBuilderDlg::ProgressCallback, this);

    fileLabel_->setText(Text(kDone));
    compressLabel_->clear();
    // packing_ stays set until the message is answered, so reject cannot close the dialog
    // underneath it. The dialog then ends after a failure too, which is why the controls are not
    // enabled again.
    ShowMessage(this, Text(message_));
    packing_ = false;
    QDialog::done(session_.LastResult() == SFX_SUCCESS ? QDialog::Accepted : QDialog::Rejected);
}

// Static, with the dialog passed through user. What data points to depends on code: a CSEFileInfo
// at SFX_CB_BEGIN, an int percentage at SFX_CB_PROGRESS; at SFX_CB_DONE it is not used. The answer
// is always true, so the dialog never asks for a stop.
bool CExtractorBuilderDlg::ProgressCallback(int code, void* data, void* user)
{
    auto* self = static_cast<CExtractorBuilderDlg*>(user);
    QApplication::processEvents();
    switch (code) {
    case SFX_CB_BEGIN:
        self->fileLabel_->setText(
            QString::fromStdString(zlv::utf8FromCp1252(builder_text::kFilePrefix)) +
            QString::fromStdString(static_cast<CSEFileInfo*>(data)->GetPathname()));
        break;
    case SFX_CB_DONE:
        self->filesBar_->StepIt();
        break;
    case SFX_CB_PROGRESS:
        self->percentBar_->SetPos(*static_cast<int*>(data));
        break;
    default:
        break;
    }
    return true;
}

// "Beenden", Escape and the window's close button all end up here, the last by way of
// QDialog::closeEvent.
void CExtractorBuilderDlg::reject()
{
    // Packing is not stopped half-way: the archive is finished, then the program ends.
    if (packing_) return;
    QDialog::reject();
}

} // namespace backup

// screenshot_backup [folder]
//
// Renders the dialogs of Zelvaro-Backup and Zelvaro-Backup-SFX offscreen
// over a small sample data folder and saves them as PNG (default:
// <build>/screenshots/), so a reviewer can look at them without a desktop.

#include "backup/builder/builder_session.h"
#include "backup/builder/extractor_builder_dlg.h"
#include "backup/restore/extractor_dlg.h"
#include "backup/restore/restore_session.h"
#include "backup/shared/text_progress_ctrl.h"
#include "zelvaro/base/company_lock.h"
#include "zelvaro/base/file_handle.h"
#include "platform/profile_store.h"
#include "platform/regional.h"
#include "platform/temp_files.h"
#include "platform/text.h"
#include "platform/win_time.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Creates all missing folders up to the last slash, then fills the file with 'x'. The path must
// contain a slash, since the part before it is taken as the folder. The stream closes with the
// statement, so the file has its full size on return.
void Write(const std::string& path, size_t size)
{
    QDir().mkpath(QString::fromStdString(path.substr(0, path.find_last_of('/'))));
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

// Prints the path only when the PNG was written, so the output lists the pictures that exist.
void Save(QWidget& widget, const QString& folder, const char* name)
{
    widget.show();
    QApplication::processEvents();
    const QString file = folder + "/" + name + ".png";
    if (widget.grab().save(file)) std::printf("%s\n", file.toStdString().c_str());
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    zlv::keepCNumberForm();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(ZLV_SCREENSHOT_DIR);
    QDir().mkpath(out);

    const std::string root = zlv::makeTempFolder("zlv-shot-");
    const std::string data = root + "Zelvaro/daten/";
    const char* names[] = {"Müller & Söhne GmbH/buchungen.dbd", "Müller & Söhne GmbH/konten.dbd",
                           "Müller & Söhne GmbH/mandant.ini", "Müller & Söhne GmbH/belege/2024/Quittung 0815.jpg",
                           "Bäckerei Schäfer KG/buchungen.dbd", "Bäckerei Schäfer KG/konten.dbd",
                           "Standard/skr-03.dbd", "Standard/skr-04.dbd", "Vorlagen/bwa.dbd"};
    size_t size = 4711;
    // The assignment in the argument makes each size from the one before: 4711 gives 33977, then
    // 238839, then 172873. The remainder keeps every size between 1000 and 250999 bytes, and the
    // sizes are the same on each run.
    for (const char* name : names) Write(data + name, size = size * 7 % 250000 + 1000);
    // The profile lies in the temporary folder, so the paths written here stay out of the user's
    // own settings.
    zlv::ProfileStore store(root + "registry.ini");
    store.writeString("ZLV_MANDANT", "PROGRAMPATH", "/opt/zelvaro/");
    store.writeString("ZLV_MANDANT", "DATAPATH", data);
    zlv::SYSTEMTIME now;
    // A fixed time in place of the clock, so that what the builder derives from it does not change
    // between runs.
    now.wYear = 2024, now.wMonth = 3, now.wDay = 5, now.wHour = 9, now.wMinute = 4, now.wSecond = 7;

    backup::BuilderSession builder(store, "/opt/zelvaro/", now);
    {
        backup::CExtractorBuilderDlg dialog(builder);
        Save(dialog, out, "backup_builder");
        // From here on the packing state is set up by hand, as nothing is being packed yet. The
        // path goes in first: the second loop below fills every label that is still empty and
        // would otherwise take this one too.
        dialog.FileLabel()->setText(QString::fromUtf8("Datei: ") + QString::fromStdString(data + names[0]));
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text().isEmpty() || label == dialog.FileLabel()) label->show();
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text().isEmpty()) label->setText("Komprimiere... ");
        // Nine matches the number of sample files, so position 4 stands for a run not quite half
        // way through.
        dialog.FilesBar()->SetRange(0, 9);
        dialog.FilesBar()->show();
        dialog.PercentBar()->show();
        dialog.FilesBar()->SetPos(4);
        dialog.PercentBar()->SetPos(62);
        Save(dialog, out, "backup_builder_packing");
    }
    // Static, so the bytes outlive the registration, which is given their address. sizeof counts
    // the terminating zero as well: five bytes.
    static const unsigned char stub[] = "stub";
    backup::RegisterSfxResource(backup::kSfxResourceId, stub, sizeof stub);
    const std::string archive = root + "archive.exe";
    // Writes the archive that both restore sessions below open, so it has to run before them.
    builder.Start(archive, nullptr, nullptr);
    {
        backup::RestoreSession session(archive);
        backup::CExtractorDlg dialog(session);
        Save(dialog, out, "backup_restore");
        dialog.TotalBar()->SetRange(0, 9);
        dialog.TotalBar()->show();
        dialog.FileBar()->show();
        dialog.TotalBar()->SetPos(3);
        dialog.FileBar()->SetPos(41);
        dialog.CurrentFileLabel()->setText(QString::fromUtf8("Extrahiere: Müller & Söhne GmbH/buchungen.dbd"));
        // The label is looked up by its visible text. If the dialog words it differently, nothing
        // matches and the label stays as it was.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text() == "Gesamtfortschritt:") label->show();
        Save(dialog, out, "backup_restore_extracting");
    }
    {
        // A restore over the data folder while the program has a company open:
        // the message as the restore dialog shows it.
        zelvaro::CFileHandle lock;
        zelvaro::TakeCompanyLock(lock, zlv::cp1252FromUtf8(data + "Müller & Söhne GmbH/"), "anna", "BUERO");
        backup::RestoreSession session(archive);
        // The lock is still held here, which is what makes Extract answer with a message. The box
        // below takes the first one, so the list must not be empty.
        const auto messages = session.Extract(data, false, {});
        lock.Close();
        // The texts come in Windows-1252 and pass through UTF-8 on their way into a QString. Save
        // only shows the box and never runs it modally, so nobody has to press OK.
        QMessageBox box(QMessageBox::Warning, QString::fromStdString(zlv::utf8FromCp1252(backup::restore_text::kAppName)),
                        QString::fromStdString(zlv::utf8FromCp1252(messages.front())), QMessageBox::Ok);
        Save(box, out, "backup_restore_company_in_use");
    }
    {
        // The profile file stands in for a program without an archive attached, which gives the
        // dialog its state without data.
        backup::RestoreSession bare(root + "registry.ini");
        backup::CExtractorDlg dialog(bare);
        Save(dialog, out, "backup_restore_no_data");
    }
    zlv::removeTree(root);
    return 0;
}

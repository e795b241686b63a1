// Zelvaro-Backup-SFX: the restore program at the head of every backup
// archive. Run as the archive, it restores the archive's files; given an
// archive path as its one argument, it restores that archive without
// running it.
//
//   Zelvaro-Backup-SFX [ARCHIVE]
//   Zelvaro-Backup-SFX --unattended TARGET [ARCHIVE]   (no window; for tests)

#include "backup/restore/extractor_dlg.h"
#include "backup/restore/restore_session.h"
#include "platform/regional.h"
#include "platform/text.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Unattended(const std::string& target, const std::string& archive)
{
    backup::RestoreSession session(archive);
    if (!session.HasData()) {
        std::fprintf(stderr, "%s\n", zlv::utf8FromCp1252(backup::restore_text::kNoData).c_str());
        return 2;
    }
    const std::string folder = backup::RestoreSession::TargetFromText(target);
    if (folder.empty()) {
        std::fprintf(stderr, "%s\n", zlv::utf8FromCp1252(backup::restore_text::kChooseTarget).c_str());
        return 2;
    }
    for (const auto& message : session.Extract(folder, true, {}))
        std::printf("%s\n", zlv::utf8FromCp1252(message).c_str());
    return session.LastResult() == backup::SFX_SUCCESS ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--unattended") == 0 && argc <= 4)
        return Unattended(argv[2], argc == 4 ? argv[3] : "");

    QApplication app(argc, argv);
    zlv::keepCNumberForm();
    QApplication::setApplicationName(QString::fromStdString(zlv::utf8FromCp1252(backup::restore_text::kAppName)));
    const QStringList arguments = QApplication::arguments();
    backup::RestoreSession session(arguments.size() == 2 ? arguments[1].toStdString() : std::string());
    backup::CExtractorDlg dialog(session);
    dialog.exec();
    return 0;
}

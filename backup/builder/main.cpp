// Zelvaro-Backup: packs the data folder of the bookkeeping program into one
// self-extracting archive, with the restore program at its head.
//
//   Zelvaro-Backup
//   Zelvaro-Backup --unattended [OUTPUT]   (no window; for tests: packs at
//                                           once, answers "No" to questions)

#include "backup/builder/builder_session.h"
#include "backup/builder/extractor_builder_dlg.h"
#include "backup/builder/sfx_image.h"
#include "platform/profile_store.h"
#include "platform/regional.h"
#include "platform/text.h"
#include "platform/win_time.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Unattended(backup::BuilderSession& session, const std::string& output)
{
    const std::string question = session.LeftOutQuestion();
    if (!question.empty()) {
        std::fprintf(stderr, "%s\n", zlv::utf8FromCp1252(question).c_str());
        return 2;
    }
    const std::string message = session.Start(output.empty() ? session.ProposedName() : output, nullptr, nullptr);
    std::printf("%s\n", zlv::utf8FromCp1252(message).c_str());
    return session.LastResult() == backup::SFX_SUCCESS ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    backup::RegisterSfxResource(backup::kSfxResourceId, backup::SfxImageData(), backup::SfxImageSize());
    const zlv::ProfileStore store;
    const bool unattended = argc >= 2 && std::strcmp(argv[1], "--unattended") == 0;
    if (unattended && argc <= 3) {
        backup::BuilderSession session(store, backup::CSelfExtractor().GetModuleFolder(), zlv::localSystemTime());
        return Unattended(session, argc == 3 ? argv[2] : "");
    }

    QApplication app(argc, argv);
    zlv::keepCNumberForm();
    QApplication::setApplicationName(QString::fromStdString(zlv::utf8FromCp1252(backup::builder_text::kAppName)));
    backup::BuilderSession session(store, backup::CSelfExtractor().GetModuleFolder(), zlv::localSystemTime());
    backup::CExtractorBuilderDlg dialog(session);
    dialog.exec();
    return 0;
}

/*
 * Lets the user pick a folder and repeats the dialog until the choice lies below root and
 * SelChanged accepts it, or the user cancels. The chosen path is stored in selectedPath, which
 * stays unchanged otherwise.
 */
#include "backup/shared/dir_dialog.h"

#include <QFileDialog>
#include <QMessageBox>

namespace backup {

std::string TrimInitialSelection(std::string path)
{
    while (!path.empty() && (path.back() == ' ' || path.back() == '\t' || path.back() == '\r' || path.back() == '\n'))
        path.pop_back();
    // The size test keeps "/" itself, which would otherwise become an empty path.
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

bool CDirDialog::SelChanged(const std::string&, std::string&)
{
    // The default accepts every folder; a derived class overrides this to refuse some and explain
    // why.
    return true;
}

bool CDirDialog::DoBrowse(QWidget* owner)
{
    QFileDialog dialog(owner, QString::fromStdString(windowCaption.empty() ? title : windowCaption));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const std::string start = TrimInitialSelection(initialSelection);
    if (!start.empty()) dialog.setDirectory(QString::fromStdString(start));
    else if (!root.empty()) dialog.setDirectory(QString::fromStdString(root));
    while (dialog.exec() == QDialog::Accepted) {
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty()) return false;
        std::string path = TrimInitialSelection(QDir::cleanPath(chosen.front()).toStdString());
        std::string rootPath = TrimInitialSelection(root);
        std::string status;
        // The added "/" matters: with root "/daten" the folder "/daten2" is refused although it
        // starts with the same letters.
        const bool belowRoot = rootPath.empty() || path == rootPath ||
                               path.compare(0, rootPath.size() + 1, rootPath + "/") == 0;
        if (belowRoot && SelChanged(path, status)) {
            selectedPath = path;
            return true;
        }
        // A folder outside root leaves status empty, so the dialog reopens without a message.
        if (!status.empty())
            QMessageBox::information(&dialog, dialog.windowTitle(), QString::fromStdString(status));
    }
    return false;
}

} // namespace backup

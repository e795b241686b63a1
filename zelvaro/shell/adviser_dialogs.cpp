/*
 * Answers the adviser exchange's questions with Qt dialogs that have the main frame as parent. A
 * true result means the user accepted or changed something, and the text and path arguments are
 * written only in that case.
 */
#include "zelvaro/shell/adviser_dialogs.h"

#include <QFileDialog>

#include "platform/file_lookup.h"
#include "platform/text.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/shell/main_frame.h"
#include "zelvaro/shell/settings_dialogs.h"
#include "zelvaro/widgets/small_dialogs.h"
#include "zelvaro/shell/zelvaro_view.h"

namespace zelvaro {

namespace {

// A null pointer from the database becomes an empty string, so the values can be compared.
std::string SettingsValue(int field)
{
    const char* value = theKorvaxApi.GetData(theGlobal.m_dbEinstellungen, field, 0, 1, 0);
    return value ? value : "";
}

} // namespace

bool QtAdviserPrompts::EditExchangeSettings()
{
    CDatenaustausch dialog(&frame_);
    return dialog.exec() == QDialog::Accepted;
}

bool QtAdviserPrompts::EditCompanySettings()
{
    // The result depends on the e-mail address alone: it is read before and after the settings
    // dialog, and other changes made there still give false.
    const std::string before = SettingsValue(CEinstellungen::EMAIL);
    frame_.OnEinstellungen();
    return SettingsValue(CEinstellungen::EMAIL) != before;
}

bool QtAdviserPrompts::Memo(const std::string& caption, std::string& text, bool readOnly)
{
    CMemoDlg memo(&frame_);
    memo.caption = caption;
    memo.text = text;
    memo.readOnly = readOnly;
    if (memo.exec() != QDialog::Accepted) return false;
    text = memo.text;
    return true;
}

bool QtAdviserPrompts::ChooseFile(const std::string& defaultName, std::string& path)
{
    const QString chosen =
        QFileDialog::getOpenFileName(&frame_, QString(), QString::fromStdString(zlv::fileSystemName(defaultName)));
    if (chosen.isEmpty()) return false;
    path = chosen.toStdString();
    return true;
}

void QtAdviserPrompts::JournalMerged()
{
    // The view or its form may not exist yet; then there is nothing to update.
    if (frame_.View() && frame_.View()->Form()) frame_.View()->Form()->UpdateStapelModus(false);
}

} // namespace zelvaro

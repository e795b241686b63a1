/*
 * Supplies the widget parts shared by the two password dialogs and runs the prompt for a single
 * password. RunPasswordPrompt builds its dialog from these parts, starts with the rules' edit text
 * and on OK hands the input to CmOk, whose result the caller reads from Text(). After "Abbruch"
 * the rules are as before.
 */
#include "korvax/ui/password_dialog_widgets.h"
#include "korvax/ui/password_dialog_parts.h"

#include "korvax/ui/parent_window.h"
#include "korvax/ui/password_dialog.h"
#include "korvax/ui/password_edit.h"
#include "korvax/ui/qt_text.h"
#include "korvax/ui/window_helpers.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvax {

// The parent owns the edit. The length limit is set before any text, so a later setText is cut to
// it as well.
QLineEdit* NewPasswordEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    MakePasswordEdit(edit);
    return edit;
}

// OK and "Abbruch" at the bottom right; OK is the default button.
QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok)
{
    // Both buttons belong to the dialog. Cancel is wired here; ok goes back to the caller to be
    // connected, because each dialog does different work on OK.
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbruch"), dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void PreparePasswordDialog(QDialog& dialog, const std::string& caption)
{
    dialog.setWindowTitle(ToQString(caption));
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}


bool RunPasswordPrompt(TInputDialogPWD& rules, QWidget* parent)
{
    QDialog dialog(DialogOwner(parent));
    PreparePasswordDialog(dialog, rules.Caption());
    dialog.setMinimumWidth(320);
    auto* label = new QLabel(ToQString(rules.Prompt()), &dialog);
    label->setObjectName(QStringLiteral("prompt"));
    label->setWordWrap(true);
    // A buffer size of 16 allows 15 characters, a size of 0 none.
    QLineEdit* edit = NewPasswordEdit(&dialog, "password", static_cast<int>(rules.MaxLength()));
    label->setBuddy(edit);
    QPushButton* ok = nullptr;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addLayout(OkCancelRow(&dialog, ok));
    // CmOk refuses nothing here, so OK closes the dialog even with an empty text.
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        rules.edit = FromQString(edit->text());
        rules.CmOk();
        dialog.accept();
    });
    edit->setText(ToQString(rules.edit));
    edit->setFocus();
    dialog.raise();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    edit->clear();
    return accepted;
}

} // namespace korvax

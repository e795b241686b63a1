/*
 * Builds the dialog that sets password and compression and runs it modally around a
 * TPassWordDialog. The rules' edits fill the widgets; a click on OK copies the widgets back and
 * lets CmOk decide whether the dialog closes. "Abbruch" closes it without touching the rules, and
 * the return value tells the two apart.
 */
#include "korvax/ui/password_dialog_widgets.h"
#include "korvax/ui/password_dialog_parts.h"
#include "platform/cp1252_literal.h"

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

bool RunPasswordDialog(TPassWordDialog& rules, QWidget* parent)
{
    // Lives on the stack and owns the widgets created below with new, so they go when the function
    // returns.
    QDialog dialog(DialogOwner(parent));
    PreparePasswordDialog(dialog, "Passwort und Kompression einstellen");
    const int limit = static_cast<int>(TPassWordDialog::kMaxLength);
    QLineEdit* password = NewPasswordEdit(&dialog, "password", limit);
    QLineEdit* confirmation = NewPasswordEdit(&dialog, "confirmation", limit);
    auto* compress = new QCheckBox(QStringLiteral("Datenbank komprimieren"), &dialog);
    compress->setObjectName(QStringLiteral("compress"));

    auto* passwords = new QGroupBox(&dialog);
    auto* passwordsLayout = new QVBoxLayout(passwords);
    passwordsLayout->addWidget(
        new QLabel(ToQString("Passwort (eine Leereingabe löscht das Passwort):"_cp1252), passwords));
    passwordsLayout->addWidget(password);
    passwordsLayout->addWidget(new QLabel(QStringLiteral("Passwortwiederholung:"), passwords));
    passwordsLayout->addWidget(confirmation);
    passwordsLayout->addWidget(new QLabel(
        ToQString("Anmerkung:\nAlgorithmus: Advanced Encryption Standard (AES) 256 Bits.\n"
                  "Es wird zwischen Groß-und Kleinschreibung unterschieden.\n"
                  "Kombinieren Sie möglichst Buchstaben mit Zahlen."_cp1252),
        passwords));
    auto* compression = new QGroupBox(&dialog);
    auto* compressionLayout = new QVBoxLayout(compression);
    compressionLayout->addWidget(compress);

    QPushButton* ok = nullptr;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(passwords);
    layout->addWidget(compression);
    // OkCancelRow sets ok, so it has to run before the connect below.
    layout->addLayout(OkCancelRow(&dialog, ok));

    password->setText(ToQString(rules.passwordEdit));
    confirmation->setText(ToQString(rules.confirmationEdit));
    compress->setChecked(rules.compressCheck);
    // Capturing by reference holds because exec() returns before the locals go. When CmOk refuses,
    // the dialog stays open for another try; the rules' edits then already hold the refused input,
    // while Password() keeps its old value.
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        rules.passwordEdit = FromQString(password->text());
        rules.confirmationEdit = FromQString(confirmation->text());
        rules.compressCheck = compress->isChecked();
        if (rules.CmOk(&dialog)) dialog.accept();
    });

    dialog.adjustSize();
    CenterWindow(&dialog, nullptr);
    dialog.raise();
    password->setFocus();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Cleared after OK and "Abbruch" alike; an accepted password is already in the rules.
    password->clear();
    confirmation->clear();
    return accepted;
}

} // namespace korvax

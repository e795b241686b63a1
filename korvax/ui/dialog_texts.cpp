/*
 * Picks button captions by the system language and, separately, installs Qt's German translator
 * for texts that Qt supplies itself.
 */
#include "korvax/ui/dialog_texts.h"

#include "korvax/base/text_helpers.h"
#include "platform/cp1252_literal.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace korvax {

std::string DialogButtonText(DialogButton button)
{
    const bool german = IsGermanSystem();
    switch (button) {
    case DialogButton::Ok: return "OK";
    case DialogButton::Cancel: return german ? "Abbrechen" : "Cancel";
    case DialogButton::Yes: return german ? "Ja" : "Yes";
    case DialogButton::No: return german ? "Nein" : "No";
    case DialogButton::Help: return german ? "Hilfe" : "Help";
    case DialogButton::Close: return german ? "Schließen"_cp1252 : "Close";
    }
    return {};
}

bool LoadQtGermanTexts()
{
    static bool loaded = false;
    // Only success is remembered: after a call without an application object or a failed load, a
    // later call tries again.
    if (loaded || !IsGermanSystem() || !QCoreApplication::instance()) return loaded;
    // The host may have loaded them already.
    if (QCoreApplication::translate("QFileDialog", "Look in:") != QLatin1String("Look in:")) return loaded = true;
    // Owned by the application, so it outlives this call; after a failed load it is deleted at
    // once.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return loaded = true;
}

} // namespace korvax

// The widget of TDbSortDlg.

#include "korvax/core/db_manager.h"
#include "korvax/ui/dialog_run.h"
#include "korvax/ui/parent_window.h"
#include "korvax/ui/qt_text.h"
#include "korvax/ui/sort_categories_dialog.h"
#include "korvax/views/sorting.h"
#include "platform/cp1252_literal.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korvax {

namespace {

// Puts the button in a group under an id that checkedId() returns later, so ids within one group
// must differ. The groups also keep the three questions apart: radio buttons that share a parent
// and belong to no group would all exclude one another.
QRadioButton* Radio(QWidget* parent, QButtonGroup* group, const char* text, const char* name, int id)
{
    auto* button = new QRadioButton(ToQString(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    group->addButton(button, id);
    return button;
}

} // namespace

bool RunSortCategoriesDialog(SortDialogState& state)
{
    TDbSortDlg rules(state);
    // Without a parent window or an active one the owner stays null, and the dialog opens as a
    // window of its own.
    QWidget* owner = CurrentParentWindow();
    if (!owner) owner = QApplication::activeWindow();
    // The dialog lives on the stack and is the parent of the groups and controls made below, which
    // is why nothing here is deleted by hand.
    QDialog dialog(owner);
    dialog.setWindowTitle(ToQString("Datenbankeinträge sortieren"_cp1252));
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(&dialog);

    auto* scope = new QButtonGroup(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Was soll sortiert werden?"), &dialog));
    layout->addWidget(Radio(&dialog, scope, "Die gesamte Datenbank", "wholeDatabase", TDbSortDlg::kWholeDatabase));
    layout->addWidget(Radio(&dialog, scope, "Die Kinder ausgewählten Eintrags"_cp1252, "children", TDbSortDlg::kChildren));
    layout->addWidget(Radio(&dialog, scope, "Die Kinder des ausgewählten Eintrags und Untergruppen"_cp1252,
                            "childrenAndSubgroups", TDbSortDlg::kChildrenAndSubgroups));

    auto* kind = new QButtonGroup(&dialog);
    layout->addWidget(new QLabel(ToQString("Einträge behandeln als:"_cp1252), &dialog));
    layout->addWidget(Radio(&dialog, kind, "Zeichenketten", "strings", 0));
    layout->addWidget(Radio(&dialog, kind, "Zahlen", "numbers", 1));
    auto* punctuation = new QCheckBox(QStringLiteral("Punktuation als Symbol behandeln"), &dialog);
    punctuation->setObjectName(QStringLiteral("punctuation"));
    layout->addWidget(punctuation);

    auto* order = new QButtonGroup(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Sortierreihenfolge:"), &dialog));
    layout->addWidget(Radio(&dialog, order, "Aufsteigend", "ascending", 0));
    layout->addWidget(Radio(&dialog, order, "Absteigend", "descending", 1));

    auto* sort = new QPushButton(QStringLiteral("Sortieren"), &dialog);
    sort->setObjectName(QStringLiteral("ok"));
    sort->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbruch"), &dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Made without a parent; addLayout() below hands it over to the outer layout.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sort);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The scope buttons carry the enum values as ids, so the stored scope finds its button
    // directly. Checking one button in each group here also means that checkedId() cannot give -1
    // later, since a user cannot uncheck the last button of an exclusive group.
    scope->button(rules.scope)->setChecked(true);
    kind->button(rules.numbers ? 1 : 0)->setChecked(true);
    punctuation->setChecked(rules.punctuation);
    order->button(rules.descending ? 1 : 0)->setChecked(true);

    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // The choices reach the rules only on this path, and before CmOk(), which writes them back
    // into the record. Capturing locals by reference works because exec() below does not return
    // until the dialog is closed.
    QObject::connect(sort, &QPushButton::clicked, &dialog, [&] {
        rules.scope = static_cast<TDbSortDlg::Scope>(scope->checkedId());
        rules.numbers = kind->checkedId() == 1;
        rules.punctuation = punctuation->isChecked();
        rules.descending = order->checkedId() == 1;
        rules.CmOk();
        dialog.accept();
    });
    return dialog.exec() == QDialog::Accepted;
}

// KORVAX_SortCategories with the dialog: the remembered choices decide what is
// sorted; Cancel, or no application to show the dialog in, sorts nothing.
int32_t SortCategoriesWithDialog(TDBManager& db, int32_t startId)
{
    if (!WidgetsAvailable()) return 0;
    // The dialog and Request() work on the same record, so the sort uses the choices confirmed a
    // moment before. A result of 0 can also mean that SortCategories itself reported false.
    SortDialogState& state = RememberedSortChoices();
    if (!RunSortCategoriesDialog(state)) return 0;
    return SortCategories(db, TDbSortDlg::Request(state, startId)) ? 1 : 0;
}

} // namespace korvax

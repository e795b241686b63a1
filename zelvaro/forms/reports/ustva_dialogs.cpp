/*
 * Shows the windows of an advance VAT return and registers them with the run and the offline
 * module. The period dialog edits its own copy of the choice. The send dialog hands clicks, ticks
 * and timer events to its logic object and copies that object's state back to the widgets. It
 * keeps no pointer to the preview but looks it up by window title each time. The preview is filled
 * once from a data set and frees itself when closed.
 */
#include "zelvaro/forms/reports/ustva_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/cp1252_literal.h"
#include "zelvaro/elster/module_calls.h"
#include "zelvaro/elster/offline_module.h"
#include "zelvaro/widgets/qt_shell.h"

namespace zelvaro {

namespace {

const char* const kMonths[] = {"Januar", "Februar", "März"_cp1252,     "April",   "Mai",      "Juni",
                               "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

// Kennzahlen whose values are cents (taxes); the others are whole euros.
bool IsCents(const std::string& k)
{
    // A number missing here counts as whole euros: 66 gives true, 81 gives false.
    static const char* const cents[] = {"36", "80", "98", "96", "53", "74", "85", "65", "66", "61",
                                        "62", "67", "63", "64", "59", "69", "39", "83"};
    for (const char* c : cents)
        if (k == c) return true;
    return false;
}

// Searches the table from the top. A number without an entry, such as 64, gives an empty text; the
// preview still shows its row with number and amount.
const char* KennzahlText(const std::string& k)
{
    static const std::pair<const char*, const char*> names[] = {
        {"41", "Innergemeinschaftliche Lieferungen an Abnehmer mit USt-IdNr."},
        {"43", "Weitere steuerfreie Umsätze mit Vorsteuerabzug"_cp1252},
        {"48", "Steuerfreie Umsätze ohne Vorsteuerabzug"_cp1252},
        {"51", "Steuerpflichtige Umsätze zu 16 %"_cp1252},
        {"81", "Steuerpflichtige Umsätze zu 19 %"_cp1252},
        {"86", "Steuerpflichtige Umsätze zu 7 %"_cp1252},
        {"35", "Umsätze zu anderen Steuersätzen"_cp1252},
        {"36", "Steuer auf Umsätze zu anderen Steuersätzen"_cp1252},
        {"89", "Innergemeinschaftliche Erwerbe zu 19 %"},
        {"93", "Innergemeinschaftliche Erwerbe zu 7 %"},
        {"97", "Innergemeinschaftliche Erwerbe zu 16 %"},
        {"95", "Innergemeinschaftliche Erwerbe zu anderen Steuersätzen"_cp1252},
        {"98", "Steuer auf Erwerbe zu anderen Steuersätzen"_cp1252},
        {"52", "Leistungen ausländischer Unternehmer (§ 13b UStG)"_cp1252},
        {"53", "Steuer auf Leistungen ausländischer Unternehmer"_cp1252},
        {"84", "Andere Leistungen (§ 13b UStG)"_cp1252},
        {"85", "Steuer auf andere Leistungen (§ 13b UStG)"_cp1252},
        {"65", "Steuer infolge Wechsels der Besteuerungsform"},
        {"66", "Vorsteuerbeträge aus Rechnungen anderer Unternehmer"_cp1252},
        {"61", "Vorsteuer aus innergemeinschaftlichem Erwerb"},
        {"62", "Entrichtete Einfuhrumsatzsteuer"},
        {"67", "Vorsteuer aus Leistungen nach § 13b UStG"_cp1252},
        {"10", "Berichtigte Anmeldung"},
        {"29", "Verrechnung des Erstattungsbetrags erwünscht"_cp1252},
        {"26", "Einzugsermächtigung für diesen Zeitraum widerrufen"_cp1252},
        {"83", "Verbleibende Umsatzsteuer-Vorauszahlung bzw. Überschuss"_cp1252},
    };
    for (const auto& [number, text] : names)
        if (k == number) return text;
    return "";
}

// Puts the period into words: code 03 with year 05 gives "März 2005", code 42 gives "2. Quartal
// 2005". With any other code, also one that atoi reads as 0, only the year is returned.
std::string PeriodText(const elster::DataSetContents& c)
{
    const int code = std::atoi(c.periodCode.c_str());
    const std::string year = "20" + c.year;
    if (code >= 1 && code <= 12) return std::string(kMonths[code - 1]) + " " + year;
    if (code >= 41 && code <= 44) return std::to_string(code - 40) + ". Quartal " + year;
    return year;
}

} // namespace

// --- Period dialog -------------------------------------------------------------------------

CZeitBereichDialog::CZeitBereichDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQ("Zeitraum festlegen"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(ToQ("Jahresbasis:"), this), 0, 0);
    year_ = new QLineEdit(this);
    year_->setMaxLength(4);
    layout->addWidget(year_, 0, 1);
    // The radio buttons share the dialog as parent, so Qt keeps at most one of them checked.
    month_ = new QRadioButton(ToQ("Monat"), this);
    months_ = new QComboBox(this);
    // The box index equals the index in kMonths, so choice.month runs from 0 for Januar to 11 for
    // Dezember.
    for (const char* m : kMonths) months_->addItem(ToQ(m));
    quarter_ = new QRadioButton(ToQ("Quartal"), this);
    quarters_ = new QComboBox(this);
    for (const char* q : {"1. Quartal", "2. Quartal", "3. Quartal", "4. Quartal"}) quarters_->addItem(ToQ(q));
    year_kind_ = new QRadioButton(ToQ("Jahr"), this);
    year_kind_->setVisible(false);   // a return is for a month or a quarter
    layout->addWidget(month_, 1, 0);
    layout->addWidget(months_, 1, 1);
    layout->addWidget(quarter_, 2, 0);
    layout->addWidget(quarters_, 2, 1);
    layout->addWidget(year_kind_, 3, 0);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ToQ("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(ToQ("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 4, 0, 1, 2);
    setTabOrder(year_, month_);
    setTabOrder(month_, months_);
    setTabOrder(months_, quarter_);
    setTabOrder(quarter_, quarters_);
}

// Loads choice into the widgets, so the caller sets it between construction and this call. Kind 0
// checks the month, 1 the quarter, and any other value the hidden year button, which leaves both
// visible ones unchecked.
int CZeitBereichDialog::exec()
{
    year_->setText(ToQ(choice.year));
    months_->setCurrentIndex(choice.month);
    quarters_->setCurrentIndex(choice.quarter);
    (choice.kind == 0 ? month_ : choice.kind == 1 ? quarter_ : year_kind_)->setChecked(true);
    return QDialog::exec();
}

// Cancelling does not come through here and leaves choice as it was loaded. Both indexes are
// stored whatever the kind. A choice loaded with kind 2 keeps it unless the user picks month or
// quarter.
void CZeitBereichDialog::accept()
{
    if (month_->isChecked()) choice.kind = 0;
    else if (quarter_->isChecked()) choice.kind = 1;
    else if (year_kind_->isChecked()) choice.kind = 2;
    choice.year = FromQ(year_->text());
    choice.month = months_->currentIndex();
    choice.quarter = quarters_->currentIndex();
    QDialog::accept();
}

// --- Send dialog -----------------------------------------------------------------------------

CTmezbDlg::CTmezbDlg(reports::SendDialogLogic& logic, bool transmits, QWidget* parent)
    : QDialog(parent, Qt::Window), logic_(logic)
{
    setObjectName(QStringLiteral("IDD_USTV_DIALOG"));
    setWindowTitle(ToQ("UStVA-Druck-Sendemodul"));
    setWindowIcon(QApplication::windowIcon());
    auto* layout = new QVBoxLayout(this);
    auto* steps = new QHBoxLayout;
    preview_ = new QPushButton(ToQ("1. Vorschau"), this);
    send_ = new QPushButton(ToQ(logic_.SendCaption()), this);
    steps->addWidget(preview_);
    steps->addWidget(send_);
    layout->addLayout(steps);
    corrected_ = new QCheckBox(ToQ("Berichtigte Anmeldung?"), this);
    offset_ = new QCheckBox(ToQ("Verrechnung der Erstattung erwünscht?"_cp1252), this);
    noDebit_ = new QCheckBox(ToQ("Diesmal kein Einzug vom Konto"), this);
    for (QCheckBox* box : {corrected_, offset_, noDebit_}) layout->addWidget(box);
    // The firewall note belongs to a module that sends; ours says what it does.
    auto* note = new QLabel(transmits ? ToQ("Bei Verwendung einer Firewall geben Sie bitte den Port 8000 zum Senden frei.")
                                      : ToQ("Es werden keine Daten an das Finanzamt übertragen: der Testversand "
                                            "speichert den geprüften Datensatz im Ordner \"ELSTER-Ausgang\" der Firma."_cp1252),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* close = new QPushButton(ToQ("Beenden"), this);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(close);
    layout->addLayout(closeRow);
    setMinimumWidth(380);

    connect(preview_, &QPushButton::clicked, this, [this] { OnVorschau(); });
    connect(send_, &QPushButton::clicked, this, [this] { OnSenden(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The same ids serve CheckBox and logic_. toggled also fires when code calls setChecked, so
    // such a change takes the same path as a click.
    const std::pair<QCheckBox*, int> boxes[] = {{corrected_, 102}, {offset_, 103}, {noDebit_, 104}};
    for (auto [box, id] : boxes)
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) { OnCheckBox(id, on); });
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    Mirror();
}

QCheckBox* CTmezbDlg::CheckBox(int id) const
{
    return id == 102 ? corrected_ : id == 103 ? offset_ : id == 104 ? noDebit_ : nullptr;
}

// Brings the send button and the watch timer in line with logic_; it has to run after each call
// that may change them. start on a running timer begins the interval anew, so without the isActive
// test frequent calls could hold off the next tick.
void CTmezbDlg::Mirror()
{
    send_->setEnabled(logic_.SendEnabled());
    if (logic_.TimerRunning() && !timer_.isActive()) timer_.start();
    if (!logic_.TimerRunning()) timer_.stop();
}

void CTmezbDlg::OnVorschau()
{
    if (logic_.OnVorschau(FindTopLevelWindow(ToQ(reports::kModulePreviewTitle)) != nullptr)) QApplication::beep();
    Mirror();
}

void CTmezbDlg::OnSenden()
{
    // The logic finishes its work before done emits finished, which ends the loop in
    // RunSendDialog. The dialog closes whatever the outcome was.
    logic_.OnSenden();
    done(QDialog::Accepted);
}

void CTmezbDlg::OnCheckBox(int id, bool ticked)
{
    // The preview fills its table once, in its constructor, so one opened before the tick would go
    // on showing the earlier data set.
    if (QWidget* preview = FindTopLevelWindow(ToQ(reports::kModulePreviewTitle))) preview->close();
    const bool keep = logic_.OnCheckBox(id, ticked);
    Mirror();
    if (!keep) done(QDialog::Rejected);
}

// Follows the preview window by its title. Say a tick finds the module's title and logic_ asks for
// a new one: the window gets the send preview title, and the next tick misses the first title but
// finds the second. Once the window is closed both lookups fail and logic_ gets an empty title.
void CTmezbDlg::OnTimer()
{
    QWidget* window = FindTopLevelWindow(ToQ(reports::kModulePreviewTitle));
    if (!window) window = FindTopLevelWindow(ToQ(reports::kSendPreviewTitle));
    const reports::TickAction action =
        logic_.OnTick(window ? FromQ(window->windowTitle()) : std::string(), isVisible());
    if (action.retitle && window) {
        window->setWindowIcon(windowIcon());
        window->setWindowTitle(ToQ(reports::kSendPreviewTitle));
    }
    // hide does not emit finished, so the loop in RunSendDialog and the timer both go on while the
    // dialog is out of sight.
    if (action.hideDialog) hide();
    if (action.showDialog) show();
    Mirror();
}

void CTmezbDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the dialog; "Beenden" and the close box do.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would turn Escape into reject, so the key is stopped before the base class sees
        // it.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- No connection ---------------------------------------------------------------------------

bool RunNoConnectionDialog(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(ToQ("Keine Verbindung zum Internet"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* first = new QLabel(ToQ("Es wurde keine bestehende Internetverbindung gefunden.\n\nBitte stellen Sie vor dem "
                                 "nächsten Versuch eine Verbindung mit dem Internet her."_cp1252),
                             &dialog);
    auto* second = new QLabel(ToQ("Wenn Sie sich wirklich sicher sind, daß eine Internetverbindung besteht und diese "
                                  "vom Programm evtl. nicht erkannt wird, ist es möglich, fortzufahren.\nAktivieren "
                                  "Sie in diesem Fall den Schalter\n'Es besteht eine Internetverbindung'."_cp1252),
                              &dialog);
    for (QLabel* label : {first, second}) {
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* box = new QCheckBox(ToQ("Es besteht eine Internetverbindung"), &dialog);
    layout->addWidget(box);
    auto* ok = new QPushButton(ToQ("OK"), &dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // The result of exec is ignored: the tick alone counts, also when the dialog is left with
    // Escape or the close box. The box can still be read because its parent lives until the
    // return.
    dialog.exec();
    return box->isChecked();
}

// --- Preview window --------------------------------------------------------------------------

UStVAPreviewWindow::UStVAPreviewWindow(const elster::DataSetContents& c, QWidget* parent) : QWidget(parent, Qt::Window)
{
    // Qt deletes the window after it closes, so it has to be created with new, and a pointer kept
    // to it goes stale then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ToQ(elster::kPreviewTitle));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(ToQ("Umsatzsteuer-Voranmeldung " + PeriodText(c)), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    layout->addWidget(title);
    auto* head = new QGridLayout;
    // created begins with year, month and day without separators: 20050310 gives 10.03.2005. It
    // needs at least six characters, since substr throws for a start beyond the end. Without an
    // office town the postcode is dropped too.
    const std::pair<const char*, std::string> rows[] = {
        {"Unternehmer:", c.companyName + ", " + c.companyStreet + ", " + c.companyPostcode + " " + c.companyTown},
        {"Steuernummer:", c.elsterNumber},
        {"Finanzamt:", c.officeName + (c.officeTown.empty() ? "" : ", " + c.officePostcode + " " + c.officeTown)},
        {"Erstellt:", c.created.substr(6, 2) + "." + c.created.substr(4, 2) + "." + c.created.substr(0, 4)},
    };
    int row = 0;
    for (const auto& [label, value] : rows) {
        head->addWidget(new QLabel(ToQ(label), this), row, 0);
        head->addWidget(new QLabel(ToQ(value), this), row++, 1);
    }
    head->setColumnStretch(1, 1);
    layout->addLayout(head);

    auto* table = new QTableWidget(0, 3, this);
    table->setHorizontalHeaderLabels({ToQ("Kz."), ToQ("Bezeichnung"), ToQ("Betrag")});
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    for (const auto& [k, v] : c.entries) {
        if (k == "09") continue;
        const int at = table->rowCount();
        table->insertRow(at);
        // These three entries are yes or no marks: being present is enough for "ja", and the value
        // v is not looked at.
        const bool flag = k == "10" || k == "29" || k == "26";
        auto* amount = new QTableWidgetItem(ToQ(flag ? std::string("ja") : elster::PreviewAmount(v, IsCents(k))));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(at, 0, new QTableWidgetItem(ToQ(k)));
        table->setItem(at, 1, new QTableWidgetItem(ToQ(KennzahlText(k))));
        table->setItem(at, 2, amount);
    }
    // The widths are fitted to the contents first; then the text column alone takes up the space
    // the others leave.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(table, 1);
    auto* note = new QLabel(ToQ("Nur Vorschau: es werden keine Daten an das Finanzamt übertragen."_cp1252), this);
    layout->addWidget(note);
    auto* close = new QPushButton(ToQ("Schließen"_cp1252), this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(620, 460);
}

// Matches the exact title and returns the first hit. The visible test also matters after a close:
// a window with WA_DeleteOnClose is deleted a little later and must not be found in the meantime.
QWidget* FindTopLevelWindow(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

// --- Installed dialogs ---------------------------------------------------------------------------

bool QtUStVADialogs::ChoosePeriod(reports::UStVAChoice& choice)
{
    CZeitBereichDialog dialog(QApplication::activeWindow());
    dialog.choice = choice;
    if (dialog.exec() != QDialog::Accepted) return false;
    choice = dialog.choice;
    return true;
}

void QtUStVADialogs::RunSendDialog(reports::SendDialogLogic& logic)
{
    // Not exec(): the dialog hides itself while the module's preview is
    // open, and hiding would end exec's loop.
    CTmezbDlg dialog(logic, elster::InstalledModule().Transmits());
    // Modality has to be set before show, as Qt applies it when the window is shown.
    dialog.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // "Senden", "Beenden" and the close box all end in done, which emits finished and so ends the
    // loop.
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    loop.exec();
}

void QtUStVADialogs::ClosePreviewWindow()
{
    if (QWidget* preview = FindTopLevelWindow(ToQ(reports::kModulePreviewTitle))) preview->close();
}

bool QtUStVADialogs::ConfirmConnection() { return RunNoConnectionDialog(QApplication::activeWindow()); }

// dialogs is static because its address is handed over and used after this function has returned.
// A second call passes the same object again.
void InstallUStVAWindows()
{
    static QtUStVADialogs dialogs;
    reports::InstallUStVADialogs(&dialogs);
    elster::OfflineModule::InstallPreview([](const elster::DataSetContents& contents) {
        // The window has no parent and no owner; it stays open on its own and is freed through
        // WA_DeleteOnClose.
        auto* window = new UStVAPreviewWindow(contents);
        window->show();
        return true;
    });
}

} // namespace zelvaro

/*
 * Builds the dialogs for choosing a company, editing its settings and creating a new one. The
 * pages CFirmenProp, CFinanzamtPage and CProgrammEinstellungen are used by both the settings sheet
 * and the wizard: values are put in first, OnSetActive shows them, and OnKillActive checks and
 * takes over the input. CFirmenProp holds the complete settings, while the other two pages work on
 * copies of their parts, which are merged back only once the user accepts. The chooser also serves
 * the company page for picking a template company.
 */
#include "zelvaro/shell/company_dialogs.h"
#include "platform/cp1252_literal.h"
#include "zelvaro/shell/tax_office_page.h"
#include "zelvaro/shell/settings_dialogs.h"

#include "zelvaro/base/calendar.h"
#include "zelvaro/shell/company_services.h"
#include "zelvaro/widgets/messages.h"
#include "zelvaro/widgets/qt_shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWizard>

namespace zelvaro {

// ---------------------------------------------------------------- chooser

CFirmenauswahl::CFirmenauswahl(CompanyServices& companies, QWidget* parent) : QDialog(parent), companies_(companies)
{
    // Only a placeholder; exec() sets the caller's title.
    setWindowTitle(QStringLiteral("Dialog"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Auswahl:"), this);
    list_ = new QComboBox(this);
    list_->setMinimumWidth(300);
    list_->setObjectName(QStringLiteral("companies"));
    label->setBuddy(list_);
    layout->addWidget(label);
    layout->addWidget(list_);
    auto* extra = new QHBoxLayout;
    backup_ = new QPushButton(QStringLiteral("Datensicherung starten..."), this);
    folder_ = new QPushButton(QStringLiteral("Datenpfad setzen..."), this);
    // Without this a focused side button would become the default button, and Enter would start it
    // instead of OK.
    backup_->setAutoDefault(false);
    folder_->setAutoDefault(false);
    extra->addWidget(backup_);
    extra->addWidget(folder_);
    extra->addStretch();
    layout->addLayout(extra);
    layout->addStretch();
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    auto* help = buttons->addButton(QStringLiteral("Hilfe"), QDialogButtonBox::HelpRole);
    ok->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { ShowProgramHelp(this, 1470); });
    connect(backup_, &QPushButton::clicked, this, [this] { OnDatensicherung(); });
    connect(folder_, &QPushButton::clicked, this, [this] { OnDatenpfad(); });
    setTabOrder(list_, backup_);
    setTabOrder(backup_, folder_);
    setTabOrder(folder_, ok);
    // Kept as a replaceable function; the built-in one opens Qt's folder dialog and gives an empty
    // string when the user cancels.
    browseForFolder = [this](const std::string& start) {
        return FromQ(QFileDialog::getExistingDirectory(
            this, QStringLiteral("Bitte wählen Sie den Ordner aus, in dem Ihre Daten gespeichert werden sollen..."),
            ToQ(start)));
    };
}

// Title, exclusions, preselection and the two button flags are read here, so callers set them
// before the call. The results are reset too, so one chooser can be run several times.
int CFirmenauswahl::exec()
{
    backup_->setEnabled(backupEnabled);
    folder_->setEnabled(dataFolderEnabled);
    selected_ = -1;
    emptyClose_ = false;
    setWindowTitle(ToQ(title));
    FillList();
    // FillList has already told the user that there is nothing to choose; the dialog is then not
    // opened at all.
    if (emptyClose_) return QDialog::Rejected;
    return QDialog::exec();
}

void CFirmenauswahl::FillList()
{
    // names_ and the combo box are filled in the same order, because GetSelectedCompany uses the
    // box's index to look up the name.
    names_ = companies_.ListCompanies(exclusions);
    list_->clear();
    for (const auto& name : names_) list_->addItem(ToQ(name));
    const int index = ChooserSelection(names_, preselected);
    list_->setCurrentIndex(index);
    if (names_.empty()) {
        ShowMessage("Es ist noch keine Auswahl möglich."_cp1252, zlv::MessageIcon::None, zlv::MessageButtons::Ok, this);
        emptyClose_ = true;
        // Applies when the list turns empty while the dialog is open, as after a change of the
        // data folder. The zero timer lets the running click handler finish before the dialog
        // closes; on the first fill the dialog is not visible yet and exec() looks at the flag
        // instead.
        if (isVisible()) QTimer::singleShot(0, this, &QDialog::reject);
    }
}

void CFirmenauswahl::accept()
{
    // Taken over only on OK, so after a cancel selected_ is still -1 and GetSelectedCompany
    // returns false.
    selected_ = list_->currentIndex();
    QDialog::accept();
}

bool CFirmenauswahl::GetSelectedCompany(std::string& name) const
{
    // Covers a cancelled run as well as OK with no entry selected; the name is emptied so no older
    // value remains.
    if (selected_ < 0 || selected_ >= static_cast<int>(names_.size())) {
        name.clear();
        return false;
    }
    name = names_[static_cast<std::size_t>(selected_)];
    return true;
}

void CFirmenauswahl::OnDatensicherung()
{
    // Started detached with an argument vector; the chooser stays open.
    QProcess::startDetached(ToQ(programFolder + "Zelvaro-Backup"), {});
}

void CFirmenauswahl::OnDatenpfad()
{
    const std::string old = companies_.DataPath();
    // Joined without a separator, so the data path has to end in a slash: "/data/" gives
    // "/data/Standard/".
    std::string standard = old + "Standard/", templates = old + "Vorlagen/";
    // Only a warning; the user can go on to pick another folder, which is how a bad path gets
    // replaced.
    if (!QDir(ToQ(standard)).exists() || !QDir(ToQ(templates)).exists())
        ShowMessage("Der aktuelle Datenpfad ist ungültig."_cp1252, zlv::MessageIcon::None, zlv::MessageButtons::Ok, this);
    const std::string chosen = browseForFolder ? browseForFolder(old) : std::string{};
    if (chosen.empty()) return;
    // The plan is made before anything is copied and tells whether the folder differs and whether
    // it lies inside the old one.
    const DataFolderChange change = PlanDataFolderChange(old, chosen);
    if (change.changed) {
        if (change.intoItself) {
            // The old folder would be copied into its own subtree.
            ShowMessage("Der neue Datenpfad liegt innerhalb des bisherigen. Es werden keine Daten kopiert.",
                        zlv::MessageIcon::Information, zlv::MessageButtons::Ok, this);
        } else if (AskYesNo("Sollen die bisherigen Daten in den Ordner kopiert werden?", this)) {
            // A yes copies everything from the old folder. The second question comes only after a
            // no and offers just the two folders the program needs to run.
            CopyFolderContent(old, change.newFolder);
        } else if (AskYesNo("Sollen die von Zelvaro zum Programmbetrieb benötigten Daten in den Ordner "
                            "kopiert werden?"_cp1252,
                            this)) {
            CopyFolderContent(standard, change.newFolder + "Standard/");
            CopyFolderContent(templates, change.newFolder + "Vorlagen/");
        }
    }
    // Reached after each answer, also when nothing was copied. The list is filled again because
    // the companies now come from the new folder.
    companies_.SetDataPath(change.newFolder);
    FillList();
}

// ---------------------------------------------------------------- company page

CFirmenProp::CFirmenProp(CompanyServices& companies, bool newCompany, QWidget* parent)
    : QWidget(parent), companies_(companies), rules_(newCompany)
{
    auto* grid = new QGridLayout(this);
    // Takes the member pointer by reference, creates the field and returns it, so one expression
    // can make a field and its label's buddy. The field is placed in the next statement, when the
    // member is set.
    auto edit = [this](QLineEdit*& e) {
        e = new QLineEdit(this);
        return e;
    };
    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    // The row advances with the last widget of a line: postcode and city both use row 3, and row++
    // at the city moves on to row 4.
    int row = 0;
    grid->addWidget(label("&Name:", edit(name_)), row, 0);
    grid->addWidget(name_, row++, 1, 1, 3);
    grid->addWidget(edit(name2_), row++, 1, 1, 3);
    grid->addWidget(label("&Strasse:", edit(street_)), row, 0);
    grid->addWidget(street_, row++, 1, 1, 3);
    grid->addWidget(label("&PLZ:", edit(postcode_)), row, 0);
    postcode_->setMaximumWidth(90);
    grid->addWidget(postcode_, row, 1);
    grid->addWidget(label("&Ort:", edit(city_)), row, 2);
    grid->addWidget(city_, row++, 3);
    grid->addWidget(label("&Land:", edit(country_)), row, 0);
    grid->addWidget(country_, row++, 1, 1, 3);
    grid->addWidget(label("&Telefon:", edit(phone_)), row, 0);
    grid->addWidget(phone_, row, 1);
    grid->addWidget(label("&Fax:", edit(fax_)), row, 2);
    grid->addWidget(fax_, row++, 3);
    grid->addWidget(label("&Email:", edit(email_)), row, 0);
    grid->addWidget(email_, row++, 1, 1, 3);
    grid->addWidget(label("Wirtschafts&jahr:", edit(year_)), row, 0);
    year_->setMaximumWidth(90);
    grid->addWidget(year_, row++, 1);

    grid->addWidget(new QLabel(QStringLiteral("Gewinnermittlung:"), this), row, 0);
    incomeSurplus_ = new QRadioButton(QStringLiteral("Überschußrechnung"), this);
    doubleEntry_ = new QRadioButton(QStringLiteral("Doppelte Buchführung"), this);
    grid->addWidget(incomeSurplus_, row, 1, 1, 2);
    grid->addWidget(doubleEntry_, row++, 3);

    chart_ = new QComboBox(this);
    chart_->addItem(QStringLiteral("SKR-03"));
    chart_->addItem(QStringLiteral("SKR-04"));
    grid->addWidget(label("&Kontenrahmen:", chart_), row, 0);
    grid->addWidget(chart_, row, 1);
    other_ = new QCheckBox(QStringLiteral("&Anderer"), this);
    dots_ = new QPushButton(QStringLiteral("..."), this);
    dots_->setFixedWidth(32);
    auto* otherRow = new QHBoxLayout;
    otherRow->addWidget(other_);
    otherRow->addWidget(dots_);
    otherRow->addStretch();
    grid->addLayout(otherRow, row++, 2, 1, 2);
    template_ = new QLabel(this);
    grid->addWidget(template_, row++, 1, 1, 3);
    // The empty row below the last one takes all spare height and keeps the fields together at the
    // top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(1, 120);

    connect(other_, &QCheckBox::toggled, this, [this] { OnAnderer(); });
    connect(dots_, &QPushButton::clicked, this, [this] { OnVorlageFirma(); });

    name_->setObjectName(QStringLiteral("name"));
    year_->setObjectName(QStringLiteral("businessYear"));
    chart_->setObjectName(QStringLiteral("chart"));
    other_->setObjectName(QStringLiteral("otherChart"));
    incomeSurplus_->setObjectName(QStringLiteral("incomeSurplus"));
    doubleEntry_->setObjectName(QStringLiteral("doubleEntry"));
    QWidget* order[] = {name_, name2_, street_, postcode_, city_, country_, phone_, fax_, email_, year_,
                        incomeSurplus_, doubleEntry_, chart_, other_, dots_};
    // Links each widget to the one before it; the 15 entries give 14 calls. A new field needs its
    // place in this list to be reached in visual order.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void CFirmenProp::OnSetActive()
{
    name_->setText(ToQ(values.name));
    name2_->setText(ToQ(values.name2));
    street_->setText(ToQ(values.street));
    postcode_->setText(ToQ(values.postcode));
    city_->setText(ToQ(values.city));
    country_->setText(ToQ(values.country));
    phone_->setText(ToQ(values.phone));
    fax_->setText(ToQ(values.fax));
    email_->setText(ToQ(values.email));
    year_->setText(QString::number(values.businessYear));
    // If this changes the box, its toggled signal runs OnAnderer at once; the states set from the
    // view below come later and win.
    other_->setChecked(values.otherChart != 0);

    const CompanyPageView view = rules_.Activate(values);
    // When the rules say to keep the choices, the radio buttons and the chart stay as the user
    // left them.
    if (!view.keepChoices) {
        // Both radios off first, so a new company starts with exactly one set.
        incomeSurplus_->setAutoExclusive(false);
        doubleEntry_->setAutoExclusive(false);
        // Qt does not let the checked button of an exclusive group be unchecked directly, so this
        // works only while exclusivity is off.
        incomeSurplus_->setChecked(view.incomeSurplusChecked);
        doubleEntry_->setChecked(view.doubleEntryChecked);
        incomeSurplus_->setAutoExclusive(true);
        doubleEntry_->setAutoExclusive(true);
        chart_->setCurrentIndex(view.chartIndex);
    }
    chart_->setEnabled(view.chartEnabled);
    dots_->setEnabled(view.dotsEnabled);
    dots_->setVisible(view.dotsVisible);
    incomeSurplus_->setEnabled(view.radiosEnabled);
    doubleEntry_->setEnabled(view.radiosEnabled);
    other_->setEnabled(view.otherEnabled);
    template_->setText(ToQ(view.templateLabel));
    // Replaces the year written from the values above; an empty text means that year stays.
    if (!view.businessYearText.empty()) year_->setText(ToQ(view.businessYearText));
}

void CFirmenProp::OnAnderer()
{
    CompanyPageView view;
    CompanyPageRules::ApplyOther(other_->isChecked(), view);
    // Only a new company may switch its chart here; for an existing one the states from
    // OnSetActive remain.
    if (rules_.NewCompany()) {
        chart_->setEnabled(view.chartEnabled);
        dots_->setEnabled(view.dotsEnabled);
    }
}

// Leaves the page: the rules check name, year and choices, and only after their consent are the
// fields copied to values. On a refusal values is unchanged and the caller must keep the page
// open.
bool CFirmenProp::OnKillActive()
{
    CompanyPageInput input;
    input.name = FromQ(name_->text());
    input.businessYearText = FromQ(year_->text());
    input.incomeSurplusChecked = incomeSurplus_->isChecked();
    input.doubleEntryChecked = doubleEntry_->isChecked();
    input.otherChecked = other_->isChecked();
    input.chartIndex = chart_->currentIndex();
    const CompanyPageLeave leave = rules_.Leave(input, values.templateCompany);
    // The year as the rules return it goes back into the field even on a refusal. It must happen
    // before the copying below, which reads the number from this field.
    year_->setText(ToQ(leave.businessYearText));
    if (!leave.ok) {
        ShowMessage(leave.message, zlv::MessageIcon::None, zlv::MessageButtons::Ok, this);
        return false;
    }
    // One flag is enough to store the choice; the state of the other radio button goes only to the
    // rules.
    values.incomeSurplus = input.incomeSurplusChecked;
    values.name = FromQ(name_->text());
    values.name2 = FromQ(name2_->text());
    values.street = FromQ(street_->text());
    values.postcode = FromQ(postcode_->text());
    values.city = FromQ(city_->text());
    values.country = FromQ(country_->text());
    values.phone = FromQ(phone_->text());
    values.fax = FromQ(fax_->text());
    values.email = FromQ(email_->text());
    values.businessYear = year_->text().toInt();
    values.otherChart = other_->isChecked() ? 1 : 0;
    values.chartIndex = chart_->currentIndex();
    return true;
}

// Records only the name of the template company and shows it; Leave receives that name when the
// page is left. Any cancelled or empty choice keeps the earlier template.
void CFirmenProp::OnVorlageFirma()
{
    CFirmenauswahl chooser(companies_, this);
    // The program's own two data folders are not companies and must not be offered as a template.
    chooser.exclusions = {"Standard", "Vorlagen"};
    chooser.title = "Wählen Sie den Kontenrahmen einer bestehenden Firma."_cp1252;
    if (chooser.exec() != QDialog::Accepted) return;
    std::string name;
    if (!chooser.GetSelectedCompany(name)) return;
    template_->setText(ToQ(name));
    values.templateCompany = name;
}

// ---------------------------------------------------------------- sheets

SettingsSheet::SettingsSheet(CompanyServices& companies, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Einstellungen"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    page_ = new CFirmenProp(companies, false, tabs);
    // The settings are read once. The other two pages receive copies of their parts, which
    // accept() writes back.
    page_->values = companies.ReadSettings();
    tabs->addTab(page_, QStringLiteral("Firma"));
    taxOffice_ = new CFinanzamtPage(tabs);
    taxOffice_->Values() = page_->values.taxOffice;
    tabs->addTab(taxOffice_, QStringLiteral("Finanzamt"));
    program_ = new CProgrammEinstellungen(tabs);
    program_->values = page_->values.program;
    // Passed as a function, so the page asks for the current value each time instead of keeping a
    // copy from the start.
    program_->incomeSurplus = [this] { return page_->values.incomeSurplus; };
    tabs->addTab(program_, QStringLiteral("Programm"));
    layout->addWidget(tabs);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Called after the values are in place, as it fills the fields from them.
    page_->OnSetActive();
    taxOffice_->OnSetActive();
    // Set before the connection below, whose handler uses it. The signal sent when the first tab
    // was added came earlier and is not handled.
    tabs_ = tabs;
    // As in a property sheet, the tax office page is checked when it is
    // left; it becomes active again when its check refuses.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // Going to the tax office page only notes that it is active. Going from there to another
        // tab runs its check: on success the note is cleared, on a refusal the tab is switched
        // back. That switch sends the same signal again from inside the handler, and
        // leavingTaxOffice_ makes the nested call return at once. The note then stays set, so the
        // next attempt to leave is checked again.
        QWidget* now = tabs_->widget(index);
        if (leavingTaxOffice_ || now == taxOffice_) {
            if (now == taxOffice_ && !leavingTaxOffice_) taxOfficeActive_ = true;
            return;
        }
        if (!taxOfficeActive_) return;
        leavingTaxOffice_ = true;
        if (taxOffice_->OnKillActive()) taxOfficeActive_ = false;
        else tabs_->setCurrentWidget(taxOffice_);
        leavingTaxOffice_ = false;
    });
}

void SettingsSheet::accept()
{
    // The company page is checked whichever tab is shown; a refusal keeps the sheet open before
    // anything else is taken over.
    if (!page_->OnKillActive()) return;
    // The active page is checked before the sheet may close.
    if (tabs_->currentWidget() == taxOffice_ && !taxOffice_->OnKillActive()) return;
    // Written back after both checks, so page_->values ends up as the one complete set for the
    // caller to read.
    page_->values.taxOffice = taxOffice_->Values();
    // Has to run before the next line, since it brings the input into program_->values.
    program_->OnKillActive();
    page_->values.program = program_->values;
    QDialog::accept();
}

namespace {

// Fits the company page into a wizard: QWizard calls initializePage before showing it and
// validatePage on Next or Finish, and a false result keeps the user on the page. Adding the widget
// to the layout gives it a parent, so it is deleted with the wizard page.
class CompanyWizardPage : public QWizardPage {
public:
    explicit CompanyWizardPage(CFirmenProp* page)
        : page_(page)
    {
        setTitle(QStringLiteral("Firma"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
    }
    void initializePage() override { page_->OnSetActive(); }
    bool validatePage() override { return page_->OnKillActive(); }

private:
    CFirmenProp* page_;
};

// The same adapter for the tax office page, whose own check decides whether the user may go on.
class TaxOfficeWizardPage : public QWizardPage {
public:
    explicit TaxOfficeWizardPage(CFinanzamtPage* page) : page_(page)
    {
        setTitle(QStringLiteral("Finanzamt"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
    }
    void initializePage() override { page_->OnSetActive(); }
    bool validatePage() override { return page_->OnKillActive(); }

private:
    CFinanzamtPage* page_;
};

class ProgramWizardPage : public QWizardPage {
public:
    explicit ProgramWizardPage(CProgrammEinstellungen* page) : page_(page)
    {
        setTitle(QStringLiteral("Programm"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
    }
    // This page has no check that could hold the user back; its input is collected and the step is
    // allowed in every case.
    bool validatePage() override
    {
        page_->OnKillActive();
        return true;
    }

private:
    CProgrammEinstellungen* page_;
};

} // namespace

// settings is both input and result: it fills the pages at the start and is written only when the
// wizard is finished, so a cancel leaves the caller's data as they were.
bool RunNewCompanyWizard(CompanyServices& companies, CompanySettings& settings, QWidget* parent)
{
    QWizard wizard(parent);
    wizard.setWindowTitle(QStringLiteral("Neuen Mandanten anlegen"));
    wizard.setWizardStyle(QWizard::ClassicStyle);
    wizard.setButtonText(QWizard::BackButton, QStringLiteral("< &Zurück"));
    wizard.setButtonText(QWizard::NextButton, QStringLiteral("&Weiter >"));
    wizard.setButtonText(QWizard::FinishButton, QStringLiteral("Fertig stellen"));
    wizard.setButtonText(QWizard::CancelButton, QStringLiteral("Abbrechen"));
    wizard.setOption(QWizard::NoBackButtonOnStartPage);
    // Back and Finish on every page, as the company's sheet offers them.
    wizard.setOption(QWizard::HaveFinishButtonOnEarlyPages);
    auto* page = new CFirmenProp(companies, true);
    page->values = settings;
    auto* companyPage = new CompanyWizardPage(page);
    // Lets the user finish right on the first page; the later pages then keep the values they were
    // given.
    companyPage->setFinalPage(true);
    wizard.addPage(companyPage);
    auto* taxOffice = new CFinanzamtPage;
    taxOffice->Values() = settings.taxOffice;
    wizard.addPage(new TaxOfficeWizardPage(taxOffice));
    auto* program = new CProgrammEinstellungen;
    program->values = settings.program;
    // The company page stores its choice when the user moves on, so the program page sees the new
    // form of accounting. The captured pointer is valid as long as the wizard lives.
    program->incomeSurplus = [page] { return page->values.incomeSurplus; };
    wizard.addPage(new ProgramWizardPage(program));
    if (wizard.exec() != QDialog::Accepted) return false;
    // Needed when the user finishes on an earlier page, because the program page's validatePage
    // has not run then.
    program->OnKillActive();
    // The whole set first, then the two parts: the company page still holds the program and tax
    // office values from the start, which would otherwise overwrite the edited ones. All copies
    // are made before the return, when the wizard deletes its pages.
    settings = page->values;
    settings.program = program->values;
    settings.taxOffice = taxOffice->Values();
    return true;
}

} // namespace zelvaro

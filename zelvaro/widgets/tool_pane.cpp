/*
 * Builds a bar of buttons and ties it to the booking period and the booking mode held in
 * theGlobal. Report and mode clicks are only passed on through callbacks, while a period choice is
 * applied to the selection here, shown on the button, announced to the owner and then saved.
 * Initialize has to run before the buttons can be used; the two update methods return at once
 * while their button does not exist.
 */
#include "zelvaro/widgets/tool_pane.h"

#include "platform/cp1252_literal.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/widgets/buttons.h"
#include "zelvaro/widgets/edits.h"
#include "zelvaro/widgets/engine_text.h"
#include "zelvaro/widgets/period_rules.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

namespace zelvaro {

namespace {

struct ReportButtonText {
    const char* caption;
    const char* tip;
};

// The order is binding: row i becomes report button kReportButtonFirst + i, so "EÜR" in row 3
// reports id 10003.
const ReportButtonText kReports[8] = {
    {"Journal", "Journal Druckvoransicht/Drucken"},
    {"Stapel", "Stapel Druckvoransicht/Drucken"},
    {"SuSa", "Summen und Salden Druckvoransicht/Drucken"},
    {"EÜR"_cp1252, "Einnahmen-Überschußrechnung Druckvoransicht/Drucken"_cp1252},
    {"E/A", "Einnahmen/Ausgaben Druckvoransicht/Drucken"},
    {"BWA", "BWA Druckvoransicht/Drucken"},
    {"Konto", "Konto Druckvoransicht/Drucken"},
    {"UStVA", "Umsatzsteuervoranmeldung Druckvoransicht/Drucken"},
};

} // namespace

CToolDialog::CToolDialog(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this))
{
    layout_->setContentsMargins(4, 2, 4, 2);
    layout_->setSpacing(3);
}

CToolDialog::~CToolDialog() = default;

// To be called once, since each call appends a new set of buttons to the layout.
bool CToolDialog::Initialize()
{
    for (int i = 0; i < 8; ++i) {
        auto* button = new CxShadeButton(controls::FromEngine(kReports[i].caption), this);
        button->setFixedSize(58, 24);
        button->SetCaptionFont("Tahoma", 13, 400, false, false);
        button->CreateShadeBitmaps(8, 8, 10, 0, 0);
        button->SetToolTip(kReports[i].tip, "");
        const int id = kReportButtonFirst + i;
        connect(button, &QPushButton::clicked, this, [this, id] {
            if (onReport) onReport(id);
        });
        reports_[static_cast<size_t>(i)] = button;
        layout_->addWidget(button);
    }
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    layout_->addWidget(line);
    // Position 9, after eight buttons and the line. RebuildPeriodButton inserts there, which puts
    // the period button ahead of the mode button although that one is added first.
    periodPosition_ = layout_->count();

    mode_ = new CCoolBtn(this);
    mode_->Create("Buchungen", kBookingModeButtonId);
    mode_->setMinimumWidth(150);
    mode_->AddMenuItem(controls::kCommandBuchen, "Buchen", theGlobal.m_StapelModus ? 0 : kMenuChecked);
    mode_->AddMenuItem(controls::kCommandStapelbuchen, "Stapelbuchen", theGlobal.m_StapelModus ? kMenuChecked : 0);
    mode_->onCommand = [this](int id) {
        if (onBookingMode) onBookingMode(id);
    };
    layout_->addWidget(mode_);
    layout_->addStretch(1);

    RebuildPeriodButton();
    UpdateBookingModeButton();
    return true;
}

// Replaces the whole button because its menu is built from the list of years. Deleting a widget
// also takes it out of the layout, so the new one fits at the same position.
void CToolDialog::RebuildPeriodButton()
{
    delete period_;
    period_ = new CCoolBtn(this);
    period_->Create("Datumsbereich", kPeriodButtonId);
    period_->setMinimumWidth(170);
    layout_->insertWidget(periodPosition_, period_);
    CDateSelection& selection = theGlobal.m_Buchungszeitraum;
    // The menu needs years to offer, so an empty list is given the first booking year; this
    // changes the shared selection, not a copy.
    if (selection.m_Jahre.empty()) selection.m_Jahre.push_back(theGlobal.GetErstesBuchungsjahr());
    for (const auto& item : controls::PeriodMenuItems(selection.m_Jahre))
        period_->AddMenuItem(item.id, item.text, item.separator ? kMenuSeparator : 0);
    period_->onCommand = [this](int id) { OnPeriodCommand(id); };
    UpdatePeriodButton();
}

// Brings ticks, caption and range in line with the selection without replacing the button.
// OnPeriodCommand relies on it to call ComputeRange before the owner hears of the change.
void CToolDialog::UpdatePeriodButton()
{
    if (!period_) return;
    CDateSelection& selection = theGlobal.m_Buchungszeitraum;
    for (const auto& item : controls::PeriodMenuItems(selection.m_Jahre))
        if (!item.separator) period_->CheckMenuItem(item.id, controls::PeriodItemChecked(selection, item.id));
    period_->SetCaption(selection.GetText(false));
    selection.ComputeRange();
}

// Reads the mode and does not set it: whoever changes m_StapelModus has to call this for the tick
// and the caption to follow.
void CToolDialog::UpdateBookingModeButton()
{
    if (!mode_) return;
    const bool stapel = theGlobal.m_StapelModus;
    mode_->CheckMenuItem(controls::kCommandBuchen, !stapel);
    mode_->CheckMenuItem(controls::kCommandStapelbuchen, stapel);
    mode_->SetCaption(controls::BookingModeCaption(stapel));
}

bool CToolDialog::AskDateRange(std::time_t& start, std::time_t& end)
{
    if (askDateRange) return askDateRange(start, end);
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Datumsauswahl"));
    auto* form = new QFormLayout(&dialog);
    auto* from = new CDBDateEdit(&dialog);
    auto* to = new CDBDateEdit(&dialog);
    from->setText(controls::FromEngine(zlv::FormatDateDMY(start)));
    to->setText(controls::FromEngine(zlv::FormatDateDMY(end)));
    form->addRow(QStringLiteral("Von:"), from);
    form->addRow(QStringLiteral("Bis:"), to);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return false;
    from->Complete();
    to->Complete();
    // A day that does not exist changes nothing.
    std::time_t first = start, last = end;
    if (!zlv::ParseDateDMY(controls::ToEngine(from->text()), first) ||
        !zlv::ParseDateDMY(controls::ToEngine(to->text()), last))
        return false;
    // Written only once both dates have parsed, so a good start with a bad end leaves the caller's
    // range as it was.
    start = first;
    end = last;
    return true;
}

void CToolDialog::OnPeriodCommand(int id)
{
    CDateSelection& selection = theGlobal.m_Buchungszeitraum;
    // Taken before the choice is applied, for the comparison below: onAccountsTableChanged runs
    // only if the choice led to another accounts database, and it runs before onPeriodChanged.
    const KORVAX_DB before = theGlobal.GetKontenDB();
    if (!controls::ApplyPeriodChoice(selection, id)) {
        if (id == controls::kPeriodUserRange) {
            std::time_t start = selection.m_Start, end = selection.m_Ende;
            if (AskDateRange(start, end)) controls::ApplyUserRange(selection, start, end);
        } else if (id == controls::kPeriodShowAll) {
            controls::ApplyShowAll(selection);
            GetBuchungsjahre(2, selection.m_Jahre, selection.m_ErstesDatum, selection.m_LetztesDatum, true);
        }
    }
    UpdatePeriodButton();
    if (theGlobal.GetKontenDB() != before && onAccountsTableChanged) onAccountsTableChanged();
    if (onPeriodChanged) onPeriodChanged();
    // Saved last, so that changes the callbacks make to the selection are stored too.
    selection.Save(kPeriodSlot);
}

} // namespace zelvaro

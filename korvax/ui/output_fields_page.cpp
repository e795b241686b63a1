/*
 * Edits the columns and options of one named table print set-up kept in the database. SetupWindow
 * makes sure the set-up exists, SetActive loads it into controls_, the handlers change the
 * selected column's working copy, and KillActive writes everything into the stored set-up and,
 * when there is one, into working_. Fonts, line colour and the sort setting bypass the controls
 * and go into the stored set-up at once. The sheet for choosing a sort setting is reached through
 * a replaceable function pointer, so the page doesn't depend on how it is run.
 */
#include "korvax/ui/output_fields_page.h"

#include <algorithm>
#include <memory>

#include "korvax/base/system_helpers.h"
#include "korvax/core/db_manager.h"
#include "korvax/print/print_data.h"
#include "korvax/print/print_setup_file.h"
#include "korvax/settings/list_sort_settings.h"
#include "korvax/ui/common_dialogs.h"
#include "korvax/ui/dialog_run.h"
#include "korvax/ui/dialog_strings.h"
#include "korvax/ui/property_sheet.h"
#include "korvax/ui/settings_list_page.h"
#include "platform/text.h"

namespace korvax {

namespace {

// One runner for all dialogs. While it is null, CmSortSetting does nothing.
SortSettingSheetRunner g_sortSheetRunner = nullptr;

// MmText and MmValue pass the same digit count. KillActive sends line width and spacing back
// through MmValue even when the user left them alone, so different counts could alter untouched
// values.
std::string MmText(double mm)
{
    return FormatNumber(mm, 2, true);
}

double MmValue(const std::string& text)
{
    return static_cast<double>(NumberFromText(text, 2));
}

// Takes null, the result for a column whose field is no longer in the database, and answers false.
// Yes/no and time fields count as summable besides numbers.
bool Summable(const TDBFieldInfo* field)
{
    if (!field)
        return false;
    const int16_t type = field->typeInfo.type;
    return type == KORVAX_FIELD_NUMBER || type == KORVAX_FIELD_YESNO || type == KORVAX_FIELD_TIME;
}

} // namespace

void SetSortSettingSheetRunner(SortSettingSheetRunner runner)
{
    g_sortSheetRunner = runner;
}

// Without widgets this reports a cancel, so the caller leaves the set-up as it was. CmSortSetting
// expects the chosen name in the settings' defaultName when the result is 1.
int RunSortSettingSheet(TDBManager& db, QWidget* owner)
{
    if (!WidgetsAvailable())
        return PropertySheetRules::kResultCancel;
    TExPropertySheet sheet(owner, "Sortierung festlegen", false);
    sheet.Rules().AddPage(std::make_unique<TConfigureBaseConfigDialog>(sheet.Rules(), db, ListAndSortSettingsOf(db),
                                                                       kSettingKindSort));
    return sheet.Execute();
}

// A column stores the data value, the controls the position: Zentriert stands at position 2 and
// stores 2, but Rechts stands at position 3 and stores 1.
const std::vector<TTablePrintDialog::AlignmentChoice>& TTablePrintDialog::AlignmentChoices()
{
    static const std::vector<AlignmentChoice> choices = {{"Standard", 255}, {"Links", 0}, {"Zentriert", 2}, {"Rechts", 1}};
    return choices;
}

// working may be null. It isn't owned and, like the database, has to outlive the page.
TTablePrintDialog::TTablePrintDialog(TDBManager& db, const std::string& setupName, TPrintData* working)
    : db_(db), setupName_(setupName), working_(working)
{
}

// Searches by name at each call and renews storedIndex_. The pointer leads into a vector, so it
// goes stale as soon as a set-up is added or removed; fetch it again instead of keeping it.
TPrintData* TTablePrintDialog::Stored()
{
    std::vector<TPrintData>& setups = db_.blocks.printSetups;
    storedIndex_ = FindPrintSetup(setups, setupName_);
    return storedIndex_ >= 0 ? &setups[static_cast<size_t>(storedIndex_)] : nullptr;
}

// The title falls back in steps: the field's caption, then the field's name as the database spells
// it, then the name passed in when there is no such field.
TPrintItem TTablePrintDialog::NewColumn(const std::string& fieldName) const
{
    TPrintItem column;
    column.FieldName = fieldName;
    column.ColumnTitle = fieldName;
    if (const TDBFieldInfo* field = db_.FindField(fieldName))
        column.ColumnTitle = field->caption.empty() ? field->name : field->caption;
    return column;
}

void TTablePrintDialog::SetupWindow()
{
    if (!Stored()) {
        // A set-up of this name (also an empty one) with every visible field.
        TPrintData setup;
        setup.Name = setupName_;
        for (int32_t i = 0; i < db_.FieldCount(); ++i) {
            const TDBFieldInfo& field = *db_.Field(i);
            if (!field.typeInfo.hidden)
                setup.Items.push_back(NewColumn(field.name));
        }
        db_.blocks.printSetups.push_back(std::move(setup));
        // The new set-up is the last one: with three before it the size is now 4 and the index 3.
        storedIndex_ = static_cast<int>(db_.blocks.printSetups.size()) - 1;
    }
    controls_.alignmentItem = 0;
}

void TTablePrintDialog::SetActive()
{
    Controls& c = controls_;
    c.available.clear();
    c.availableSelection = -1;
    c.shown.clear();
    c.shownSelection = -1;
    for (int32_t i = 0; i < db_.FieldCount(); ++i)
        if (!db_.Field(i)->typeInfo.hidden)
            c.available.push_back(db_.Field(i)->name);
    // MoveToAvailable does a binary search in this list, so it must stay sorted by the same
    // comparison.
    std::stable_sort(c.available.begin(), c.available.end(),
                     [](const std::string& a, const std::string& b) { return zlv::compareText(a, b) < 0; });
    if (const TPrintData* stored = Stored()) {
        const TPrintData copy = *stored;
        for (const TPrintItem& column : copy.Items) {
            c.shown.push_back({column.FieldName, column});
            // Matched without regard to case. A column whose field no longer exists finds nothing
            // to remove but remains among the shown ones.
            const auto match = std::find_if(c.available.begin(), c.available.end(), [&](const std::string& name) {
                return zlv::equalsNoCase(name, column.FieldName);
            });
            if (match != c.available.end())
                c.available.erase(match);
        }
        if (!c.shown.empty())
            c.shownSelection = 0;
        c.lineWidth = MmText(copy.LineWidth);
        c.spacing = MmText(copy.Spacing);
        // The stored bit means no pictures while the box means pictures, so the value is inverted
        // here and again in KillActive.
        c.showPictures = !(copy.Options & TPrintData::OptionNoPicturesInPreview);
        c.fitToWidth = (copy.Options & TPrintData::OptionFitToPageWidth) != 0;
        c.singleLine = (copy.Options & TPrintData::OptionSingleLine) != 0;
        c.ignore = (copy.Options & TPrintData::OptionIgnoreText) != 0;
        c.ignoreText = copy.IgnoreText;
        // The box shows just whether a sort setting is named; the name itself stays in the set-up
        // and is changed by CmSortSetting.
        c.sorted = !copy.SortName.empty();
    }
    UpdateControls();
    if (changed_)
        changed_();
}

// If the stored set-up is gone, nothing is written, not even to working_, and the result is still
// true.
bool TTablePrintDialog::KillActive()
{
    TPrintData* stored = Stored();
    if (!stored)
        return true;
    const Controls& c = controls_;
    for (TPrintData* setup : {stored, working_}) {
        if (!setup)
            continue;
        // The columns are replaced as a whole, in the order of the shown list.
        setup->Items.clear();
        for (const ShownItem& item : c.shown)
            setup->Items.push_back(item.column);
        setup->LineWidth = MmValue(c.lineWidth);
        setup->Spacing = MmValue(c.spacing);
        // Sets or clears one bit and leaves the others alone: with options 5, switching off bit 4
        // gives 1, and switching it on keeps 5.
        const auto option = [&](int32_t bit, bool on) {
            setup->Options = on ? (setup->Options | bit) : (setup->Options & ~bit);
        };
        option(TPrintData::OptionNoPicturesInPreview, !c.showPictures);
        option(TPrintData::OptionFitToPageWidth, c.fitToWidth);
        option(TPrintData::OptionSingleLine, c.singleLine);
        option(TPrintData::OptionIgnoreText, c.ignore);
        setup->PrintType = TPrintData::PrintTypeTable;
        if (setup == working_) {
            // The font and colour buttons changed the stored set-up.
            working_->ColumnTitleFont = stored->ColumnTitleFont;
            working_->FieldFont = stored->FieldFont;
            working_->LineColor = stored->LineColor;
        }
        setup->IgnoreText = c.ignoreText;
        // Unticking the box drops the sort name in both set-ups. Ticking it adds none; a name
        // comes from CmSortSetting.
        if (!c.sorted)
            setup->SortName.clear();
    }
    return true;
}

void TTablePrintDialog::Help()
{
    ShowHelp(nullptr, TSystemInfo().programFolder + "dbhelp.chm", kHelpContext);
}

// Null for no selection or an index outside the list. The pointer must not be used after shown has
// gained or lost an item.
TTablePrintDialog::ShownItem* TTablePrintDialog::Selected()
{
    const int s = controls_.shownSelection;
    if (s < 0 || s >= static_cast<int>(controls_.shown.size()))
        return nullptr;
    return &controls_.shown[static_cast<size_t>(s)];
}

// Needs a valid index. The column is made afresh by NewColumn, so a field that was removed and
// added again has lost its earlier title, width and other options. With shown selection 0 it lands
// at index 1; without a selection it goes to the end.
void TTablePrintDialog::MoveToShown(int index)
{
    Controls& c = controls_;
    const std::string text = c.available[static_cast<size_t>(index)];
    c.available.erase(c.available.begin() + index);
    c.availableSelection = std::min(index, static_cast<int>(c.available.size()) - 1);
    const int at = c.shownSelection >= 0 ? c.shownSelection + 1 : static_cast<int>(c.shown.size());
    c.shown.insert(c.shown.begin() + at, ShownItem{text, NewColumn(text)});
    c.shownSelection = at;
}

void TTablePrintDialog::MoveToAvailable(int index)
{
    Controls& c = controls_;
    const std::string text = c.shown[static_cast<size_t>(index)].text;
    c.shown.erase(c.shown.begin() + index);
    // The column that moved up is selected, or the new last one: removing index 2 of three gives
    // min(2, 1) = 1, and removing the only column gives -1.
    c.shownSelection = std::min(index, static_cast<int>(c.shown.size()) - 1);
    // The available list is sorted: the field goes to its place.
    const auto at = std::upper_bound(c.available.begin(), c.available.end(), text,
                                     [](const std::string& a, const std::string& b) { return zlv::compareText(a, b) < 0; });
    // Computed before the insert, which invalidates the iterator. The number stays right because
    // the new entry takes that very place: B goes between A and C at index 1.
    c.availableSelection = static_cast<int>(at - c.available.begin());
    c.available.insert(at, text);
}

void TTablePrintDialog::CmAdd()
{
    const int index = controls_.availableSelection;
    if (index >= 0 && index < static_cast<int>(controls_.available.size()))
        MoveToShown(index);
    UpdateControls();
}

// MoveToShown selects what it inserted, so the fields line up behind one another and keep their
// sorted order, starting behind the column that was selected.
void TTablePrintDialog::CmAddAll()
{
    while (!controls_.available.empty())
        MoveToShown(0);
    UpdateControls();
}

void TTablePrintDialog::CmRemove()
{
    if (Selected())
        MoveToAvailable(controls_.shownSelection);
    UpdateControls();
}

void TTablePrintDialog::CmRemoveAll()
{
    while (!controls_.shown.empty()) {
        controls_.shownSelection = 0;
        MoveToAvailable(0);
    }
    UpdateControls();
}

// Swaps whole items, so the working copy travels with its name. The selection follows, which lets
// repeated calls carry one column to the top.
void TTablePrintDialog::CmUp()
{
    const int s = controls_.shownSelection;
    if (Selected() && s > 0) {
        std::swap(controls_.shown[static_cast<size_t>(s)], controls_.shown[static_cast<size_t>(s - 1)]);
        controls_.shownSelection = s - 1;
    }
    UpdateControls();
}

void TTablePrintDialog::CmDown()
{
    const int s = controls_.shownSelection;
    if (Selected() && s + 1 < static_cast<int>(controls_.shown.size())) {
        std::swap(controls_.shown[static_cast<size_t>(s)], controls_.shown[static_cast<size_t>(s + 1)]);
        controls_.shownSelection = s + 1;
    }
    UpdateControls();
}

void TTablePrintDialog::EvSelectionChange()
{
    UpdateControls();
}

// Ignored while suppress_ is set: UpdateControls empties and refills the edits, and an empty text
// arriving here would wipe the selected column's title. The three handlers below follow the same
// rule.
void TTablePrintDialog::EvTitleChange()
{
    if (ShownItem* item = Selected(); item && !suppress_)
        item->column.ColumnTitle = controls_.columnTitle;
}

void TTablePrintDialog::EvHeadingChange()
{
    if (ShownItem* item = Selected(); item && !suppress_)
        item->column.Heading = controls_.heading;
}

void TTablePrintDialog::EvWidthChange()
{
    if (ShownItem* item = Selected(); item && !suppress_)
        item->column.Width = MmValue(controls_.width);
}

void TTablePrintDialog::EvHeightChange()
{
    if (ShownItem* item = Selected(); item && !suppress_)
        item->column.Height = MmValue(controls_.height);
}

void TTablePrintDialog::EvAlignmentChange()
{
    // Position -1, shown for an alignment outside the choices, is skipped, so the column keeps its
    // value.
    const int i = controls_.alignmentItem;
    if (ShownItem* item = Selected(); item && i >= 0 && i < static_cast<int>(AlignmentChoices().size()))
        item->column.Alignment = AlignmentChoices()[static_cast<size_t>(i)].data;
}

void TTablePrintDialog::CmAutoWidth()
{
    Controls& c = controls_;
    if (ShownItem* item = Selected()) {
        item->column.AutoWidth = c.autoWidth ? 1 : 0;
        // Unchecked: the box "Maximale" clears; the column keeps its flag.
        if (!c.autoWidth)
            c.widthIsMaximum = false;
        // The width can be entered when it is fixed or serves as a maximum. Automatic on and
        // maximum off is the one case that disables it.
        c.widthEnabled = !c.autoWidth || c.widthIsMaximum;
        c.widthMaximumEnabled = c.autoWidth;
    }
}

void TTablePrintDialog::CmAutoHeight()
{
    Controls& c = controls_;
    if (ShownItem* item = Selected()) {
        item->column.AutoHeight = c.autoHeight ? 1 : 0;
        if (!c.autoHeight)
            c.heightIsMaximum = false;
        c.heightEnabled = !c.autoHeight || c.heightIsMaximum;
        c.heightMaximumEnabled = c.autoHeight;
    }
}

void TTablePrintDialog::CmWidthMaximum()
{
    Controls& c = controls_;
    if (ShownItem* item = Selected()) {
        item->column.WidthIsMaximum = c.widthIsMaximum ? 1 : 0;
        c.widthEnabled = !c.autoWidth || c.widthIsMaximum;
    }
}

void TTablePrintDialog::CmHeightMaximum()
{
    Controls& c = controls_;
    if (ShownItem* item = Selected()) {
        item->column.HeightIsMaximum = c.heightIsMaximum ? 1 : 0;
        c.heightEnabled = !c.autoHeight || c.heightIsMaximum;
    }
}

void TTablePrintDialog::CmSum()
{
    if (ShownItem* item = Selected()) {
        // Subtotals depend on the sum, so their box is enabled along with it. Switching the sum
        // off doesn't clear the column's Subtotals flag.
        item->column.Sum = controls_.sum ? 1 : 0;
        controls_.subtotalsEnabled = controls_.sum;
    }
}

void TTablePrintDialog::CmSubtotals()
{
    if (ShownItem* item = Selected())
        item->column.Subtotals = controls_.subtotals ? 1 : 0;
}

void TTablePrintDialog::CmCentered()
{
    if (ShownItem* item = Selected())
        item->column.Centered = controls_.centered ? 1 : 0;
}

// Changes the stored set-up directly rather than the controls; KillActive later copies both fonts
// and the line colour to working_.
void TTablePrintDialog::CmTitleFont(QWidget* owner)
{
    if (TPrintData* stored = Stored())
        ChooseFontDlg(owner, stored->ColumnTitleFont);
}

void TTablePrintDialog::CmFieldFont(QWidget* owner)
{
    if (TPrintData* stored = Stored())
        ChooseFontDlg(owner, stored->FieldFont);
}

void TTablePrintDialog::CmLineColor(QWidget* owner)
{
    if (TPrintData* stored = Stored()) {
        // The dialog works on an unsigned copy because LineColor is signed; the set-up changes
        // just when the dialog reports true.
        uint32_t colour = static_cast<uint32_t>(stored->LineColor);
        if (ChooseColorDlg(owner, colour))
            stored->LineColor = static_cast<int32_t>(colour);
    }
}

void TTablePrintDialog::CmSortSetting(QWidget* owner)
{
    TPrintData* stored = Stored();
    if (!stored || !g_sortSheetRunner)
        return;
    TListAndSortDisplayFieldInfoMananger& settings = ListAndSortSettingsOf(db_);
    const std::string remembered = settings.defaultName;
    // defaultName serves as the way in and out of the sheet: it carries the current sort name in
    // and is read as the choice afterwards.
    settings.defaultName = stored->SortName;
    if (g_sortSheetRunner(db_, owner) == 1) {
        if (working_)
            working_->SortName = settings.defaultName;
        // Looked up again because the sheet works on the same database, and the earlier pointer
        // would be stale if the set-ups had changed meanwhile.
        if (TPrintData* again = Stored())
            again->SortName = settings.defaultName;
    }
    // Put back after a cancel as well, so that choosing a sort setting for printing doesn't change
    // the default name.
    settings.defaultName = remembered;
}

void TTablePrintDialog::UpdateControls()
{
    Controls& c = controls_;
    // An index outside the list counts as no selection, so the column can be read below without a
    // further test.
    const int s = Selected() ? c.shownSelection : -1;
    const int count = static_cast<int>(c.shown.size());
    c.allEnabled = !c.available.empty();
    c.addEnabled = c.availableSelection >= 0 && c.availableSelection < static_cast<int>(c.available.size());
    c.clearEnabled = count > 0;
    c.removeEnabled = c.columnEnabled = s >= 0;
    c.upEnabled = s > 0;
    c.downEnabled = s >= 0 && s < count - 1;
    c.sumEnabled = c.subtotalsEnabled = false;
    // Covers both the clearing and the refilling of the edits. It has to be reset on the early
    // return too, or later input would be ignored.
    suppress_ = true;
    c.columnTitle.clear();
    c.heading.clear();
    c.width.clear();
    c.height.clear();
    if (s < 0) {
        c.widthEnabled = c.heightEnabled = c.widthMaximumEnabled = c.heightMaximumEnabled = false;
        c.autoWidth = c.autoHeight = c.widthIsMaximum = c.heightIsMaximum = false;
        c.sum = c.subtotals = c.centered = false;
        suppress_ = false;
        return;
    }
    const TPrintItem& column = c.shown[static_cast<size_t>(s)].column;
    // Stays -1 when the column's alignment matches none of the choices.
    c.alignmentItem = -1;
    for (size_t i = 0; i < AlignmentChoices().size(); ++i)
        if (AlignmentChoices()[i].data == column.Alignment)
            c.alignmentItem = static_cast<int>(i);
    c.columnTitle = column.ColumnTitle;
    c.heading = column.Heading;
    c.width = MmText(column.Width);
    c.height = MmText(column.Height);
    c.autoWidth = column.AutoWidth != 0;
    c.autoHeight = column.AutoHeight != 0;
    c.widthIsMaximum = column.WidthIsMaximum != 0;
    c.heightIsMaximum = column.HeightIsMaximum != 0;
    c.sum = column.Sum != 0;
    c.subtotals = column.Subtotals != 0;
    c.centered = column.Centered != 0;
    suppress_ = false;
    c.widthEnabled = !c.autoWidth || c.widthIsMaximum;
    c.heightEnabled = !c.autoHeight || c.heightIsMaximum;
    c.widthMaximumEnabled = c.autoWidth;
    c.heightMaximumEnabled = c.autoHeight;
    // A column whose field is missing from the database can't be summed. Subtotals need a summable
    // field and the sum switched on: a number column with Sum 0 has the sum box enabled and the
    // subtotals box disabled.
    const bool summable = Summable(db_.FindField(column.FieldName));
    c.sumEnabled = summable;
    c.subtotalsEnabled = summable && c.sum;
}

} // namespace korvax

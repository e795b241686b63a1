/*
 * Offers lists of script items, puts a chosen one into the script, and tries the script out
 * against the database in test mode. SetupWindow fills the palettes and reads the function-group
 * switches; SetActive copies the script and the all-records flag from the entry into Controls, and
 * KillActive copies them back. In between, InsertText and CmTest leave the entry alone, so an edit
 * reaches it no earlier than KillActive. Both treat the selection as byte offsets into the script
 * and set it anew for the widget to show.
 */
#include "korvax/ui/calc_page.h"

#include "korvax/base/native_path.h"
#include "korvax/base/system_helpers.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/query/database_binding.h"
#include "korvax/query/filter_text.h"
#include "korvax/query/query_cache.h"
#include "korvax/settings/settings_records.h"
#include "platform/cp1252_literal.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cstdio>

namespace korvax {

namespace {

// Shared by all pages of the process; while it is empty, SettingsFile works out the default path
// on every call.
std::string g_settingsFile;

using Item = TCalcMapPage::PaletteItem;
using Kind = TCalcMapPage::ItemKind;

// Use brackets only with an argument count of 0: InsertedText looks at the flag only when there
// are no argument slots to lay out.
Item Function(const char* name, int arguments, bool brackets = false)
{
    return {name, Kind::Function, arguments, brackets};
}

std::vector<Item> Operators(std::initializer_list<const char*> texts)
{
    std::vector<Item> items;
    for (const char* text : texts) items.push_back({text, Kind::Operator, 0, false});
    return items;
}

// The function groups, as the check boxes name them.
const std::vector<Item>& MathFunctions()
{
    // Built on the first call and then shared. Callers copy the items, so sorting a palette never
    // reorders this table.
    static const std::vector<Item> items = {
        Function("abs", 1),   Function("acos", 1),  Function("asin", 1),  Function("atan", 1),  Function("ceil", 1),
        Function("cos", 1),   Function("cosh", 1),  Function("exp", 1),   Function("floor", 1), Function("log10", 1),
        Function("pow", 1),   Function("sinh", 1),  Function("sin", 1),   Function("sqrt", 1),  Function("tanh", 1),
        Function("tan", 1),   Function("round", 1), Function("log", 2),   Function("mod", 2)};
    return items;
}

const std::vector<Item>& DatabaseFunctions()
{
    static const std::vector<Item> items = {Function("Field", 0, true),     Function("DBInitResult", 1),
                                            Function("DBSelectRecord", 1), Function("DBDisplayText", 1),
                                            Function("DBInclude", 2),      Function("DBRecordCount", 0)};
    return items;
}

const std::vector<Item>& DateFunctions()
{
    static const std::vector<Item> items = {Function("Date", 1), Function("DayDiff", 1)};
    return items;
}

const std::vector<Item>& StringFunctions()
{
    static const std::vector<Item> items = {
        Function("char_at", 2),    Function("strlen", 1),       Function("strpos", 4),
        Function("str_replace", 5), Function("MessageBox", 1),  Function("BreakOnEscape", 0),
        Function("ReadTextFile", 1), Function("WriteTextFile", 3), Function("WriteTextClipboard", 1)};
    return items;
}

void SortPalette(std::vector<Item>& items)
{
    // Compares without regard to case; being stable, it keeps items whose names differ only in
    // case in the order they were added.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return zlv::compareNoCase(a.text, b.text) < 0; });
}

// Replaces the whole list and preselects its first item after sorting, or sets -1 when there is
// none, which InsertText takes as nothing to insert.
void FillPalette(TCalcMapPage::Palette& palette, std::vector<Item> items)
{
    SortPalette(items);
    palette.items = std::move(items);
    palette.selection = palette.items.empty() ? -1 : 0;
}

// What "Einfügen" puts into the script for an item; next is the first
// character after the caret that is no blank or line break (0 for none).
std::string InsertedText(const Item& item, char next)
{
    switch (item.kind) {
    case Kind::Field:
        return " " + item.text + " ";
    case Kind::Function: {
        std::string text = " " + item.text;
        if (item.arguments >= 1) {
            text += "(";
            // Writes one separator fewer than there are slots: 2 arguments give "(, )", 1 gives
            // "()".
            for (int i = 1; i < item.arguments; ++i) text += ", ";
            text += ")";
        } else if (item.brackets) {
            text += "[]";
        }
        // A call in front of ")" or "," is taken to be an argument of another call, where a
        // semicolon would end the statement too early. So "log" becomes " log(, ); " at the end of
        // the script, but " log(, ) " before a ")".
        if (next != ')' && next != ',')
            text += ";";
        return text + " ";
    }
    case Kind::Operator:
        break;
    }
    // The palette text is also the key here, so these strings must match the operator lists in
    // SetupWindow exactly. A text without a case of its own, such as "? :", is inserted as it
    // stands between two blanks.
    if (item.text == "if then")
        return " if() then { } ";
    if (item.text == "else")
        return " else { } ";
    if (item.text == "while do")
        return " while() do { } ";
    if (item.text == "repeat until")
        return " repeat {} until() ";
    if (item.text == "var")
        return "var := ;";
    return " " + item.text + " ";
}

bool ReadSwitch(const char* key)
{
    // A missing key reads as 1, so a function group is shown until it has been switched off; any
    // value but 0 counts as on.
    return zlv::readProfileInt(TCalcMapPage::SettingsFile(), "CALC", key, 1) != 0;
}

void WriteSwitch(const char* key, bool on)
{
    // A file that cannot be written changes nothing on the page.
    zlv::writeProfileString(TCalcMapPage::SettingsFile(), "CALC", key, std::string(on ? "1" : "0"));
}

} // namespace

void TCalcMapPage::SetSettingsFile(const std::string& path) { g_settingsFile = path; }

std::string TCalcMapPage::SettingsFile()
{
    if (!g_settingsFile.empty())
        return g_settingsFile;
    return NativePath(TSystemInfo().programFolder + "korvax.ini");
}

TCalcMapPage::TCalcMapPage(TDBManager& db, TCalcData& entry) : db_(db), entry_(entry) {}

void TCalcMapPage::Help() { ShowHelp(nullptr, TSystemInfo().programFolder + "dbhelp.chm", 8200); }

void TCalcMapPage::SetupWindow()
{
    std::vector<Item> fields;
    for (int32_t i = 0; i < db_.FieldCount(); ++i)
        if (const TDBFieldInfo* field = db_.Field(i))
            fields.push_back({query::QX_MakeIdentifier(field->name), Kind::Field, 0, false});
    FillPalette(controls_.palettes[kFields], std::move(fields));
    FillPalette(controls_.palettes[kComparisons], Operators({"=", "<>", "<", "<=", ">", ">="}));
    FillPalette(controls_.palettes[kLogic],
                Operators({"and", "or", "not", "if then", "else", "while do", "repeat until", "? :", "{ }"}));
    FillPalette(controls_.palettes[kArithmetic], Operators({"*=", "^", "()", ";", ":=", "&", "+", "-", "*", "/", "@",
                                                            "var", "PI", "CR", "TAB"}));
    // The switches must be read before FillPalettes, which picks the function groups by them.
    controls_.math = ReadSwitch("USE_MATH_FNC");
    controls_.database = ReadSwitch("USE_DB_FNC");
    controls_.date = ReadSwitch("USE_DATE_FNC");
    controls_.strings = ReadSwitch("USE_STRING_FNC");
    FillPalettes();
}

void TCalcMapPage::FillPalettes()
{
    // The function palette is rebuilt from nothing on each call, so its selection goes back to the
    // first item whenever a group is switched.
    std::vector<Item> functions;
    const auto add = [&](bool shown, const std::vector<Item>& group) {
        if (shown)
            functions.insert(functions.end(), group.begin(), group.end());
    };
    add(controls_.math, MathFunctions());
    add(controls_.database, DatabaseFunctions());
    add(controls_.date, DateFunctions());
    add(controls_.strings, StringFunctions());
    FillPalette(controls_.palettes[kFunctions], std::move(functions));
}

void TCalcMapPage::SetActive()
{
    controls_.script = entry_.Script;
    // The caret starts at the front, since offsets kept from an earlier script could point
    // anywhere in this one.
    controls_.selectionStart = controls_.selectionEnd = 0;
    controls_.allRecords = (entry_.CalcFlags & TCalcData::FlagAllRecords) != 0;
    Changed();
}

bool TCalcMapPage::KillActive()
{
    WriteSwitch("USE_MATH_FNC", controls_.math);
    WriteSwitch("USE_DB_FNC", controls_.database);
    WriteSwitch("USE_DATE_FNC", controls_.date);
    WriteSwitch("USE_STRING_FNC", controls_.strings);
    entry_.Script = controls_.script;
    // Only this one bit is set or cleared; the other bits of CalcFlags keep their values.
    if (controls_.allRecords)
        entry_.CalcFlags |= TCalcData::FlagAllRecords;
    else
        entry_.CalcFlags &= ~TCalcData::FlagAllRecords;
    return true;
}

void TCalcMapPage::InsertText(PaletteId id)
{
    const Palette& palette = controls_.palettes[id];
    // Covers an empty palette and a combo box without a current item, both of which give -1.
    if (palette.selection < 0 || palette.selection >= static_cast<int>(palette.items.size()))
        return;
    std::string& script = controls_.script;
    // The two ends may come in either order or lie past the text. With 9 and 4 in a script of 6
    // bytes, start is 4 and end is 6, so two bytes are replaced and replace() never gets an offset
    // out of range.
    const size_t start = std::min({controls_.selectionStart, controls_.selectionEnd, script.size()});
    const size_t end = std::min(std::max(controls_.selectionStart, controls_.selectionEnd), script.size());
    const size_t next = script.find_first_not_of(" \t\r\n", start);
    const std::string text =
        InsertedText(palette.items[static_cast<size_t>(palette.selection)], next == std::string::npos ? 0 : script[next]);
    script.replace(start, end - start, text);
    // The selection collapses to a caret behind the inserted text: " abs(); " put at offset 3
    // leaves it at 11.
    controls_.selectionStart = controls_.selectionEnd = start + text.size();
}

void TCalcMapPage::CmTest()
{
    // Comments are stripped from a copy, so the user's script stays as typed. The positions vector
    // is used below to lead an offset in the stripped text back to the script.
    std::string text = controls_.script;
    std::vector<int32_t> positions;
    query::QX_RemoveComments(text, &positions);

    query::TDBManagerQueryDatabase binding(db_);
    // Declared after binding, which it works on, and therefore destroyed before it.
    query::QX_QueryCache runtime(binding, std::string_view(), true);
    // Assignments are counted, not written; files and the clipboard stay
    // untouched.
    runtime.setTestMode(true);
    if (const char* error = runtime.Parse(text)) {
        zlv::ui().messageBox(std::string("Parserfehler: ") + error, "Zeichenkette: '" + runtime.GetErrorToken() + "'",
                             zlv::MessageIcon::Information, zlv::MessageButtons::Ok, nullptr);
        int32_t position = runtime.GetErrorPosition();
        // If the error is at 5 and positions[5] is 20, the script is marked at 20. An offset
        // outside the table is used unmapped, and a negative one becomes 0.
        if (position >= 0 && position < static_cast<int32_t>(positions.size()))
            position = positions[static_cast<size_t>(position)];
        const size_t at = static_cast<size_t>(std::max(position, 0));
        controls_.selectionStart = std::min(at, controls_.script.size());
        // Marks one character, or sets a bare caret if the error lies at the end of the script.
        controls_.selectionEnd = std::min(at + 1, controls_.script.size());
        ++controls_.focusScript;
        return;
    }
    const std::string& caption = Settings().applicationTitle;
    if (controls_.allRecords) {
        int affected = 0;
        for (int32_t id : binding.collectEntries()) {
            // The counter runs on across entries, so only its growth during this entry matters.
            // Counts going 0 to 2, 2 to 2 and 2 to 3 make two affected entries.
            const int32_t before = runtime.assignmentCount();
            const bool passed = runtime.EvaluateEntry(id);
            // A false result without an error text is no failure; the loop goes on, and the entry
            // still counts if it made an assignment.
            if (!passed && runtime.firstError()) {
                Inform(std::string("Auswertungsfehler: ") + runtime.firstError(), caption);
                return;
            }
            // Entries, not assignments: a script that sets two fields
            // affects one entry.
            if (runtime.assignmentCount() > before)
                ++affected;
        }
        // The text has 29 fixed characters and a 32-bit number needs at most 11, so 64 bytes leave
        // room to spare.
        char message[64];
        std::snprintf(message, sizeof message, "Es wären %d Einträge betroffen."_cp1252, affected);
        Inform(message, caption);
        ++controls_.focusScript;
        return;
    }
    if (!runtime.EvaluateEntry(db_.CurrentEntry()) && runtime.firstError())
        Inform(std::string("Auswertungsfehler: ") + runtime.firstError(), caption);
    else
        Inform("Es ist kein Fehler aufgetreten.", caption);
}

void TCalcMapPage::Inform(const std::string& text, const std::string& caption) const
{
    zlv::ui().messageBox(text, caption, zlv::MessageIcon::Information, zlv::MessageButtons::Ok, nullptr);
}

} // namespace korvax

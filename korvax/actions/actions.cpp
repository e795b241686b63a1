// KORVAX_ExecAction's actions: clipboard, file export, replace values and
// calculation (print goes to the print export; plug-in, merge and e-mail
// have files of their own).

#include "korvax/actions/actions.h"

#include "korvax/actions/hooks.h"
#include "korvax/base/system_helpers.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/field_info.h"
#include "korvax/core/frame.h"
#include "korvax/core/value_operations.h"
#include "korvax/exchange/exchange_operations.h"
#include "korvax/exchange/merge_library.h"
#include "korvax/print/layout/print_table.h"
#include "korvax/query/database_binding.h"
#include "korvax/query/filter_text.h"
#include "korvax/query/query_cache.h"
#include "korvax/settings/settings_lists.h"
#include "platform/ui_services.h"

namespace korvax {

namespace {

// Looks a stored setting up by name; a negative index means there is none and gives nullptr, which
// RunAction answers with kErrorInputData.
template <class T>
const T* FindSetting(TBaseConfigClassContainer<T>& list, const std::string& name)
{
    const int32_t found = list.FindByName(name.c_str());
    return found < 0 ? nullptr : list.Entry(found);
}

Outcome ClipboardAction(TDBManager& db, const TClipBoardData& setting, const std::vector<int32_t>& ids)
{
    // Placed whole or not at all: a cut text would look complete.
    if (!zlv::ui().setClipboardText(ClipboardText(db, setting, ids))) {
        SetFreeErrorText("Der Text konnte nicht in die Zwischenablage gelegt werden.");
        return Outcome::Refused(kErrorFreeText);
    }
    return Outcome::Done();
}

// The definition goes to an exchange file of the engine's own, wiped on
// every path out, which the merge library reads as the export's target.
Outcome FileExportAction(TDBManager& db, const TFileExpData& setting, const std::vector<int32_t>& ids)
{
    // Must stay in scope until ExportEntries has returned: the request names this file as its
    // target, and leaving the function wipes it. An empty path is treated like a failed write.
    const OwnExchangeFile definition("tmp");
    if (definition.Path().empty()
        || !WriteExchangeFile(definition.Path(),
                              std::string_view(setting.Definition.data(), setting.Definition.size())))
        return Outcome::Refused(kErrorFileWrite);
    ExportRequest request;
    request.target = definition.Path().c_str();
    request.flags = kMergeExportTargetIsDefinition | kMergeExportWithCategories;
    request.ids = ids;
    return Outcome::Of(ExportEntries(db, request));
}

// Writes the same replacement text into each listed field of each entry. A cancel ends the work as
// Done, not as a refusal, and values already written stay.
Outcome ReplaceAction(TDBManager& db, const TReplaceData& setting, const std::vector<int32_t>& ids)
{
    bool cancel = false;
    for (int32_t id : ids) {
        // Asked once per entry but acted on only after a field was set. With three known fields
        // and a cancel seen at the second entry, the first entry has all three replaced and the
        // second only its first.
        PeekCancelMessage(&cancel);
        for (const std::string& name : setting.Fields.Items()) {
            // A name that the database does not know is skipped, so the setting's other fields are
            // still replaced.
            const int32_t index = db.FindFieldPos(name.c_str(), false);
            if (index < 0)
                continue;
            // A fresh copy for each field: should SetValue change its argument, the next field
            // still starts from the entry's own id.
            int32_t target = id;
            // A refused value is passed over without a word.
            SetValue(db, index, setting.ReplaceText.c_str(), target, false, nullptr, nullptr);
            // The entry being worked on keeps what it has so far.
            if (cancel)
                return Outcome::Done();
        }
    }
    return Outcome::Done();
}

// Parses the setting's script once and then evaluates it for each entry. Parsing comes before the
// entries are looked at, so a faulty script is reported even when there are no ids. Both kinds of
// error are shown to the user here, and the refusal then carries no error code.
Outcome CalculationAction(TDBManager& db, const TCalcData& setting, const std::vector<int32_t>& ids)
{
    // A copy, because the comments are stripped in place and the stored setting must keep them.
    std::string script = setting.Script;
    query::QX_RemoveComments(script, nullptr);
    query::TDBManagerQueryDatabase binding(db);
    query::QX_QueryCache runtime(binding, std::string_view(), true);
    if (const char* error = runtime.Parse(script)) {
        zlv::ui().messageBox(std::string("Parserfehler: ") + error, "Zeichenkette: '" + runtime.GetErrorToken() + "'",
                             zlv::MessageIcon::Information, zlv::MessageButtons::Ok, nullptr);
        return Outcome::Refused();
    }
    // The flag overrides the caller's choice: the ids given are then ignored and the default
    // view's entries are taken.
    const std::vector<int32_t> entries =
        (setting.CalcFlags & TCalcData::FlagAllRecords) ? AllEntryIds(db) : ids;
    for (int32_t id : entries) {
        // A false result alone does not stop the loop; it takes a recorded error as well. Entries
        // evaluated before the error are not rolled back here.
        if (!runtime.EvaluateEntry(id) && runtime.firstError()) {
            zlv::ui().messageBox(std::string("Auswertungsfehler: ") + runtime.firstError(),
                                 Settings().applicationTitle, zlv::MessageIcon::Information,
                                 zlv::MessageButtons::Ok, nullptr);
            return Outcome::Refused();
        }
    }
    return Outcome::Done();
}

} // namespace

// Collects from the root of the default view and keeps only the ids, in the order CollectChildren
// delivers them. KORVAX_ExecAction uses it when the caller gives no ids, CalculationAction when
// the setting asks for all records.
std::vector<int32_t> AllEntryIds(TDBManager& db)
{
    std::vector<TDBCategoryData*> entries;
    db.CollectChildren(db.DefaultView().root, entries, kKindAll, true, false, nullptr, false);
    std::vector<int32_t> ids;
    ids.reserve(entries.size());
    for (const TDBCategoryData* entry : entries)
        ids.push_back(entry->id);
    return ids;
}

// Builds one record per id, with fieldEnd between fields and recordEnd after each record, the last
// one included. With ";" and a line break, two entries of two fields give "a;b", break, "c;d",
// break. No ids give an empty text.
std::string ClipboardText(TDBManager& db, const TClipBoardData& setting, const std::vector<int32_t>& ids)
{
    const std::string recordEnd = SeparatorText(setting.RecordEnd);
    const std::string fieldEnd = SeparatorText(setting.FieldEnd);
    const std::vector<std::string>& names = setting.Fields.Items();
    std::string text;
    bool cancel = false;
    for (int32_t id : ids) {
        PeekCancelMessage(&cancel);
        for (std::size_t i = 0; i < names.size(); ++i) {
            // An unknown field adds neither a value nor a separator, so the fields after it move
            // up.
            const TDBFieldInfo* field = db.FindField(names[i]);
            if (!field)
                continue;
            std::string value;
            db.GetDisplayValue(id, field, false, value, true, false);
            text += value;
            if (i + 1 < names.size())
                text += fieldEnd;
        }
        text += recordEnd;
        // Tested only after the record's end is written, so a cancelled run still finishes with a
        // whole record, and ClipboardAction places the records gathered so far.
        if (cancel)
            break;
    }
    return text;
}

// Chooses the action by kind. Clipboard, file export, replace and calculation look their setting
// up here and refuse with kErrorInputData when the name is not found; mail, plug-in and merge get
// the whole request and do their own work with it.
Outcome RunAction(TDBManager& db, const ActionRequest& request)
{
    const std::string name = request.name.value_or(std::string());
    TSettingsLists& settings = db.blocks.settings;
    const auto missing = [] { return Outcome::Refused(kErrorInputData); };
    switch (request.kind) {
    case KORVAX_OPTION_PRINT:
    {
        // The print-out sorts the ids it is given: hand it the action's own copy.
        std::vector<int32_t> ids = request.ids;
        // An absent name goes on as a null pointer and so stays distinct from an empty one; the
        // other lookups here treat both as an empty string.
        return Outcome::Of(PrintTable(db, request.name ? name.c_str() : nullptr, nullptr, nullptr,
                                   static_cast<int32_t>(ids.size()), ids.data(), -1, 0));
    }
    case KORVAX_OPTION_CLIPBOARD:
        if (const TClipBoardData* setting = FindSetting(settings.Clipboard, name))
            return ClipboardAction(db, *setting, request.ids);
        return missing();
    case KORVAX_OPTION_FILE_EXPORT:
        if (const TFileExpData* setting = FindSetting(settings.FileExport, name))
            return FileExportAction(db, *setting, request.ids);
        return missing();
    case KORVAX_OPTION_EMAIL:
        return RunMailAction(db, request);
    case KORVAX_OPTION_REPLACE:
        if (const TReplaceData* setting = FindSetting(settings.Replace, name))
            return ReplaceAction(db, *setting, request.ids);
        return missing();
    case KORVAX_OPTION_PLUGIN:
        return RunPluginAction(db, request);
    case KORVAX_OPTION_CALCULATION:
        if (const TCalcData* setting = FindSetting(settings.Calc, name))
            return CalculationAction(db, *setting, request.ids);
        return missing();
    case KORVAX_OPTION_MERGE_PRINT:
    case KORVAX_OPTION_MERGE_OPEN:
        // Both merge kinds share one call; the request still carries the kind that tells them
        // apart.
        return RunMergeAction(db, request);
    default:
        // A kind not listed above does nothing and still counts as done.
        return Outcome::Done();
    }
}

} // namespace korvax

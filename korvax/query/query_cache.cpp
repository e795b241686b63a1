/*
 * Binds one query text to a database and answers, entry by entry, whether the query holds.
 * Construction prepares the identifiers and, for a filter, expands and parses the text and tries
 * to compile it. Testing then runs the compiled program while it still matches the tree and the
 * database, and otherwise evaluates the tree, which gets at fields through ReadField,
 * ReadFieldValue and WriteField. These act on currentEntry_, so it is set before each test. The
 * first error is kept in firstError_ and makes every later test false.
 */
#include "korvax/query/query_cache.h"

#include "korvax/query/filter_program.h"
#include "korvax/query/filter_text.h"
#include "platform/text.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <charconv>
#include <unistd.h>

namespace korvax::query {

namespace {

// Counts writes of every runtime, so no runtime reads a value it kept from
// before a write (nested runtimes share the database).
uint64_t writeGeneration = 0;


// Filters end every statement with ";": blanks and trailing semicolons go,
// one semicolon comes back when anything is left.
std::string terminateStatement(std::string text)
{
    // Blanks between trailing semicolons go too, so a text of only blanks
    // and semicolons becomes empty.
    const size_t begin = text.find_first_not_of(' ');
    const size_t end = text.find_last_not_of("; ");
    // A text without any character besides blanks and semicolons gives npos here. Otherwise "  a =
    // 1 ; ; " has begin 2 and end 6, so five characters are kept and the result is "a = 1;".
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        return {};
    text = text.substr(begin, end - begin + 1);
    if (!text.empty())
        text.push_back(';');
    return text;
}

} // namespace

TQXWriteTextFile::~TQXWriteTextFile()
{
    if (handle >= 0)
        ::close(handle);
}

QX_QueryCache::QX_QueryCache(QX_Database& database, std::string_view text, bool scriptMode)
    : currentEntry_(database.currentEntryId()), database_(database), scriptMode_(scriptMode)
{
    std::string source(text);
    QX_RemoveComments(source, nullptr);
    const int32_t fields = database.fieldCount();
    // One flag word per field, all zero until the filter expansion below sets some. Script mode
    // leaves them zero, so its links are read in display form. A negative count is taken as 0,
    // since the cast would turn it into a huge size.
    fieldFlags_.assign(static_cast<size_t>(std::max(fields, 0)), 0);
    QX_DefineBuiltins(*this);
    if (fields <= 0)
        return;

    if (scriptMode) {
        for (int32_t i = 0; i < fields; ++i) {
            const std::string name = database.fieldName(i);
            DefineField(QX_MakeIdentifier(name), false, database.findField(name));
        }
        return;
    }

    QX_ExpandedFilter expanded = QX_ExpandFilterText(terminateStatement(std::move(source)), database, fieldFlags_);
    queryText_ = std::move(expanded.text);
    if (expanded.entryNameUsed)
        DefineField(kEntryNameIdentifier, false, kEntryNameField);
    // Only fields the expansion reports become known to the parser; a name the database does not
    // find is skipped.
    for (const std::string& name : expanded.fieldNames) {
        const int32_t index = database.findField(name);
        if (index >= 0)
            DefineField(QX_MakeIdentifier(zlv::lower1252(database.fieldName(index))), false, index);
    }
    // A parse error stays in firstError_, so nothing is compiled and no entry passes. Without a
    // program the tree itself is evaluated.
    firstError_ = Parse(queryText_);
    if (!firstError_ && tree())
        program_ = QX_FilterProgram::compile(*tree(), database, fieldFlags_);
}

QX_QueryCache::~QX_QueryCache()
{
    // Files are closed before the clipboard is set. Clipboard text is collected in clipboardText_
    // during the run and handed over once, here, and only if a built-in marked it as used.
    outputFiles_.clear();
    if (clipboardUsed_)
        zlv::ui().setClipboardText(clipboardText_);
}

const char* QX_QueryCache::ReadField(std::string& text, int32_t fieldIndex)
{
    text.clear();
    const int32_t fields = database_.fieldCount();
    if (fieldIndex < 0 || (fieldIndex >= fields && fieldIndex != kEntryNameField))
        return kBadFieldIndex;
    if (fieldIndex == kEntryNameField) {
        database_.entryName(currentEntry_, text);
        return nullptr;
    }
    // Filters often test one field twice (a range); within one evaluation the
    // last read is kept until anything is written.
    if (lastRead_.valid && lastRead_.entry == currentEntry_ && lastRead_.field == fieldIndex && lastRead_.generation == writeGeneration) {
        text = lastRead_.text;
        return nullptr;
    }
    const std::optional<std::string_view> found = database_.getValue(currentEntry_, fieldIndex);
    // A missing value and a stored empty one both read as empty text.
    const std::string_view stored = found.value_or(std::string_view());
    switch (database_.fieldType(fieldIndex)) {
    case kFieldDateTime:
    case kFieldDate:
    case kFieldTime:
        // Dates and times read as their sort key in digits, so they compare as numbers: 5 March
        // 2024, 14:30 gives "20240305143000000". The value is already in stored form, hence no
        // normalizing.
        text = QX_IntegerText(database_.dateSortKey(fieldIndex, stored, false));
        break;
    case kFieldLink:
        if (fieldFlags_[static_cast<size_t>(fieldIndex)] & kEvalRawLink)
            text = stored;
        else
            text = database_.displayText(fieldIndex, stored);
        break;
    default:
        text = stored;
        break;
    }
    lastRead_ = {true, currentEntry_, fieldIndex, writeGeneration, text};
    return nullptr;
}

const char* QX_QueryCache::ReadFieldValue(QX_Value& out, int32_t fieldIndex)
{
    std::string text;
    if (const char* error = ReadField(text, fieldIndex)) {
        out = QX_Value();
        return error;
    }
    // The range is tested again because ReadField also accepts kEntryNameField, which need not be
    // an index into fieldFlags_.
    const bool emptyRawLink = text.empty() && fieldIndex >= 0 && fieldIndex < database_.fieldCount() &&
                              database_.fieldType(fieldIndex) == kFieldLink &&
                              (fieldFlags_[static_cast<size_t>(fieldIndex)] & kEvalRawLink);
    out = QX_Value::fromText(std::move(text));
    out.noValue = emptyRawLink;
    return nullptr;
}

const char* QX_QueryCache::WriteField(int32_t fieldIndex, std::string_view text)
{
    // Raised before any check, so even a rejected or test-mode write drops the kept read; that
    // costs one more lookup at most.
    ++writeGeneration;
    const int32_t fields = database_.fieldCount();
    if (fieldIndex < 0 || (fieldIndex >= fields && fieldIndex != kEntryNameField))
        return kBadFieldIndex;
    // Counts attempts with a valid index, including those test mode suppresses and those the
    // database refuses.
    ++assignmentCount_;
    if (testMode_)
        return nullptr;
    // The entry name can be read but not assigned; test mode has returned before this is noticed.
    if (fieldIndex == kEntryNameField || !database_.setData(currentEntry_, fieldIndex, text))
        return kAssignmentFailed;
    return nullptr;
}

bool QX_QueryCache::EvaluateEntry(int32_t entryId)
{
    currentEntry_ = entryId;
    if (firstError_)
        return false;
    bool truth = false;
    if (programApplies()) {
        // The program does not pass through EvaluateBool, so the nesting limit is tested here.
        const char* error = nestingExhausted() ? kEvaluationTooDeep : program_->evaluate(database_, entryId, truth);
        if (error) {
            firstError_ = error;
            return false;
        }
        return truth;
    }
    if (const char* error = EvaluateBool(truth)) {
        firstError_ = error;
        return false;
    }
    return truth;
}

std::vector<QX_KeyTest> QX_QueryCache::keyTests() const
{
    return programApplies() ? program_->keyTests() : std::vector<QX_KeyTest>();
}

bool QX_QueryCache::programApplies() const
{
    // The program belongs to the very tree it was compiled from and to that number of fields. If
    // either has changed, callers fall back to the tree.
    return program_ && program_->source() == tree() && program_->fieldCount() == database_.fieldCount();
}

void QX_QueryCache::SelectEntries(const std::vector<int32_t>& candidates, std::vector<int32_t>& selected)
{
    selectEntries(candidates, nullptr, selected);
}

void QX_QueryCache::SelectEntries(const std::vector<int32_t>& candidates, const std::vector<const TValueList*>& values,
                                  std::vector<int32_t>& selected)
{
    // Values are matched to candidates by position, so a list of another length is ignored and the
    // values are looked up here.
    selectEntries(candidates, values.size() == candidates.size() ? &values : nullptr, selected);
}

void QX_QueryCache::selectEntries(const std::vector<int32_t>& candidates,
                                  const std::vector<const TValueList*>* knownValues, std::vector<int32_t>& selected)
{
    if (!programApplies()) {
        for (int32_t id : candidates)
            if (EvaluateEntry(id))
                selected.push_back(id);
        return;
    }
    // Nothing a compiled filter runs changes the database, so what it reads
    // stays valid while the candidates are tested.
    if (!firstError_ && program_->bindColumns(database_, candidates)) {
        for (size_t i = 0; i < candidates.size(); ++i) {
            const int32_t id = candidates[i];
            // Set even after an error, so the current entry ends as the last candidate, just as
            // with repeated EvaluateEntry calls.
            currentEntry_ = id;
            if (firstError_)
                continue;
            bool truth = false;
            // Bound columns follow the order of candidates, so the row is the position i, not the
            // entry id.
            const char* error = nestingExhausted() ? kEvaluationTooDeep : program_->evaluateRow(database_, i, id, truth);
            if (error)
                firstError_ = error;
            else if (truth)
                selected.push_back(id);
        }
        program_->unbindColumns();
        return;
    }
    // 150 candidates are handled as batches of 64, 64 and 22.
    constexpr size_t kBatch = 64;
    const TValueList* values[kBatch];
    bool haveValues[kBatch];
    for (size_t start = 0; start < candidates.size(); start += kBatch) {
        const size_t count = std::min(kBatch, candidates.size() - start);
        // After an error both arrays stay unfilled; the test loop below skips such entries before
        // reading them.
        if (!firstError_) {
            for (size_t i = 0; i < count; ++i) {
                if (knownValues) {
                    values[i] = (*knownValues)[start + i];
                    // True even for a null list, which means the entry has no stored values. False
                    // means the database offers no such access.
                    haveValues[i] = true;
                } else {
                    haveValues[i] = database_.entryValues(candidates[start + i], values[i]);
                }
                if (haveValues[i])
                    program_->prefetch(values[i]);
            }
            // A second pass, because the texts are reached through the value lists that the first
            // pass requested.
            for (size_t i = 0; i < count; ++i)
                if (haveValues[i])
                    program_->prefetchTexts(values[i]);
        }
        for (size_t i = 0; i < count; ++i) {
            const int32_t id = candidates[start + i];
            currentEntry_ = id;
            if (firstError_)
                continue;
            bool truth = false;
            const char* error = nestingExhausted() ? kEvaluationTooDeep
                                                   : program_->evaluate(database_, id, haveValues[i], values[i], truth);
            if (error)
                firstError_ = error;
            else if (truth)
                selected.push_back(id);
        }
    }
}

} // namespace korvax::query

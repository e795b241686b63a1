/*
 * Turns a filter expression tree into a flat vector of nodes linked by index, then evaluates that
 * vector against database entries. compile() has add() append children before parents and gives
 * null for a tree it does not cover. evaluate() works from an entry's value list; evaluateRow()
 * needs columns attached by bindColumns() first. Both start a new pass and enter truthOf(), which
 * recurses with scalarOf() and testOf() and reads data through storedValue() and keyOf(). A null
 * return means success, anything else is an error text. Nodes also hold scratch texts and date
 * keys, so one program cannot evaluate two entries at once.
 */
#include "korvax/query/filter_program.h"

#include "korvax/query/filter_text.h"

#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace korvax::query {

namespace {

// Whole keys below 10^18 are written with all their digits, and read back
// from those digits exactly: such a key is its own number.
bool plainWhole(long double key)
{
    // The range checks must stay ahead of the cast: converting a value outside int64_t is
    // undefined. NaN and infinities fail them as well.
    return key > -1e18L && key < 1e18L && key == static_cast<long double>(static_cast<int64_t>(key));
}

// Below 10^18 a key's text is the key rounded to a whole number, and reads
// back exactly. Adding and taking away 1.5 * 2^63 rounds an extended number
// below 2^62 to a whole one as nearbyint would, without a change of the
// rounding control.
long double wholeKey(long double key)
{
    // From 2^63 up to 2^64 a 64-bit significand has steps of exactly 1, so the sum has no room for
    // a fraction. In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The two operations
    // must not be folded into one, as a build that lets floating-point maths be reassociated would
    // do.
    constexpr long double kRounder = 13835058055282163712.0L;
    const long double shifted = key + kRounder;
    return shifted - kRounder;
}

// Per comparison the signs it holds for: bit 0 below, bit 1 equal, bit 2
// above (a mask, not a switch: the kinds of a range alternate row by row).
uint8_t holdMask(int32_t kindCode)
{
    switch (kindCode) {
    case 22: return 0b001;
    case 23: return 0b011;
    case 24: return 0b010;
    case 25: return 0b101;
    case 26: return 0b110;
    case 27: return 0b100;
    }
    // An unknown kind gets an empty mask, so its comparison is false for any pair.
    return 0;
}

// Finds the bit for the order of l and r and looks it up in the mask. With mask 0b011, 5 against 7
// picks bit 0 and holds, while 8 against 7 picks bit 2 and does not.
template <typename T>
bool holds(uint8_t mask, T l, T r)
{
    const int bit = l < r ? 0 : (l > r ? 2 : 1);
    return (mask >> bit) & 1;
}

} // namespace

// The result is all or nothing: one unsupported node anywhere gives null, and the caller has to
// evaluate the tree itself. The program stores the address of the tree without owning it.
std::unique_ptr<QX_FilterProgram> QX_FilterProgram::compile(const QX_Expression& tree, const QX_Database& database,
                                                            std::span<const int32_t> fieldFlags)
{
    auto program = std::unique_ptr<QX_FilterProgram>(new QX_FilterProgram());
    // Must be set before add() runs, which checks field indexes against it.
    program->fieldCount_ = database.fieldCount();
    program->root_ = program->add(tree, database, fieldFlags);
    if (program->failed_ || program->root_ < 0)
        return nullptr;
    program->source_ = &tree;
    return program;
}

// Appends the node for this expression after those of its operands and returns its index, or -1
// once failed_ is set. That flag is never reset here, so the remaining recursion ends quickly. The
// node is built in a local because the recursive calls may reallocate nodes_, which would
// invalidate a reference into it.
int32_t QX_FilterProgram::add(const QX_Expression& node, const QX_Database& database,
                              std::span<const int32_t> fieldFlags)
{
    if (failed_)
        return -1;
    Node out{};
    if (auto* text = dynamic_cast<const QX_StrExpr*>(&node)) {
        out.op = Op::Text;
        out.text = text->text();
    } else if (auto* number = dynamic_cast<const QX_NumExpr*>(&node)) {
        out.op = Op::Number;
        out.number = number->value();
    } else if (auto* field = dynamic_cast<const QX_FIdxExpr*>(&node)) {
        // Stored values only: links read the linked entry unless a raw term
        // named them, the entry name has no stored value.
        out.field = field->index();
        if (out.field < 0 || out.field >= fieldCount_) {
            failed_ = true;
            return -1;
        }
        switch (database.fieldType(out.field)) {
        case kFieldLink:
            // A span too short to cover the field counts as "not raw", so with 4 flags a link
            // field of index 6 is refused.
            if (static_cast<size_t>(out.field) >= fieldFlags.size() ||
                !(fieldFlags[static_cast<size_t>(out.field)] & kEvalRawLink)) {
                failed_ = true;
                return -1;
            }
            out.op = Op::Field;
            out.rawLink = true;
            break;
        case kFieldDateTime:
        case kFieldDate:
        case kFieldTime:
            // A range reads the same date twice; its key is computed once.
            out.op = Op::DateField;
            // A date field has no operands, so the current size is the index this node is about to
            // get: by default it owns its own key. For "d >= 10 and d <= 20" the first d is node
            // 0, its number 1 and its comparison 2; the second d becomes node 3 with owner 0.
            out.keyOwner = static_cast<int32_t>(nodes_.size());
            for (size_t i = 0; i < nodes_.size(); ++i) {
                if (nodes_[i].op == Op::DateField && nodes_[i].field == out.field) {
                    out.keyOwner = static_cast<int32_t>(i);
                    break;
                }
            }
            break;
        default:
            out.op = Op::Field;
            break;
        }
        out.slot = database.valueSlot(out.field);
        // Keeps each slot once, so prefetchTexts() does not ask for the same text twice. Negative
        // slots are left out.
        if (out.slot >= 0 && std::find(slots_.begin(), slots_.end(), out.slot) == slots_.end())
            slots_.push_back(out.slot);
    } else if (auto* chain = dynamic_cast<const QX_LogicChainExpr*>(&node)) {
        out.op = chain->KindCode() == 19 ? Op::And : Op::Or;
        for (const QX_Expression* operand : chain->Operands()) {
            out.operands.push_back(add(*operand, database, fieldFlags));
            if (failed_)
                return -1;
        }
    } else if (auto* negation = dynamic_cast<const QX_NotExpr*>(&node)) {
        out.op = Op::Not;
        out.left = add(negation->operand(), database, fieldFlags);
    } else if (auto* compare = dynamic_cast<const QX_CompareExpr*>(&node)) {
        out.op = Op::Compare;
        out.kindCode = compare->KindCode();
        out.left = add(*compare->left(), database, fieldFlags);
        out.right = add(*compare->right(), database, fieldFlags);
        // These three flags choose the short paths in truthOf(). They need the number on the
        // right; with the number on the left the comparison takes the general step. The failed_
        // test comes first because a failed operand has index -1, which must not reach nodes_.
        out.keyWithNumber = !failed_ && nodes_[static_cast<size_t>(out.left)].op == Op::DateField &&
                            nodes_[static_cast<size_t>(out.right)].op == Op::Number;
        out.testWithNumber = !failed_ && nodes_[static_cast<size_t>(out.left)].op == Op::TextTest &&
                             nodes_[static_cast<size_t>(out.right)].op == Op::Number;
        out.fieldWithNumber = !failed_ && nodes_[static_cast<size_t>(out.left)].op == Op::Field &&
                              nodes_[static_cast<size_t>(out.right)].op == Op::Number;
        out.mask = holdMask(out.kindCode);
        if (out.keyWithNumber) {
            const long double r = nodes_[static_cast<size_t>(out.right)].number;
            // Settled once here so that a kept key can be compared as an integer. A right side
            // such as 100.5 is not whole, and its comparison stays in floating point.
            out.wholeRight = plainWhole(r);
            out.rightWhole = out.wholeRight ? static_cast<int64_t>(r) : 0;
        }
    } else if (auto* upcase = dynamic_cast<const QX_UpcaseExpr*>(&node)) {
        // Its operand is a text already (literal or field); anything that
        // would need a conversion first is left to the tree.
        const QX_Expression& operand = upcase->operand();
        if (!dynamic_cast<const QX_StrExpr*>(&operand) && !dynamic_cast<const QX_FIdxExpr*>(&operand)) {
            failed_ = true;
            return -1;
        }
        if (auto* literal = dynamic_cast<const QX_StrExpr*>(&operand)) {
            // A constant is folded once, not for every entry.
            out.op = Op::Text;
            out.text = literal->text();
            for (char& c : out.text)
                c = zlv::toUpper1252(c);
        } else {
            out.op = Op::Upcase;
            out.left = add(operand, database, fieldFlags);
        }
    } else if (auto* call = dynamic_cast<const QX_FncExpr*>(&node)) {
        // Only functions for which QX_PureTextTest returns a test can be compiled, and the test is
        // called with exactly two texts, hence the argument checks.
        out.test = QX_PureTextTest(call->function().function);
        if (!out.test || call->function().argumentCount != 2 || !call->argument(0) || !call->argument(1)) {
            failed_ = true;
            return -1;
        }
        out.op = Op::TextTest;
        out.left = add(*call->argument(0), database, fieldFlags);
        out.right = add(*call->argument(1), database, fieldFlags);
    } else {
        failed_ = true;
        return -1;
    }
    if (failed_)
        return -1;
    nodes_.push_back(std::move(out));
    return static_cast<int32_t>(nodes_.size() - 1);
}

// Looks up the entry's value list and hands it to the overload below. A caller that already has
// the list can call that one directly and save the lookup.
const char* QX_FilterProgram::evaluate(const QX_Database& database, int32_t entry, bool& truth)
{
    const TValueList* values = nullptr;
    const bool haveValues = database.entryValues(entry, values);
    return evaluate(database, entry, haveValues, values, truth);
}

// For use without bound columns: while columns are bound, fields are read at row_, which this
// method does not set. haveValues with a null list means that the fields read as empty; without
// haveValues each field is fetched from the database.
const char* QX_FilterProgram::evaluate(const QX_Database& database, int32_t entry, bool haveValues,
                                       const TValueList* values, bool& truth)
{
    database_ = &database;
    entry_ = entry;
    // Moving to a new pass makes all kept date keys stale at once, without visiting the nodes.
    ++pass_;
    haveValues_ = haveValues;
    values_ = values;
    return truthOf(root_, truth);
}

// First of two stages: this asks for the value block, prefetchTexts() for the texts it refers to.
// The second reads the block, so it gains most when called some time after the first.
void QX_FilterProgram::prefetch(const TValueList* values) const
{
    if (values)
        __builtin_prefetch(values->Block());
}

void QX_FilterProgram::prefetchTexts(const TValueList* values) const
{
    if (!values)
        return;
    for (int32_t slot : slots_)
        if (const std::optional<std::string_view> value = values->Get(slot))
            __builtin_prefetch(value->data());
}

// Attaches a column to every field node, or to none. On false the program is left unbound and
// evaluate() is the way to go; on true evaluateRow() may be used until unbindColumns().
bool QX_FilterProgram::bindColumns(const QX_Database& database, std::span<const int32_t> entries)
{
    unbindColumns();
    // The database keeps a few columns only: a program reading more fields
    // reads them entry by entry.
    constexpr size_t kMaxColumns = 3;
    // Distinct columns are counted before any is requested, so a program over the limit asks the
    // database for nothing. A date range plus one flag has three field nodes but needs two
    // columns.
    std::vector<std::pair<int32_t, bool>> wanted;
    for (const Node& node : nodes_) {
        if (node.op != Op::Field && node.op != Op::DateField)
            continue;
        const std::pair<int32_t, bool> column{node.field, node.op == Op::DateField};
        if (std::find(wanted.begin(), wanted.end(), column) == wanted.end())
            wanted.push_back(column);
    }
    if (wanted.empty() || wanted.size() > kMaxColumns)
        return false;
    for (Node& node : nodes_) {
        if (node.op != Op::Field && node.op != Op::DateField)
            continue;
        node.column = database.fieldColumn(entries, node.field, node.op == Op::DateField);
        if (!node.column) {
            // Drops the columns already attached, so that no node keeps a pointer from a
            // half-finished binding.
            unbindColumns();
            return false;
        }
    }
    columnsBound_ = true;
    return true;
}

void QX_FilterProgram::unbindColumns()
{
    for (Node& node : nodes_)
        node.column = nullptr;
    columnsBound_ = false;
}

// Requires a successful bindColumns(). The row and the entry must belong together: row picks the
// value in the columns, while entry serves the lookup of a date whose key was not kept.
const char* QX_FilterProgram::evaluateRow(const QX_Database& database, size_t row, int32_t entry, bool& truth)
{
    database_ = &database;
    entry_ = entry;
    row_ = row;
    ++pass_;
    return truthOf(root_, truth);
}

// Sets truth when it returns null; after an error the value of truth means nothing. Comparisons
// try their short paths first and fall through to the general step when the data does not fit.
const char* QX_FilterProgram::truthOf(int32_t index, bool& truth)
{
    const Node& node = nodes_[static_cast<size_t>(index)];
    switch (node.op) {
    case Op::And:
    case Op::Or: {
        // "and" stops at the first false operand, "or" at the first true one.
        const bool stopAt = node.op == Op::Or;
        for (int32_t operand : node.operands) {
            if (const char* error = truthOf(operand, truth))
                return error;
            // Later operands are not evaluated, so an error they would give does not appear. If
            // the loop runs to its end, truth already holds the result: the last operand was true
            // for "and", false for "or".
            if (truth == stopAt)
                return nullptr;
        }
        return nullptr;
    }
    case Op::Not:
        if (const char* error = truthOf(node.left, truth))
            return error;
        truth = !truth;
        return nullptr;
    case Op::Compare: {
        if (node.keyWithNumber) {
            // The common date test, without the general step's values; a
            // kept key against a whole number compares as whole numbers.
            const Node& date = nodes_[static_cast<size_t>(node.left)];
            if (columnsBound_ && node.wholeRight) {
                const int64_t kept = date.column->keys[row_];
                if (kept != QX_Database::FieldColumn::kNoKey) {
                    truth = holds(node.mask, kept, node.rightWhole);
                    return nullptr;
                }
            }
            const long double key = keyOf(date);
            // Keys beyond this range, and NaN, go on to the general step, where they are converted
            // by way of their text. Within it the key is rounded first, so a key of 99.6 equals
            // the number 100.
            if (key > -1e18L && key < 1e18L) {
                const long double l = wholeKey(key);
                const long double r = nodes_[static_cast<size_t>(node.right)].number;
                truth = holds(node.mask, l, r);
                return nullptr;
            }
        }
        if (node.testWithNumber) {
            // The test's "1" or "0" read as a number is the test itself.
            bool found = false;
            if (const char* error = testOf(nodes_[static_cast<size_t>(node.left)], found))
                return error;
            const long double l = found ? 1 : 0;
            const long double r = nodes_[static_cast<size_t>(node.right)].number;
            truth = holds(node.mask, l, r);
            return nullptr;
        }
        if (node.fieldWithNumber) {
            // A flag or a link's id against a number, the common tests: up to
            // 18 digits alone read as the general step reads them (exactly,
            // never empty, never an error).
            const std::string_view text = storedValue(nodes_[static_cast<size_t>(node.left)]);
            // Eighteen digits stay below 10^18, so whole cannot overflow and converts to long
            // double without loss. Empty text is kept out because a raw link without a value has
            // its own rule below.
            if (!text.empty() && text.size() <= 18) {
                uint64_t whole = 0;
                size_t i = 0;
                for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
                    whole = whole * 10 + static_cast<uint64_t>(text[i] - '0');
                // True only if every character was a digit. "007" reads as 7, while "-5" or "42a"
                // stops early and is left to the general step.
                if (i == text.size()) {
                    truth = holds(node.mask, static_cast<long double>(whole),
                                  nodes_[static_cast<size_t>(node.right)].number);
                    return nullptr;
                }
            }
        }
        Scalar left;
        Scalar right;
        if (const char* error = scalarOf(node.left, left))
            return error;
        if (const char* error = scalarOf(node.right, right))
            return error;
        // One Number is enough to compare as numbers. Otherwise both sides are compared as text,
        // and that includes date keys, which take part with their integer text.
        if (left.kind == Scalar::Kind::Number || right.kind == Scalar::Kind::Number) {
            // A raw link without a link is no number, not even 0.
            if (noValue(node.left, left) || noValue(node.right, right)) {
                // Only "not equal" holds for a missing link: against 0, kind 25 is true, while 24
                // and 23 are false.
                truth = node.kindCode == 25;
                return nullptr;
            }
            long double l = 0;
            long double r = 0;
            if (const char* error = numberOf(node.left, left, l))
                return error;
            if (const char* error = numberOf(node.right, right, r))
                return error;
            truth = holds(node.mask, l, r);
            return nullptr;
        }
        // The comparison result is matched by its sign against 0, so the same mask serves texts
        // and numbers. Each side's text is built in its own node, which keeps both views valid
        // together.
        truth = holds(node.mask, zlv::compareText(textOf(node.left, left), textOf(node.right, right)), 0);
        return nullptr;
    }
    default: {
        Scalar value;
        if (const char* error = scalarOf(index, value))
            return error;
        // A number is true unless it is 0; a text or key is true unless its text is empty. The
        // text "0" therefore counts as true here.
        truth = value.kind == Scalar::Kind::Number ? value.number != 0 : !textOf(index, value).empty();
        return nullptr;
    }
    }
}

// Delivers a node's value without converting it. Text comes as a view, often into the node itself,
// so it must be used before the same node is evaluated again. Logic and comparison nodes go back
// through truthOf() and yield 1 or 0.
const char* QX_FilterProgram::scalarOf(int32_t index, Scalar& out)
{
    Node& node = nodes_[static_cast<size_t>(index)];
    switch (node.op) {
    case Op::Number:
        out = {Scalar::Kind::Number, node.number, {}};
        return nullptr;
    case Op::Text:
        out = {Scalar::Kind::Text, 0, node.text};
        return nullptr;
    case Op::Field:
        out = {Scalar::Kind::Text, 0, storedValue(node)};
        return nullptr;
    case Op::DateField:
        out = {Scalar::Kind::Key, keyOf(node), {}};
        return nullptr;
    case Op::Upcase: {
        Scalar operand;
        if (const char* error = scalarOf(node.left, operand))
            return error;
        const std::string_view text = textOf(node.left, operand);
        // The operand's text lies outside this node's buffer, so resizing cannot invalidate it.
        // Keeping the result in the node lets the returned view outlive this call and reuses the
        // buffer for the next entry.
        node.text.resize(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            node.text[i] = zlv::toUpper1252(text[i]);
        out = {Scalar::Kind::Text, 0, node.text};
        return nullptr;
    }
    case Op::TextTest: {
        bool found = false;
        if (const char* error = testOf(node, found))
            return error;
        // The built-in answers with the text "1" or "0".
        out = {Scalar::Kind::Text, 0, found ? std::string_view("1") : std::string_view("0")};
        return nullptr;
    }
    case Op::And:
    case Op::Or:
    case Op::Not:
    case Op::Compare: {
        bool truth = false;
        if (const char* error = truthOf(index, truth))
            return error;
        out = {Scalar::Kind::Number, truth ? 1.0L : 0.0L, {}};
        return nullptr;
    }
    }
    return nullptr;
}

// Runs the node's test on its two operands as texts. Date fields do not take the short form, since
// the test must see the text of their key rather than the stored value.
const char* QX_FilterProgram::testOf(const Node& node, bool& found)
{
    // The usual form, a field against a literal, reads both in place.
    const Node& left = nodes_[static_cast<size_t>(node.left)];
    const Node& right = nodes_[static_cast<size_t>(node.right)];
    if (left.op == Op::Field && right.op == Op::Text) {
        found = node.test(storedValue(left), right.text);
        return nullptr;
    }
    Scalar text;
    Scalar pattern;
    if (const char* error = scalarOf(node.left, text))
        return error;
    if (const char* error = scalarOf(node.right, pattern))
        return error;
    found = node.test(textOf(node.left, text), textOf(node.right, pattern));
    return nullptr;
}

// Recognises "field equals number" in either order, for a plain or raw link field with a slot.
// Date fields are refused because their comparison works on a computed key, not on the stored
// text.
bool QX_FilterProgram::keyTest(int32_t index, KeyTest& out) const
{
    const Node& node = nodes_[static_cast<size_t>(index)];
    if (node.op != Op::Compare || node.kindCode != 24 || node.keyWithNumber)
        return false;
    const Node& left = nodes_[static_cast<size_t>(node.left)];
    const Node& right = nodes_[static_cast<size_t>(node.right)];
    const Node* field = left.op == Op::Field ? &left : right.op == Op::Field ? &right : nullptr;
    const Node* number = left.op == Op::Number ? &left : right.op == Op::Number ? &right : nullptr;
    if (!field || !number || field->slot < 0)
        return false;
    out = {field->slot, number->number, field->rawLink};
    return true;
}

// Collects equality tests of which at least one must hold for the filter to be true. "(a = 5 or a
// = 7) and b = 1" gives the two tests on a. An empty result says nothing about which entries can
// match.
std::vector<QX_FilterProgram::KeyTest> QX_FilterProgram::keyTests() const
{
    std::vector<KeyTest> tests;
    if (root_ < 0)
        return tests;
    int32_t first = root_;
    if (nodes_[static_cast<size_t>(first)].op == Op::And) {
        const std::vector<int32_t>& operands = nodes_[static_cast<size_t>(first)].operands;
        if (operands.empty())
            return tests;
        // Only the first operand is used: when it is false the "and" stops there, before a later
        // operand could return an error.
        first = operands.front();
    }
    const Node& node = nodes_[static_cast<size_t>(first)];
    const std::vector<int32_t> single{first};
    for (int32_t operand : node.op == Op::Or ? node.operands : single) {
        KeyTest test;
        // One alternative of another form could let an entry through by itself, so the tests
        // gathered so far would no longer be a necessary condition and are all dropped.
        if (!keyTest(operand, test))
            return {};
        tests.push_back(test);
    }
    return tests;
}

bool QX_FilterProgram::noValue(int32_t index, const Scalar& value) const
{
    return nodes_[static_cast<size_t>(index)].rawLink && value.kind == Scalar::Kind::Text && value.text.empty();
}

// Reads a field's text for the current entry from the bound columns, the value list or the
// database, in that order of preference. A missing value becomes empty text, so callers cannot
// tell it from a stored empty one.
std::string_view QX_FilterProgram::storedValue(const Node& node) const
{
    if (columnsBound_) {
        if (node.op == Op::Field)
            return node.column->texts[row_];
        // A date whose key is not kept: its text is looked up as without
        // columns.
        const TValueList* values = nullptr;
        if (database_->entryValues(entry_, values)) {
            const std::optional<std::string_view> value = values ? values->Get(node.slot) : std::nullopt;
            return value.value_or(std::string_view());
        }
        return database_->getValue(entry_, node.field).value_or(std::string_view());
    }
    if (haveValues_) {
        const std::optional<std::string_view> value = values_ ? values_->Get(node.slot) : std::nullopt;
        return value.value_or(std::string_view());
    }
    return database_->getValue(entry_, node.field).value_or(std::string_view());
}

// Nothing the program runs can change the entry, so a date field's key holds
// for the whole evaluation.
long double QX_FilterProgram::keyOf(const Node& node)
{
    Node& owner = nodes_[static_cast<size_t>(node.keyOwner)];
    if (owner.keyPass != pass_) {
        const int64_t kept = columnsBound_ ? node.column->keys[row_] : QX_Database::FieldColumn::kNoKey;
        owner.number = kept != QX_Database::FieldColumn::kNoKey
                           ? static_cast<long double>(kept)
                           : database_->dateSortKey(node.field, storedValue(node), false);
        owner.keyPass = pass_;
    }
    return owner.number;
}

// The value as the tree's nodes see it: a number in its number text, a key
// in its integer text (written into the node's own text, so two keys on one
// comparison do not share a buffer).
std::string_view QX_FilterProgram::textOf(int32_t index, const Scalar& value)
{
    switch (value.kind) {
    case Scalar::Kind::Text:
        return value.text;
    case Scalar::Kind::Number:
        return nodes_[static_cast<size_t>(index)].text = QX_NumberToText(value.number);
    case Scalar::Kind::Key:
        break;
    }
    std::string& text = nodes_[static_cast<size_t>(index)].text;
    // The cast to an integer would lose the sign of a negative zero, so that value goes to
    // QX_IntegerText, as do fractions and keys of 10^18 and beyond.
    if (plainWhole(value.number) && !(value.number == 0 && std::signbit(value.number))) {
        // At most 18 digits and a sign are written, so the buffer always suffices and the
        // conversion cannot fail.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(value.number));
        text.assign(digits, end.ptr);
    } else {
        text = QX_IntegerText(value.number);
    }
    return text;
}

// Converts a scalar for a numeric comparison. Text that needs the general reading can give an
// error, which the caller must check before using number.
const char* QX_FilterProgram::numberOf(int32_t index, const Scalar& value, long double& number)
{
    switch (value.kind) {
    case Scalar::Kind::Number:
        number = value.number;
        return nullptr;
    case Scalar::Kind::Text:
        // Flags hold one digit: read without the general reading, which
        // gives the very same number.
        if (value.text.size() == 1 && value.text[0] >= '0' && value.text[0] <= '9') {
            number = value.text[0] - '0';
            return nullptr;
        }
        return QX_TextToNumber(value.text, number);
    case Scalar::Kind::Key:
        break;
    }
    // Gives the number that writing the key as text and reading it back would give, without
    // building the text. Keys outside the range do take that longer way.
    if (value.number > -1e18L && value.number < 1e18L) {
        number = wholeKey(value.number);
        return nullptr;
    }
    return QX_TextToNumber(textOf(index, value), number);
}

} // namespace korvax::query

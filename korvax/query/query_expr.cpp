/*
 * Keeps one query as a parsed tree and runs it against the host's fields. Parse fills tree_
 * through parser_, which works with symbols_ and this object. Both public evaluations go through
 * evaluate, which checks for a tree and for nesting depth before it runs the tree, and they
 * convert the value only on success. The Define methods forward to the symbol table, whose
 * contents outlast any one tree.
 */
#include "korvax/query/query_expr.h"

#include <iostream>

namespace korvax::query {

namespace {

// Runtimes may evaluate inside each other (named filters through built-ins);
// this bounds the chain.
int evaluationNesting = 0;

} // namespace

// symbols_ is declared before parser_ and so is built first; the parser receives a pointer to a
// finished table.
QueryExpr::QueryExpr()
    : symbols_(std::make_unique<QX_SymbolTable>(512, 1024, &QX_GlobalSymbolTable())),
      parser_(std::make_unique<QX_Parser>(symbols_.get(), this))
{
}

QueryExpr::~QueryExpr()
{
    // The tree refers to records of the table.
    tree_.reset();
    // The parser was given the table's address, so it goes before the table.
    parser_.reset();
    symbols_.reset();
}

const char* QueryExpr::ReadField(std::string& text, int32_t)
{
    text.clear();
    return kFieldAccessFailed;
}

const char* QueryExpr::ReadFieldValue(QX_Value& out, int32_t fieldIndex)
{
    // ReadField is virtual, so a host that overrides only that one gets its text here. An empty
    // text still becomes a string value; only an error leaves out without a value.
    std::string text;
    const char* error = ReadField(text, fieldIndex);
    out = error ? QX_Value() : QX_Value::fromText(std::move(text));
    return error;
}

const char* QueryExpr::WriteField(int32_t, std::string_view)
{
    return kAssignmentFailed;
}

const char* QueryExpr::Parse(std::string_view text)
{
    tree_.reset();
    return parser_->parseScript(text, tree_);
}

void QueryExpr::Clear()
{
    tree_.reset();
}

// The count is shared by all QueryExpr objects. With a limit of N, the Nth nested evaluation still
// runs and the next one is refused.
bool QueryExpr::nestingExhausted()
{
    return evaluationNesting >= kMaxEvaluationNesting;
}

const char* QueryExpr::evaluate(QX_Value& value)
{
    if (!tree_)
        return kNoQuery;
    if (nestingExhausted())
        return kEvaluationTooDeep;
    // The destructor lowers the count on every way out, exceptions included. It rises before
    // evaluationStarting, so evaluations begun in that hook count as nested.
    struct Nesting {
        Nesting() { ++evaluationNesting; }
        ~Nesting() { --evaluationNesting; }
    } nesting;
    evaluationStarting();
    return tree_->Evaluate(value);
}

const char* QueryExpr::EvaluateBool(bool& result)
{
    // On an error result keeps its old value.
    QX_Value value;
    if (const char* error = evaluate(value))
        return error;
    result = value.truth();
    return nullptr;
}

const char* QueryExpr::EvaluateString(std::string& result)
{
    QX_Value value;
    if (const char* error = evaluate(value))
        return error;
    result = valueToText(value);
    return nullptr;
}

int32_t QueryExpr::GetErrorPosition() const
{
    return parser_->token().startOffset;
}

// The reference points into the parser's token, so copy the text before the next Parse.
const std::string& QueryExpr::GetErrorToken() const
{
    return parser_->token().text;
}

const char* QueryExpr::DefineFunction(std::string_view name, bool global, QX_BuiltinFunction function,
                                      void* userData, int32_t argumentCount)
{
    return symbols_->defineFunction(name, global, function, userData, argumentCount);
}

const char* QueryExpr::DefineString(std::string_view name, bool global, std::string_view text)
{
    // If the table refuses the definition, it leaves the value here and the unique_ptr frees it.
    auto value = std::make_unique<QX_Value>(QX_Value::fromText(std::string(text)));
    return symbols_->defineVariable(name, global, value);
}

const char* QueryExpr::DefineNumber(std::string_view name, bool global, double value)
{
    auto number = std::make_unique<QX_Value>(QX_Value::fromNumber(value));
    return symbols_->defineVariable(name, global, number);
}

const char* QueryExpr::DefineField(std::string_view name, bool global, int32_t fieldIndex)
{
    return symbols_->defineField(name, global, fieldIndex);
}

void QueryExpr::Dump() const
{
    Dump(std::cout);
}

void QueryExpr::Dump(std::ostream& out) const
{
    if (tree_)
        tree_->Print(out, 1);
}

} // namespace korvax::query

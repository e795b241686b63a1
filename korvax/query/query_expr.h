#pragma once
// QueryExpr turns a text of the query language into an expression tree,
// keeps it for evaluation and offers the definition of names. A host derives
// from it and overrides ReadField and WriteField to connect field indexes to
// its data.

#include "korvax/query/expressions.h"
#include "korvax/query/parser.h"
#include "korvax/query/symbol_table.h"

#include <memory>
#include <string>
#include <string_view>

namespace korvax::query {

class QueryExpr : public QX_ErrDefs {
public:
    QueryExpr();
    QueryExpr(const QueryExpr&) = delete;
    QueryExpr& operator=(const QueryExpr&) = delete;
    virtual ~QueryExpr();

    // Reads field index into text (empty for no value). Default: fails.
    virtual const char* ReadField(std::string& text, int32_t fieldIndex);
    // The field's value as the expressions read it. Default: ReadField's text.
    virtual const char* ReadFieldValue(QX_Value& out, int32_t fieldIndex);
    // Stores text in field index. Default: fails.
    virtual const char* WriteField(int32_t fieldIndex, std::string_view text);

    // Replaces the tree by the parse of text; after a failure there is none.
    const char* Parse(std::string_view text);
    void Clear();
    bool hasTree() const { return tree_ != nullptr; }
    const QX_Expression* tree() const { return tree_.get(); }

    const char* EvaluateBool(bool& result);
    // result is the value as text (empty for no value).
    const char* EvaluateString(std::string& result);

    // Offset and text of the token at which the last parse stopped.
    int32_t GetErrorPosition() const;
    const std::string& GetErrorToken() const;

    const char* DefineFunction(std::string_view name, bool global, QX_BuiltinFunction function, void* userData,
                               int32_t argumentCount);
    const char* DefineString(std::string_view name, bool global, std::string_view text);
    const char* DefineNumber(std::string_view name, bool global, double value);
    const char* DefineField(std::string_view name, bool global, int32_t fieldIndex);

    // Writes the tree to standard output (diagnostics only).
    void Dump() const;
    void Dump(std::ostream& out) const;

    QX_SymbolTable& symbols() { return *symbols_; }

protected:
    // Called before every evaluation of the tree.
    virtual void evaluationStarting() {}
    // True when runtimes already evaluate inside each other as deep as
    // allowed; an evaluation then fails with kEvaluationTooDeep.
    static bool nestingExhausted();

private:
    const char* evaluate(QX_Value& value);

    std::unique_ptr<QX_SymbolTable> symbols_;
    std::unique_ptr<QX_Parser> parser_;
    QX_Node tree_;
};

} // namespace korvax::query

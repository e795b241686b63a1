#pragma once
// Scanner and recursive-descent parser of the query language: one token of
// look-ahead, no backtracking, the first error stops the parse.

#include "korvax/query/expressions.h"
#include "korvax/query/symbol_table.h"

#include <string>
#include <string_view>

namespace korvax::query {

class QueryExpr;

// Token codes; keywords are registered in the global table with theirs.
enum QX_TokenCode : int32_t {
    kTokEnd = 0, kTokError = 1, kTokNumber = 2, kTokString = 3, kTokAt = 4, kTokField = 5,
    kTokQuestion = 10, kTokColon = 11, kTokAnd = 12, kTokOr = 13, kTokNot = 14,
    kTokMinus = 15, kTokPlus = 16,
    kTokLt = 19, kTokLe = 20, kTokEq = 21, kTokNe = 22, kTokGe = 23, kTokGt = 24, kTokSearch = 25,
    kTokUpcase = 26, kTokToNum = 27, kTokToStr = 28,
    kTokParenOpen = 29, kTokParenClose = 30, kTokBraceOpen = 31, kTokBraceClose = 33,
    kTokBracketOpen = 34, kTokBracketClose = 35, kTokComma = 37,
    kTokMathFirst = 40, kTokMathLast = 57,
    kTokSemicolon = 60, kTokIf = 61, kTokThen = 62, kTokElse = 63, kTokAssign = 64,
    kTokMul = 65, kTokDiv = 66, kTokAppend = 67, kTokGlobal = 68, kTokVar = 69,
    kTokWhile = 70, kTokDo = 71, kTokRepeat = 72, kTokUntil = 73,
    kTokFieldName = kSymbolField, kTokFunction = kSymbolFunction, kTokVariable = kSymbolVariable,
};

struct QX_Token {
    int32_t code = kTokEnd;
    const char* error = nullptr;
    int32_t startOffset = 0;
    int32_t textLength = 0;
    QX_Symbol* symbol = nullptr;
    long double number = 0;
    std::string text;
};

class QX_Parser : public QX_ErrDefs {
public:
    // Registers the keywords in the global table (once).
    QX_Parser(QX_SymbolTable* symbols, QueryExpr* owner);

    // The tree of the whole text, or an error with the current token at the
    // place where parsing stopped. A text of empty blocks gives no tree.
    const char* parseScript(std::string_view text, QX_Node& tree);
    const QX_Token& token() const { return token_; }

private:
    void scan();
    void scanIdentifier(size_t start);
    void scanString();
    void scanNumber(size_t start);
    void scanOperator(size_t start);
    void setError(const char* error);

    const char* statements(QX_Node& out, bool inBlock);
    const char* statement(QX_Node& out);
    const char* declaration(QX_Node& out);
    const char* expression(QX_Node& out);
    const char* conditional(QX_Node& out);
    const char* orExpression(QX_Node& out);
    const char* andExpression(QX_Node& out);
    const char* comparison(QX_Node& out);
    const char* concatenation(QX_Node& out);
    const char* additive(QX_Node& out);
    const char* multiplicative(QX_Node& out);
    const char* unary(QX_Node& out);
    const char* primary(QX_Node& out);
    const char* fieldAccess(QX_Node& out);
    const char* mathCall(QX_Node& out);
    const char* functionCall(QX_Node& out);
    const char* expect(int32_t code, const char* error);
    const char* checkDepth(const QX_Node& node) const;

    QX_SymbolTable* symbols_;
    std::string_view input_;
    size_t position_ = 0;
    QX_Token token_;
    QueryExpr* owner_;
    int nesting_ = 0;
};

} // namespace korvax::query

/*
 * Turns query text into an expression tree by recursive descent with one token of lookahead. Each
 * grammar rule starts with its first token already in token_ and, on success, leaves there the
 * token that follows it. Rules return null or an error text, and the first error ends the parse.
 * From loosest to tightest the levels are assignment, ? :, or, and, comparisons, &, + and -, * and
 * /, then prefix operators. Names get their token codes from the symbol tables, so keywords,
 * variables, fields and functions must be known there before the text is scanned.
 */
#include "korvax/query/parser.h"

#include "korvax/core/number_text.h"
#include "korvax/query/math_functions.h"

#include <cstring>

namespace korvax::query {

namespace {

// Bytes from 0x7F up count as letters, so accented names scan as identifiers. The parameter is
// unsigned because a negative char would fail that test.
bool isNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x7F; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isSpace(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Characters that end the run of illegal characters shown in an error.
bool endsIllegalRun(unsigned char c)
{
    // strchr also finds the terminator of its string, so the zero byte is excluded by hand and
    // stays in the illegal run.
    return isSpace(c) || isNameStart(c) || isDigit(c) || c == '"' ||
           (c != 0 && std::strchr("@?:+-*/&<>=^#$(){}[],;", c) != nullptr);
}

struct Operator {
    const char* text;
    int32_t code;
};

// Longer spellings first, so the longest match wins.
constexpr Operator kOperators[] = {
    {":=", kTokAssign}, {"<=", kTokLe}, {"<>", kTokNe}, {">=", kTokGe}, {"*=", kTokSearch},
    {"@", kTokAt}, {"?", kTokQuestion}, {":", kTokColon}, {"-", kTokMinus}, {"+", kTokPlus},
    {"<", kTokLt}, {"=", kTokEq}, {">", kTokGt}, {"^", kTokUpcase}, {"#", kTokToNum}, {"$", kTokToStr},
    {"(", kTokParenOpen}, {")", kTokParenClose}, {"{", kTokBraceOpen}, {"}", kTokBraceClose},
    {"[", kTokBracketOpen}, {"]", kTokBracketClose}, {",", kTokComma}, {";", kTokSemicolon},
    {"*", kTokMul}, {"/", kTokDiv}, {"&", kTokAppend},
};

struct Keyword {
    const char* text;
    int16_t code;
};

constexpr Keyword kKeywords[] = {
    {"Field", kTokField}, {"and", kTokAnd}, {"or", kTokOr}, {"not", kTokNot},
    {"if", kTokIf}, {"then", kTokThen}, {"else", kTokElse}, {"global", kTokGlobal}, {"var", kTokVar},
    {"while", kTokWhile}, {"do", kTokDo}, {"repeat", kTokRepeat}, {"until", kTokUntil},
};

// Counts nested rules so that deep input ends in an error, not a stack overflow.
class NestingGuard {
public:
    // The count goes up on entry and down on each way out, errors included, so it measures the
    // rules open now and not the rules used so far.
    explicit NestingGuard(int& nesting) : nesting_(nesting) { ++nesting_; }
    ~NestingGuard() { --nesting_; }
    // The guard has already counted its own rule, so exactly kMaxParseNesting levels are allowed.
    bool tooDeep() const { return nesting_ > kMaxParseNesting; }

private:
    int& nesting_;
};

} // namespace

// Puts the reserved words and math names into the global table under their token codes.
// scanIdentifier then needs a single lookup to tell a keyword from a variable or a field. They
// carry no definition, so rules for these codes must not read one.
QX_Parser::QX_Parser(QX_SymbolTable* symbols, QueryExpr* owner) : symbols_(symbols), owner_(owner)
{
    QX_SymbolTable& global = QX_GlobalSymbolTable();
    for (const Keyword& keyword : kKeywords)
        global.addSymbol(keyword.text, keyword.code, nullptr);
    for (const QX_MathEntry& math : QX_MathFunctions())
        global.addSymbol(math.name, math.tokenCode, nullptr);
}

// The token's text is left alone on purpose: declaration still needs the name of an unknown
// identifier after this.
void QX_Parser::setError(const char* error)
{
    token_.code = kTokError;
    token_.error = error;
}

void QX_Parser::scan()
{
    // End of input is the default, so a scan at the end needs no branch of its own and can be
    // repeated with the same answer.
    token_.code = kTokEnd;
    token_.error = nullptr;
    token_.text.clear();
    token_.symbol = nullptr;
    token_.number = 0;
    while (position_ < input_.size() && isSpace(static_cast<unsigned char>(input_[position_])))
        ++position_;
    const size_t start = position_;
    token_.startOffset = static_cast<int32_t>(start);
    if (start < input_.size()) {
        const auto c = static_cast<unsigned char>(input_[start]);
        if (isNameStart(c))
            scanIdentifier(start);
        else if (c == '"')
            scanString();
        else if (isDigit(c))
            scanNumber(start);
        else
            scanOperator(start);
    }
    // This is the length of the token's text, not of its source: the string "a\"b" takes six
    // characters in the input and counts 3 here.
    token_.textLength = static_cast<int32_t>(token_.text.size());
}

void QX_Parser::scanIdentifier(size_t start)
{
    size_t end = start;
    while (end < input_.size()) {
        const auto c = static_cast<unsigned char>(input_[end]);
        if (!isNameStart(c) && !isDigit(c))
            break;
        ++end;
    }
    // The whole name is consumed even when it is too long, so the error covers it as one token.
    position_ = end;
    const std::string_view name = input_.substr(start, end - start);
    if (name.size() >= static_cast<size_t>(kMaxTokenLength)) {
        token_.text.assign(name.substr(0, kMaxTokenLength - 1));
        setError(kNameTooLong);
        return;
    }
    token_.text.assign(name);
    if (QX_Symbol* symbol = symbols_->find(name)) {
        token_.code = symbol->kind;
        token_.symbol = symbol;
    } else {
        // An unknown name is an error token, not a token kind of its own. Most rules just pass the
        // error on; declaration accepts it as the name of a new variable.
        setError(kUnknownIdentifier);
    }
}

void QX_Parser::scanString()
{
    ++position_; // opening quote
    bool closed = false;
    while (position_ < input_.size()) {
        char c = input_[position_++];
        if (c == '"') {
            closed = true;
            break;
        }
        // A backslash makes the next character plain text, whatever it is: \" gives a quote and \n
        // gives the letter n. One at the very end of the input leaves the string unclosed.
        if (c == '\\') {
            if (position_ >= input_.size())
                break;
            c = input_[position_++];
        }
        // Storing stops at kMaxTokenLength, one more than a valid string may have, so a full
        // buffer shows that the string was too long. Reading goes on to the closing quote.
        if (token_.text.size() < static_cast<size_t>(kMaxTokenLength))
            token_.text.push_back(c);
    }
    // A missing quote is reported ahead of excess length. In both cases the text is cut to
    // kMaxTokenLength - 1 characters.
    if (!closed) {
        if (token_.text.size() >= static_cast<size_t>(kMaxTokenLength))
            token_.text.resize(kMaxTokenLength - 1);
        setError(kMissingQuote);
    } else if (token_.text.size() >= static_cast<size_t>(kMaxTokenLength)) {
        token_.text.resize(kMaxTokenLength - 1);
        setError(kStringTooLong);
    } else {
        token_.code = kTokString;
    }
}

void QX_Parser::scanNumber(size_t start)
{
    const std::string_view rest = input_.substr(start);
    // A sign is never part of the number here; unary folds it in later. That lets 5-3 scan as
    // three tokens.
    const size_t length = DecimalPrefixLength(rest, false);
    position_ = start + length;
    if (length >= static_cast<size_t>(kMaxTokenLength)) {
        token_.text.assign(rest.substr(0, kMaxTokenLength - 1));
        setError(kNumberTooLong);
        return;
    }
    token_.text.assign(rest.substr(0, length));
    if (convertDecimal(token_.text, token_.number) != 0) {
        setError(kFloatOverflow);
        return;
    }
    token_.code = kTokNumber;
}

void QX_Parser::scanOperator(size_t start)
{
    const std::string_view rest = input_.substr(start);
    for (const Operator& op : kOperators) {
        if (rest.starts_with(op.text)) {
            token_.code = op.code;
            token_.text = op.text;
            position_ = start + std::strlen(op.text);
            return;
        }
    }
    // The run starts one past the bad character, so at least one character is consumed. In %!5 the
    // error shows %! and leaves the 5.
    size_t end = start + 1;
    while (end < input_.size() && !endsIllegalRun(static_cast<unsigned char>(input_[end])))
        ++end;
    token_.text.assign(input_.substr(start, end - start));
    position_ = end;
    setError(kIllegalCharacter);
}

// ---- grammar

const char* QX_Parser::expect(int32_t code, const char* error)
{
    // Moves on only when the token matches. A token that failed to scan reports its own error,
    // which says more than that something else was expected.
    if (token_.code == code) {
        scan();
        return nullptr;
    }
    return token_.code == kTokError ? token_.error : error;
}

const char* QX_Parser::checkDepth(const QX_Node& node) const
{
    // Nesting and tree depth are separate limits. A chain such as 1+2+3 is parsed in a loop
    // without nesting, yet each step puts the tree so far under a new node, and code that walks
    // the tree recursively pays for that depth.
    return node && node->depth() > kMaxTreeDepth ? kNestedTooDeep : nullptr;
}

const char* QX_Parser::parseScript(std::string_view text, QX_Node& tree)
{
    // The caller's tree is emptied first and filled only on success, so after an error it is null.
    // It is also null, without an error, for a text such as {} that holds only empty blocks.
    tree.reset();
    input_ = text;
    position_ = 0;
    nesting_ = 0;
    // Loads the first token, which the rules expect to find in place.
    scan();
    if (token_.code == kTokError)
        return token_.error;
    if (token_.code == kTokEnd)
        return kEmptyInput;
    QX_Node result;
    if (const char* error = statements(result, false))
        return error;
    tree = std::move(result);
    return nullptr;
}

const char* QX_Parser::statements(QX_Node& out, bool inBlock)
{
    QX_Node chain;
    for (;;) {
        if (token_.code == kTokError)
            return token_.error;
        // The end of input closes the script but not a block. The reverse case, a stray closing
        // brace at the top level, goes on to statement and ends as a syntax error.
        if (token_.code == kTokEnd) {
            if (inBlock)
                return kBraceExpected;
            break;
        }
        if (inBlock && token_.code == kTokBraceClose) {
            scan();
            break;
        }
        QX_Node next;
        if (const char* error = statement(next))
            return error;
        // An empty block yields no node, so it must be skipped before a sequence node is built
        // around it.
        if (!next)
            continue; // an empty block
        // A lone statement stays unwrapped; a; b; c; becomes Seq(Seq(a, b), c), which keeps the
        // written order.
        chain = chain ? std::make_unique<QX_SeqExpr>(std::move(chain), std::move(next)) : std::move(next);
        if (const char* error = checkDepth(chain))
            return error;
    }
    out = std::move(chain);
    return nullptr;
}

const char* QX_Parser::statement(QX_Node& out)
{
    // Blocks and the bodies of if, while and repeat come back through here, so this guard bounds
    // their nesting.
    NestingGuard guard(nesting_);
    if (guard.tooDeep())
        return kNestedTooDeep;
    switch (token_.code) {
    case kTokBraceOpen:
        scan();
        return statements(out, true);
    case kTokIf: {
        scan();
        QX_Node condition;
        QX_Node thenPart;
        QX_Node elsePart;
        if (const char* error = expression(condition))
            return error;
        if (const char* error = expect(kTokThen, kThenExpected))
            return error;
        // The body brings its own semicolon or braces, so none is expected after it. It is null
        // for an empty block.
        if (const char* error = statement(thenPart))
            return error;
        // An inner if has already taken any else that follows it, so an else belongs to the
        // nearest if. Without one, elsePart stays null.
        if (token_.code == kTokElse) {
            scan();
            if (const char* error = statement(elsePart))
                return error;
        }
        out = std::make_unique<QX_CondExpr>(std::move(condition), std::move(thenPart), std::move(elsePart));
        return checkDepth(out);
    }
    case kTokWhile: {
        scan();
        QX_Node condition;
        QX_Node body;
        if (const char* error = expression(condition))
            return error;
        if (const char* error = expect(kTokDo, kDoExpected))
            return error;
        if (const char* error = statement(body))
            return error;
        out = std::make_unique<QX_WhileExpr>(std::move(condition), std::move(body));
        return checkDepth(out);
    }
    case kTokRepeat: {
        scan();
        QX_Node body;
        QX_Node condition;
        // The body is one statement, so several of them need braces. Unlike while, the loop ends
        // in an expression and therefore needs its own semicolon.
        if (const char* error = statement(body))
            return error;
        if (const char* error = expect(kTokUntil, kUntilExpected))
            return error;
        if (const char* error = expression(condition))
            return error;
        if (const char* error = expect(kTokSemicolon, kSemicolonExpected))
            return error;
        out = std::make_unique<QX_RepeatExpr>(std::move(body), std::move(condition));
        return checkDepth(out);
    }
    case kTokVar:
    case kTokGlobal:
        return declaration(out);
    default: {
        QX_Node value;
        if (const char* error = expression(value))
            return error;
        if (const char* error = expect(kTokSemicolon, kSemicolonExpected))
            return error;
        out = std::move(value);
        return nullptr;
    }
    }
}

const char* QX_Parser::declaration(QX_Node& out)
{
    const bool global = token_.code == kTokGlobal;
    if (global) {
        scan();
        if (token_.code != kTokVar)
            return kVarExpected;
    }
    scan();
    QX_VariableDef* variable = nullptr;
    // A name that is already a variable is reused as it stands, so a second var x := 2; works as a
    // plain assignment.
    if (token_.code == kTokVariable) {
        // The definition is read before the next scan, which clears the symbol.
        variable = static_cast<QX_VariableDef*>(token_.symbol->definition);
    } else if (token_.code == kTokError && token_.error == kUnknownIdentifier) {
        auto zero = std::make_unique<QX_Value>(QX_Value::fromNumber(0));
        // The variable is defined before its value is parsed, so the value may already name it:
        // var x := x + 1; parses for a new x, which starts at 0.
        if (const char* error = symbols_->defineVariable(token_.text, global, zero, &variable))
            return error;
    } else {
        return token_.code == kTokError ? token_.error : kVariableNameExpected;
    }
    scan();
    if (const char* error = expect(kTokAssign, kAssignExpected))
        return error;
    QX_Node value;
    if (const char* error = expression(value))
        return error;
    if (const char* error = expect(kTokSemicolon, kSemicolonExpected))
        return error;
    out = std::make_unique<QX_AssExpr>(std::make_unique<QX_VarExpr>(variable), std::move(value));
    return checkDepth(out);
}

const char* QX_Parser::expression(QX_Node& out)
{
    // Parentheses, arguments, indexes and chained assignments all recurse through this rule, so it
    // needs a guard of its own.
    NestingGuard guard(nesting_);
    if (guard.tooDeep())
        return kNestedTooDeep;
    QX_Node target;
    // Whether the left side is a target is known only once := shows up, so it is first parsed as
    // an ordinary value and then checked.
    if (const char* error = conditional(target))
        return error;
    if (token_.code != kTokAssign) {
        out = std::move(target);
        return nullptr;
    }
    if (!target->IsAssignable())
        return kIllegalAssignment;
    scan();
    QX_Node value;
    // Recursing on the right makes assignment group from the right: a := b := 1 becomes Ass(a,
    // Ass(b, 1)).
    if (const char* error = expression(value))
        return error;
    out = std::make_unique<QX_AssExpr>(std::move(target), std::move(value));
    return checkDepth(out);
}

const char* QX_Parser::conditional(QX_Node& out)
{
    QX_Node condition;
    if (const char* error = orExpression(condition))
        return error;
    if (token_.code != kTokQuestion) {
        out = std::move(condition);
        return nullptr;
    }
    scan();
    QX_Node thenPart;
    QX_Node elsePart;
    // Both branches are full expressions, so they may hold assignments or further conditionals: a
    // ? b : c ? d : e puts the second conditional in the else branch of the first.
    if (const char* error = expression(thenPart))
        return error;
    if (const char* error = expect(kTokColon, kColonExpected))
        return error;
    if (const char* error = expression(elsePart))
        return error;
    out = std::make_unique<QX_IfExpr>(std::move(condition), std::move(thenPart), std::move(elsePart));
    return checkDepth(out);
}

const char* QX_Parser::orExpression(QX_Node& out)
{
    QX_Node left;
    if (const char* error = andExpression(left))
        return error;
    // Each operand is a whole and-chain, so a or b and c becomes Or(a, And(b, c)). Repeated or
    // groups from the left.
    while (token_.code == kTokOr) {
        scan();
        QX_Node right;
        if (const char* error = andExpression(right))
            return error;
        left = std::make_unique<QX_OrExpr>(std::move(left), std::move(right));
        if (const char* error = checkDepth(left))
            return error;
    }
    out = std::move(left);
    return nullptr;
}

const char* QX_Parser::andExpression(QX_Node& out)
{
    QX_Node left;
    if (const char* error = comparison(left))
        return error;
    // Operands are whole comparisons, so a = 1 and b = 2 needs no parentheses.
    while (token_.code == kTokAnd) {
        scan();
        QX_Node right;
        if (const char* error = comparison(right))
            return error;
        left = std::make_unique<QX_AndExpr>(std::move(left), std::move(right));
        if (const char* error = checkDepth(left))
            return error;
    }
    out = std::move(left);
    return nullptr;
}

const char* QX_Parser::comparison(QX_Node& out)
{
    QX_Node left;
    if (const char* error = concatenation(left))
        return error;
    const int32_t op = token_.code;
    // The range test relies on the comparison codes lying side by side from kTokLt to kTokSearch;
    // a code added between them would be taken for *= by the default case below.
    if (op < kTokLt || op > kTokSearch) {
        out = std::move(left);
        return nullptr;
    }
    scan();
    QX_Node right;
    // Only one comparison is taken. In a < b < c the second < is left for the caller, which does
    // not expect it and reports an error.
    if (const char* error = concatenation(right))
        return error;
    switch (op) {
    case kTokLt: out = std::make_unique<QX_LtExpr>(std::move(left), std::move(right)); break;
    case kTokLe: out = std::make_unique<QX_LeExpr>(std::move(left), std::move(right)); break;
    case kTokEq: out = std::make_unique<QX_EqExpr>(std::move(left), std::move(right)); break;
    case kTokNe: out = std::make_unique<QX_NeExpr>(std::move(left), std::move(right)); break;
    case kTokGe: out = std::make_unique<QX_GeExpr>(std::move(left), std::move(right)); break;
    case kTokGt: out = std::make_unique<QX_GtExpr>(std::move(left), std::move(right)); break;
    default: out = std::make_unique<QX_SearchExpr>(std::move(left), std::move(right)); break;
    }
    return checkDepth(out);
}

const char* QX_Parser::concatenation(QX_Node& out)
{
    QX_Node left;
    if (const char* error = additive(left))
        return error;
    // & binds looser than arithmetic, so "n" & 1 + 2 appends the sum 3.
    while (token_.code == kTokAppend) {
        scan();
        QX_Node right;
        if (const char* error = additive(right))
            return error;
        left = std::make_unique<QX_AppExpr>(std::move(left), std::move(right));
        if (const char* error = checkDepth(left))
            return error;
    }
    out = std::move(left);
    return nullptr;
}

const char* QX_Parser::additive(QX_Node& out)
{
    QX_Node left;
    if (const char* error = multiplicative(left))
        return error;
    while (token_.code == kTokPlus || token_.code == kTokMinus) {
        // The operator is saved before scan overwrites the token.
        const bool plus = token_.code == kTokPlus;
        scan();
        QX_Node right;
        if (const char* error = multiplicative(right))
            return error;
        // Wrapping the tree so far as the left operand makes 10-3-2 come out as (10-3)-2 = 5.
        if (plus)
            left = std::make_unique<QX_AddExpr>(std::move(left), std::move(right));
        else
            left = std::make_unique<QX_SubExpr>(std::move(left), std::move(right));
        if (const char* error = checkDepth(left))
            return error;
    }
    out = std::move(left);
    return nullptr;
}

const char* QX_Parser::multiplicative(QX_Node& out)
{
    QX_Node left;
    if (const char* error = unary(left))
        return error;
    // Grouping from the left matters for division: 12/3*2 is (12/3)*2 = 8.
    while (token_.code == kTokMul || token_.code == kTokDiv) {
        const bool times = token_.code == kTokMul;
        scan();
        QX_Node right;
        if (const char* error = unary(right))
            return error;
        if (times)
            left = std::make_unique<QX_MulExpr>(std::move(left), std::move(right));
        else
            left = std::make_unique<QX_DivExpr>(std::move(left), std::move(right));
        if (const char* error = checkDepth(left))
            return error;
    }
    out = std::move(left);
    return nullptr;
}

const char* QX_Parser::unary(QX_Node& out)
{
    // Runs of prefix operators, such as not not not x, recurse here without passing through
    // expression, so they are counted separately.
    NestingGuard guard(nesting_);
    if (guard.tooDeep())
        return kNestedTooDeep;
    const int32_t op = token_.code;
    switch (op) {
    case kTokNot:
    case kTokUpcase:
    case kTokToNum:
    case kTokToStr: {
        scan();
        QX_Node operand;
        // The operand is another prefix expression and not a comparison, so not a = 1 is read as
        // (not a) = 1.
        if (const char* error = unary(operand))
            return error;
        if (op == kTokNot)
            out = std::make_unique<QX_NotExpr>(std::move(operand));
        else if (op == kTokUpcase)
            out = std::make_unique<QX_UpcaseExpr>(std::move(operand));
        else if (op == kTokToNum)
            out = std::make_unique<QX_ToNumExpr>(std::move(operand));
        else
            out = std::make_unique<QX_ToStrExpr>(std::move(operand));
        return checkDepth(out);
    }
    case kTokMinus:
    case kTokPlus: {
        scan();
        QX_Node operand;
        if (const char* error = unary(operand))
            return error;
        // Signs fold into number literals only; a computed negative is 0 - x.
        auto* literal = dynamic_cast<QX_NumExpr*>(operand.get());
        // Parentheses leave no node behind, so -(5) still finds a literal here and folds, as does
        // --5 through the recursion. -x has no literal and is refused.
        if (!literal)
            return kNumericArgumentExpected;
        if (op == kTokMinus)
            literal->setValue(-literal->value());
        out = std::move(operand);
        return nullptr;
    }
    default:
        return primary(out);
    }
}

const char* QX_Parser::primary(QX_Node& out)
{
    const int32_t code = token_.code;
    if (code == kTokNumber) {
        // The value is copied into the node before scan resets the token; the string and variable
        // cases keep the same order.
        out = std::make_unique<QX_NumExpr>(token_.number);
        scan();
        return nullptr;
    }
    if (code == kTokString) {
        out = std::make_unique<QX_StrExpr>(token_.text);
        scan();
        return nullptr;
    }
    if (code == kTokParenOpen) {
        scan();
        QX_Node inner;
        if (const char* error = expression(inner))
            return error;
        if (const char* error = expect(kTokParenClose, kParenExpected))
            return error;
        // The inner tree is passed on as it is, since grouping already shows in its shape.
        out = std::move(inner);
        return nullptr;
    }
    if (code == kTokAt || code == kTokField || code == kTokFieldName)
        return fieldAccess(out);
    if (code >= kTokMathFirst && code <= kTokMathLast)
        return mathCall(out);
    if (code == kTokFunction)
        return functionCall(out);
    if (code == kTokVariable) {
        // The node is given the symbol table's own definition, so uses of the same name share one
        // variable.
        out = std::make_unique<QX_VarExpr>(static_cast<QX_VariableDef*>(token_.symbol->definition));
        scan();
        return nullptr;
    }
    return code == kTokError ? token_.error : kSyntaxError;
}

const char* QX_Parser::fieldAccess(QX_Node& out)
{
    // Three spellings lead here: a field's identifier, Field[expression] and @number. The first
    // and last fix the field while parsing; the middle one builds a node that keeps the index as
    // an expression.
    if (token_.code == kTokFieldName) {
        out = std::make_unique<QX_FIdxExpr>(owner_, static_cast<QX_FieldDef*>(token_.symbol->definition)->fieldIndex);
        scan();
        return nullptr;
    }
    if (token_.code == kTokField) {
        scan();
        if (const char* error = expect(kTokBracketOpen, kBracketOpenExpected))
            return error;
        QX_Node index;
        if (const char* error = expression(index))
            return error;
        if (const char* error = expect(kTokBracketClose, kBracketCloseExpected))
            return error;
        out = std::make_unique<QX_FArrExpr>(owner_, std::move(index));
        return checkDepth(out);
    }
    scan(); // "@"
    // Only a bare number token may follow @, so @-1 is refused for its sign before the range is
    // looked at.
    if (token_.code != kTokNumber)
        return token_.code == kTokError ? token_.error : kNumericArgumentExpected;
    int32_t index = 0;
    if (const char* error = QX_NumberToInt(token_.number, index))
        return error;
    // 4095 is allowed because it is the pseudo field for the entry's own name. Whether the
    // database has a field with this number is not checked here.
    if (index < 0 || index > 4095)
        return kBadFieldIndex;
    out = std::make_unique<QX_FIdxExpr>(owner_, index);
    scan();
    return nullptr;
}

const char* QX_Parser::mathCall(QX_Node& out)
{
    // primary calls this only for codes in the math range, and the result is used without a null
    // test, so the table must have a row for each code in that range.
    const QX_MathEntry* math = QX_FindMathFunction(static_cast<int16_t>(token_.code));
    scan();
    if (const char* error = expect(kTokParenOpen, kParamListOpenExpected))
        return error;
    QX_Node first;
    if (const char* error = expression(first))
        return error;
    QX_Node second;
    // second stays null for functions of one argument. A comma after the first argument is then
    // reported as a missing closing parenthesis.
    if (math->argumentCount == 2) {
        if (const char* error = expect(kTokComma, kParamExpected))
            return error;
        if (const char* error = expression(second))
            return error;
    }
    if (const char* error = expect(kTokParenClose, kParamListCloseExpected))
        return error;
    if (math->argumentCount == 2)
        out = std::make_unique<QX_Opn2Expr>(math->name, math->function2, std::move(first), std::move(second));
    else
        out = std::make_unique<QX_Opn1Expr>(math->name, math->function1, std::move(first));
    return checkDepth(out);
}

const char* QX_Parser::functionCall(QX_Node& out)
{
    // Taken before scan, which clears the token's symbol.
    auto* function = static_cast<QX_FunctionDef*>(token_.symbol->definition);
    scan();
    std::array<QX_Node, kMaxFunctionArguments> arguments;
    // A function without arguments is written as its bare name; parentheses after it are not
    // consumed here.
    if (function->argumentCount > 0) {
        if (const char* error = expect(kTokParenOpen, kParamListOpenExpected))
            return error;
        // The count comes from the definition and must not exceed kMaxFunctionArguments, the size
        // of the array. Slots past the count stay null.
        for (int i = 0; i < function->argumentCount; ++i) {
            if (i > 0) {
                if (const char* error = expect(kTokComma, kParamExpected))
                    return error;
            }
            if (const char* error = expression(arguments[i]))
                return error;
        }
        if (const char* error = expect(kTokParenClose, kParamListCloseExpected))
            return error;
    }
    out = std::make_unique<QX_FncExpr>(function, std::move(arguments));
    return checkDepth(out);
}

} // namespace korvax::query

/*
 * Evaluates, prints and takes apart the nodes of an expression tree. A parent asks its children
 * for values through the small helpers at the top, which turn a value into a number, a text or a
 * truth and pass an error text straight up, so the first failure ends the whole evaluation. Field
 * nodes read and write through the owning QueryExpr, variable nodes through their definition in
 * the symbol table. Left-leaning chains of statements and of and/or terms are walked in loops, and
 * the depths set in the constructors leave the length of such chains out.
 */
#include "korvax/query/expressions.h"

#include "korvax/query/query_expr.h"
#include "platform/text.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace korvax::query {

namespace {

// Moves the text out of a value (a number becomes its number text).
std::string takeText(QX_Value& value)
{
    // The text is moved, not copied, so the value must not be read again. evaluateText passes a
    // local that ends right afterwards.
    if (value.kind == QX_Value::Kind::String)
        return std::move(value.text);
    return valueToText(value);
}

// Fails for either of two reasons: the node itself fails, or its value does not convert. Both come
// back as the same kind of error text, so callers need one test.
const char* evaluateNumber(QX_Expression& node, long double& number)
{
    QX_Value value;
    if (const char* error = node.Evaluate(value))
        return error;
    return valueToNumber(value, number);
}

const char* evaluateText(QX_Expression& node, std::string& text)
{
    QX_Value value;
    if (const char* error = node.Evaluate(value))
        return error;
    text = takeText(value);
    return nullptr;
}

// Takes a value of whatever kind and leaves the decision to truth(), which is why conditions and
// logic operands need no conversion node. On an error truth keeps its former content.
const char* evaluateTruth(QX_Expression& node, bool& truth)
{
    QX_Value value;
    if (const char* error = node.Evaluate(value))
        return error;
    truth = value.truth();
    return nullptr;
}

int depthOf(const QX_Node& node) { return node ? node->depth() : 0; }

// The conversion to an integer comes first and can fail by itself; then the range 0 to 4095 is
// enforced. So 4095 passes, while 4096 and -1 give kBadFieldIndex before the database is asked.
const char* checkFieldIndex(long double number, int32_t& index)
{
    if (const char* error = QX_NumberToInt(number, index))
        return error;
    if (index < 0 || index > 4095)
        return QX_ErrDefs::kBadFieldIndex;
    return nullptr;
}

// Loops poll the cancel service so that Esc stops a runaway script.
const char* pollCancel()
{
    // The break is reported as an ordinary error text, so it unwinds through all enclosing nodes
    // like any other failure.
    return zlv::ui().cancelRequested() ? QX_ErrDefs::kUserBreak : nullptr;
}

} // namespace

void QX_Expression::indent(std::ostream& out, int level)
{
    for (int i = 0; i < level; ++i)
        out << "  ";
}

// A node that already promises a number is handed back as it is, so conversions do not pile up.
// When a constant is added to a field, the constant stays bare and the field node, which reports a
// string, gets a QX_ToNumExpr and with it one more level of depth. The node must not be null.
QX_Node wrapToNumber(QX_Node node)
{
    if (node->IsNumber())
        return node;
    return std::make_unique<QX_ToNumExpr>(std::move(node));
}

QX_Node wrapToString(QX_Node node)
{
    if (node->IsString())
        return node;
    return std::make_unique<QX_ToStrExpr>(std::move(node));
}

// ---- leaves

const char* QX_StrExpr::Evaluate(QX_Value& out)
{
    out = QX_Value::fromText(text_);
    return nullptr;
}

void QX_StrExpr::Print(std::ostream& out, int level) const
{
    indent(out, level);
    out << "str(\"" << text_ << "\",1)\n";
}

const char* QX_NumExpr::Evaluate(QX_Value& out)
{
    out = QX_Value::fromNumber(value_);
    return nullptr;
}

void QX_NumExpr::Print(std::ostream& out, int level) const
{
    indent(out, level);
    out << "num(" << value_ << ")\n";
}

// Follows the current content of the variable: 1, the code of a numeric constant, while it holds a
// number, else 0, the code of a string constant. The answer can change after an assignment, so it
// must not be cached.
int32_t QX_VarExpr::KindCode() const
{
    return variable_->value && variable_->value->isNumber() ? 1 : 0;
}

const char* QX_VarExpr::Evaluate(QX_Value& out)
{
    out = *variable_->value;
    return nullptr;
}

void QX_VarExpr::Print(std::ostream& out, int level) const
{
    indent(out, level);
    out << "var('" << variable_->name << "')\n";
}

// Reduces the value to one of two forms, number or text. A value that is not a number, even one
// without content, is stored as text.
const char* QX_VarExpr::Assign(const QX_Value& value)
{
    if (value.isNumber())
        *variable_->value = QX_Value::fromNumber(value.number);
    else
        *variable_->value = QX_Value::fromText(valueToText(value));
    return nullptr;
}

// Built-in functions take texts only, so the filled slots are wrapped here once. Empty slots stay
// null and add nothing to the depth; a function without arguments keeps depth 1.
QX_FncExpr::QX_FncExpr(QX_FunctionDef* function, std::array<QX_Node, kMaxFunctionArguments> arguments)
    : function_(function), arguments_(std::move(arguments))
{
    for (auto& argument : arguments_) {
        if (argument) {
            argument = wrapToString(std::move(argument));
            depth_ = std::max(depth_, 1 + argument->depth());
        }
    }
}

// Evaluates the arguments first to last and calls the function only when all of them succeeded.
// The first argumentCount slots must be filled, as they are read without a null test.
const char* QX_FncExpr::Evaluate(QX_Value& out)
{
    std::string texts[kMaxFunctionArguments];
    // Keeps the loop and the span inside the fixed array, whatever count the definition gives.
    const int count = std::clamp(function_->argumentCount, 0, kMaxFunctionArguments);
    for (int i = 0; i < count; ++i) {
        if (const char* error = evaluateText(*arguments_[i], texts[i]))
            return error;
    }
    std::string result;
    // The function writes into a local, so out is set only after it has reported success.
    if (const char* error = function_->function(result, function_->userData, std::span<const std::string>(texts, count)))
        return error;
    out = QX_Value::fromText(std::move(result));
    return nullptr;
}

void QX_FncExpr::Print(std::ostream& out, int level) const
{
    indent(out, level);
    out << "fnc '" << function_->name << "' (\n";
    for (const auto& argument : arguments_)
        if (argument)
            argument->Print(out, level + 1);
    indent(out, level);
    out << ")\n";
}

const char* QX_FIdxExpr::Evaluate(QX_Value& out)
{
    return owner_->ReadFieldValue(out, index_);
}

void QX_FIdxExpr::Print(std::ostream& out, int level) const
{
    indent(out, level);
    out << "@(" << index_ << ")\n";
}

const char* QX_FIdxExpr::Assign(const QX_Value& value)
{
    return owner_->WriteField(index_, valueToText(value));
}

QX_FArrExpr::QX_FArrExpr(QueryExpr* owner, QX_Node index) : owner_(owner), index_(std::move(index))
{
    depth_ = 1 + index_->depth();
}

// Computes the index anew for each read or write, since the expression may depend on variables
// that have changed in between.
const char* QX_FArrExpr::fieldIndex(int32_t& index)
{
    long double number = 0;
    if (const char* error = evaluateNumber(*index_, number))
        return error;
    return checkFieldIndex(number, index);
}

const char* QX_FArrExpr::Evaluate(QX_Value& out)
{
    int32_t index = 0;
    if (const char* error = fieldIndex(index))
        return error;
    return owner_->ReadFieldValue(out, index);
}

void QX_FArrExpr::Print(std::ostream& out, int level) const
{
    indent(out, level);
    out << "field (\n";
    index_->Print(out, level + 1);
    indent(out, level);
    out << ")\n";
}

// Called by QX_AssExpr after the right side has run, so an index that uses a variable sees what
// the right side assigned to it.
const char* QX_FArrExpr::Assign(const QX_Value& value)
{
    int32_t index = 0;
    if (const char* error = fieldIndex(index))
        return error;
    return owner_->WriteField(index, valueToText(value));
}

// ---- families

QX_UnaryExpr::QX_UnaryExpr(QX_Node operand) : operand_(std::move(operand))
{
    depth_ = 1 + operand_->depth();
}

void QX_UnaryExpr::Print(std::ostream& out, int level) const
{
    indent(out, level);
    out << KindName() << "(\n";
    operand_->Print(out, level + 1);
    indent(out, level);
    out << ")\n";
}

QX_BinaryExpr::QX_BinaryExpr(QX_Node left, QX_Node right) : left_(std::move(left)), right_(std::move(right))
{
    // Uses depthOf because an operand may be null, as with a loop without a body; a missing
    // operand counts as 0.
    depth_ = 1 + std::max(depthOf(left_), depthOf(right_));
}

void QX_BinaryExpr::Print(std::ostream& out, int level) const
{
    indent(out, level);
    out << KindName() << "(\n";
    if (left_)
        left_->Print(out, level + 1);
    if (right_)
        right_->Print(out, level + 1);
    indent(out, level);
    out << ")\n";
}

QX_TernaryExpr::QX_TernaryExpr(QX_Node condition, QX_Node thenBranch, QX_Node elseBranch)
    : condition_(std::move(condition)), then_(std::move(thenBranch)), else_(std::move(elseBranch))
{
    // Counts the deepest of the three parts although one evaluation enters just one branch,
    // because the choice is not known yet.
    depth_ = 1 + std::max({depthOf(condition_), depthOf(then_), depthOf(else_)});
}

void QX_TernaryExpr::Print(std::ostream& out, int level) const
{
    indent(out, level);
    out << KindName() << "(\n";
    condition_->Print(out, level + 1);
    if (then_)
        then_->Print(out, level + 1);
    if (else_)
        else_->Print(out, level + 1);
    indent(out, level);
    out << ")\n";
}

const char* QX_TernaryExpr::evaluateCondition(bool& truth)
{
    return evaluateTruth(*condition_, truth);
}

// ---- math

QX_Opn1Expr::QX_Opn1Expr(const char* name, QX_MathFunction1 function, QX_Node operand)
    : QX_UnaryExpr(wrapToNumber(std::move(operand))), name_(name), function_(function)
{
}

const char* QX_Opn1Expr::Evaluate(QX_Value& out)
{
    long double x = 0;
    if (const char* error = evaluateNumber(*operand_, x))
        return error;
    // errno is the only sign of a failed math function, and a successful one need not reset it. It
    // is cleared first so that an older error is not taken for this one, and read at once before
    // another call can change it.
    errno = 0;
    const long double result = function_(x);
    const int code = errno;
    errno = 0;
    // The result goes along with the code, since ERANGE by itself can stand for an overflow or an
    // underflow.
    if (code)
        return QX_FloatErrorText(code, result);
    out = QX_Value::fromNumber(result);
    return nullptr;
}

QX_Opn2Expr::QX_Opn2Expr(const char* name, QX_MathFunction2 function, QX_Node left, QX_Node right)
    : QX_BinaryExpr(wrapToNumber(std::move(left)), wrapToNumber(std::move(right))), name_(name), function_(function)
{
}

// Both operands are evaluated before errno is cleared, as they may contain math calls of their
// own.
const char* QX_Opn2Expr::Evaluate(QX_Value& out)
{
    long double x = 0;
    long double y = 0;
    if (const char* error = evaluateNumber(*left_, x))
        return error;
    if (const char* error = evaluateNumber(*right_, y))
        return error;
    errno = 0;
    const long double result = function_(x, y);
    const int code = errno;
    errno = 0;
    if (code)
        return QX_FloatErrorText(code, result);
    out = QX_Value::fromNumber(result);
    return nullptr;
}

// ---- statements

QX_SeqExpr::QX_SeqExpr(QX_Node left, QX_Node right) : QX_BinaryExpr(std::move(left), std::move(right))
{
    // The chain of earlier statements is walked in a loop, so only the
    // statements themselves count towards the depth.
    const int leftDepth = left_->KindCode() == 8 ? left_->depth() : 1 + left_->depth();
    // Three statements of depth 1 show the effect: the first pair gets max(1 + 1, 1 + 1) = 2, and
    // the link that adds the third gets max(2, 1 + 1) = 2. The depth stays 2 however many follow.
    depth_ = std::max(leftDepth, 1 + right_->depth());
}

QX_SeqExpr::~QX_SeqExpr()
{
    // Long scripts make long chains; taking them apart in a loop keeps the
    // stack flat.
    QX_Node chain = std::move(left_);
    // Each link gives up its left part before it is destroyed, so its own destructor finds nothing
    // left to walk. The cast relies on code 8 belonging to QX_SeqExpr alone.
    while (chain && chain->KindCode() == 8) {
        QX_Node next = std::move(static_cast<QX_SeqExpr*>(chain.get())->left_);
        chain = std::move(next);
    }
}

// For a; b; c the tree is ((a; b); c). The walk down the left side collects c, b, a, and the
// reverse iteration then runs a, b, c.
const char* QX_SeqExpr::Evaluate(QX_Value& out)
{
    std::vector<QX_Expression*> statements;
    QX_Expression* node = this;
    while (node->KindCode() == 8) {
        auto* seq = static_cast<QX_SeqExpr*>(node);
        statements.push_back(seq->right_.get());
        node = seq->left_.get();
    }
    statements.push_back(node);
    for (auto it = statements.rbegin(); it != statements.rend(); ++it) {
        QX_Value value;
        if (const char* error = (*it)->Evaluate(value)) {
            out = QX_Value();
            return error;
        }
        // Only the last statement gives the sequence its value; earlier results are dropped, and
        // their effects remain.
        if (it + 1 == statements.rend())
            out = std::move(value);
    }
    return nullptr;
}

// Only the chosen branch runs, so assignments in the other one do not happen. Without a branch to
// run, the result stays without a value and is still a success.
const char* QX_TernaryExpr::Evaluate(QX_Value& out)
{
    out = QX_Value();
    bool truth = false;
    if (const char* error = evaluateCondition(truth))
        return error;
    QX_Expression* branch = truth ? then_.get() : else_.get();
    return branch ? branch->Evaluate(out) : nullptr;
}

// left_ is the condition, right_ the body, which may be null. The poll comes before each test, so
// even a loop without a body can be stopped. The loop itself yields no value.
const char* QX_WhileExpr::Evaluate(QX_Value& out)
{
    out = QX_Value();
    for (;;) {
        if (const char* error = pollCancel())
            return error;
        bool truth = false;
        if (const char* error = evaluateTruth(*left_, truth))
            return error;
        if (!truth)
            return nullptr;
        if (right_) {
            QX_Value ignored;
            if (const char* error = right_->Evaluate(ignored))
                return error;
        }
    }
}

// Here the operands are the other way round: left_ is the body, right_ the condition that ends the
// loop when true. The body therefore runs before the first test.
const char* QX_RepeatExpr::Evaluate(QX_Value& out)
{
    out = QX_Value();
    for (;;) {
        if (const char* error = pollCancel())
            return error;
        if (left_) {
            QX_Value ignored;
            if (const char* error = left_->Evaluate(ignored))
                return error;
        }
        bool truth = false;
        if (const char* error = evaluateTruth(*right_, truth))
            return error;
        if (truth)
            return nullptr;
    }
}

// The right side is evaluated before the target is touched; if it fails, nothing is written.
const char* QX_AssExpr::Evaluate(QX_Value& out)
{
    out = QX_Value();
    QX_Value value;
    if (const char* error = right_->Evaluate(value))
        return error;
    if (const char* error = left_->Assign(value))
        return error;
    // Yields the value as computed, not as stored: a number assigned to a field is written as
    // text, but the assignment still yields the number.
    out = std::move(value);
    return nullptr;
}

// ---- operators

QX_TextPairExpr::QX_TextPairExpr(QX_Node left, QX_Node right)
    : QX_BinaryExpr(wrapToString(std::move(left)), wrapToString(std::move(right)))
{
}

const char* QX_TextPairExpr::evaluateTexts(std::string& left, std::string& right)
{
    if (const char* error = evaluateText(*left_, left))
        return error;
    return evaluateText(*right_, right);
}

const char* QX_AppExpr::Evaluate(QX_Value& out)
{
    out = QX_Value();
    std::string left;
    std::string right;
    if (const char* error = evaluateTexts(left, right))
        return error;
    // Tested before joining, so no oversized text is built. The limit is 4 << 20 = 4194304 bytes;
    // a sum of exactly that many still passes.
    if (left.size() + right.size() > kMaxTextLength)
        return kTextTooLong;
    left += right;
    out = QX_Value::fromText(std::move(left));
    return nullptr;
}

QX_ArithmeticExpr::QX_ArithmeticExpr(QX_Node left, QX_Node right)
    : QX_BinaryExpr(wrapToNumber(std::move(left)), wrapToNumber(std::move(right)))
{
}

// Shared frame of the four operators: both numbers are fetched, left first, and only compute
// differs.
const char* QX_ArithmeticExpr::Evaluate(QX_Value& out)
{
    out = QX_Value();
    long double left = 0;
    long double right = 0;
    if (const char* error = evaluateNumber(*left_, left))
        return error;
    if (const char* error = evaluateNumber(*right_, right))
        return error;
    long double result = 0;
    if (const char* error = compute(left, right, result))
        return error;
    out = QX_Value::fromNumber(result);
    return nullptr;
}

const char* QX_DivExpr::compute(long double l, long double r, long double& result) const
{
    if (r == 0)
        return kDivisionByZero;
    result = l / r;
    return nullptr;
}

QX_LogicChainExpr::QX_LogicChainExpr(QX_Node left, QX_Node right, int32_t kindCode)
    : QX_BinaryExpr(std::move(left), std::move(right)), kindCode_(kindCode)
{
    // A left operand of the same kind is a link of this chain and adds no level. A right operand
    // always adds one, so a and (b and c) gets deeper where a and b and c does not.
    const int leftDepth = left_->KindCode() == kindCode_ ? left_->depth() : 1 + left_->depth();
    depth_ = std::max(leftDepth, 1 + right_->depth());
}

QX_LogicChainExpr::~QX_LogicChainExpr()
{
    // Taken apart in a loop, as long chains are built.
    QX_Node chain = std::move(left_);
    while (chain && chain->KindCode() == kindCode_) {
        QX_Node next = std::move(static_cast<QX_LogicChainExpr*>(chain.get())->left_);
        chain = std::move(next);
    }
}

// For ((a and b) and c) the walk collects c, b, a and the reversal gives a, b, c. Only links of
// the same kind are opened: an "or" inside an "and" chain stays one operand.
std::vector<const QX_Expression*> QX_LogicChainExpr::Operands() const
{
    std::vector<const QX_Expression*> operands;
    const QX_Expression* node = this;
    while (node->KindCode() == kindCode_) {
        const auto* link = static_cast<const QX_LogicChainExpr*>(node);
        operands.push_back(link->right_.get());
        node = link->left_.get();
    }
    operands.push_back(node);
    std::reverse(operands.begin(), operands.end());
    return operands;
}

const char* QX_LogicChainExpr::Evaluate(QX_Value& out)
{
    out = QX_Value();
    // "and" stops at the first false operand, "or" at the first true one.
    const bool stopAt = kindCode_ != 19;
    // Starts at the value that lets evaluation go on: true for "and", false for "or". With
    // operands 1, 0, x an "and" turns false at the second one and never evaluates x.
    bool truth = !stopAt;
    const auto evaluate = [&](const QX_Expression* operand) -> const char* {
        return evaluateTruth(*const_cast<QX_Expression*>(operand), truth);
    };
    if (left_->KindCode() != kindCode_) {
        // Two operands: no list to build.
        if (const char* error = evaluate(left_.get()))
            return error;
        if (truth != stopAt) {
            if (const char* error = evaluate(right_.get()))
                return error;
        }
    } else {
        for (const QX_Expression* operand : Operands()) {
            if (const char* error = evaluate(operand))
                return error;
            if (truth == stopAt)
                break;
        }
    }
    out = QX_Value::fromNumber(truth ? 1 : 0);
    return nullptr;
}

const char* QX_NotExpr::Evaluate(QX_Value& out)
{
    out = QX_Value();
    bool truth = false;
    if (const char* error = evaluateTruth(*operand_, truth))
        return error;
    out = QX_Value::fromNumber(truth ? 0 : 1);
    return nullptr;
}

// Operands carry no conversion, because the way to compare depends on the values found at run
// time.
const char* QX_CompareExpr::Evaluate(QX_Value& out)
{
    out = QX_Value();
    QX_Value left;
    QX_Value right;
    if (const char* error = left_->Evaluate(left))
        return error;
    if (const char* error = right_->Evaluate(right))
        return error;
    int sign = 0;
    if (left.isNumber() || right.isNumber()) {
        // In a numeric comparison a side flagged noValue is not converted. Only "ne" (code 25)
        // then holds; the other five give 0, "eq" included.
        if (left.noValue || right.noValue) {
            out = QX_Value::fromNumber(KindCode() == 25 ? 1 : 0);
            return nullptr;
        }
        long double l = 0;
        long double r = 0;
        if (const char* error = valueToNumber(left, l))
            return error;
        if (const char* error = valueToNumber(right, r))
            return error;
        // Reduces the pair to a sign for holds(): 3 against 5 gives -1, so "lt" yields 1 and "ge"
        // yields 0.
        sign = l < r ? -1 : (l > r ? 1 : 0);
    } else {
        sign = zlv::compareText(left.text, right.text);
    }
    out = QX_Value::fromNumber(holds(sign) ? 1 : 0);
    return nullptr;
}

const char* QX_SearchExpr::Evaluate(QX_Value& out)
{
    out = QX_Value();
    std::string left;
    std::string right;
    if (const char* error = evaluateTexts(left, right))
        return error;
    // Looks for the right text inside the left one, byte by byte and case-sensitive. An empty
    // right text is found in every left text.
    out = QX_Value::fromNumber(left.find(right) != std::string::npos ? 1 : 0);
    return nullptr;
}

QX_UpcaseExpr::QX_UpcaseExpr(QX_Node operand) : QX_UnaryExpr(wrapToString(std::move(operand))) {}

const char* QX_UpcaseExpr::Evaluate(QX_Value& out)
{
    out = QX_Value();
    std::string text;
    if (const char* error = evaluateText(*operand_, text))
        return error;
    for (char& c : text)
        c = zlv::toUpper1252(c);
    out = QX_Value::fromText(std::move(text));
    return nullptr;
}

const char* QX_ToNumExpr::Evaluate(QX_Value& out)
{
    out = QX_Value();
    long double number = 0;
    if (const char* error = evaluateNumber(*operand_, number))
        return error;
    out = QX_Value::fromNumber(number);
    return nullptr;
}

const char* QX_ToStrExpr::Evaluate(QX_Value& out)
{
    out = QX_Value();
    std::string text;
    if (const char* error = evaluateText(*operand_, text))
        return error;
    out = QX_Value::fromText(std::move(text));
    return nullptr;
}

} // namespace korvax::query

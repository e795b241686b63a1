/*
 * Declares the node types that a query or calculation is made of, each owning its operands. A tree
 * is built bottom up: constructors take over finished operands, wrap them where a fixed type is
 * needed and record the depth. It is then run by calling Evaluate on the root, which calls down
 * into the operands. IsString and IsNumber tell a parent under construction what a node will
 * yield, and KindCode lets loops recognize links of a chain. Nodes keep plain pointers to
 * variables, functions and the QueryExpr, so these must outlive the tree.
 */
#pragma once
// Expression trees of the query language. The parser builds them; evaluation
// walks them, every node yielding a string, a number or no value, or stopping
// with an error text. Nodes that need a type wrap their operands in a
// conversion when they are built, so evaluation decides little at run time.

#include "korvax/query/errors.h"
#include "korvax/query/symbol_table.h"
#include "korvax/query/value.h"

#include <array>
#include <memory>
#include <vector>
#include <ostream>

namespace korvax::query {

// Named only, as the nodes here just hold pointers to it; the calls into it are in the source
// file.
class QueryExpr;

// Gives the nodes the error texts as inherited names, so they can return kDivisionByZero and the
// like without a prefix.
class QX_Utilities : public QX_ErrDefs {};

// Base of all nodes. A node is tied to its operands for life, and evaluation may be repeated on
// the same tree.
class QX_Expression : public QX_Utilities {
public:
    // Virtual because trees are deleted through QX_Node, a pointer to this base.
    virtual ~QX_Expression() = default;
    // A promise about the type of the value, given before evaluation. When IsString and IsNumber
    // are both false, the type is open until run time, as for a variable or a branch whose two
    // sides differ.
    virtual bool IsString() const { return false; }
    virtual bool IsNumber() const { return false; }
    virtual bool IsAssignable() const { return false; }
    // Chain walks cast a node by this code alone. A new node type must not reuse 8, 19 or 20, or
    // it would be cast to a class it is not.
    virtual int32_t KindCode() const = 0;
    virtual const char* KindName() const = 0;
    // On success out holds the value (kind None for no value); on an error
    // out is None.
    virtual const char* Evaluate(QX_Value& out) = 0;
    virtual void Print(std::ostream& out, int level) const = 0;
    // Refuses by default. A type that returns true from IsAssignable has to override this too, as
    // variables and both kinds of field access do.
    virtual const char* Assign(const QX_Value&) { return kIllegalAssignment; }

    // Longest path to a leaf, as evaluation recurses (statement sequences are
    // walked in a loop and do not add up).
    int depth() const { return depth_; }

protected:
    static void indent(std::ostream& out, int level);
    // 1 fits a leaf; a type with operands must set it in its constructor, or nesting below it goes
    // uncounted.
    int depth_ = 1;
};

using QX_Node = std::unique_ptr<QX_Expression>;

// Operand conversions put around operands at construction.
QX_Node wrapToNumber(QX_Node node);
// Counterpart for texts: a node that already reports a string is returned unchanged, any other
// gets a QX_ToStrExpr. It takes over the node, which must not be null.
QX_Node wrapToString(QX_Node node);

// A string constant; each evaluation hands out a copy, so the node keeps its text for the next
// run.
class QX_StrExpr : public QX_Expression {
public:
    explicit QX_StrExpr(std::string text) : text_(std::move(text)) {}
    bool IsString() const override { return true; }
    int32_t KindCode() const override { return 0; }
    const char* KindName() const override { return "str"; }
    const char* Evaluate(QX_Value& out) override;
    void Print(std::ostream& out, int level) const override;
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

class QX_NumExpr : public QX_Expression {
public:
    explicit QX_NumExpr(long double value) : value_(value) {}
    bool IsNumber() const override { return true; }
    int32_t KindCode() const override { return 1; }
    const char* KindName() const override { return "num"; }
    const char* Evaluate(QX_Value& out) override;
    void Print(std::ostream& out, int level) const override;
    long double value() const { return value_; }
    // Replaces the constant in a finished tree without building it anew; type and depth stay as
    // they were.
    void setValue(long double value) { value_ = value; }

private:
    long double value_;
};

// Reports neither string nor number, since an assignment can change the type of the variable
// between two evaluations. Nodes that need a fixed type therefore put a conversion around it.
class QX_VarExpr : public QX_Expression {
public:
    explicit QX_VarExpr(QX_VariableDef* variable) : variable_(variable) {}
    bool IsAssignable() const override { return true; }
    int32_t KindCode() const override;
    const char* KindName() const override { return "var"; }
    const char* Evaluate(QX_Value& out) override;
    void Print(std::ostream& out, int level) const override;
    const char* Assign(const QX_Value& value) override;

private:
    // Not owned. All nodes that name the same variable share this definition, which is how an
    // assignment becomes visible to later reads.
    QX_VariableDef* variable_;
};

// Call of a built-in function. Arguments go in as texts and the result is always a text, so
// arithmetic on it adds a conversion.
class QX_FncExpr : public QX_Expression {
public:
    QX_FncExpr(QX_FunctionDef* function, std::array<QX_Node, kMaxFunctionArguments> arguments);
    bool IsString() const override { return true; }
    int32_t KindCode() const override { return 3; }
    const char* KindName() const override { return "fnc"; }
    const char* Evaluate(QX_Value& out) override;
    void Print(std::ostream& out, int level) const override;
    const QX_FunctionDef& function() const { return *function_; }
    // Null for a slot the call left empty. The index is not checked and has to stay below
    // kMaxFunctionArguments.
    const QX_Expression* argument(int i) const { return arguments_[static_cast<size_t>(i)].get(); }

private:
    QX_FunctionDef* function_;
    std::array<QX_Node, kMaxFunctionArguments> arguments_;
};

// Access to a field whose index was fixed when the node was built. The value reads as a string,
// and values written to it are turned into text first.
class QX_FIdxExpr : public QX_Expression {
public:
    QX_FIdxExpr(QueryExpr* owner, int32_t index) : owner_(owner), index_(index) {}
    bool IsString() const override { return true; }
    bool IsAssignable() const override { return true; }
    int32_t KindCode() const override { return 6; }
    const char* KindName() const override { return "@"; }
    const char* Evaluate(QX_Value& out) override;
    void Print(std::ostream& out, int level) const override;
    const char* Assign(const QX_Value& value) override;
    int32_t index() const { return index_; }

private:
    QueryExpr* owner_;
    int32_t index_;
};

// Access to a field whose index is itself an expression. That makes it one level deeper than its
// index, and a bad index shows up only at evaluation.
class QX_FArrExpr : public QX_Expression {
public:
    QX_FArrExpr(QueryExpr* owner, QX_Node index);
    bool IsString() const override { return true; }
    bool IsAssignable() const override { return true; }
    int32_t KindCode() const override { return 7; }
    const char* KindName() const override { return "field"; }
    const char* Evaluate(QX_Value& out) override;
    void Print(std::ostream& out, int level) const override;
    const char* Assign(const QX_Value& value) override;

private:
    // Shared by reading and writing, so both apply the same range check.
    const char* fieldIndex(int32_t& index);
    QueryExpr* owner_;
    QX_Node index_;
};

// Families with one, two and three operands.
class QX_UnaryExpr : public QX_Expression {
public:
    // The operand must not be null, because its depth is read at once.
    explicit QX_UnaryExpr(QX_Node operand);
    void Print(std::ostream& out, int level) const override;
    const QX_Expression& operand() const { return *operand_; }

protected:
    QX_Node operand_;
};

class QX_BinaryExpr : public QX_Expression {
public:
    // Accepts null operands, which the loops use for a missing body. The other binary nodes need
    // both sides.
    QX_BinaryExpr(QX_Node left, QX_Node right);
    void Print(std::ostream& out, int level) const override;
    const QX_Expression* left() const { return left_.get(); }
    const QX_Expression* right() const { return right_.get(); }

protected:
    QX_Node left_;
    QX_Node right_;
};

// Holds a condition and two branches; the types derived from it differ only in what they report
// about themselves, not in how they evaluate.
class QX_TernaryExpr : public QX_Expression {
public:
    QX_TernaryExpr(QX_Node condition, QX_Node thenBranch, QX_Node elseBranch);
    void Print(std::ostream& out, int level) const override;
    // The value of the branch the condition chooses (none without that branch).
    const char* Evaluate(QX_Value& out) override;

protected:
    // The condition's truth, its value freed.
    const char* evaluateCondition(bool& truth);
    QX_Node condition_;
    QX_Node then_;
    QX_Node else_; // may be null
};

using QX_MathFunction1 = long double (*)(long double);
using QX_MathFunction2 = long double (*)(long double, long double);

// Covers all math functions with one argument: they share code 4, and only the name tells them
// apart. The operand is converted to a number at construction.
class QX_Opn1Expr : public QX_UnaryExpr {
public:
    QX_Opn1Expr(const char* name, QX_MathFunction1 function, QX_Node operand);
    bool IsNumber() const override { return true; }
    int32_t KindCode() const override { return 4; }
    const char* KindName() const override { return name_; }
    const char* Evaluate(QX_Value& out) override;

private:
    // Kept as a pointer, not copied, so the text must live as long as the node.
    const char* name_;
    QX_MathFunction1 function_;
};

// Counterpart for two arguments, with code 5; the left one is evaluated first.
class QX_Opn2Expr : public QX_BinaryExpr {
public:
    QX_Opn2Expr(const char* name, QX_MathFunction2 function, QX_Node left, QX_Node right);
    bool IsNumber() const override { return true; }
    int32_t KindCode() const override { return 5; }
    const char* KindName() const override { return name_; }
    const char* Evaluate(QX_Value& out) override;

private:
    const char* name_;
    QX_MathFunction2 function_;
};

class QX_SeqExpr : public QX_BinaryExpr {
public:
    QX_SeqExpr(QX_Node left, QX_Node right);
    ~QX_SeqExpr() override;
    // The value of a sequence is that of its last statement, which is the right operand, so the
    // type follows it as well.
    bool IsString() const override { return right_->IsString(); }
    bool IsNumber() const override { return right_->IsNumber(); }
    int32_t KindCode() const override { return 8; }
    const char* KindName() const override { return "seq"; }
    const char* Evaluate(QX_Value& out) override;
};

class QX_CondExpr : public QX_TernaryExpr {
public:
    using QX_TernaryExpr::QX_TernaryExpr;
    // A type is promised only when both branches exist and agree. With a number in one and a text
    // in the other, or with one missing, both queries answer false and the parent adds a
    // conversion.
    bool IsString() const override { return then_ && else_ && then_->IsString() && else_->IsString(); }
    bool IsNumber() const override { return then_ && else_ && then_->IsNumber() && else_->IsNumber(); }
    int32_t KindCode() const override { return 9; }
    const char* KindName() const override { return "cond"; }
};

// Reports no type, since a finished loop has no value. The left operand is the condition and must
// exist.
class QX_WhileExpr : public QX_BinaryExpr {
public:
    using QX_BinaryExpr::QX_BinaryExpr;
    int32_t KindCode() const override { return 10; }
    const char* KindName() const override { return "while"; }
    const char* Evaluate(QX_Value& out) override;
};

// The right operand is the ending condition and must exist; the left one, the body, may be null.
class QX_RepeatExpr : public QX_BinaryExpr {
public:
    using QX_BinaryExpr::QX_BinaryExpr;
    int32_t KindCode() const override { return 11; }
    const char* KindName() const override { return "repeat"; }
    const char* Evaluate(QX_Value& out) override;
};

// The left operand is the target and is never evaluated, only assigned to. The type is that of the
// right operand, as its value is passed on, which lets assignments be used inside larger
// expressions.
class QX_AssExpr : public QX_BinaryExpr {
public:
    using QX_BinaryExpr::QX_BinaryExpr;
    bool IsString() const override { return right_->IsString(); }
    bool IsNumber() const override { return right_->IsNumber(); }
    int32_t KindCode() const override { return 12; }
    const char* KindName() const override { return "ass"; }
    const char* Evaluate(QX_Value& out) override;
};

// Also typed only when both branches agree. Both must be present when the type is asked for, as
// they are read without a null test.
class QX_IfExpr : public QX_TernaryExpr {
public:
    using QX_TernaryExpr::QX_TernaryExpr;
    bool IsString() const override { return then_->IsString() && else_->IsString(); }
    bool IsNumber() const override { return then_->IsNumber() && else_->IsNumber(); }
    int32_t KindCode() const override { return 13; }
    const char* KindName() const override { return "if"; }
};

// "&", "search": two texts in (numbers are turned into texts).
class QX_TextPairExpr : public QX_BinaryExpr {
public:
    QX_TextPairExpr(QX_Node left, QX_Node right);

protected:
    // Both operands' texts, the left one first.
    const char* evaluateTexts(std::string& left, std::string& right);
};

class QX_AppExpr : public QX_TextPairExpr {
public:
    using QX_TextPairExpr::QX_TextPairExpr;
    bool IsString() const override { return true; }
    int32_t KindCode() const override { return 14; }
    const char* KindName() const override { return "&"; }
    const char* Evaluate(QX_Value& out) override;
};

// "*", "/", "+", "-": numbers in, a number out.
class QX_ArithmeticExpr : public QX_BinaryExpr {
public:
    // Wraps both operands, so compute can rely on getting two numbers.
    QX_ArithmeticExpr(QX_Node left, QX_Node right);
    bool IsNumber() const override { return true; }
    const char* Evaluate(QX_Value& out) override;

protected:
    // Gets converted operands and returns null or an error text. Of the four operators only
    // division refuses an input.
    virtual const char* compute(long double left, long double right, long double& result) const = 0;
};

class QX_MulExpr : public QX_ArithmeticExpr {
public:
    using QX_ArithmeticExpr::QX_ArithmeticExpr;
    int32_t KindCode() const override { return 15; }
    const char* KindName() const override { return "mul"; }

protected:
    const char* compute(long double l, long double r, long double& result) const override { result = l * r; return nullptr; }
};

class QX_DivExpr : public QX_ArithmeticExpr {
public:
    using QX_ArithmeticExpr::QX_ArithmeticExpr;
    int32_t KindCode() const override { return 16; }
    const char* KindName() const override { return "div"; }

protected:
    const char* compute(long double l, long double r, long double& result) const override;
};

class QX_AddExpr : public QX_ArithmeticExpr {
public:
    using QX_ArithmeticExpr::QX_ArithmeticExpr;
    int32_t KindCode() const override { return 17; }
    const char* KindName() const override { return "add"; }

protected:
    const char* compute(long double l, long double r, long double& result) const override { result = l + r; return nullptr; }
};

class QX_SubExpr : public QX_ArithmeticExpr {
public:
    using QX_ArithmeticExpr::QX_ArithmeticExpr;
    int32_t KindCode() const override { return 18; }
    const char* KindName() const override { return "sub"; }

protected:
    const char* compute(long double l, long double r, long double& result) const override { result = l - r; return nullptr; }
};

// "and" and "or". Hosts join thousands of terms into one flat chain (lists of
// ids or account numbers); the parser builds it leaning left, and the chain
// is walked in a loop, so only real nesting counts towards the depth limit.
class QX_LogicChainExpr : public QX_BinaryExpr {
public:
    // kindCode has to be 19 or 20. It is passed in because the constructor already compares it
    // with the code of the left operand to work out the depth.
    QX_LogicChainExpr(QX_Node left, QX_Node right, int32_t kindCode);
    ~QX_LogicChainExpr() override;
    bool IsNumber() const override { return true; }
    int32_t KindCode() const override { return kindCode_; }
    const char* Evaluate(QX_Value& out) override;
    // The chain's operands, first to last: the left spine of links of the
    // same kind is taken apart.
    std::vector<const QX_Expression*> Operands() const;

private:
    // Serves two ends: it marks the links that belong to one chain, and it chooses between the
    // rules of "and" (19) and "or".
    int32_t kindCode_;
};

class QX_AndExpr : public QX_LogicChainExpr {
public:
    QX_AndExpr(QX_Node left, QX_Node right) : QX_LogicChainExpr(std::move(left), std::move(right), 19) {}
    const char* KindName() const override { return "and"; }
};

class QX_OrExpr : public QX_LogicChainExpr {
public:
    QX_OrExpr(QX_Node left, QX_Node right) : QX_LogicChainExpr(std::move(left), std::move(right), 20) {}
    const char* KindName() const override { return "or"; }
};

// Takes its operand unwrapped, because the truth of a value is defined for each kind of it, and
// yields 1 or 0.
class QX_NotExpr : public QX_UnaryExpr {
public:
    using QX_UnaryExpr::QX_UnaryExpr;
    bool IsNumber() const override { return true; }
    int32_t KindCode() const override { return 21; }
    const char* KindName() const override { return "not"; }
    const char* Evaluate(QX_Value& out) override;
};

// The step all six comparisons share: numbers when either side is one, else
// the house collation of texts (case-sensitive).
class QX_CompareExpr : public QX_BinaryExpr {
public:
    using QX_BinaryExpr::QX_BinaryExpr;
    bool IsNumber() const override { return true; }
    const char* Evaluate(QX_Value& out) override;

protected:
    // Turns the sign of left against right into the answer; it is negative when left is smaller, 0
    // when equal. Only the sign counts, not the size.
    virtual bool holds(int sign) const = 0;
};

// Writes one comparison class per line below. The test is an expression over d, the parameter name
// of holds, so the two must keep the same name.
#define KORVAX_QX_COMPARE(Class, code, label, test)                                  \
    class Class : public QX_CompareExpr {                                             \
    public:                                                                           \
        using QX_CompareExpr::QX_CompareExpr;                                         \
        int32_t KindCode() const override { return code; }                            \
        const char* KindName() const override { return label; }                       \
                                                                                      \
    protected:                                                                        \
        bool holds(int d) const override { return test; }                             \
    };
// Codes 22 to 27 follow the order of these lines. QX_CompareExpr tests for 25 directly, so "ne"
// has to keep that code.
KORVAX_QX_COMPARE(QX_LtExpr, 22, "lt", d < 0)
KORVAX_QX_COMPARE(QX_LeExpr, 23, "le", d <= 0)
KORVAX_QX_COMPARE(QX_EqExpr, 24, "eq", d == 0)
KORVAX_QX_COMPARE(QX_NeExpr, 25, "ne", d != 0)
KORVAX_QX_COMPARE(QX_GeExpr, 26, "ge", d >= 0)
KORVAX_QX_COMPARE(QX_GtExpr, 27, "gt", d > 0)
#undef KORVAX_QX_COMPARE

class QX_SearchExpr : public QX_TextPairExpr {
public:
    using QX_TextPairExpr::QX_TextPairExpr;
    // Texts go in, but the answer is the number 1 or 0, so it can be used in conditions and sums
    // without conversion.
    bool IsNumber() const override { return true; }
    int32_t KindCode() const override { return 28; }
    const char* KindName() const override { return "search"; }
    const char* Evaluate(QX_Value& out) override;
};

class QX_UpcaseExpr : public QX_UnaryExpr {
public:
    // Converts the operand to text first, so a number can be given as well.
    explicit QX_UpcaseExpr(QX_Node operand);
    bool IsString() const override { return true; }
    int32_t KindCode() const override { return 29; }
    const char* KindName() const override { return "upcase"; }
    const char* Evaluate(QX_Value& out) override;
};

// Placed by wrapToNumber around operands of another or open type. Text that does not convert stops
// the evaluation with an error here, before the operator above computes anything.
class QX_ToNumExpr : public QX_UnaryExpr {
public:
    using QX_UnaryExpr::QX_UnaryExpr;
    bool IsNumber() const override { return true; }
    int32_t KindCode() const override { return 30; }
    const char* KindName() const override { return "tonum"; }
    const char* Evaluate(QX_Value& out) override;
};

// Placed by wrapToString. A value that is already a text passes through unchanged, so wrapping a
// variable that happens to hold one does no harm.
class QX_ToStrExpr : public QX_UnaryExpr {
public:
    using QX_UnaryExpr::QX_UnaryExpr;
    bool IsString() const override { return true; }
    int32_t KindCode() const override { return 31; }
    const char* KindName() const override { return "tostr"; }
    const char* Evaluate(QX_Value& out) override;
};

} // namespace korvax::query

#pragma once
// Symbol tables of the query language: keywords, field names, functions and
// variables, hashed into buckets, with every record, entry and name copy
// taken from the table's arena. One global table per library holds the
// keywords and global definitions; each QueryExpr has a local table that is
// searched first.

#include "korvax/query/mem_stack.h"
#include "korvax/query/value.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace korvax::query {

// A defined function: fills result (empty when it has none) from the
// argument texts and gives an error text or null.
using QX_BuiltinFunction = const char* (*)(std::string& result, void* userData,
                                           std::span<const std::string> arguments);

inline constexpr int16_t kSymbolField = 0x1000;
inline constexpr int16_t kSymbolFunction = 0x2000;
inline constexpr int16_t kSymbolVariable = 0x4000;
inline constexpr int kMaxFunctionArguments = 6;
inline constexpr int32_t kMaxDefinedFieldIndex = 4096;

struct QX_VariableDef {
    QX_VariableDef* next;
    const char* name;
    QX_Value* value; // owned, never null once defined
};

struct QX_FunctionDef {
    QX_FunctionDef* next;
    const char* name;
    QX_BuiltinFunction function;
    void* userData;
    int32_t argumentCount;
};

struct QX_FieldDef {
    QX_FieldDef* next;
    const char* name;
    int32_t fieldIndex;
};

struct QX_Symbol {
    QX_Symbol* next;
    uint32_t hash;
    int16_t kind; // a keyword's token code, or one of kSymbolField/Function/Variable
    uint32_t nameLength;
    const char* name;
    void* definition; // null for keywords
};

uint32_t QX_HashName(std::string_view name);

class QX_SymbolTable {
public:
    // bucketCount must be a power of two. The global table passes null as
    // global: it is its own outer table.
    QX_SymbolTable(int32_t bucketCount, uint32_t segmentSize, QX_SymbolTable* global);
    QX_SymbolTable(const QX_SymbolTable&) = delete;
    QX_SymbolTable& operator=(const QX_SymbolTable&) = delete;
    ~QX_SymbolTable();

    // This table, then the global one.
    QX_Symbol* find(std::string_view name) const;
    QX_Symbol* findHere(std::string_view name, uint32_t hash) const;

    // The value passes to the table only on success; on failure it stays with
    // the caller.
    const char* defineVariable(std::string_view name, bool global, std::unique_ptr<QX_Value>& value,
                               QX_VariableDef** variable = nullptr);
    const char* defineFunction(std::string_view name, bool global, QX_BuiltinFunction function,
                               void* userData, int32_t argumentCount);
    const char* defineField(std::string_view name, bool global, int32_t fieldIndex);

    // Keywords pass texts that live as long as the library; the pointer is kept.
    QX_Symbol* addSymbol(const char* name, int16_t kind, void* definition);

    int32_t functionCount() const { return functionCount_; }
    int32_t variableCount() const { return variableCount_; }
    int32_t fieldCount() const { return fieldCount_; }
    int32_t symbolCount() const { return symbolCount_; }
    const MemStack& arena() const { return arena_; }
    QX_VariableDef* variables() const { return variables_; }

private:
    QX_SymbolTable& target(bool global) { return global && global_ ? *global_ : *this; }
    const char* copyName(std::string_view name);
    QX_Symbol* addSymbolWithLength(const char* name, uint32_t length, int16_t kind, void* definition);

    QX_FunctionDef* functions_ = nullptr;
    QX_VariableDef* variables_ = nullptr;
    QX_FieldDef* fields_ = nullptr;
    std::unique_ptr<QX_Symbol*[]> buckets_;
    int32_t functionCount_ = 0;
    int32_t variableCount_ = 0;
    int32_t fieldCount_ = 0;
    int32_t symbolCount_ = 0;
    int32_t bucketCount_;
    MemStack arena_;
    QX_SymbolTable* global_;
};

// The library's global table (256 buckets), made at first use.
QX_SymbolTable& QX_GlobalSymbolTable();

} // namespace korvax::query

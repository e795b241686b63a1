/*
 * Maps names to definitions through hashed buckets with chained entries. Each define method picks
 * the local or global table, checks for an existing name, takes a record and a name copy from the
 * arena, adds the symbol, and only then links the record into its list and counts it. A failure on
 * the way therefore leaves lists and counts unchanged, though arena memory already taken stays in
 * use until the table goes. Variable values are the exception to arena storage: they live on the
 * heap and are deleted one by one.
 */
#include "korvax/query/symbol_table.h"

#include "korvax/query/errors.h"

#include <cstring>
#include <new>

namespace korvax::query {

// Arithmetic wraps at 32 bits. Characters are sign-extended explicitly, so bytes above 127 hash
// alike whether plain char is signed or not. For "ab": 97 * 21163 = 2052811, then (2052811 + 98) *
// 21163 wraps to 496040207, which is bucket 271 of 512 or 15 of 256.
uint32_t QX_HashName(std::string_view name)
{
    uint32_t hash = 0;
    for (char c : name)
        hash = (hash + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)))) * 21163u;
    return hash;
}

// The trailing parentheses zero the buckets, so every chain starts out empty.
QX_SymbolTable::QX_SymbolTable(int32_t bucketCount, uint32_t segmentSize, QX_SymbolTable* global)
    : buckets_(new QX_Symbol*[bucketCount]()), bucketCount_(bucketCount), arena_(segmentSize), global_(global)
{
}

QX_SymbolTable::~QX_SymbolTable()
{
    // The records holding these value pointers lie in the arena, so the walk must finish before
    // freeAll.
    for (QX_VariableDef* v = variables_; v; v = v->next)
        delete v->value;
    arena_.freeAll();
}

// Comparison is bytewise and case-sensitive. Hash and length are compared first, so memcmp runs
// only on likely matches and within both texts.
QX_Symbol* QX_SymbolTable::findHere(std::string_view name, uint32_t hash) const
{
    for (QX_Symbol* s = buckets_[hash & static_cast<uint32_t>(bucketCount_ - 1)]; s; s = s->next) {
        if (s->hash == hash && s->nameLength == name.size() && std::memcmp(s->name, name.data(), name.size()) == 0)
            return s;
    }
    return nullptr;
}

QX_Symbol* QX_SymbolTable::find(std::string_view name) const
{
    // The hash does not depend on the bucket count, so one computation serves both tables.
    const uint32_t hash = QX_HashName(name);
    if (QX_Symbol* s = findHere(name, hash))
        return s;
    return global_ ? global_->findHere(name, hash) : nullptr;
}

const char* QX_SymbolTable::copyName(std::string_view name)
{
    // Keeps the 32-bit size below from wrapping round to a tiny allocation.
    if (name.size() >= UINT32_MAX - 8)
        return nullptr;
    // Terminator included, the size is rounded up to a multiple of four: 3 characters take 4
    // bytes, 4 characters take 8.
    const uint32_t bytes = (static_cast<uint32_t>(name.size()) + 1 + 3) & ~uint32_t{3};
    auto* copy = static_cast<char*>(arena_.allocate(bytes));
    if (!copy)
        return nullptr;
    std::memcpy(copy, name.data(), name.size());
    copy[name.size()] = 0;
    return copy;
}

QX_Symbol* QX_SymbolTable::addSymbolWithLength(const char* name, uint32_t length, int16_t kind, void* definition)
{
    const std::string_view text(name, length);
    const uint32_t hash = QX_HashName(text);
    // A name already present keeps its kind and definition; the new ones are ignored.
    if (QX_Symbol* existing = findHere(text, hash))
        return existing;
    void* memory = arena_.allocate(sizeof(QX_Symbol));
    if (!memory)
        return nullptr;
    QX_Symbol*& head = buckets_[hash & static_cast<uint32_t>(bucketCount_ - 1)];
    auto* symbol = new (memory) QX_Symbol{head, hash, kind, length, name, definition};
    head = symbol;
    ++symbolCount_;
    return symbol;
}

QX_Symbol* QX_SymbolTable::addSymbol(const char* name, int16_t kind, void* definition)
{
    return addSymbolWithLength(name, static_cast<uint32_t>(std::strlen(name)), kind, definition);
}

const char* QX_SymbolTable::defineVariable(std::string_view name, bool global, std::unique_ptr<QX_Value>& value,
                                           QX_VariableDef** variable)
{
    QX_SymbolTable& table = target(global);
    if (!value)
        return QX_ErrDefs::kOutOfMemory;
    // Only the target table is searched, so a local variable can carry a name that the global
    // table also has.
    if (QX_Symbol* s = table.findHere(name, QX_HashName(name))) {
        if (s->kind != kSymbolVariable)
            return QX_ErrDefs::kVariableNameExpected;
        auto* def = static_cast<QX_VariableDef*>(s->definition);
        // The record itself stays in place, so pointers to the QX_VariableDef remain valid while
        // pointers to its old value do not.
        delete def->value;
        def->value = value.release();
        if (variable)
            *variable = def;
        return nullptr;
    }
    void* memory = table.arena_.allocate(sizeof(QX_VariableDef));
    const char* copy = memory ? table.copyName(name) : nullptr;
    if (!copy)
        return QX_ErrDefs::kOutOfMemory;
    auto* def = new (memory) QX_VariableDef{table.variables_, copy, nullptr};
    if (!table.addSymbolWithLength(copy, static_cast<uint32_t>(name.size()), kSymbolVariable, def))
        return QX_ErrDefs::kOutOfMemory;
    // Ownership moves only after the last step that can fail, which leaves the value with the
    // caller on every error.
    def->value = value.release();
    table.variables_ = def;
    ++table.variableCount_;
    if (variable)
        *variable = def;
    return nullptr;
}

const char* QX_SymbolTable::defineFunction(std::string_view name, bool global, QX_BuiltinFunction function,
                                           void* userData, int32_t argumentCount)
{
    QX_SymbolTable& table = target(global);
    // Unlike variables, a function cannot be redefined, and a local one cannot take a name found
    // in the global table. A global definition does not look into local tables.
    if (table.find(name))
        return QX_ErrDefs::kAlreadyDefined;
    // A call node holds at most six arguments.
    if (argumentCount < 0 || argumentCount > kMaxFunctionArguments || !function)
        return QX_ErrDefs::kParamListCloseExpected;
    void* memory = table.arena_.allocate(sizeof(QX_FunctionDef));
    const char* copy = memory ? table.copyName(name) : nullptr;
    if (!copy)
        return QX_ErrDefs::kOutOfMemory;
    auto* def = new (memory) QX_FunctionDef{table.functions_, copy, function, userData, argumentCount};
    if (!table.addSymbolWithLength(copy, static_cast<uint32_t>(name.size()), kSymbolFunction, def))
        return QX_ErrDefs::kOutOfMemory;
    table.functions_ = def;
    ++table.functionCount_;
    return nullptr;
}

const char* QX_SymbolTable::defineField(std::string_view name, bool global, int32_t fieldIndex)
{
    QX_SymbolTable& table = target(global);
    if (table.find(name))
        return QX_ErrDefs::kAlreadyDefined;
    // The unsigned comparison also refuses negative indexes: -1 becomes 4294967295. Indexes 0 to
    // 4096 pass.
    if (static_cast<uint32_t>(fieldIndex) > static_cast<uint32_t>(kMaxDefinedFieldIndex))
        return QX_ErrDefs::kBadFieldIndex;
    void* memory = table.arena_.allocate(sizeof(QX_FieldDef));
    const char* copy = memory ? table.copyName(name) : nullptr;
    if (!copy)
        return QX_ErrDefs::kOutOfMemory;
    auto* def = new (memory) QX_FieldDef{table.fields_, copy, fieldIndex};
    if (!table.addSymbolWithLength(copy, static_cast<uint32_t>(name.size()), kSymbolField, def))
        return QX_ErrDefs::kOutOfMemory;
    table.fields_ = def;
    ++table.fieldCount_;
    return nullptr;
}

QX_SymbolTable& QX_GlobalSymbolTable()
{
    // Built during the first QueryExpr constructor at the latest, so a static QueryExpr is
    // destroyed before the table it points to.
    static QX_SymbolTable table(256, 1024, nullptr);
    return table;
}

} // namespace korvax::query

/*
 * Stores nested filter data in a stream, restores it, and finds or replaces filters by name.
 * Writing runs from the list to its filters to their conditions, with a count before each group of
 * elements. Reading must follow the same order, since nothing in the stream names a field. Each
 * Write first sets its version to the newest form, so data loaded from an older form is saved in
 * the current one.
 */
#include "korvax/settings/filter_list.h"

#include "korvax/base/stored_forms.h"
#include "platform/text.h"

namespace korvax {

namespace {

// The fewest bytes a stored filter and condition take.
constexpr int64_t kMinimumFilter = 1 + 4 + 4;
// Version, two int16 values, the three flag bytes found in every version and four empty strings: 1
// + 2 + 2 + 3 + 16 = 24. The starts-with and wildcard bytes are left out because a version 1
// condition lacks them.
constexpr int64_t kMinimumCondition = 1 + 2 + 2 + 3 + 4 * 4;

} // namespace

void TDBFilterParts::Write(TBaseFile& stream)
{
    version = 3;
    WriteValue(stream, version);
    WriteValue(stream, connective);
    WriteValue(stream, op);
    WriteValue(stream, exact);
    WriteValue(stream, caseSensitive);
    WriteValue(stream, reserved);
    WriteValue(stream, startsWith);
    WriteValue(stream, wildcard);
    WriteString(openingText, stream);
    WriteString(closingText, stream);
    WriteString(fieldName, stream);
    WriteString(value, stream);
}

void TDBFilterParts::Read(TBaseFile& stream)
{
    version = ReadValue<uint8_t>(stream);
    connective = ReadValue<int16_t>(stream);
    op = ReadValue<int16_t>(stream);
    exact = ReadValue<uint8_t>(stream);
    caseSensitive = ReadValue<uint8_t>(stream);
    reserved = ReadValue<uint8_t>(stream);
    // A byte the stored version lacks must not be read, or the strings after it would start one
    // byte late. Version 2, for example, has starts-with but no wildcard, which becomes 0.
    startsWith = version > 1 ? ReadValue<uint8_t>(stream) : 0;
    wildcard = version > 2 ? ReadValue<uint8_t>(stream) : 0;
    ReadString(openingText, stream);
    ReadString(closingText, stream);
    ReadString(fieldName, stream);
    ReadString(value, stream);
}

void TDBFilterPartsItem::Write(TBaseFile& stream)
{
    version = 1;
    WriteValue(stream, version);
    WriteString(name, stream);
    WriteValue(stream, static_cast<int32_t>(conditions.size()));
    for (TDBFilterParts& condition : conditions)
        condition.Write(stream);
}

void TDBFilterPartsItem::Read(TBaseFile& stream)
{
    version = ReadValue<uint8_t>(stream);
    ReadString(name, stream);
    const int32_t count = ReadCount(stream, kMinimumCondition);
    conditions.clear();
    conditions.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        TDBFilterParts condition;
        condition.Read(stream);
        conditions.push_back(std::move(condition));
    }
}

// The list keeps ownership. Each filter has its own heap object, so the pointer survives growth of
// the vector but not a Read, which drops the filters.
TDBFilterPartsItem* TDBFilterList::Find(const std::string& name) const
{
    for (const auto& filter : filters)
        if (zlv::equalsNoCase(filter->name, name))
            return filter.get();
    return nullptr;
}

void TDBFilterList::SetSingleCondition(const std::string& name, const TDBFilterParts& condition)
{
    TDBFilterPartsItem* filter = Find(name);
    if (!filter) {
        filters.push_back(std::make_unique<TDBFilterPartsItem>());
        filter = filters.back().get();
        filter->name = name;
    }
    filter->conditions.assign(1, condition);
}

void TDBFilterList::Write(TBaseFile& stream)
{
    version = 1;
    WriteValue(stream, version);
    WriteString(defaultName, stream);
    WriteValue(stream, static_cast<int32_t>(filters.size()));
    for (auto& filter : filters)
        filter->Write(stream);
}

void TDBFilterList::Read(TBaseFile& stream)
{
    filters.clear();
    version = ReadValue<uint8_t>(stream);
    ReadString(defaultName, stream);
    const int32_t count = ReadCount(stream, kMinimumFilter);
    for (int32_t i = 0; i < count; ++i) {
        // The filter joins the list only when fully read; if an exception cuts the read short, the
        // partial filter is destroyed.
        auto filter = std::make_unique<TDBFilterPartsItem>();
        filter->Read(stream);
        filters.push_back(std::move(filter));
    }
}

} // namespace korvax

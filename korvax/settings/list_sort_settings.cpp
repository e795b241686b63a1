/*
 * Keeps views and sorts in one vector, edits them by name or number, and converts them to and from
 * nested stream records. Two ways of counting meet here: a position in the whole vector, and the
 * number n among the settings of the selected kind, which the list operations take. VectorIndex
 * turns the second into the first. Add and Copy both end in AppendUnique, which keeps them from
 * adding an empty name or one already used within the kind. Load replaces one kind, while
 * ReadBlock and WriteBlock handle both.
 */
#include "korvax/settings/list_sort_settings.h"

#include <memory>

#include "korvax/base/stored_forms.h"
#include "platform/text.h"

namespace korvax {

namespace {

// The fewest bytes a stored setting and a column take.
constexpr int64_t kMinimumSetting = 4 + 4 + 4 + 1 + 4 + 1 + 1 + 4 + 4 + 4;
// Magic, version, reserved, the four single bytes together, width, two empty strings and the
// closing int32: eight times 4, so 32.
constexpr int64_t kMinimumColumn = 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4;

// Shared by all managers of the process; while it is null, CreatePage offers no page.
ListSortPageMaker g_pageMaker = nullptr;

} // namespace

// Null gives an empty name, and so does a text made of blanks alone. Only the space character is
// cut, so a tab at the end stays, along with any blanks before it.
std::string WithoutTrailingBlanks(const char* text)
{
    std::string name = text ? text : "";
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

void SetListSortPageMaker(ListSortPageMaker maker) { g_pageMaker = maker; }

// --- One column ------------------------------------------------------------------

void TListSortAndDisplayFieldInfo::Write(TBaseFile& stream)
{
    version = 2;
    WriteValue(stream, kListAndSortRecordMagic);
    WriteValue(stream, version);
    WriteValue(stream, reserved);
    WriteValue(stream, alignment);
    WriteValue(stream, ascending);
    WriteValue(stream, stringSort);
    WriteValue(stream, readOnly);
    WriteValue(stream, width);
    WriteString(fieldName, stream);
    WriteString(caption, stream);
    WriteValue(stream, int32_t{0});
}

bool TListSortAndDisplayFieldInfo::Read(TBaseFile& stream)
{
    if (ReadValue<int32_t>(stream) != kListAndSortRecordMagic)
        return false;
    version = ReadValue<int32_t>(stream);
    reserved = ReadValue<int32_t>(stream);
    alignment = ReadValue<uint8_t>(stream);
    ascending = ReadValue<uint8_t>(stream);
    stringSort = ReadValue<uint8_t>(stream);
    readOnly = ReadValue<uint8_t>(stream);
    width = ReadValue<int32_t>(stream);
    ReadString(fieldName, stream);
    ReadString(caption, stream);
    // The closing int32 is read and its value ignored; left in the stream, it would be taken for
    // the magic of the next column.
    ReadValue<int32_t>(stream);
    // An index found for the previous field name may not fit the one just read, so it goes back to
    // unresolved.
    resolvedFieldIndex = -1;
    return true;
}

// --- One setting -----------------------------------------------------------------

void TListAndSortDisplayFieldInfoData::Write(TBaseFile& stream)
{
    // Every optional field is written below, so the version must be 4. With a lower number, Read
    // would skip some of them and take their bytes for later fields.
    version = 4;
    WriteValue(stream, kListAndSortRecordMagic);
    WriteValue(stream, version);
    WriteValue(stream, flags);
    WriteValue(stream, kind);
    WriteValue(stream, startEntryId);
    WriteValue(stream, categoriesFlag);
    WriteValue(stream, recursiveFlag);
    WriteValue(stream, ignoreCategoriesFlag);
    WriteString(name, stream);
    WriteString(description, stream);
    WriteValue(stream, notifyAfterSortFlag);
    WriteValue(stream, static_cast<int32_t>(columns.size()));
    for (TListSortAndDisplayFieldInfo& column : columns)
        column.Write(stream);
    WriteValue(stream, int32_t{0});
}

bool TListAndSortDisplayFieldInfoData::Read(TBaseFile& stream)
{
    columns.clear();
    if (ReadValue<int32_t>(stream) != kListAndSortRecordMagic)
        return false;
    version = ReadValue<int32_t>(stream);
    flags = ReadValue<int32_t>(stream);
    kind = ReadValue<uint8_t>(stream);
    startEntryId = ReadValue<int32_t>(stream);
    categoriesFlag = ReadValue<uint8_t>(stream);
    recursiveFlag = ReadValue<uint8_t>(stream);
    // Fields an older version lacks keep what the object already held, which is why ReadBlock
    // reads each record into a fresh setting with defaults. A version 2 record has the
    // ignore-categories byte, but neither a description nor the notify byte.
    if (version > 1)
        ignoreCategoriesFlag = ReadValue<uint8_t>(stream);
    ReadString(name, stream);
    if (version > 2)
        ReadString(description, stream);
    if (version > 3)
        notifyAfterSortFlag = ReadValue<uint8_t>(stream);
    const int32_t count = ReadCount(stream, kMinimumColumn);
    columns.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        TListSortAndDisplayFieldInfo column;
        if (!column.Read(stream))
            return false;
        columns.push_back(std::move(column));
    }
    ReadValue<int32_t>(stream);
    return true;
}

// --- The manager -----------------------------------------------------------------

int32_t TListAndSortDisplayFieldInfoMananger::Find(const char* name, uint8_t kind) const
{
    const char* wanted = name ? name : "";
    // The result is a position in the whole vector, not a number for Nth or GetName. The kind must
    // match too, so a view and a sort can share a name without hiding each other.
    for (size_t i = 0; i < settings.size(); ++i)
        if (settings[i].kind == kind && zlv::equalsNoCase(settings[i].name, wanted))
            return static_cast<int32_t>(i);
    return -1;
}

int32_t TListAndSortDisplayFieldInfoMananger::CountByKind(uint8_t kind) const
{
    int32_t count = 0;
    for (const auto& setting : settings)
        count += setting.kind == kind ? 1 : 0;
    return count;
}

int32_t TListAndSortDisplayFieldInfoMananger::VectorIndex(int32_t n, uint8_t kind) const
{
    if (n < 0)
        return -1;
    // The count in n drops only at settings of the wanted kind, because && skips the decrement for
    // the others. With view, sort, view, sort and n = 1 for sorts, position 1 lowers n to 0 and
    // position 3 is returned. An n past the last match gives -1.
    for (size_t i = 0; i < settings.size(); ++i)
        if (settings[i].kind == kind && n-- == 0)
            return static_cast<int32_t>(i);
    return -1;
}

// The pointer leads into the vector, so adding, deleting or loading settings can invalidate it;
// fetch it again after such a change.
TListAndSortDisplayFieldInfoData* TListAndSortDisplayFieldInfoMananger::Setting(const char* name, uint8_t kind)
{
    const int32_t at = Find(name, kind);
    return at < 0 ? nullptr : &settings[static_cast<size_t>(at)];
}

bool TListAndSortDisplayFieldInfoMananger::ReadBlock(TBaseFile& stream)
{
    settings.clear();
    const int32_t magic = ReadValue<int32_t>(stream);
    // The older form carries neither version nor default name, so both members keep their values.
    // Its opening magic equals that of a record but belongs to the block: the count comes next,
    // and the first record then brings its own magic.
    if (magic == kListAndSortBlockMagic) {
        version = ReadValue<int32_t>(stream);
        ReadString(defaultName, stream);
    } else if (magic != kListAndSortRecordMagic) {
        return false;
    }
    const int32_t count = ReadCount(stream, kMinimumSetting);
    for (int32_t i = 0; i < count; ++i) {
        TListAndSortDisplayFieldInfoData setting;
        if (!setting.Read(stream))
            return false;
        settings.push_back(std::move(setting));
    }
    return true;
}

void TListAndSortDisplayFieldInfoMananger::WriteBlock(TBaseFile& stream)
{
    version = 1;
    WriteValue(stream, kListAndSortBlockMagic);
    WriteValue(stream, version);
    WriteString(defaultName, stream);
    WriteValue(stream, static_cast<int32_t>(settings.size()));
    for (auto& setting : settings)
        setting.Write(stream);
}

void TListAndSortDisplayFieldInfoMananger::CopyFrom(const TListAndSortDisplayFieldInfoMananger& other)
{
    if (this == &other)
        return;
    version = other.version;
    defaultName = other.defaultName;
    settings = other.settings;
}

TListAndSortDisplayFieldInfoData* TListAndSortDisplayFieldInfoMananger::Nth(int32_t n)
{
    const int32_t at = VectorIndex(n, SelectedKind());
    return at < 0 ? nullptr : &settings[static_cast<size_t>(at)];
}

const TListAndSortDisplayFieldInfoData* TListAndSortDisplayFieldInfoMananger::Nth(int32_t n) const
{
    const int32_t at = VectorIndex(n, SelectedKind());
    return at < 0 ? nullptr : &settings[static_cast<size_t>(at)];
}

int32_t TListAndSortDisplayFieldInfoMananger::Count() const { return CountByKind(SelectedKind()); }

// The text belongs to the setting and lasts only until that name or the list changes. Null means n
// is outside 0 to Count() - 1, whereas a setting without a name gives an empty string.
const char* TListAndSortDisplayFieldInfoMananger::GetName(int32_t n) const
{
    const auto* setting = Nth(n);
    return setting ? setting->name.c_str() : nullptr;
}

bool TListAndSortDisplayFieldInfoMananger::SetName(int32_t n, const char* text)
{
    auto* setting = Nth(n);
    if (!setting)
        return false;
    setting->name = text ? text : "";
    return true;
}

const char* TListAndSortDisplayFieldInfoMananger::GetDescription(int32_t n) const
{
    const auto* setting = Nth(n);
    return setting ? setting->description.c_str() : nullptr;
}

bool TListAndSortDisplayFieldInfoMananger::SetDescription(int32_t n, const char* text)
{
    auto* setting = Nth(n);
    if (!setting)
        return false;
    setting->description = text ? text : "";
    return true;
}

bool TListAndSortDisplayFieldInfoMananger::Load(TBaseFile& stream)
{
    TListAndSortDisplayFieldInfoMananger read;
    if (!read.ReadBlock(stream))
        return false;
    const uint8_t kind = SelectedKind();
    std::vector<TListAndSortDisplayFieldInfoData> merged;
    // The members are first touched here, after the whole block was read, so a refusal or an
    // exception leaves them intact. The other kind moves to the front and the loaded settings
    // follow. With views A and B, sort S and views selected, a file holding view C and sort T
    // gives S, C.
    for (auto& setting : settings)
        if (setting.kind != kind)
            merged.push_back(std::move(setting));
    for (auto& setting : read.settings)
        if (setting.kind == kind)
            merged.push_back(std::move(setting));
    settings = std::move(merged);
    return true;
}

bool TListAndSortDisplayFieldInfoMananger::Save(TBaseFile& stream)
{
    WriteBlock(stream);
    return true;
}

int32_t TListAndSortDisplayFieldInfoMananger::AppendUnique(TListAndSortDisplayFieldInfoData setting)
{
    // The name is copied because the setting may be moved away before the final search needs it.
    // If the name is already taken, the existing setting stays as it is and its number is
    // returned, so only a change in Count shows that something was added.
    const std::string name = setting.name;
    if (!name.empty() && Find(name.c_str(), SelectedKind()) < 0) {
        setting.kind = SelectedKind();
        settings.push_back(std::move(setting));
    }
    return FindByName(name.c_str());
}

int32_t TListAndSortDisplayFieldInfoMananger::Add(const char* name)
{
    TListAndSortDisplayFieldInfoData setting;
    setting.name = WithoutTrailingBlanks(name);
    return AppendUnique(std::move(setting));
}

int32_t TListAndSortDisplayFieldInfoMananger::Copy(int32_t n, const char* newName)
{
    const auto* source = Nth(n);
    if (!source)
        return -1;
    // A separate copy is needed: AppendUnique moves from what it gets, and the source must stay
    // whole in the list. With a null newName the copy keeps the source's name, which is then
    // already taken or empty, so nothing is appended.
    TListAndSortDisplayFieldInfoData copy = *source;
    if (newName)
        copy.name = WithoutTrailingBlanks(newName);
    return AppendUnique(std::move(copy));
}

bool TListAndSortDisplayFieldInfoMananger::Delete(int32_t n)
{
    const int32_t at = VectorIndex(n, SelectedKind());
    if (at < 0)
        return false;
    // Later settings move down one place, so numbers of the same kind above n drop by one and
    // pointers to those settings no longer fit.
    settings.erase(settings.begin() + at);
    return true;
}

TPropertyPage* TListAndSortDisplayFieldInfoMananger::CreatePage(int32_t page, TExPropertySheet* parent,
                                                                TDBManager* database, const char* name)
{
    // There is a single page, number 0. The maker receives a reference to the stored setting
    // rather than a copy, so the setting must stay in place for as long as the page uses it.
    TListAndSortDisplayFieldInfoData* setting = Setting(name, SelectedKind());
    if (page != 0 || !setting || !g_pageMaker)
        return nullptr;
    return g_pageMaker(parent, database, *setting);
}

const char* TListAndSortDisplayFieldInfoMananger::GetFileFilter() const
{
    return SelectedKind() == kSettingKindView ? "Ansichts-Einstellung (*.view)|*.view|"
                                              : "Sortier-Einstellung (*.sort)|*.sort|";
}

} // namespace korvax

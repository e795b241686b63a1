#pragma once
// Named list views (kind 0: the columns of a host's list) and sort settings
// (kind 1: sort keys and the options of a sort run) of a database, both kept
// in one list. The manager is a TBaseConfigClass whose owner filter chooses
// the kind its list operations see: 0 views, anything else sorts.
//
// Block of the manager (database body, and the settings files behind the
// tag 0x040B664B):
//   int32 0x0427EEF3, int32 version (1), string default name, int32 count,
//   count setting records. The older form starts with int32 "YMRA"
//   (0x41524D59) followed at once by the count.
// Setting record (version 4):
//   int32 "YMRA", int32 version, int32 flags, byte kind, int32 start entry
//   id, byte categories flag, byte recursive flag, byte ignore-categories
//   (version > 1), string name, string description (version > 2), byte
//   notify-after-sort (version > 3), int32 column count, the column records,
//   int32 0.
// Column record (version 2):
//   int32 "YMRA", int32 version, int32 reserved, byte alignment, byte
//   ascending, byte string-sort, byte read-only, int32 width, string field
//   name, string caption, int32 0.

#include <cstdint>
#include <string>
#include <vector>

#include "korvax/settings/base_config_class.h"
#include "korvax/settings/hooks.h"

namespace korvax {

class TDBManager;

constexpr int32_t kListAndSortBlockMagic = 0x0427EEF3;
constexpr int32_t kListAndSortRecordMagic = 0x41524D59;   // "YMRA"
constexpr uint8_t kSettingKindView = 0;
constexpr uint8_t kSettingKindSort = 1;
constexpr uint8_t kAlignmentByType = 255;

// One column of a view or one key of a sort.
struct TListSortAndDisplayFieldInfo {
    int32_t version = 2;
    uint8_t alignment = kAlignmentByType;   // 0 left, 1 right, 2 centre
    uint8_t ascending = 1;
    uint8_t stringSort = 0;
    uint8_t readOnly = 0;
    int32_t width = 100;
    std::string fieldName;
    std::string caption;
    int32_t reserved = 0;
    int32_t resolvedFieldIndex = -1;        // not stored

    void Write(TBaseFile& stream);
    // False for a wrong magic; a short stream raises its exception.
    bool Read(TBaseFile& stream);
};

// One named setting.
struct TListAndSortDisplayFieldInfoData {
    std::vector<TListSortAndDisplayFieldInfo> columns;
    int32_t version = 4;
    std::string name;
    uint8_t kind = kSettingKindView;
    int32_t startEntryId = -2;
    uint8_t categoriesFlag = 0;
    uint8_t recursiveFlag = 1;
    int32_t flags = 0;
    uint8_t ignoreCategoriesFlag = 0;
    uint8_t notifyAfterSortFlag = 0;
    std::string description;

    void Write(TBaseFile& stream);
    // Empties the columns first; false for a wrong magic of the record or a
    // column.
    bool Read(TBaseFile& stream);
};

class TListAndSortDisplayFieldInfoMananger final : public TBaseConfigClass {
public:
    std::vector<TListAndSortDisplayFieldInfoData> settings;   // both kinds, creation order
    int32_t version = 1;
    std::string defaultName;

    TListAndSortDisplayFieldInfoMananger() = default;
    TListAndSortDisplayFieldInfoMananger(const TListAndSortDisplayFieldInfoMananger&) = delete;
    TListAndSortDisplayFieldInfoMananger& operator=(const TListAndSortDisplayFieldInfoMananger&) = delete;
    ~TListAndSortDisplayFieldInfoMananger() = default;

    int32_t Find(const char* name, uint8_t kind) const;
    int32_t CountByKind(uint8_t kind) const;
    int32_t VectorIndex(int32_t n, uint8_t kind) const;
    TListAndSortDisplayFieldInfoData* Setting(const char* name, uint8_t kind);

    // Empties the list first; false for an unknown magic or the first record
    // that fails (the records read before stay). A short stream raises its
    // exception.
    bool ReadBlock(TBaseFile& stream);
    void WriteBlock(TBaseFile& stream);
    // Version, default name and copies of every setting of the other list;
    // the owner filter stays.
    void CopyFrom(const TListAndSortDisplayFieldInfoMananger& other);

    int32_t Count() const override;
    const char* GetName(int32_t n) const override;
    bool SetName(int32_t n, const char* text) override;
    const char* GetDescription(int32_t n) const override;
    bool SetDescription(int32_t n, const char* text) override;
    // Reads a whole block (a settings file) into a scratch list and, only
    // when all of it was read, replaces the settings of the selected kind by
    // the file's settings of that kind; the other kind, the default name and
    // the version stay. A refused block changes nothing.
    bool Load(TBaseFile& stream) override;
    // Writes the block with both kinds.
    bool Save(TBaseFile& stream) override;
    int32_t Add(const char* name) override;
    int32_t Copy(int32_t n, const char* newName) override;
    bool Delete(int32_t n) override;
    TPropertyPage* CreatePage(int32_t page, TExPropertySheet* parent, TDBManager* database,
                              const char* name) override;
    const char* GetDefault() const override { return defaultName.c_str(); }
    void SetDefault(const char* text) override { defaultName = text ? text : ""; }
    const char* GetFileFilter() const override;

private:
    uint8_t SelectedKind() const { return OwnerFilter == 0 ? kSettingKindView : kSettingKindSort; }
    TListAndSortDisplayFieldInfoData* Nth(int32_t n);
    const TListAndSortDisplayFieldInfoData* Nth(int32_t n) const;
    // Appends the setting under the selected kind when its name is new and
    // not empty; gives the position of that name among the kind.
    int32_t AppendUnique(TListAndSortDisplayFieldInfoData setting);
};

// Trailing blanks cut (names of new settings).
std::string WithoutTrailingBlanks(const char* text);

} // namespace korvax

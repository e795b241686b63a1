#pragma once
// TBaseConfigClassContainer: the list of named settings of one kind. It holds
// the entries of all owners in one vector, in the order they were added or
// read; positions given to and by the operations count the visible ones.
//
// Container stream (little-endian):
//   int32   magic 0x0427EEF3
//   int32   ContainerVersion (written as 1)
//   string  DefaultName
//   int32   number of entries of all owners
//   ...     the entry streams, in vector order (settings_records.h)

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "korvax/base/stored_forms.h"
#include "korvax/settings/base_config_class.h"
#include "korvax/settings/settings_pages.h"
#include "korvax/settings/settings_records.h"

namespace korvax {

constexpr int32_t SettingsContainerMagic = 0x0427EEF3;
constexpr int32_t SettingsContainerVersion = 1;

// What differs between the kinds besides the record: option kind, the
// settings file filter and how many pages an entry has.
template <class T>
struct TSettingsKind;

template <>
struct TSettingsKind<TClipBoardData> {
    static constexpr int32_t OptionKind = 5;
    static constexpr const char* FileFilter = "Clipboard-Einstellung (*.clip)|*.clip|";
    static constexpr int32_t PageCount = 2;
};
template <>
struct TSettingsKind<TDBFieldConfigData> {
    static constexpr int32_t OptionKind = 6;
    static constexpr const char* FileFilter = "Ansichts-Einstellung (*.view)|*.view|";
    static constexpr int32_t PageCount = 1;
};
template <>
struct TSettingsKind<TFileExpData> {
    static constexpr int32_t OptionKind = 7;
    static constexpr const char* FileFilter = "Export-Einstellung (*.export)|*.export|";
    static constexpr int32_t PageCount = 1;
};
template <>
struct TSettingsKind<TEmailData> {
    static constexpr int32_t OptionKind = 8;
    static constexpr const char* FileFilter = "Email-Einstellung (*.email)|*.email|";
    static constexpr int32_t PageCount = 2;
};
template <>
struct TSettingsKind<TReplaceData> {
    static constexpr int32_t OptionKind = 10;
    static constexpr const char* FileFilter = "Ersetzen-Einstellung (*.replace)|*.replace|";
    static constexpr int32_t PageCount = 2;
};
template <>
struct TSettingsKind<TCalcData> {
    static constexpr int32_t OptionKind = 12;
    static constexpr const char* FileFilter = "Berechnen-Einstellung (*.calc)|*.calc|";
    static constexpr int32_t PageCount = 1;
};

template <class T>
class TBaseConfigClassContainer final : public TBaseConfigClass {
public:
    // The shortest entry stream: magic, two versions and nothing else.
    static constexpr int64_t MinimumEntrySize = 12;

    std::vector<T> Entries;
    int32_t ContainerVersion = SettingsContainerVersion;
    std::string DefaultName;

    TBaseConfigClassContainer() = default;
    TBaseConfigClassContainer(const TBaseConfigClassContainer& other) : TBaseConfigClass(other) { CopyFrom(other); }
    TBaseConfigClassContainer& operator=(const TBaseConfigClassContainer& other)
    {
        CopyFrom(other);
        return *this;
    }
    ~TBaseConfigClassContainer() = default;

    int32_t CountVisible() const
    {
        int32_t count = 0;
        for (const T& entry : Entries)
            count += IsVisible(entry) ? 1 : 0;
        return count;
    }

    // Position in Entries of visible entry n; -1 when n is no visible position.
    int32_t VectorIndex(int32_t n) const
    {
        if (n < 0)
            return -1;
        for (std::size_t i = 0; i < Entries.size(); ++i) {
            if (IsVisible(Entries[i]) && n-- == 0)
                return static_cast<int32_t>(i);
        }
        return -1;
    }

    // Visible entry n, or null.
    T* Entry(int32_t n)
    {
        const int32_t index = VectorIndex(n);
        return index < 0 ? nullptr : &Entries[static_cast<std::size_t>(index)];
    }
    const T* Entry(int32_t n) const
    {
        const int32_t index = VectorIndex(n);
        return index < 0 ? nullptr : &Entries[static_cast<std::size_t>(index)];
    }

    // Takes version, default name and a copy of every entry of the other
    // list; the owner filter stays.
    void CopyFrom(const TBaseConfigClassContainer& other)
    {
        if (this == &other)
            return;
        std::vector<T> entries = other.Entries;
        std::string defaultName = other.DefaultName;
        Entries = std::move(entries);
        DefaultName = std::move(defaultName);
        ContainerVersion = other.ContainerVersion;
    }

    // Drops every entry, as a database does when it drops its structure; the
    // default name and version stay.
    void Clear() { Entries.clear(); }

    int32_t Count() const override { return CountVisible(); }

    const char* GetName(int32_t n) const override
    {
        const T* entry = Entry(n);
        return entry ? entry->Name.c_str() : nullptr;
    }

    bool SetName(int32_t n, const char* text) override
    {
        T* entry = Entry(n);
        if (!entry)
            return false;
        entry->Name = text ? text : "";
        return true;
    }

    const char* GetDescription(int32_t n) const override
    {
        const T* entry = Entry(n);
        return entry ? entry->Description.c_str() : nullptr;
    }

    bool SetDescription(int32_t n, const char* text) override
    {
        T* entry = Entry(n);
        if (!entry)
            return false;
        entry->Description = text ? text : "";
        return true;
    }

    // Reads into a scratch list and takes it over only when the whole block
    // was read: a refused or broken block leaves the list as it was. A short
    // stream raises the stream's exception.
    bool Load(TBaseFile& stream) override
    {
        if (ReadValue<int32_t>(stream) != SettingsContainerMagic)
            return false;
        const int32_t version = ReadValue<int32_t>(stream);
        if (version > SettingsContainerVersion)
            return false;
        std::string defaultName;
        ReadString(defaultName, stream);
        const int32_t count = ReadValue<int32_t>(stream);
        if (count > 0)
            RequireRemaining(stream, static_cast<int64_t>(count) * MinimumEntrySize);
        std::vector<T> entries;
        for (int32_t i = 0; i < count; ++i) {
            T entry;
            if (!entry.Read(stream))
                return false;
            entries.push_back(std::move(entry));
        }
        Entries = std::move(entries);
        DefaultName = std::move(defaultName);
        ContainerVersion = version;
        return true;
    }

    bool Save(TBaseFile& stream) override
    {
        ContainerVersion = SettingsContainerVersion;
        WriteValue(stream, SettingsContainerMagic);
        WriteValue(stream, ContainerVersion);
        WriteString(DefaultName, stream);
        WriteValue(stream, static_cast<int32_t>(Entries.size()));
        for (T& entry : Entries)
            entry.Write(stream);
        return true;
    }

    int32_t Add(const char* name) override
    {
        if (FindByName(name) >= 0)
            return -1;
        T entry;
        entry.Name = name ? name : "";
        entry.Owner = OwnerFilter;
        Entries.push_back(std::move(entry));
        return FindByName(name);
    }

    int32_t Copy(int32_t n, const char* newName) override
    {
        const T* source = Entry(n);
        if (!source)
            return -1;
        T copy = *source;
        copy.Owner = OwnerFilter;
        if (newName)
            copy.Name = newName;
        const std::string name = copy.Name;
        Entries.push_back(std::move(copy));
        return FindByName(name.c_str());
    }

    bool Delete(int32_t n) override
    {
        const int32_t index = VectorIndex(n);
        if (index < 0)
            return false;
        Entries.erase(Entries.begin() + index);
        return true;
    }

    TPropertyPage* CreatePage(int32_t page, TExPropertySheet* parent, TDBManager* database,
                              const char* name) override
    {
        const int32_t n = FindByName(name);
        T* entry = Entry(n);
        TSettingsPageFactory* factory = GetSettingsPageFactory();
        if (!entry || page < 0 || page >= TSettingsKind<T>::PageCount || !factory)
            return nullptr;
        return factory->MakePage(page, parent, database, *entry);
    }

    const char* GetDefault() const override { return DefaultName.c_str(); }
    void SetDefault(const char* text) override { DefaultName = text ? text : ""; }
    const char* GetFileFilter() const override { return TSettingsKind<T>::FileFilter; }

private:
    bool IsVisible(const T& entry) const { return entry.Owner == -1 || entry.Owner == OwnerFilter; }
};

using TClipBoardContainer = TBaseConfigClassContainer<TClipBoardData>;
using TDBFieldConfigContainer = TBaseConfigClassContainer<TDBFieldConfigData>;
using TFileExpContainer = TBaseConfigClassContainer<TFileExpData>;
using TEmailContainer = TBaseConfigClassContainer<TEmailData>;
using TReplaceContainer = TBaseConfigClassContainer<TReplaceData>;
using TCalcContainer = TBaseConfigClassContainer<TCalcData>;

} // namespace korvax

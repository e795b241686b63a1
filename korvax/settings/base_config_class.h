#pragma once
// TBaseConfigClass: the one interface through which the option exports, the
// settings list page and the actions reach a list of named settings of any
// kind. Positions count only the entries visible under OwnerFilter (owner -1
// or owner equal to the filter). Names and texts are 1252 bytes.

#include <cstdint>

namespace korvax {

class TBaseFile;
class TDBManager;
class TExPropertySheet;
class TPropertyPage;

class TBaseConfigClass {
public:
    // The owner number under which the list is seen; only callers set it.
    int32_t OwnerFilter = 0;

    virtual int32_t Count() const = 0;
    // Null when n is no visible position. The text stays valid until the
    // entry or the list changes.
    virtual const char* GetName(int32_t n) const = 0;
    // No test for a repeated name: callers test first.
    virtual bool SetName(int32_t n, const char* text) = 0;
    virtual const char* GetDescription(int32_t n) const = 0;
    virtual bool SetDescription(int32_t n, const char* text) = 0;
    // Replaces every entry, of all owners, by the list stored at the stream's
    // position; false when the block is refused.
    virtual bool Load(TBaseFile& stream) = 0;
    virtual bool Save(TBaseFile& stream) = 0;
    // Visible position of the new entry, or -1 when the name is taken.
    virtual int32_t Add(const char* name) = 0;
    // Appends a copy of visible entry n (renamed when newName is not null).
    virtual int32_t Copy(int32_t n, const char* newName) = 0;
    virtual bool Delete(int32_t n) = 0;
    // Page `page` (0, 1, ...) for the visible entry called `name`; null when
    // there is no such entry or page.
    virtual TPropertyPage* CreatePage(int32_t page, TExPropertySheet* parent, TDBManager* database,
                                      const char* name) = 0;
    virtual const char* GetDefault() const = 0;
    virtual void SetDefault(const char* text) = 0;
    // File-dialog filter of the kind's settings files.
    virtual const char* GetFileFilter() const = 0;

    // First visible position whose name equals `name` without regard to
    // case; -1 when none.
    int32_t FindByName(const char* name) const;

protected:
    // Lists are members of their database and never destroyed through here.
    TBaseConfigClass() = default;
    TBaseConfigClass(const TBaseConfigClass&) = default;
    TBaseConfigClass& operator=(const TBaseConfigClass&) = default;
    ~TBaseConfigClass() = default;
};

} // namespace korvax

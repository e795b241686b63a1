#pragma once
// The test a child list applies to each entry besides kind and temporary
// flag. The query language supplies one for a filter text; the core only
// asks it.

namespace korvax {

struct TDBCategoryData;

class TEntryFilter {
public:
    virtual ~TEntryFilter() = default;
    virtual bool Holds(TDBCategoryData& entry) = 0;
};

} // namespace korvax

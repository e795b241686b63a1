#pragma once
// The process-wide hook of the query language: named filters are kept by the
// views layer above it, which installs their lookup here (InstallViewsHooks).

#include <string>
#include <string_view>

namespace korvax {

class TDBManager;

// The text of the database's named filter of that name (first match without
// regard to case); false when there is no such filter or its text cannot be
// built. Without a source no named filter is known.
using NamedFilterTextSource = bool (*)(TDBManager& db, std::string_view name, std::string& text);
void SetNamedFilterTextSource(NamedFilterTextSource source);

} // namespace korvax

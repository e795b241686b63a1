#pragma once
// Installs the stored forms of the named filters and of the list view and
// sort settings into the database body reader and writer of the core.

namespace korvax {

// Installs them (again); a static object of the same file does it at load
// time. Calling it from the views code also links that object into every
// program that uses the views.
void RegisterViewsBlocks();

} // namespace korvax

#pragma once
// The write-through of linked tables: every change the core makes to a
// database linked to a table (import mode 3) goes to the merge library or,
// for a MySQL table, the MySQL access library, before it takes effect.
// Closing such a database writes a text source back, brings the category
// tree into the table's category columns and lets the connection go.
//
// Where this differs from a plain drop-and-add: a renamed field renames the
// column in one request (its values stay in the table); the close-time
// synchronisation adds only the columns that are missing, sends every
// value, and drops surplus category columns only once all of that worked;
// each failure is reported.

namespace korvax {

class TDBManager;

// Puts the write-through in place (hooks.h); the library does it when it is
// loaded, tests that link the layers do it themselves.
void InstallExchangeHooks();

// The close-time synchronisation alone (tests); false when a request failed.
bool SyncLinkedTree(TDBManager& db);

} // namespace korvax

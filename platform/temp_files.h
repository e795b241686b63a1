#pragma once
// Temporary files and folders under $TMPDIR (default /tmp): always with
// mkstemp/mkdtemp, never a fixed or guessable name.

#include <string>

namespace zlv {

// $TMPDIR (when it is an existing folder) or "/tmp", ending with "/".
std::string tempDirectory();

// Creates a new empty file "<folder><prefix>XXXXXX" (mode 0600) and gives its
// path; empty on failure. An empty folder means tempDirectory().
std::string makeTempFile(const std::string& prefix, const std::string& folder = {});

// Creates a new folder "<tempDirectory()><prefix>XXXXXX" (mode 0700), path
// ending with "/"; empty on failure.
std::string makeTempFolder(const std::string& prefix);

// Removes a folder and everything below it without following symbolic links
// (a link is removed, never its target). True when the folder is gone.
bool removeTree(const std::string& folder);

} // namespace zlv

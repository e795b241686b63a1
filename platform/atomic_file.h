#pragma once
// Replacing a file without ever leaving a half-written one in its place: the
// bytes go to a new temporary file in the same folder, which is synced and then
// renamed over the target; the folder is synced last. Both go through the
// file layer (file_layer.h); paths are file-system names.

#include <string>
#include <string_view>

namespace zlv {

// True when the target now holds exactly the bytes and its folder is synced.
// On failure the temporary file is removed and the target is untouched (or,
// when only the folder sync failed, holds the new bytes); errorText (when
// given) gets the system's reason.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* errorText = nullptr);

// Reads a whole file; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& bytes);

// Syncs the folder that holds a path, so a rename in it is durable.
bool syncParentFolder(const std::string& path);

} // namespace zlv

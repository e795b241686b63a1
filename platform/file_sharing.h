#pragma once
// The Windows sharing modes between openers of one file, kept by
// open-file-description locks (F_OFD_SETLK) on four marker bytes far beyond
// any real file size: every opener marks the access it takes and the access
// it denies, and an opener is refused when its access is denied by an
// earlier one or it would deny an access an earlier one holds. The marks go
// away with the descriptor. The engine's files (korvax/base/file_ex.h) and
// the restore program both keep to it, so neither replaces a table the
// other holds.

namespace zlv {

struct FileSharing {
    bool wantRead = false;
    bool wantWrite = false;
    bool denyRead = false;
    bool denyWrite = false;
};

// Refuses (false) when an earlier opener denies our access or holds an
// access we deny; else marks ours on the descriptor. Write-only descriptors
// cannot hold read locks: with canMark false they are checked but leave no
// marks.
bool claimFileSharing(int fd, const FileSharing& sharing, bool canMark = true);

} // namespace zlv

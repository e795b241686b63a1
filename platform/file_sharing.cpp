/*
 * Keeps openers of one file from conflicting by locks on marker bytes. An opener first probes the
 * markers that oppose its wishes and then sets its own: one that reads and denies writing holds
 * AccessRead and DenyWrite, so a later writer finds DenyWrite held and is refused.
 */
#include "platform/file_sharing.h"

#include <fcntl.h>
#include <limits>

namespace zlv {
namespace {

// Marker bytes of the sharing emulation; far beyond any real file.
constexpr off_t kShareMarkers = std::numeric_limits<off_t>::max() - 16;
enum Marker { AccessRead, AccessWrite, DenyRead, DenyWrite };

bool markerHeldByOthers(int fd, Marker marker)
{
    struct flock probe {};
    // A write lock conflicts with read locks too, so the probe finds any mark of another open file
    // description, never our own.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kShareMarkers + marker;
    probe.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0)
        return false;
    return probe.l_type != F_UNLCK;
}

bool setMarker(int fd, Marker marker)
{
    struct flock lock {};
    // Read locks can be shared, so several openers can hold the same mark.
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShareMarkers + marker;
    lock.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

bool claimFileSharing(int fd, const FileSharing& s, bool canMark)
{
    if ((s.wantRead && markerHeldByOthers(fd, DenyRead)) || (s.wantWrite && markerHeldByOthers(fd, DenyWrite)) ||
        (s.denyRead && markerHeldByOthers(fd, AccessRead)) || (s.denyWrite && markerHeldByOthers(fd, AccessWrite)))
        return false;
    if (!canMark)
        return true;
    return (!s.wantRead || setMarker(fd, AccessRead)) && (!s.wantWrite || setMarker(fd, AccessWrite)) &&
           (!s.denyRead || setMarker(fd, DenyRead)) && (!s.denyWrite || setMarker(fd, DenyWrite));
}

} // namespace zlv

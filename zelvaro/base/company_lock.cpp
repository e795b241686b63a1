/*
 * Marks a company folder as in use through a locked file that also names its user. The taker keeps
 * its handle open for as long as the company is, since closing it gives the lock up. The test
 * probes the same file through a handle of its own, so it also sees a lock held by this very
 * process.
 */
#include "zelvaro/base/company_lock.h"

#include "zelvaro/base/path_helpers.h"

namespace zelvaro {
namespace {

std::string lockPath(const std::string& companyFolder)
{
    std::string path = companyFolder;
    AddTrailingBackslash(path);
    return path + kCompanyLockFileName;
}

} // namespace

bool TakeCompanyLock(CFileHandle& handle, const std::string& companyFolder, const std::string& user,
                     const std::string& domain)
{
    if (handle.IsOpen()) return false;
    using namespace OpenFlags;
    if (!handle.Open(lockPath(companyFolder).c_str(), ReadWrite | Create | Truncate | DenyWrite, 0x180))
        return false;
    if (!WriteString16(handle, user.c_str()) || !WriteString16(handle, domain.c_str())) {
        handle.Close();
        return false;
    }
    return true;
}

bool TakeCompanyLock(CFileHandle& handle, const std::string& companyFolder)
{
    return TakeCompanyLock(handle, companyFolder, CurrentUserName(), CurrentUserDomain());
}

CompanyLockState TestCompanyLock(const std::string& companyFolder, std::string& user, std::string& domain)
{
    user.clear();
    domain.clear();
    const std::string path = lockPath(companyFolder);
    if (!FileExists(path)) return CompanyLockState::Free;
    {
        CFileHandle probe;
        // Write access without denial asks for a shared lock, which the holder's exclusive one
        // refuses. Without the Create flag the probe leaves no file behind.
        if (probe.Open(path.c_str(), OpenFlags::ReadWrite | OpenFlags::DenyNone, 0x180)) {
            probe.Close();
            return CompanyLockState::Free;
        }
    }
    CFileHandle reader;
    // A read-only open takes no lock, so the names can be read while the file is held.
    if (!reader.Open(path.c_str(), OpenFlags::ReadOnly, 0x180)) return CompanyLockState::HeldUnknown;
    mystring u, d;
    ReadString16(reader, u);
    ReadString16(reader, d);
    reader.Close();
    user = u.str();
    domain = d.str();
    return CompanyLockState::HeldNamed;
}

} // namespace zelvaro

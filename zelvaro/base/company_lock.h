#pragma once
// The company lock: the file ".current_user" in a company folder, held open
// with writing denied to others while the company is open. It holds two
// 16-bit length-prefixed strings, the user name and the user's domain.
//
// The holder opens the file without emptying it, takes its exclusive lock and
// only then empties and writes it, so a second opener never wipes the names
// of the one that holds it.

#include <string>

#include "zelvaro/base/file_handle.h"

namespace zelvaro {

inline constexpr const char* kCompanyLockFileName = ".current_user";

// Opens and locks "<companyFolder>/.current_user" into the handle and writes
// user and domain; false (handle closed) when another holds it or it cannot
// be opened.
bool TakeCompanyLock(CFileHandle& handle, const std::string& companyFolder, const std::string& user,
                     const std::string& domain);
// The same with the current user: $USERNAME (else the login name) and
// $USERDOMAIN (else the host name).
bool TakeCompanyLock(CFileHandle& handle, const std::string& companyFolder);

enum class CompanyLockState {
    Free,          // no lock file, or nobody holds it
    HeldNamed,     // held; user and domain were read from the file
    HeldUnknown,   // held (or cannot be opened at all); nothing could be read
};

// The in-use test: the same lock attempt on a descriptor of its own, then
// the names. Texts that cannot be read count as empty.
CompanyLockState TestCompanyLock(const std::string& companyFolder, std::string& user, std::string& domain);

} // namespace zelvaro

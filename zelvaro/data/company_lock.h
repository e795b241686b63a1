#pragma once
// The company lock ".current_user" as the company layer uses it: held open
// and locked while a company is open, with the user name and domain inside.

#include <string>

namespace zlv {

class CompanyLock {
public:
    CompanyLock() = default;
    ~CompanyLock() = default;   // not owned: only Release closes the file
    CompanyLock(const CompanyLock&) = delete;
    CompanyLock& operator=(const CompanyLock&) = delete;

    // Takes the lock of the file and writes user and domain into it; false
    // when another holder has it or the file cannot be opened.
    bool Acquire(const std::string& path, const std::string& user, const std::string& domain);
    void Release();
    bool IsHeld() const { return fd_ >= 0; }
    // Takes over the file another lock holds (this one must hold none).
    void TakeFrom(CompanyLock& other)
    {
        fd_ = other.fd_;
        other.fd_ = -1;
    }

private:
    int fd_ = -1;
};

enum class LockState { Free, HeldWithNames, HeldUnreadable };

// The in-use test of a lock file: free when missing or nobody holds it.
LockState TestCompanyLock(const std::string& path, std::string& user, std::string& domain);

} // namespace zlv

#pragma once
// A file layer that does what the system's does until a chosen step, and
// there either fails that one step (the call answers false, nothing happens)
// or stops as a crashed process would: that step and every later one do
// nothing; a write that is stopped leaves half its bytes behind.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_layer.h"

namespace zlv::test {

class FaultFileLayer : public FileLayer {
public:
    enum class Mode { Fail, Stop };

    // Step numbers count from 1 over Create, Write, WriteAt, Sync, CloseFile,
    // Rename, SyncFolder and Link; 0 injects nothing.
    void Arm(int step, Mode mode)
    {
        failAt_ = step;
        mode_ = mode;
        steps_ = 0;
        stopped_ = false;
    }
    int Steps() const { return steps_; }
    bool Stopped() const { return stopped_; }

    int Create(const std::string& path, const std::string& permissionsFrom) override
    {
        if (!Proceed())
            return -1;
        return system().Create(path, permissionsFrom);
    }
    bool Write(int handle, const char* data, size_t count) override
    {
        if (!Proceed()) {
            if (stopped_ && justStopped_ && count > 1)
                system().Write(handle, data, count / 2);
            return false;
        }
        return system().Write(handle, data, count);
    }
    bool WriteAt(int handle, int64_t offset, const char* data, size_t count) override
    {
        if (!Proceed()) {
            if (stopped_ && justStopped_ && count > 1)
                system().WriteAt(handle, offset, data, count / 2);
            return false;
        }
        return system().WriteAt(handle, offset, data, count);
    }
    void StartWriteback(int handle, int64_t offset, int64_t count) override
    {
        if (!stopped_)
            system().StartWriteback(handle, offset, count);
    }
    bool Sync(int handle) override { return Proceed() && system().Sync(handle); }
    bool CloseFile(int handle) override
    {
        // The handle is released whatever happens, as a dying process's is.
        const bool go = Proceed();
        return system().CloseFile(handle) && go;
    }
    bool Rename(const std::string& from, const std::string& to) override
    {
        return Proceed() && system().Rename(from, to);
    }
    bool SyncFolder(const std::string& path) override { return Proceed() && system().SyncFolder(path); }
    bool Remove(const std::string& path) override { return !stopped_ && system().Remove(path); }
    bool ReadAll(const std::string& path, std::string& bytes) override
    {
        return !stopped_ && system().ReadAll(path, bytes);
    }
    bool Exists(const std::string& path) override { return system().Exists(path); }
    LinkResult Link(const std::string& existing, const std::string& newName) override
    {
        return Proceed() ? system().Link(existing, newName) : LinkResult::Failed;
    }

private:
    static FileLayer& system() { return systemFileLayer(); }

    bool Proceed()
    {
        justStopped_ = false;
        if (stopped_)
            return false;
        ++steps_;
        if (steps_ != failAt_)
            return true;
        if (mode_ == Mode::Stop)
            stopped_ = justStopped_ = true;
        return false;
    }

    int failAt_ = 0;
    Mode mode_ = Mode::Fail;
    int steps_ = 0;
    bool stopped_ = false;
    bool justStopped_ = false;
};

} // namespace zlv::test

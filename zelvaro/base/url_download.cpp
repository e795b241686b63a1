/*
 * Runs each transfer on its own detached thread and passes the result back through a State object,
 * whose mutex and condition variable join the worker to the waiting Download call. Giving up only
 * sets the abandoned flag, which the fetch receives as its cancel pointer. Apart from that, a
 * global count under its own mutex tracks the running workers for WaitForWorkers.
 */
#include "zelvaro/base/url_download.h"

#include "platform/http_fetch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace zelvaro {

namespace {

// Workers still running, also those whose caller gave up.
std::mutex g_workersMutex;
std::condition_variable g_workersDone;
int g_workers = 0;

void WorkerEnded()
{
    std::lock_guard lock(g_workersMutex);
    --g_workers;
    g_workersDone.notify_all();
}

} // namespace

bool CUrlDownload::WaitForWorkers(int timeoutMs)
{
    std::unique_lock lock(g_workersMutex);
    return g_workersDone.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return g_workers == 0; });
}

// Shared by the caller and the worker; whoever lets go last frees it.
struct CUrlDownload::State {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // Atomic because it is set and read without holding the mutex.
    std::atomic<bool> abandoned{false};
    zlv::HttpFetchResult result;
};

CUrlDownload::CUrlDownload(bool typeOnly) : typeOnly_(typeOnly) {}

CUrlDownload::~CUrlDownload()
{
    // After a Download call, running_ is still set only if that call timed out; its other exits
    // reset it.
    if (running_) running_->abandoned = true;
}

bool CUrlDownload::Download(const std::string& url, int timeoutMs, int)
{
    url_ = url;
    data_.clear();
    contentType_.clear();
    if (running_) running_->abandoned = true;
    auto state = std::make_shared<State>();
    running_ = state;
    const long limit = timeoutMs > 0 ? timeoutMs : 0;
    {
        // Counted before the thread starts, so WaitForWorkers cannot see 0 while one is about to
        // run. If the start fails, the handler below takes the count back.
        std::lock_guard lock(g_workersMutex);
        ++g_workers;
    }
    try {
        std::thread([state, url, typeOnly = typeOnly_, limit] {
            zlv::HttpFetchOptions options;
            options.contentTypeOnly = typeOnly;
            // The worker stops on its own a little after the caller gave up.
            options.timeoutMs = limit + 1000;
            options.cancel = &state->abandoned;
            zlv::HttpFetchResult result;
            // An exception leaving the thread's function would end the process; as an empty result
            // it still wakes the caller.
            try {
                result = zlv::httpFetch(url, options);
            } catch (...) {
                result = {};
            }
            {
                std::lock_guard lock(state->mutex);
                state->result = std::move(result);
                state->done = true;
                state->finished.notify_all();
            }
            WorkerEnded();
        }).detach();
    } catch (...) {
        WorkerEnded();
        running_.reset();
        return false;
    }
    std::unique_lock lock(state->mutex);
    // The condition is tested before waiting, so a worker that finished early is not missed and a
    // spurious wake-up does not count as an end.
    if (!state->finished.wait_for(lock, std::chrono::milliseconds(limit), [&] { return state->done; })) {
        state->abandoned = true;
        return false;
    }
    running_.reset();
    if (!state->result.ok) return false;
    contentType_ = state->result.contentType;
    if (typeOnly_) return !contentType_.empty();
    // The body can be moved out because the worker no longer touches the result once done is set.
    data_ = std::move(state->result.body);
    return !data_.empty();
}

std::unique_ptr<char[]> CUrlDownload::GetCopy(bool asText) const
{
    if (data_.empty()) return nullptr;
    auto copy = std::make_unique<char[]>(data_.size() + (asText ? 1 : 0));
    std::memcpy(copy.get(), data_.data(), data_.size());
    if (asText) copy[data_.size()] = 0;
    return copy;
}

} // namespace zelvaro

#pragma once
// CUrlDownload fetches a URL into memory on a worker thread while the caller
// waits for it, at most the given time. After a time-out the caller gets
// false at once and may destroy the object: the worker holds its own
// reference to the transfer state, is told to stop, and its results are
// dropped.

#include <memory>
#include <string>
#include <vector>

namespace zelvaro {

class CUrlDownload {
public:
    explicit CUrlDownload(bool typeOnly = false);
    ~CUrlDownload();
    CUrlDownload(const CUrlDownload&) = delete;
    CUrlDownload& operator=(const CUrlDownload&) = delete;

    // True when the worker finished in time and (type only) a content type
    // came, or (otherwise) a body of at least one byte. The priority has no
    // counterpart here.
    bool Download(const std::string& url, int timeoutMs, int priority = 0);

    // Null when nothing was received; else a copy of the bytes, with a zero
    // byte behind them when asText is set.
    std::unique_ptr<char[]> GetCopy(bool asText) const;

    int GetSize() const { return static_cast<int>(data_.size()); }
    const std::vector<char>& GetData() const { return data_; }
    const std::string& GetContentType() const { return contentType_; }
    const std::string& GetUrl() const { return url_; }

    // Waits until every worker has ended, also those whose caller gave up,
    // at most timeoutMs; true when none runs any more. Called before the
    // process ends, so no worker is cut off inside a transfer.
    static bool WaitForWorkers(int timeoutMs);

    struct State;

private:
    bool typeOnly_;
    std::string url_;
    std::string contentType_;
    std::vector<char> data_;
    std::shared_ptr<State> running_;
};

} // namespace zelvaro

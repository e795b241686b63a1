#pragma once
// One HTTP(S) GET through libcurl with the limits the program relies on:
// http and https only (also for redirects), at most 5 redirects, a body
// limit (an announced length or a body above it is refused; nothing is
// allocated on the server's word), no caches on the way, the system's proxy
// settings. A server's error page with a body counts as a body.

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace zlv {

constexpr std::size_t kMaxDownloadBytes = 64u * 1024 * 1024;

struct HttpFetchOptions {
    bool contentTypeOnly = false;   // stop once the headers are in
    long timeoutMs = 120000;        // the whole transfer
    std::size_t maxBytes = kMaxDownloadBytes;
    const char* userAgent = "zlv";
    // Polled during the transfer: the transfer stops once it is set.
    const std::atomic<bool>* cancel = nullptr;
};

struct HttpFetchResult {
    bool ok = false;                // a response came (the body may be empty)
    long status = 0;                // HTTP status of the last response
    std::string contentType;
    std::vector<char> body;
    std::string error;              // why it failed, for logs and tests
};

HttpFetchResult httpFetch(const std::string& url, const HttpFetchOptions& options = {});

} // namespace zlv

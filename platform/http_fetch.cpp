/*
 * Fetches one URL with a libcurl easy handle and blocks until the transfer ends. The callbacks
 * share a Transfer on the caller's stack: they fill the result, enforce the size limit and stop
 * the transfer by their return values. Since libcurl reports a stop by the header or body callback
 * as a write error, flags in the Transfer record the reason, and httpFetch reads them afterwards
 * to tell success from failure.
 */
#include "platform/http_fetch.h"

#include <curl/curl.h>
#include <mutex>

namespace zlv {
namespace {

void initCurl()
{
    static std::once_flag once;
    // Global setup has to come before the first handle, and call_once keeps threads that start
    // together from running it twice.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    const HttpFetchOptions* options;
    HttpFetchResult* result;
    bool tooLarge = false;
    bool stoppedForType = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->options->contentTypeOnly) {
        t->stoppedForType = true;
        return 0;   // the body is not wanted: stop here
    }
    // Checked before the insert, so the body never grows past maxBytes; a body of exactly maxBytes
    // is accepted.
    if (t->result->body.size() + n > t->options->maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->result->body.insert(t->result->body.end(), data, data + n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    // A nonzero value makes libcurl abort, and the fetch then ends as a failure with libcurl's own
    // error text.
    return t->options->cancel && t->options->cancel->load() ? 1 : 0;
}

// An announced length above the limit is refused before any body byte.
size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    static const char name[] = "content-length:";
    // libcurl hands over a header line without a closing zero, so its length is checked before the
    // 15 characters of the name are compared.
    if (n > sizeof name - 1) {
        bool match = true;
        for (size_t i = 0; i < sizeof name - 1 && match; ++i) {
            char c = data[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            match = c == name[i];
        }
        if (match && !t->options->contentTypeOnly) {
            unsigned long long value = 0;
            bool digits = false;
            for (size_t i = sizeof name - 1; i < n; ++i) {
                const char c = data[i];
                if (c == ' ' || c == '\t') {
                    if (digits) break;
                    continue;
                }
                if (c < '0' || c > '9') break;
                digits = true;
                // Stopping once the value is above the limit keeps a very long number from
                // wrapping around under the default limit. With that limit of 67108864, "70000000"
                // is refused after its last digit.
                if (value > t->options->maxBytes) break;
                value = value * 10 + static_cast<unsigned>(c - '0');
            }
            if (digits && value > t->options->maxBytes) {
                t->tooLarge = true;
                return 0;
            }
        }
    }
    return n;
}

} // namespace

HttpFetchResult httpFetch(const std::string& url, const HttpFetchOptions& options)
{
    HttpFetchResult result;
    initCurl();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "libcurl could not start";
        return result;
    }
    Transfer transfer{&options, &result};
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Pragma: no-cache");
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, options.userAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Zero would mean no time limit to libcurl, so zero and negative values become two minutes.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.timeoutMs > 0 ? options.timeoutMs : 120000L);
    // Keeps libcurl from using signals for its timeouts, which matters when several threads fetch.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // libcurl leaves progress calls off by default; without this line cancel would never be
    // polled.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    const char* type = nullptr;
    // The string belongs to the handle, so it is copied before the cleanup below.
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) result.contentType = type;

    // A write error counts as success only when onBody stopped on purpose. The HTTP status plays
    // no part: a 404 also gives ok, and the caller must look at status.
    if (rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && transfer.stoppedForType)) {
        result.ok = true;
    } else if (rc == CURLE_PARTIAL_FILE && !transfer.tooLarge) {
        // The server announced more than it sent: what came is the content.
        result.ok = true;
    } else {
        result.ok = false;
        // A failed fetch gives no partial body, though status and contentType may still be set.
        result.body.clear();
        result.error = transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED ? "the content is too large"
                                                                          : curl_easy_strerror(rc);
    }
    // libcurl does not copy the header list, so it can be freed only after the transfer is over.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

} // namespace zlv

/*
 * Makes, prints and parses GUIDs. New ones are cut from a pool of random bytes that each thread
 * keeps for itself, so no lock is needed. The shared fork counter tells a pool when its bytes also
 * exist in another process and must be dropped.
 */
#include "platform/guid.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sys/random.h>

namespace zlv {

bool Guid::isNull() const
{
    static const Guid zero;
    return data1 == 0 && data2 == 0 && data3 == 0 && std::memcmp(data4, zero.data4, sizeof data4) == 0;
}

namespace {

// A child of fork must not hand out its parent's buffered bytes again.
std::atomic<unsigned> forkGeneration{0};

void countFork() { forkGeneration.fetch_add(1, std::memory_order_relaxed); }

// Random bytes from getrandom, fetched a block at a time: one system call
// per GUID made adding many records slow.
struct RandomPool {
    unsigned char block[4096];
    // Starting as fully used makes the first request fill the block.
    size_t used = sizeof block;
    unsigned generation = 0;
};

bool takeRandomBytes(unsigned char* out, size_t count)
{
    static std::once_flag watchFork;
    // The handler is registered once per process and runs only in the child, so the parent keeps
    // its pool.
    std::call_once(watchFork, [] { pthread_atfork(nullptr, nullptr, countFork); });
    thread_local RandomPool pool;
    const unsigned current = forkGeneration.load(std::memory_order_relaxed);
    if (pool.generation != current) {
        pool.used = sizeof pool.block;
        pool.generation = current;
    }
    // One fill serves 4096 / 16 = 256 GUIDs. If getrandom fails, used stays unchanged, so the next
    // call tries to fill the block again.
    if (sizeof pool.block - pool.used < count) {
        size_t done = 0;
        while (done < sizeof pool.block) {
            const ssize_t n = getrandom(pool.block + done, sizeof pool.block - done, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        pool.used = 0;
    }
    std::memcpy(out, pool.block + pool.used, count);
    std::memset(pool.block + pool.used, 0, count);   // handed out once only
    pool.used += count;
    return true;
}

} // namespace

Guid createGuid()
{
    unsigned char bytes[16];
    if (!takeRandomBytes(bytes, sizeof bytes)) return Guid{};
    Guid g;
    std::memcpy(&g.data1, bytes, 4);
    std::memcpy(&g.data2, bytes + 4, 2);
    std::memcpy(&g.data3, bytes + 6, 2);
    std::memcpy(g.data4, bytes + 8, 8);
    // The top four bits are overwritten: 0xABCD becomes 0x4BCD.
    g.data3 = static_cast<uint16_t>((g.data3 & 0x0FFF) | 0x4000);       // version 4
    // The top two bits become 10, so 0xFF turns into 0xBF.
    g.data4[0] = static_cast<uint8_t>((g.data4[0] & 0x3F) | 0x80);      // RFC 4122 variant
    return g;
}

std::string guidText(const Guid& g)
{
    // The text has 38 characters and a closing zero, so 40 bytes are enough.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.data1), g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2],
                  g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

bool parseGuidText(const std::string& text, Guid& guid)
{
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    unsigned values[11];
    // sscanf sets this only when it gets past the closing brace, so 0 remains after an early stop.
    int consumed = 0;
    if (std::sscanf(text.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}%n", &values[0], &values[1], &values[2],
                    &values[3], &values[4], &values[5], &values[6], &values[7], &values[8], &values[9],
                    &values[10], &consumed) != 11
        || consumed != 38)
        return false;
    // sscanf alone is too lenient: %x also takes leading spaces, a sign or "0x". This pass demands
    // a dash at 9, 14, 19 and 24 and a hex digit, of either case, everywhere else between the
    // braces.
    for (size_t i = 1; i < 37; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (dash ? c != '-' : !hex) return false;
    }
    // The result is written only after all checks, so a refused text leaves guid untouched.
    guid.data1 = values[0];
    guid.data2 = static_cast<uint16_t>(values[1]);
    guid.data3 = static_cast<uint16_t>(values[2]);
    for (int i = 0; i < 8; ++i) guid.data4[i] = static_cast<uint8_t>(values[3 + i]);
    return true;
}

} // namespace zlv

// Feeds arbitrary bytes to the program's readers of outside texts: date and
// number texts, the tokenizer, and the length-prefixed strings of the lock
// file. They must answer or refuse, never read past the bytes or allocate
// what a false length promises.
#include "zelvaro/base/calendar.h"
#include "zelvaro/base/file_handle.h"
#include "zelvaro/base/mystring.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/base/tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

// The first byte picks the reader and its options, the rest is the text. A first byte of 9 gives 9
// % 6 = 3, the lock file, and its bit 8 selects the 32-bit reader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    using namespace zelvaro;
    switch (data[0] % 6) {
    case 0: {
        std::time_t t = 0;
        ParseDate(text, '.', t);
        ParseDatum(text.c_str(), t);
        std::string copy = text;
        ParseTime(copy, ':', t);
        break;
    }
    case 1: {
        std::string copy = text;
        // Taking the separator from the text itself makes sure it occurs at least once.
        const char separator = text.empty() ? ';' : text[0];
        c_StringTokenizer tokens(copy, separator, (data[0] & 8) != 0, (data[0] & 16) != 0);
        for (int i = 0; i < tokens.GetCount(); ++i) (void)tokens[i].size();
        (void)tokens.FindToken(text.substr(0, 3));
        break;
    }
    case 2: {
        const double v = ParseNumber(text.c_str());
        (void)RoundNumber(v, data[0] % 21);
        std::string grouped = text;
        GroupThousands(grouped);
        (void)IsNumberText(text.c_str());
        break;
    }
    case 3: {
        // The lock file's reader over a file of these bytes.
        const int fd = memfd_create("lock", 0);
        // Reopening through /proc gives the handle a file position of its own, so it reads from
        // the start although the write left fd at the end.
        if (fd < 0) break;
        if (write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
            CFileHandle h;
            const std::string path = "/proc/self/fd/" + std::to_string(fd);
            if (h.Open(path.c_str(), OpenFlags::ReadOnly)) {
                mystring a, b;
                if (data[0] & 8) {
                    ReadString32(h, a);
                    // The second read starts wherever the first one stopped, even after a refused
                    // length.
                    ReadString32(h, b);
                } else {
                    ReadString16(h, a);
                    ReadString16(h, b);
                }
            }
        }
        close(fd);
        break;
    }
    case 4: {
        std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
        if (!f) break;
        mystring s;
        // Ends only when the reader returns false, so a reader that never refuses at the end of
        // the stream would hang here.
        while (ReadString16Stream(f, s)) {
        }
        std::fclose(f);
        break;
    }
    case 5: {
        mystring s(text);
        const size_t half = text.size() / 2;
        const std::string a = text.substr(0, half), b = text.substr(half);
        s.Replace(a.substr(0, 2).c_str(), b.substr(0, 3).c_str());
        // First bytes in this case run from 5 to 251, so the position runs from -95 to 151 and can
        // lie before the start or past the end. The deletion below likewise starts at a negative
        // index for short texts.
        s.Insert(static_cast<int>(data[0]) - 100, a.c_str());
        s.Delete(static_cast<int>(half) - 3, 5);
        s.TrimLeft(b.c_str());
        s.TrimRight(a.c_str());
        (void)s.Mid(static_cast<int>(half), static_cast<int>(data[0]) - 128);
        (void)s.Find(b.c_str(), static_cast<int>(half));
        break;
    }
    }
    return 0;
}

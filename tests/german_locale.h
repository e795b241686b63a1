#pragma once
// A German locale for tests of number texts, whether or not the machine has
// one installed: made once per process with localedef (Debian's "locales"
// package) in a temporary folder that LOCPATH names, removed at exit.

#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/temp_files.h"

namespace test {

constexpr const char* kGermanLocale = "de_DE.UTF-8";

// True when setlocale(…, kGermanLocale) can succeed in this process.
inline bool HaveGermanLocale()
{
    struct Made {
        std::string folder;
        bool ok = false;
        Made()
        {
            const std::string saved = std::setlocale(LC_ALL, nullptr);
            if (std::setlocale(LC_ALL, kGermanLocale)) {
                ok = true;  // installed on this machine
            } else if (!(folder = zlv::makeTempFolder("zlv-locale-")).empty()) {
                const std::string target = folder + kGermanLocale;
                const pid_t child = fork();
                if (child == 0) {
                    execlp("localedef", "localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(),
                           static_cast<char*>(nullptr));
                    _exit(127);
                }
                int status = 0;
                if (child > 0) waitpid(child, &status, 0);
                setenv("LOCPATH", folder.c_str(), 1);
                ok = std::setlocale(LC_ALL, kGermanLocale) != nullptr;
            }
            std::setlocale(LC_ALL, saved.c_str());
        }
        ~Made()
        {
            if (!folder.empty()) zlv::removeTree(folder);
        }
    };
    static const Made made;
    return made.ok;
}

// Sets one category of the C library's locale to German for its lifetime
// and puts back what was set before.
class GermanLocale {
public:
    explicit GermanLocale(int category = LC_ALL) : category_(category), saved_(std::setlocale(LC_ALL, nullptr))
    {
        active_ = HaveGermanLocale() && std::setlocale(category_, kGermanLocale) != nullptr;
    }
    ~GermanLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;
    bool active() const { return active_; }

private:
    int category_;
    std::string saved_;
    bool active_ = false;
};

} // namespace test

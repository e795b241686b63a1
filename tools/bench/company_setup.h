#pragma once
// The company the program benchmarks share: everything a run writes in one
// temporary folder (the profile, the data folder with the company), the
// engine bound from beside the program, and a new SKR03 company made from
// the shipped templates through the company layer.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "platform/profile_store.h"
#include "platform/temp_files.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_prompts.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"

namespace bench {

using SteadyClock = std::chrono::steady_clock;

inline double SecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

constexpr const char* kCompanyName = "Bench";

// Answers the new-company wizard (the company kCompanyName on SKR03, the
// chart not the company's own, income-surplus or not); messages go to the
// error output.
class BenchPrompts : public CompanyPrompts {
public:
    explicit BenchPrompts(bool incomeSurplus) : incomeSurplus_(incomeSurplus) {}
    bool RunNewCompanyWizard(CEinstellungen& record, const std::string&) override
    {
        record[CEinstellungen::NAME] = kCompanyName;
        record[CEinstellungen::KONTENRAHMEN] = "0";
        record[CEinstellungen::KONTENRAHMEN_FIRMA] = "0";
        record[CEinstellungen::UEBERSCHUSSRECHNUNG] = incomeSurplus_ ? "1" : "0";
        return true;
    }
    void Message(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }

private:
    bool incomeSurplus_;
};

// A new temporary home for the run (its name starts with the prefix): the
// profile and the desktop data below it, the profile's data folder "daten/"
// in it (home + "daten/"). Gives the home ending with "/", "" when none
// could be made.
inline std::string MakeBenchHome(const char* prefix)
{
    const std::string home = zlv::makeTempFolder(prefix);
    if (home.empty()) return home;
    setenv("XDG_CONFIG_HOME", (home + "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "share").c_str(), 1);
    const std::string data = home + "daten/";
    ::mkdir(data.c_str(), 0700);
    zlv::ProfileStore().writeString("ZLV_MANDANT", "DATAPATH", data);
    return home;
}

// Binds libkorvax.so from beside the program; false with a message.
inline bool BindEngine()
{
    theKorvaxApi.Load();
    if (!theKorvaxApi.IsBound()) {
        std::fprintf(stderr, "libkorvax.so not bound: %s\n", theKorvaxApi.MissingExport().c_str());
        return false;
    }
    return true;
}

// Makes and opens a new company with the prompts; false with a message.
inline bool OpenNewCompany(CompanyPrompts& prompts)
{
    if (!theGlobal.OpenCompany(nullptr, false, prompts)) {
        std::fprintf(stderr, "the company could not be made (templates beside the program?)\n");
        return false;
    }
    return true;
}

// The booking period: the whole year.
inline void ShowYear(int year)
{
    theGlobal.m_Buchungszeitraum.m_Jahr = year;
    theGlobal.m_Buchungszeitraum.m_ShowAll = false;
    theGlobal.m_Buchungszeitraum.ComputeRange();
}

} // namespace bench

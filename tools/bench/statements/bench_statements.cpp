// A large bank statement file from reading to the batch:
//
//   bench_statements [lines (50000)] [rules (500)]
//
// A new SKR03 company is made from the shipped templates beside the program
// in a temporary data folder, and a "Deutsche Bank" file of that many lines
// is written (every tenth line twice: genuine repeats). The stages are timed
// one by one:
//
//   read     ReadStatementFile: the whole file, the separator trial, the block
//   convert  ConvertStatement: fields, dates, German amounts
//   match    AssignCounterAccounts against the rules (every fifth line finds
//            none) and the company's booking texts
//   post     PostStatementLines into the empty batch
//   again    the same lines once more: every one is found as booked
//
// The run fails unless the first posting posts every line and the second
// none, so a wrong figure cannot look fast.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/temp_files.h"
#include "platform/win_time.h"
#include "tools/bench/company_setup.h"
#include "zelvaro/bookings/statements/statement_posting.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_prompts.h"
#include "zelvaro/data/korvax_api.h"
#include "tools/bench/bench_report.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
using namespace zelvaro::statements;

using bench::SecondsSince;

void Report(const char* stage, double seconds, size_t lines)
{
    std::printf("%-8s %8.3f s  %8.2f us/line\n", stage, seconds, seconds * 1e6 / static_cast<double>(lines));
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(10, std::atoi(argv[1])) : 50000;
    const int ruleCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
    zlv::settleLocalTimeZone();   // as the program does at start-up
    const std::string home = bench::MakeBenchHome("zlv-bench-statements-");
    if (home.empty() || !bench::BindEngine()) return 1;
    bench::BenchPrompts companyPrompts(false);
    if (!bench::OpenNewCompany(companyPrompts)) return 1;
    bench::ShowYear(2007);

    // Rules: "Partner<n>" to one of a few expense and income accounts.
    CKontoFinder finder;
    const int expense[] = {3400, 4210, 4920, 4930, 4910};
    for (int r = 0; r < ruleCount; ++r) {
        CKontoFinderData rule;
        rule.m_Kontonummer = r % 7 == 0 ? 8400 : expense[r % 5];
        rule.m_Einnahme = rule.m_Kontonummer == 8400;
        rule.m_Flags = 5;
        rule.m_Stichworte = "Partner" + std::to_string(r) + "X;Kd" + std::to_string(r) + "Y";
        finder.AddKontoFinderRegel(rule);
    }

    // The file: every fifth line names no partner of a rule.
    const std::string path = home + "umsaetze.csv";
    {
        std::ofstream out(path, std::ios::binary);
        out << "Buchungstag;Verwendungszweck;Soll;Haben;Waehrung;Wert\r\n";
        for (int i = 0; i < count; ++i) {
            const int partner = i % ruleCount;
            const bool income = partner % 7 == 0;
            char line[256];
            std::snprintf(line, sizeof line, "%02d.%02d.2007;%s Rechnung %d;%s;%s;EUR;%02d.%02d.2007\r\n",
                          1 + i % 28, 1 + (i / 28) % 12,
                          i % 5 == 4 ? "Unbekannt" : ("Partner" + std::to_string(partner) + "X").c_str(), i / 10,
                          income ? "" : ("-" + std::to_string(10 + i % 900) + "," + std::to_string(10 + i % 90)).c_str(),
                          income ? ("1." + std::to_string(100 + i % 900) + ",00").c_str() : "", 1 + i % 28,
                          1 + (i / 28) % 12);
            out << line;
            if (i % 10 == 9 && i + 1 < count) {
                out << line;   // a genuine repeat
                ++i;
            }
        }
    }

    auto start = SteadyClock::now();
    const StatementFile file = ReadStatementFile(path);
    const double read = SecondsSince(start);
    start = SteadyClock::now();
    StatementConversion conversion = ConvertStatement(file, DeutscheBank);
    const double convert = SecondsSince(start);
    if (!conversion.ok || !conversion.skipped.empty()) {
        std::fprintf(stderr, "the file was not read whole: %s\n", FoundMessage(conversion).c_str());
        return 1;
    }
    std::vector<CBuchDaten1>& lines = conversion.lines;
    start = SteadyClock::now();
    AssignCounterAccounts(lines, DeutscheBank, finder, ReadBookingTextTemplates());
    const double match = SecondsSince(start);
    const auto found = std::count_if(lines.begin(), lines.end(), [](const CBuchDaten1& l) { return !l.m_Kontonummer.empty(); });

    start = SteadyClock::now();
    const StatementPostingResult first = PostStatementLines(lines, DeutscheBank, "1200", false, nullptr);
    const double post = SecondsSince(start);
    start = SteadyClock::now();
    const StatementPostingResult second = PostStatementLines(lines, DeutscheBank, "1200", false, nullptr);
    const double again = SecondsSince(start);

    std::printf("%zu lines, %d rules, %ld with a counter account, %d posted (%d invalid), %d found again\n",
                lines.size(), ruleCount, static_cast<long>(found), first.posted, first.invalid, second.alreadyBooked);
    Report("read", read, lines.size());
    Report("convert", convert, lines.size());
    Report("match", match, lines.size());
    Report("post", post, lines.size());
    Report("again", again, lines.size());
    Report("total", read + convert + match + post, lines.size());
    // The goal for posting is 20 microseconds a line.
    bench::ReportRow("statement post", post, "20 us a line", 20e-6 * double(lines.size()), "1.0");
    const bool ok = first.posted == static_cast<int>(lines.size()) && second.posted == 0 &&
                    second.alreadyBooked == static_cast<int>(lines.size());
    if (!ok) std::printf("unexpected counts\n");
    theGlobal.CloseCompany();
    theKorvaxApi.Unload();
    zlv::removeTree(home);
    return ok ? 0 : 1;
}

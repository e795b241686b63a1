// Posting through the booking form's rules, beside the company layer writing
// the same records directly, in the same run:
//
//   bench_bookings [bookings (10000)] [rounds (3)]
//
// A new SKR03 company is made from the shipped templates beside the program
// in a temporary data folder. Each round empties the bookings table and
//
//   form    types every booking into a BookingFormLogic (expert layout,
//           batch mode): date, text, amount, the two accounts chosen in
//           their combos, the tax rate; then OnBuchen, which checks every
//           value, writes the record, reads it back, advances the usage
//           counters and resets the form.
//   direct  CBuchung records with the same values: KORVAX_AddRecord and
//           CBuchung::Write with the refresh of the saved copies.
//
// Target: form <= 2 x direct. Every figure is the best over the rounds; the
// gross sums of both tables are compared, so a wrong figure cannot look fast.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/profile_store.h"
#include "platform/temp_files.h"
#include "platform/win_time.h"
#include "platform/ui_services.h"
#include "tools/bench/company_setup.h"
#include "zelvaro/bookings/booking_form_logic.h"
#include "zelvaro/base/money.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_prompts.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"
#include "tools/bench/bench_report.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
using namespace zelvaro::bookings;
using zelvaro::CentsText, zelvaro::ParseCents;

using bench::SecondsSince;

class LoudPrompts : public BookingPrompts {
public:
    void Message(const std::string& text) override
    {
        ++messages;
        if (messages < 5) std::fprintf(stderr, "form: %s\n", text.c_str());
    }
    int messages = 0;
};

struct Row {
    std::string date, text, amount;
    int32_t soll, haben;
    int rateIndex;   // of the tax combo
};

int64_t GrossSum()
{
    zlv::IdList list;
    zlv::ListBookings(nullptr, list);
    int64_t sum = 0;
    for (int32_t id : list) {
        const char* v = theKorvaxApi.GetData(theGlobal.m_dbBuchungen, CBuchung::BRUTTO_BETRAG, id, 1, 0);
        sum += ParseCents(v ? v : "");
    }
    return sum;
}

void EmptyBookings()
{
    zlv::IdList list;
    zlv::ListBookings(nullptr, list);
    for (int32_t id : list) theKorvaxApi.DeleteRecord(theGlobal.m_dbBuchungen, id, 0, 1, nullptr, 1);
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // The program settles its time zone at start-up; so does its benchmark.
    zlv::settleLocalTimeZone();
    const std::string home = bench::MakeBenchHome("zlv-bench-bookings-");
    if (home.empty() || !bench::BindEngine()) return 1;
    bench::BenchPrompts companyPrompts(false);
    if (!bench::OpenNewCompany(companyPrompts)) return 1;
    bench::ShowYear(2007);
    const int32_t settings = theKorvaxApi.Seek(theGlobal.m_dbEinstellungen, -3, nullptr);
    theKorvaxApi.SetData(theGlobal.m_dbEinstellungen, CEinstellungen::FLAGS, "0", settings, 0, nullptr, nullptr);

    // Expense and income bookings over a handful of accounts.
    const char* pairs[][2] = {{"3400", "1200"}, {"1200", "8400"}, {"4210", "1200"}, {"1000", "8400"},
                              {"4930", "1000"}, {"1200", "1890"}};
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
        const auto& p = pairs[i % 6];
        char date[16], amount[32];
        std::snprintf(date, sizeof date, "%02d.%02d.2007", 1 + i % 28, 1 + (i / 28) % 12);
        std::snprintf(amount, sizeof amount, "%d,%02d", 10 + i % 900, i % 100);
        rows.push_back({date, "Buchung " + std::to_string(i), amount, FindKontoByNummer(p[0]), FindKontoByNummer(p[1]),
                        0});
    }

    LoudPrompts prompts;
    zlv::ProfileStore profile;
    Clock clock;
    double bestForm = 1e9, bestDirect = 1e9;
    int64_t formSum = 0, directSum = 0;
    for (int round = 0; round < rounds; ++round) {
        EmptyBookings();
        {
            BookingFormLogic form(false, false, prompts, profile, clock);
            form.SetUp();
            const auto start = SteadyClock::now();
            for (const Row& r : rows) {
                form.dateText = r.date;
                form.buchungstext.editText = r.text;
                form.betragText = r.amount;
                form.brutto = true;
                form.soll.SelectRecord(r.soll);
                form.haben.SelectRecord(r.haben);
                form.WaehleSteuersatz();
                if (!form.OnBuchen()) return 1;
            }
            bestForm = std::min(bestForm, SecondsSince(start));
            form.Close();
        }
        formSum = GrossSum();
        EmptyBookings();
        const auto start = SteadyClock::now();
        for (const Row& r : rows) {
            CBuchung b;
            b[CBuchung::BELEGDATUM] = r.date;
            b[CBuchung::BUCHUNGSTEXT] = r.text;
            b[CBuchung::SOLLKONTO_NAME] = b[CBuchung::SOLLKONTO_NUMMER] = std::to_string(r.soll);
            b[CBuchung::HABENKONTO_NAME] = b[CBuchung::HABENKONTO_NUMMER] = std::to_string(r.haben);
            b[CBuchung::BRUTTO_BETRAG] = b[CBuchung::NETTO_BETRAG] = CentsText(ParseCents(r.amount));
            b[CBuchung::IM_STAPEL] = "1";
            const int32_t id = theKorvaxApi.AddRecord(theGlobal.m_dbBuchungen, -2, nullptr, 0, nullptr, -1, 1, nullptr);
            b.Write(id, true);
        }
        bestDirect = std::min(bestDirect, SecondsSince(start));
        directSum = GrossSum();
    }
    std::printf("%d bookings, best of %d rounds\n", count, rounds);
    std::printf("form    %8.3f s\n", bestForm);
    std::printf("direct  %8.3f s\n", bestDirect);
    std::printf("ratio   %8.2f x (target <= 2)\n", bestForm / bestDirect);
    bench::ReportRow("booking form", bestForm, "direct writes", bestDirect, "2.0");
    if (formSum != directSum)
        std::printf("gross sums differ: %s / %s\n", CentsText(formSum).c_str(), CentsText(directSum).c_str());
    theGlobal.CloseCompany();
    theKorvaxApi.Unload();
    zlv::removeTree(home);
    return formSum == directSum && prompts.messages == 0 ? 0 : 1;
}

#pragma once
// Local midnight of a day, for tests that compare dates. A header of its
// own, without the engine environment of company_session.h, so that a test
// program's environments keep the order its own files give them.

#include <ctime>

#include "zelvaro/data/date_selection.h"

namespace zlvtest {

inline std::time_t LocalDay(int day, int month, int year)
{
    std::time_t t = 0;
    zlv::MakeLocalDate(day, month, year, t);
    return t;
}

} // namespace zlvtest

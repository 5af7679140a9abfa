// starchart's command line: the usage, the values of its options and the
// command they make.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "CivilDate.h"
#include "CliCast.h"

namespace starchart {

extern const char kUsage[];

// Births run from 1902 to 2050, the overlays' dates to 2051.
inline constexpr int kFirstYear = 1902, kLastYear = 2050;

// The names of the conventions, by the engine's codes (STAR_ZI_HOUR_*,
// STAR_LEAP_MONTH_*).
inline constexpr const char *kZiHourRules[] = {"next-day", "same-day"};
inline constexpr const char *kLeapMonthRules[] = {"next", "split", "own"};

void CheckYear(int year, int lastYear = kLastYear);

// "YYYY-MM-DD" to a checked Gregorian date.
star::CivilDate ParseDate(std::string_view text, int lastYear = kLastYear);

// "YYYY-MM-DD HH:MM" to a clock time (days since 1899-12-30).
double ParseBirth(std::string_view text);

struct Command {
    enum Kind { kHelp, kChart, kLunar, kSolar } kind = kHelp;
    std::string birth, sex, name;  // kChart
    bool json = false;
    bool text = false;         // --text: the chart as text for notes
    bool markdown = false;     // --markdown with --text
    bool hourUnknown = false;  // --birth is a date; the twelve hours are cast
    CastRequest request;
    std::vector<std::string> lunar;  // kLunar: YEAR MONTH DAY
    bool leap = false;
    std::string solar;  // kSolar
};

// The command of the arguments, every combination checked.
Command ParseCommand(int argc, char **argv);

}  // namespace starchart

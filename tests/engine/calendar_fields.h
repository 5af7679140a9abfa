// The calendar fields both charts inherit from TKvrBase, compared for the
// tests that check a record built one way against one built another.
#pragma once

#include <cstring>
#include <string>

#include "Calendar.h"

namespace star {

// Name of the first calendar field in which the two records differ, empty
// when they all agree.
inline std::string FirstCalendarDifference(const TKvrBase &a, const TKvrBase &b)
{
    if (a.yearStem != b.yearStem)
        return "yearStem";
    if (a.yearBranch != b.yearBranch)
        return "yearBranch";
    if (a.lunarDate.year != b.lunarDate.year || a.lunarDate.month != b.lunarDate.month
        || a.lunarDate.day != b.lunarDate.day)
        return "lunarDate";
    if (a.birth != b.birth)
        return "birth";
    if (a.yearCycle != b.yearCycle)
        return "yearCycle";
    if (a.placementMonth != b.placementMonth)
        return "placementMonth";
    if (a.lunarDay != b.lunarDay)
        return "lunarDay";
    if (a.hour != b.hour)
        return "hour";
    if (a.lunarYear != b.lunarYear)
        return "lunarYear";
    if (a.yearStemCode != b.yearStemCode)
        return "yearStemCode";
    if (a.yearBranchCode != b.yearBranchCode)
        return "yearBranchCode";
    if (a.openingTerm != b.openingTerm)
        return "openingTerm";
    if (a.middleTerm != b.middleTerm)
        return "middleTerm";
    if (std::memcmp(a.yearPillar, b.yearPillar, sizeof a.yearPillar) != 0)
        return "yearPillar";
    if (std::memcmp(a.monthPillar, b.monthPillar, sizeof a.monthPillar) != 0)
        return "monthPillar";
    if (std::memcmp(a.dayPillar, b.dayPillar, sizeof a.dayPillar) != 0)
        return "dayPillar";
    if (std::memcmp(a.hourPillar, b.hourPillar, sizeof a.hourPillar) != 0)
        return "hourPillar";
    return "";
}

}  // namespace star

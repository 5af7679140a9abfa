// Helpers of the Four Pillars tests: a birth instant from its civil date and
// time, a chart cast from a birth, and the name of a pillar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "BaZi.h"
#include "CivilDate.h"

namespace star::bazi_test {

inline std::string NameOf(Pillar p)
{
    constexpr std::string_view kStems = "甲乙丙丁戊己庚辛壬癸";
    constexpr std::string_view kBranches = "子丑寅卯辰巳午未申酉戌亥";
    if (p.stem < 1 || p.stem > 10 || p.branch < 11 || p.branch > 22)
        return "?";
    return std::string(kStems.substr(3 * (p.stem - 1), 3))
           + std::string(kBranches.substr(3 * (p.branch - 11), 3));
}

inline double Instant(int y, int mo, int d, int h, int mi)
{
    return DayCount(y, mo, d) + (h * 60 + mi) / 1440.0;
}

inline TKvrBaZi Cast(double birth, uint8_t sex)
{
    TKvrBaZi chart;
    chart.SetBirth(birth);
    chart.SetSex(sex);
    chart.Compute();
    return chart;
}

}  // namespace star::bazi_test

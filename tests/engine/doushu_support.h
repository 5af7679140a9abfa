// Helpers of the natal-chart tests: lunar placement values set straight into
// the calendar record and cast, the palace an item stands in, and the bureau
// worked out independently from the nayin of a pillar.
#pragma once

#include <memory>
#include <string>

#include "Common.h"
#include "DouShu.h"
#include "ItemCodes.h"

namespace star::doushu_test {

using namespace branch;
using namespace code;

constexpr int Jia = 1, Yi = 2, Bing = 3, Ding = 4, WuStem = 5, Ji = 6, Geng = 7, Xin = 8, Ren = 9, Gui = 10;

struct LunarBirth {
    int stem;    // lunar year stem 1..10
    int branch;  // lunar year branch 1..12
    int month;   // placement month 1..12
    int day;     // lunar day 1..30
    int hour;    // hour branch 1..12
    bool male;
};

inline void SetLunar(TKvrDouShu &chart, const LunarBirth &b)
{
    chart.yearStem = b.stem;
    chart.yearBranch = b.branch;
    chart.yearStemCode = b.stem;
    chart.yearBranchCode = b.branch + 10;
    chart.yearCycle = 0;
    for (int c = 1; c <= 60; ++c)
        if (Wrap(c, 10) == b.stem && Wrap(c, 12) == b.branch)
            chart.yearCycle = c;
    chart.placementMonth = b.month;
    chart.lunarDay = b.day;
    chart.hour = b.hour;
    chart.SetSex(b.male ? 1 : 0);
}

inline std::unique_ptr<TKvrDouShu> CastLunar(const LunarBirth &b)
{
    auto chart = std::make_unique<TKvrDouShu>();
    SetLunar(*chart, b);
    chart->CastFromCalendar();
    return chart;
}

inline int PalaceOf(const TKvrDouShu &chart, int item) { return chart.FindItem(item).palace; }

// Element of the nayin of each pair of the sixty-year cycle (甲子乙丑 海中金,
// 丙寅丁卯 炉中火, ...), as its bureau: 水 2, 木 3, 金 4, 土 5, 火 6.
constexpr char kNayinElements[] = "金火木土金火水土金木水土火木水金火木土金火水土金木水土火木水";

inline int NayinBureau(int stem, int branchOrdinal)
{
    int place = 0;
    for (int c = 1; c <= 60; ++c)
        if (Wrap(c, 10) == stem && Wrap(c, 12) == branchOrdinal)
            place = c;
    if (place == 0)
        return 0;
    const std::string element(kNayinElements + 3 * ((place - 1) / 2), 3);  // one UTF-8 character
    if (element == "水")
        return 2;
    if (element == "木")
        return 3;
    if (element == "金")
        return 4;
    if (element == "土")
        return 5;
    if (element == "火")
        return 6;
    return 0;
}

}  // namespace star::doushu_test

#pragma once
// What a query reads of a member's chart, cast once through the engine's C
// entries and kept in a fixed record (no allocation per chart): where the
// palaces stand (命宫, 身宫), every star of every palace with the four
// twelve-star cycles, the natal transformations, the flights of the palaces'
// stems, the bureau, the year of the chart and the Four Pillars. Palaces are
// numbered by branch, 0 子 .. 11 亥; stems 0 甲 .. 9 癸.

#include "ChartCast.h"
#include "QueryWords.h"

#include <cstdint>
#include <cstring>
#include <star.h>

namespace chartsearch {

// What a cast must give: each bit names the engine entry that gives it.
enum Need : unsigned {
    NeedBlocks = 1,   // 命宫, the bureau, the year and the pillars (Dll_ChartCodes)
    NeedRows = 2,     // every star, the natal transformations, 身宫 (Dll_ChartCodes)
    NeedFlights = 4,  // Dll_Flights: the flights of the palaces' stems
    NeedCycles = 8,   // the cycles' stars (Dll_ChartCodes)
};

struct ChartFacts {
    ChartFacts()
    {
        std::memset(transformationOf, -1, sizeof transformationOf);
        std::memset(flight, -1, sizeof flight);
    }

    int8_t life = -1;                         // the palace of 命宫
    int8_t body = -1;                         // of 身宫
    int8_t bureau = 0;                        // 2 水二局 .. 6 火六局
    int8_t yearStem = -1, yearBranch = -1;    // the chart's (lunar) year
    int8_t pillarStem[4] = {-1, -1, -1, -1};  // year, month, day, hour pillars
    int8_t pillarBranch[4] = {-1, -1, -1, -1};
    uint64_t stars[12][4] = {};                       // bit c of palace p: item code c stands there
    int8_t transformationOf[kLastTransformable + 1];  // a star's natal transformation 0..3, or -1
    int8_t transformed[4] = {-1, -1, -1, -1};         // the palace of the star taking 禄 权 科 忌
    int8_t flight[12][4];  // the palace palace p's stem gives transformation k into

    // The palace of natal name n (0 命宫 .. 11 父母): the names run backward
    // from 命宫.
    int palaceNamed(int n) const { return life < 0 ? -1 : (life - n + 24) % 12; }
    bool has(int palace, int code) const
    {
        return palace >= 0 && (stars[palace][code >> 6] >> (code & 63) & 1) != 0;
    }
    // The fourteen main stars of a palace as bits (bit 0 紫微 .. 13 破军).
    uint16_t mainStars(int palace) const
    {
        if (palace < 0)
            return 0;
        const uint64_t bits = stars[palace][0] >> kFirstMainStar;
        return uint16_t(bits & 0x3FFF);
    }
};

// The engine's blocks and records for one cast at a time.
class ChartCaster {
public:
    ChartCaster();
    // Casts plan's chart for male and fills *facts with what needs asks;
    // false when the engine refuses the plan's options.
    bool cast(const CastPlan &plan, bool male, unsigned needs, ChartFacts *facts);

private:
    void readCodes(unsigned needs, ChartFacts *facts) const;

    StarChartCodes m_codes;
    StarFlights m_flights;
};

}  // namespace chartsearch

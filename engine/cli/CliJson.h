// starchart's JSON: every slot, header line, pillar and luck cell of a
// chart, how it was cast, and the overlays of a date.
#pragma once

#include <string>

#include "CliCast.h"
#include "CliChart.h"

namespace starchart {

// What the JSON of a chart tells besides its blocks.
struct ChartFacts {
    std::string birth;  // the birth as given (or the representative time of its hour)
    std::string hour;   // the 时辰 of a birth of unknown hour ("子" ...), or empty
    bool male = true;
    std::string name;
};

// The object of one chart, ending in a line break; `horoscope` is the
// object of HoroscopeJson or empty.
std::string ChartJson(const Chart &chart, const ChartFacts &facts, const CastRequest &request,
                      const CastTime &time, const std::string &horoscope);

// The table of the four transformations and the natal chart's four (by
// kind: the star and the branch it stands in), and the flights of the
// twelve palaces' stems, 子..亥: "transformations": {...}, "flights": [...].
std::string TransformationsJson(const Chart &chart, const std::string &table);

// The overlays of `date` on the chart.
std::string HoroscopeJson(const StarHoroscope &h, const std::string &date);

// "+08:00", "-04:00", "+05:30" ("+06:55:25" for an offset with seconds).
std::string UtcOffsetText(double minutes);

}  // namespace starchart

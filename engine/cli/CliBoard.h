// starchart's text board: the twelve palaces in their branch positions
// around the middle block of header lines, Four Pillars table, luck pillars
// and master stars; and the overlays of a date, one line a layer.
#pragma once

#include <string>

#include "CliChart.h"

namespace starchart {

// The board of the chart cast at `cast` (a day count) with `options`.
void PrintBoard(const Chart &chart, double cast, const StarOptions &options);

void PrintHoroscope(const StarHoroscope &h, const std::string &date);

}  // namespace starchart

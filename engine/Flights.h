// 宫干四化: the four transformations of each palace's stem and the palaces
// they fly into, 自化 and the opposite palace's flights into a palace (向心).
#pragma once

#include "DouShu.h"
#include "Transformations.h"
#include "star.h"

namespace star {

// The flights of the twelve palaces of a cast chart under `table`, into *out
// (its version set).
void CastFlights(const TKvrDouShu &chart, const TransformationTable &table, StarFlights *out);

}  // namespace star

#include "Flights.h"

#include "Common.h"

namespace star {

void CastFlights(const TKvrDouShu &chart, const TransformationTable &table, StarFlights *out)
{
    StarFlights flights{};
    flights.version = STAR_FLIGHTS_VERSION;
    // The palace of every code on the chart, read in one pass: the first
    // place FindItem would find (palaces 1..12, each slot in turn).
    int placeOf[code::Count] = {};
    for (int p = 12; p >= 1; --p)
        for (int s = TKvrDouShu::kSlots - 1; s >= 0; --s)
            if (const int item = chart.palaces[p][s]; item > code::None && item < code::Count)
                placeOf[item] = p;
    // Each palace's stem transforms four stars; each flies to where its star
    // stands, and into its own palace it is 自化.
    for (int p = 1; p <= 12; ++p) {
        StarPalaceFlights &from = flights.palace[p - 1];
        from.stem = chart.palaces[p][TKvrDouShu::kStemSlot];
        for (int k = 0; k < 4; ++k) {
            from.star[k] = table.star[from.stem - 1][k];
            const int star = from.star[k];
            from.toPalace[k] = star > code::None && star < code::Count ? placeOf[star] : 0;
            from.self[k] = from.toPalace[k] == p ? 1 : 0;
        }
    }
    // 向心: the stem of the palace opposite (six palaces on) transforming a
    // star here.
    for (int p = 1; p <= 12; ++p) {
        const StarPalaceFlights &opposite = flights.palace[Wrap(p + 6, 12) - 1];
        for (int k = 0; k < 4; ++k)
            flights.palace[p - 1].fromOpposite[k] = opposite.toPalace[k] == p ? opposite.star[k] : 0;
    }
    *out = flights;
}

}  // namespace star

// WorldPlaces: the world place list (WorldPlacesData.h) for the details
// page: the country box, the city box and the search of a birthplace by text
// typed in Chinese, English or pinyin initials.
//
// A place is named by its index in AllPlaces(). Mainland China is not in the
// list: its places are those of the place table (JingWei.h).
#pragma once

#include "WorldPlacesData.h"

#include <QList>
#include <QString>

namespace WorldPlaces {

struct Country {
    QString Code;    // "US"
    QString NameZh;  // "美国"
    QString NameEn;  // "United States"
};

// The countries of the list, by English name with letter case ignored.
QList<Country> Countries();

// The indices of the cities of a country named by its code, Chinese name or
// English name (letter case ignored), in table order (by state, then English
// name); empty for a country the list lacks.
QList<int> CitiesOf(const QString &country);

struct Place {
    QString CountryCode, CountryZh, CountryEn;
    QString StateZh, StateEn;  // empty where the list has no state
    QString CityZh, CityEn;
    QString Zone;  // IANA time zone
    double Latitude = 0;
    double Longitude = 0;
};

// The place at an index of AllPlaces().
Place PlaceAt(int index);

// The city box's text: the Chinese name, with the state in full-width
// brackets when there is one ("纽约（纽约州）", "伦敦（英格兰东部及东南部）").
QString CityLabel(int index);

// A candidate's text: country, then the city box's text ("美国 纽约（纽约州）").
QString PlaceLabel(int index);

// The places the typed text may mean, best first. The text is a city's name
// or the beginning of one, or "country/city" ("／" too) where both parts are
// read that way: the country part means the country whose code it is and
// those it names best (by whole name if any: 美国 is not also 美国本土外小岛屿),
// and an empty city part means all their cities. A name is
// the Chinese name, the English name (letter case and accents ignored:
// "zurich" finds Zürich) or the pinyin initials of the Chinese name, position
// by position as the member search reads them ("ny" finds 纽约). Ranks:
//   1. the whole name: Chinese or English name equal to the text;
//   2. the whole name by initials: one initial for each of its characters;
//   3. a name that begins with the text;
//   4. a name whose first characters have the text's initials.
// Within a rank, table order (country code, state, city). No other weighting
// (no population, no capitals first). At most `limit` places when limit > 0.
QList<int> Search(const QString &typed, int limit = 0);

}  // namespace WorldPlaces

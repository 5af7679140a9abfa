// The place table of the details page as constant data, free of Qt so that
// command-line tools read the same rows: city, province, postal code, area
// code and the coordinates of every place. Generated into JingWeiData.cpp by
// tools/gen_places.
#pragma once

#include <cstring>

namespace JingWei {

struct PlaceRecord {
    const char *City;      // city or county, at most 14 bytes of GBK
    const char *Province;  // one of ProvinceNames, at most 6 bytes of GBK
    const char *Zip;       // postal code, up to 6 characters; empty for 台湾
    const char *AreaCode;  // telephone area code, up to 5 characters
    double Longitude;      // degrees east; 0 when not known
    double Latitude;       // degrees north; 0 when not known
};

inline constexpr int PlaceCount = 2320;
inline constexpr int ProvinceCount = 32;

// Grouped by province in the order of ProvinceNames, except that the rows of
// 台湾 stand between 四川 and 天津; within a province in the table's order.
extern const PlaceRecord PlaceTable[PlaceCount];

// The items of the province box, in their order ("安徽" … "重庆", "台湾").
extern const char *const ProvinceNames[ProvinceCount];

// The record of a province and city (UTF-8), or nullptr when the table has
// no such place. Province and city name one place at most.
inline const PlaceRecord *FindPlace(const char *province, const char *city)
{
    for (const PlaceRecord &place : PlaceTable)
        if (std::strcmp(place.Province, province) == 0 && std::strcmp(place.City, city) == 0)
            return &place;
    return nullptr;
}

}  // namespace JingWei

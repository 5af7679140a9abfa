// The world place list as constant data, free of Qt so that command-line
// tools read the same rows: about 4,200 cities outside mainland China (whose
// places are the place table's, JingWeiData.h) with their Chinese and English
// names, the IANA zone of their region and their coordinates. Generated into
// WorldPlacesData.cpp by tools/gen_world_places from data/world_places.tsv.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace WorldPlaces {

struct CountryRecord {
    const char *Code;       // ISO 3166 code ("US"; "XK" for Kosovo)
    const char *NameZh;     // "美国"
    const char *NameEn;     // "United States"
    const char *NameAscii;  // the English name in plain ASCII letters ("Cote d'Ivoire")
};

struct PlaceRecord {
    int Country;            // index in AllCountries()
    const char *StateZh;    // state or province, "纽约州"; empty where the list has none
    const char *StateEn;    // "New York"
    const char *CityZh;     // "纽约"; the English name where no Chinese one is known
    const char *CityEn;     // "New York"
    const char *CityAscii;  // the English name in plain ASCII letters ("Tromso" for Tromsø)
    const char *Zone;       // IANA time zone, "America/New_York"
    double Latitude;        // degrees north, negative south
    double Longitude;       // degrees east, negative west
};

// By country code.
std::span<const CountryRecord> AllCountries();

// By country code, state (English), city (English), then coordinates.
std::span<const PlaceRecord> AllPlaces();

inline const CountryRecord &CountryOf(const PlaceRecord &place) { return AllCountries()[place.Country]; }

namespace Detail {

inline bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

inline std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

inline bool namesCity(const PlaceRecord &place, std::string_view city)
{
    return city == place.CityZh || equalsIgnoringAsciiCase(city, place.CityEn)
           || equalsIgnoringAsciiCase(city, place.CityAscii);
}

inline bool namesCountry(const CountryRecord &country, std::string_view name)
{
    return name == country.NameZh || equalsIgnoringAsciiCase(name, country.NameEn)
           || equalsIgnoringAsciiCase(name, country.NameAscii) || equalsIgnoringAsciiCase(name, country.Code);
}

}  // namespace Detail

// Every place a name (UTF-8) names exactly, in table order: the city's
// Chinese name ("纽约"), its English name with ASCII letters in either case
// ("new york"), with or without its accents ("Tromsø", "tromso"), or country and city joined by "/" or "／"
// ("美国/纽约", "United States/New York", "US/纽约"), the country by its Chinese or English name or its code.
// Blanks around the parts are ignored. Several places for an ambiguous name ("伦敦" is in England, Ontario,
// Kentucky and Kiribati); none for a name the list lacks.
inline std::vector<const PlaceRecord *> FindPlaces(std::string_view name)
{
    std::string_view country, city = Detail::trimmed(name);
    for (std::string_view slash : {std::string_view("/"), std::string_view("\xEF\xBC\x8F")}) {
        const std::size_t at = name.find(slash);
        if (at != std::string_view::npos) {
            country = Detail::trimmed(name.substr(0, at));
            city = Detail::trimmed(name.substr(at + slash.size()));
            break;
        }
    }
    std::vector<const PlaceRecord *> found;
    if (city.empty())
        return found;
    for (const PlaceRecord &place : AllPlaces()) {
        if (Detail::namesCity(place, city)
            && (country.empty() || Detail::namesCountry(CountryOf(place), country)))
            found.push_back(&place);
    }
    return found;
}

}  // namespace WorldPlaces

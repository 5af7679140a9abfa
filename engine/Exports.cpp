// The three C entries of the library.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "Calendar.h"
#include "DouShu.h"
#include "Flights.h"
#include "Horoscope.h"
#include "Names.h"
#include "Render.h"
#include "SolarTime.h"
#include "star.h"

namespace {

// Version 1 callers pass the first three fields only; version 2 appends the
// solar-term comparison, version 3 the table of the four transformations, at
// the same offsets on every target.
static_assert(offsetof(StarOptions, termsBy) == 12 && offsetof(StarOptions, birthInstant) == 16
              && offsetof(StarOptions, transformations) == 24
              && offsetof(StarOptions, transformationTable) == 28 && sizeof(StarOptions) >= 188);
static_assert(sizeof StarOptions{}.transformationTable == sizeof(star::TransformationTable));

// The conventions of a caller's options for a birth cast at `birth`, or false
// for a version or value the engine does not know. Only the fields of the
// caller's version are read.
bool ReadOptions(const StarOptions *given, double birth, star::CastRules *rules)
{
    *rules = star::CastRules{};
    if (!given)
        return true;
    // An older caller's record has only its own fields, and (without the
    // double of version 2) only the alignment of its integers: its bytes are
    // copied into a whole record before any field is read.
    int32_t version = 0;
    std::memcpy(&version, given, sizeof version);
    if (version < 1 || version > STAR_OPTIONS_VERSION)
        return false;
    constexpr std::size_t kSizeOfVersion[] = {0, offsetof(StarOptions, termsBy),
                                              offsetof(StarOptions, transformations), sizeof(StarOptions)};
    static_assert(std::size(kSizeOfVersion) == STAR_OPTIONS_VERSION + 1);
    StarOptions copy{};
    std::memcpy(&copy, given, kSizeOfVersion[version]);
    const StarOptions *options = &copy;
    if (options->ziHour != STAR_ZI_HOUR_NEXT_DAY && options->ziHour != STAR_ZI_HOUR_SAME_DAY)
        return false;
    if (options->leapMonth < STAR_LEAP_MONTH_NEXT || options->leapMonth > STAR_LEAP_MONTH_OWN)
        return false;
    rules->ziHour = options->ziHour;
    rules->leapMonth = options->leapMonth;
    if (version >= 2) {
        if (options->termsBy == STAR_TERMS_BY_INSTANT) {
            // Clocks run from UTC-12 to UTC+14 and apparent solar time within
            // about 12 h 16 min of UTC: a birth's instant in Beijing time lies
            // within a day of the time it is cast at (false for NaN).
            if (!(std::fabs(options->birthInstant - birth) <= 1.0))
                return false;
            rules->termsByInstant = true;
            rules->termInstant = options->birthInstant;
        } else if (options->termsBy != STAR_TERMS_BY_CAST_TIME) {
            return false;
        }
    }
    if (version >= 3) {
        if (options->transformations == STAR_TRANSFORMATIONS_TABLE) {
            if (star::TransformationTableFault(options->transformationTable) != 0)
                return false;
            std::memcpy(rules->transformations.star, options->transformationTable,
                        sizeof rules->transformations.star);
        } else if (options->transformations != STAR_TRANSFORMATIONS_SYSTEM) {
            return false;
        }
    }
    return true;
}

// The GBK (or ASCII) text into a cell of `size` bytes, NUL-padded.
void CopyText(const char *text, char *cell, std::size_t size)
{
    std::memset(cell, 0, size);
    std::strncpy(cell, text, size - 1);
}

}  // namespace

extern "C" {

STAR_API void STAR_CALL Dll_Pan(double birth, uint8_t male, int32_t reserved, void *palaces, void *header,
                                void *pillars, void *luck)
{
    (void)reserved;  // the front end passes 1; it changes nothing
    if (!palaces || !header || !pillars || !luck)
        return;
    star::Pan(birth, male != 0, static_cast<char *>(palaces), static_cast<char *>(header),
              static_cast<char *>(pillars), static_cast<char *>(luck));
}

STAR_API int32_t STAR_CALL Dll_PanEx(double birth, uint8_t male, const StarOptions *options, void *palaces,
                                     void *header, void *pillars, void *luck)
{
    star::CastRules rules;
    if (!palaces || !header || !pillars || !luck || !ReadOptions(options, birth, &rules))
        return 0;
    star::Pan(birth, male != 0, static_cast<char *>(palaces), static_cast<char *>(header),
              static_cast<char *>(pillars), static_cast<char *>(luck), rules);
    return 1;
}

STAR_API int32_t STAR_CALL Dll_TrueSolarTime(double standardTime, double longitude, StarSolarTime *out)
{
    star::SolarTimeParts parts;
    if (!out || !star::TrueSolarTime(standardTime, longitude, &parts))
        return 0;
    *out = StarSolarTime{parts.apparent, parts.longitudeMinutes, parts.equationMinutes};
    return 1;
}

STAR_API int32_t STAR_CALL Dll_Horoscope(double birth, uint8_t male, const StarOptions *options, double date,
                                         StarHoroscope *out)
{
    star::CastRules rules;
    if (!out || out->version != STAR_HOROSCOPE_VERSION || !ReadOptions(options, birth, &rules))
        return 0;
    return star::CastHoroscope(birth, male != 0, rules, date, out) ? 1 : 0;
}

STAR_API int32_t STAR_CALL Dll_MovingStarName(int32_t year, int32_t star, char *text)
{
    const char *name = (year == 0 || year == 1) ? star::MovingStarName(year == 1, star) : nullptr;
    if (!name || !text)
        return 0;
    std::strcpy(text, name);
    return 1;
}

STAR_API int32_t STAR_CALL Dll_PalaceRows(double birth, uint8_t male, const StarOptions *options,
                                          StarPalaceRow *rows)
{
    star::CastRules rules;
    if (!rows || !ReadOptions(options, birth, &rules))
        return 0;
    star::TKvrDouShu natal(birth, male != 0 ? 1 : 0, rules);
    natal.CastFromCalendar();
    star::ListPalaceRows(natal, rows);
    return 1;
}

STAR_API int32_t STAR_CALL Dll_ChartCodes(double birth, uint8_t male, const StarOptions *options,
                                          StarChartCodes *out)
{
    star::CastRules rules;
    if (!out || out->version != STAR_CHART_CODES_VERSION || !ReadOptions(options, birth, &rules))
        return 0;
    star::TKvrDouShu natal(birth, male != 0 ? 1 : 0, rules);
    natal.CastFromCalendar();
    star::ListChartCodes(natal, out);
    return 1;
}

STAR_API int32_t STAR_CALL Dll_TransformationPreset(int32_t preset, StarTransformationPreset *out)
{
    static_assert(STAR_PRESET_COUNT == star::kTransformationPresetCount);
    if (!out || preset < 0 || preset >= STAR_PRESET_COUNT)
        return 0;
    const star::TransformationPreset &p = star::kTransformationPresets[preset];
    std::memcpy(out->table, p.table.star, sizeof out->table);
    CopyText(p.key, out->key, sizeof out->key);
    CopyText(p.name, out->name, sizeof out->name);
    CopyText(p.source, out->source, sizeof out->source);
    return 1;
}

STAR_API int32_t STAR_CALL Dll_TransformationTableFault(const int32_t table[10][4])
{
    if (!table)
        return -1;
    return star::TransformationTableFault(*reinterpret_cast<const int32_t(*)[10][4]>(table));
}

STAR_API int32_t STAR_CALL Dll_Flights(double birth, uint8_t male, const StarOptions *options,
                                       StarFlights *out)
{
    star::CastRules rules;
    if (!out || out->version != STAR_FLIGHTS_VERSION || !ReadOptions(options, birth, &rules))
        return 0;
    star::TKvrDouShu natal(birth, male != 0 ? 1 : 0, rules);
    natal.CastFromCalendar();
    star::CastFlights(natal, rules.transformations, out);
    return 1;
}

STAR_API int32_t STAR_CALL Dll_BrightnessName(int32_t brightness, char *text)
{
    if (!text || brightness < 1 || brightness >= star::kBrightnessCount)
        return 0;
    std::memcpy(text, star::BrightnessEntry(brightness), star::kShortNameSize);
    text[star::kShortNameSize] = '\0';
    return 1;
}

STAR_API int32_t STAR_CALL Dll_ItemName(int32_t code, char *text)
{
    if (!text || code < 0 || code >= star::kItemCount)
        return 0;
    if (code == 0) {
        text[0] = '\0';  // nothing (the table holds a full-width space for the blocks)
        return 1;
    }
    std::memcpy(text, star::ItemEntry(code), star::kItemNameSize);
    text[star::kItemNameSize] = '\0';
    return 1;
}

STAR_API int32_t STAR_CALL Dll_LunarToSolar(int32_t year, int32_t month, int32_t day, double *out)
{
    return star::ToSolar(year, month, day, out) ? 1 : 0;
}

STAR_API LunarDate *STAR_CALL Dll_SolarToLunar(double date, LunarDate *record)
{
    if (!record)
        return record;
    *record = LunarDate{0, 0, 0};
    // The comparisons fail for NaN; the range check comes before the
    // conversion to int, which would be undefined for huge values.
    constexpr double kFirst = star::kFirstSpanDay;
    constexpr double kEnd = star::kLastSpanDay + 1.0;
    if (!(date >= kFirst && date < kEnd))
        return record;
    const star::CivilDate civil = star::CivilFromDayCount(static_cast<int>(date));
    star::ToLunar(civil.year, civil.month, civil.day, record);
    return record;
}

}  // extern "C"

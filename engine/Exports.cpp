// The three C entries of the library.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Calendar.h"
#include "DouShu.h"
#include "Horoscope.h"
#include "Names.h"
#include "Render.h"
#include "SolarTime.h"
#include "star.h"

namespace {

// Version 1 callers pass the first three fields only; version 2 appends the
// solar-term comparison at the same offsets on every target.
static_assert(offsetof(StarOptions, termsBy) == 12 && offsetof(StarOptions, birthInstant) == 16
              && sizeof(StarOptions) == 24);

// The conventions of a caller's options for a birth cast at `birth`, or false
// for a version or value the engine does not know. Only the fields of the
// caller's version are read.
bool ReadOptions(const StarOptions *options, double birth, star::CastRules *rules)
{
    *rules = star::CastRules{};
    if (!options)
        return true;
    if (options->version != 1 && options->version != STAR_OPTIONS_VERSION)
        return false;
    if (options->ziHour != STAR_ZI_HOUR_NEXT_DAY && options->ziHour != STAR_ZI_HOUR_SAME_DAY)
        return false;
    if (options->leapMonth < STAR_LEAP_MONTH_NEXT || options->leapMonth > STAR_LEAP_MONTH_OWN)
        return false;
    rules->ziHour = options->ziHour;
    rules->leapMonth = options->leapMonth;
    if (options->version == 1)
        return true;
    if (options->termsBy == STAR_TERMS_BY_CAST_TIME)
        return true;
    if (options->termsBy != STAR_TERMS_BY_INSTANT)
        return false;
    // Clocks run from UTC-12 to UTC+14 and apparent solar time within about
    // 12 h 16 min of UTC: a birth's instant in Beijing time lies within a day
    // of the time it is cast at (false for NaN).
    if (!(std::fabs(options->birthInstant - birth) <= 1.0))
        return false;
    rules->termsByInstant = true;
    rules->termInstant = options->birthInstant;
    return true;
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

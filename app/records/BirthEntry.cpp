#include "BirthEntry.h"

#include "BirthInstant.h"
#include "IntegerText.h"
#include "KeloError.h"

#include <QDate>
#include <cmath>
#include <limits>

namespace {

// A converted value that the date functions can take (0 to 65535). Larger
// or negative numbers are not wrapped round: 65537 is no month 1.
bool fitsUnsigned16(std::int64_t v) { return v >= 0 && v <= 0xFFFF; }

}  // namespace

BirthEntry SplitBirthday(double instant)
{
    const DayAndMinute at = SplitInstant(instant);
    BirthEntry e;
    e.year = QString::number(at.date.year());
    e.month = QString::number(at.date.month());
    e.day = QString::number(at.date.day());
    e.hour = QString::number(at.minute / 60);
    e.minute = QString::number(at.minute % 60);
    return e;
}

namespace {

// The lunar form of a Gregorian day; empty outside the calendar's years.
std::optional<BirthEntry> lunarEntry(const QDate &date, SolarToLunarFn solarToLunar)
{
    std::int32_t year = 0, month = 0, day = 0;
    if (!solarToLunar || !solarToLunar(KeloDate(date), &year, &month, &day) || month == 0 || day == 0)
        return std::nullopt;
    BirthEntry e;
    e.calendar = BirthCalendar::Lunar;
    e.year = QString::number(year);
    e.month = QString::number(month < 0 ? -month : month);
    e.day = QString::number(day);
    e.leap = month < 0;
    return e;
}

}  // namespace

BirthEntry ShownBirthday(double instant, SolarToLunarFn solarToLunar)
{
    BirthEntry shown = SplitBirthday(instant);
    const int year = shown.year.toInt();
    if (year >= FirstBirthYear && year <= LastBirthYear)
        return shown;
    const auto lunar = lunarEntry(SplitInstant(instant).date, solarToLunar);
    const int lunarYear = lunar ? lunar->year.toInt() : 0;
    if (lunarYear < FirstBirthYear || lunarYear > LastBirthYear)
        return shown;
    BirthEntry e = *lunar;
    e.hour = shown.hour;
    e.minute = shown.minute;
    return e;
}

std::optional<BirthEntry> ConvertBirthEntry(const BirthEntry &entry, BirthCalendar to,
                                            LunarToSolarFn lunarToSolar, SolarToLunarFn solarToLunar)
{
    if (entry.calendar == to)
        return entry;
    const auto year = ParseIntegerText(entry.year);
    const auto month = ParseIntegerText(entry.month);
    const auto day = ParseIntegerText(entry.day);
    if (!year || !month || !day || !fitsUnsigned16(*year) || *month < 1 || *month > 12 || *day < 1
        || *day > 31)
        return std::nullopt;
    std::optional<BirthEntry> converted;
    if (to == BirthCalendar::Lunar) {
        const QDate date{int(*year), int(*month), int(*day)};
        if (date.isValid())
            converted = lunarEntry(date, solarToLunar);
    } else {
        double out = 0;
        if (lunarToSolar
            && lunarToSolar(std::int32_t(*year), std::int32_t(entry.leap ? -*month : *month),
                            std::int32_t(*day), &out)
            && std::isfinite(out)) {
            converted = SplitBirthday(std::floor(out));
            converted->calendar = BirthCalendar::Gregorian;
        }
    }
    if (converted) {
        converted->hour = entry.hour;
        converted->minute = entry.minute;
    }
    return converted;
}

double CombineBirthday(const BirthEntry &entry, LunarToSolarFn lunarToSolar)
{
    const std::int64_t year = IntegerFromText(entry.year);
    if (!fitsUnsigned16(year) || year < FirstBirthYear || year > LastBirthYear)
        throw KeloError(BirthMessages::YearRange);
    const std::int64_t month = IntegerFromText(entry.month);
    const std::int64_t day = IntegerFromText(entry.day);
    const std::int64_t hour = IntegerFromText(entry.hour);
    const std::int64_t minute = IntegerFromText(entry.minute);
    const bool leap = entry.leap;
    for (std::int64_t v : {month, day, hour, minute})
        if (!fitsUnsigned16(v))
            throw KeloError(BirthMessages::InvalidDate);

    double date = 0;
    if (entry.calendar == BirthCalendar::Lunar) {
        // No lunar year has a month 0 or beyond 12; the conversion is not
        // asked about such a month.
        if (month < 1 || month > 12 || day < 1 || !lunarToSolar)
            throw KeloError(BirthMessages::InvalidDate);
        double out = 0;
        if (!lunarToSolar(std::int32_t(year), std::int32_t(leap ? -month : month), std::int32_t(day), &out)
            || !std::isfinite(out))
            throw KeloError(BirthMessages::InvalidDate);
        date = std::floor(out);
    } else {
        if (!QDate::isValid(int(year), int(month), int(day)))
            throw KeloError(BirthMessages::InvalidDate);
        date = KeloDate(QDate(int(year), int(month), int(day)));
    }
    if (hour > 23 || minute > 59)
        throw KeloError(BirthMessages::InvalidDate);
    return date + double(hour * 60 + minute) / 1440.0;
}

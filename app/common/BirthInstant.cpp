#include "BirthInstant.h"

#include "star.h"

#include <cmath>
#include <cstdint>

namespace {

const QDate DayZero(1899, 12, 30);
constexpr std::int64_t MillisecondsPerDay = 86400000;

}  // namespace

double KeloDate(const QDate &date) { return double(DayZero.daysTo(date)); }

double KeloDateTime(const QDateTime &localTime)
{
    const QDateTime t = localTime.toLocalTime();
    return KeloDate(t.date()) + t.time().msecsSinceStartOfDay() / double(MillisecondsPerDay);
}

QDate KeloToDate(double instant) { return DayZero.addDays(std::int64_t(std::floor(instant))); }

DayAndMinute SplitInstant(double instant)
{
    if (!std::isfinite(instant))
        instant = 0;
    double day = std::floor(instant);
    std::int64_t ms = std::llround((instant - day) * double(MillisecondsPerDay));
    if (ms >= MillisecondsPerDay) {
        day += 1;
        ms -= MillisecondsPerDay;
    }
    return {DayZero.addDays(std::int64_t(day)), int(ms / 60000)};
}

bool EngineSolarToLunar(double date, std::int32_t *year, std::int32_t *month, std::int32_t *day)
{
    LunarDate lunar{};
    Dll_SolarToLunar(date, &lunar);
    *year = lunar.year;
    *month = lunar.month;
    *day = lunar.day;
    return lunar.year != 0;
}

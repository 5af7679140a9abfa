#pragma once
// Instants as the records and the chart engine keep them: a double counting
// days since 1899-12-30 00:00, the fraction being the time of day on the
// civil clock at which the birth was entered.

#include <QDate>
#include <QDateTime>

#include <cstdint>

// 00:00 of a day.
double KeloDate(const QDate &date);
// A local clock time, to the millisecond.
double KeloDateTime(const QDateTime &localTime);
// The span the chart engine casts: births from 1902-01-01 00:00 to
// 2051-12-31 22:59:59 (the last day of its calendar, the birth plus an hour
// staying inside it).
inline constexpr double kFirstCastInstant = 732;   // 1902-01-01
inline constexpr double kLastCalendarDay = 55518;  // 2051-12-31
inline constexpr double kLastCastInstant = kLastCalendarDay + (23 * 3600 - 1) / 86400.0;
inline bool IsCastable(double instant) { return instant >= kFirstCastInstant && instant <= kLastCastInstant; }

// The day of an instant, the time dropped.
QDate KeloToDate(double instant);

// The engine's lunar date of a day (Dll_SolarToLunar), in the shape the birth
// entry rules take; false outside the engine's calendar.
bool EngineSolarToLunar(double date, std::int32_t *year, std::int32_t *month, std::int32_t *day);

// The day and the minute of the day of an instant. The time is read to the
// millisecond first, so 10:30 stored as a binary fraction does not come back
// as 10:29; seconds are dropped. A non-finite instant reads as 0.
struct DayAndMinute {
    QDate date;
    int minute = 0;  // 0..1439
};
DayAndMinute SplitInstant(double instant);

#pragma once
// True solar time of a birth in China: the clock time taken back to China's
// standard time (UTC+8) by the time-zone database's rules for Asia/Shanghai
// (Asia/Taipei for 台湾), which hold the summer times of 1919, 1940-1949 and
// 1986-1991, then turned into local apparent solar time at the birthplace's
// longitude by the chart engine (4 minutes a degree from 120°E and the
// equation of time).

#include <QString>

inline constexpr const char *kChinaZone = "Asia/Shanghai";

struct SummerTime {
    double minutes = 0;        // 0, or -60 when the clocks ran an hour ahead
    bool repeated = false;     // the clock showed this time twice (summer time ending)
    bool skipped = false;      // the clock never showed it (summer time beginning)
    bool zoneMissing = false;  // the system has no data for the zone: nothing taken off
};

// The summer time of a clock time (day count) in a zone of standard time
// UTC+8. A time shown twice is read as the first, still summer time; a time
// never shown as standard time.
SummerTime SummerTimeAt(double civil, const char *zone = kChinaZone);

struct TrueSolarTime {
    bool ok = false;     // false: no longitude in range, or an instant out of range
    double instant = 0;  // local apparent solar time, day count, seconds kept
    SummerTime summer;
    double longitudeMinutes = 0;  // 4 minutes a degree from 120°E
    double equationMinutes = 0;   // equation of time
    double totalMinutes() const { return summer.minutes + longitudeMinutes + equationMinutes; }
};

TrueSolarTime ToTrueSolarTime(double civil, double longitude, const char *zone = kChinaZone);

// "1990-01-27 11:38" of an instant, to the minute (seconds dropped, as a
// clock shows them).
QString InstantMinuteText(double instant);

// What a birth to be cast by true solar time is cast by when its birthplace
// gives no longitude, in the words of the chart line and the details page.
inline QString PlaceUnknownClockTimeText() { return QStringLiteral("出生地经度不明，按钟表时间排盘"); }

#pragma once
// True solar time of a birth anywhere: the clock time read in the
// birthplace's zone by the time-zone database's rules (for China
// Asia/Shanghai, with the summer times of 1919, 1940-1949 and 1986-1991;
// Asia/Taipei for 台湾; abroad the zone of the place, with its changes of
// standard offset and its summer times), giving the birth's instant; then
// turned into local apparent solar time at the birthplace's longitude by the
// chart engine: the instant plus longitude / 15 hours plus the equation of
// time.

#include <QString>

inline constexpr const char *kChinaZone = "Asia/Shanghai";

struct SummerTime {
    double minutes = 0;        // 0, or -60 when the clocks ran an hour ahead
    bool repeated = false;     // the clock showed this time twice (summer time ending)
    bool skipped = false;      // the clock never showed it (summer time beginning)
    bool zoneMissing = false;  // the system has no data for the zone: nothing taken off
};

// A clock time (day count) read in a zone: the offset from UTC its clock
// showed then. A time shown twice is read as the first (still summer time);
// a time never shown (the clocks jumped over it) as standard time. Without
// the zone's data the clock is taken as China's standard time, UTC+8.
struct ClockReading {
    bool zoneMissing = false;
    bool repeated = false;
    bool skipped = false;
    int offsetSeconds = 8 * 3600;  // the clock's offset from UTC
    bool summer = false;           // the offset is a summer time's
    double utc = 0;                // the instant, as a day count of UTC
    // The instant as a day count of Beijing standard time (UTC+8), as the
    // engine compares it with the solar terms.
    double beijing() const { return utc + 8.0 / 24.0; }
};
ClockReading ReadClock(double civil, const char *zone);

// "UTC+08:00", "UTC−04:00", "UTC+05:30" of an offset in seconds.
QString UtcOffsetText(int offsetSeconds);

// The summer time of a clock time (day count) in a zone of standard time
// UTC+8. A time shown twice is read as the first, still summer time; a time
// never shown as standard time.
SummerTime SummerTimeAt(double civil, const char *zone = kChinaZone);

struct TrueSolarTime {
    bool ok = false;              // false: no longitude in range, or an instant out of range
    double instant = 0;           // local apparent solar time, day count, seconds kept
    SummerTime summer;            // in a zone of standard time UTC+8: what the clock ran ahead of it
    ClockReading clock;           // the clock time read in its zone
    double longitudeMinutes = 0;  // 4 minutes a degree from 120°E
    double equationMinutes = 0;   // equation of time
    double totalMinutes() const { return summer.minutes + longitudeMinutes + equationMinutes; }
    // 4 minutes a degree from Greenwich.
    double longitudeFromGreenwichMinutes() const { return longitudeMinutes + 480; }
};

TrueSolarTime ToTrueSolarTime(double civil, double longitude, const char *zone = kChinaZone);

// "1990-01-27 11:38" of an instant, to the minute (seconds dropped, as a
// clock shows them).
QString InstantMinuteText(double instant);

// What a birth to be cast by true solar time is cast by when its birthplace
// gives no longitude, in the words of the chart line and the details page.
inline QString PlaceUnknownClockTimeText() { return QStringLiteral("出生地经度不明，按钟表时间排盘"); }

#include "TrueSolarTime.h"

#include "BirthInstant.h"
#include "ErrorPath.h"

#include <star.h>

#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr qint64 kUnixEpochDay = 25569;  // 1970-01-01 as a day count
constexpr int kStandardOffset = 8 * 3600;

const QTimeZone &ZoneNamed(const char *name)
{
    static QHash<QByteArray, QTimeZone> zones;
    const QByteArray id(name);
    auto it = zones.find(id);
    if (it == zones.end())
        it = zones.insert(id, QTimeZone(id));
    return *it;
}

}  // namespace

ClockReading ReadClock(double civil, const char *zoneName)
{
    ClockReading reading;
    reading.utc = civil - reading.offsetSeconds / 86400.0;
    if (!std::isfinite(civil))
        return reading;
    const QTimeZone &zone = ZoneNamed(zoneName);
    if (!zone.isValid()) {
        static QSet<QByteArray> told;
        if (!told.contains(zoneName))
            Fail(lcChart, QStringLiteral("reading the time zone %1").arg(QLatin1String(zoneName)),
                 QStringLiteral("the system has no data for it; the clock is read as UTC+8"), nullptr);
        told.insert(zoneName);
        reading.zoneMissing = true;
        return reading;
    }
    // The offsets the zone had within two days of the time: the clock showed
    // it at each whose instant, wall time less the offset, has that offset.
    const qint64 wall = std::llround((civil - kUnixEpochDay) * 86400.0);
    const QDateTime near = QDateTime::fromSecsSinceEpoch(wall, QTimeZone::utc());
    QList<int> candidates{zone.offsetFromUtc(near)};
    for (const QTimeZone::OffsetData &t : zone.transitions(near.addDays(-2), near.addDays(2)))
        candidates << t.offsetFromUtc;
    candidates << zone.offsetFromUtc(near.addDays(-2)) << zone.offsetFromUtc(near.addDays(2));
    QList<int> shown;
    for (int offset : std::as_const(candidates))
        if (!shown.contains(offset)
            && zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(wall - offset, QTimeZone::utc())) == offset)
            shown << offset;
    std::sort(shown.begin(), shown.end(), std::greater<>());
    reading.repeated = shown.size() > 1;
    reading.skipped = shown.isEmpty();
    // The first of two showings comes earlier, at the larger offset; a time
    // never shown is read in the standard time around it.
    reading.offsetSeconds = reading.skipped ? zone.standardTimeOffset(near) : shown.first();
    const QDateTime instant = QDateTime::fromSecsSinceEpoch(wall - reading.offsetSeconds, QTimeZone::utc());
    reading.summer = reading.offsetSeconds != zone.standardTimeOffset(instant);
    reading.utc = civil - reading.offsetSeconds / 86400.0;
    return reading;
}

QString UtcOffsetText(int offsetSeconds)
{
    const int minutes = std::abs(offsetSeconds) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(offsetSeconds < 0 ? QChar(0x2212) : QChar(u'+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

SummerTime SummerTimeAt(double civil, const char *zoneName)
{
    const ClockReading reading = ReadClock(civil, zoneName);
    SummerTime summer;
    summer.zoneMissing = reading.zoneMissing;
    summer.repeated = reading.repeated;
    summer.skipped = reading.skipped;
    summer.minutes = -(reading.offsetSeconds - kStandardOffset) / 60.0;
    return summer;
}

TrueSolarTime ToTrueSolarTime(double civil, double longitude, const char *zone)
{
    TrueSolarTime t;
    t.clock = ReadClock(civil, zone);
    t.summer.zoneMissing = t.clock.zoneMissing;
    t.summer.repeated = t.clock.repeated;
    t.summer.skipped = t.clock.skipped;
    t.summer.minutes = -(t.clock.offsetSeconds - kStandardOffset) / 60.0;
    // The engine takes the instant in UTC+8 and counts the longitude from
    // 120°E: UTC plus longitude / 15 hours, plus the equation of time.
    StarSolarTime parts{};
    if (Dll_TrueSolarTime(t.clock.beijing(), longitude, &parts) != 1)
        return t;
    t.ok = true;
    t.instant = parts.apparent;
    t.longitudeMinutes = parts.longitudeMinutes;
    t.equationMinutes = parts.equationMinutes;
    return t;
}

QString InstantMinuteText(double instant)
{
    const qint64 seconds = std::llround(instant * 86400.0);
    const qint64 day = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
    const int inDay = int(seconds - day * 86400);
    return KeloToDate(double(day)).toString(QStringLiteral("yyyy-MM-dd"))
           + QStringLiteral(" %1:%2")
                 .arg(inDay / 3600, 2, 10, QLatin1Char('0'))
                 .arg(inDay / 60 % 60, 2, 10, QLatin1Char('0'));
}

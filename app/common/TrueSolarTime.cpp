#include "TrueSolarTime.h"

#include "BirthInstant.h"
#include "ErrorPath.h"

#include <star.h>

#include <QHash>
#include <QTimeZone>

#include <cmath>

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

SummerTime SummerTimeAt(double civil, const char *zoneName)
{
    SummerTime summer;
    if (!std::isfinite(civil))
        return summer;
    const QTimeZone &zone = ZoneNamed(zoneName);
    if (!zone.isValid()) {
        static bool told = false;
        if (!told)
            Fail(lcChart, QStringLiteral("reading the time zone %1").arg(QLatin1String(zoneName)),
                 QStringLiteral("the system has no time-zone data; summer time is not taken off"), nullptr);
        told = true;
        summer.zoneMissing = true;
        return summer;
    }
    // The UTC instants at which the clock showed this time: the offset in
    // force then must be the one assumed.
    const qint64 wall = std::llround((civil - kUnixEpochDay) * 86400.0);
    QList<int> offsets;
    for (int offset : {kStandardOffset + 3600, kStandardOffset}) {
        const QDateTime utc = QDateTime::fromSecsSinceEpoch(wall - offset, QTimeZone::utc());
        if (zone.offsetFromUtc(utc) == offset)
            offsets << offset;
    }
    summer.repeated = offsets.size() > 1;
    summer.skipped = offsets.isEmpty();
    if (!offsets.isEmpty())
        summer.minutes = -(offsets.first() - kStandardOffset) / 60.0;
    return summer;
}

TrueSolarTime ToTrueSolarTime(double civil, double longitude, const char *zone)
{
    TrueSolarTime t;
    t.summer = SummerTimeAt(civil, zone);
    StarSolarTime parts{};
    if (Dll_TrueSolarTime(civil + t.summer.minutes / 1440.0, longitude, &parts) != 1)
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

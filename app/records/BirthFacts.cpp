#include "BirthFacts.h"

#include "JingWeiData.h"
#include "Sql.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>

QString ZiHourText(ZiHourRule rule)
{
    return rule == ZiHourRule::SameDay ? QStringLiteral("same-day") : QStringLiteral("next-day");
}

QString LeapMonthText(LeapMonthRule rule)
{
    switch (rule) {
    case LeapMonthRule::Split: return QStringLiteral("split");
    case LeapMonthRule::Own: return QStringLiteral("own");
    default: return QStringLiteral("next");
    }
}

bool ZiHourFromText(const QString &text, ZiHourRule *rule)
{
    for (ZiHourRule r : {ZiHourRule::NextDay, ZiHourRule::SameDay})
        if (text == ZiHourText(r)) {
            *rule = r;
            return true;
        }
    return false;
}

bool LeapMonthFromText(const QString &text, LeapMonthRule *rule)
{
    for (LeapMonthRule r : {LeapMonthRule::Next, LeapMonthRule::Split, LeapMonthRule::Own})
        if (text == LeapMonthText(r)) {
            *rule = r;
            return true;
        }
    return false;
}

QByteArray ZoneOfProvince(const char *province)
{
    // 台湾 kept its own summer times (tzdata's Asia/Taipei); the rest of the
    // table is Asia/Shanghai.
    return std::strcmp(province, "台湾") == 0 ? QByteArrayLiteral("Asia/Taipei")
                                              : QByteArrayLiteral("Asia/Shanghai");
}

BirthPlace PlaceOf(const BirthFacts &facts, const QString &province, const QString &city)
{
    BirthPlace place;
    if (facts.HasPlace) {
        place.known = IsLongitude(facts.Longitude) && IsLatitude(facts.Latitude);
        place.longitude = facts.Longitude;
        place.latitude = facts.Latitude;
        place.name = QStringLiteral("%1°%2 %3°%4")
                         .arg(qAbs(facts.Longitude), 0, 'f', 2)
                         .arg(QChar(facts.Longitude < 0 ? u'W' : u'E'))
                         .arg(qAbs(facts.Latitude), 0, 'f', 2)
                         .arg(QChar(facts.Latitude < 0 ? u'S' : u'N'));
        return place;
    }
    if (const JingWei::PlaceRecord *row = JingWei::FindPlace(province.trimmed().toUtf8().constData(),
                                                             city.trimmed().toUtf8().constData())) {
        place.known = true;
        place.longitude = row->Longitude;
        place.latitude = row->Latitude;
        place.name = QString::fromUtf8(row->Province) + u'/' + QString::fromUtf8(row->City);
        place.zone = ZoneOfProvince(row->Province);
    }
    return place;
}

bool IsLongitude(double degrees) { return degrees >= -180.0 && degrees <= 180.0; }
bool IsLatitude(double degrees) { return degrees >= -90.0 && degrees <= 90.0; }

namespace kvr {

QByteArray CreateBirthFactsSql()
{
    return "CREATE TABLE BirthFacts ("
           " ID INTEGER PRIMARY KEY,"
           " TrueSolarTime BOOLEAN NOT NULL DEFAULT 0 CHECK (TrueSolarTime IN (0, 1)),"
           " Longitude REAL CHECK (Longitude BETWEEN -180 AND 180),"
           " Latitude REAL CHECK (Latitude BETWEEN -90 AND 90),"
           " ZiHour INTEGER NOT NULL DEFAULT 0 CHECK (ZiHour IN (0, 1)),"
           " LeapMonth INTEGER NOT NULL DEFAULT 0 CHECK (LeapMonth IN (0, 1, 2)))";
}

BirthFacts ReadBirthFacts(sqlite3 *db, qint64 id)
{
    BirthFacts facts;
    sql::Statement s(
        db, "SELECT TrueSolarTime, Longitude, Latitude, ZiHour, LeapMonth FROM BirthFacts WHERE ID = ?");
    s.bind(1, id);
    if (!s.step())
        return facts;
    facts.TrueSolarTime = s.int64(0) == 1;
    if (!s.isNull(1) && !s.isNull(2)) {
        const double longitude = s.real(1), latitude = s.real(2);
        if (IsLongitude(longitude) && IsLatitude(latitude)) {
            facts.HasPlace = true;
            facts.Longitude = longitude;
            facts.Latitude = latitude;
        }
    }
    const qint64 zi = s.int64(3), leap = s.int64(4);
    if (zi == 1)
        facts.ZiHour = ZiHourRule::SameDay;
    if (leap == 1 || leap == 2)
        facts.LeapMonth = LeapMonthRule(leap);
    return facts;
}

void WriteBirthFacts(sqlite3 *db, qint64 id, const BirthFacts &facts)
{
    if (facts.IsDefault()) {
        DeleteBirthFacts(db, id);
        return;
    }
    sql::Statement s(db, "INSERT OR REPLACE INTO BirthFacts (ID, TrueSolarTime, Longitude, Latitude, ZiHour, "
                         "LeapMonth) VALUES (?, ?, ?, ?, ?, ?)");
    s.bind(1, id);
    s.bind(2, qint64(facts.TrueSolarTime ? 1 : 0));
    const bool place = facts.HasPlace && IsLongitude(facts.Longitude) && IsLatitude(facts.Latitude);
    if (place) {
        s.bind(3, facts.Longitude);
        s.bind(4, facts.Latitude);
    } else {
        s.bindNull(3);
        s.bindNull(4);
    }
    s.bind(5, qint64(facts.ZiHour));
    s.bind(6, qint64(facts.LeapMonth));
    s.step();
}

void DeleteBirthFacts(sqlite3 *db, qint64 id)
{
    sql::Statement s(db, "DELETE FROM BirthFacts WHERE ID = ?");
    s.bind(1, id);
    s.step();
}

}  // namespace kvr

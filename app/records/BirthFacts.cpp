#include "BirthFacts.h"

#include "Gbk.h"
#include "JingWeiData.h"
#include "Sql.h"
#include "UsersRecord.h"

#include <sqlite3.h>

#include <algorithm>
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

namespace {

// The place of a stored province and city. City keeps 10 bytes of GBK, and
// a few county names of the table are longer: such a name is stored cut, and
// found by the cut when no other county of its province cuts the same.
const JingWei::PlaceRecord *FindStoredPlace(const QString &province, const QString &city)
{
    const QByteArray provinceUtf8 = province.toUtf8();
    if (const JingWei::PlaceRecord *exact =
            JingWei::FindPlace(provinceUtf8.constData(), city.toUtf8().constData()))
        return exact;
    const int citySize = FieldInfo(UsersField::City).size;
    if (ToGbk(city).size() != citySize)
        return nullptr;
    const JingWei::PlaceRecord *found = nullptr;
    for (const JingWei::PlaceRecord &place : JingWei::PlaceTable) {
        if (provinceUtf8 != place.Province || CutToGbkBytes(QString::fromUtf8(place.City), citySize) != city)
            continue;
        if (found)
            return nullptr;  // two counties cut the same: which one is not known
        found = &place;
    }
    return found;
}

}  // namespace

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
    if (const JingWei::PlaceRecord *row = FindStoredPlace(province.trimmed(), city.trimmed())) {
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

namespace {

// The columns of a row as SQL reads them for the checks below: each value
// with its storage class.
const char *const FactsColumns = "typeof(TrueSolarTime), TrueSolarTime, typeof(Longitude), Longitude,"
                                 " typeof(Latitude), Latitude, typeof(ZiHour), ZiHour,"
                                 " typeof(LeapMonth), LeapMonth";

// One value of a row: its storage class and the value.
struct Cell {
    QString type;  // "integer", "real", "text", "blob" or "null"
    qint64 integer = 0;
    double real = 0;
    QString text;

    bool isNumber() const { return type == QLatin1String("integer") || type == QLatin1String("real"); }
    bool isNull() const { return type == QLatin1String("null"); }
    // The value as the user reads it in a message.
    QString shown() const
    {
        if (type == QLatin1String("blob"))
            return QStringLiteral("二进制数据");
        if (isNull())
            return QStringLiteral("空值");
        return text;
    }
};

Cell cellAt(const sql::Statement &s, int column)
{
    Cell c;
    c.type = s.text(column);
    c.integer = s.int64(column + 1);
    c.real = s.real(column + 1);
    if (c.type != QLatin1String("blob"))
        c.text = s.text(column + 1);
    return c;
}

// A flag or a convention: an integer of its set. A real such as 1.5 is none,
// though SQLite would read it as the integer 1.
bool isOneOf(const Cell &c, std::initializer_list<qint64> allowed)
{
    return c.type == QLatin1String("integer")
           && std::find(allowed.begin(), allowed.end(), c.integer) != allowed.end();
}

// A coordinate: a number (never text or a blob, which SQLite would read as
// 0) in its range.
bool isCoordinate(const Cell &c, bool (*inRange)(double)) { return c.isNumber() && inRange(c.real); }

// The facts of a row read with FactsColumns: what the program's checks
// allow, the defaults for the rest. Each value they forbid is described in
// *forbidden when it is given.
BirthFacts factsOfRow(const sql::Statement &s, QStringList *forbidden)
{
    const Cell solar = cellAt(s, 0), longitude = cellAt(s, 2), latitude = cellAt(s, 4), zi = cellAt(s, 6),
               leap = cellAt(s, 8);
    auto refuse = [forbidden](const QString &column, const QString &allowed, const Cell &c) {
        if (forbidden)
            *forbidden << QStringLiteral("%1 应为 %2，而不是“%3”").arg(column, allowed, c.shown());
    };
    BirthFacts facts;
    if (isOneOf(solar, {0, 1}))
        facts.TrueSolarTime = solar.integer == 1;
    else
        refuse(QStringLiteral("TrueSolarTime"), QStringLiteral("0 或 1"), solar);

    const bool longitudeFits = longitude.isNull() || isCoordinate(longitude, IsLongitude);
    const bool latitudeFits = latitude.isNull() || isCoordinate(latitude, IsLatitude);
    if (!longitudeFits)
        refuse(QStringLiteral("Longitude"), QStringLiteral("-180 到 180 之间的度数"), longitude);
    if (!latitudeFits)
        refuse(QStringLiteral("Latitude"), QStringLiteral("-90 到 90 之间的度数"), latitude);
    if (longitudeFits && latitudeFits) {
        if (longitude.isNull() != latitude.isNull()) {
            if (forbidden)
                *forbidden << QStringLiteral("Longitude 和 Latitude 应同时有值或同时为空");
        } else if (!longitude.isNull()) {
            facts.HasPlace = true;
            facts.Longitude = longitude.real;
            facts.Latitude = latitude.real;
        }
    }

    if (isOneOf(zi, {0, 1}))
        facts.ZiHour = ZiHourRule(zi.integer);
    else
        refuse(QStringLiteral("ZiHour"), QStringLiteral("0 或 1"), zi);
    if (isOneOf(leap, {0, 1, 2}))
        facts.LeapMonth = LeapMonthRule(leap.integer);
    else
        refuse(QStringLiteral("LeapMonth"), QStringLiteral("0、1 或 2"), leap);
    return facts;
}

bool hasBirthFactsTable(sqlite3 *db)
{
    sql::Statement s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'BirthFacts'");
    return s.step();
}

}  // namespace

BirthFacts ReadBirthFacts(sqlite3 *db, qint64 id)
{
    sql::Statement s(db, QByteArray("SELECT ") + FactsColumns + " FROM BirthFacts WHERE ID = ?");
    s.bind(1, id);
    return s.step() ? factsOfRow(s, nullptr) : BirthFacts{};
}

std::vector<ForbiddenFacts> FindForbiddenBirthFacts(sqlite3 *db)
{
    std::vector<ForbiddenFacts> found;
    if (!hasBirthFactsTable(db))
        return found;
    sql::Statement s(db,
                     QByteArray("SELECT ") + FactsColumns
                         + ", b.ID, u.Type FROM BirthFacts b LEFT JOIN Users u ON u.ID = b.ID ORDER BY b.ID");
    while (s.step()) {
        ForbiddenFacts row;
        row.id = s.int64(10);
        row.ofMember = !s.isNull(11) && s.int64(11) == 0;
        if (s.isNull(11))
            row.reasons << QStringLiteral("没有 ID 为 %1 的成员").arg(row.id);
        else if (!row.ofMember)
            row.reasons << QStringLiteral("ID 为 %1 的记录不是成员").arg(row.id);
        factsOfRow(s, &row.reasons);
        if (!row.reasons.isEmpty())
            found.push_back(row);
    }
    return found;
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

#include "BirthFacts.h"

#include "Gbk.h"
#include "JingWeiData.h"
#include "TrueSolarTime.h"
#include "UsersRecord.h"

#include <QTimeZone>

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
    if (!facts.Zone.isEmpty()) {
        place.zone = facts.Zone;
        place.abroad = !IsChinaZone(facts.Zone);
    }
    if (facts.HasPlace) {
        place.known = IsLongitude(facts.Longitude) && IsLatitude(facts.Latitude);
        place.longitude = facts.Longitude;
        place.latitude = facts.Latitude;
        if (!facts.PlaceName.isEmpty()) {
            place.name = facts.PlaceName;
            return place;
        }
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
        if (facts.Zone.isEmpty())
            place.zone = ZoneOfProvince(row->Province);
    }
    return place;
}

bool IsLongitude(double degrees) { return degrees >= -180.0 && degrees <= 180.0; }
bool IsLatitude(double degrees) { return degrees >= -90.0 && degrees <= 90.0; }

bool IsTimeZoneName(const QByteArray &zone)
{
    return !zone.isEmpty() && zone.size() <= 64 && QTimeZone::isTimeZoneIdAvailable(zone);
}

bool IsInChina(double longitude, double latitude)
{
    return longitude >= 73.5 && longitude <= 135.1 && latitude >= 18.1 && latitude <= 53.6;
}

QString NeverShownBirthTime(double birthday, const BirthFacts &facts)
{
    if (facts.HourUnknown || IsChinaZone(facts.Zone) || !std::isfinite(birthday))
        return {};
    if (!ReadClock(birthday, facts.Zone.constData()).skipped)
        return {};
    return QStringLiteral("出生时间 %1 在时区 %2 不存在：那时钟表向前拨（如夏令时开始），跳过了这段时间")
        .arg(InstantMinuteText(birthday), QString::fromLatin1(facts.Zone));
}

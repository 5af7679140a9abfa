#include "MemberCast.h"

#include "TransformationSchools.h"

#include <QStringList>

CastSettings CastSettingsOf(const BirthFacts &facts, const QString &province, const QString &city)
{
    // A copy of one default shares its texts: no allocation per member.
    static const CastSettings defaults;
    CastSettings cast = defaults;
    cast.trueSolarTime = facts.TrueSolarTime;
    cast.ziHour = int(facts.ZiHour);
    cast.leapMonth = int(facts.LeapMonth);
    cast.hourUnknown = facts.HourUnknown;
    cast.transformations = facts.Transformations;
    // The place matters only for true solar time and for a clock abroad
    // (a zone given with the facts); the place table is not asked otherwise.
    if (!facts.TrueSolarTime && facts.Zone.isEmpty())
        return cast;
    const BirthPlace place = PlaceOf(facts, province, city);
    cast.abroad = place.abroad;
    if (cast.trueSolarTime || cast.abroad) {
        cast.placeKnown = place.known;
        cast.longitude = place.longitude;
        cast.placeName = place.name;
        cast.zone = place.zone;
    }
    return cast;
}

BirthFacts ConventionChoice::applied(BirthFacts facts) const
{
    if (ziHour)
        facts.ZiHour = *ziHour;
    if (leapMonth)
        facts.LeapMonth = *leapMonth;
    if (transformations)
        facts.Transformations = *transformations;
    if (trueSolarTime)
        facts.TrueSolarTime = *trueSolarTime;
    return facts;
}

QString ConventionChoice::text() const
{
    QStringList parts;
    if (trueSolarTime)
        parts << (*trueSolarTime ? QStringLiteral("一律按真太阳时") : QStringLiteral("一律按钟表时间"));
    if (ziHour)
        parts << (*ziHour == ZiHourRule::SameDay ? QStringLiteral("子时：23 点后仍为当日")
                                                 : QStringLiteral("子时：23 点起为次日"));
    if (leapMonth)
        parts << (*leapMonth == LeapMonthRule::Split ? QStringLiteral("闰月：十五日前按本月，十六日起按下月")
                  : *leapMonth == LeapMonthRule::Own ? QStringLiteral("闰月：按本月")
                                                     : QStringLiteral("闰月：按下月"));
    if (transformations)
        parts << QStringLiteral("四化：") + schools::NameOf(*transformations);
    return parts.join(QStringLiteral("；"));
}

#pragma once
// The birth facts a member carries beside the Users table: whether the chart
// is cast by true solar time, the birthplace's coordinates when they are not
// those of the member's province and city (a place abroad with its name and
// time zone), the 子-hour and leap-month conventions of the cast, and
// whether the hour of birth is known. Kept in the table BirthFacts
// (BirthFactsTable.h), one row per record whose facts differ from the
// defaults, so that the Users table keeps its shape.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

struct sqlite3;

// The 子 hour (23:00-23:59): the system's rule opens the next day with it.
enum class ZiHourRule : int { NextDay = 0, SameDay = 1 };
// A leap month's placement: as the following month (the system's rule), split
// at the 15th, or as its own number.
enum class LeapMonthRule : int { Next = 0, Split = 1, Own = 2 };

struct BirthFacts {
    bool TrueSolarTime = false;  // cast by local apparent solar time
    bool HasPlace = false;       // coordinates given here, not by Province/City
    double Longitude = 0;        // degrees east, -180..180, when HasPlace
    double Latitude = 0;         // degrees north, -90..90, when HasPlace
    ZiHourRule ZiHour = ZiHourRule::NextDay;
    LeapMonthRule LeapMonth = LeapMonthRule::Next;
    // The IANA time zone the clock time of the birth was read in (its
    // standard offsets and summer times in history), when it is not the
    // place table's: empty for China's clock (Asia/Taipei for 台湾).
    QByteArray Zone;
    // The place abroad chosen from the world list ("美国/纽约"), whose
    // coordinates are above; empty for coordinates typed.
    QString PlaceName;
    // 时辰不详: the day of birth is known, the hour is not.
    bool HourUnknown = false;
    // The table of the four transformations the chart follows: empty for
    // the system's own, a school's key ("zhongzhou"), or a whole table
    // ("甲:廉破武阳,…"; TransformationSchools.h).
    QString Transformations;

    bool IsDefault() const { return *this == BirthFacts{}; }
    bool operator==(const BirthFacts &) const = default;
};

// The place a member's true solar time goes by: the coordinates given with
// the facts, else the member's province and city in the place table.
struct BirthPlace {
    bool known = false;
    double longitude = 0;  // degrees east
    double latitude = 0;   // degrees north
    QString name;          // "北京/北京", "美国/纽约", or "75.99°E 39.47°N"
    // The time zone the clock time of the birth was read in: the zone given
    // with the facts, else "Asia/Taipei" for a place in 台湾 and
    // "Asia/Shanghai" for the rest (coordinates typed without a zone too).
    QByteArray zone = "Asia/Shanghai";
    // The zone was given with the facts and is not China's: the birth's
    // clock was not Beijing's, so its 节 go by the instant.
    bool abroad = false;
};
QByteArray ZoneOfProvince(const char *province);
BirthPlace PlaceOf(const BirthFacts &facts, const QString &province, const QString &city);

// The conventions as exchanged and shown in settings: "next-day"/"same-day",
// "next"/"split"/"own"; false for other texts.
QString ZiHourText(ZiHourRule rule);
QString LeapMonthText(LeapMonthRule rule);
bool ZiHourFromText(const QString &text, ZiHourRule *rule);
bool LeapMonthFromText(const QString &text, LeapMonthRule *rule);

// A coordinate is in range (and a number).
bool IsLongitude(double degrees);
bool IsLatitude(double degrees);
// A time-zone name the system's database knows ("America/New_York").
bool IsTimeZoneName(const QByteArray &zone);
// The zone of China's clock (kept by the records as no zone at all).
inline bool IsChinaZone(const QByteArray &zone) { return zone.isEmpty() || zone == "Asia/Shanghai"; }
// A birth abroad at a clock time its zone never showed (the hour skipped
// when summer time began): the message refusing it ("出生时间 2021-03-14
// 02:30 在时区 America/New_York 不存在：…"); empty for any other birth, and
// for one whose hour is unknown.
QString NeverShownBirthTime(double birthday, const BirthFacts &facts);
// Longitudes and latitudes within China's borders, roughly: a rectangle
// around them (73.5°E-135.1°E, 18.1°N-53.6°N). Coordinates outside it are
// abroad, and their clock time needs a zone.
bool IsInChina(double longitude, double latitude);

#pragma once
// The birth facts a member carries beside the Users table: whether the chart
// is cast by true solar time, the birthplace's coordinates when they are not
// those of the member's province and city, and the 子-hour and leap-month
// conventions of the cast. Kept in the table BirthFacts, one row per record
// whose facts differ from the defaults, so that the Users table keeps its
// shape. The table is made only when a record's facts first differ from the
// defaults: until then a file stays readable by programs made before it.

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

    bool IsDefault() const { return *this == BirthFacts{}; }
    bool operator==(const BirthFacts &) const = default;
};

// The place a member's true solar time goes by: the coordinates given with
// the facts, else the member's province and city in the place table.
struct BirthPlace {
    bool known = false;
    double longitude = 0;  // degrees east
    double latitude = 0;   // degrees north
    QString name;          // "北京/北京", or "75.99°E 39.47°N"
    // The time zone whose summer times the clock time of the birth followed:
    // "Asia/Taipei" for a place in 台湾, else "Asia/Shanghai" (also for
    // coordinates typed: the time entered is China's clock time).
    QByteArray zone = "Asia/Shanghai";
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

namespace kvr {

QByteArray CreateBirthFactsSql();

// The facts of a record (the defaults when it has no row). Values the
// table's checks forbid, which only another tool could have written (out of
// range, no number, only one coordinate), read as the defaults.
BirthFacts ReadBirthFacts(sqlite3 *db, qint64 id);

// A row of BirthFacts holding what the program's checks forbid: the record's
// ID, whether that record is a member, and each reason, in the user's words.
struct ForbiddenFacts {
    qint64 id = 0;
    bool ofMember = false;
    QStringList reasons;
};
// Every such row, by ID; none when the file has no table BirthFacts.
std::vector<ForbiddenFacts> FindForbiddenBirthFacts(sqlite3 *db);
// Stores the facts of a record: a row when they differ from the defaults,
// none otherwise.
void WriteBirthFacts(sqlite3 *db, qint64 id, const BirthFacts &facts);
void DeleteBirthFacts(sqlite3 *db, qint64 id);

}  // namespace kvr

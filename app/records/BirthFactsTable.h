#pragma once
// The table BirthFacts: one row per record whose birth facts are not the
// defaults. It is made only when a record's facts first differ from the
// defaults, and the columns added since its first form (the zone, the place
// abroad, the unknown hour) only when a record first uses one: until then a
// file stays readable by programs made before them.
//
//   BirthFacts(ID INTEGER PRIMARY KEY, TrueSolarTime, Longitude, Latitude,
//              ZiHour, LeapMonth[, Zone, PlaceName, HourUnknown])
//
// Values are read only as the program's checks allow them (anything another
// tool wrote past them reads as the default), and `check` lists the rows
// that hold anything else.

#include "BirthFacts.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <utility>
#include <vector>

struct sqlite3;

namespace kvr {

// The table's first form.
QByteArray CreateBirthFactsSql();
// Every form a file's table may have: the first, then with each leading run
// of the columns added since, as SQLite writes them when it adds a column.
QList<QByteArray> BirthFactsForms();
// How many of the columns added since the first form the file's table has.
int BirthFactsColumnsAdded(sqlite3 *db);
// Adds the columns the table lacks (inside the caller's transaction).
void AddBirthFactsColumns(sqlite3 *db);
// Whether facts use a column added since the first form.
bool NeedsAddedColumns(const BirthFacts &facts);

// The facts of a record (the defaults when it has no row).
BirthFacts ReadBirthFacts(sqlite3 *db, qint64 id);
// The facts of every record that has a row, in ID order (none when the file
// has no table BirthFacts), read in one pass.
std::vector<std::pair<qint64, BirthFacts>> ReadAllBirthFacts(sqlite3 *db);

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
// none otherwise. The table has the columns the facts use.
void WriteBirthFacts(sqlite3 *db, qint64 id, const BirthFacts &facts);
void DeleteBirthFacts(sqlite3 *db, qint64 id);

}  // namespace kvr

#pragma once
// The table Events: a row per life event of a member, keyed by the member's
// ID, with the index EventsByMember to read one member's events. Both are
// made in the transaction of the first event stored, never by opening a
// file: until then a file stays readable by programs made before them.
//
//   Events(EventID INTEGER PRIMARY KEY AUTOINCREMENT, ID, Date, Kind,
//          SubKind, Note)
//   INDEX EventsByMember ON Events(ID, Date)
//
// A row is read only when every value passes the program's checks
// (LifeEvents.h); any other row (written by another tool past them, or of
// an ID that is no member) reads as nothing, and `check` lists it.

#include "LifeEvents.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <vector>

struct sqlite3;

namespace kvr {

QByteArray CreateEventsSql();
QByteArray CreateEventsIndexSql();
bool HasEventsTable(sqlite3 *db);
// Makes the table and its index (inside the caller's transaction).
void CreateEvents(sqlite3 *db);

// The events of a member that pass the checks, by date, then in the order
// they were stored.
std::vector<LifeEvent> ReadEvents(sqlite3 *db, qint64 member);
// A page of them: of the member's rows in that order, those from `skip`
// on, at most `count`, that pass the checks.
std::vector<LifeEvent> ReadEvents(sqlite3 *db, qint64 member, qint64 skip, qint64 count);
// How many rows the member has, whether they pass the checks or not.
qint64 CountEvents(sqlite3 *db, qint64 member);
// How many of the member's rows come before its event eventId in that
// order; -1 when it has no such event.
qint64 EventsBefore(sqlite3 *db, qint64 member, qint64 eventId);
// Every event that passes the checks, by member ID, then as ReadEvents.
std::vector<LifeEvent> ReadAllEvents(sqlite3 *db);
// Stores a checked event under its member; returns its new EventID.
qint64 InsertEvent(sqlite3 *db, const LifeEvent &event);
// Rewrites the date, kind, sub-kind and note of a stored event of the same
// member; false when there is no such event.
bool UpdateEvent(sqlite3 *db, const LifeEvent &event);
// False when there is no event of that ID of that member.
bool DeleteEvent(sqlite3 *db, qint64 member, qint64 eventId);
void DeleteEventsOf(sqlite3 *db, qint64 member);

// A row of Events that reads as nothing: its EventID, its member's ID,
// whether that ID is a member's, and each reason in the user's words.
struct ForbiddenEvent {
    qint64 eventId = 0;
    qint64 member = 0;
    bool ofMember = false;
    QStringList reasons;
};
// Every such row, by EventID; none when the file has no table Events.
std::vector<ForbiddenEvent> FindForbiddenEvents(sqlite3 *db);

}  // namespace kvr

#pragma once
// Records of Users as text on the command line: the birth instant, the day
// of the visit and the fee as people write them, a record as one JSON object
// or one readable line, and the group path of a record.

#include "BirthFactsTable.h"
#include "FeeAmount.h"
#include "UsersRecord.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class KeyIndex;

// "YYYY-MM-DD HH:MM": the day and the minute of a birth instant.
QString BirthdayText(double instant);
// The day alone when the hour of birth is unknown.
QString BirthdayText(double instant, bool hourUnknown);
// "YYYY-MM-DD": the day of the visit.
QString ComeText(double date);

// A JSON string (quoted, escaped), a JSON Boolean.
QString JsonString(const QString &text);
inline QString JsonBool(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
// A JSON object of (key, JSON value) pairs in the given order, on one line.
QString JsonObject(const std::vector<std::pair<QString, QString>> &members);

// A text on one line of a tab-separated listing: tabs and line breaks (and
// other control characters) become blanks.
QString oneCell(const QString &text);

// Every field of a record under its column name, in the stored order.
QString RecordJson(const UsersRecord &record);
// A record for people: ID, ParentID, kind, Name, and for members Sex,
// Birthday, Come and the private mark, separated by tabs.
QString RecordLine(const UsersRecord &record);

// The names of the groups from the root down to the record parentId (the
// root itself not named); empty for the root. A parent that is missing or no
// group ends the path where it is.
QStringList GroupNames(const KeyIndex &keys, RecordId parentId);
// A group path as one text: names joined by "/", a "/" or "\" inside a name
// written with a "\" before it.
QString JoinGroupPath(const QStringList &names);
// The names of a group path; empty names (as in "a//b") are dropped.
QStringList SplitGroupPath(const QString &path);
// The group a path names from the root ("亲戚/远房"; empty: the root), at
// each step the first group of that name; 0 when it names none.
RecordId GroupAtPath(const KeyIndex &keys, const QString &path);

// A row of BirthFacts the program's checks forbid, on one line: its ID and
// every reason.
QString ForbiddenFactsText(const kvr::ForbiddenFacts &row);

#pragma once
// Members exchanged as CSV or JSON lines: the fields of a member (those of
// Users but ID, ParentID, Type and Color), Group, the path of the member's
// group from the root, and the birth facts: TrueSolarTime 0/1, Longitude and
// Latitude in degrees (both empty when the place is the member's province and
// city), ZiHour "next-day" or "same-day", LeapMonth "next", "split" or "own",
// Zone the IANA time zone of a birthplace abroad (empty for China's clock),
// Place the name of a world place ("美国/纽约", with its coordinates), and
// HourUnknown 0/1, Transformations the table of the four transformations
// (empty for the system's own, a school's key such as "zhongzhou", or a whole
// table "甲:廉破武阳,…"). Dates are "YYYY-MM-DD HH:MM" (Birthday; "YYYY-MM-DD"
// alone when the hour is unknown) and "YYYY-MM-DD" (Come), Booleans 0/1 (Sex
// 1 male, 0 female), Fee a decimal number.
//
// Reading a row takes its columns by their header names in any order,
// ignores columns it does not know, gives a column that is missing or empty
// the value of a fresh record (but Name and Birthday, which a member must
// have), and checks the member as the details page does before anything is
// stored. A value that does not fit its field is refused, never cut: a text
// too long in GBK or holding a control character, a fee beyond the
// currency's range or finer than its four decimals. A Birthday late in
// lunar 2050, written as its Gregorian date in 2051, is taken as the lunar
// date it was entered as.

#include "CsvText.h"
#include "UsersRecord.h"

#include <QHash>
#include <QString>
#include <QStringList>

inline const QString GroupColumn = QStringLiteral("Group");

// The column names in the order they are written.
QStringList ExchangeColumns();
// A member's values as CSV texts, in the order of ExchangeColumns.
QStringList ExchangeValues(const UsersRecord &member, const QString &groupPath);
// A member as one JSON object with the columns as keys.
QString ExchangeJson(const UsersRecord &member, const QString &groupPath);

struct ImportedMember {
    int line = 0;
    UsersRecord record;  // ParentID not set yet
    QStringList groups;  // the group names from the root down
};

class ExchangeHeader {
public:
    // The header row; KeloError when a column appears twice.
    explicit ExchangeHeader(const QStringList &names);
    // The checked member of a row; KeloError with the reason it is refused.
    ImportedMember read(const CsvRow &row) const;
    // The Name of a row as written, for a row read refuses.
    QString nameOf(const CsvRow &row) const { return cell(row, QStringLiteral("Name")); }

private:
    QString cell(const CsvRow &row, const QString &column) const { return m_header.cell(row, column); }
    BirthFacts readFacts(const CsvRow &row) const;
    bool has(const QString &column) const { return m_header.has(column); }

    CsvHeader m_header;
};

#pragma once
// Members' life events on the command line and in the exchange files.
//
// CSV: the events follow the members as a second section, begun by its own
// header row Member,Name,Date,Kind,SubKind,Note. Member is the number of
// the member's row in the first section (1 for the first member row), Name
// that member's name, checked on import so that a section edited out of
// step is refused rather than filed under other members (an empty Name is
// not checked). Date is YYYY, YYYY-MM or YYYY-MM-DD, Kind a kind of the
// list, SubKind a sub-kind of that kind or the user's own words, Note free
// text. Columns are taken by name in any order; Member, Date and Kind must
// be there. A file without the section is a file of members alone.
//
// JSON lines: a member with events carries them as Events, a list of
// objects with Date, Kind, SubKind and Note (null for none).

#include "CsvText.h"
#include "EventsTable.h"
#include "MemberExchange.h"

#include <QString>
#include <QStringList>
#include <vector>

// The header of the events section.
QStringList EventColumns();
// Whether a row of an exchange file is that header: its first field is
// Member, and Date and Kind are among its fields.
bool IsEventHeader(const QStringList &fields);
// An event as a row of the section, under the member of that number.
QStringList EventValues(int memberNumber, const QString &memberName, const LifeEvent &event);
// Events as the JSON list of a member's line.
QString EventsJson(const std::vector<LifeEvent> &events);

struct ImportedEvent {
    int line = 0;
    int memberNumber = 0;  // from 1, of the members read
    LifeEvent event;       // member not set yet
};

class EventHeader {
public:
    // The header row; KeloError when a column appears twice.
    explicit EventHeader(const QStringList &names);
    // The checked event of a row, whose member is among members;
    // KeloError with the reason it is refused.
    ImportedEvent read(const CsvRow &row, const std::vector<ImportedMember> &members) const;

private:
    CsvHeader m_header;
};

// The refusal of an import's member (of that number, from 1) given more
// events than a member has.
QString TooManyImportedEventsText(int memberNumber, const QString &memberName);

// The kind and sub-kind a word given on the command line stands for;
// KeloError naming the list for another word.
std::pair<QString, QString> EventKindOfWord(const QString &word);
// The kinds of the list, each with its sub-kinds, lines joined by `between`.
QString EventKindsText(const QString &between);

// An event for people: EventID, the member's ID and name, the date, kind,
// sub-kind and note, separated by tabs.
QString EventLine(const LifeEvent &event, const QString &memberName);
// The same as one JSON object.
QString EventJson(const LifeEvent &event, const QString &memberName);
// A row of Events the checks forbid, on one line with its member.
QString ForbiddenEventText(const kvr::ForbiddenEvent &row);

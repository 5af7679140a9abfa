#include "EventsTable.h"

#include "KeloError.h"
#include "Sql.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace kvr {

namespace {

constexpr const char *Columns = "EventID, ID, Date, Kind, SubKind, Note";

// What a value is when a message names it.
QString Shown(const sql::Statement &s, int column)
{
    switch (s.type(column)) {
    case SQLITE_NULL: return QStringLiteral("空值");
    case SQLITE_BLOB: return QStringLiteral("二进制数据");
    default: return s.text(column);
    }
}

// The event of a row of `SELECT <Columns>`, when every value passes the
// program's checks; each value that does not is described in *reasons when
// it is given.
std::optional<LifeEvent> EventOfRow(const sql::Statement &s, QStringList *reasons)
{
    QStringList found;
    LifeEvent e;
    e.eventId = s.int64(0);
    e.member = s.int64(1);
    const std::optional<EventDate> date =
        s.type(2) == SQLITE_TEXT ? EventDate::FromText(s.text(2)) : std::nullopt;
    if (date)
        e.date = *date;
    else
        found << QStringLiteral("Date 应为 YYYY、YYYY-MM 或 YYYY-MM-DD 的日期（%1 到 %2 年），而不是“%3”")
                     .arg(EventDate::FirstYear)
                     .arg(EventDate::LastYear)
                     .arg(Shown(s, 2));
    const bool kind = s.type(3) == SQLITE_TEXT && IsEventKind(s.text(3));
    if (kind)
        e.kind = s.text(3);
    else
        found << QStringLiteral("Kind 应为事件类别之一，而不是“%1”").arg(Shown(s, 3));
    // The sub-kind and the note: empty as null, text the checks pass.
    for (const int column : {4, 5}) {
        const QString name = column == 4 ? QStringLiteral("SubKind") : QStringLiteral("Note");
        if (s.type(column) == SQLITE_NULL)
            continue;
        if (s.type(column) != SQLITE_TEXT || s.text(column).isEmpty()) {
            found << QStringLiteral("%1 应为文字或空值，而不是“%2”").arg(name, Shown(s, column));
            continue;
        }
        LifeEvent alone;
        alone.date = EventDate{2000, 0, 0};
        alone.kind = kind ? e.kind : EventKinds().back().name;
        (column == 4 ? alone.subKind : alone.note) = s.text(column);
        try {
            if (column == 4 && !kind && !KindOfSubKind(alone.subKind).isEmpty())
                alone.kind = KindOfSubKind(alone.subKind);
            CheckLifeEvent(alone);
            (column == 4 ? e.subKind : e.note) = s.text(column);
        } catch (const KeloError &refused) {
            found << QStringLiteral("%1：%2").arg(name, refused.message());
        }
    }
    if (reasons)
        *reasons << found;
    if (!found.isEmpty())
        return std::nullopt;
    return e;
}

// The rows of one member (or of all, where is empty) from skip on, at most
// count of them (all for -1), that pass the checks. One member's rows come
// in the order of the index EventsByMember, read no further than the page.
std::vector<LifeEvent> ReadWhere(sqlite3 *db, const QByteArray &where, qint64 member, qint64 skip = 0,
                                 qint64 count = -1)
{
    std::vector<LifeEvent> events;
    if (!HasEventsTable(db))
        return events;
    sql::Statement s(db, QByteArray("SELECT ") + Columns + " FROM Events" + where
                             + " ORDER BY ID, Date, EventID LIMIT ?2 OFFSET ?3");
    if (!where.isEmpty())
        s.bind(1, member);
    s.bind(2, count);
    s.bind(3, skip);
    while (s.step())
        if (std::optional<LifeEvent> e = EventOfRow(s, nullptr))
            events.push_back(std::move(*e));
    return events;
}

// Every EventID up to the largest SQLite keeps has been given: EventIDs are
// never given twice, so no event can be added.
bool EventIdsExhausted(sqlite3 *db)
{
    sql::Statement s(db, "SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'Events'), 0),"
                         " coalesce((SELECT max(EventID) FROM Events), 0))");
    return s.step() && s.int64(0) == std::numeric_limits<qint64>::max();
}

void BindValues(sql::Statement &s, const LifeEvent &e)
{
    s.bind(1, e.date.text().toUtf8());
    s.bind(2, e.kind.toUtf8());
    if (e.subKind.isEmpty())
        s.bindNull(3);
    else
        s.bind(3, e.subKind.toUtf8());
    if (e.note.isEmpty())
        s.bindNull(4);
    else
        s.bind(4, e.note.toUtf8());
}

}  // namespace

QByteArray CreateEventsSql()
{
    QStringList kinds;
    for (const EventKind &k : EventKinds())
        kinds << u'\'' + k.name + u'\'';
    return "CREATE TABLE Events ("
           " EventID INTEGER PRIMARY KEY AUTOINCREMENT,"
           " ID INTEGER NOT NULL,"
           " Date TEXT NOT NULL CHECK (Date GLOB '[0-9][0-9][0-9][0-9]'"
           " OR Date GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]'"
           " OR Date GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'),"
           " Kind TEXT NOT NULL CHECK (Kind IN ("
           + kinds.join(QStringLiteral(", ")).toUtf8()
           + ")),"
             " SubKind TEXT CHECK (SubKind IS NULL OR length(SubKind) BETWEEN 1 AND 16),"
             " Note TEXT CHECK (Note IS NULL OR length(Note) BETWEEN 1 AND 1000))";
}

QByteArray CreateEventsIndexSql() { return "CREATE INDEX EventsByMember ON Events (ID, Date)"; }

bool HasEventsTable(sqlite3 *db)
{
    sql::Statement s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Events'");
    return s.step();
}

void CreateEvents(sqlite3 *db)
{
    sql::Exec(db, CreateEventsSql());
    sql::Exec(db, CreateEventsIndexSql());
}

std::vector<LifeEvent> ReadEvents(sqlite3 *db, qint64 member)
{
    return ReadWhere(db, " WHERE ID = ?1", member);
}

std::vector<LifeEvent> ReadEvents(sqlite3 *db, qint64 member, qint64 skip, qint64 count)
{
    return ReadWhere(db, " WHERE ID = ?1", member, std::max<qint64>(skip, 0), std::max<qint64>(count, 0));
}

qint64 CountEvents(sqlite3 *db, qint64 member)
{
    if (!HasEventsTable(db))
        return 0;
    sql::Statement s(db, "SELECT count(*) FROM Events WHERE ID = ?");
    s.bind(1, member);
    return s.step() ? s.int64(0) : 0;
}

qint64 EventsBefore(sqlite3 *db, qint64 member, qint64 eventId)
{
    if (!HasEventsTable(db))
        return -1;
    sql::Statement s(db, "SELECT (SELECT count(*) FROM Events o WHERE o.ID = e.ID"
                         " AND (o.Date < e.Date OR (o.Date = e.Date AND o.EventID < e.EventID)))"
                         " FROM Events e WHERE e.ID = ? AND e.EventID = ?");
    s.bind(1, member);
    s.bind(2, eventId);
    return s.step() ? s.int64(0) : -1;
}

std::vector<LifeEvent> ReadAllEvents(sqlite3 *db) { return ReadWhere(db, {}, 0); }

qint64 InsertEvent(sqlite3 *db, const LifeEvent &e)
{
    sql::Statement s(db, "INSERT INTO Events (Date, Kind, SubKind, Note, ID) VALUES (?, ?, ?, ?, ?)");
    BindValues(s, e);
    s.bind(5, e.member);
    try {
        s.step();
    } catch (const sql::Error &error) {
        if ((error.code() & 0xff) == SQLITE_FULL && EventIdsExhausted(db))
            throw KeloError(
                QStringLiteral("数据库的事件编号已经用完（最大的编号 %1 已经给出），不能再添加事件。")
                    .arg(std::numeric_limits<qint64>::max()),
                QStringLiteral("the largest EventID was given: ") + error.cause());
        throw;
    }
    return sqlite3_last_insert_rowid(db);
}

bool UpdateEvent(sqlite3 *db, const LifeEvent &e)
{
    sql::Statement s(
        db, "UPDATE Events SET Date = ?, Kind = ?, SubKind = ?, Note = ? WHERE ID = ? AND EventID = ?");
    BindValues(s, e);
    s.bind(5, e.member);
    s.bind(6, e.eventId);
    s.step();
    return sqlite3_changes(db) == 1;
}

bool DeleteEvent(sqlite3 *db, qint64 member, qint64 eventId)
{
    sql::Statement s(db, "DELETE FROM Events WHERE ID = ? AND EventID = ?");
    s.bind(1, member);
    s.bind(2, eventId);
    s.step();
    return sqlite3_changes(db) == 1;
}

void DeleteEventsOf(sqlite3 *db, qint64 member)
{
    sql::Statement s(db, "DELETE FROM Events WHERE ID = ?");
    s.bind(1, member);
    s.step();
}

std::vector<ForbiddenEvent> FindForbiddenEvents(sqlite3 *db)
{
    std::vector<ForbiddenEvent> found;
    if (!HasEventsTable(db))
        return found;
    sql::Statement s(db, "SELECT e.EventID, e.ID, e.Date, e.Kind, e.SubKind, e.Note, u.Type"
                         " FROM Events e LEFT JOIN Users u ON u.ID = e.ID ORDER BY e.EventID");
    while (s.step()) {
        ForbiddenEvent row;
        row.eventId = s.int64(0);
        row.member = s.int64(1);
        row.ofMember = s.type(6) != SQLITE_NULL && s.int64(6) == 0;
        if (s.type(6) == SQLITE_NULL)
            row.reasons << QStringLiteral("没有 ID 为 %1 的成员").arg(row.member);
        else if (!row.ofMember)
            row.reasons << QStringLiteral("ID 为 %1 的记录不是成员").arg(row.member);
        EventOfRow(s, &row.reasons);
        if (!row.reasons.isEmpty())
            found.push_back(row);
    }
    return found;
}

}  // namespace kvr

// The life events of the members: read as the program's checks allow them,
// each write one durable transaction through the store's checks, the table
// made with the first event stored.

#include "RecordStore.h"

#include "EventsTable.h"
#include "Sql.h"

#include <sqlite3.h>

#include <QScopeGuard>

namespace {

// Builds the error for an event that is no longer in the file. It carries a message for the user
// and a shorter cause with the EventID. Update and delete throw it when no row matched or when the
// events table does not exist yet.
KeloError EventGone(qint64 eventId)
{
    return KeloError(
        QStringLiteral("数据库文件中已没有这个事件（编号 %1），可能已被其他程序删除。请重新打开数据库。")
            .arg(eventId),
        QStringLiteral("no event with EventID %1").arg(eventId));
}

}  // namespace

// Throws unless the ID is in the loaded keys with type TypeMember. The returned reference points
// into m_keys, so it is only good until the keys are next changed.
const KeyEntry &RecordStore::requireMember(RecordId id) const
{
    const KeyEntry *e = m_keys.Find(id);
    if (!e)
        throw KeloError(QStringLiteral("没有 ID 为 %1 的成员").arg(id));
    if (e->type != TypeMember)
        throw KeloError(QStringLiteral("ID 为 %1 的记录“%2”不是成员，不能记事件").arg(id).arg(e->name));
    return *e;
}

std::vector<LifeEvent> RecordStore::EventsOf(RecordId member) const
{
    requireOpen();
    const KeyEntry *e = m_keys.Find(member);
    // The readers do not throw for an unknown ID, a non-member or a file without the events table.
    // They return an empty list and issue no query.
    if (!m_hasEvents || !e || e->type != TypeMember)
        return {};
    return kvr::ReadEvents(m_db, member);
}

std::vector<LifeEvent> RecordStore::EventsOf(RecordId member, qint64 first, int count) const
{
    requireOpen();
    const KeyEntry *e = m_keys.Find(member);
    if (!m_hasEvents || !e || e->type != TypeMember)
        return {};
    return kvr::ReadEvents(m_db, member, first, count);
}

qint64 RecordStore::EventCountOf(RecordId member) const
{
    requireOpen();
    const KeyEntry *e = m_keys.Find(member);
    if (!m_hasEvents || !e || e->type != TypeMember)
        return 0;
    return kvr::CountEvents(m_db, member);
}

qint64 RecordStore::EventPlaceOf(RecordId member, qint64 eventId) const
{
    requireOpen();
    const KeyEntry *e = m_keys.Find(member);
    if (!m_hasEvents || !e || e->type != TypeMember)
        return -1;
    // Uses the same guards as the readers but returns -1 instead of an empty result. Otherwise it
    // returns what kvr::EventsBefore counts for this member before eventId.
    return kvr::EventsBefore(m_db, member, eventId);
}

QHash<RecordId, std::vector<RecordStore::EventKindOf>> RecordStore::EventKindsByMember() const
{
    requireOpen();
    QHash<RecordId, std::vector<EventKindOf>> kinds;
    if (!m_hasEvents)
        return kinds;
    // Reads every event in one query. It keeps only those whose member is still in the keys as a
    // member, so events of records that are gone or are not members are skipped.
    for (const LifeEvent &event : kvr::ReadAllEvents(m_db)) {
        const KeyEntry *e = m_keys.Find(event.member);
        if (e && e->type == TypeMember)
            kinds[event.member].push_back({event.kind, event.subKind});
    }
    return kinds;
}

qint64 RecordStore::AddEvent(LifeEvent &event, const QObject *origin)
{
    // The single event goes through the batch path. AddEvents fills eventId in the vector's copy,
    // and that ID is then copied back to the caller's event.
    std::vector<LifeEvent> one{event};
    AddEvents(one, origin);
    event.eventId = one.front().eventId;
    return event.eventId;
}

void RecordStore::AddEvents(std::vector<LifeEvent> &events, const QObject *origin)
{
    requireWritable();
    // Every event is checked before the transaction starts, so one bad event in a batch stops the
    // whole batch before anything is written.
    for (const LifeEvent &event : events) {
        requireMember(event.member);
        CheckLifeEvent(event);
    }
    // The guard calls noteOwnWrites when the method leaves, whether it committed or threw.
    const auto noted = qScopeGuard([this] { noteOwnWrites(); });
    std::vector<qint64> ids;
    ids.reserve(events.size());
    {
        sql::Transaction t(m_db);
        // The table comes with the first event, in the same transaction.
        const bool had = kvr::HasEventsTable(m_db);
        if (!had)
            kvr::CreateEvents(m_db);
        // Each member's count read once, then kept.
        QHash<RecordId, qint64> counts;
        for (const LifeEvent &event : events) {
            auto count = counts.find(event.member);
            if (count == counts.end())
                count = counts.insert(event.member, had ? kvr::CountEvents(m_db, event.member) : 0);
            if (*count >= MemberEventsMax)
                throw KeloError(TooManyEventsText(m_keys.Find(event.member)->name, *count));
            ids.push_back(kvr::InsertEvent(m_db, event));
            ++*count;
        }
        t.commit();
    }
    // The flag is refreshed only after the commit, so a failed first add does not claim the table
    // exists.
    m_hasEvents = kvr::HasEventsTable(m_db);
    QList<RecordId> members;
    // ids[i] belongs to events[i]. Each member is listed once, in the order it first appears, so
    // it gets a single eventsChanged signal.
    for (size_t i = 0; i < events.size(); ++i) {
        events[i].eventId = ids[i];
        if (!members.contains(events[i].member))
            members << events[i].member;
    }
    for (const RecordId member : members)
        emit eventsChanged(member, origin);
}

void RecordStore::UpdateEvent(const LifeEvent &event, const QObject *origin)
{
    requireWritable();
    requireMember(event.member);
    CheckLifeEvent(event);
    const auto noted = qScopeGuard([this] { noteOwnWrites(); });
    {
        sql::Transaction t(m_db);
        // Without the table no event can exist. A false result from kvr::UpdateEvent is treated
        // the same way, as an event that is gone.
        if (!m_hasEvents || !kvr::UpdateEvent(m_db, event))
            throw EventGone(event.eventId);
        t.commit();
    }
    emit eventsChanged(event.member, origin);
}

void RecordStore::DeleteEvent(RecordId member, qint64 eventId, const QObject *origin)
{
    requireWritable();
    requireMember(member);
    const auto noted = qScopeGuard([this] { noteOwnWrites(); });
    {
        sql::Transaction t(m_db);
        if (!m_hasEvents || !kvr::DeleteEvent(m_db, member, eventId))
            throw EventGone(eventId);
        t.commit();
    }
    emit eventsChanged(member, origin);
}

// Inside a copy's transaction: the events of a member copied to its copy,
// each under a new EventID. Only what reads is copied.
void RecordStore::copyEvents(RecordId from, RecordId to)
{
    // Runs inside the caller's transaction and does not commit. Without the table there is nothing
    // to copy. The copies do not pass through the MemberEventsMax check.
    if (!m_hasEvents)
        return;
    for (LifeEvent event : kvr::ReadEvents(m_db, from)) {
        event.member = to;
        kvr::InsertEvent(m_db, event);
    }
}
